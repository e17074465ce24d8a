#!/usr/bin/env bash
# Times bitloom-convert against the fastest peer for monochrome bitmap data,
# netpbm's pipeline (pngtopnm | ppmtopgm | pgmtopbm -threshold | pbmtoxbm), and
# against floor_convert (bench/floor_convert.c: only the unavoidable work, its
# output byte for byte the converter's, checked here first).
# The runs are interleaved (each round runs every command once, in turn), so a
# change in the machine's load falls on all of them alike; each command is run
# by this shell's `time`, with no shell in between (a pipeline's time is all of
# its processes'). Prints the medians of wall and CPU time (user + system) and
# the ratios of CPU time.
# Usage: bench/compare_converters.sh [BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-7}
bin=$build/bin/bitloom-convert
floor=$build/bin/floor_convert
command -v pngtopnm >/dev/null && command -v convert >/dev/null ||
  { echo "needs netpbm and imagemagick (apt-get install netpbm imagemagick)"; exit 1; }
[ -x "$bin" ] && [ -x "$floor" ] || { echo "build first: $bin and $floor"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# ImageMagick writes its plasma in 16 bits per sample; the 8-bit copies are the
# more common form. The 4000 x 4000 one takes ImageMagick about 15 s to make.
convert -size 1000x999 plasma:fractal -seed 7 "$work/large.png"
convert "$work/large.png" -depth 8 "$work/large8.png"
convert -size 4000x4000 plasma:fractal -seed 7 "$work/huge.png"
convert "$work/huge.png" -depth 8 "$work/huge8.png"
convert -size 240x128 xc:white -fill black -draw "circle 120,64 120,10" -draw "rectangle 10,10 60,40" "$work/sprite.png"
mkdir "$work/batch"
convert "$work/large8.png" -crop 32x32 +repage "$work/batch/s%04d.png"
batch=("$work"/batch/s0*.png)
batch=("${batch[@]:0:1000}")

netpbm() { pngtopnm "$1" | ppmtopgm | pgmtopbm -threshold | pbmtoxbm; }
# A run per file, as a build script would start each tool: 4 netpbm processes a
# file take minutes for 1000 files on a busy machine, so the per-file runs take
# every tenth file and their times are multiplied by 10.
each=()
for ((n = 0; n < ${#batch[@]}; n += 10)); do each+=("${batch[$n]}"); done
netpbm_each() { for f in "${each[@]}"; do netpbm "$f"; done; }
ours_each() { for f in "${each[@]}"; do "$bin" --size 32x32 "$f"; done; }

# name | converter's arguments | floor's arguments ("-" for none) | the case its ratio is taken to ("-" for none)
cases=(
  "plain 16-bit|--size 999x999 $work/large.png|999 999 $work/large.png|-"
  "plain 8-bit|--size 999x999 $work/large8.png|999 999 $work/large8.png|-"
  "sprite 240x128|$work/sprite.png|240 128 $work/sprite.png|-"
  "plain 992x992|--size 992x992 $work/large8.png|992 992 $work/large8.png|-"
  "cells 8x8 page C|--size 992x992 --cell 8x8 --byte-order page --bit-order lsb --format c $work/large8.png|-|plain 992x992"
  "gb-1bpp|--size 992x992 --target gb-1bpp $work/large8.png|-|plain 992x992"
  "ssd1306|--size 992x992 --target ssd1306 $work/large8.png|-|plain 992x992"
  "dither 16-bit|--size 999x999 --dither floyd-steinberg $work/large.png|-|plain 16-bit"
  "4000x4000 16-bit|--size 999x999 $work/huge.png|-|plain 16-bit"
  "4000x4000 8-bit|--size 999x999 $work/huge8.png|-|plain 8-bit"
)

for c in "${cases[@]}"; do
  IFS='|' read -r name args floorArgs _ <<<"$c"
  if [ "$floorArgs" != - ]; then
    # shellcheck disable=SC2086
    cmp -s <("$bin" $args) <("$floor" $floorArgs) || { echo "floor_convert's output differs: $name"; exit 1; }
  fi
done

TIMEFORMAT='%3R %3U %3S'
log() { local file=$work/times.$1; shift; { time "$@" >/dev/null 2>&1; } 2>>"$file"; }
for ((round = 0; round < runs; round++)); do
  for i in "${!cases[@]}"; do
    IFS='|' read -r name args floorArgs _ <<<"${cases[$i]}"
    picture=${args##* }
    # shellcheck disable=SC2086
    log "ours.$i" "$bin" $args
    log "netpbm.$i" netpbm "$picture"
    # shellcheck disable=SC2086
    [ "$floorArgs" = - ] || log "floor.$i" "$floor" $floorArgs
  done
  log ours.batch "$bin" --size 32x32 "${batch[@]}"
  log ourseach.batch ours_each
  log netpbm.batch netpbm_each
done

# The median wall and CPU milliseconds of one command's runs: "WALL CPU".
median() {
  local pick='{ a[NR] = $1 } END { printf "%.1f", a[int((NR + 1) / 2)] }'
  printf '%s %s' "$(awk '{ print $1 * 1000 }' "$work/times.$1" | sort -n | awk "$pick")" \
    "$(awk '{ print ($2 + $3) * 1000 }' "$work/times.$1" | sort -n | awk "$pick")"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

printf '%-18s %17s %17s %17s %8s %8s %8s\n' "" "bitloom-convert" "netpbm" "floor_convert" "CPU/" "CPU/" "CPU/"
printf '%-18s %8s %8s %8s %8s %8s %8s %8s %8s %8s\n' case wall CPU wall CPU wall CPU netpbm floor case
declare -A cpuOf
for i in "${!cases[@]}"; do
  IFS='|' read -r name _ floorArgs base <<<"${cases[$i]}"
  read -r oursWall oursCpu <<<"$(median "ours.$i")"
  read -r peerWall peerCpu <<<"$(median "netpbm.$i")"
  cpuOf[$name]=$oursCpu
  floorWall=- floorCpu=- toFloor=- toBase=-
  if [ "$floorArgs" != - ]; then
    read -r floorWall floorCpu <<<"$(median "floor.$i")"
    toFloor=$(ratio "$oursCpu" "$floorCpu")
  fi
  [ "$base" = - ] || toBase="$(ratio "$oursCpu" "${cpuOf[$base]}") ($base)"
  printf '%-18s %8s %8s %8s %8s %8s %8s %8s %8s %s\n' "$name" "$oursWall" "$oursCpu" "$peerWall" "$peerCpu" \
    "$floorWall" "$floorCpu" "$(ratio "$oursCpu" "$peerCpu")" "$toFloor" "$toBase"
done
read -r oneWall oneCpu <<<"$(median ours.batch)"
read -r eachWall eachCpu <<<"$(median ourseach.batch)"
read -r peerWall peerCpu <<<"$(median netpbm.batch)"
times10() { awk -v a="$1" 'BEGIN { printf "%.1f", a * 10 }'; }
eachWall=$(times10 "$eachWall") eachCpu=$(times10 "$eachCpu") peerWall=$(times10 "$peerWall") peerCpu=$(times10 "$peerCpu")
printf '%-18s %8s %8s %8s %8s %17s %8s\n' "1000 files, 1 run" "$oneWall" "$oneCpu" "$peerWall" "$peerCpu" "" "$(ratio "$oneCpu" "$peerCpu")"
printf '%-18s %8s %8s %8s %8s %17s %8s\n' "1000 files, each" "$eachWall" "$eachCpu" "$peerWall" "$peerCpu" "" "$(ratio "$eachCpu" "$peerCpu")"
echo "(milliseconds, median of $runs interleaved rounds; CPU is user + system of all the command's processes;"
echo " ratios are of CPU time: to netpbm's pipeline on the same picture, to floor_convert, and to the named case;"
echo " the 1000 files: 32 x 32 pieces of the 8-bit picture, netpbm run once a file, bitloom-convert once for all"
echo " and once a file, those two per-file loops timed on every tenth file and multiplied by 10)"
