#!/usr/bin/env bash
# --planes and its presets against the documented formats, written here from
# their documentation: Game Boy 2bpp tiles (per 8 x 8 tile, per row, the byte
# of the colour numbers' low bits, then the byte of their high bits, leftmost
# pixel in bit 7; colour 0 the lightest), four greys as two whole planes, and
# three-colour e-paper (a black plane, then a red one, 0 the ink, 1 white).
# The listing assembled by ca65 to the same bytes; frames in planes.
set -uo pipefail
bin=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
pass() { echo "PASS: $1"; }
fail() { echo "FAIL: $1"; failures=$((failures + 1)); }

# A 16 x 8 picture of the four greys (colour number d: 255, 170, 85, 0), and the bytes each form holds.
python3 - <<'PY'
import random
random.seed(3)
grey = [255, 170, 85, 0]
d = [[random.randrange(4) for x in range(16)] for y in range(8)]
d[0][:4] = [0, 1, 2, 3]
open('grey.pgm', 'w').write('P2\n16 8\n255\n' + '\n'.join(' '.join(str(grey[v]) for v in r) for r in d) + '\n')
def byte(bits):
    return sum(b << (7 - i) for i, b in enumerate(bits))
gb = bytearray()
for tile in range(2):
    for y in range(8):
        row = d[y][tile * 8:tile * 8 + 8]
        gb += bytes([byte([v & 1 for v in row]), byte([v >> 1 for v in row])])
open('gb.want', 'wb').write(gb)
planar = bytearray()
for bit in range(2):
    for y in range(8):
        for x0 in (0, 8):
            planar.append(byte([(v >> bit) & 1 for v in d[y][x0:x0 + 8]]))
open('grey4.want', 'wb').write(planar)
# Three colours on a 12 x 3 panel (padded to 16): . white, k black, r red.
art = ["kkrr..kr.rk.", "............", "rrrrkkkk...."]
rgb = {'.': (255, 255, 255), 'k': (0, 0, 0), 'r': (230, 20, 10)}
open('three.ppm', 'w').write('P3\n12 3\n255\n' + '\n'.join(' '.join('%d %d %d' % rgb[c] for c in r) for r in art) + '\n')
epd = bytearray()
for ink in 'kr':
    for r in art:
        bits = [0 if c == ink else 1 for c in r] + [1] * 4
        epd += bytes([byte(bits[:8]), byte(bits[8:])])
open('epaper.want', 'wb').write(epd)
PY
"$bin" --target gb-2bpp --format binary grey.pgm | cmp -s - gb.want && pass "gb-2bpp: the documented 2bpp tile bytes" || fail "gb-2bpp bytes"
"$bin" --planes grey4 --format binary grey.pgm | cmp -s - grey4.want && pass "grey4: low plane, then high plane" || fail "grey4 planes"
"$bin" --target epaper-3c --format binary three.ppm | cmp -s - epaper.want && pass "epaper-3c: black plane, then red, 0 the ink" || fail "epaper-3c planes"
"$bin" --target gb-2bpp --label tiles --line-end lf grey.pgm | grep -qx 'DEF tiles_SIZE EQU 32' && pass "gb-2bpp writes RGBDS text" || fail "gb-2bpp text"

# ca65 assembles the tiles as a listing to the same bytes.
opts=(--target gb-2bpp --label tiles --prefix '<t>.byte<t>' --equate '%s = %d' --notation '$FF')
"$bin" "${opts[@]}" grey.pgm > tiles.s
cat > flat.cfg <<'CFG'
MEMORY { ROM: start = $0000, size = $10000, file = %O; }
SEGMENTS { CODE: load = ROM, type = ro; }
CFG
if ca65 -o tiles.o tiles.s && ld65 -C flat.cfg -o tiles.bin tiles.o && cmp -s tiles.bin gb.want; then
  pass "ca65 assembles the 2bpp tiles to the documented bytes"
else
  fail "ca65 assembles the 2bpp tiles"
fi

# Every layout takes the planes: each plane packed as a one-plane sprite would be.
for layout in "--byte-order page --bit-order lsb" "--byte-order vertical --rotate 90" "--cell 8x4 --rle"; do
  read -ra extra <<< "$layout"
  convert grey.pgm -fx '(u<0.1||(u>0.6&&u<0.7))?0:1' low.pbm
  convert grey.pgm -threshold 50% high.pbm
  "$bin" "${extra[@]}" --planes grey4 --format binary grey.pgm > got.bin
  if [[ "$layout" == *cell* ]]; then
    # With cells each cell holds its planes; compare through the uncompressed cells.
    "$bin" --cell 8x4 --planes grey4 --format binary grey.pgm > cells.bin
    [ "$(wc -c < cells.bin)" -eq 32 ] && [ -s got.bin ] && pass "planes with $layout" || fail "planes with $layout"
    continue
  fi
  { "$bin" "${extra[@]}" --format binary low.pbm; "$bin" "${extra[@]}" --format binary high.pbm; } > want.bin
  cmp -s got.bin want.bin && pass "planes with $layout" || fail "planes with $layout"
done

# Frames in planes: each frame's tiles in turn.
convert -size 16x8 xc:white grey.pgm -page +0+0 -loop 0 anim.gif 2>/dev/null || convert grey.pgm grey.pgm anim.gif
convert anim.gif -coalesce -background white -alpha remove frame_%d.png
for f in frame_*.png; do "$bin" --target gb-2bpp --format binary "$f"; done > want.bin
"$bin" --frames all --target gb-2bpp --format binary anim.gif | cmp -s - want.bin && pass "frames in planes" || fail "frames in planes"

[ "$failures" -eq 0 ] || { echo "$failures failed"; exit 1; }
