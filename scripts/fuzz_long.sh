#!/usr/bin/env bash
# Runs each fuzz target for longer (default 600 s each, both cores in turn)
# over a working copy of the seed corpus, and reports the executions.
# Usage: scripts/fuzz_long.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_packages "${FUZZ_PACKAGES[@]}" cmake make
seconds=${1:-600}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(fuzz_numeric fuzz_rle fuzz_generation fuzz_read_back fuzz_decode fuzz_png_paths fuzz_options)
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBITLOOM_FUZZ=ON \
      -DBITLOOM_SANITIZE=ON >/dev/null
cmake --build build-fuzz -j"$(nproc)"
mkdir -p build-fuzz/long
for t in "${targets[@]}"; do
  corpus=build-fuzz/long/$t
  mkdir -p "$corpus"
  cp -n tests/fuzz/corpus/$t/* "$corpus"/ 2>/dev/null || true
  echo "== $t for $seconds s"
  build-fuzz/bin/$t -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix=build-fuzz/long/$t- "$corpus" 2>&1 | grep -E "stat::number_of_executed_units|Done|ERROR|crash-|BINGO" || true
done
