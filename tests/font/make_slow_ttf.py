#!/usr/bin/env python3
"""A TrueType font made to be slow to draw: one glyph of POINTS points on one
contour with a hinting program of INSTRUCTIONS instructions (a point touched,
then IUP over and over, each a pass over every point), mapped from every
character (a format 13 cmap). Usage: make_slow_ttf.py OUT POINTS INSTRUCTIONS"""
import struct
import sys


def table_checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def sfnt(tables):
    tags = sorted(tables)
    n = len(tags)
    search = 1
    while search * 2 <= n:
        search *= 2
    out = struct.pack(">IHHHH", 0x00010000, n, search * 16, search.bit_length() - 1, n * 16 - search * 16)
    offset = 12 + 16 * n
    body = b""
    for tag in tags:
        data = tables[tag]
        out += struct.pack(">4sIII", tag.encode(), table_checksum(data), offset + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    return out + body


def main():
    path, points, instructions = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    # Point 0 touched on y, then IUP[y] again and again.
    program = bytes([0x00, 0xB0, 0x00, 0x2F]) + bytes([0x30]) * (instructions - 4)
    # Flags: on the curve, x one byte right; the first point also one byte
    # up, the rest at the same y, each flag repeated for up to 256 points.
    flags = bytes([0x01 | 0x02 | 0x04 | 0x10 | 0x20])
    left = points - 1
    while left > 0:
        run = min(left, 256)
        flags += bytes([0x01 | 0x02 | 0x10 | 0x20 | 0x08, run - 1]) if run > 1 else bytes([0x01 | 0x02 | 0x10 | 0x20])
        left -= run
    xs = b"\x01" * points
    ys = b"\x01"
    glyph = struct.pack(">hhhhh", 1, 0, 0, points, 1) + struct.pack(">H", points - 1)
    glyph += struct.pack(">H", len(program)) + program + flags + xs + ys
    glyph += b"\0" * (-len(glyph) % 4)
    glyf = glyph
    loca = struct.pack(">III", 0, 0, len(glyph))  # glyph 0 empty, glyph 1 the slow one
    head = struct.pack(">IIIIHHqqhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0x000B, 1000, 0, 0,
                       0, 0, points, 1, 0, 8, 2, 1, 0)
    hhea = struct.pack(">IhhhHhhhhhhhhhhhH", 0x00010000, 800, -200, 0, 1000, 0, 0, points, 1, 0, 0,
                       0, 0, 0, 0, 0, 2)
    maxp = struct.pack(">IHHHHHHHHHHHHHH", 0x00010000, 2, points, 1, 0, 0, 2, 0, 0, 0, 0, 64,
                       len(program), 0, 0)
    hmtx = struct.pack(">HhHh", 500, 0, 1000, 0)
    # Format 13: every character from U+0000 to U+10FFFF to glyph 1.
    sub = struct.pack(">HHIII", 13, 0, 28, 0, 1) + struct.pack(">III", 0, 0x10FFFF, 1)
    cmap = struct.pack(">HHHHI", 0, 1, 3, 10, 12) + sub
    post = struct.pack(">IIhhIIIII", 0x00030000, 0, 0, 0, 0, 0, 0, 0, 0)
    font = sfnt({"head": head, "hhea": hhea, "maxp": maxp, "hmtx": hmtx, "cmap": cmap, "loca": loca,
                 "glyf": glyf, "post": post})
    with open(path, "wb") as out:
        out.write(font)


main()
