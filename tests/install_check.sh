#!/usr/bin/env bash
# cmake --install puts both programs, the desktop entry, the icons and the manual page in place.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/bitloom bin/bitloom-convert share/applications/bitloom.desktop share/man/man1/bitloom-convert.1 \
         share/icons/hicolor/16x16/apps/bitloom.png share/icons/hicolor/32x32/apps/bitloom.png \
         share/icons/hicolor/256x256/apps/bitloom.png; do
  [ -s "$prefix/$f" ] || { echo "missing: $f"; exit 1; }
done
"$prefix/bin/bitloom-convert" --version
echo "install: 1 passed, 0 failed"
