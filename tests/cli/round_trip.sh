#!/usr/bin/env bash
# Converting a picture and reversing the listing gives back exactly the padded,
# thresholded sprite: converting that picture again at the padded width, with
# no inversion, yields the same listing byte for byte.
set -euo pipefail
bin=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert -size 21x13 xc:white -fill black -draw "circle 10,6 10,1" -fill "#808080" -draw "rectangle 0,0 3,3" \
        -fill "#7f7f7f" -draw "rectangle 17,9 20,12" "$work/picture.png"
failures=0
run() {  # run NAME SIZE OPTIONS...
  local name=$1 size=$2; shift 2
  local keep=()   # the options that describe the data, not the drawing
  local skip=0
  for o in "$@"; do
    if [ $skip = 1 ]; then skip=0; continue; fi
    case $o in --invert) ;; --padding) skip=1 ;; *) keep+=("$o") ;; esac
  done
  "$bin" --size "$size" "$@" "$work/picture.png" > "$work/listing"
  "$bin" --reverse --size "$size" "${keep[@]}" - -o "$work/back.png" < "$work/listing"
  local w=${size%x*} h=${size#*x}
  local pw=$(( (w + 7) / 8 * 8 ))
  "$bin" --size "${pw}x$h" "${keep[@]}" "$work/back.png" > "$work/again"
  if cmp -s "$work/listing" "$work/again"; then echo "PASS: $name"; else echo "FAIL: $name"; failures=$((failures + 1)); fi
  # The binary form round-trips the same way.
  "$bin" --size "$size" "$@" --format binary "$work/picture.png" > "$work/data"
  "$bin" --reverse --format binary --size "$size" "${keep[@]}" "$work/data" -o "$work/back2.png"
  if cmp -s "$work/back.png" "$work/back2.png"; then echo "PASS: $name (binary)"; else echo "FAIL: $name (binary)"; failures=$((failures + 1)); fi
}
run "defaults" 21x13
run "vertical hexadecimal, inverted, black padding" 21x13 --byte-order vertical --notation 0FFh --invert --padding black
run "compressed decimal, wrap 5" 21x13 --rle --radix decimal --wrap 5
run "typed size beyond the picture, compressed vertical" 30x20 --rle --byte-order vertical --notation 0b01010101 --padding black
run "prefix without tabs, wrap 1" 8x13 --prefix "dc.b " --wrap 1
# A listing that does not parse names the line and the element.
printf '\t.db\t%%00000000\r\n\t.db\t%%0000000x\r\n' > "$work/bad"
if "$bin" --reverse --size 8x2 "$work/bad" -o "$work/none.png" 2> "$work/err"; then
  echo "FAIL: a bad listing is refused"; failures=$((failures + 1))
elif grep -q "line 2: '%0000000x'" "$work/err" && [ ! -e "$work/none.png" ]; then
  echo "PASS: a bad listing is refused, naming line and element, writing nothing"
else
  echo "FAIL: bad listing message: $(cat "$work/err")"; failures=$((failures + 1))
fi
echo "round trip: $failures failed"
[ $failures -eq 0 ]
