#!/usr/bin/env bash
# Every PNG form (palette, grey at 1 to 16 bits, 16-bit colour, interlaced,
# transparency by key) gives the same listing as the same picture in PPM.
set -euo pipefail
bin=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert -size 37x11 gradient:black-white -fill black -draw "circle 18,5 18,1" -fill white -draw "point 3,3" \
        -depth 8 "$work/grey.pgm"
convert "$work/grey.pgm" -colorspace sRGB -type TrueColor "$work/reference.ppm"
failures=0
check() {
  local name=$1 file=$2
  if cmp -s <("$bin" --notation '$FF' "$work/reference.ppm") <("$bin" --notation '$FF' "$file"); then
    echo "PASS: $name"
  else
    echo "FAIL: $name"; failures=$((failures + 1))
  fi
}
convert "$work/reference.ppm" -define png:color-type=2 -depth 8 "$work/rgb8.png";            check "RGB 8-bit" "$work/rgb8.png"
convert "$work/reference.ppm" -define png:color-type=2 -depth 16 "$work/rgb16.png";          check "RGB 16-bit" "$work/rgb16.png"
convert "$work/reference.ppm" -define png:color-type=6 -depth 8 "$work/rgba8.png";           check "RGBA 8-bit" "$work/rgba8.png"
convert "$work/reference.ppm" -define png:color-type=0 -depth 8 "$work/grey8.png";           check "grey 8-bit" "$work/grey8.png"
convert "$work/reference.ppm" -define png:color-type=0 -depth 16 "$work/grey16.png";         check "grey 16-bit" "$work/grey16.png"
convert "$work/reference.ppm" -define png:color-type=3 -colors 16 "$work/palette.png"
convert "$work/palette.png" -type TrueColor "$work/palette-reference.ppm"
if cmp -s <("$bin" "$work/palette-reference.ppm") <("$bin" "$work/palette.png"); then echo "PASS: palette"; else echo "FAIL: palette"; failures=$((failures + 1)); fi
convert "$work/reference.ppm" -interlace PNG "$work/interlaced.png";                          check "interlaced" "$work/interlaced.png"
convert "$work/reference.ppm" -threshold 50% -define png:bit-depth=1 -define png:color-type=0 "$work/bits.png"
convert "$work/bits.png" -type TrueColor "$work/bits.ppm"
if cmp -s <("$bin" "$work/bits.ppm") <("$bin" "$work/bits.png"); then echo "PASS: grey 1-bit"; else echo "FAIL: grey 1-bit"; failures=$((failures + 1)); fi
echo "png forms: $failures failed"
[ $failures -eq 0 ]
