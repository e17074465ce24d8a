#!/usr/bin/env bash
# Bitloom's window against a Qt hello-world window: the time from starting the
# program to its first window being mapped, under Xvfb, runs interleaved
# (A B A B) so that the machine's load falls on both alike. Prints the medians
# and their ratio (target: at most 1.1).
# Usage: bench/startup_time.sh [RUNS] [BUILD_DIR]
set -euo pipefail
runs=${1:-21}
build=${2:-build}
if [ -z "${STARTUP_INSIDE_XVFB:-}" ]; then
  export STARTUP_INSIDE_XVFB=1
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb
mkdir -m 700 "$XDG_RUNTIME_DIR"
probe=$build/bin/first_map
missed=0
# One timed start; a probe that cannot reach the display (a busy server now
# and then refuses a new client) is tried again, and after three tries the
# pair is left out and counted rather than ending the whole run.
measure() {  # measure PROGRAM OUTPUT
  local try line
  for try in 1 2 3; do
    if line=$("$probe" "$1" 2>/dev/null); then echo "$line" >>"$2"; return 0; fi
    sleep "0.$try"
  done
  return 1
}
for program in "$build/bin/bitloom" "$build/bin/hello_window"; do measure "$program" /dev/null || true; done  # warm the caches
: >"$work/bitloom" ; : >"$work/hello"
for _ in $(seq "$runs"); do
  if measure "$build/bin/bitloom" "$work/bitloom.one" && measure "$build/bin/hello_window" "$work/hello.one"; then
    cat "$work/bitloom.one" >>"$work/bitloom"; cat "$work/hello.one" >>"$work/hello"
  else
    missed=$((missed + 1))
  fi
  rm -f "$work/bitloom.one" "$work/hello.one"
done
if [ ! -s "$work/bitloom" ]; then echo "startup_time: the probe could not open the display in any run" >&2; exit 1; fi
median() { sort -n -k"$2" "$1" | awk -v k="$2" '{a[NR]=$k} END {print a[int((NR+1)/2)]}'; }
b=$(median "$work/bitloom" 1); h=$(median "$work/hello" 1)
bf=$(median "$work/bitloom" 2); hf=$(median "$work/hello" 2)
printf 'first map, median of %d interleaved runs' "$(wc -l <"$work/bitloom")"
[ "$missed" -eq 0 ] || printf ' (%d left out: the probe could not open the display)' "$missed"
printf ':\n'
printf '  bitloom       %7.2f ms  %6d page faults\n' "$b" "$bf"
printf '  hello window  %7.2f ms  %6d page faults\n' "$h" "$hf"
awk -v b="$b" -v h="$h" 'BEGIN {printf "  ratio         %7.2f (target: at most 1.1)\n", b / h}'
