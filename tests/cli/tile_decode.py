#!/usr/bin/env python3
"""Tiles and map read as each console reads them, written from the consoles'
documentation, not from the converter: the picture they draw, compared with
the picture the test made, and the number of tiles with the fewest a map
could use.

tile_decode.py picture.pgm tiles.bin map.bin TILES MAP BASE UNIQUE
TILES: gb-1bpp, gb-2bpp, nes-chr, nes-chr-1bpp, gba-1bpp, rows-msb
MAP: bytes, gba, sms; UNIQUE: none, exact, flips."""
import sys


def read_pgm(path):
    data = open(path, 'rb').read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    assert fields[0] == b'P5' and fields[3] == b'255'
    w, h = int(fields[1]), int(fields[2])
    pixels = data[at + 1:at + 1 + w * h]
    return w, h, [list(pixels[y * w:(y + 1) * w]) for y in range(h)]


def bits_msb(byte):
    return [(byte >> (7 - i)) & 1 for i in range(8)]


def tile_pixels(kind, b):
    """One tile's 8 x 8 values: darkness 0..3 for two planes, 0/1 for one."""
    if kind in ('gb-1bpp', 'rows-msb'):
        return [bits_msb(b[y]) for y in range(8)], 8
    if kind == 'gba-1bpp':  # leftmost pixel in bit 0
        return [[(b[y] >> x) & 1 for x in range(8)] for y in range(8)], 8
    if kind == 'gb-2bpp':  # per row: the byte of low bits, then of high bits
        return [[lo | hi << 1 for lo, hi in zip(bits_msb(b[2 * y]), bits_msb(b[2 * y + 1]))] for y in range(8)], 16
    if kind in ('nes-chr', 'nes-chr-1bpp'):  # plane 0's eight rows, then plane 1's
        return [[lo | hi << 1 for lo, hi in zip(bits_msb(b[y]), bits_msb(b[8 + y]))] for y in range(8)], 16
    raise SystemExit('unknown tiles ' + kind)


def main():
    pgm, tiles_path, map_path, kind, form, base, unique = sys.argv[1:8]
    base = int(base)
    w, h, grey = read_pgm(pgm)
    two_planes = kind in ('gb-2bpp', 'nes-chr')
    # What each pixel should read as: four greys 0, 85, 170, 255 are darkness
    # 3..0; one plane: dark below half.
    want = [[(3 - g // 85) if two_planes else int(g < 128) for g in row] for row in grey]
    data = open(tiles_path, 'rb').read()
    _, size = tile_pixels(kind, bytes(16))
    if len(data) % size:
        raise SystemExit('tiles: %d bytes, not whole %d-byte tiles' % (len(data), size))
    tiles = [tile_pixels(kind, data[k:k + size])[0] for k in range(0, len(data), size)]
    if kind == 'nes-chr-1bpp' and any(data[k + 8:k + 16] != bytes(8) for k in range(0, len(data), 16)):
        raise SystemExit('nes-chr-1bpp: plane 1 is not zero')
    raw = open(map_path, 'rb').read()
    step = 1 if form == 'bytes' else 2
    entries = [raw[i] if step == 1 else raw[i] | raw[i + 1] << 8 for i in range(0, len(raw), step)]
    columns, rows = w // 8, h // 8
    if len(entries) != columns * rows:
        raise SystemExit('map: %d entries for %d x %d cells' % (len(entries), columns, rows))
    got = [[None] * w for _ in range(h)]
    for k, e in enumerate(entries):
        if form == 'bytes':
            index, hf, vf = e, 0, 0
        elif form == 'gba':  # text background: tile bits 0-9, h flip 10, v flip 11
            index, hf, vf = e & 0x3FF, e >> 10 & 1, e >> 11 & 1
        else:  # SMS name table: tile bits 0-8, h flip 9, v flip 10
            index, hf, vf = e & 0x1FF, e >> 9 & 1, e >> 10 & 1
        t = tiles[index - base]
        for y in range(8):
            for x in range(8):
                got[k // columns * 8 + y][k % columns * 8 + x] = t[7 - y if vf else y][7 - x if hf else x]
    if got != want:
        raise SystemExit('the tiles and map draw another picture')
    # The fewest tiles: every distinct cell, or every cell up to its mirror images.
    cells = []
    for r in range(rows):
        for c in range(columns):
            cells.append(tuple(tuple(want[r * 8 + y][c * 8:c * 8 + 8]) for y in range(8)))
    def forms(cell):
        rows_ = [list(row) for row in cell]
        out = set()
        for hf in (0, 1):
            for vf in (0, 1):
                out.add(tuple(tuple((row[::-1] if hf else row)) for row in (rows_[::-1] if vf else rows_)))
        return min(out)
    fewest = len(cells) if unique == 'none' else len(set(cells)) if unique == 'exact' else len(set(forms(c) for c in cells))
    if len(tiles) != fewest:
        raise SystemExit('%d tiles; %s needs %d' % (len(tiles), unique, fewest))
    print('%d tiles draw the picture' % len(tiles))


main()
