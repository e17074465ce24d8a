#!/usr/bin/env bash
# --frames: the frames of an animated GIF and of several PNM pictures in one
# file, each compared with what ImageMagick's -coalesce makes of the same file
# (flattened onto white, as the converter reads transparency), converted one
# by one; every disposal method, transparency and an interlaced GIF. Then the
# limits: 10,000 frames, a large screen of many frames, frames past the screen.
set -uo pipefail
bin=$(realpath "$1")
. "$(dirname "$0")/checks.sh"

# A 16 x 12 screen: a black square; a bar disposed to the background (cutting
# the square); a block with a transparent hole disposed to the previous
# screen; then frames kept, one past the screen's edge.
convert -size 16x12 xc:white -fill black -draw "rectangle 0,0 5,5" square.png
convert -size 6x4 xc:black bar.png
convert -size 4x4 xc:black -alpha set -channel A -fx 'i==1&&j==1?0:1' +channel holed.png
convert -size 5x3 xc:gray20 small.png
convert -dispose none square.png -dispose background -page +3+3 bar.png -dispose previous -page +0+0 holed.png \
  -dispose none -page +10+8 small.png -dispose background -page +2+7 holed.png -dispose none -page +13+10 small.png \
  -loop 0 anim.gif
convert anim.gif -interlace GIF anim-interlaced.gif
disposals=$(identify -format '%D ' anim.gif)
[ "$disposals" = "None Background Previous None Background None " ] || fail "the GIF holds every disposal method: $disposals"

coalesced() {  # coalesced GIF FIRST LAST OPTIONS...: ImageMagick's frames FIRST..LAST, converted one by one
  local gif=$1 first=$2 last=$3; shift 3
  rm -f frame_*.png
  convert "$gif" -coalesce -background white -alpha remove frame_%d.png
  for ((i = first; i <= last; i++)); do "$bin" "$@" --format binary --size 16x12 "frame_$i.png"; done
}
check() {  # check NAME GIF FIRST LAST RANGE OPTIONS...
  local name=$1 gif=$2 first=$3 last=$4 range=$5; shift 5
  coalesced "$gif" "$first" "$last" "$@" > want.bin
  "$bin" "$@" --frames "$range" --format binary "$gif" > got.bin
  if [ -s want.bin ] && cmp -s want.bin got.bin; then pass "$name"; else fail "$name"; fi
}
check "every frame equals ImageMagick's -coalesce" anim.gif 0 5 all
check "an interlaced GIF's frames too" anim-interlaced.gif 0 5 all
check "a range of frames" anim.gif 2 4 2-4
check "one frame" anim.gif 5 5 5
check "frames through the page layout and dithering" anim.gif 0 5 all --target ssd1306 --dither atkinson

# Without --frames, the first frame exactly as before; --frames 0 is the same bytes.
"$bin" --format binary anim.gif > first.bin
"$bin" --format binary --frames 0 anim.gif | cmp -s - first.bin && pass "--frames 0 is the first frame" || fail "--frames 0"

# Labels: one cell per frame, with cells each frame's cells in turn.
"$bin" --frames 1-2 --label hero --line-end lf anim.gif > frames.s
if grep -qx 'hero_CELLS = 2' frames.s && grep -qx 'hero_1:' frames.s; then pass "a label per frame"; else fail "a label per frame"; fi
"$bin" --frames 1-2 --cell 8x12 --label hero --line-end lf --prefix '<t>.byte<t>' --notation '$FF' anim.gif > cells.s
grep -qx 'hero_CELLS = 4' cells.s && pass "cells of each frame in turn" || fail "cells of each frame"
printf '\t.word\thero_SIZE, hero_CELLS\n' >> cells.s
ca65 -o cells.o cells.s && pass "ca65 assembles the frames" || fail "ca65 assembles the frames"

# --reverse --frames reads the frames back as one picture, frames top to
# bottom: ImageMagick's frames stacked, through each layout and text.
convert anim.gif -coalesce -background white -alpha remove -threshold 50% -append stacked.png
for opts in "" "--target ssd1306" "--cell 8x4 --label hero --line-end lf" "--target arduboy --format c" "--rotate 90 --align 8 --format binary"; do
  read -ra extra <<< "$opts"
  if "$bin" --frames all "${extra[@]}" anim.gif > frames.out && "$bin" --reverse --frames all --size 16x12 "${extra[@]}" frames.out -o back.png &&
     [ "$(compare -metric AE back.png stacked.png null: 2>&1)" = 0 ]; then
    pass "frames read back: ${opts:-default}"
  else
    fail "frames read back: ${opts:-default}"
  fi
done
"$bin" --frames all --format binary anim.gif | head -c 30 > cut.bin
"$bin" --reverse --frames all --size 16x12 --format binary cut.bin -o back.png 2> err.txt
[ $? = 1 ] && grep -q 'not whole frames of 24 bytes' err.txt && pass "a frame cut short is refused" || fail "a frame cut short: $(cat err.txt)"

# --mask with --frames: each frame's mask from its transparency after
# composition (what no frame covered, and what a frame disposed to the
# background, stays transparent), as ImageMagick's -coalesce keeps its alpha.
rm -f frame_*.png
convert anim.gif -coalesce frame_%d.png
convert anim.gif -coalesce -alpha extract -append stacked-alpha.png
for opts in "--mask-interleave none" "--mask-interleave byte --target arduboy" "--mask-interleave row --cell 8x4 --mask-polarity transparent"; do
  read -ra extra <<< "$opts"
  : > want.bin
  for i in 0 1 2 3 4 5; do  # a size header once, before all frames
    skip=1; [ "$i" -gt 0 ] && [[ $opts == *arduboy* ]] && skip=3
    "$bin" --mask "${extra[@]}" --format binary --size 16x12 "frame_$i.png" | tail -c +$skip >> want.bin
  done
  if [[ $opts == *none* ]]; then  # the masks' own array follows all frames' cells
    for i in 0 1 2 3 4 5; do "$bin" --format binary --size 16x12 "frame_$i.png"; done > want.bin
    for i in 0 1 2 3 4 5; do "$bin" --mask "${extra[@]}" --format binary --size 16x12 "frame_$i.png" | tail -c 24; done >> want.bin
  fi
  "$bin" --frames all --mask "${extra[@]}" --format binary anim.gif > got.bin
  cmp -s want.bin got.bin && pass "frames' masks equal -coalesce's alpha: $opts" || fail "frames' masks: $opts"
  "$bin" --frames all --mask "${extra[@]}" anim.gif > framed.s
  if "$bin" --reverse --frames all --mask "${extra[@]}" --size 16x12 framed.s -o back.png &&
     convert back.png -alpha extract back-alpha.png &&
     [ "$(compare -metric AE back-alpha.png stacked-alpha.png null: 2>&1)" = 0 ]; then
    pass "frames' masks read back: $opts"
  else
    fail "frames' masks read back: $opts"
  fi
done
# By hand: frame 2 sees through where frame 1's bar (6 x 4 at 3,3) was
# disposed to the background, except where its own block (4 x 4 at 0,0) covers.
"$bin" --frames 2 --mask --mask-interleave none --format binary anim.gif | tail -c 24 | od -An -tx1 | tr -s ' \n' ' ' > mask.txt
[ "$(cat mask.txt)" = " ff ff ff ff ff ff f0 7f e0 7f e0 7f e0 7f ff ff ff ff ff ff ff ff ff ff " ] &&
  pass "a frame's mask by hand" || fail "a frame's mask by hand: $(cat mask.txt)"

# Several PBM/PGM pictures in one file: plain and raw.
convert -size 16x12 xc:white -fill black -draw "circle 8,6 8,2" -compress none a.pgm
convert -size 16x12 xc:white -fill black -draw "rectangle 2,2 9,9" b.pbm
convert -size 20x12 xc:white -fill black -draw "line 0,0 19,11" c.pgm
cat a.pgm b.pbm c.pgm > many.pnm
for f in a.pgm b.pbm c.pgm; do "$bin" --format binary --size 16x12 "$f"; done > want.bin
"$bin" --frames all --format binary --size 16x12 many.pnm | cmp -s - want.bin && pass "several PNM pictures" || fail "several PNM pictures"
"$bin" --frames 1-9 --format binary --size 16x12 many.pnm | cmp -s - <(tail -c +25 want.bin) && pass "a PNM range past the end" || fail "a PNM range"
# Raw PBM rows 13 pixels wide take two bytes each, the last one padded.
convert -size 13x6 xc:white -fill black -draw "line 0,0 12,5" d.pbm
convert -size 13x6 xc:white -fill black -draw "rectangle 9,1 12,4" e.pbm
cat d.pbm e.pbm d.pbm > odd.pbm
for f in d.pbm e.pbm d.pbm; do "$bin" --format binary "$f"; done > want.bin
"$bin" --frames all --format binary odd.pbm | cmp -s - want.bin && pass "several raw PBM pictures of an odd width" ||
  fail "several raw PBM pictures of an odd width"

# gif SCREEN-W SCREEN-H FRAMES [W H [W2 H2]]: a GIF of FRAMES black images, the first W x H (1 x 1 by
# default), the others W2 x H2 (as the first by default).
gif() {
  python3 - "$@" <<'PY'
import struct, sys
sw, sh, n = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
w, h = (int(sys.argv[4]), int(sys.argv[5])) if len(sys.argv) > 5 else (1, 1)
w2, h2 = (int(sys.argv[6]), int(sys.argv[7])) if len(sys.argv) > 7 else (w, h)
out = bytearray(b"GIF89a" + struct.pack("<HHBBB", sw, sh, 0x80, 0, 0) + b"\x00\x00\x00\xff\xff\xff")
def frame(w, h):
    # Pixels of colour 0: a clear code before every two keeps the codes 3 bits wide.
    bits = []
    def code(c):
        bits.extend((c >> i) & 1 for i in range(3))
    left = w * h
    while left:
        code(4)
        for _ in range(min(left, 2)):
            code(0)
        left -= min(left, 2)
    code(5)
    data = bytes(sum(b << i for i, b in enumerate(bits[k:k + 8])) for k in range(0, len(bits), 8))
    blocks = b"".join(bytes([len(data[k:k + 255])]) + data[k:k + 255] for k in range(0, len(data), 255)) + b"\x00"
    return b"\x21\xf9\x04\x00\x00\x00\x00\x00" + b"\x2c" + struct.pack("<HHHHB", 0, 0, w, h, 0) + b"\x02" + blocks
sys.stdout.buffer.write(out + frame(w, h) + frame(w2, h2) * (n - 1) + b";")
PY
}
gif 8 8 10000 > ten-thousand.gif
if "$bin" --frames all --format binary ten-thousand.gif > many.bin && [ "$(wc -c < many.bin)" -eq 80000 ]; then
  pass "10,000 frames: a bounded result"
else
  fail "10,000 frames"
fi
gif 8 8 10001 > too-many.gif
expect_refusal "10,001 frames" "more than 10000 frames" "$bin" --frames all too-many.gif
"$bin" --frames 0-3 --format binary too-many.gif | cmp -s - <(head -c 32 many.bin) && pass "a range stops reading" || fail "a range stops reading"
gif 4000 4000 20 > large-screen.gif
expect_refusal "many frames on a large screen" "million pixels to read up to frame 15" "$bin" --frames all large-screen.gif
gif 1000 1000 70 > kept.gif
expect_refusal "many large frames kept" "choose fewer with --frames" "$bin" --frames all --size 999x999 kept.gif
# The first frame widens a screen too small for it (as a single picture is
# read); later frames are cut to the screen.
gif 4 4 3 1 6 40 30 > past-screen.gif
"$bin" --frames all --format binary --notation 0xFF past-screen.gif | od -An -tx1 | tr -s ' \n' ' ' > past.txt
[ "$(cat past.txt)" = " 80 80 80 80 80 80 f0 f0 f0 f0 f0 f0 f0 f0 f0 f0 f0 f0 " ] &&
  pass "frames past the screen are cut to it" || fail "frames past the screen: $(cat past.txt)"
want=2 expect_refusal "an output too large for its frames" "or fewer --frames" "$bin" --frames all --size 999x999 --cell 1x1 ten-thousand.gif

[ "$failures" -eq 0 ] || { echo "$failures failed"; exit 1; }
