// Adafruit GFX's GFXfont.
#include "font_formats.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "char_set.h"
#include "element_text.h"
#include "font_writing.h"
#include "listing_layout.h"

namespace bitloom {

// Builds one entry for every code from first to last, with glyphs and gaps alike, so that an
// entry's index is its code minus first. The font's glyphs must be in ascending code order: the
// ends of the range are read from the front and back, and the loop walks the glyphs with a single
// cursor.
Result<GfxFontData> BuildGfxFont(const GlyphFont& font) {
    GfxFontData data;
    auto refuse = [](std::string error) { return Error{std::move(error), true}; };  // the options' fault, as Refuse
    if (font.glyphs.empty()) return refuse("gfxfont: no glyphs to write");
    const char32_t first = font.glyphs.front().code, last = font.glyphs.back().code;
    // The library draws through write(uint8_t): a code past 0xFF never
    // reaches its glyph, and first and last are read as bytes.
    if (last > 0xFF) {
        // Finds the lowest code that is too large, for the message. The search cannot come up
        // empty, as the last glyph itself qualifies.
        const auto wide = std::find_if(font.glyphs.begin(), font.glyphs.end(), [](const Glyph& g) { return g.code > 0xFF; });
        return refuse("gfxfont: " + CodePointName(wide->code) +
                      " is past 0xFF, and Adafruit GFX draws 8-bit character codes only; leave it out of --chars, "
                      "place it at a code up to 0xFF (--chars 0x80=" + CodePointName(wide->code) +
                      "), or use --format u8g2 or bdf");
    }
    if (font.lineHeight > 255)
        return refuse("gfxfont: the line height " + std::to_string(font.lineHeight) +
                      " does not fit GFXfont's 8-bit yAdvance (at most 255)");
    data.first = first, data.last = last, data.yAdvance = font.lineHeight;
    size_t next = 0;
    for (char32_t c = first; c <= last; ++c) {
        // The cursor moves on only when the code matches. With glyphs for 65 and 67, code 66 finds
        // 67 waiting, gets no glyph and leaves an entry of zero size and advance.
        const Glyph* g = next < font.glyphs.size() && font.glyphs[next].code == c ? &font.glyphs[next++] : nullptr;
        // Only the start of a glyph's data must fit 16 bits, so the size is tested before the
        // glyph is added; the last glyph's data may run past 65535.
        if (data.bitmaps.size() > 0xFFFF)
            return refuse("gfxfont: the bitmaps pass 65535 bytes at " + CodePointName(c) +
                          ", beyond GFXglyph's 16-bit bitmapOffset; split the characters over several fonts with --chars");
        GfxGlyphEntry entry;
        entry.bitmapOffset = static_cast<unsigned>(data.bitmaps.size());
        if (g) {
            entry.width = g->bits.width, entry.height = g->bits.height, entry.xAdvance = g->advance;
            // top counts upward from the baseline, while the library's y grows downward, hence the
            // sign: a top of 12 becomes yOffset -12.
            entry.xOffset = g->left, entry.yOffset = -g->top;
            const int w = entry.width, h = entry.height, adv = entry.xAdvance, xo = entry.xOffset, yo = entry.yOffset;
            // Names the first field that does not fit, for the message; null when all three do.
            const char* field = w > 255 ? "width" : h > 255 ? "height" : adv > 255 || adv < 0 ? "xAdvance" : nullptr;
            if (field)
                return refuse("gfxfont: " + CodePointName(c) + " does not fit GFXglyph's 8-bit " + field +
                              " (at most 255); " + Smaller(font));
            field = xo < -128 || xo > 127 ? "xOffset" : yo < -128 || yo > 127 ? "yOffset" : nullptr;
            if (field)
                return refuse("gfxfont: " + CodePointName(c) + " does not fit GFXglyph's signed 8-bit " + field +
                              " (-128 to 127); " + Smaller(font));
            // Rows follow each other without padding, but each glyph starts on a new byte, as
            // bitmapOffset counts bytes: 10 by 3 pixels are 30 bits, so 4 bytes.
            const ByteString packed = PackContinuous(g->bits);
            data.bitmaps.insert(data.bitmaps.end(), packed.begin(), packed.end());
        }
        data.glyphs.push_back(entry);
    }
    if (data.bitmaps.empty()) data.bitmaps.push_back(0);  // C has no empty arrays
    return data;
}

// Prints what BuildGfxFont has checked and passes its refusal on unchanged. The two arrays come
// before the GFXfont, which refers to them by name.
FontText WriteGfxFont(const GlyphFont& font, const std::string& name, const std::string& end) {
    const Result<GfxFontData> built = BuildGfxFont(font);
    if (!built) return built.error();
    const GfxFontData& data = *built;
    std::string glyphLines;
    for (size_t i = 0; i < data.glyphs.size(); ++i) {
        const GfxGlyphEntry& e = data.glyphs[i];
        // Entries have no code of their own; position i stands for first + i, gaps included.
        const char32_t c = data.first + static_cast<char32_t>(i);
        char line[96];
        // The line stops after the comment sign so that CharComment can finish it. The last entry
        // gets a space in place of the comma, which keeps the comments aligned.
        std::snprintf(line, sizeof line, "  { %5u, %3d, %3d, %3d, %4d, %4d }%s // ", e.bitmapOffset, e.width, e.height,
                      e.xAdvance, e.xOffset, e.yOffset, c == data.last ? " " : ",");
        glyphLines += line + CharComment(c) + end;
    }
    std::string text;
    text += "// " + name + ": " + (font.family.empty() ? std::string("a font") : font.family) + ", " +
            std::to_string(font.pixelSize) + " pixels per em, " + std::to_string(font.glyphs.size()) +
            " glyphs, for Adafruit GFX" + end;
    text += NoticeComment(font, end);
    text += "const uint8_t " + name + "Bitmaps[] PROGMEM = {" + end + CBytes(data.bitmaps, end) + "};" + end + end;
    text += "const GFXglyph " + name + "Glyphs[] PROGMEM = {" + end + glyphLines + "};" + end + end;
    char tail[96];
    std::snprintf(tail, sizeof tail, "0x%02X, 0x%02X, %d};", static_cast<unsigned>(data.first),
                  static_cast<unsigned>(data.last), data.yAdvance);
    // The casts take away the const of the arrays, since GFXfont's pointers are to non-const data.
    text += "const GFXfont " + name + " PROGMEM = {(uint8_t *)" + name + "Bitmaps, (GFXglyph *)" + name + "Glyphs, " +
            tail + end;
    return text;
}

}  // namespace bitloom
