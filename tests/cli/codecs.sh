#!/usr/bin/env bash
# --compress: every codec's bytes read back by --reverse to the same sprite,
# LZ4 blocks decompressed by python3-lz4, the size report on standard error,
# and the rules it shares with --rle.
set -euo pipefail
bin=$1
. "$(dirname "$0")/checks.sh"
convert -size 37x29 xc:white -fill black -draw "circle 18,14 18,3" -draw "rectangle 2,2 9,6" pic.png
for opts in "--size 37x29" "--target gb-2bpp --size 40x32" "--byte-order page --bit-order lsb --mask --mask-interleave byte --size 37x29" "--cell 8x8 --size 40x32"; do
  # shellcheck disable=SC2086
  "$bin" $opts --format binary pic.png > plain.bin
  for codec in gba-lz77 gba-rle lz4; do
    name="$codec with $opts"
    # shellcheck disable=SC2086
    if ! "$bin" $opts --compress $codec --format binary pic.png > packed.bin 2> report.txt; then fail "$name: converts"; continue; fi
    if grep -qE "^bitloom-convert: pic.png: $(stat -c %s plain.bin) bytes, $codec $(stat -c %s packed.bin) bytes \([0-9]+ %\)$" report.txt; then
      pass "$name: size report"
    else
      fail "$name: size report"; cat report.txt
    fi
    # shellcheck disable=SC2086
    if "$bin" $opts --compress $codec --format binary --reverse packed.bin -o back.png && "$bin" $opts --format binary back.png | cmp -s - plain.bin; then
      pass "$name: --reverse gives the sprite back"
    else
      fail "$name: --reverse"
    fi
    # shellcheck disable=SC2086
    "$bin" $opts --compress $codec --label pic pic.png > packed.s 2>/dev/null
    # shellcheck disable=SC2086
    if "$bin" $opts --compress $codec --label pic --reverse packed.s -o back2.png && cmp -s back.png back2.png; then
      pass "$name: the listing reads back alike"
    else
      fail "$name: the listing reads back"
    fi
  done
done
# One LZ4 block (no cells) as LZ4's own library reads it.
"$bin" --size 37x29 --format binary pic.png > plain.bin
"$bin" --size 37x29 --compress lz4 --format binary pic.png > block.bin 2>/dev/null
# The python3 that has LZ4's binding (Debian's python3-lz4).
py=python3
for candidate in python3 /usr/bin/python3; do
  if "$candidate" -c 'import lz4.block' 2>/dev/null; then py=$candidate; break; fi
done
if "$py" -c "
import lz4.block, sys
data = open('block.bin', 'rb').read()
sys.exit(0 if lz4.block.decompress(data, uncompressed_size=$(stat -c %s plain.bin)) == open('plain.bin', 'rb').read() else 1)
"; then pass "python3-lz4 decompresses the block to the bytes"; else fail "python3-lz4 decompresses the block"; fi
# The rules --rle has hold for --compress.
for bad in "--compress lz4 --align 4" "--compress lz4 --rle" "--compress gba-rle --size-header" "--compress lz4 --format xbm"; do
  # shellcheck disable=SC2086
  if "$bin" $bad pic.png > /dev/null 2> err.txt; then fail "$bad: refused"; elif [ "$(wc -l < err.txt)" = 1 ]; then pass "$bad: refused in one line"; else fail "$bad: one line"; cat err.txt; fi
done
echo "codecs: $failures failed"
[ $failures -eq 0 ]
