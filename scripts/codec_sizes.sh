#!/usr/bin/env bash
# The size each compression gives on three pictures made here with
# ImageMagick, as the Markdown table in the README:
#   scripts/codec_sizes.sh build/bin/bitloom-convert
set -euo pipefail
bin=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# A 128 x 32 banner of text, a 128 x 64 sheet of repeated 8 x 8 tiles, a
# 128 x 64 dithered gradient with a circle (the hardest to compress).
convert -size 128x32 xc:white -font DejaVu-Sans-Bold -pointsize 22 -fill black -annotate +4+24 'Bitloom' banner.png
convert -size 16x16 pattern:checkerboard -scale 8x8 tile.png
convert -size 128x64 tile:tile.png -fill white -draw "rectangle 40,16 87,47" -fill black -draw "circle 64,32 64,22" tiles.png
convert -size 128x64 gradient:white-black -fill white -draw "circle 64,32 64,8" -ordered-dither o4x4 photo.png
echo "| picture | bytes | --rle | --compress gba-rle | --compress gba-lz77 | --compress lz4 |"
echo "|---|---|---|---|---|---|"
for p in banner tiles photo; do
  row="| $p |"
  row+=" $("$bin" --format binary "$p.png" | wc -c) |"
  row+=" $("$bin" --rle --format binary "$p.png" | wc -c) |"
  for codec in gba-rle gba-lz77 lz4; do row+=" $("$bin" --compress $codec --format binary "$p.png" 2>/dev/null | wc -c) |"; done
  echo "$row"
done
