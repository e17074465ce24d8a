#!/usr/bin/env bash
# Times bitloom-convert against the tools a user would otherwise pick for
# monochrome bitmap source data, in one run, on the same pictures:
#   netpbm:      pngtopnm | ppmtopgm | pgmtopbm -threshold | pbmtoxbm
#   ImageMagick: convert PICTURE xbm:-
# Prints the median of several runs of each and the ratio to the fastest peer.
# Usage: bench/compare_converters.sh [BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-7}
bin=$build/bin/bitloom-convert
for tool in pngtopnm convert; do
  command -v $tool >/dev/null || { echo "needs $tool (apt-get install netpbm imagemagick)"; exit 1; }
done
[ -x "$bin" ] || { echo "build first: $bin"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert -size 1000x999 plasma:fractal -seed 7 "$work/large.png" 2>/dev/null ||
  convert -size 1000x999 gradient:black-white -swirl 400 "$work/large.png"
convert -size 240x128 xc:white -fill black -draw "circle 120,64 120,10" -draw "rectangle 10,10 60,40" "$work/sprite.png"

# Each tool runs as a build script would run it: a batch of $batch runs in one
# shell, timed as a whole; the median batch over $runs batches, per run, in ms.
batch=10
median_ms() {
  local times=()
  for ((i = 0; i < runs; i++)); do
    local start=$(date +%s%N)
    bash -c "for n in \$(seq $batch); do $1 >/dev/null 2>&1; done"
    local end=$(date +%s%N)
    times+=($(( (end - start) / batch / 1000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%.2f", a[int((NR+1)/2)]/1000}'
}

printf '%-26s %12s %12s %12s %10s\n' picture bitloom netpbm imagemagick ratio
for case in "large.png --size 999x999" "sprite.png"; do
  set -- $case
  picture=$work/$1
  shift
  ours=$(median_ms "$bin $* $picture")
  netpbm=$(median_ms "pngtopnm $picture | ppmtopgm | pgmtopbm -threshold | pbmtoxbm")
  magick=$(median_ms "convert $picture xbm:-")
  fastest=$(awk -v a="$netpbm" -v b="$magick" 'BEGIN {print (a < b ? a : b)}')
  ratio=$(awk -v a="$ours" -v b="$fastest" 'BEGIN {printf "%.2f", a / b}')
  printf '%-26s %10s ms %10s ms %10s ms %9sx\n' "$(basename "$picture") $*" "$ours" "$netpbm" "$magick" "$ratio"
done
echo "(ratio: bitloom-convert's median time over the fastest peer's; target at most 0.60)"
# Dithering reads every pixel's level and spreads its error: timed on the large
# picture beside the same conversion with the plain threshold.
plain=$(median_ms "$bin --size 999x999 $work/large.png")
dithered=$(median_ms "$bin --size 999x999 --dither floyd-steinberg $work/large.png")
printf 'large.png --size 999x999: threshold %s ms, --dither floyd-steinberg %s ms\n' "$plain" "$dithered"
