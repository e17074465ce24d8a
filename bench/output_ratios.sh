#!/usr/bin/env bash
# Cells and presets against plain output, as whole runs of bitloom-convert on
# one 984 x 840 PNG (decode, compose, encode, text, write): each case's CPU
# time (user + system) over the plain case of the same text format, the runs
# interleaved case by case and repeated, medians reported. The target is at
# most 1.2x. With a second program, its figures follow for comparison.
#   bench/output_ratios.sh BIN [OTHER_BIN] [ROUNDS]
set -euo pipefail
exec python3 - "$@" <<'PYTHON'
import os, random, resource, statistics, struct, subprocess, sys, tempfile, zlib

bins = [sys.argv[1]] + ([sys.argv[2]] if len(sys.argv) > 2 and sys.argv[2] else [])
rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 9
work = tempfile.mkdtemp(prefix="bitloom-ratios-")
picture = os.path.join(work, "sprite.png")
rng = random.Random(19)
w, h = 984, 840
rows = b"".join(b"\0" + bytes(0 if ((x // 24 + y // 16) % 3 == 0 or rng.random() < 0.02) else 255 for x in range(w))
                for y in range(h))
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
with open(picture, "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 0, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))

size = ["--size", "984x840"]
cases = [
    ("plain", [], None),
    ("plain-c", ["--format", "c"], None),
    ("cell-8x8-page-lsb-c", ["--cell", "8x8", "--byte-order", "page", "--bit-order", "lsb", "--format", "c"], "plain-c"),
    ("cell-8x8", ["--cell", "8x8"], "plain"),
    ("cell-1x1", ["--cell", "1x1"], "plain"),
    ("target-ssd1306", ["--target", "ssd1306"], "plain"),
    ("target-xbm-bits", ["--target", "xbm-bits"], "plain"),
    ("target-gb-1bpp", ["--target", "gb-1bpp"], "plain"),
    ("target-gba-1bpp", ["--target", "gba-1bpp"], "plain"),
    ("target-c64-sprite", ["--target", "c64-sprite"], "plain"),
    ("target-epaper", ["--target", "epaper"], "plain"),
    ("target-gb-1bpp-c", ["--target", "gb-1bpp", "--format", "c"], "plain-c"),
    ("target-gb-2bpp", ["--target", "gb-2bpp"], "plain"),
    ("target-epaper-3c", ["--target", "epaper-3c"], "plain"),
    ("cell-1x1-mask-byte", ["--cell", "1x1", "--mask", "--mask-interleave", "byte"], "plain"),
    ("cell-8x8-preshift-8", ["--cell", "8x8", "--preshift", "8"], "plain"),
    ("cell-8x8-comment-art", ["--cell", "8x8", "--comment-art"], "plain"),
]
# A size header holds at most 255 x 255: arduboy on a smaller sprite.
small = [("plain-240", ["--size", "240x240"], None),
         ("target-arduboy", ["--size", "240x240", "--target", "arduboy"], "plain-240"),
         ("target-arduboy-mask", ["--size", "240x240", "--target", "arduboy-mask"], "plain-240")]

# A case the program refuses (an older build without the option) is left out.
# Each run writes a new file: replacing the last run's file would charge one
# case for freeing another case's output.
def cpu(binary, args):
    out = os.path.join(work, "out")
    if os.path.exists(out): os.remove(out)
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    done = subprocess.run([binary] + args + ["-o", out, picture], stderr=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if done.returncode != 0: return None
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)

all_cases = [(n, size + a, p) for n, a, p in cases] + small
times = {(b, n): [] for b in bins for n, _, _ in all_cases}
for _ in range(rounds):
    for name, args, _ in all_cases:
        for b in bins:
            times[(b, name)].append(cpu(b, args))
for b in bins:
    print(f"{b}: median CPU time of {rounds} interleaved runs, and the ratio to plain output of the same picture")
    median = {n: statistics.median(times[(b, n)]) for n, _, _ in all_cases if None not in times[(b, n)]}
    for name, _, plain in all_cases:
        if name not in median:
            print(f"  {name:22s} (refused)")
            continue
        ratio = f"{median[name] / median[plain]:5.2f}x {plain}" if plain else ""
        print(f"  {name:22s} {median[name] * 1000:8.1f} ms  {ratio}")
subprocess.run(["rm", "-rf", work])
PYTHON
