#!/usr/bin/env bash
# Runs the tests N times with both cores kept busy by two busy loops, and says
# how many runs passed: a suite that passes only on an idle machine fails here.
# Usage: scripts/stress_tests.sh N [--ctest]
#   --ctest   run only the release ctest (all of it, the end-to-end tests too)
#             of an existing build/, not the whole ./test.sh
set -uo pipefail
cd "$(dirname "$0")/.."
runs=${1:?usage: scripts/stress_tests.sh N [--ctest]}
mode=${2:-}
logs=$(mktemp -d /tmp/bitloom-stress.XXXXXX)
busy=()
stop_busy() { [ ${#busy[@]} -eq 0 ] || kill "${busy[@]}" 2>/dev/null; }
trap stop_busy EXIT
for _ in 1 2; do
  ( while :; do :; done ) &
  busy+=($!)
done
passed=0
for i in $(seq "$runs"); do
  start=$SECONDS
  if [ "$mode" == "--ctest" ]; then
    QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j"$(nproc)" >"$logs/run$i.log" 2>&1
  else
    ./test.sh >"$logs/run$i.log" 2>&1
  fi
  status=$?
  [ "$status" -eq 0 ] && passed=$((passed + 1))
  printf 'run %d: %s in %d s (load %s)\n' "$i" "$([ "$status" -eq 0 ] && echo passed || echo FAILED)" \
    $((SECONDS - start)) "$(cut -d' ' -f1-3 /proc/loadavg)"
  [ "$status" -eq 0 ] || grep -E '^(FAIL|TIMEOUT)|Failed|\*\*\*' "$logs/run$i.log" | head -20 | sed 's/^/  /'
done
echo "$passed of $runs runs passed with both cores busy (logs in $logs)"
[ "$passed" -eq "$runs" ]
