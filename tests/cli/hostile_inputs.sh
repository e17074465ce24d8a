#!/usr/bin/env bash
# Files and streams made to hurt the converter, made here (a few hundred bytes,
# or large files generated on the spot): each must end with exit 1 (options
# that ask too much: 2) and one clear line within bounded CPU time and 256 MB,
# writing nothing. Then streams and files that change under the converter,
# and what -o does with links, FIFOs, permissions and signals.
set -uo pipefail
bin=$(realpath "$1")
. "$(dirname "$0")/checks.sh"

# expect_refusal NAME MESSAGE-PART COMMAND...: exit 1 (or $want), one line holding MESSAGE-PART,
# at most 5 s of CPU time (user + system, the command and its children) and
# 256 MB of resident memory, no output written. CPU time, not wall time: the
# machine may be busy with other work, which stretches wall time only. The
# slowest case here takes about 1.3 s of CPU, so 5 s still catches a runaway.
refusal_to_file=1

# Radiance HDR cut inside a scanline: a format the converter does not read.
printf '#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 4 +X 4\n\002\002\000\004\001' > cut.hdr
expect_refusal "Radiance HDR" "not a picture in a known format" "$bin" cut.hdr
# A 9-byte JPEG.
printf '\377\330\377\340\000\020JFI' > nine.jpg
expect_refusal "9-byte JPEG" "cannot decode the JPEG picture" "$bin" nine.jpg
# PNM headers whose product overflows.
printf 'P4 3333333333 3333333333\n' > huge.pbm
expect_refusal "PNM of 3333333333 x 3333333333" "picture too large" "$bin" huge.pbm
printf 'P5 4294967296 4294967296 255\n' > huge.pgm
expect_refusal "PNM of 2^32 x 2^32" "picture too large" "$bin" huge.pgm
# A 54-byte PNG whose text chunk declares 2 GB.
convert -size 1x1 xc:black png24:one.png
{ head -c 33 one.png; printf '\177\377\377\360tEXtComment\000'; } > text.png
expect_refusal "PNG text chunk of 2 GB" "cannot decode the PNG picture" "$bin" text.png
# A corrupted pixel byte, and a corrupted height, in a PNG.
convert -size 16x8 xc:white -fill black -draw 'rectangle 2,2 9,5' png24:good.png
cp good.png pixel.png
idat=$(grep -obUaP 'IDAT' good.png | head -1 | cut -d: -f1)
printf '\125' | dd of=pixel.png bs=1 seek=$((idat + 10)) conv=notrunc status=none
expect_refusal "PNG pixel byte corrupted" "cannot decode the PNG picture" "$bin" pixel.png
cp good.png height.png
printf '\011' | dd of=height.png bs=1 seek=23 conv=notrunc status=none
expect_refusal "PNG height corrupted" "cannot decode the PNG picture" "$bin" height.png
# A BMP whose pixel data is missing, or half missing.
convert -size 16x16 xc:white -fill black -draw 'rectangle 2,2 9,5' bmp3:full.bmp
head -c 54 full.bmp > nopixels.bmp
expect_refusal "BMP with no pixel data" "truncated BMP data" "$bin" nopixels.bmp
head -c $(( $(stat -c %s full.bmp) / 2 )) full.bmp > half.bmp
expect_refusal "BMP with half its pixel data" "truncated BMP data" "$bin" half.bmp
# GIFs of 0 x 0, and with no image.
printf 'GIF89a\000\000\000\000\000\000\000;' > empty.gif
expect_refusal "GIF of 0 x 0" "the picture has no pixels (0 x 0)" "$bin" empty.gif
printf 'GIF89a\001\000\001\000\000\000\000;' > noimage.gif
expect_refusal "GIF with no image" "the GIF holds no picture" "$bin" noimage.gif
# --reverse of 12 MB of run items that would decode to 1 GB.
printf '\221\000\000%.0s' $(seq 1024) > runs
for _ in $(seq 12); do cat runs runs > runs2; mv runs2 runs; done
expect_refusal "--reverse --rle on 12 MB of runs" "a run item goes past" "$bin" --reverse --format binary --rle --size 8x8 runs
# Frames read back keep the frame limits of frames read forward (300 frames
# of 999 x 999 took 900 MB; 1.6 million frames of 8 x 1 failed at the PNG),
# and libpng's own messages never reach standard error.
head -c $((300 * 999 * 125)) /dev/zero > frames.bin
expect_refusal "--reverse --frames all: 300 frames of 999 x 999" "the frames read back would take more than 32 million pixels (300 frames of 999 x 999)" \
  "$bin" --reverse --frames all --format binary --size 999x999 frames.bin
head -c 12500000 /dev/zero > frames.bin
expect_refusal "--reverse --frames all: 12.5 million frames of 8 x 1" "the data holds 12500000 frames of 1 bytes, more than the 10000" \
  "$bin" --reverse --frames all --format binary --size 8x1 frames.bin
rm -f frames.bin
# A listing with a 20 MB line, and one with escape sequences.
{ printf '\t.db\t'; head -c 20000000 /dev/zero | tr '\0' 'x'; printf '\r\n'; } > long.inc
expect_refusal "listing with a 20 MB line" "line 1: 'xxxxxxxx" "$bin" --reverse --size 8x1 long.inc
if [ "$(wc -c < err.txt)" -lt 200 ]; then pass "the long line is quoted short"; else fail "long line quoted whole"; fi
printf '\t.db\t\033[31mred\033]0;title\007\r\n' > escapes.inc
expect_refusal "listing with escape sequences" "\\x1B[31mred\\x1B]0;title\\x07" "$bin" --reverse --size 8x1 escapes.inc
# A 4 GB sparse file, and endless standard input.
truncate -s 4G sparse.png
expect_refusal "4 GB sparse file" "not a picture in a known format" "$bin" sparse.png
expect_refusal "endless standard input of zeros" "not a picture in a known format" sh -c "exec \"$bin\" - \"\$@\" < /dev/zero" sh
expect_refusal "endless standard input that never completes a picture" "more than 240 MB" \
  sh -c "{ printf '\\211PNG\\r\\n\\032\\n'; exec cat /dev/zero; } | exec \"$bin\" - \"\$@\"" sh
# Names are quoted on one line, control characters escaped.
expect_refusal "an input name with a newline and an escape sequence" 'bad\x0Aname\x1B[31m.png: cannot open' \
  "$bin" $'bad\nname\e[31m.png'
expect_refusal "an output name with a newline" 'no/such\x0Afolder/x.inc: cannot write' \
  sh -c 'exec "$0" good.png -o "$1"' "$bin" $'no/such\nfolder/x.inc'
# Options whose output would grow to gigabytes: a usage error before generating
# (capped here, as a converter without the limit would take 16 GB; under ASan,
# which reserves terabytes of addresses, only its CPU time).
convert -size 999x999 xc:white large.png
cap='ulimit -v 2000000'
[ -n "${BITLOOM_SANITIZED:-}" ] && cap=true
want=2 expect_refusal "--cell 1x1 --align 4096 on 999 x 999" "--cell 1x1 --align 4096: the output could take up to" \
  sh -c "$cap; ulimit -t 30; exec \"\$0\" \"\$@\"" "$bin" --size 999x999 --cell 1x1 --align 4096 large.png
grep -qF "more than the 256 MB one run may write" err.txt || fail "the output limit is not named: $(cat err.txt)"

# A stream that goes on after a whole picture converts at once, as the file does.
convert good.png -colors 2 gif:good.gif
convert good.png bmp3:good.bmp
convert good.png -interlace line good.jpg
convert good.png -compress none good.ppm
for picture in good.png good.gif good.bmp good.jpg good.ppm; do
  "$bin" "$picture" > from-file.txt
  /usr/bin/time -f '%U %S' -o usage.txt sh -c "{ cat \"\$1\"; exec cat /dev/zero; } | exec \"$bin\" -" sh "$picture" \
    > from-stream.txt 2>err.txt
  status=$?
  cpu_ms=$(tail -1 usage.txt | awk '{ printf "%d", ($1 + $2) * 1000 }')
  if [ $status -eq 0 ] && cmp -s from-file.txt from-stream.txt && [ "$cpu_ms" -lt 5000 ]; then
    pass "endless standard input after a whole $picture converts ($cpu_ms ms CPU)"
  else
    fail "endless standard input after a whole $picture: exit $status, $cpu_ms ms CPU: $(head -c 300 err.txt)"
  fi
done
{ printf 'P5 8 8 255\n'; head -c 64 /dev/zero; exec cat /dev/zero; } | "$bin" - > sprite.txt
if [ "${PIPESTATUS[1]}" -eq 0 ] && [ "$(grep -c '%11111111' sprite.txt)" -eq 8 ]; then
  pass "the 8 x 8 sprite of an endless PGM stream"
else
  fail "the 8 x 8 sprite of an endless PGM stream"
fi

# A file cut short while the converter reads it (an editor saving over it):
# stopped once it has the file open or mapped, the file cut, then continued.
# Either the whole picture was read before, or one line says what happened;
# never a crash. A converter that reads fast may be past the file before it
# is seen: then the try converts, and the next one tries again.
{ printf 'P2 32000 999 255\n'; yes 0 | head -c $((32000 * 999 * 2)); } > whole.pgm
caught=no cut_results=
for try in 1 2 3 4 5 6 7 8 9 10; do
  cp whole.pgm cut.pgm
  "$bin" --size 8x8 cut.pgm > /dev/null 2>err.txt &
  pid=$!
  while kill -0 $pid 2>/dev/null; do
    if [ /proc/$pid/fd/3 -ef cut.pgm ] || [[ $(< /proc/$pid/maps) == *cut.pgm* ]]; then
      kill -STOP $pid && truncate -s 4096 cut.pgm && kill -CONT $pid && caught=yes
      break
    fi
  done 2>/dev/null
  { wait $pid; } 2>/dev/null
  status=$?
  lines=$(wc -l < err.txt)
  if ! { [ $status -eq 1 ] && [ "$lines" -eq 1 ]; } && [ $status -ne 0 ]; then
    cut_results="exit $status, $lines lines: $(head -c 300 err.txt)"
    break
  fi
  [ $caught = yes ] && break
done
if [ -z "$cut_results" ]; then
  pass "a file cut short while it is read (cut: $caught; exit $status $(cat err.txt))"
else
  fail "a file cut short while it is read: $cut_results"
fi
rm -f whole.pgm cut.pgm

# -o: a regular file is replaced and keeps its permissions; a link is
# followed and stays a link; a FIFO is written directly; "-o -" is standard output.
convert -size 8x2 xc:black picture.png
# (The hidden file is made with 600: the other modes show they are copied.)
for mode in 600 640 664 755; do
  printf 'old' > kept.inc && chmod $mode kept.inc
  "$bin" picture.png -o kept.inc
  if [ "$(stat -c %a kept.inc)" = $mode ] && grep -q '.db' kept.inc; then pass "-o keeps a file's permissions ($mode)"; else fail "-o permissions $mode: $(stat -c %a kept.inc)"; fi
  rm -f kept.inc
done
printf 'old' > target.inc && ln -s target.inc link.inc
"$bin" picture.png -o link.inc
if [ -L link.inc ] && grep -q '.db' target.inc; then pass "-o follows a link, which stays a link"; else fail "-o replaced the link"; fi
mkfifo pipe.inc
cat pipe.inc > from-pipe.txt &
reader=$!
timeout 60 "$bin" picture.png -o pipe.inc  # only against a hang: a busy machine may be slow
wait $reader
if [ -p pipe.inc ] && grep -q '.db' from-pipe.txt; then pass "-o writes into a FIFO"; else fail "-o and a FIFO"; fi
if "$bin" picture.png -o - | grep -q '.db' && [ ! -e ./- ]; then pass "-o - is standard output"; else fail "-o -"; fi
umask 022
"$bin" picture.png -o new.inc
if [ "$(stat -c %a new.inc)" = 644 ]; then pass "-o makes a new file with the usual permissions"; else fail "new file mode $(stat -c %a new.inc)"; fi
ln -s made.inc dangling.inc
"$bin" picture.png -o dangling.inc
if [ -L dangling.inc ] && grep -q '.db' made.inc; then pass "-o through a dangling link makes the file it names"; else fail "-o replaced a dangling link"; fi
# A loop of links is refused, as the shell refuses it; nothing changes.
ln -s loop2 loop1 && ln -s loop1 loop2
"$bin" picture.png -o loop1 2>err.txt
status=$?
if [ $status -eq 1 ] && [ -L loop1 ] && [ -L loop2 ] && [ "$(readlink loop1)" = loop2 ] && [ "$(wc -l < err.txt)" -eq 1 ] &&
   grep -qF 'loop1: cannot open for writing (Too many levels of symbolic links)' err.txt &&
   [ "$(ls -A | grep -c '^\.bitloom-convert-')" -eq 0 ]; then
  pass "-o onto a loop of links is refused"
else
  fail "-o onto a loop of links: exit $status, loop1 $(stat -c %F loop1): $(cat err.txt)"
fi
rm -f loop1 loop2
# Several inputs go out one by one; one that fails after others were written
# leaves the old file whole and no hidden file.
printf 'old' > kept.inc
cp picture.png second.png && printf 'P5 1 1 255\n' > broken.pgm
for format in listing c; do
  "$bin" --format $format picture.png second.png broken.pgm -o kept.inc 2>/dev/null && status=0 || status=$?
  if [ $status -eq 1 ] && [ "$(cat kept.inc)" = old ] && [ "$(ls -A | grep -c '^\.bitloom-convert-')" -eq 0 ]; then
    pass "-o: a later input's failure leaves the old file ($format)"
  else
    fail "-o and a later input's failure ($format): exit $status, now $(head -c 20 kept.inc)"
  fi
done
rm -f kept.inc broken.pgm second.png

# A file we may not write is refused, as shell redirection refuses it; the
# superuser may write anything, so a user without rights tries.
as_user() { if [ "$(id -u)" = 0 ]; then setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; else "$@"; fi; }
mkdir shared && chmod 777 shared && chmod 711 .
cp picture.png shared/
printf 'old' > shared/locked.inc && chmod 444 shared/locked.inc
as_user "$bin" shared/picture.png -o shared/locked.inc 2>err.txt
status=$?
if [ $status -eq 1 ] && [ "$(cat shared/locked.inc)" = old ] && grep -qF 'shared/locked.inc: cannot open for writing (Permission denied)' err.txt; then
  pass "-o refuses a read-only file"
else
  fail "-o and a read-only file: exit $status, now $(head -c 20 shared/locked.inc): $(cat err.txt)"
fi

# A signal that ends the converter while it writes leaves nothing behind,
# whatever the signal (SIGKILL too): stopped while its file is open (written
# input by input, 40 of them), signalled, continued. The file size limit's
# signal comes in the write itself.
convert -size 992x992 xc:white wide.pbm
folder=$(pwd -P)
inputs=()
for _ in $(seq 40); do inputs+=(wide.pbm); done
before=$(ls -A | sort)
ulimit -c 0  # SIGXCPU's core would be something left behind too
# (SIGINT and SIGQUIT are ignored by a job started in the background here.)
for signal in TERM HUP KILL XCPU USR1 USR2 ALRM VTALRM PROF; do
  caught=no
  for try in $(seq 10); do
    rm -f big.bin
    "$bin" --size 992x992 --format binary "${inputs[@]}" -o big.bin &
    pid=$!
    while kill -0 $pid 2>/dev/null; do
      # The file being written: unnamed ("#inode (deleted)") or hidden.
      if [[ $(ls -l /proc/$pid/fd 2>/dev/null) == *" $folder/"[#.]* ]]; then
        kill -STOP $pid && kill -$signal $pid && caught=yes
        kill -CONT $pid
        break
      fi
    done
    { wait $pid; } 2>/dev/null
    [ $caught = yes ] && break
  done
  left=$(comm -13 <(echo "$before") <(ls -A | sort) | tr '\n' ' ')
  if [ $caught = yes ] && [ -z "$left" ]; then pass "SIG$signal while writing leaves nothing"; else fail "SIG$signal while writing: caught $caught, left: $left"; fi
  rm -f .bitloom-convert-* big.bin
done
{ (ulimit -f 16 && exec "$bin" --size 992x992 wide.pbm -o big.inc); } 2>/dev/null
left=$(ls -A | grep -c '^\.bitloom-convert-')
if [ "$left" -eq 0 ]; then pass "the file size limit while writing leaves no hidden file"; else fail "the file size limit left $left hidden files"; fi
rm -f .bitloom-convert-* big.bin big.inc

echo "hostile inputs: $failures failed"
[ $failures -eq 0 ]
