#!/usr/bin/env bash
# One golden case: CASEDIR holds input.* (the picture), args (one argument per
# line, may be absent; it may name further files of the folder), and either
# expected (the exact output) or status and stderr (the exit status and a line
# the error message must contain). The converter runs inside CASEDIR.
set -uo pipefail
bin=$(realpath "$1")
dir=$2
cd "$dir" || exit 1
dir=.
input=$(ls input.* 2>/dev/null | head -1)
args=()
if [ -f "$dir/args" ]; then mapfile -t args < "$dir/args"; fi
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
"$bin" "${args[@]}" ${input:+"$input"} >"$out" 2>"$err"
status=$?
expected_status=0
[ -f "$dir/status" ] && expected_status=$(cat "$dir/status")
if [ "$status" != "$expected_status" ]; then
  echo "exit status $status, expected $expected_status"; cat "$err"; exit 1
fi
if [ -f "$dir/expected" ] && ! cmp -s "$out" "$dir/expected"; then
  echo "output differs from $dir/expected:"; diff <(od -c "$dir/expected") <(od -c "$out") | head -20; exit 1
fi
if [ -f "$dir/stderr" ] && ! grep -qF -- "$(cat "$dir/stderr")" "$err"; then
  echo "stderr lacks: $(cat "$dir/stderr")"; echo "got: $(cat "$err")"; exit 1
fi
[ "$expected_status" = 0 ] || [ ! -s "$out" ] || { echo "output written on failure"; exit 1; }
exit 0
