#!/usr/bin/env python3
"""Animated PNGs written chunk by chunk, for the converter's frame tests.

make_apng.py case NAME DIR: writes DIR/NAME.png, DIR/NAME-still.png (the
same file without its animation chunks: the default image alone) and
DIR/NAME_K.png for each frame K as Pillow's APNG reader composes it (RGBA;
of an interlaced file, the same frames uninterlaced);
prints the canvas as WxH and the number of frames.
make_apng.py write NAME FILE: writes the case's APNG alone (no Pillow needed).
make_apng.py hostile NAME FILE: writes one damaged or hostile file.
make_apng.py cases: lists the case names.
"""
import struct
import sys
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"
NONE, BACKGROUND, PREVIOUS = 0, 1, 2
SOURCE, OVER = 0, 1
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def row_bytes(row, depth, ctype):
    """One row of pixels (tuples of samples, or palette indices / grey levels) as bytes."""
    if ctype in (0, 3) and depth < 8:
        out, bits, count = bytearray(), 0, 0
        for v in row:
            bits = (bits << depth) | v
            count += depth
            if count == 8:
                out.append(bits)
                bits, count = 0, 0
        if count:
            out.append(bits << (8 - count))
        return bytes(out)
    fmt = ">H" if depth == 16 else ">B"
    out = bytearray()
    for v in row:
        for s in (v if isinstance(v, tuple) else (v,)):
            out += struct.pack(fmt, s)
    return bytes(out)


def image_data(pixels, depth, ctype, interlace, filters=(0,)):
    """The zlib stream of a picture's rows, each with its filter byte (None, or Sub on every other row)."""
    h, w = len(pixels), len(pixels[0])
    raw = bytearray()
    passes = ADAM7 if interlace else [(0, 0, 1, 1)]
    bpp = max(1, {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[ctype] * depth // 8)
    for x0, y0, dx, dy in passes:
        sub = [row[x0::dx] for row in pixels[y0::dy]]
        if not sub or not sub[0]:
            continue
        for i, row in enumerate(sub):
            data = row_bytes(row, depth, ctype)
            kind = filters[i % len(filters)]
            if kind == 1:  # Sub
                data = bytes((data[k] - (data[k - bpp] if k >= bpp else 0)) & 0xFF for k in range(len(data)))
            raw += bytes([kind]) + data
    return zlib.compress(bytes(raw), 9)


def fctl(seq, w, h, x, y, dispose, blend):
    return chunk(b"fcTL", struct.pack(">IIIIIHHBB", seq, w, h, x, y, 1, 10, dispose, blend))


def apng(width, height, depth, ctype, frames, default=None, palette=None, trns=None, interlace=0, split=False,
         declared=None, extra_before=b""):
    """frames: dicts of x, y, pixels (rows), dispose, blend; default: the IDAT picture when it is no frame."""
    out = SIGNATURE + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, ctype, 0, 0, interlace))
    out += chunk(b"acTL", struct.pack(">II", len(frames) if declared is None else declared, 0))
    if palette:
        out += chunk(b"PLTE", b"".join(bytes(c) for c in palette))
    if trns is not None:
        out += chunk(b"tRNS", trns)
    out += extra_before
    if default is not None:
        out += chunk(b"IDAT", image_data(default, depth, ctype, interlace))
    seq = 0
    made = {}  # a frame's pixels shared by several frames are compressed once
    for index, f in enumerate(frames):
        h, w = len(f["pixels"]), len(f["pixels"][0])
        out += fctl(seq, w, h, f["x"], f["y"], f["dispose"], f["blend"])
        seq += 1
        key = (id(f["pixels"]), tuple(f.get("filters", (0,))))
        if key not in made:
            made[key] = image_data(f["pixels"], depth, ctype, interlace, f.get("filters", (0,)))
        data = made[key]
        parts = [data[: len(data) // 2], data[len(data) // 2:]] if split else [data]
        if index == 0 and default is None:
            out += b"".join(chunk(b"IDAT", p) for p in parts)
            continue
        for p in parts:
            out += chunk(b"fdAT", struct.pack(">I", seq) + p)
            seq += 1
    return out + chunk(b"IEND", b"")


def still(data):
    """The same PNG without acTL, fcTL and fdAT: what a reader without animation sees."""
    out, pos = data[:8], 8
    while pos < len(data):
        length = struct.unpack(">I", data[pos:pos + 4])[0]
        kind = data[pos + 4:pos + 8]
        if kind not in (b"acTL", b"fcTL", b"fdAT"):
            out += data[pos:pos + 12 + length]
        pos += 12 + length
    return out


def fill(w, h, value):
    return [[value] * w for _ in range(h)]


def draw(pixels, x0, y0, x1, y1, value):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            pixels[y][x] = value
    return pixels


BLACK, WHITE, CLEAR = (0, 0, 0, 255), (255, 255, 255, 255), (0, 0, 0, 0)
GREY, RED = (60, 60, 60, 255), (220, 30, 30, 255)


def frame(x, y, pixels, dispose=NONE, blend=SOURCE, **more):
    return dict(x=x, y=y, pixels=pixels, dispose=dispose, blend=blend, **more)


def holed(w, h, value, hole=CLEAR):
    return draw(fill(w, h, value), 1, 1, 1, 1, hole)


def every_op():
    """Every dispose and blend operation on a 16 x 12 canvas, the default image frame 0."""
    square = draw(fill(16, 12, CLEAR), 0, 0, 5, 5, BLACK)
    bar = fill(6, 4, BLACK)
    greys = draw(fill(5, 3, GREY), 2, 1, 2, 1, CLEAR)
    return [
        frame(0, 0, square),
        frame(3, 3, bar, BACKGROUND, OVER),
        frame(0, 0, holed(4, 4, BLACK), PREVIOUS, OVER),
        frame(10, 8, greys, NONE, SOURCE),  # its clear pixel clears what was under it
        frame(2, 7, holed(4, 4, RED), BACKGROUND, SOURCE),
        frame(13, 10, holed(3, 2, BLACK, WHITE), NONE, OVER, filters=(0, 1)),
        frame(1, 1, fill(2, 2, WHITE), NONE, OVER),
    ]


def cases():
    ops = every_op()
    first_previous = [dict(ops[0], dispose=PREVIOUS)] + ops[1:3]
    background = draw(fill(16, 12, CLEAR), 4, 4, 12, 8, RED)
    not_in_animation = [frame(0, 0, draw(fill(16, 12, WHITE), 0, 0, 3, 11, BLACK), NONE, SOURCE)] + ops[1:]
    # A palette of 4-bit indices: 0 clear (what a cleared canvas holds), 1 black, 2 white, 3 red.
    palette = [(0, 0, 0), (0, 0, 0), (255, 255, 255), (220, 30, 30)]
    pal_frames = [
        frame(0, 0, draw(fill(13, 9, 0), 1, 1, 6, 5, 1)),
        frame(5, 3, draw(fill(5, 5, 3), 1, 1, 3, 3, 0), BACKGROUND, OVER),
        frame(2, 2, draw(fill(7, 3, 2), 0, 1, 6, 1, 0), PREVIOUS, SOURCE),
        frame(8, 6, fill(5, 3, 1), NONE, OVER),
    ]
    deep = lambda v: tuple(c * 257 for c in v)
    deep_frames = [
        frame(0, 0, draw(fill(10, 10, deep(CLEAR)), 0, 0, 4, 9, (0x1000, 0x2000, 0x3000, 0xFFFF))),
        frame(3, 2, draw(fill(6, 5, (0xF000, 0xF100, 0xF200, 0xFFFF)), 2, 2, 3, 3, (0, 0, 0, 0)), BACKGROUND, OVER),
        frame(1, 6, fill(8, 3, (0x7000, 0x7100, 0x7200, 0xFFFF)), NONE, OVER),
    ]
    return {
        # name: (canvas, depth, colour type, frames, extra arguments)
        "every-op": ((16, 12), 8, 6, ops, {}),
        "every-op-interlaced": ((16, 12), 8, 6, ops, dict(interlace=1)),
        "first-previous": ((16, 12), 8, 6, first_previous, {}),
        "split-data": ((16, 12), 8, 6, ops, dict(split=True)),
        "default-not-a-frame": ((16, 12), 8, 6, not_in_animation, dict(default=fill(16, 12, BLACK))),
        "palette-trns": ((13, 9), 4, 3, pal_frames, dict(palette=palette, trns=bytes([0]))),
        "sixteen-bit": ((10, 10), 16, 6, deep_frames, {}),
        "one-frame": ((16, 12), 8, 6, [frame(0, 0, background)], {}),
    }


def write_case(name, directory):
    from PIL import Image

    (width, height), depth, ctype, frames, extra = cases()[name]
    data = apng(width, height, depth, ctype, frames, **extra)
    path = f"{directory}/{name}.png"
    with open(path, "wb") as f:
        f.write(data)
    with open(f"{directory}/{name}-still.png", "wb") as f:
        f.write(still(data))
    # Pillow reads no interlaced frame past the first: it reads the same frames uninterlaced.
    if extra.get("interlace"):
        path = f"{directory}/{name}-uninterlaced.png"
        with open(path, "wb") as f:
            f.write(apng(width, height, depth, ctype, frames, **dict(extra, interlace=0)))
    im = Image.open(path)
    # Pillow counts a default image that is no frame of the animation as its frame 0.
    skip = 1 if im.info.get("default_image") else 0
    for k in range(skip, im.n_frames):
        im.seek(k)
        im.convert("RGBA").save(f"{directory}/{name}_{k - skip}.png")
    print(f"{width}x{height} {im.n_frames - skip}")


def hostile(name):
    black = [frame(0, 0, fill(8, 8, 1))]
    tiny = lambda n: [frame(0, 0, fill(1, 1, 1))] * n
    grey = lambda frames, **extra: apng(8, 8, 1, 0, frames, **extra)
    if name == "declared-10001":
        return grey(black, declared=10001)
    if name == "present-10001":
        return grey(black + tiny(10000), declared=3)
    if name == "ten-thousand":
        return grey(black + tiny(9999))
    if name == "outside":
        return grey(black + [frame(5, 5, fill(4, 4, 0))])
    if name == "far-outside":
        data = grey(black + [frame(1, 1, fill(2, 2, 0))])
        return patch_fctl(data, 1, x=0xFFFFFFFF)
    if name == "zero-size":
        return patch_fctl(grey(black + [frame(1, 1, fill(2, 2, 0))]), 1, w=0)
    if name == "out-of-order":
        data = grey(black + [frame(1, 1, fill(2, 2, 0)), frame(2, 2, fill(2, 2, 0))])
        return patch_fctl(data, 2, seq=5)
    if name == "fdat-without-fctl":
        out = SIGNATURE + chunk(b"IHDR", struct.pack(">IIBBBBB", 8, 8, 1, 0, 0, 0, 0))
        out += chunk(b"acTL", struct.pack(">II", 1, 0))
        out += chunk(b"IDAT", image_data(fill(8, 8, 1), 1, 0, 0))
        out += chunk(b"fdAT", struct.pack(">I", 0) + image_data(fill(8, 8, 0), 1, 0, 0))
        return out + chunk(b"IEND", b"")
    if name == "huge-canvas":
        return apng(20000, 20000, 1, 0, [frame(0, 0, fill(1, 1, 0))], default=[[0]])
    if name == "large-canvas":
        return apng(4000, 4000, 1, 0, tiny(20), default=[[0]])  # never read: no frame
    if name == "kept":
        return apng(1000, 1000, 1, 0, tiny(70), default=[[0]])
    if name == "many-large":  # 32 full frames of 1000 x 999, within the frame limits
        bars = [[[(x // 8 + y // 8 + k) & 1 for x in range(1000)] for y in range(999)] for k in (0, 1)]
        return apng(1000, 999, 1, 0, [frame(0, 0, bars[k % 2]) for k in range(32)])
    if name == "fewer-than-declared":
        return grey(black + tiny(1), declared=3)
    if name == "bad-frame-data":
        data = grey(black + [frame(1, 1, fill(2, 2, 0))])
        pos = data.index(b"fdAT") - 4
        length = struct.unpack(">I", data[pos:pos + 4])[0]
        body = data[pos + 8:pos + 12] + b"\x00" * (length - 4)  # a zlib stream of zeros
        return data[:pos] + chunk(b"fdAT", body) + data[pos + 12 + length:]
    if name == "bad-crc":
        data = bytearray(grey(black + [frame(1, 1, fill(2, 2, 0))]))
        data[data.index(b"fdAT") + 6] ^= 1
        return bytes(data)
    if name == "bad-dispose":
        return patch_fctl(grey(black + [frame(1, 1, fill(2, 2, 0))]), 1, dispose=3)
    raise SystemExit(f"no hostile file {name}")


def patch_fctl(data, index, **fields):
    """The index-th fcTL chunk with some fields replaced (CRC made right again)."""
    pos = -1
    for _ in range(index + 1):
        pos = data.index(b"fcTL", pos + 1)
    body = list(struct.unpack(">IIIIIHHBB", data[pos + 4:pos + 30]))
    names = ["seq", "w", "h", "x", "y", "num", "den", "dispose", "blend"]
    for key, value in fields.items():
        body[names.index(key)] = value
    return data[:pos - 4] + chunk(b"fcTL", struct.pack(">IIIIIHHBB", *body)) + data[pos + 34:]


if __name__ == "__main__":
    if sys.argv[1] == "cases":
        print(" ".join(cases()))
    elif sys.argv[1] == "case":
        write_case(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "write":
        (width, height), depth, ctype, frames, extra = cases()[sys.argv[2]]
        with open(sys.argv[3], "wb") as f:
            f.write(apng(width, height, depth, ctype, frames, **extra))
    else:
        with open(sys.argv[3], "wb") as f:
            f.write(hostile(sys.argv[2]))
