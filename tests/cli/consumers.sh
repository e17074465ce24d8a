#!/usr/bin/env bash
# The converter's output given to the programs that consume it: assemblers
# (ca65, nasm, GNU as for the Z80) with labels and equates, C compilers (gcc,
# avr-gcc with PROGMEM, sdcc for the Z80), and ImageMagick for the X BitMap.
# Where a tool can write the bytes it made, they must be the --format binary
# bytes of the same conversion.
set -euo pipefail
bin=$1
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

# avr-gcc: PROGMEM array with avr-libc; the section holds the same bytes.
opts=(--format c --label hero --c-attribute PROGMEM --target arduboy --notation 0b01010101)
{ echo '#include <avr/pgmspace.h>'; "$bin" "${opts[@]}" hero.png; } > avr.c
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

echo "consumers: $failures failed"
[ $failures -eq 0 ]
