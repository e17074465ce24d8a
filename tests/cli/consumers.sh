#!/usr/bin/env bash
# The converter's output given to the programs that consume it: assemblers
# (ca65, 64tass, nasm, GNU as for the Z80, dasm, z80asm) with labels and equates, C
# compilers (gcc, avr-gcc with PROGMEM, sdcc for the Z80), ImageMagick for
# the X BitMap and python3 for MicroPython; every preset's default text.
# Where a tool can write the bytes it made, they must be the --format binary
# bytes of the same conversion.
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
convert -size 20x12 xc:white -fill black -draw "circle 9,6 9,1" -draw "point 19,0" hero.png
failures=0
pass() { echo "PASS: $1"; }
fail() { echo "FAIL: $1"; failures=$((failures + 1)); }
same_bytes() {  # same_bytes NAME FILE OPTIONS... : FILE holds the binary form of OPTIONS
  local name=$1 file=$2; shift 2
  "$bin" "$@" --format binary hero.png > expected.bin
  if cmp -s expected.bin "$file"; then pass "$name"; else fail "$name"; od -An -tx1 "$file" | head -3; od -An -tx1 expected.bin | head -3; fi
}

# ca65: equates "NAME = value", labels, .byte with $FF, cells; linked to a flat binary.
opts=(--label hero --cell 10x6 --size-header --prefix '<t>.byte<t>' --notation '$FF')
"$bin" "${opts[@]}" hero.png > hero.s
printf '\t.word\thero_SIZE, hero_CELLS, hero_1\n' >> hero.s
cat > flat.cfg <<'CFG'
MEMORY { ROM: start = $0000, size = $10000, file = %O; }
SEGMENTS { CODE: load = ROM, type = ro; }
CFG
if ca65 -o hero.o hero.s && ld65 -C flat.cfg -o hero.bin hero.o; then
  head -c "$("$bin" "${opts[@]}" --format binary hero.png | wc -c)" hero.bin > data.bin
  same_bytes "ca65 assembles labels, equates and cells to the same bytes" data.bin "${opts[@]}"
else
  fail "ca65 assembles the listing"
fi

# nasm: equates through --equate '%s equ %d', db with 0FFh, pages in lsb order.
opts=(--label hero --equate '%s equ %d' --target ssd1306 --prefix '<t>db<t>' --notation 0FFh --line-end lf)
"$bin" "${opts[@]}" hero.png > hero.asm
if nasm -f bin -o hero.bin hero.asm; then same_bytes "nasm assembles equ lines and page data" hero.bin "${opts[@]}"; else fail "nasm assembles the listing"; fi

# GNU as for the Z80: .db with 0xFF, aligned C64-style cells.
opts=(--label hero --target c64-sprite --size 24x21 --prefix '<t>.db<t>' --notation 0xFF)
"$bin" "${opts[@]}" hero.png > hero.z80.s
if z80-unknown-coff-as -o hero.z80.o hero.z80.s && z80-unknown-coff-objcopy -O binary hero.z80.o hero.z80.bin; then
  same_bytes "GNU as (Z80) assembles aligned cells to the same bytes" hero.z80.bin "${opts[@]}"
else
  fail "GNU as (Z80) assembles the listing"
fi

# gcc: the C array compiles clean and holds the same bytes.
opts=(--format c --label hero --target gb-1bpp --size 16x8)
"$bin" "${opts[@]}" hero.png > hero.h
cat > main.c <<'C'
#include <stdio.h>
#include "hero.h"
int main(void) {
    fwrite(hero, 1, hero_SIZE, stdout);
    return sizeof hero == hero_SIZE && hero_CELLS == 2 && hero_WIDTH == 8 && hero_HEIGHT == 8 ? 0 : 1;
}
C
if gcc -std=c99 -Wall -Wextra -Werror -o main main.c && ./main > c.bin; then
  same_bytes "gcc -std=c99 -Wall -Wextra -Werror compiles the array, same bytes" c.bin "${opts[@]}" --format binary
else
  fail "gcc compiles the C array"
fi

# avr-gcc: PROGMEM array with avr-libc; the section holds the same bytes. The
# preset's include stays with the PROGMEM given.
opts=(--format c --label hero --c-attribute PROGMEM --target arduboy --notation 0b01010101)
"$bin" "${opts[@]}" hero.png > avr.c
if avr-gcc -mmcu=atmega32u4 -std=c99 -Wall -Wextra -Werror -Os -c -o avr.o avr.c &&
   avr-objcopy -O binary -j .progmem.data avr.o avr.bin; then
  same_bytes "avr-gcc puts the PROGMEM array in flash, same bytes" avr.bin "${opts[@]}" --format binary
else
  fail "avr-gcc compiles the PROGMEM array"
fi

# sdcc for the Z80 compiles the decimal array.
"$bin" --format c --notation 123 --rotate 90 hero.png > sdcc.c
if sdcc -mz80 -c -o sdcc.rel sdcc.c >sdcc.log 2>&1; then pass "sdcc -mz80 compiles the decimal array"; else fail "sdcc -mz80 compiles the array"; cat sdcc.log; fi

# ImageMagick reads the X BitMap back as the sprite.
"$bin" --format xbm --flip h hero.png > hero.xbm
convert hero.xbm -flop hero_back.pbm
if [ "$("$bin" hero_back.pbm)" == "$("$bin" hero.png)" ]; then pass "ImageMagick reads the X BitMap as the sprite"; else fail "ImageMagick reads the X BitMap"; fi

# Every preset's default text, given to its target's usual tool. Only the
# label is given (and for C the format): the preset says the rest.
# ssd1306: C for Arduino libraries (avr-gcc), and MicroPython below.
"$bin" --target ssd1306 --format c --label hero hero.png > ssd.c
if avr-gcc -mmcu=atmega328p -std=c99 -Wall -Wextra -Werror -c -o ssd.o ssd.c; then pass "ssd1306: avr-gcc compiles its C"; else fail "ssd1306: avr-gcc compiles its C"; fi
# arduboy: its C lands in program memory with no option given.
"$bin" --target arduboy --format c --label hero hero.png > arduboy.c
if avr-gcc -mmcu=atmega32u4 -std=c99 -Wall -Wextra -Werror -Os -c -o arduboy.o arduboy.c &&
   avr-objcopy -O binary -j .progmem.data arduboy.o arduboy.bin; then
  same_bytes "arduboy: avr-gcc puts its C in program memory, same bytes" arduboy.bin --target arduboy
else
  fail "arduboy: avr-gcc compiles its C"
fi
# xbm-bits: an X BitMap that ImageMagick reads, and with PROGMEM one that avr-gcc puts in flash (const).
"$bin" --target xbm-bits --format xbm --label hero hero.png > xbmbits.xbm
if convert xbmbits.xbm xbmbits.pbm && [ "$("$bin" xbmbits.pbm)" == "$("$bin" hero.png)" ]; then
  pass "xbm-bits: ImageMagick reads its X BitMap as the sprite"
else
  fail "xbm-bits: ImageMagick reads its X BitMap"
fi
{ echo '#include <avr/pgmspace.h>'; "$bin" --target xbm-bits --format xbm --label hero --c-attribute PROGMEM hero.png; } > xbm_avr.c
if avr-gcc -mmcu=atmega328p -std=c99 -Wall -Wextra -Werror -Wno-unused-variable -c -o xbm_avr.o xbm_avr.c &&
   avr-objcopy -O binary -j .progmem.data xbm_avr.o xbm_avr.bin; then
  same_bytes "xbm-bits: avr-gcc puts the PROGMEM X BitMap in flash, same bytes" xbm_avr.bin --target xbm-bits
else
  fail "xbm-bits: avr-gcc compiles the PROGMEM X BitMap"
fi
# gb-1bpp: RGBDS is not in Debian. Its equates must be "DEF NAME EQU value"
# exactly; its data lines ("db" with %binary) go through GNU as for the Z80,
# with the equates spelled the GNU way.
"$bin" --target gb-1bpp --label hero --size 16x8 hero.png > gb.asm
if ! grep -qv -E $'^(DEF [A-Za-z_][A-Za-z0-9_]* EQU [0-9]+|[A-Za-z_][A-Za-z0-9_]*:|\tdb\t%[01]{8}(,%[01]{8})*)\r$' gb.asm &&
   sed -E 's/^DEF ([A-Za-z0-9_]+) EQU ([0-9]+)/\1 = \2/' gb.asm > gb.s &&
   z80-unknown-coff-as -o gb.o gb.s && z80-unknown-coff-objcopy -O binary gb.o gb.bin; then
  same_bytes "gb-1bpp: RGBDS forms (DEF ... EQU, db); GNU as (Z80) assembles the data, same bytes" gb.bin --target gb-1bpp --size 16x8
else
  fail "gb-1bpp: RGBDS forms"; head -8 gb.asm
fi
# gba-1bpp: C for the GBA's GCC (the host's gcc here).
"$bin" --target gba-1bpp --format c --label hero --size 16x8 hero.png > gba.c
if gcc -std=c99 -Wall -Wextra -Werror -c -o gba.o gba.c; then pass "gba-1bpp: gcc compiles its C"; else fail "gba-1bpp: gcc compiles its C"; fi
# c64-sprite: ca65 and 64tass both assemble its listing to the same bytes.
"$bin" --target c64-sprite --label hero --size 24x21 hero.png > c64.s
if ca65 -o c64.o c64.s && ld65 -C flat.cfg -o c64.bin c64.o; then
  same_bytes "c64-sprite: ca65 assembles its listing, same bytes" c64.bin --target c64-sprite --size 24x21
else
  fail "c64-sprite: ca65 assembles its listing"
fi
if 64tass --quiet --nostart -o c64t.bin c64.s >64tass.log 2>&1; then
  same_bytes "c64-sprite: 64tass assembles its listing, same bytes" c64t.bin --target c64-sprite --size 24x21
else
  fail "c64-sprite: 64tass assembles its listing"; cat 64tass.log
fi
# epaper: C for the panel libraries (gcc).
"$bin" --target epaper --format c --label hero hero.png > epaper.c
if gcc -std=c99 -Wall -Wextra -Werror -c -o epaper.o epaper.c; then pass "epaper: gcc compiles its C"; else fail "epaper: gcc compiles its C"; fi
# nes-chr, nes-chr-1bpp: ca65 assembles the listing to the bytes an .incbin takes; cc65 compiles the C for the NES.
for t in nes-chr nes-chr-1bpp; do
  "$bin" --target $t --label tiles --size 24x16 hero.png > $t.s
  if ca65 -o $t.o $t.s && ld65 -C flat.cfg -o $t.bin $t.o; then
    same_bytes "$t: ca65 assembles its listing, same bytes" $t.bin --target $t --size 24x16
  else
    fail "$t: ca65 assembles its listing"
  fi
  "$bin" --target $t --format c --label tiles --size 24x16 hero.png > $t.c
  if cl65 -t nes -c -o $t.c.o $t.c >cc65.log 2>&1; then pass "$t: cc65 compiles its C for the NES"; else fail "$t: cc65 compiles its C"; cat cc65.log; fi
done
# apple2-hires: ca65 assembles its listing to the same bytes.
"$bin" --target apple2-hires --label hires --size 20x12 hero.png > apple.s
if ca65 -o apple.o apple.s && ld65 -C flat.cfg -o apple.bin apple.o; then
  same_bytes "apple2-hires: ca65 assembles its listing, same bytes" apple.bin --target apple2-hires --size 20x12
else
  fail "apple2-hires: ca65 assembles its listing"
fi
# atari2600: dasm assembles its default text (label, equates, .byte) to the same bytes.
"$bin" --target atari2600 --label player --size 13x11 hero.png > atari.s
{ printf '\tprocessor 6502\n\torg $f000\n'; cat atari.s; } > atari_rom.s
if dasm atari_rom.s -f3 -oatari.bin >dasm.log 2>&1; then
  same_bytes "atari2600: dasm assembles its listing, same bytes" atari.bin --target atari2600 --size 13x11
else
  fail "atari2600: dasm assembles its listing"; cat dasm.log
fi
# lvgl8, lvgl9: gcc compiles the C with its descriptor against LVGL's declarations
# (tests/cli/lvgl, written from its documentation); a walker given only the
# descriptor draws the picture as Pillow thresholds it.
lvgl_dir=$here/lvgl
# The python3 that has Pillow (Debian's python3-pil).
py=python3
for candidate in python3 /usr/bin/python3; do
  if "$candidate" -c 'import PIL' 2>/dev/null; then py=$candidate; break; fi
done
convert hero.png -depth 8 PNG24:hero8.png  # 8-bit RGB, which Pillow reads without narrowing
"$py" -c "
from PIL import Image
im = Image.open('hero8.png').convert('RGB')
for y in range(im.height):
    print(''.join('#' if sum(im.getpixel((x, y))) < 383 else '.' for x in range(im.width)))
" > hero.rows
for v in 8 9; do
  mkdir -p lvgl$v && cp "$lvgl_dir/lvgl$v.h" lvgl$v/lvgl.h
  "$bin" --target lvgl$v --label hero hero8.png > lvgl$v/hero.h
  define=$([ $v = 9 ] && echo -DV9 || true)
  if gcc -std=c99 -Wall -Wextra -Werror $define -Ilvgl$v -include lvgl$v/hero.h -DIMAGE=hero_dsc \
       -o walk$v "$lvgl_dir/walk_lvgl.c" && ./walk$v > walk$v.rows && cmp -s walk$v.rows hero.rows; then
    pass "lvgl$v: gcc compiles the image and its descriptor; the walker draws the picture"
  else
    fail "lvgl$v: image descriptor"; head -30 lvgl$v/hero.h; diff walk$v.rows hero.rows | head
  fi
done
# zx-sprite, msx-sprite, msx-sprite8: z80asm assembles the default text (defb, equ) to the same bytes.
for t in zx-sprite:13x11 msx-sprite:32x16 msx-sprite8:24x16 zx-screen:20x12; do
  name=${t%%:*} size=${t##*:}
  "$bin" --target $name --label sprite --size $size hero.png > $name.z80
  if z80asm -o $name.bin $name.z80 >z80asm.log 2>&1; then
    same_bytes "$name: z80asm assembles its listing, same bytes" $name.bin --target $name --size $size
  else
    fail "$name: z80asm assembles its listing"; cat z80asm.log
  fi
done

# Names: files named after C keywords, types, registers and C's reserved
# starts are mangled, so every consumer takes the labels of several inputs.
for n in while uint8_t x _Big hl ax; do cp hero.png "$n.png"; done
names=(while.png uint8_t.png x.png _Big.png hl.png ax.png)
"$bin" --prefix '<t>.byte<t>' --notation '$FF' "${names[@]}" > names.s 2>names.err
if ca65 -o names.o names.s; then pass "names: ca65 assembles the labels"; else fail "names: ca65 assembles the labels"; fi
if [ "$(grep -c 'named' names.err)" = 6 ]; then pass "names: each mangled name told once"; else fail "names: mangled names told"; cat names.err; fi
"$bin" --prefix '<t>.db<t>' --notation 0xFF "${names[@]}" > names.z80.s 2>/dev/null
if z80-unknown-coff-as -o names.z80.o names.z80.s; then pass "names: GNU as (Z80) assembles the labels"; else fail "names: GNU as (Z80)"; fi
"$bin" --prefix '<t>db<t>' --notation 0FFh --equate '%s equ %d' --line-end lf "${names[@]}" > names.asm 2>/dev/null
if nasm -f bin -o names.bin names.asm; then pass "names: nasm assembles the labels"; else fail "names: nasm"; fi
"$bin" --format c "${names[@]}" > names.h 2>/dev/null
printf '#include <stdint.h>\n#include "names.h"\nint main(void) { return while_SPRITE_COUNT == 6 && while_sprites[0] == while_ ? 0 : 1; }\n' > names.c
if gcc -std=c99 -Wall -Wextra -Werror -o names names.c && ./names; then pass "names: gcc compiles the arrays and their table"; else fail "names: gcc"; fi
if sdcc -mz80 -c -o names.rel names.c >sdcc.log 2>&1; then pass "names: sdcc compiles them"; else fail "names: sdcc"; cat sdcc.log; fi

# C text: 0b literals for --radix binary (C23, GCC, avr-gcc, sdcc); the
# include guard (included twice), static arrays, cell and sprite tables.
"$bin" --format c --radix binary --label bin hero.png > bin.h
printf '#include "bin.h"\nint main(void) { return bin[0] == %s ? 0 : 1; }\n' "$("$bin" --format binary hero.png | od -An -tu1 -N1 | tr -d ' ')" > bin.c
if gcc -std=c2x -pedantic-errors -Wall -o binc bin.c && ./binc && avr-gcc -mmcu=atmega328p -std=gnu99 -Wall -Werror -c -o bin.o bin.c &&
   sdcc -mz80 -c -o bin.rel bin.c >sdcc.log 2>&1; then
  pass "--radix binary: 0b literals read by gcc -std=c2x, avr-gcc and sdcc"
else
  fail "--radix binary in C"; cat sdcc.log
fi
"$bin" --format c --c-static --cell 10x6 --label tiles hero.png > tiles.h
cp hero.png second.png
"$bin" --format c --c-static hero.png second.png -o sprites.h
# Two headers of several inputs in one source: their tables are named after the files.
cp hero.png third.png; cp hero.png fourth.png
"$bin" --format c third.png fourth.png -o level-2.h
cat > tables.c <<'C'
#include <stdio.h>
#include "tiles.h"
#include "tiles.h"
#include "sprites.h"
#include "level-2.h"
int main(void) {
    fwrite(tiles_cells[3], 1, tiles_3_SIZE, stdout);
    return tiles_CELLS == 4 && sprites_SPRITE_COUNT == 2 && sprites_sprites[1] == second && sizeof tiles == tiles_SIZE &&
           level_2_SPRITE_COUNT == 2 && level_2_sprites[0] == third ? 0 : 1;
}
C
if gcc -std=c99 -Wall -Wextra -Werror -o tables tables.c && ./tables > cell3.bin; then
  "$bin" --cell 10x6 --format binary hero.png > all.bin
  tail -c $(($(wc -c < all.bin) / 4)) all.bin > expected3.bin
  if cmp -s cell3.bin expected3.bin; then pass "C: guard, static arrays, the cell table and two headers' sprite tables"; else fail "C: cell table points at cell 3"; fi
else
  fail "C: guard, static arrays and tables compile"
fi

# MicroPython: python3 compiles the module and, with a stand-in framebuf,
# evaluates it to the --format binary bytes and the layout's constant.
printf 'MONO_VLSB = "MONO_VLSB"\nMONO_HLSB = "MONO_HLSB"\nMONO_HMSB = "MONO_HMSB"\n' > framebuf.py
for case in "ssd1306 MONO_VLSB" "xbm-bits MONO_HMSB" " MONO_HLSB"; do
  set -- $case; target=${2:+$1}; constant=${2:-$1}
  opts=(--format micropython --label hero ${target:+--target $target})
  "$bin" "${opts[@]}" hero.png > hero_mp.py
  "$bin" "${opts[@]}" --format binary hero.png > expected.bin
  if python3 -c "
import sys, py_compile
py_compile.compile('hero_mp.py', doraise=True)
import hero_mp
ok = hero_mp.hero == open('expected.bin', 'rb').read() and hero_mp.hero_FORMAT == '$constant' and isinstance(hero_mp.hero, bytes)
sys.exit(0 if ok else 1)"; then
    pass "MicroPython ${target:-default}: bytes literal, $constant"
  else
    fail "MicroPython ${target:-default}: $constant"; head -6 hero_mp.py
  fi
  rm -rf __pycache__ hero_mp.py
done

# Labels by their reader: names an assembler refuses (Z80 and 6502 registers)
# are taken where a C compiler or Python reads them, and what those readers
# refuse is refused, naming the reader.
for label in E L x; do
  "$bin" --format c --label "$label" hero.png > label.h
  printf '#include "label.h"\nint main(void) { return sizeof %s == %s_SIZE ? 0 : 1; }\n' "$label" "$label" > label.c
  if gcc -std=c99 -Wall -Wextra -Werror -o label label.c && ./label; then pass "C label $label: gcc takes it"; else fail "C label $label"; fi
  "$bin" --format xbm --label "$label" hero.png > label.xbm
  printf '#include "label.xbm"\nint main(void) { return sizeof %s_bits == %s_height * ((%s_width + 7) / 8) ? 0 : 1; }\n' \
    "$label" "$label" "$label" > xbm.c
  if gcc -std=c99 -Wall -Wextra -Werror -o xbm xbm.c && ./xbm; then pass "XBM label $label: gcc takes it"; else fail "XBM label $label"; fi
  "$bin" --format micropython --label "$label" hero.png > label_mp.py
  if python3 -c "import sys; sys.path.insert(0, '.'); import label_mp; sys.exit(0 if isinstance(label_mp.$label, bytes) else 1)"; then
    pass "MicroPython label $label: python3 takes it"
  else
    fail "MicroPython label $label"
  fi
  rm -rf __pycache__ label_mp.py
done
for refused in "c int C compiler" "xbm _X C compiler" "micropython lambda MicroPython" "micropython framebuf MicroPython" "listing E assembler"; do
  set -- $refused
  if "$bin" --format "$1" --label "$2" hero.png > /dev/null 2> err.txt; then
    fail "--format $1 --label $2 is refused"
  elif grep -q "$3" err.txt; then pass "--format $1 --label $2 is refused, naming the $3"
  else fail "--format $1 --label $2: $(cat err.txt)"; fi
done

echo "consumers: $failures failed"
[ $failures -eq 0 ]
