# Sourced by the CLI test scripts, from their own directory: a work
# directory, current and removed at exit; pass and fail, counted in failures.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
pass() { echo "PASS: $1"; }
fail() { echo "FAIL: $1"; failures=$((failures + 1)); }

# expect_refusal NAME MESSAGE-PART COMMAND...: the command exits with $want (1
# by default), says one line holding MESSAGE-PART, writes nothing, and stays
# within a wide bound of CPU time and memory (not under the sanitizers, which
# are slower and larger). With refusal_to_file set, the command is given
# -o out.txt and must leave no such file; else its standard output must be empty.
expect_refusal() {
  local name=$1 part=$2; shift 2
  local status lines peak user sys cpu_ms wrote=no
  rm -f out.txt
  if [ -n "${refusal_to_file:-}" ]; then
    /usr/bin/time -f '%M %U %S' -o usage.txt "$@" -o out.txt 2> err.txt
    status=$?
    [ -e out.txt ] && wrote=yes
  else
    /usr/bin/time -f '%M %U %S' -o usage.txt "$@" > out.txt 2> err.txt
    status=$?
    [ -s out.txt ] && wrote=yes
  fi
  read -r peak user sys < <(tail -1 usage.txt)
  cpu_ms=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%d", (u + s) * 1000 }')
  lines=$(grep -vc '^Command exited' err.txt)
  local bounded=yes
  if [ -z "${BITLOOM_SANITIZED:-}" ] && { [ "$cpu_ms" -ge 5000 ] || [ "$peak" -ge 262144 ]; }; then bounded=no; fi
  if [ "$status" -eq "${want:-1}" ] && [ "$lines" -eq 1 ] && grep -qF -- "$part" err.txt && [ $wrote = no ] &&
     [ $bounded = yes ]; then
    pass "$name ($cpu_ms ms CPU, $((peak / 1024)) MB)"
  else
    fail "$name: exit $status, $lines lines, $cpu_ms ms CPU, $((peak / 1024)) MB: $(head -c 300 err.txt)"
  fi
}
