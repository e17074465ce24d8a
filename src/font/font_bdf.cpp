// BDF 2.1.
#include "font_formats.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "char_set.h"
#include "element_text.h"
#include "font_writing.h"
#include "listing_layout.h"

namespace bitloom {

FontText WriteBdf(const GlyphFont& font, const std::string& name) {
    if (font.glyphs.empty()) return Refuse("bdf: no glyphs to write");
    int left = INT_MAX, right = INT_MIN, bottom = INT_MAX, top = INT_MIN;
    for (const Glyph& g : font.glyphs)
        if (g.bits.width > 0) {
            left = std::min(left, g.left), right = std::max(right, g.left + g.bits.width);
            bottom = std::min(bottom, Bottom(g)), top = std::max(top, g.top);
        }
    if (left == INT_MAX) left = right = bottom = top = 0;
    const int px = std::max(font.pixelSize, 1);
    const std::string spacing = font.box == GlyphBox::Proportional ? "P" : "C";
    int ascent = font.ascent, descent = font.descent;
    if (font.box == GlyphBox::Cell && !font.glyphs.empty()) {
        ascent = font.glyphs.front().top;
        descent = font.glyphs.front().bits.height - ascent;
    }
    std::string family = name;
    std::string t;
    t += "STARTFONT 2.1\n";
    t += "FONT -Bitloom-" + family + "-Medium-R-Normal--" + std::to_string(px) + "-" + std::to_string(px * 10) +
         "-72-72-" + spacing + "-0-ISO10646-1\n";
    t += "SIZE " + std::to_string(px) + " 72 72\n";
    t += "FONTBOUNDINGBOX " + std::to_string(right - left) + " " + std::to_string(top - bottom) + " " +
         std::to_string(left) + " " + std::to_string(bottom) + "\n";
    t += "STARTPROPERTIES " + std::to_string(font.defaultChar ? 11 : 10) + "\n";
    t += "FAMILY_NAME \"" + family + "\"\n";
    t += "PIXEL_SIZE " + std::to_string(px) + "\n";
    t += "POINT_SIZE " + std::to_string(px * 10) + "\n";
    t += "RESOLUTION_X 72\nRESOLUTION_Y 72\n";
    t += "SPACING \"" + spacing + "\"\n";
    t += "FONT_ASCENT " + std::to_string(ascent) + "\n";
    t += "FONT_DESCENT " + std::to_string(descent) + "\n";
    t += "CHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\n";  // the codes are Unicode
    if (font.defaultChar) t += "DEFAULT_CHAR " + std::to_string(static_cast<unsigned>(font.defaultChar)) + "\n";
    t += "ENDPROPERTIES\n";
    t += "CHARS " + std::to_string(font.glyphs.size()) + "\n";
    for (const Glyph& g : font.glyphs) {
        char head[64];
        std::snprintf(head, sizeof head, "STARTCHAR uni%04X\n", static_cast<unsigned>(g.code));
        t += head;
        t += "ENCODING " + std::to_string(static_cast<unsigned>(g.code)) + "\n";
        t += "SWIDTH " + std::to_string((g.advance * 1000 + px / 2) / px) + " 0\n";
        t += "DWIDTH " + std::to_string(g.advance) + " 0\n";
        t += "BBX " + std::to_string(g.bits.width) + " " + std::to_string(g.bits.height) + " " +
             std::to_string(g.bits.width ? g.left : 0) + " " + std::to_string(g.bits.width ? Bottom(g) : 0) + "\n";
        t += "BITMAP\n";
        const int rowBytes = (g.bits.width + 7) / 8;
        for (int y = 0; y < g.bits.height; ++y) {
            for (int b = 0; b < rowBytes; ++b) {
                unsigned byte = 0;
                for (int k = 0; k < 8; ++k) {
                    const int x = b * 8 + k;
                    if (x < g.bits.width && g.bits.At(x, y)) byte |= 0x80u >> k;
                }
                char hex[4];
                std::snprintf(hex, sizeof hex, "%02X", byte);
                t += hex;
            }
            t += "\n";
        }
        t += "ENDCHAR\n";
    }
    t += "ENDFONT\n";
    return t;
}

}  // namespace bitloom
