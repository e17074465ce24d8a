#!/usr/bin/env python3
"""Loads a MicroPython font module and draws each character the way
writer.py-style code does (get_ch, then the bitmap pixel by pixel into a
framebuf), printing what each draws in font_dump's form: pixels relative to
the pen position on the baseline; with --cell, each whole cell as
font_dump --cell prints it.
Usage: walk_micropython.py MODULE.py CODES_FILE [--cell] (codes as U+XXXX
starting lines)"""
import importlib.util
import sys


class FrameBuffer:
    """The part of MicroPython's framebuf.FrameBuffer the drawing code uses."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = bytearray(width * height)

    def pixel(self, x, y, c=None):
        if 0 <= x < self.width and 0 <= y < self.height:
            if c is None:
                return self.pixels[y * self.width + x]
            self.pixels[y * self.width + x] = c


spec = importlib.util.spec_from_file_location('font', sys.argv[1])
font = importlib.util.module_from_spec(spec)
spec.loader.exec_module(font)
assert font.hmap() and not font.reverse()
codes = [int(line.split()[0][2:], 16) for line in open(sys.argv[2]) if line.startswith('U+')]
for code in codes:
    glyph, height, width = font.get_ch(chr(code))
    assert height == font.height() and width <= font.max_width()
    fb = FrameBuffer(width, height)
    row_bytes = (width + 7) // 8
    for y in range(height):
        for x in range(width):
            if glyph[y * row_bytes + x // 8] & (0x80 >> (x % 8)):
                fb.pixel(x, y, 1)
    if sys.argv[3:] == ['--cell']:
        print('U+%04X' % code)
        for y in range(height):
            print(''.join('#' if fb.pixel(x, y) else '.' for x in range(width)))
        continue
    ink = [(x, y) for y in range(height) for x in range(width) if fb.pixel(x, y)]
    line = 'U+%04X advance %d' % (code, width)
    if not ink:
        print(line + ' blank')
        continue
    x0, x1 = min(x for x, _ in ink), max(x for x, _ in ink)
    y0, y1 = min(y for _, y in ink), max(y for _, y in ink)
    print(line + ' at %d,%d' % (x0, y0 - font.baseline()))
    for y in range(y0, y1 + 1):
        print(''.join('#' if fb.pixel(x, y) else '.' for x in range(x0, x1 + 1)))
