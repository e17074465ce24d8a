"""Draws a text from glyphs printed in the walkers' form (font_dump.cpp),
pen position after pen position, as walk_lvgl_font.c draws it from a font:
the rows from ASCENT above the baseline to DESCENT below it.
Usage: draw_text.py GLYPHS.txt ASCENT DESCENT CODE...  (codes in hex)"""
import sys

glyphs = {}
code = None
for line in open(sys.argv[1]):
    words = line.split()
    if words and words[0].startswith("U+"):
        code = int(words[0][2:], 16)
        at = tuple(map(int, words[4].split(","))) if len(words) > 4 else None
        glyphs[code] = [int(words[2]), at, []]
    elif code is not None and line.strip():
        glyphs[code][2].append(line.rstrip("\n"))

ascent, descent = int(sys.argv[2]), int(sys.argv[3])
ink = set()
x = 0
for word in sys.argv[4:]:
    advance, at, rows = glyphs[int(word, 16)]
    if at:
        for dy, row in enumerate(rows):
            for dx, pixel in enumerate(row):
                if pixel == "#":
                    ink.add((x + at[0] + dx, at[1] + dy))
    x += advance
for y in range(-ascent, descent):
    print("".join("#" if (col, y) in ink else "." for col in range(x)))
