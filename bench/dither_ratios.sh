#!/usr/bin/env bash
# The converter's rules for dark and light against plain output: Floyd-Steinberg,
# Atkinson, Bayer and the default threshold spelled out (--threshold 383), as
# whole runs of bitloom-convert on a 1000 x 999 colour photo-like PNG (smooth
# waves and noise), in 8 and in 16 bits per sample, --size 999x999. Each
# case's CPU time (user + system) over the plain run of the same file, the
# runs interleaved case by case, medians of ROUNDS. Targets: dithering at
# most 1.2x, --threshold 383 at most 1.05x. With a second program, its
# figures follow, measured in the same rounds.
#   bench/dither_ratios.sh BIN [OTHER_BIN] [ROUNDS]
set -euo pipefail
exec python3 - "$@" <<'PYTHON'
import math, os, random, resource, statistics, struct, subprocess, sys, tempfile, zlib

bins = [sys.argv[1]] + ([sys.argv[2]] if len(sys.argv) > 2 and sys.argv[2] else [])
rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 11
work = tempfile.mkdtemp(prefix="bitloom-dither-")
rng = random.Random(7)
w, h = 1000, 999

def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

def png(path, depth):
    rows = []
    for y in range(h):
        row = bytearray(b"\0")
        for x in range(w):
            for c in range(3):
                v = 0.5 + 0.25 * math.sin(x / (37 + 11 * c) + y / 53) + 0.2 * math.sin((x + 2 * y) / (91 - 13 * c))
                v = min(1.0, max(0.0, v + rng.uniform(-0.05, 0.05)))
                row += struct.pack(">H", int(v * 65535)) if depth == 16 else bytes((int(v * 255),))
        rows.append(bytes(row))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(b"".join(rows), 6)) + chunk(b"IEND", b""))

pictures = {8: os.path.join(work, "photo8.png"), 16: os.path.join(work, "photo16.png")}
for depth, path in pictures.items(): png(path, depth)

rules = [("plain", []), ("threshold 383", ["--threshold", "383"]), ("floyd-steinberg", ["--dither", "floyd-steinberg"]),
         ("atkinson", ["--dither", "atkinson"]), ("bayer4", ["--dither", "bayer4"])]
cases = [(f"{depth}-bit {name}", depth, ["--size", "999x999"] + args) for depth in (8, 16) for name, args in rules]

# Each run writes a new file: replacing the last run's file would charge one
# case for freeing another case's output.
def cpu(binary, depth, args):
    out = os.path.join(work, "out")
    if os.path.exists(out): os.remove(out)
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    done = subprocess.run([binary] + args + ["-o", out, pictures[depth]], stderr=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if done.returncode != 0: return None
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)

times = {(b, n): [] for b in bins for n, _, _ in cases}
for _ in range(rounds):
    for name, depth, args in cases:
        for b in bins:
            times[(b, name)].append(cpu(b, depth, args))
for b in bins:
    print(f"{b}: median CPU time of {rounds} interleaved runs, and the ratio to plain output of the same file")
    for name, depth, _ in cases:
        t = times[(b, name)]
        if None in t:
            print(f"  {name:26s} (refused)")
            continue
        plain = statistics.median(times[(b, f"{depth}-bit plain")])
        m = statistics.median(t)
        ratios = sorted(x / y for x, y in zip(t, times[(b, f"{depth}-bit plain")]))
        spread = f"(pairs {ratios[len(ratios) // 4]:.2f} to {ratios[(3 * len(ratios)) // 4]:.2f})"
        print(f"  {name:26s} {m * 1000:7.1f} ms  {m / plain:5.2f}x  {spread if not name.endswith('plain') else ''}")
subprocess.run(["rm", "-rf", work])
PYTHON
