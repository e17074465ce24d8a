#!/usr/bin/env bash
# Starts the window many times in a row under Xvfb, built with ASan and UBSan,
# and keeps what each start printed: a start that aborts, crashes or reports a
# sanitizer error before any input is counted and its standard error shown.
# Usage: scripts/startup_loop.sh [STARTS]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${E2E_PACKAGES[@]}"
starts=${1:-300}
if [ -z "${STARTUP_INSIDE_XVFB:-}" ]; then
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DBITLOOM_SANITIZE=ON -DBITLOOM_BENCH=OFF -DBITLOOM_TESTS=OFF >/dev/null
  cmake --build build-asan -j"$(nproc)" --target bitloom >/dev/null
  export STARTUP_INSIDE_XVFB=1
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$starts"
fi
unset QT_QPA_PLATFORM
logs=$(mktemp -d)
failures=0
for ((i = 1; i <= starts; i++)); do
  ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 build-asan/bin/bitloom >"$logs/$i.out" 2>"$logs/$i.err" &
  pid=$!
  # Wait for the main window, then end the program by its menu (the odd
  # starts at once, the even ones after a moment), as a user would.
  window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Bitloom$' 2>/dev/null | head -1 || true)
  [ $((i % 2)) -eq 0 ] && sleep 0.3
  if [ -n "$window" ]; then
    xdotool windowfocus --sync "$window" 2>/dev/null && xdotool key --delay 30 alt+m x 2>/dev/null || true
  fi
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -TERM "$pid" 2>/dev/null && echo "start $i: still running after Exit" >> "$logs/$i.err"
  status=0
  wait "$pid" || status=$?
  [ "$status" -eq 143 ] && status=0  # ended by the TERM above (reported as still running)
  if [ -z "$window" ] || [ "$status" -ne 0 ] || grep -qE "AddressSanitizer|runtime error|Aborted|abort|still running" "$logs/$i.err"; then
    failures=$((failures + 1))
    echo "start $i: exit $status, window ${window:-never shown}"
    sed 's/^/    /' "$logs/$i.err" | head -40
  fi
done
echo "startup loop: $starts starts, $failures failed (logs in $logs)"
[ "$failures" -eq 0 ]
