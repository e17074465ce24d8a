#!/usr/bin/env bash
# The converter for arm64 (a Raspberry Pi), checked on an x86-64 Debian machine:
# cross-built with its core's unit tests into build-arm64/, the unit tests and
# every golden case run under qemu, then a seeded comparison with the x86-64
# converter (output, messages, exit status and -o file byte for byte). The
# x86-64 converter is built alone with GoogleTest hidden, in build-arm64/host,
# which also shows that a converter-only build needs no GoogleTest.
#   scripts/test_arm64.sh [PICTURES]   (PICTURES: per comparison seed, 60 unless given)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
# The host's: the compilers, and the tools the tests' configuration looks for.
ensure_packages "${BUILD_PACKAGES[@]}" "${E2E_PACKAGES[@]}" "${CONSUMER_PACKAGES[@]}"
ensure_arm64_packages
pictures=${1:-60}
jobs=$(nproc)
root=$PWD
start=$SECONDS
stage() { echo "== arm64: $1 ($((SECONDS - start)) s in)"; }

stage "the x86-64 converter alone, without GoogleTest"
cmake -S . -B build-arm64/host -DCMAKE_BUILD_TYPE=Release -DBITLOOM_GUI=OFF -DBITLOOM_TESTS=OFF -DBITLOOM_BENCH=OFF \
      -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON --no-warn-unused-cli >/dev/null
cmake --build build-arm64/host --target bitloom-convert -j"$jobs"

stage "cross-build of the converter and the core's tests"
cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake" -DCMAKE_BUILD_TYPE=Release \
      -DBITLOOM_GUI=OFF -DBITLOOM_BENCH=OFF -DBITLOOM_TESTS=ON >/dev/null
cmake --build build-arm64 -j"$jobs"
# The ELF header's machine: 183 for AArch64.
[ "$(od -An -tu2 -j18 -N2 build-arm64/bin/bitloom-convert | tr -d ' ')" = 183 ] ||
  { echo "build-arm64/bin/bitloom-convert is not an arm64 program"; exit 1; }

stage "the core's unit tests under qemu"
# The vector Paeth must be there to be compared with the plain one.
ctest --test-dir build-arm64 -N -R 'DecodePng.PaethPathsAgreeOnRandomRows$' | grep -q "Total Tests: 1" ||
  { echo "the vector Paeth's test is not built for arm64"; exit 1; }
# Unlabelled: the GoogleTest tests, which ctest runs through the toolchain's emulator.
ctest --test-dir build-arm64 --output-on-failure -LE cli -j"$jobs"

# Under the same name wherever it runs: messages that name the program stay alike.
wrapper=$root/build-arm64/bitloom-convert-qemu
cat >"$wrapper" <<WRAPPER
#!/bin/sh
exec qemu-aarch64 -L /usr/aarch64-linux-gnu -0 "\$0" "$root/build-arm64/bin/bitloom-convert" "\$@"
WRAPPER
chmod +x "$wrapper"

stage "golden cases under qemu"
cases=(tests/cli/cases/*/)
failed=$(printf '%s\n' "${cases[@]}" |
  xargs -P"$jobs" -I{} sh -c 'tests/cli/run_case.sh "$1" "$2" >/dev/null 2>&1 || echo "$2"' _ "$wrapper" {})
if [ -n "$failed" ]; then
  for dir in $failed; do echo "-- $dir"; tests/cli/run_case.sh "$wrapper" "$dir" || true; done
  echo "golden cases failing on arm64: $(echo "$failed" | wc -l) of ${#cases[@]}"
  exit 1
fi
echo "${#cases[@]} golden cases pass"

stage "seeded comparison with the x86-64 converter"
status=0
pids=()
for seed in 1 2; do
  scripts/compare_outputs.sh "$root/build-arm64/host/bin/bitloom-convert" "$wrapper" "$seed" "$pictures" \
    >"build-arm64/compare-$seed.log" 2>&1 &
  pids+=($!)
done
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || status=1
  cat "build-arm64/compare-$((i + 1)).log"
done
[ "$status" = 0 ] || { echo "the arm64 converter differs from the x86-64 one"; exit 1; }
echo "arm64 checks passed in $((SECONDS - start)) s"
