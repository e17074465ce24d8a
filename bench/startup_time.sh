#!/usr/bin/env bash
# Bitloom's window against a Qt hello-world window: from starting the program
# to its first window mapped (the Preview) and to the main window mapped,
# under Xvfb, in wall time and in the CPU time the program used by then.
# The runs are interleaved pairs (Bitloom, then the hello window) so that the
# machine's load falls on both alike. Prints the medians, and the median of
# the pairs' CPU ratios with their quartiles and a 95 % interval of that
# median (target for the main window: at most 1.1).
# Usage: bench/startup_time.sh [PAIRS] [BUILD_DIR]
set -euo pipefail
runs=${1:-31}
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
# and then refuses a new client) or whose program ends without its window is
# tried again, and after three tries the pair is left out and counted rather
# than ending the whole run.
measure() {  # measure OUTPUT PROBE_ARGUMENTS...
  local out=$1 try line
  shift
  for try in 1 2 3; do
    if line=$("$probe" "$@" 2>/dev/null) && [ -n "$line" ]; then echo "$line" >>"$out"; return 0; fi
    sleep "0.$try"
  done
  return 1
}
bitloom=(-t Bitloom "$build/bin/bitloom")
hello=("$build/bin/hello_window")
measure /dev/null "${bitloom[@]}" || true; measure /dev/null "${hello[@]}" || true  # warm the caches
: >"$work/pairs"
for _ in $(seq "$runs"); do
  rm -f "$work/b" "$work/h"
  if measure "$work/b" "${bitloom[@]}" && measure "$work/h" "${hello[@]}"; then
    paste -d' ' "$work/b" "$work/h" >>"$work/pairs"
  else
    missed=$((missed + 1))
  fi
done
if [ ! -s "$work/pairs" ]; then
  echo "startup_time: no pair measured ($missed left out: the probe could not open the display or see the window)" >&2
  exit 1
fi
python3 - "$work/pairs" "$missed" <<'PYTHON'
import math, statistics, sys
pairs = [list(map(float, line.split())) for line in open(sys.argv[1]) if line.strip()]
missed = int(sys.argv[2])
# Each line: Bitloom's first map (wall, CPU), its main window's map (wall, CPU),
# faults; the hello window's map (wall, CPU), again (wall, CPU), faults.
n = len(pairs)
def col(i): return [p[i] for p in pairs]
def quartiles(values):
    s = sorted(values)
    q = statistics.quantiles(s, n=4) if len(s) > 1 else [s[0]] * 3
    return q[0], q[2]
def interval(values):
    # The ranks around the median that hold it with about 95 % confidence.
    s = sorted(values)
    half = 0.98 * math.sqrt(len(s))
    lo = max(0, int(math.floor(len(s) / 2 - half)))
    hi = min(len(s) - 1, int(math.ceil(len(s) / 2 + half)) - 1)
    return s[lo], s[hi]
print(f"start-up, {n} interleaved pairs" + (f" ({missed} left out: the probe could not open the display)" if missed else "") + ":")
print(f"  {'':28s} {'wall ms':>9s} {'CPU ms':>9s}   CPU quartiles")
for name, wall, cpu in (("Bitloom, Preview mapped", 0, 1), ("Bitloom, main window mapped", 2, 3),
                        ("hello window mapped", 7, 8)):
    lo, hi = quartiles(col(cpu))
    print(f"  {name:28s} {statistics.median(col(wall)):9.1f} {statistics.median(col(cpu)):9.1f}   {lo:.1f} to {hi:.1f}")
print(f"  page faults: Bitloom {statistics.median(col(4)):.0f}, hello window {statistics.median(col(9)):.0f}")
for name, cpu in (("Preview", 1), ("main window", 3)):
    ratios = [p[cpu] / p[8] for p in pairs if p[8] > 0]
    walls = [p[cpu - 1] / p[7] for p in pairs if p[7] > 0]
    lo, hi = quartiles(ratios)
    clo, chi = interval(ratios)
    print(f"  CPU ratio to the hello window, {name}: median {statistics.median(ratios):.3f} "
          f"(quartiles {lo:.3f} to {hi:.3f}, 95 % interval of the median {clo:.3f} to {chi:.3f}); "
          f"wall {statistics.median(walls):.3f}")
print("  (target: at most 1.1 to the main window's map)")
PYTHON
