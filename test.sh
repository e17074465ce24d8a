#!/usr/bin/env bash
# Builds everything (installing what is missing) and runs every test: the unit
# and window tests, the same again under ASan/UBSan, the end-to-end tests, and
# the converter cross-built for arm64 under qemu.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${E2E_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}" "${CONSUMER_PACKAGES[@]}" \
                "${WEB_PACKAGES[@]}"
jobs=$(nproc)

echo "== build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBITLOOM_TESTS=ON >/dev/null
cmake --build build -j"$jobs"

echo "== build with sanitizers"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DBITLOOM_SANITIZE=ON -DBITLOOM_BENCH=OFF -DBITLOOM_TESTS=ON >/dev/null
cmake --build build-asan -j"$jobs"

export QT_QPA_PLATFORM=offscreen
echo "== tests with sanitizers"
# Qt keeps some allocations until exit on purpose; leaks are not what this run looks for.
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -LE e2e -j"$jobs"

echo "== fuzz targets (bounded; scripts/fuzz_long.sh runs them longer)"
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBITLOOM_FUZZ=ON \
      -DBITLOOM_SANITIZE=ON -DBITLOOM_FUZZ_SECONDS="${BITLOOM_FUZZ_SECONDS:-20}" >/dev/null
cmake --build build-fuzz -j"$jobs"
ctest --test-dir build-fuzz --output-on-failure -j"$jobs"

echo "== tests"
ctest --test-dir build --output-on-failure -j"$jobs"

echo "== the page in headless Chromium, against the converter"
page=$(scripts/build_web.sh)
/usr/bin/python3 tests/web/parity_test.py "$page" build/bin/bitloom-convert "${BITLOOM_WEB_SEED:-1}" "${BITLOOM_WEB_STEPS:-150}"

echo "== arm64 converter under qemu"
scripts/test_arm64.sh
