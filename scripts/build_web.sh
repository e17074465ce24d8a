#!/usr/bin/env bash
# Builds the page (web/) into build-web/bitloom.html: the module with
# Debian's emscripten, then the one self-contained HTML file. Prints its path.
# Needs WEB_PACKAGES (scripts/deps.sh); run.sh --web and test.sh install them.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-web -j"$(nproc)" --target bitloom_web >&2
/usr/bin/python3 web/build_page.py build-web/bin/bitloom_web.js build-web/bitloom.html
echo "$PWD/build-web/bitloom.html"
