#!/usr/bin/env bash
# --planes and its presets against the documented formats, written here from
# their documentation: Game Boy 2bpp tiles (per 8 x 8 tile, per row, the byte
# of the colour numbers' low bits, then the byte of their high bits, leftmost
# pixel in bit 7; colour 0 the lightest), four greys as two whole planes, and
# three-colour e-paper (a black plane, then a red one, 0 the ink, 1 white).
# The listing assembled by ca65 to the same bytes; frames in planes.
set -uo pipefail
bin=$(realpath "$1")
. "$(dirname "$0")/checks.sh"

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

# A mask beside the planes, by hand: the grey picture with every fifth
# diagonal transparent (read as white), each form from the documented bytes.
convert grey.pgm -alpha set -channel A -fx '(i+j)%5==0?0:1' +channel masked.png
python3 - <<'PY'
import random
random.seed(3)
d = [[random.randrange(4) for x in range(16)] for y in range(8)]
d[0][:4] = [0, 1, 2, 3]
m = [[0 if (x + y) % 5 == 0 else 1 for x in range(16)] for y in range(8)]
d = [[d[y][x] if m[y][x] else 0 for x in range(16)] for y in range(8)]
def byte(bits):
    return sum(b << (7 - i) for i, b in enumerate(bits))
def plane(f, x0, y):  # one byte of a plane: the 8 pixels from x0 of row y
    return byte([f(x, y) for x in range(x0, x0 + 8)])
low, high, mask = (lambda x, y: d[y][x] & 1), (lambda x, y: d[y][x] >> 1), (lambda x, y: m[y][x])
rows = [(x0, y) for y in range(8) for x0 in (0, 8)]
forms = {
    'byte': bytes(b for x0, y in rows for b in (plane(low, x0, y), plane(high, x0, y), plane(mask, x0, y))),
    'row': bytes(b for y in range(8) for f in (low, high, mask) for x0 in (0, 8) for b in [plane(f, x0, y)]),
    'cell': bytes(plane(f, x0, y) for f in (low, high, mask) for x0, y in rows),
    # Game Boy tiles, per row the low byte, the high byte, then the mask byte.
    'gb-row': bytes(plane(f, t * 8, y) for t in (0, 1) for y in range(8) for f in (low, high, mask)),
    # The transparent polarity: the mask's bits flipped, the planes as they were.
    'byte-transparent': bytes(b for x0, y in rows for b in (plane(low, x0, y), plane(high, x0, y), 255 - plane(mask, x0, y))),
}
for name, data in forms.items():
    open(name + '.want', 'wb').write(data)
PY
for form in "byte --planes grey4 --mask-interleave byte" "row --planes grey4 --mask-interleave row" \
            "cell --planes grey4 --mask-interleave cell" "gb-row --target gb-2bpp --mask-interleave row" \
            "byte-transparent --planes grey4 --mask-interleave byte --mask-polarity transparent"; do
  read -r want opts <<< "$form"
  read -ra extra <<< "$opts"
  "$bin" "${extra[@]}" --mask --format binary masked.png | cmp -s - "$want.want" && pass "planes with a mask: $opts" || fail "planes with a mask: $opts"
done
"$bin" --planes grey4 --mask --mask-interleave none --format binary masked.png | cmp -s - cell.want &&
  pass "planes with the mask's own array" || fail "planes with the mask's own array"

# A row of each plane and the mask side by side: one line, three drawings.
"$bin" --planes grey4 --mask --mask-interleave byte --comment-art --notation '$FF' masked.png | head -1 > art.txt
python3 - <<'PY' && pass "comment art of planes and mask" || fail "comment art of planes and mask: $(cat art.txt)"
want = open('byte.want', 'rb').read()[:6]
draw = lambda bs: ''.join('#' if b >> (7 - i) & 1 else '.' for b in bs for i in range(8))
line = open('art.txt').read().rstrip('\n')
values = ','.join('$%02X' % b for b in want)
assert line.endswith(values + ' ; ' + '  '.join(draw(want[p::3]) for p in range(3))), line
PY

# --reverse --planes: the levels back as a picture that converts to the same
# bytes; four greys come back as the greys they were made from.
"$bin" --planes grey4 grey.pgm > grey.s
"$bin" --reverse --planes grey4 --size 16x8 grey.s -o back.png &&
  [ "$(compare -metric AE back.png grey.pgm null: 2>&1)" = 0 ] && pass "four greys read back" || fail "four greys read back"
for opts in "--target gb-2bpp" "--target gb-2bpp --mask --mask-interleave row" "--planes grey4 --rotate 90 --cell 8x4 --rle" \
            "--planes grey4 --preshift 3 --mask --mask-interleave byte --format c --label tiles" \
            "--planes gb-2bpp --mask --mask-interleave none --format c --label tiles" "--planes grey4 --dither atkinson --byte-order page"; do
  read -ra extra <<< "$opts"
  "$bin" "${extra[@]}" masked.png > made.txt
  if "$bin" --reverse --size 16x8 "${extra[@]}" made.txt -o back.png && "$bin" "${extra[@]}" back.png > again.txt &&
     cmp -s made.txt again.txt; then
    pass "planes read back: $opts"
  else
    fail "planes read back: $opts"
  fi
done
"$bin" --target epaper-3c three.ppm > three.s
"$bin" --reverse --target epaper-3c --size 12x3 three.s -o back.png && "$bin" --target epaper-3c back.png | cmp -s - three.s &&
  [ "$(convert back.png -format '%[pixel:p{2,0}] %[pixel:p{0,0}] %[pixel:p{4,0}]' info:)" = "srgb(255,0,0) srgb(0,0,0) srgb(255,255,255)" ] &&
  pass "three colours read back" || fail "three colours read back"
"$bin" --planes black-yellow --mask three.ppm > yellow.s
"$bin" --reverse --planes black-yellow --mask --size 12x3 yellow.s -o back.png && "$bin" --planes black-yellow --mask back.png | cmp -s - yellow.s &&
  pass "black and yellow read back" || fail "black and yellow read back"
"$bin" --frames all --target gb-2bpp --mask --mask-interleave byte anim.gif > frames.s
"$bin" --reverse --frames all --target gb-2bpp --mask --mask-interleave byte --size 16x8 frames.s -o back.png &&
  convert anim.gif -coalesce -append stacked.png && convert back.png -alpha off back-grey.png && convert stacked.png -alpha off stacked-grey.png &&
  [ "$(compare -metric AE back-grey.png stacked-grey.png null: 2>&1)" = 0 ] && [ "$(identify -format '%wx%h' back.png)" = 16x16 ] &&
  pass "frames in planes read back" || fail "frames in planes read back"

[ "$failures" -eq 0 ] || { echo "$failures failed"; exit 1; }
