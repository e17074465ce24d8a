#!/usr/bin/env bash
# The font outputs given to what consumes them: GFXfont and u8g2 fonts
# compiled by gcc into walkers written from each format's documentation, BDF
# read back by FreeType and turned into PCF by bdftopcf, LVGL fonts compiled
# against LVGL 8's and 9's types into a walker, PSF2 read by an independent reader, the MicroPython module run by python3. Each must draw exactly what FreeType renders in 1 bit
# from the source font (font_dump).
# Usage: consumers.sh BITLOOM_CONVERT FONT_DUMP
set -euo pipefail
bin=$(realpath "$1")
dump=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail=0
check() {  # NAME EXPECTED ACTUAL
  if ! cmp -s "$2" "$3"; then
    echo "FAIL $1"; diff "$2" "$3" | head -20; fail=1
  else
    echo "ok   $1 ($(grep -c '^U+' "$3") glyphs)"
  fi
}
chars=(--chars 32-126 --chars 0xA0-0x17F)
gfx_chars=(--chars 32-126 --chars 0xA0-0xFF)  # Adafruit GFX draws byte codes only
while read -r name path size mono; do
  "$dump" "$path" "$size" > ref.txt
  "$bin" --font "$path" --font-size "$size" "${gfx_chars[@]}" --format gfxfont --label "$name" > gfx.h 2> /dev/null
  gcc -std=c99 -Wall -Werror -I"$here" -DFONT_FILE="\"$work/gfx.h\"" -DFONT="$name" "$here/walk_gfxfont.c" -o walk_gfx
  ./walk_gfx | grep -v '^line' > gfx.txt
  awk '/^U\+/ { keep = length($1) == 6 && substr($1, 3, 2) == "00" } keep' ref.txt > ref_bytes.txt
  check "$name gfxfont" ref_bytes.txt gfx.txt

  "$bin" --font "$path" --font-size "$size" "${chars[@]}" --format u8g2 --label "$name" > u8g2.h 2> /dev/null
  gcc -std=c99 -Wall -Werror -I"$here" -DFONT_FILE="\"$work/u8g2.h\"" -DFONT="$name" "$here/walk_u8g2.c" -o walk_u8g2
  ./walk_u8g2 > u8g2.txt
  check "$name u8g2" ref.txt u8g2.txt

  # LVGL: two codes left out, so that a sparse character map holds the
  # short runs beside them and the walker must not find them.
  "$bin" --font "$path" --font-size "$size" --chars '32-126,0xA0-0x17F,!0xA8,!0xB0' --format lvgl --label "$name" \
    > lvgl_font.c 2> /dev/null
  awk '/^U\+/ { keep = $1 != "U+00A8" && $1 != "U+00B0" } keep' ref.txt > ref_lvgl.txt
  for v in 8 9; do
    echo "#include \"$here/lvgl/lvgl$v.h\"" > lvgl.h
    gcc -std=c99 -Wall -Wextra -pedantic -Werror -I"$work" -I"$here" -DFONT_FILE="\"$work/lvgl_font.c\"" \
      -DFONT="$name" -DTEXT='0x48,0x61,0x6C,0x6C,0xF6,0x20,0x7B,0x57,0x15B,0x67,0x7D' \
      "$here/lvgl/walk_lvgl_font.c" -o walk_lvgl
    ./walk_lvgl > lvgl.txt
    sed '/^text /,$d' lvgl.txt > lvgl_glyphs.txt
    check "$name lvgl $v" ref_lvgl.txt lvgl_glyphs.txt
    read -r _ _ height _ base < <(grep '^text ' lvgl.txt)
    python3 "$here/draw_text.py" ref.txt $((height - base)) "$base" 48 61 6C 6C F6 20 7B 57 15B 67 7D > text_ref.txt
    sed '1,/^text /d' lvgl.txt > text_lvgl.txt
    check "$name lvgl $v text 'Hallö {Wśg}'" text_ref.txt text_lvgl.txt
  done

  "$bin" --font "$path" --font-size "$size" "${chars[@]}" --format bdf --label "$name" > font.bdf 2> /dev/null
  "$dump" font.bdf native > bdf.txt
  check "$name bdf read by FreeType" ref.txt bdf.txt
  bdftopcf -o font.pcf font.bdf
  "$dump" font.pcf native > pcf.txt
  check "$name bdf through bdftopcf" ref.txt pcf.txt

  if [ "$mono" = mono ]; then
    "$dump" "$path" "$size" --cell > ref_cell.txt
    # A MicroPython font module drawn through get_ch into a framebuf stand-in.
    "$bin" --font "$path" --font-size "$size" "${chars[@]}" --format micropython --label "$name" -o module.py 2> /dev/null
    python3 "$here/walk_micropython.py" module.py ref_cell.txt --cell > mp.txt
    check "$name micropython module" ref_cell.txt mp.txt

    "$bin" --font "$path" --font-size "$size" "${chars[@]}" --format psf2 -o font.psf 2> /dev/null
    python3 "$here/read_psf2.py" font.psf > psf.txt
    check "$name psf2" ref_cell.txt psf.txt
    # The console tools' own reader (kbd; setfont itself needs a console):
    # the Unicode table names every character once, space at position 32,
    # and the glyphs they read are ours.
    psfgettable font.psf | grep -v '^#' | awk 'NF == 2 { print toupper($2) }' | sort > kbd_chars.txt
    grep '^U+' psf.txt | sort > our_chars.txt
    check "$name psf2 table read by psfgettable" our_chars.txt kbd_chars.txt
    psfgettable font.psf | awk '$1 == "0x020" { print $2 }' > space.txt
    echo "U+0020" > space_expected.txt
    check "$name psf2 space at position 32" space_expected.txt space.txt
    psfstriptable font.psf stripped.psf
    glyph_bytes=$(( $(stat -c %s stripped.psf) - 32 ))
    tail -c +33 stripped.psf > kbd_glyphs.bin
    # head reads the file itself: a head that stops reading a pipe early would
    # end the writer by SIGPIPE, which pipefail reports as a failure.
    head -c "$((32 + glyph_bytes))" font.psf | tail -c +33 > our_glyphs.bin
    check "$name psf2 glyphs rewritten by psfstriptable" our_glyphs.bin kbd_glyphs.bin
  fi
  # On AVR u8g2 reads fonts from program memory: included before the
  # library's header the font must land there, and after it in the
  # library's own section, with no macro clash either way.
  if [ "$name" = misc_fixed ]; then
    sect='#define U8G2_FONT_SECTION(name) __attribute__((section(".fonts." name)))'
    printf '#include "%s"\n%s\n' "$work/u8g2.h" "$sect" > before.c
    avr-gcc -mmcu=atmega328p -Os -Wall -Werror -c before.c -o before.o
    check "$name u8g2 in program memory on AVR" <(echo .progmem.data) \
      <(avr-objdump -t before.o | awk -v n="$name" '$NF == n { print $(NF-2) }')
    printf '#include <stdint.h>\n%s\n#include "%s"\n' "$sect" "$work/u8g2.h" > after.c
    gcc -std=c99 -Wall -Werror -c after.c -o after.o
    check "$name u8g2 in the library's section" <(echo ".fonts.$name") \
      <(objdump -t after.o | awk -v n="$name" '$NF == n { print $(NF-2) }')
  fi
done <<LIST
dejavu_mono /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf 16 mono
dejavu_mono11 /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf 11 mono
liberation_sans /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf 16 proportional
liberation_sans24 /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf 24 proportional
misc_fixed /usr/share/fonts/X11/misc/6x13.pcf.gz native mono
LIST
exit $fail
