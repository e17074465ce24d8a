#!/usr/bin/env bash
# The real program under Xvfb with the real X11 clipboard, driven by keys.
# Usage: run_e2e.sh PATH_TO_BITLOOM
set -euo pipefail
if [ -z "${E2E_INSIDE_XVFB:-}" ]; then
  export E2E_INSIDE_XVFB=1
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
program=$1
work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
export XDG_CONFIG_HOME=$work/config  # settings of this run only, never the user's
unset QT_QPA_PLATFORM
pids=()
cleanup() { kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
failures=0
passes=0

"$program" >"$work/program.log" 2>&1 &
pids+=($!)
main=$(xdotool search --sync --onlyvisible --name '^Bitloom$' | head -1)

focus_main() { xdotool windowfocus --sync "$main"; sleep 0.3; }
keys() { xdotool key --delay 60 "$@"; sleep 0.4; }
copy_listing() { focus_main; keys alt+m c; xclip -o -selection clipboard; }
offer_image() {
  xclip -selection clipboard -t image/png -i "$1" &
  pids+=($!)
  sleep 0.5
}
# Pastes by the menu; the warning must appear, and is closed with Enter.
paste_expecting_warning() {  # paste_expecting_warning NAME
  focus_main
  keys alt+m p
  local box
  if box=$(timeout 5 xdotool search --sync --onlyvisible --name '^Error$' | head -1); then
    check "$1" yes yes
    xdotool windowfocus --sync "$box"
    keys Return
  else
    check "$1" yes no
  fi
}
check() {  # check NAME EXPECTED ACTUAL
  if [ "$2" == "$3" ]; then
    echo "PASS: $1"; passes=$((passes + 1))
  else
    echo "FAIL: $1"; failures=$((failures + 1))
    echo "  expected: $(printf '%s' "$2" | od -c | head -5)"
    echo "  actual:   $(printf '%s' "$3" | od -c | head -5)"
  fi
}
# Command substitution drops trailing newlines, so compare with a marker after.
listing() { copy_listing; printf '|'; }
# Copies, then waits (up to 5 s) for the clipboard to hold the expected text,
# so a slow machine is not mistaken for a wrong listing.
check_listing() {  # check_listing NAME EXPECTED
  local got
  got=$(listing)
  for _ in $(seq 25); do
    [ "$got" == "$2" ] && break
    sleep 0.2
    got=$(xclip -o -selection clipboard; printf '|')
  done
  check "$1" "$2" "$got"
}

check_listing "start-up listing" $'\t.db\t%00000000\r\n|'

convert -size 16x2 xc:white -fill black -draw "rectangle 0,0 7,0" -draw "rectangle 0,1 3,1" "$work/sprite.png"
offer_image "$work/sprite.png"
focus_main
keys space   # the focus starts on "Paste From Clipboard"
check_listing "paste of a 16 x 2 picture" $'\t.db\t%11111111,%00000000\r\n\t.db\t%11110000,%00000000\r\n|'

# Tab to "Byte Order:", pick "Vertical"; Tab twice to "Radix:", pick "Hexadecimal".
focus_main
keys Tab Tab Tab Tab Tab Down Tab Tab Down
check_listing "vertical, hexadecimal" $'\t.db\t$FF,$F0\r\n\t.db\t$00,$00\r\n|'

# Tab to the wrap field (select-on-focus), type 1 and Enter.
focus_main
keys Tab Tab Tab 1 Return
check_listing "wrap value typed" $'\t.db\t$FF\r\n\t.db\t$F0\r\n\t.db\t$00\r\n\t.db\t$00\r\n|'

# A manual copy from the listing box: Tab past "Copy Text To Clipboard" into
# the box, select with the keys, Ctrl+C. The clipboard gets the exact bytes.
manual_copy() {  # manual_copy NAME EXPECTED KEYS...
  local name=$1 expected=$2 got
  shift 2
  printf 'old' | xclip -selection clipboard -i
  focus_main
  keys "$@" ctrl+c
  for _ in $(seq 25); do
    got=$(xclip -o -selection clipboard; printf '|')
    [ "$got" == "$expected" ] && break
    sleep 0.2
  done
  check "$name" "$expected" "$got"
}
manual_copy "manual copy of the whole listing" $'\t.db\t$FF\r\n\t.db\t$F0\r\n\t.db\t$00\r\n\t.db\t$00\r\n|' \
  Tab Tab ctrl+a
manual_copy "manual copy of the second line" $'\t.db\t$F0\r\n|' ctrl+Home Down shift+Down

printf 'only text' | xclip -selection clipboard -i &
pids+=($!)
sleep 0.5
paste_expecting_warning "warning shown for a clipboard without a picture"
check_listing "listing unchanged after the warning" $'\t.db\t$FF\r\n\t.db\t$F0\r\n\t.db\t$00\r\n\t.db\t$00\r\n|'

# A picture made to hurt: a PNG whose text chunk declares 2 GB. The warning
# comes at once, and the program's memory stays small.
convert -size 1x1 xc:black png24:"$work/one.png"
{ head -c 33 "$work/one.png"; printf '\177\377\377\360tEXtComment\000'; } > "$work/hostile.png"
offer_image "$work/hostile.png"
paste_expecting_warning "warning shown at once for a hostile PNG"
rss=$(awk '/VmHWM/ {print $2}' "/proc/${pids[0]}/status")
if [ "${rss:-999999}" -lt 262144 ]; then check "memory stays within 256 MB" yes yes; else check "memory stays within 256 MB ($rss kB)" yes no; fi

# The Target window by keys: SSD1306 pages, customised to a C array named
# ship, copied with the real clipboard and given to gcc; its copied command
# line writes the same text.
convert -size 8x8 xc:white -fill black -draw "rectangle 0,0 7,0" -draw "rectangle 0,0 0,7" "$work/corner.png"
offer_image "$work/corner.png"
focus_main
keys alt+m p
keys alt+m t
target=$(xdotool search --sync --onlyvisible --name '^Target$' | head -1)
xdotool windowfocus --sync "$target"
sleep 0.3
xdotool type --delay 120 SSD
sleep 0.5
keys alt+s alt+f Down
keys alt+l
xdotool type --delay 60 ship
keys Return
copy_listing > "$work/ship.h"
printf '#include <stdio.h>\n#include "ship.h"\nint main(void) { fwrite(ship, 1, sizeof ship, stdout); return 0; }\n' > "$work/main.c"
if gcc -o "$work/ship" "$work/main.c" 2>"$work/gcc.log"; then
  check "SSD1306 pages as a C array, read by gcc" " ff 01 01 01 01 01 01 01" "$("$work/ship" | od -An -tx1)"
else
  check "SSD1306 pages as a C array, read by gcc" compiled "$(head -3 "$work/gcc.log")"
fi
xdotool windowfocus --sync "$target"
sleep 0.3
keys alt+m
command=$(xclip -o -selection clipboard)
check "the copied command line spells out the layout" yes "$([[ $command == *"--byte-order page --bit-order lsb"*"--label ship --format c PICTURE" ]] && echo yes || echo "$command")"
from_command=$(PATH="$(dirname "$program"):$PATH" sh -c "${command% PICTURE} '$work/corner.png'"; printf '|')
check "the copied command line writes the listing" "$(cat "$work/ship.h"; printf '|')" "$from_command"

focus_main
keys alt+m x
for _ in $(seq 25); do kill -0 "${pids[0]}" 2>/dev/null || break; sleep 0.2; done
if kill -0 "${pids[0]}" 2>/dev/null; then check "Exit ends the program" ended running; else check "Exit ends the program" ended ended; fi

# The next run starts with the choice the last one left: the same C array
# (the main window's own options, such as the wrap value, start afresh).
"$program" >"$work/program2.log" 2>&1 &
pids+=($!)
main=$(xdotool search --sync --onlyvisible --name '^Bitloom$' | head -1)
offer_image "$work/corner.png"
focus_main
keys alt+m p
copy_listing > "$work/ship.h"
if gcc -o "$work/ship" "$work/main.c" 2>"$work/gcc.log"; then
  check "the next run remembers the Target window's choice" " ff 01 01 01 01 01 01 01" "$("$work/ship" | od -An -tx1)"
else
  check "the next run remembers the Target window's choice" compiled "$(head -3 "$work/gcc.log")"
fi
focus_main
keys alt+m x

# The stages beside the layout, by their number keys alone (Alt+1 .. Alt+0),
# from a fresh start: each step's listing is what the converter writes with
# the same options from the same picture.
convert_cmd="$(dirname "$program")/bitloom-convert"
XDG_CONFIG_HOME=$work/config3 "$program" >"$work/program3.log" 2>&1 &
pids+=($!)
main=$(xdotool search --sync --onlyvisible --name '^Bitloom$' | head -1)
# Ink, a key colour, red, a grey, and a transparent corner.
convert -size 16x8 xc:white -fill black -draw "rectangle 0,0 5,3" -fill "#FF00FF" -draw "rectangle 6,0 7,7" \
  -fill red -draw "rectangle 8,2 11,5" -fill gray40 -draw "rectangle 12,0 15,3" \
  -alpha set -channel A -fx "(i>12 && j>4)?0:1" +channel "$work/stages.png"
offer_image "$work/stages.png"
focus_main
keys alt+m p
keys alt+m t
target=$(xdotool search --sync --onlyvisible --name '^Target$' | head -1)
focus_target() { xdotool windowfocus --sync "$target"; sleep 0.3; }
stage() {  # stage NAME PICTURE KEYS -- CONVERTER OPTIONS...
  local name=$1 picture=$2
  shift 2
  focus_target
  while [ "$1" != "--" ]; do
    case "$1" in type:*) xdotool type --delay 80 "${1#type:}"; sleep 0.3 ;; *) keys "$1" ;; esac
    shift
  done
  shift
  check_listing "$name" "$("$convert_cmd" --size 16x8 "$@" "$picture"; printf '|')"
}
png=$work/stages.png
focus_target
keys alt+s  # Customise
stage "1 mask beside the bits" "$png" alt+1 -- --mask
stage "3 mask after each cell" "$png" alt+3 Up -- --mask --mask-interleave cell
stage "3 mask after each row" "$png" alt+3 Up -- --mask --mask-interleave row
stage "3 mask after each byte" "$png" alt+3 Up -- --mask --mask-interleave byte
masked=(--mask --mask-interleave byte --mask-polarity transparent)
stage "4 a 1 mask bit is transparent" "$png" alt+4 Down -- "${masked[@]}"
masked+=(--mask-colour FF00FF)
stage "2 key colour" "$png" alt+2 -- "${masked[@]}"
stage "5 three shifted copies" "$png" alt+5 ctrl+a type:3 Tab -- "${masked[@]}" --preshift 3
stage "6 rows drawn in comments" "$png" alt+6 -- "${masked[@]}" --preshift 3 --comment-art
stage "7 four greys" "$png" alt+7 Down -- "${masked[@]}" --preshift 3 --comment-art --planes grey4
stage "7 Game Boy 2bpp" "$png" alt+7 Down -- "${masked[@]}" --preshift 3 --comment-art --planes gb-2bpp
stage "5 one copy again" "$png" alt+5 ctrl+a type:1 Tab -- "${masked[@]}" --comment-art --planes gb-2bpp

# An animation pasted as its GIF bytes: the first frame, then every frame.
convert -dispose background -size 16x8 xc:none -fill black -draw "rectangle 0,0 3,3" \
  \( -size 16x8 xc:none -fill gray40 -draw "rectangle 4,2 9,7" \) \
  \( -size 16x8 xc:white -fill black -draw "rectangle 10,1 15,6" \) "$work/walk.gif"
xclip -selection clipboard -t image/gif -i "$work/walk.gif" &
pids+=($!)
sleep 0.5
focus_main
keys alt+m p
stage "a GIF pasted: its first frame" "$work/walk.gif" -- "${masked[@]}" --comment-art --planes gb-2bpp
stage "8 every frame" "$work/walk.gif" alt+8 Down -- "${masked[@]}" --comment-art --planes gb-2bpp --frames all
# Frame: and Play change what the thumbnails show, never the listing.
shoot() { import -window "$target" "$work/$1.png" 2>/dev/null; }
differs() { ! cmp -s "$work/$1.png" "$work/$2.png"; }
# (Each shot with the focus on Play, so no blinking text cursor tells them apart.)
focus_target
keys alt+9 Tab
shoot frame0
keys alt+9 Up Tab
shoot frame1
keys alt+9 Down Tab
shoot frame0again
check "9 Frame: steps the thumbnails to frame 1 and back" yes \
  "$(differs frame0 frame1 && ! differs frame0 frame0again && echo yes || echo no)"
keys alt+0
# Shots at uneven gaps until two differ: at even gaps, a screenshot that
# takes as long as the frames' cycle (3 x 100 ms) would catch the same frame
# every time on a busy machine.
for k in $(seq 12); do
  shoot "play$k"
  distinct=$(md5sum "$work"/play*.png | awk '{print $1}' | sort -u | wc -l)
  [ "$distinct" -ge 2 ] && break
  sleep "0.$((10 + k * 7 % 17))"
done
check "0 Play steps through the frames" yes "$([ "$distinct" -ge 2 ] && echo yes || echo "$distinct picture")"
keys alt+0
sleep 0.3
shoot stop1
sleep 0.5
shoot stop2
check "0 Stop holds the frame" yes "$(differs stop1 stop2 && echo no || echo yes)"
stage "the listing after Frame: and Play" "$work/walk.gif" -- "${masked[@]}" --comment-art --planes gb-2bpp --frames all
focus_main
keys alt+m x

echo "e2e: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
