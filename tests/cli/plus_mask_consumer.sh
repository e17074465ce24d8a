#!/usr/bin/env bash
# The arduboy-mask preset's bytes, compiled with gcc into a program that draws
# them as the Arduboy library documents plus-mask data (walk_plus_mask.c),
# over a checkerboard: every opaque pixel shows the picture (dark is lit),
# every transparent one and the padding below the sprite the checkerboard.
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# Two 10 x 12 frames: shapes on transparency, a half-transparent corner, a light pixel inside.
convert -size 20x12 xc:none -fill black -draw "circle 4,5 4,1" -fill white -draw "point 4,5" \
        -fill black -draw "rectangle 12,2 17,9" -fill "#FFFFFF" -draw "rectangle 14,4 15,5" \
        -fill "#00000060" -draw "rectangle 0,0 2,2" picture.png
failures=0
for frame in 0 1; do
  "$bin" --target arduboy-mask --cell 10x12 --format c --c-attribute '' --label sprite picture.png > sprite.h
  gcc -std=c99 -Wall -Wextra -Werror -DSPRITE=sprite -DFRAME=$frame -I. -o walk "$here/walk_plus_mask.c"
  ./walk > drawn
  # What the screen must show, from the picture's own pixels.
  convert picture.png -crop 10x12+$((frame * 10))+0 +repage -type TrueColorAlpha -depth 8 txt:- | awk -v ax=3 -v ay=2 '
    /^#/ { next }
    { split($1, xy, /[,:]/); gsub(/[()]/, "", $2); split($2, c, ",");
      opaque[xy[1] "," xy[2]] = c[4] >= 128; dark[xy[1] "," xy[2]] = c[1] + c[2] + c[3] < 383 }
    END {
      for (y = 0; y < 24; ++y) {
        row = ""
        for (x = 0; x < 24; ++x) {
          k = (x - ax) "," (y - ay); p = (x + y) % 2
          if (k in opaque && opaque[k]) p = dark[k]
          row = row (p ? "#" : ".")
        }
        print row
      }
    }' > expected
  if cmp -s drawn expected; then echo "PASS: frame $frame drawn over the background"
  else echo "FAIL: frame $frame"; diff expected drawn || true; failures=$((failures + 1)); fi
done
echo "plus-mask consumer: $failures failed"
[ $failures -eq 0 ]
