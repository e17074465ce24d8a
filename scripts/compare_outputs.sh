#!/usr/bin/env bash
# Seeded comparison of two bitloom-convert builds: a few hundred generated
# pictures (odd sizes, grey, colour, noise, shapes) times option sets (every
# preset, cells, byte and bit orders, planes, notations, radices, compression, every
# output format, alignment, size header, several inputs, -o), run through both
# programs; standard output, standard error, the exit status and the -o file
# must be the same byte for byte (standard output and the file only when the
# run succeeds: a failing run may have written some inputs' text already).
#   scripts/compare_outputs.sh OLD_BIN NEW_BIN [SEED] [PICTURES]
# Prints the runs that differ (with a command line to repeat them) and a
# summary; exits 1 when any differs.
set -euo pipefail
if [ $# -lt 2 ]; then
    echo "usage: $0 OLD_BIN NEW_BIN [SEED] [PICTURES]" >&2
    exit 2
fi
exec python3 - "$@" <<'PYTHON'
import os, random, subprocess, sys, tempfile, shlex

old_bin, new_bin = sys.argv[1], sys.argv[2]
seed = int(sys.argv[3]) if len(sys.argv) > 3 else 1
count = int(sys.argv[4]) if len(sys.argv) > 4 else 300
rng = random.Random(seed)
work = tempfile.mkdtemp(prefix="bitloom-compare-")

def picture(path, w, h, kind):
    """A PBM, PGM or PPM of w x h pixels of the given kind."""
    def grey(x, y):
        if kind == "noise":
            return rng.choice((0, 255))
        if kind == "grey":
            return (x * 255 // max(1, w - 1) + y * 37) % 256
        if kind == "shapes":
            cx, cy = w // 2, h // 2
            return 0 if ((x - cx) ** 2 + (y - cy) ** 2) < (min(w, h) // 3) ** 2 or x % 7 == 0 else 255
        return 255 if (x // 3 + y // 5) % 2 else 0  # checks
    form = rng.choice(("P4", "P5", "P6", "PNG", "PNG"))
    if form == "PNG":
        return png(path, w, h, grey)
    rows = []
    for y in range(h):
        values = [grey(x, y) for x in range(w)]
        if form == "P4":
            bits = bytearray((w + 7) // 8)
            for x, v in enumerate(values):
                if v < 128:
                    bits[x // 8] |= 0x80 >> (x % 8)
            rows.append(bytes(bits))
        elif form == "P5":
            rows.append(bytes(values))
        else:
            rows.append(bytes(c for v in values for c in (v, (v * 3) % 256, 255 - v)))
    header = f"{form}\n{w} {h}\n" + ("" if form == "P4" else "255\n")
    with open(path, "wb") as f:
        f.write(header.encode() + b"".join(rows))

def png(path, w, h, grey):
    """A PNG of w x h pixels: grey, colour, either with alpha, 8 or 16 bits
    (16-bit colour with alpha gets no --mask: older builds lost its
    alpha), each row under a random filter, the data in one IDAT or many."""
    import struct, zlib
    ctype, depth = rng.choice(((0, 8), (2, 8), (4, 8), (6, 8), (0, 16), (2, 16), (4, 16), (6, 16)))
    if (ctype, depth) == (6, 16):
        no_mask.add(path)
    channels = {0: 1, 2: 3, 4: 2, 6: 4}[ctype]
    def samples(x, y):
        v = grey(x, y)
        colour = [v] if ctype in (0, 4) else [v, (v * 3 + x) % 256, (255 - v + y) % 256]
        if ctype in (4, 6):
            colour.append(rng.choice((255, 255, 0, 100, 128, 127, v)))
        out = []
        for c in colour:
            out += [c, rng.randint(0, 255)] if depth == 16 else [c]
        return out
    bpp = channels * depth // 8
    raw, prior = b"", bytes(w * bpp)
    for y in range(h):
        row = bytes(b for x in range(w) for b in samples(x, y))
        kind = rng.randint(0, 4)
        out = bytearray([kind])
        for i, c in enumerate(row):
            a = row[i - bpp] if i >= bpp else 0
            b, cc = prior[i], prior[i - bpp] if i >= bpp else 0
            if kind == 1: c -= a
            elif kind == 2: c -= b
            elif kind == 3: c -= (a + b) // 2
            elif kind == 4:
                p = a + b - cc
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - cc)
                c -= a if pa <= pb and pa <= pc else b if pb <= pc else cc
            out.append(c & 0xFF)
        raw += bytes(out)
        prior = row
    z = zlib.compress(raw, rng.choice((0, 1, 6, 9)))
    chunk = lambda t, d: struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d))
    split = rng.choice((len(z) + 1, 1000, 8192))
    data = b"".join(chunk(b"IDAT", z[i:i + split]) for i in range(0, len(z), split))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, ctype, 0, 0, 0)) + data +
                chunk(b"IEND", b""))

no_mask = set()
pictures = []
for i in range(count):
    if i < 4:
        w, h = rng.choice(((640, 480), (999, 999), (320, 240), (241, 129)))
    else:
        w, h = rng.randint(1, 260), rng.randint(1, 140)
    kind = rng.choice(("noise", "grey", "shapes", "checks"))
    path = os.path.join(work, f"p{i:03d}_{kind}.pic")
    picture(path, w, h, kind)
    pictures.append((path, w, h))

presets = ["ssd1306", "arduboy", "xbm-bits", "gb-1bpp", "gba-1bpp", "c64-sprite", "epaper"]
formats = ["listing", "listing", "c", "xbm", "binary", "micropython"]
notations = ["%01010101", "01010101b", "0b01010101", "$FF", "0FFh", "0xFF", "123"]

def options(w, h, path):
    """A random option set; the size is chosen so that cells divide it."""
    args = []
    sw, sh = min(w, 240), min(h, 128)
    if rng.random() < 0.12:
        # X BitMap and MicroPython take few layouts: mostly plain ones.
        args = ["--format", rng.choice(("xbm", "micropython"))]
        if rng.random() < 0.5: args += ["--size", f"{rng.randint(1, 260)}x{rng.randint(1, 140)}"]
        if rng.random() < 0.3: args += ["--invert"]
        if rng.random() < 0.3: args += ["--label", "pic"]
        if rng.random() < 0.3: args += ["--line-end", "lf"]
        if args[1] == "micropython" and rng.random() < 0.5:
            args += rng.choice((["--target", "ssd1306"], ["--byte-order", "page"], ["--bit-order", "lsb"]))
        return args
    if rng.random() < 0.25:
        args += ["--target", rng.choice(presets)]
    cell = None
    if rng.random() < 0.35:
        cw, ch = rng.choice(((8, 8), (8, 16), (16, 16), (1, 1), (3, 5), (24, 21), (12, 7), (2, 3)))
        if cw == 1 and w * h > 20000:
            cw, ch = 8, 8
        cell = (cw, ch)
        args += ["--cell", f"{cw}x{ch}"]
    if any(a == "--target" for a in args) and args[1] in ("gb-1bpp", "gba-1bpp") and cell is None:
        cell = (8, 8)
    if any(a == "--target" for a in args) and args[1] == "c64-sprite" and cell is None:
        cell = (24, 21)
    if cell or rng.random() < 0.3:
        cw, ch = cell or (1, 1)
        sw = max(cw, rng.randint(1, 260) // cw * cw)
        sh = max(ch, rng.randint(1, 140) // ch * ch)
        args += ["--size", f"{sw}x{sh}"]
    pick = lambda p: rng.random() < p
    if pick(0.3): args += ["--byte-order", rng.choice(("horizontal", "vertical", "page"))]
    if pick(0.3): args += ["--bit-order", rng.choice(("msb", "lsb"))]
    if pick(0.25): args += ["--radix", rng.choice(("binary", "hexadecimal", "decimal"))]
    elif pick(0.35): args += ["--notation", rng.choice(notations)]
    if pick(0.2): args += ["--rle"]
    if pick(0.15): args += ["--invert"]
    if pick(0.15): args += ["--padding", rng.choice(("white", "black"))]
    if pick(0.2): args += ["--rotate", rng.choice(("0", "90", "180", "270"))]
    if pick(0.2): args += ["--flip", rng.choice(("none", "h", "v", "hv"))]
    if pick(0.2): args += ["--align", rng.choice(("1", "2", "4", "16", "64"))]
    if pick(0.2): args += ["--size-header"]
    if pick(0.2): args += ["--wrap", rng.choice(("1", "3", "8", "12", "16", "0", "2.5", "x"))]
    if pick(0.15): args += ["--prefix", rng.choice(("<t>db<t>", "  .byte ", "", "DATA "))]
    if pick(0.15): args += ["--threshold", str(rng.randint(1, 765))]
    if pick(0.15): args += ["--dither", rng.choice(("none", "floyd-steinberg", "atkinson", "bayer4"))]
    if pick(0.15): args += ["--label", rng.choice(("sprite", "hero_1", "TILE"))]
    if pick(0.1): args += ["--equate", rng.choice(("%s EQU %d", "#define %s %d", "%s = %d ; %%"))]
    if pick(0.4): args += ["--format", rng.choice(formats)]
    if pick(0.1): args += ["--c-attribute", "PROGMEM"]
    if pick(0.1): args += ["--c-static"]
    if pick(0.3): args += ["--line-end", rng.choice(("crlf", "lf"))]
    if path not in no_mask and pick(0.1): args += ["--mask"] + rng.choice(([], ["--mask-interleave", "byte"], ["--mask-colour", "000000"]))
    # Two planes: the grey levels (dithered too, above) and the colours.
    if pick(0.12): args += ["--planes", rng.choice(("grey4", "gb-2bpp", "black-red", "black-yellow"))]
    return args

runs = []
for path, w, h in pictures:
    for _ in range(3):
        args = options(w, h, path)
        inputs = [path]
        if rng.random() < 0.15:
            inputs += [p for p, _, _ in rng.sample(pictures[4:], rng.randint(1, 4))]
        runs.append((args, inputs, rng.random() < 0.1))
# Every preset with every format on one picture, and the plain defaults.
for preset in presets + ["gb-2bpp", "epaper-3c", "arduboy-mask"]:
    for fmt in ("listing", "c", "binary", "xbm", "micropython"):
        runs.append((["--target", preset, "--format", fmt, "--size", "48x42" if preset == "c64-sprite" else "48x48"], [pictures[5][0]], False))
runs.append(([], [p for p, _, _ in pictures[4:40]], False))
runs.append((["--format", "c"], [p for p, _, _ in pictures[4:40]], True))

def run(binary, args, inputs, to_file, tag):
    # The same file name for both: a C header's guard follows it.
    os.makedirs(os.path.join(work, tag), exist_ok=True)
    out = os.path.join(work, tag, "out.h")
    if os.path.exists(out):
        os.unlink(out)
    cmd = [binary] + args + (["-o", out] if to_file else []) + inputs
    r = subprocess.run(cmd, capture_output=True)
    data = open(out, "rb").read() if to_file and os.path.exists(out) else None
    err = r.stderr.replace(binary.encode(), b"BIN")
    return r.returncode, r.stdout, err, data

differ = succeeded = 0
reasons = {}
for args, inputs, to_file in runs:
    a = run(old_bin, args, inputs, to_file, "old")
    b = run(new_bin, args, inputs, to_file, "new")
    if a[0] == 0:
        succeeded += 1
    else:
        reason = ":".join(a[2].decode(errors="replace").strip().split(":")[1:3])[:60]
        reasons[reason] = reasons.get(reason, 0) + 1
    # A run that fails may have written the text of the inputs before the
    # failing one to standard output: only a success's output is compared.
    if a[0] != 0 and a[0] == b[0]:
        a, b = a[:1] + a[2:3], b[:1] + b[2:3]
    if a != b:
        differ += 1
        what = [n for n, x, y in zip(("status", "stdout", "stderr", "file"), a, b) if x != y]
        print("DIFFERS (" + ", ".join(what) + "): " + shlex.join(args + (["-o", "FILE"] if to_file else []) + inputs))
print(f"seed {seed}: {len(runs)} runs on {len(pictures)} pictures, {succeeded} converted, "
      f"{len(runs) - succeeded} refused alike or not, {differ} differ; pictures in {work}")
if os.environ.get("VERBOSE"):
    for reason, n in sorted(reasons.items(), key=lambda r: -r[1]):
        print(f"  refused {n}: {reason}")
if differ == 0:
    subprocess.run(["rm", "-rf", work])
sys.exit(1 if differ else 0)
PYTHON
