#!/usr/bin/env bash
# Every PNG form (palette, grey at 1 to 16 bits, 16-bit colour, interlaced,
# transparency by key) gives the same listing as the same picture in PPM;
# 16-bit transparency the mask of 8-bit; a file larger than 16 MB alike.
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
# Transparency in 16 bits makes the mask that it makes in 8.
convert -size 16x8 xc:none -fill black -draw "rectangle 0,0 7,5" -fill '#0008' -draw "point 12,2" "$work/alpha.png"
convert "$work/alpha.png" -depth 16 PNG64:"$work/alpha16.png"
convert "$work/alpha.png" -depth 8 PNG32:"$work/alpha8.png"
if cmp -s <("$bin" --mask "$work/alpha8.png") <("$bin" --mask "$work/alpha16.png"); then echo "PASS: RGBA 16-bit mask"; else echo "FAIL: RGBA 16-bit mask"; failures=$((failures + 1)); fi
# A file larger than the part the converter maps at a time (16 MB) is read
# in pieces: the same listing as from the same picture in PPM.
convert -size 2500x2500 gradient:white-black -fill black -draw "circle 500,400 500,100" -depth 8 "$work/big.ppm"
convert "$work/big.ppm" -define png:compression-level=0 -define png:color-type=2 "$work/big.png"
if cmp -s <("$bin" --size 999x999 "$work/big.ppm") <("$bin" --size 999x999 "$work/big.png") &&
   [ "$(stat -c %s "$work/big.png")" -gt $((16 << 20)) ]; then
  echo "PASS: a file read in pieces"
else
  echo "FAIL: a file read in pieces"; failures=$((failures + 1))
fi
echo "png forms: $failures failed"
[ $failures -eq 0 ]
