"""The parity test's pictures, made here: PNG of every colour type and depth
(with tRNS, gAMA, iCCP, interlaced), JPEG, GIF, BMP and PNM; their pixels
crowd around the threshold (red + green + blue near 383), where a level
read one step off changes a bit."""
import io, random, struct, zlib

from PIL import Image


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def adam7_rows(rows, width, height, pixel_bits):
    """Interlaced data from whole rows of samples (lists of ints per pixel)."""
    passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
    out = b""
    for x0, y0, dx, dy in passes:
        for y in range(y0, height, dy):
            xs = list(range(x0, width, dx))
            if not xs:
                continue
            out += b"\0" + pack_row([rows[y][x] for x in xs], pixel_bits)
    return out


def pack_row(pixels, pixel_bits):
    """Pixels (tuples of samples) packed at pixel_bits per sample."""
    if pixel_bits >= 8:
        fmt = ">H" if pixel_bits == 16 else ">B"
        return b"".join(struct.pack(fmt, s) for p in pixels for s in p)
    bits, acc, n, out = pixel_bits, 0, 0, bytearray()
    for p in pixels:
        for s in p:
            acc = acc << bits | s
            n += bits
            if n == 8:
                out.append(acc)
                acc, n = 0, 0
    if n:
        out.append(acc << (8 - n))
    return bytes(out)


def png(width, height, colour_type, depth, pixel, extra=b"", palette=None, interlaced=False):
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour_type]
    rows = [[pixel(x, y) for x in range(width)] for y in range(height)]
    if interlaced:
        raw = adam7_rows(rows, width, height, depth)
    else:
        raw = b"".join(b"\0" + pack_row(r, depth) for r in rows)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0,
                                                                 1 if interlaced else 0))
    data += extra
    if palette:
        data += chunk(b"PLTE", b"".join(bytes(c[:3]) for c in palette))
    return data + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def near(rng, depth):
    """A sample near the middle, where the threshold lies."""
    top = (1 << depth) - 1
    mid = top * 127.5 / 255
    return max(0, min(top, int(round(mid + rng.uniform(-3, 3) * top / 255))))


def make(seed=1, width=37, height=21):
    rng = random.Random(seed)
    pics = {}
    w, h = width, height
    for depth in (1, 2, 4, 8, 16):
        pics[f"grey{depth}.png"] = png(w, h, 0, depth, lambda x, y, d=depth: (near(rng, d) if d > 2 else rng.randrange(1 << d),))
    for depth in (8, 16):
        pics[f"rgb{depth}.png"] = png(w, h, 2, depth, lambda x, y, d=depth: tuple(near(rng, d) for _ in range(3)))
        pics[f"greyalpha{depth}.png"] = png(w, h, 4, depth, lambda x, y, d=depth: (near(rng, d), rng.choice((0, (1 << d) - 1, (1 << d) - 2, rng.randrange(1 << d)))))
        pics[f"rgba{depth}.png"] = png(w, h, 6, depth, lambda x, y, d=depth: tuple(near(rng, d) for _ in range(3)) + (rng.choice((0, (1 << d) - 1, rng.randrange(1 << d))),))
    for depth in (1, 2, 4, 8):
        n = 1 << depth
        palette = [(rng.randrange(100, 160), rng.randrange(100, 160), rng.randrange(100, 160)) for _ in range(n)]
        trns = chunk(b"tRNS", bytes(rng.randrange(256) for _ in range(n // 2 + 1)))
        pics[f"palette{depth}.png"] = png(w, h, 3, depth, lambda x, y, n=n: (rng.randrange(n),), palette=palette)
        pics[f"palette{depth}trns.png"] = png(w, h, 3, depth, lambda x, y, n=n: (rng.randrange(n),), palette=palette) \
            .replace(b"IDAT", b"IDAT")  # placeholder, rebuilt below with tRNS after PLTE
        raw = pics[f"palette{depth}trns.png"]
        at = raw.index(b"IDAT") - 4
        pics[f"palette{depth}trns.png"] = raw[:at] + trns + raw[at:]
    key = (127, 128, 128)
    pics["rgbkey.png"] = png(w, h, 2, 8, lambda x, y: key if (x + y) % 3 == 0 else tuple(near(rng, 8) for _ in range(3)),
                             extra=chunk(b"tRNS", struct.pack(">HHH", *key)))
    pics["greykey16.png"] = png(w, h, 0, 16, lambda x, y: (32768,) if x % 2 else (near(rng, 16),),
                                extra=chunk(b"tRNS", struct.pack(">H", 32768)))
    pics["gamma.png"] = png(w, h, 2, 8, lambda x, y: tuple(near(rng, 8) for _ in range(3)),
                            extra=chunk(b"gAMA", struct.pack(">I", 100000)))
    profile = zlib.compress(b"\0" * 128)
    pics["iccp.png"] = png(w, h, 2, 8, lambda x, y: tuple(near(rng, 8) for _ in range(3)),
                           extra=chunk(b"iCCP", b"profile\0\0" + profile))
    pics["interlaced.png"] = png(w, h, 2, 8, lambda x, y: tuple(near(rng, 8) for _ in range(3)), interlaced=True)
    # Translucent and interlaced: the browser decodes them, and a translucent level must come back as it was.
    # Translucent and interlaced: the browser decodes them. Each colour is one
    # that, composited on white, lands near the threshold: a level read one
    # off (premultiplied and back) changes bits.
    def translucent(channels):
        alpha = rng.randrange(128, 255)
        level = lambda: max(0, min(255, round((127.5 * 255 - 255 * (255 - alpha)) / alpha) + rng.randrange(-2, 3)))
        return tuple(level() for _ in range(channels)) + (alpha,)
    pics["interlacedalpha.png"] = png(w, h, 6, 8, lambda x, y: translucent(3), interlaced=True)
    pics["interlacedgreyalpha.png"] = png(w, h, 4, 8, lambda x, y: translucent(1), interlaced=True)
    pics["wide.png"] = png(300, 150, 0, 8, lambda x, y: (near(rng, 8) if (x // 7 + y // 5) % 2 else 255,))

    def pil(mode, fmt, **save):
        image = Image.new(mode, (w, h))
        if mode == "P":
            image.putpalette([rng.randrange(100, 160) for _ in range(3 * 256)])
            image.putdata([rng.randrange(256) for _ in range(w * h)])
        elif mode == "L":
            image.putdata([near(rng, 8) for _ in range(w * h)])
        elif mode == "1":
            image.putdata([rng.choice((0, 255)) for _ in range(w * h)])
        else:
            image.putdata([tuple(near(rng, 8) for _ in range(3)) for _ in range(w * h)])
        out = io.BytesIO()
        image.save(out, fmt, **save)
        return out.getvalue()

    pics["photo.jpg"] = pil("RGB", "JPEG", quality=90)
    pics["grey.jpg"] = pil("L", "JPEG", quality=80)
    pics["progressive.jpg"] = pil("RGB", "JPEG", quality=75, progressive=True, subsampling=2)
    pics["palette.gif"] = pil("P", "GIF")
    pics["transparent.gif"] = pil("P", "GIF", transparency=5)
    pics["rgb.bmp"] = pil("RGB", "BMP")
    pics["palette.bmp"] = pil("P", "BMP")
    pics["mono.bmp"] = pil("1", "BMP")
    grey = bytes(near(rng, 8) for _ in range(w * h))
    pics["grey.pgm"] = b"P5\n%d %d\n255\n" % (w, h) + grey
    pics["colour.ppm"] = b"P6\n# made in the test\n%d %d\n255\n" % (w, h) + bytes(near(rng, 8) for _ in range(3 * w * h))
    pics["bits.pbm"] = b"P4\n%d %d\n" % (w, h) + bytes(rng.randrange(256) for _ in range(((w + 7) // 8) * h))
    pics["ascii.pgm"] = b"P2\n%d %d\n65535\n" % (w, h) + b" ".join(b"%d" % near(rng, 16) for _ in range(w * h))
    return pics
