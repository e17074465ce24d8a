#!/usr/bin/env bash
# A WOFF font reads as the TrueType font it was made from: WOFF 1.0 files
# written here by fontTools from installed fonts give byte for byte the
# glyph output of the TrueType files (BDF, GFXfont and glyph tables).
# Usage: woff.sh BITLOOM_CONVERT
set -euo pipefail
bin=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail=0
for path in /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf \
            /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf; do
  # Debian's own interpreter, which python3-fonttools serves.
  /usr/bin/python3 - "$path" font.woff <<'PY'
import sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1])
font.flavor = "woff"
font.save(sys.argv[2])
PY
  head -c 4 font.woff | grep -q wOFF || { echo "FAIL $path: fontTools wrote no WOFF"; fail=1; continue; }
  # GFXfont takes byte codes only: Latin-1 there, Latin Extended-A too elsewhere.
  for options in "--format bdf --chars 0xA0-0x17F" "--format gfxfont --font-box proportional --chars 0xA0-0xFF" \
                 "--font-size 12 --font-box 8x16 --hinting grey --dither atkinson --chars 0xA0-0x17F"; do
    # shellcheck disable=SC2086
    "$bin" --font "$path" $options --chars 32-126 --label wf -o ttf.out 2> ttf.err
    # shellcheck disable=SC2086
    "$bin" --font font.woff $options --chars 32-126 --label wf -o woff.out 2> woff.err
    if [ -s ttf.out ] && cmp -s ttf.out woff.out; then
      echo "ok   $(basename "$path") as WOFF: $options ($(wc -c < woff.out) bytes)"
    else
      echo "FAIL $(basename "$path") as WOFF: $options"; cat woff.err; fail=1
    fi
  done
done
exit $fail
