#!/usr/bin/env bash
# What the Orca screen reader says of Bitloom, without a desktop: a private
# session bus, the accessibility bus and registry, and Orca writing its debug
# log under Xvfb. A picture is pasted, the listing is reached with Tab, and
# the keys a blind user would press are sent; the lines Orca speaks are
# printed (from its log, "SPEECH OUTPUT").
# Usage: scripts/orca_check.sh [PATH_TO_BITLOOM]   (default build/bin/bitloom)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${ORCA_INSIDE_SESSION:-}" ]; then
  source scripts/deps.sh
  ensure_packages orca at-spi2-core dbus-x11 xvfb xauth xdotool xclip imagemagick
  export ORCA_INSIDE_SESSION=1
  exec xvfb-run -a -s "-screen 0 1024x768x24" dbus-run-session -- "$0" "$@"
fi
program=$(realpath "${1:-build/bin/bitloom}")
work=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime XDG_DATA_HOME=$work/data
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
gsettings set org.gnome.desktop.interface toolkit-accessibility true 2>/dev/null || true
/usr/libexec/at-spi-bus-launcher --launch-immediately &
pids+=($!)
until busctl --user list 2>/dev/null | grep -q org.a11y.Bus; do sleep 0.1; done
orca --replace --debug-file="$work/orca.log" >/dev/null 2>&1 &
pids+=($!)
until [ -s "$work/orca.log" ]; do sleep 0.2; done
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 "$program" >"$work/program.log" 2>&1 &
pids+=($!)
main=$(timeout 60 xdotool search --sync --onlyvisible --name '^Bitloom$' | head -1)
spoken() { grep -ac "SPEECH OUTPUT" "$work/orca.log" || true; }
# Sends keys, then waits until Orca has said something more and is quiet again.
say() {  # say KEYS...
  local before
  before=$(spoken)
  xdotool key --delay 150 "$@"
  for _ in $(seq 100); do [ "$(spoken)" -gt "$before" ] && break; sleep 0.1; done
  local now=-1
  while [ "$now" != "$(spoken)" ]; do now=$(spoken); sleep 1; done
}
convert -size 24x3 xc:white -fill black -draw "rectangle 0,0 5,0" -draw "rectangle 8,1 23,1" -draw "point 0,2" "$work/sprite.png"
xclip -quiet -selection clipboard -t image/png -i "$work/sprite.png" >/dev/null 2>&1 &
pids+=($!)
xdotool windowfocus --sync "$main"
say space                                   # Paste From Clipboard has the focus at start
say shift+Tab                               # back to the listing (the last in Tab order)
say ctrl+Home
say Down
say Down
say alt+a                                    # the About window: its name, then the address
about=$(timeout 60 xdotool search --sync --onlyvisible --name '^$' | tail -1)
xdotool windowfocus --sync "$about" 2>/dev/null || true
say Tab
say Tab Return                               # back to Ok, which closes it
echo "What Orca said (from its debug log):"
grep -a "SPEECH OUTPUT" "$work/orca.log" | sed "s/^.*SPEECH OUTPUT: /  /" || echo "  (nothing: see $work/orca.log)"
