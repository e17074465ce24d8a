#!/usr/bin/env bash
# --unique-tiles and --tilemap: for each tile target, the tiles and map read by
# a decoder written from the console's documentation (tile_decode.py) draw the
# picture with the fewest tiles; --reverse rebuilds it from listing, C and
# binary; the text goes through the consoles' assemblers and compilers; maps
# that cannot flip are refused by name.
set -uo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/checks.sh"
# 40 x 24 in four greys: a tile, its three mirror images, a second tile and
# its mirror, a tile that is its own mirror, blank cells.
python3 - <<'PY'
import random
rng = random.Random(37)
def tile():
    return [[rng.choice((0, 85, 170, 255)) for _ in range(8)] for _ in range(8)]
a, b = tile(), tile()
half = [[rng.choice((0, 255)) for _ in range(4)] for _ in range(8)]
s = [row + row[::-1] for row in half]
blank = [[255] * 8 for _ in range(8)]
h = lambda t: [row[::-1] for row in t]
v = lambda t: t[::-1]
grid = [[a, h(a), v(a), h(v(a)), b], [blank, a, b, h(b), blank], [s, v(s), a, blank, s]]
rows = [sum((t[y] for t in line), []) for line in grid for y in range(8)]
open('pic.pgm', 'wb').write(b'P5\n40 24\n255\n' + bytes(sum(rows, [])))
PY
# target or cells | unique | map form | base
cases=(
  "--target gb-1bpp|exact|bytes|0|gb-1bpp"
  "--target gb-2bpp|exact|bytes|128|gb-2bpp"
  "--target nes-chr|exact|bytes|0|nes-chr"
  "--target nes-chr-1bpp|exact|bytes|1|nes-chr-1bpp"
  "--target gba-1bpp|flips|gba|0|gba-1bpp"
  "--target gba-1bpp|exact|gba|512|gba-1bpp"
  "--cell 8x8|flips|sms|0|rows-msb"
  "--target nes-chr|none|bytes|0|nes-chr"
)
for row in "${cases[@]}"; do
  IFS='|' read -r layout unique form base kind <<< "$row"
  read -ra opts <<< "$layout"
  opts+=(--tilemap "$form" --tilemap-base "$base")
  [ "$unique" = none ] || opts+=(--unique-tiles "$unique")
  name="$layout --unique-tiles $unique --tilemap $form (base $base)"
  if ! "$bin" "${opts[@]}" --format binary --tilemap-file map.bin pic.pgm > tiles.bin 2> err.txt; then
    fail "$name: converts"; cat err.txt; continue
  fi
  if out=$(python3 "$here/tile_decode.py" pic.pgm tiles.bin map.bin "$kind" "$form" "$base" "$unique" 2>&1); then
    pass "$name: the console's decoder draws the picture ($out)"
  else
    fail "$name: the console's decoder: $out"
  fi
  # The same picture back from each form of the output.
  read -ra plain <<< "$layout"
  "$bin" "${plain[@]}" --format binary pic.pgm > want.bin
  for fmt in binary listing c; do
    extra=()
    [ "$fmt" = binary ] && extra=(--tilemap-file map2.bin)
    [ "$fmt" = listing ] && extra=(--label tiles)
    "$bin" "${opts[@]}" --format "$fmt" "${extra[@]}" pic.pgm > data.out
    if "$bin" "${opts[@]}" --format "$fmt" "${extra[@]}" --reverse --size 40x24 data.out -o back.png &&
       "$bin" "${plain[@]}" --format binary back.png | cmp -s - want.bin; then
      pass "$name: --reverse rebuilds the picture from the $fmt output"
    else
      fail "$name: --reverse from the $fmt output"
    fi
  done
done

# The text of each console's tools, with the map after the tiles.
cat > flat.cfg <<'CFG'
MEMORY { ROM: start = $0000, size = $10000, file = %O; }
SEGMENTS { CODE: load = ROM, type = ro; }
CFG
opts=(--target nes-chr --unique-tiles exact --tilemap bytes)
"$bin" "${opts[@]}" --label bg pic.pgm > nes.s
printf '\t.byte\tbg_map_WIDTH, bg_map_HEIGHT, <bg_map_SIZE, <bg_CELLS\n' >> nes.s
"$bin" "${opts[@]}" --format binary --tilemap-file map.bin pic.pgm > tiles.bin
if ca65 -o nes.o nes.s && ld65 -C flat.cfg -o nes.bin nes.o &&
   { cat tiles.bin map.bin; printf '\x05\x03\x0f'; printf "\\x$(printf %02x $(( $(stat -c %s tiles.bin) / 16 )))"; } | cmp -s - nes.bin; then
  pass "nes-chr: ca65 assembles tiles, map and their equates to the same bytes"
else
  fail "nes-chr: ca65 assembles tiles and map"
fi
"$bin" "${opts[@]}" --format c --label bg pic.pgm > nes.c
printf 'unsigned char first(void) { return bg_map[bg_map_WIDTH * bg_map_HEIGHT - 1] + bg[0]; }\n' >> nes.c
if cl65 -t nes -c -o nes.c.o nes.c > cc65.log 2>&1; then pass "nes-chr: cc65 compiles tiles and map"; else fail "nes-chr: cc65 compiles tiles and map"; cat cc65.log; fi
opts=(--target gba-1bpp --unique-tiles flips --tilemap gba)
"$bin" "${opts[@]}" --format c --label bg pic.pgm > gba.c
printf '#include <stdio.h>\nint main(void) { fwrite(bg, 1, sizeof bg, stdout); fwrite(bg_map, 1, sizeof bg_map, stdout); return bg_map_WIDTH * bg_map_HEIGHT * 2 == bg_map_SIZE ? 0 : 1; }\n' >> gba.c
"$bin" "${opts[@]}" --format binary --tilemap-file map.bin pic.pgm > tiles.bin
if arm-none-eabi-gcc -std=c99 -Wall -Wextra -Werror -c -o gba_arm.o gba.c && gcc -std=c99 -Wall -Wextra -Werror -o gba gba.c &&
   ./gba > gba.bin && cat tiles.bin map.bin | cmp -s - gba.bin; then
  pass "gba-1bpp: arm-none-eabi-gcc compiles tiles and map; the arrays hold the binary bytes"
else
  fail "gba-1bpp: the C of tiles and map"
fi
# gb-2bpp: RGBDS's forms, assembled by GNU as (Z80) with the equates spelled its way.
"$bin" --target gb-2bpp --unique-tiles exact --tilemap bytes --label bg pic.pgm > gb.asm
"$bin" --target gb-2bpp --unique-tiles exact --tilemap bytes --format binary --tilemap-file map.bin pic.pgm > tiles.bin
if ! grep -qv -E $'^(DEF [A-Za-z_][A-Za-z0-9_]* EQU [0-9]+|[A-Za-z_][A-Za-z0-9_]*:|\tdb\t%[01]{8}(,%[01]{8})*)\r$' gb.asm &&
   sed -E 's/^DEF ([A-Za-z0-9_]+) EQU ([0-9]+)/\1 = \2/' gb.asm > gb.s &&
   z80-unknown-coff-as -o gb.o gb.s && z80-unknown-coff-objcopy -O binary gb.o gb.bin && cat tiles.bin map.bin | cmp -s - gb.bin; then
  pass "gb-2bpp: RGBDS forms; GNU as (Z80) assembles tiles and map to the same bytes"
else
  fail "gb-2bpp: RGBDS forms of tiles and map"
fi

# Refused, each in one line naming why.
want=2 expect_refusal "flips on the DMG Game Boy's map" "has no flip bits" "$bin" --target gb-2bpp --unique-tiles flips --tilemap bytes pic.pgm
want=2 expect_refusal "flips on the NES background" "has no flip bits" "$bin" --target nes-chr --unique-tiles flips pic.pgm
want=2 expect_refusal "a GBA map for the NES" "takes a byte an entry" "$bin" --target nes-chr-1bpp --tilemap gba pic.pgm
want=2 expect_refusal "flips without flip bits" "--tilemap gba or sms" "$bin" --cell 8x8 --unique-tiles flips --tilemap bytes pic.pgm
want=2 expect_refusal "no cells" "needs tiles" "$bin" --unique-tiles exact pic.pgm
want=2 expect_refusal "binary map with no file" "--tilemap-file" "$bin" --target gba-1bpp --tilemap gba --format binary pic.pgm
want=2 expect_refusal "an index past a byte" "past the map's largest, 255" "$bin" --target gb-1bpp --tilemap bytes --tilemap-base 250 pic.pgm
echo "tiles: $failures failed"
[ $failures -eq 0 ]
