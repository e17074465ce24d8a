#!/usr/bin/env bash
# Builds Bitloom (installing what is missing) and starts it.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
# ./run.sh --web [PORT]: the page instead of the window, built and served on
# this machine only; any browser opens it (or the file itself, offline).
if [ "${1:-}" = "--web" ]; then
  ensure_packages "${WEB_PACKAGES[@]}" cmake make python3
  page=$(scripts/build_web.sh)
  port="${2:-8631}"
  echo "Bitloom in the browser: http://127.0.0.1:$port/bitloom.html  (the file alone: $page)"
  cd "$(dirname "$page")"
  exec python3 -m http.server "$port" --bind 127.0.0.1
fi
ensure_packages "${BUILD_PACKAGES[@]}"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBITLOOM_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" --target bitloom
exec build/bin/bitloom "$@"
