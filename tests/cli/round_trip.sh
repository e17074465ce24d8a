#!/usr/bin/env bash
# Converting a picture and reversing the output with the same options gives
# back the picture's bits, W x H, every stage undone (--invert included):
# converting that picture again with the same options yields the same output
# byte for byte. Covers every byte order, bit order, cells and transform.
set -euo pipefail
bin=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert -size 21x13 xc:white -fill black -draw "circle 10,6 10,1" -fill "#808080" -draw "rectangle 0,0 3,3" \
        -fill "#7f7f7f" -draw "rectangle 17,9 20,12" "$work/picture.png"
# A picture with transparency and a key colour, for the masks.
convert -size 20x12 xc:none -fill black -draw "circle 9,6 9,1" -fill white -draw "rectangle 8,5 10,7" \
        -fill "#FF00FF" -draw "rectangle 0,10 4,11" -fill "#00000040" -draw "rectangle 15,0 19,3" "$work/alpha.png"
picture=picture.png
failures=0
run() {  # run NAME SIZE OPTIONS...
  local name=$1 size=$2; shift 2
  local keep=("$@")
  "$bin" --size "$size" "$@" "$work/$picture" > "$work/listing"
  "$bin" --reverse --size "$size" "${keep[@]}" - -o "$work/back.png" < "$work/listing"
  "$bin" --size "$size" "${keep[@]}" "$work/back.png" > "$work/again"
  if cmp -s "$work/listing" "$work/again"; then echo "PASS: $name"; else echo "FAIL: $name"; failures=$((failures + 1)); fi
  # The binary form round-trips the same way (it has no room for comments).
  case " $* " in *" --comment-art "*) return ;; esac
  "$bin" --size "$size" "$@" --format binary "$work/$picture" > "$work/data"
  "$bin" --reverse --size "$size" "${keep[@]}" --format binary "$work/data" -o "$work/back2.png"
  if cmp -s "$work/back.png" "$work/back2.png"; then echo "PASS: $name (binary)"; else echo "FAIL: $name (binary)"; failures=$((failures + 1)); fi
}
run "defaults" 21x13
run "vertical hexadecimal, inverted, black padding" 21x13 --byte-order vertical --notation 0FFh --invert --padding black
run "compressed decimal, wrap 5" 21x13 --rle --radix decimal --wrap 5
run "typed size beyond the picture, compressed vertical" 30x20 --rle --byte-order vertical --notation 0b01010101 --padding black
run "prefix without tabs, wrap 1" 8x13 --prefix "dc.b " --wrap 1

# Every byte order x bit order x cells x transform on a 20 x 12 sprite (not a
# whole number of bytes either way; 4 x 4 cells fit it turned or not).
for order in horizontal vertical page; do
  for bits in msb lsb; do
    for cells in "" "--cell 4x4"; do
      for transform in "" "--rotate 90" "--rotate 270 --flip h" "--flip v" "--rotate 180 --flip hv"; do
        # shellcheck disable=SC2086
        run "$order $bits ${cells:-whole} ${transform:-upright}" 20x12 --byte-order $order --bit-order $bits \
            --padding black $cells $transform --notation '$FF'
      done
    done
  done
done
run "compressed page cells with labels" 20x12 --byte-order page --cell 4x4 --rle --label hero --rotate 90
run "aligned cells with a size header and labels" 20x12 --cell 10x6 --align 16 --size-header --label hero \
    --equate '%s equ %d' --line-end lf
run "C array of lsb pages" 20x12 --format c --label pic --byte-order page --bit-order lsb --c-attribute PROGMEM
run "dithered, preset" 20x12 --dither floyd-steinberg --target arduboy
run "e-paper preset (inverted)" 20x12 --target epaper
run "C header of inverted cells" 20x12 --format c --label pic --invert --cell 10x6 --c-static

# Masks (back as the PNG's alpha), shifted copies and comment art, through
# every interleave, byte order and transform.
picture=alpha.png
for order in horizontal vertical page; do
  for where in byte row cell none; do
    run "mask $where, $order" 20x12 --mask --mask-interleave $where --byte-order $order --notation '$FF'
  done
done
run "arduboy-mask preset, frames" 20x16 --target arduboy-mask --cell 10x8 --label hero
run "mask by key colour, flipped polarity, turned, compressed" 20x12 --mask --mask-colour FF00FF \
    --mask-polarity transparent --rotate 90 --rle --mask-interleave cell
run "preshift 3 of cells with masks, C" 20x12 --preshift 3 --cell 10x6 --mask --format c --label hero --padding black
run "preshift 8, page lsb, size header, aligned" 20x12 --preshift 8 --byte-order page --bit-order lsb \
    --size-header --align 32 --mask --mask-interleave row
run "comment art, listing, mask bytes" 20x12 --comment-art --mask --mask-interleave byte --byte-order page --label hero
run "comment art, C, vertical, separate mask" 20x12 --comment-art --format c --byte-order vertical --mask \
    --label hero --wrap 3
run "comment art, horizontal lsb cells, wrap 1" 20x12 --comment-art --cell 10x4 --bit-order lsb --wrap 1 --preshift 2
picture=picture.png

# A listing that does not parse names the line and the element.
printf '\t.db\t%%00000000\r\n\t.db\t%%0000000x\r\n' > "$work/bad"
if "$bin" --reverse --size 8x2 "$work/bad" -o "$work/none.png" 2> "$work/err"; then
  echo "FAIL: a bad listing is refused"; failures=$((failures + 1))
elif grep -q "line 2: '%0000000x'" "$work/err" && [ ! -e "$work/none.png" ]; then
  echo "PASS: a bad listing is refused, naming line and element, writing nothing"
else
  echo "FAIL: bad listing message: $(cat "$work/err")"; failures=$((failures + 1))
fi
# A C header of several inputs is refused as their listing and data bytes are, not read as its first picture.
cp "$work/picture.png" "$work/second.png"
"$bin" --format c "$work/picture.png" "$work/second.png" > "$work/both.h"
if "$bin" --reverse --format c --size 21x13 "$work/both.h" -o "$work/none.png" 2> "$work/err"; then
  echo "FAIL: a C header of several inputs is refused"; failures=$((failures + 1))
elif grep -qF "the C holds 2 arrays ('picture', 'second')" "$work/err" && [ ! -e "$work/none.png" ]; then
  echo "PASS: a C header of several inputs is refused, writing nothing"
else
  echo "FAIL: several inputs' C header message: $(cat "$work/err")"; failures=$((failures + 1))
fi
echo "round trip: $failures failed"
[ $failures -eq 0 ]
