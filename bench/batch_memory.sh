#!/usr/bin/env bash
# Peak memory of one run over many inputs: 1000 generated PNG sprites (64 to 240
# by 32 to 128 pixels) converted in one run, as a listing and as a C header,
# with /usr/bin/time -v; the target is under 20 MB peak. With a second
# program, both are measured, interleaved.
#   bench/batch_memory.sh BIN [OTHER_BIN] [COUNT]
set -euo pipefail
bin=$1
other=${2:-}
count=${3:-1000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work" "$count" <<'PYTHON'
import random, struct, sys, zlib
work, count = sys.argv[1], int(sys.argv[2])
rng = random.Random(19)
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
for i in range(count):
    w, h = rng.randint(64, 240), rng.randint(32, 128)
    rows = b"".join(b"\0" + bytes(0 if (x * y + i) % 7 < 3 else 255 for x in range(w)) for y in range(h))
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 0, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")
    open(f"{work}/sprite{i:04d}.png", "wb").write(png)
PYTHON
measure() {  # BIN LABEL ARGS...
    local b=$1 label=$2
    shift 2
    /usr/bin/time -v "$b" "$@" -o "$work/out" "$work"/sprite*.png 2> "$work/time" > /dev/null
    printf '%-8s %-28s peak %6s KB  minor faults %6s  user+sys %s s\n' "$label" "$*" \
        "$(awk -F': ' '/Maximum resident/ {print $2}' "$work/time")" \
        "$(awk -F': ' '/Minor/ {print $2}' "$work/time")" \
        "$(awk -F': ' '/User time/ {u=$2} /System time/ {s=$2} END {print u + s}' "$work/time")"
}
for round in 1 2 3; do
    for args in "--format listing" "--format c" "--format binary"; do
        measure "$bin" bin $args
        [ -n "$other" ] && measure "$other" other $args
    done
done
