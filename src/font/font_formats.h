#pragma once
// Rendered glyphs written for the display libraries and font tools: Adafruit
// GFX's GFXfont, u8g2's font format, BDF, the Linux console's PSF2, and plain
// glyph tables through the converter's layouts.
#include <span>
#include <string>
#include <vector>

#include "glyph_font.h"
#include "result.h"
#include "target_output.h"

namespace bitloom {

// The font formats; GlyphTables: the picture formats' text, one sprite per glyph.
enum class FontFormat { GlyphTables, GfxFont, U8g2, Bdf, Psf2, Lvgl };

// The font formats a font is written in besides the glyph tables, in the
// order the Font window lists them: the value --format takes, the window's
// entry. A new format is its writer (a file of its own), its value of
// FontFormat and its row here, with its case in WriteFont.
struct FontFormatEntry {
    FontFormat format;
    const char* value;  // --format
    const char* name;   // the Font window's "Output:" entry
};
std::span<const FontFormatEntry> FontFormats();

// The written font, or why the format cannot hold it (a usage error).
using FontText = Result<std::string>;

// GFXfont's data as the library reads it: the bitmaps (each glyph's rows
// packed continuously, most significant bit first) and one entry per code
// from first to last; or why the font does not fit its fields.
struct GfxGlyphEntry {
    unsigned bitmapOffset = 0;
    int width = 0, height = 0, xAdvance = 0, xOffset = 0, yOffset = 0;
};
struct GfxFontData {
    ByteString bitmaps;
    std::vector<GfxGlyphEntry> glyphs;
    char32_t first = 0, last = 0;
    int yAdvance = 0;
};
Result<GfxFontData> BuildGfxFont(const GlyphFont& font);

// A C header for Adafruit GFX: NAMEBitmaps, NAMEGlyphs and the GFXfont NAME,
// using the library's GFXglyph and GFXfont types. Codes must be at most 0xFF
// (the library's characters are bytes); characters between the first and
// last that the font lacks get empty glyphs.
FontText WriteGfxFont(const GlyphFont& font, const std::string& name, const std::string& lineEnd);
// LVGL's built-in font format at 1 bit per pixel: glyph id 0 is no glyph,
// then one entry per glyph in code order, each glyph's rows packed
// continuously, most significant bit first; character maps of consecutive
// codes (FORMAT0_TINY) or 16-bit offsets from their first code (SPARSE_TINY).
// ofs_y is the box's bottom above the baseline; adv_w is in sixteenths.
struct LvglGlyphEntry {
    unsigned bitmapIndex = 0;
    int advance = 0, width = 0, height = 0, xOffset = 0, yOffset = 0;
};
struct LvglCharMap {
    char32_t rangeStart = 0;
    unsigned rangeLength = 0, glyphIdStart = 0;
    std::vector<uint16_t> offsets;  // empty: every code of the range, in order
};
struct LvglFontData {
    ByteString bitmaps;
    std::vector<LvglGlyphEntry> glyphs;
    std::vector<LvglCharMap> maps;
};
Result<LvglFontData> BuildLvglFont(const GlyphFont& font);
// A C file for LVGL 8 and 9: the font NAME (an lv_font_t), which the program
// declares with LV_FONT_DECLARE(NAME).
FontText WriteLvglFont(const GlyphFont& font, const std::string& name, const std::string& lineEnd);
// A C array NAME in u8g2's run-length coded font format.
FontText WriteU8g2Font(const GlyphFont& font, const std::string& name, const std::string& lineEnd);
// A BDF 2.1 font (lines end with LF, as BDF readers expect).
FontText WriteBdf(const GlyphFont& font, const std::string& name);
// A PSF2 console font with its Unicode table; every glyph must be one size.
// Characters below 256 stand at their own positions (the rest blank, so
// position 32, which the console erases with, is a space), the others from 256 on.
// The console takes 256 or 512 glyphs of at most 32 rows: a font of more
// than 256 positions is padded to 512, and a larger or taller one refused.
FontText WritePsf2(const GlyphFont& font);
// Each glyph encoded as a sprite by the options (listing: a label NAME_XXXX,
// the code in hex, before each; C: one array), then the glyph table NAME_glyphs:
// for each glyph its width, height, left and top offsets (signed bytes),
// advance, and the offset of its data from the first glyph's (two bytes, low
// first). Binary: the glyphs' data alone.
FontText WriteGlyphTables(const GlyphFont& font, const ResolvedOptions& options, const std::string& name);

// A MicroPython module NAME.py with writer.py's font interface: height(),
// baseline(), max_width(), hmap(), reverse(), monospaced(), min_ch(),
// max_ch() and get_ch(ch) -> (bitmap, height, width), each bitmap the line's
// height by the advance, rows of whole bytes, most significant bit first.
FontText WriteMicroPythonFont(const GlyphFont& font, const std::string& name, const std::string& lineEnd);

// The font in one of the formats (the glyph tables through options' layout;
// the picture format micropython writes the MicroPython module).
FontText WriteFont(const GlyphFont& font, FontFormat format, const ResolvedOptions& options, const std::string& name);

}  // namespace bitloom
