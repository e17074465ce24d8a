#!/usr/bin/env bash
# Runs each fuzz target for longer (default 600 s each, as many at once as
# there are cores) over a working copy of the seed corpus, and reports the
# executions and anything found.
# Usage: scripts/fuzz_long.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_packages "${FUZZ_PACKAGES[@]}" "${BUILD_PACKAGES[@]}"
seconds=${1:-600}
shift || true
targets=("$@")
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBITLOOM_FUZZ=ON \
      -DBITLOOM_SANITIZE=ON >/dev/null
cmake --build build-fuzz -j"$(nproc)"
# Without names: every fuzz target the build makes (the tests list them all).
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(ctest --test-dir build-fuzz -L fuzz -N | sed -n 's/^ *Test *#[0-9]*: *//p')
fi
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets in build-fuzz" >&2; exit 1; }
mkdir -p build-fuzz/long
run() {
  local t=$1 corpus=build-fuzz/long/$1
  mkdir -p "$corpus"
  cp -n tests/fuzz/corpus/$t/* "$corpus"/ 2>/dev/null || true
  build-fuzz/bin/$t -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix=build-fuzz/long/$t- "$corpus" > "build-fuzz/long/$t.log" 2>&1 || true
  echo "== $t for $seconds s"
  grep -E "stat::number_of_executed_units|Done|ERROR|SUMMARY|crash-|leak-|timeout-|oom-" "build-fuzz/long/$t.log" || true
}
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do sleep 1; done
  run "$t" &
done
wait
