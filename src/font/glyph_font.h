#pragma once
// A font rendered to 1-bit glyphs, as every output format takes it: each
// glyph's bits with its offsets from the pen position on the baseline, and
// the font's own baseline and line height.
#include <string>
#include <vector>

#include "bit_image.h"

namespace bitloom {

enum class GlyphBox { Proportional, Monospace, Cell };

struct Glyph {
    char32_t code = 0;
    BitImage bits;     // the ink box (proportional) or the cell; may be 0 x 0
    int left = 0;      // x of the bits' left column from the pen position
    int top = 0;       // rows of the bits above the baseline (the top row is baseline - top)
    int advance = 0;   // pen advance in pixels
};

struct GlyphFont {
    std::vector<Glyph> glyphs;  // in ascending code order
    int pixelSize = 0;          // pixels per em
    int ascent = 0;             // pixels above the baseline
    int descent = 0;            // pixels below it
    int lineHeight = 0;         // baseline to baseline
    GlyphBox box = GlyphBox::Proportional;
    std::string family;         // the font's family name, may be empty
    char32_t defaultChar = 0;   // the fallback glyph's character, 0 for none
    bool bold = false, italic = false;  // the source font's style
    std::string foundry;        // who made it, may be empty
    // The source's copyright and licence notice, a line each (printable
    // ASCII and UTF-8, no control characters); every format carries it.
    std::vector<std::string> notice;
};

}  // namespace bitloom
