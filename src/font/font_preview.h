#pragma once
// A text drawn as a display library will draw the written font: the glyphs
// are read back from the bytes the format writes (the glyph tables through
// their layout, GFXfont's bitmaps and glyph entries, PSF2's glyphs and its
// Unicode table), so a fault in the data shows in the picture.
#include <string>

#include "font_formats.h"
#include "glyph_font.h"

namespace bitloom {

struct FontPreview {
    BitImage image;         // one line of text, 1 dark, with a margin of 2 pixels
    bool readBack = false;  // false: u8g2 and BDF, drawn from the rendered glyphs
    std::string error;      // why the format cannot hold the font (the text then shows nothing)
};

// text drawn with the glyphs of font written in format with options (the
// layout of the glyph tables); characters the font lacks are skipped.
FontPreview PreviewFont(const GlyphFont& font, FontFormat format, const ResolvedOptions& options,
                        const std::u32string& text);

}  // namespace bitloom
