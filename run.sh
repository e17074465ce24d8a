#!/usr/bin/env bash
# Builds Bitloom (installing what is missing) and starts it.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
ensure_packages "${BUILD_PACKAGES[@]}"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBITLOOM_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" --target bitloom
exec build/bin/bitloom "$@"
