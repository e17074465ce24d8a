#!/usr/bin/env bash
# --frames of animated PNGs written chunk by chunk (make_apng.py): every
# dispose and blend operation, frames smaller than and offset on the canvas,
# the default image as frame 0 or no frame at all, a palette with tRNS,
# 16-bit RGBA, interlaced frames, data split over several chunks. Each frame
# is compared with Pillow's APNG reader's composition of the same file,
# converted one by one, at three thresholds and with masks. Then damaged and
# hostile files: each refused in one line, within bounded CPU and memory.
set -uo pipefail
bin=$(realpath "$1")
make=$(realpath "$(dirname "$0")/make_apng.py")
. "$(dirname "$0")/checks.sh"
# The python3 that has Pillow (Debian's python3-pil).
py=python3
for candidate in python3 /usr/bin/python3; do
  if "$candidate" -c 'import PIL' 2>/dev/null; then py=$candidate; break; fi
done

for name in $("$py" "$make" cases); do
  read -r size count < <("$py" "$make" case "$name" .)
  [ "$count" -ge 1 ] || { fail "$name: Pillow reads no frame"; continue; }
  for opts in "" "--threshold 100" "--threshold 700" "--mask --mask-interleave row" "--target ssd1306 --mask --mask-interleave byte"; do
    read -ra extra <<< "$opts"
    for ((k = 0; k < count; k++)); do "$bin" "${extra[@]}" --format binary --size "$size" "${name}_$k.png"; done > want.bin
    if "$bin" "${extra[@]}" --frames all --format binary --size "$size" "$name.png" > got.bin 2> err.txt &&
       [ -s want.bin ] && cmp -s want.bin got.bin; then
      pass "$name: $count frames as Pillow composes them ${opts:+($opts)}"
    else
      fail "$name: $count frames as Pillow composes them ${opts:+($opts)} $(head -c 200 err.txt)"
    fi
  done
  # Without --frames, the default image exactly as a reader without animation sees it.
  "$bin" --format binary "$name-still.png" > still.bin
  "$bin" --format binary "$name.png" | cmp -s - still.bin && pass "$name: the default image alone without --frames" ||
    fail "$name: the default image without --frames"
done

# A sprite smaller than the canvas: frames partly or wholly past the part read.
for size in 8x6 5x3; do
  for k in 0 1 2 3 4 5 6; do "$bin" --mask --mask-interleave row --format binary --size $size "every-op_$k.png"; done > want.bin
  "$bin" --frames all --mask --mask-interleave row --format binary --size $size every-op.png | cmp -s - want.bin &&
    pass "frames of a $size sprite" || fail "frames of a $size sprite"
done

# A range, and a range past the end.
"$bin" --frames 2-4 --format binary --size 16x12 every-op.png > got.bin
for k in 2 3 4; do "$bin" --format binary --size 16x12 "every-op_$k.png"; done | cmp -s - got.bin &&
  pass "a range of frames" || fail "a range of frames"
"$bin" --frames 9 every-op.png 2> err.txt
[ $? = 1 ] && grep -q 'every-op.png: the APNG holds 7 frames; --frames asks from frame 9$' err.txt &&
  pass "a range past the last frame" || fail "a range past the last frame: $(cat err.txt)"

# Read back: the frames stacked, as ImageMagick thresholds Pillow's frames,
# and their masks as Pillow's alpha.
convert every-op_{0..6}.png -background white -alpha remove -threshold 50% -append stacked.png
convert every-op_{0..6}.png -alpha extract -threshold 50% -append stacked-alpha.png
for opts in "" "--target arduboy --format c" "--cell 8x4 --label hero --line-end lf" "--mask --mask-interleave none" \
            "--target arduboy-mask"; do
  read -ra extra <<< "$opts"
  if "$bin" --frames all "${extra[@]}" every-op.png > frames.out &&
     "$bin" --reverse --frames all --size 16x12 "${extra[@]}" frames.out -o back.png &&
     convert back.png -background white -alpha remove back-colour.png && convert back.png -alpha extract back-alpha.png &&
     [ "$(compare -metric AE back-colour.png stacked.png null: 2>&1)" = 0 ] &&
     { [[ $opts != *mask* ]] || [ "$(compare -metric AE back-alpha.png stacked-alpha.png null: 2>&1)" = 0 ]; }; then
    pass "frames read back: ${opts:-default}"
  else
    fail "frames read back: ${opts:-default}"
  fi
done

hostile() { "$py" "$make" hostile "$1" "$1.png"; }
refused() {  # refused NAME MESSAGE-PART [OPTIONS...]
  local name=$1 part=$2; shift 2
  hostile "$name"
  expect_refusal "$name" "$part" "$bin" --frames all "$@" "$name.png"
}
refused declared-10001 "the APNG holds more than 10000 frames, the most this program reads"
refused present-10001 "the APNG holds more than 10000 frames, the most this program reads"
refused outside "frame 1 of 4 x 4 at 5,5 lies outside the 8 x 8 canvas"
refused far-outside "frame 1 of 2 x 2 at 4294967295,1 lies outside the 8 x 8 canvas"
refused zero-size "frame 1 has no pixels (0 x 2)"
refused out-of-order "sequence number 5 where 3 was due"
refused fdat-without-fctl "frame data before its fcTL chunk"
refused fewer-than-declared "acTL declares 3 frames, the file holds 2"
refused bad-frame-data "frame 1: cannot decode the PNG picture"
refused bad-crc "cannot decode the PNG picture (fdAT: CRC error)"
refused bad-dispose "frame 1 has an unknown dispose_op 3"
refused huge-canvas "picture too large: 20000 x 20000 pixels"
refused large-canvas "the APNG's frames take more than 256 million pixels to read up to frame 15 (a canvas of 4000 x 4000)"
refused kept "choose fewer with --frames" --size 999x999
# Each frame is encoded as soon as it is composed and let go: 32 frames of
# 1000 x 999 (as many pixels as frames may keep) take about one frame's memory
# beside the output's bytes, not all 32 frames' (held together: 230 MB).
hostile many-large
/usr/bin/time -f '%M' -o usage.txt "$bin" --frames all --size 999x999 --mask --format binary many-large.png > many.bin
peak=$(tail -1 usage.txt)
if [ "$(wc -c < many.bin)" -eq 7992000 ] && { [ -n "${BITLOOM_SANITIZED:-}" ] || [ "$peak" -lt 98304 ]; }; then
  pass "32 frames of 1000 x 999: $((peak / 1024)) MB at most"
else
  fail "32 frames of 1000 x 999: $(wc -c < many.bin) bytes, $((peak / 1024)) MB"
fi
# The same frames as text with comment art, and in planes with shifted
# copies (64 MB of bytes): the frames' bytes are held once, not apart and
# joined as well (held all at once these took 345 and 311 MB).
for opts in "--mask --comment-art:0" "--planes grey4 --preshift 8 --format binary:64447488"; do
  read -ra extra <<< "${opts%:*}"
  /usr/bin/time -f '%M' -o usage.txt "$bin" --frames all --size 999x999 "${extra[@]}" many-large.png > many.out
  status=$? peak=$(tail -1 usage.txt) size=$(wc -c < many.out)
  if [ "$status" = 0 ] && { [ "${opts##*:}" = 0 ] || [ "$size" -eq "${opts##*:}" ]; } &&
     { [ -n "${BITLOOM_SANITIZED:-}" ] || [ "$peak" -lt 307200 ]; }; then
    pass "32 frames of 1000 x 999 (${opts%:*}): $((peak / 1024)) MB at most"
  else
    fail "32 frames of 1000 x 999 (${opts%:*}): exit $status, $size bytes, $((peak / 1024)) MB"
  fi
done
rm -f many.out
"$bin" --frames all --size 999x999 --format binary many-large.png | tail -c 249750 > last.bin
"$bin" --frames 30-31 --size 999x999 --format binary many-large.png | cmp -s - last.bin &&
  pass "the last frames streamed alike" || fail "the last frames streamed alike"
# The output's bound is kept frame by frame: frames past it are never encoded
# (one frame of 999 x 999 cells of 1 x 1 aligned to 4096 bytes would take 4 GB).
want=2 expect_refusal "frames past the output's bound refused before they are encoded" "in 32 frames: the output could take up to" \
  "$bin" --frames all --size 999x999 --cell 1x1 --align 4096 many-large.png
rm -f many.bin last.bin many-large.png
hostile ten-thousand
if "$bin" --frames all --format binary ten-thousand.png > many.bin && [ "$(wc -c < many.bin)" -eq 80000 ]; then
  pass "10,000 frames: a bounded result"
else
  fail "10,000 frames"
fi
# Damage the window never sees: without --frames the default image is read as ever.
"$bin" --format binary out-of-order.png > /dev/null && pass "a damaged animation's default image without --frames" ||
  fail "a damaged animation's default image without --frames"

[ "$failures" -eq 0 ] || { echo "$failures failed"; exit 1; }
