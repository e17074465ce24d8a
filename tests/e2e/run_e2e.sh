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
# Every step waits for the state it needs and checks what it changed, never
# for a fixed time: on a busy machine the program may take seconds to catch
# up with the keys. A state that has not come within this bound fails the
# step by name.
patience=${E2E_PATIENCE:-30}

timed_out() { echo "TIMEOUT after ${patience} s: $1" >&2; }
# wait_for WHAT COMMAND...: polls until COMMAND succeeds.
wait_for() {
  local what=$1 deadline=$((SECONDS + patience))
  shift
  until "$@"; do
    if [ "$SECONDS" -ge "$deadline" ]; then timed_out "$what"; return 1; fi
    sleep 0.1
  done
}
# The window of this title, once it is shown.
window_titled() {  # window_titled TITLE
  local id
  if ! id=$(timeout "$patience" xdotool search --sync --onlyvisible --name "^$1\$" | head -1) || [ -z "$id" ]; then
    timed_out "the window \"$1\" to show"
  fi
  echo "$id"
}
focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" == "$1" ]; }
focus() {  # focus WINDOW: keys go to it only once the X server says it has the focus
  timeout "$patience" xdotool windowfocus --sync "$1" 2>/dev/null || true
  wait_for "the focus on window $1" focused "$1" || true
}
focus_main() { focus "$main"; }
keys() { xdotool key --delay 60 "$@"; }
clip() { xclip -o -selection clipboard 2>/dev/null | tr -d '\000'; printf '|'; }  # (an offered picture is no text)
clip_is() { [ "$(clip)" == "$1" ]; }
clip_offers() { xclip -o -selection clipboard -t TARGETS 2>/dev/null | grep -qx "$1"; }
# Our own text in the clipboard, served until the program takes the clipboard.
set_clipboard() {  # set_clipboard TEXT
  printf '%s' "$1" | xclip -quiet -selection clipboard -i >/dev/null 2>&1 &
  pids+=($!)
  wait_for "the clipboard to hold \"$1\"" clip_is "$1|" || true
}
offer_image() {  # offer_image FILE [MIME TYPE]
  local type=${2:-image/png}
  xclip -quiet -selection clipboard -t "$type" -i "$1" >/dev/null 2>&1 &
  pids+=($!)
  wait_for "the clipboard to offer $1 as $type" clip_offers "$type" || true
}
# What the program copies for these keys, with a | after it (command
# substitution drops trailing newlines). A marker in the clipboard first, so
# that an old text is never taken for the new one; only where no paste may
# still be reading the clipboard.
marker=0
copied() {  # copied FOCUS_COMMAND KEYS...
  local focus_command=$1 got deadline
  shift
  marker=$((marker + 1))
  set_clipboard "e2e marker $marker"
  $focus_command >&2
  keys "$@"
  deadline=$((SECONDS + patience))
  while got=$(clip); [ "$got" == "e2e marker $marker|" ] || [ "$got" == "|" ]; do
    if [ "$SECONDS" -ge "$deadline" ]; then timed_out "a copy by the keys $*"; break; fi
    sleep 0.1
  done
  printf '%s' "$got"
}
# Copies by the keys until the clipboard holds EXPECTED or the bound passes,
# so that a slow machine is not mistaken for a wrong text. A copy is sent
# again after a while: a checkable control's click comes from a timer, which
# a busy program may run after the copy.
# EXPECTED is the text, or like:PATTERN for a text that matches the pattern.
copy_until() {  # copy_until EXPECTED FOCUS_COMMAND KEYS...: prints the last text copied
  local expected=$1 got deadline resend
  shift
  is_expected() { if [[ $expected == like:* ]]; then [[ $1 == ${expected#like:} ]]; else [ "$1" == "$expected" ]; fi; }
  # An equal text already there could pass before the program has acted.
  is_expected "$(clip)" && set_clipboard "e2e marker $((marker += 1))"
  deadline=$((SECONDS + patience))
  while :; do
    "$1" >&2
    keys "${@:2}"
    resend=$((SECONDS + 3))
    while got=$(clip); ! is_expected "$got" && [ "$SECONDS" -lt "$resend" ]; do sleep 0.1; done
    if is_expected "$got"; then break; fi
    if [ "$SECONDS" -ge "$deadline" ]; then timed_out "the copy by $* to be the expected text"; break; fi
  done
  printf '%s' "$got"
}
check_copy() {  # check_copy NAME EXPECTED FOCUS_COMMAND KEYS...
  local name=$1 expected=$2
  shift 2
  check "$name" "$expected" "$(copy_until "$expected" "$@")"
}
# Pastes by the menu; the warning must appear, and is closed with Enter.
paste_expecting_warning() {  # paste_expecting_warning NAME
  focus_main
  keys alt+m p
  local box
  box=$(window_titled Error)
  if [ -n "$box" ]; then
    check "$1" yes yes
    focus "$box"
    keys Return
    wait_for "the warning to close" sh -c "! xdotool search --onlyvisible --name '^Error\$' >/dev/null" || true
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
check_listing() { check_copy "$1" "$2" focus_main alt+m c; }  # check_listing NAME EXPECTED
ended() { ! kill -0 "$1" 2>/dev/null; }

"$program" >"$work/program.log" 2>&1 &
app=$!
pids+=($app)
main=$(window_titled Bitloom)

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
  set_clipboard old
  focus_main
  keys "$@" ctrl+c
  wait_for "the selection copied by $*" clip_is "$expected" || true
  check "$name" "$expected" "$(clip)"
}
manual_copy "manual copy of the whole listing" $'\t.db\t$FF\r\n\t.db\t$F0\r\n\t.db\t$00\r\n\t.db\t$00\r\n|' \
  Tab Tab ctrl+a
manual_copy "manual copy of the second line" $'\t.db\t$F0\r\n|' ctrl+Home Down shift+Down

set_clipboard 'only text'
paste_expecting_warning "warning shown for a clipboard without a picture"
check_listing "listing unchanged after the warning" $'\t.db\t$FF\r\n\t.db\t$F0\r\n\t.db\t$00\r\n\t.db\t$00\r\n|'

# A picture made to hurt: a PNG whose text chunk declares 2 GB. The warning
# comes at once, and the program's memory stays small.
convert -size 1x1 xc:black png24:"$work/one.png"
{ head -c 33 "$work/one.png"; printf '\177\377\377\360tEXtComment\000'; } > "$work/hostile.png"
offer_image "$work/hostile.png"
paste_expecting_warning "warning shown at once for a hostile PNG"
rss=$(awk '/VmHWM/ {print $2}' "/proc/$app/status")
if [ "${rss:-999999}" -lt 262144 ]; then check "memory stays within 256 MB" yes yes; else check "memory stays within 256 MB ($rss kB)" yes no; fi

# The Target window by keys: SSD1306 pages, customised to a C array named
# ship, copied with the real clipboard and given to gcc; its copied command
# line writes the same text.
convert -size 8x8 xc:white -fill black -draw "rectangle 0,0 7,0" -draw "rectangle 0,0 0,7" "$work/corner.png"
offer_image "$work/corner.png"
focus_main
keys alt+m p
keys alt+m t
target=$(window_titled Target)
focus_target() { focus "$target"; }
command_line() { copied focus_target alt+m; }  # Copy Command Line
# Waits until the Target window's command line matches the pattern.
wait_for_command() {  # wait_for_command WHAT PATTERN
  local deadline=$((SECONDS + patience)) command
  while command=$(command_line); [[ $command != $2 ]]; do
    if [ "$SECONDS" -ge "$deadline" ]; then timed_out "$1 (the command line: ${command%|})"; return 1; fi
  done
}
height() { xdotool getwindowgeometry --shell "$target" | sed -n 's/^HEIGHT=//p'; }
taller_than() { [ "$(height)" -gt "$1" ]; }
open_customise() {  # its keys work only once it is shown: a copy after the key waits for the program to take it
  focus_target
  keys alt+s
  command_line >/dev/null
}
focus_target
xdotool type --delay 120 SSD
wait_for_command "the list to choose SSD1306" "*--target ssd1306 *" || true
open_customise
focus_target
keys alt+x Down
wait_for_command "the format to be C" "*--format c PICTURE|" || true
focus_target
keys alt+l
xdotool type --delay 60 ship
keys Return
wait_for_command "the label to be ship" "*--label ship --format c PICTURE|" || true
ship=$(copied focus_main alt+m c)
printf '%s' "${ship%|}" > "$work/ship.h"
printf '#include <stdio.h>\n#include "ship.h"\nint main(void) { fwrite(ship, 1, sizeof ship, stdout); return 0; }\n' > "$work/main.c"
if gcc -o "$work/ship" "$work/main.c" 2>"$work/gcc.log"; then
  check "SSD1306 pages as a C array, read by gcc" " ff 01 01 01 01 01 01 01" "$("$work/ship" | od -An -tx1)"
else
  check "SSD1306 pages as a C array, read by gcc" compiled "$(head -3 "$work/gcc.log")"
fi
command=$(command_line)
command=${command%|}
check "the copied command line spells out the layout" yes "$([[ $command == *"--byte-order page --bit-order lsb"*"--label ship --format c PICTURE" ]] && echo yes || echo "$command")"
from_command=$(PATH="$(dirname "$program"):$PATH" sh -c "${command% PICTURE} '$work/corner.png'"; printf '|')
check "the copied command line writes the listing" "$(cat "$work/ship.h"; printf '|')" "$from_command"

focus_main
keys alt+m x
if wait_for "the program to end" ended "$app"; then check "Exit ends the program" ended ended; else check "Exit ends the program" ended running; fi

# The next run starts with the choice the last one left: the same C array
# (the main window's own options, such as the wrap value, start afresh).
"$program" >"$work/program2.log" 2>&1 &
app=$!
pids+=($app)
main=$(window_titled Bitloom)
offer_image "$work/corner.png"
focus_main
keys alt+m p
# (The wrap value starts afresh: the eight values on one line.)
remembered=$(copy_until 'like:#ifndef SHIP_H*ship\[8\] = {*0xFF,0x01,0x01,*' focus_main alt+m c)
printf '%s' "${remembered%|}" > "$work/ship.h"
if gcc -o "$work/ship" "$work/main.c" 2>"$work/gcc.log"; then
  check "the next run remembers the Target window's choice" " ff 01 01 01 01 01 01 01" "$("$work/ship" | od -An -tx1)"
else
  check "the next run remembers the Target window's choice" compiled "$(head -3 "$work/gcc.log")"
fi
focus_main
keys alt+m x
wait_for "the second run to end" ended "$app" || true

# The stages beside the layout, by their number keys alone (Alt+1 .. Alt+0),
# from a fresh start: each step's listing is what the converter writes with
# the same options from the same picture.
convert_cmd="$(dirname "$program")/bitloom-convert"
XDG_CONFIG_HOME=$work/config3 "$program" >"$work/program3.log" 2>&1 &
app=$!
pids+=($app)
main=$(window_titled Bitloom)
# Ink, a key colour, red, a grey, and a transparent corner.
convert -size 16x8 xc:white -fill black -draw "rectangle 0,0 5,3" -fill "#FF00FF" -draw "rectangle 6,0 7,7" \
  -fill red -draw "rectangle 8,2 11,5" -fill gray40 -draw "rectangle 12,0 15,3" \
  -alpha set -channel A -fx "(i>12 && j>4)?0:1" +channel "$work/stages.png"
offer_image "$work/stages.png"
focus_main
keys alt+m p
keys alt+m t
target=$(window_titled Target)
stage() {  # stage NAME PICTURE KEYS -- CONVERTER OPTIONS...
  local name=$1 picture=$2
  shift 2
  focus_target
  while [ "$1" != "--" ]; do
    case "$1" in type:*) xdotool type --delay 80 "${1#type:}" ;; *) keys "$1" ;; esac
    shift
  done
  shift
  check_listing "$name" "$("$convert_cmd" --size 16x8 "$@" "$picture"; printf '|')"
}
png=$work/stages.png
open_customise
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
offer_image "$work/walk.gif" image/gif
focus_main
keys alt+m p
stage "a GIF pasted: its first frame" "$work/walk.gif" -- "${masked[@]}" --comment-art --planes gb-2bpp
stage "8 every frame" "$work/walk.gif" alt+8 Down -- "${masked[@]}" --comment-art --planes gb-2bpp --frames all
# Frame: and Play change what the thumbnails show, never the listing.
shoot() { import -window "$target" "$work/$1.png" 2>/dev/null; }
differs() { ! cmp -s "$work/$1.png" "$work/$2.png"; }
# Once the program has copied the command line, it has acted on every key
# before; the shot is taken when two in a row agree (a repaint may follow).
# (Each shot with the focus off any text field, so no blinking text cursor
# tells them apart.)
settled_shot() {  # settled_shot NAME
  command_line >/dev/null
  local deadline=$((SECONDS + patience))
  shoot "$1"
  while shoot "$1.again"; differs "$1" "$1.again"; do
    if [ "$SECONDS" -ge "$deadline" ]; then timed_out "the Target window to settle for the shot $1"; break; fi
    mv "$work/$1.again.png" "$work/$1.png"
    sleep 0.2
  done
}
focus_target
keys alt+9 Tab
settled_shot frame0
focus_target
keys alt+9 Up Tab
settled_shot frame1
focus_target
keys alt+9 Down Tab
settled_shot frame0again
check "9 Frame: steps the thumbnails to frame 1 and back" yes \
  "$(differs frame0 frame1 && ! differs frame0 frame0again && echo yes || echo no)"
focus_target
keys alt+0
# Shots at uneven gaps until two differ: at even gaps, a screenshot that
# takes as long as the frames' cycle (3 x 100 ms) would catch the same frame
# every time on a busy machine.
deadline=$((SECONDS + patience))
for k in $(seq 1000); do
  shoot "play$k"
  distinct=$(md5sum "$work"/play*.png | awk '{print $1}' | sort -u | wc -l)
  [ "$distinct" -ge 2 ] || [ "$SECONDS" -ge "$deadline" ] && break
  sleep "0.$((10 + k * 7 % 17))"
done
check "0 Play steps through the frames" yes "$([ "$distinct" -ge 2 ] && echo yes || echo "$distinct picture")"
focus_target
keys alt+0
settled_shot stop1
sleep 0.5  # what Play would have shown by now: three frames of 100 ms
shoot stop2
check "0 Stop holds the frame" yes "$(differs stop1 stop2 && echo no || echo yes)"
stage "the listing after Frame: and Play" "$work/walk.gif" -- "${masked[@]}" --comment-art --planes gb-2bpp --frames all
focus_main
keys alt+m x
wait_for "the third run to end" ended "$app" || true

# A picture file opened by Ctrl+O and the listing saved by Ctrl+S, each
# through its file dialog, from a fresh start.
# file_dialog TITLE PATH: types the path into the dialog and accepts it;
# Return again while the dialog stays (the first may only take the completion).
dialog_shown() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
file_dialog() {
  local dialog deadline resend
  dialog=$(window_titled "$1")
  [ -n "$dialog" ] || return 0
  focus "$dialog"
  xdotool type --delay 40 "$2"
  deadline=$((SECONDS + patience))
  while dialog_shown "$1"; do
    if [ "$SECONDS" -ge "$deadline" ]; then timed_out "the dialog \"$1\" to take $2"; return 0; fi
    focus "$dialog"
    keys Return
    resend=$((SECONDS + 3))
    while dialog_shown "$1" && [ "$SECONDS" -lt "$resend" ]; do sleep 0.1; done
  done
}
XDG_CONFIG_HOME=$work/config4 "$program" >"$work/program4.log" 2>&1 &
app=$!
pids+=($app)
main=$(window_titled Bitloom)
convert -size 16x2 xc:white -fill black -draw "rectangle 0,0 7,0" -draw "rectangle 0,1 3,1" "$work/opened.png"
focus_main
keys ctrl+o
file_dialog "Open Picture" "$work/opened.png"
opened=$'\t.db\t%11111111,%00000000\r\n\t.db\t%11110000,%00000000\r\n|'
check_listing "Ctrl+O opens a picture file" "$opened"
focus_main
keys ctrl+s
file_dialog "Save Listing" "$work/saved.asm"
saved_file() { [ -s "$work/saved.asm" ]; }
wait_for "the listing to be saved" saved_file || true
check "Ctrl+S saves the listing as copied" "$opened" "$(cat "$work/saved.asm" 2>/dev/null; printf '|')"
focus_main
keys alt+m x
wait_for "the fourth run to end" ended "$app" || true

echo "e2e: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
