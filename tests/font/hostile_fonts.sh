#!/usr/bin/env bash
# Font files made to hurt the converter, made here: each must end with exit 1
# and one line within 5 s of CPU time (user + system) and 256 MB, writing
# nothing. CPU time, not wall time: a busy machine stretches wall time only.
set -uo pipefail
bin=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
expect_refusal() {  # NAME MESSAGE-PART FONT [OPTION...]; exit $want (1 unless set)
  local name=$1 part=$2 font=$3; shift 3
  rm -f out.txt
  local status lines peak user sys cpu_ms bounded=yes
  /usr/bin/time -f '%M %U %S' -o usage.txt "$bin" --font "$font" "$@" -o out.txt 2>err.txt
  status=$?
  read -r peak user sys < <(tail -1 usage.txt)
  cpu_ms=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%d", (u + s) * 1000 }')
  lines=$(grep -vc '^Command exited' err.txt)
  if [ -z "${BITLOOM_SANITIZED:-}" ] && { [ "$cpu_ms" -ge 5000 ] || [ "$peak" -ge 262144 ]; }; then bounded=no; fi
  if [ "$status" -eq "${want:-1}" ] && [ "$lines" -eq 1 ] && grep -qF -- "$part" err.txt && [ ! -e out.txt ] &&
     [ $bounded = yes ]; then
    echo "PASS: $name ($cpu_ms ms CPU, $((peak / 1024)) MB)"
  else
    echo "FAIL: $name: exit $status, $lines lines, $cpu_ms ms CPU, $((peak / 1024)) MB: $(head -c 300 err.txt)"
    failures=$((failures + 1))
  fi
}
bdf_head() {  # a BDF header up to CHARS
  printf 'STARTFONT 2.1\nFONT x\nSIZE 8 75 75\nFONTBOUNDINGBOX %s\nSTARTPROPERTIES 2\nFONT_ASCENT 6\nFONT_DESCENT 2\nENDPROPERTIES\n' "$1"
}
dejavu=/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf

head -c 5000 "$dejavu" > cut.ttf
expect_refusal "TrueType cut at 5000 bytes" "a damaged TrueType font" cut.ttf
# An sfnt header that declares 65535 tables and nothing after.
printf '\000\001\000\000\377\377\000\000\000\000\000\000' > tables.ttf
expect_refusal "sfnt of 65535 tables" "a damaged TrueType font" tables.ttf
# A WOFF whose header declares a 2 GB font.
printf 'wOFF\000\001\000\000\000\000\000\100\000\001\000\000\177\377\377\377\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000' > huge.woff
head -c 64 /dev/zero >> huge.woff
expect_refusal "WOFF declaring 2 GB" "a damaged WOFF font" huge.woff
# A BDF glyph of 30000 x 30000 pixels.
{ bdf_head "30000 30000 0 0"; printf 'CHARS 1\nSTARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 30000 30000 0 0\nBITMAP\nFF\nENDCHAR\nENDFONT\n'; } > huge.bdf
expect_refusal "BDF glyph of 30000 x 30000" "a damaged BDF font" huge.bdf --font-size native --chars 65
# A PCF header and nothing sensible after, plain and gzip-compressed.
{ printf '\001fcp\010\000\000\000'; head -c 4000 /dev/urandom; } > noise.pcf
expect_refusal "PCF of noise" "a damaged PCF font" noise.pcf
head -c 200000000 /dev/zero | gzip -9 > zeros.pcf.gz
expect_refusal "gzip of 200 MB of zeros" "the font inflates to more than 64 MB" zeros.pcf.gz
# A 64 MB file that starts as a font.
{ cat "$dejavu"; head -c $((64 << 20)) /dev/zero; } > large.ttf
expect_refusal "font file over 64 MB" "larger than 64 MB" large.ttf
# Fonts slow to draw: one glyph mapped from every character, with a hinting
# program that passes over every point 32,000 times. Of 25,000 points it is
# refused at its first load, whatever the hinting; of 9,000 points each glyph
# costs about 0.1 s, and the run stops at its CPU budget.
python3 "$here/make_slow_ttf.py" points.ttf 25000 32000
for hinting in native auto none grey; do
  expect_refusal "a glyph of 25,000 points ($hinting)" "has 25000 points in 1 contours, more than the 10000" points.ttf \
    --hinting $hinting
done
python3 "$here/make_slow_ttf.py" slow.ttf 9000 32000
expect_refusal "a glyph slow to hint, 95 times" "s of CPU time" slow.ttf
expect_refusal "a glyph slow to hint, 60,000 times" "s of CPU time" slow.ttf --chars 0x100-0xEB5F

# A BDF's metrics out of all proportion are damage (exit 1), not a size to choose.
for field in 'DWIDTH 2147483647 0|BBX 8 8 0 0' 'DWIDTH 8 0|BBX 8 8 2147483647 0' \
             'DWIDTH 8 0|BBX 8 8 0 -2147483647'; do
  { bdf_head "8 8 0 0"; printf 'CHARS 1\nSTARTCHAR A\nENCODING 65\nSWIDTH 500 0\n%s\n%s\nBITMAP\n' "${field%%|*}" "${field#*|}"
    printf 'FF\n%.0s' 1 2 3 4 5 6 7 8; printf 'ENDCHAR\nENDFONT\n'; } > metrics.bdf
  for format in gfxfont u8g2 listing; do
    expect_refusal "BDF with ${field/|/, } ($format)" "advance or offset out of all proportion (a damaged font)" \
      metrics.bdf --font-size native --chars 65 --format $format
  done
done

# A compressed bitmap font is inflated once: a gzipped PCF whose tables lie
# behind 48 MB of zeros and whose glyphs run backwards (each glyph a step
# back, which inflated the stream from its start again) converts as the plain
# font does, within the bounds.
{ bdf_head "8 8 0 -2" | sed 's/^CHARS.*//'; printf 'CHARS 95\n'
  for code in $(seq 126 -1 32); do
    printf 'STARTCHAR c%d\nENCODING %d\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 8 8 0 -2\nBITMAP\n' $code $code
    for row in 1 2 3 4 5 6 7 8; do printf '%02X\n' $(( (code * row) & 255 )); done
    printf 'ENDCHAR\n'
  done
  printf 'ENDFONT\n'; } > backwards.bdf
bdftopcf -o backwards.pcf backwards.bdf
python3 - backwards.pcf padded.pcf <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
count = struct.unpack("<I", data[4:8])[0]
end = 8 + 16 * count
pad = 48 << 20
out = bytearray(data[:end])
for i in range(count):  # every table's offset moved past the padding
    at = 8 + 16 * i + 12
    out[at:at + 4] = struct.pack("<I", struct.unpack("<I", data[at:at + 4])[0] + pad)
open(sys.argv[2], "wb").write(bytes(out) + bytes(pad) + data[end:])
PY
gzip -9 -c padded.pcf > padded.pcf.gz && rm padded.pcf
"$bin" --font backwards.pcf --font-size native --label fnt > plain.txt
/usr/bin/time -f '%M %U %S' -o usage.txt "$bin" --font padded.pcf.gz --font-size native --label fnt > inflated.txt 2> err.txt
status=$?
read -r peak user sys < <(tail -1 usage.txt)
cpu_ms=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%d", (u + s) * 1000 }')
if [ $status -eq 0 ] && [ -s plain.txt ] && cmp -s plain.txt inflated.txt && [ ! -s err.txt ] &&
   { [ -n "${BITLOOM_SANITIZED:-}" ] || { [ "$cpu_ms" -lt 5000 ] && [ "$peak" -lt 262144 ]; }; }; then
  echo "PASS: gzipped PCF behind 48 MB of zeros, glyphs backwards ($cpu_ms ms CPU, $((peak / 1024)) MB)"
else
  echo "FAIL: gzipped PCF behind 48 MB of zeros: exit $status, $cpu_ms ms CPU, $((peak / 1024)) MB: $(head -c 300 err.txt)"
  failures=$((failures + 1))
fi

# The sample sheet is bounded before it is drawn.
dejavu_sans=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
want=2 expect_refusal "--sample of 60 W at 1000 px" "--sample: the sample sheet would be" "$dejavu_sans" \
  --font-size 1000 --sample "$(printf 'W%.0s' $(seq 60))"
want=2 expect_refusal "--sample of 100,000 a at 16 px" "--sample: the sample sheet would be" "$dejavu_sans" \
  --sample "$(head -c 100000 /dev/zero | tr '\0' a)"

# An option the output cannot honour is a usage error naming both.
tiny="$here/../cli/fonts/tiny.bdf"
for format in gfxfont u8g2 bdf psf2 lvgl; do
  for option in --mask --planes=grey4 --preshift=2 --comment-art --rle --cell=8x8 --size-header --rotate=90 --flip=h; do
    want=2 expect_refusal "$option with --format $format" "${option%%=*}: not with --format $format" "$tiny" \
      --font-size native --font-box 8x8 --format $format $option
  done
done
want=2 expect_refusal "--planes with glyph tables" "--planes: not with --font" "$tiny" --font-size native --planes grey4
want=2 expect_refusal "--chars text: naming nothing" "'text:' names no characters" "$tiny" --font-size native --chars text:

# Every byte after the header of a real font overwritten in stretches.
cp "$dejavu" scrambled.ttf
for off in 1000 40000 120000 300000; do head -c 3000 /dev/urandom | dd of=scrambled.ttf bs=1 seek=$off conv=notrunc status=none; done
/usr/bin/time -f '%M %U %S' -o usage.txt "$bin" --font scrambled.ttf --chars 32-0x24FF > /dev/null 2> err.txt
status=$?
if [ "$status" -le 1 ] && [ "$(grep -vc '^Command exited' err.txt)" -le 2 ]; then echo "PASS: scrambled TrueType (exit $status)"
else echo "FAIL: scrambled TrueType: exit $status: $(head -c 300 err.txt)"; failures=$((failures + 1)); fi
exit $((failures > 0))
