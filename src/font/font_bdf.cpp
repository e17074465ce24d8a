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

// Measures all glyphs first, since the header lines need the common box, spacing and average
// width, and only then writes the glyphs one by one.
FontText WriteBdf(const GlyphFont& font, const std::string& name) {
    // The calls of front() and the division by the glyph count below rely on this.
    if (font.glyphs.empty()) return Refuse("bdf: no glyphs to write");
    // The smallest box around all glyphs that have width, in pixels from the baseline origin. The
    // extreme start values make the first such glyph set all four sides; if left is still INT_MAX
    // afterwards, there was none and the box becomes all zero.
    int left = INT_MAX, right = INT_MIN, bottom = INT_MAX, top = INT_MIN;
    for (const Glyph& g : font.glyphs)
        if (g.bits.width > 0) {
            left = std::min(left, g.left), right = std::max(right, g.left + g.bits.width);
            bottom = std::min(bottom, Bottom(g)), top = std::max(top, g.top);
        }
    if (left == INT_MAX) left = right = bottom = top = 0;
    // At least 1, because SWIDTH divides by it.
    const int px = std::max(font.pixelSize, 1);
    int ascent = font.ascent, descent = font.descent;
    // For cell fonts the first glyph's box replaces the font's own metrics: a top of 12 and a
    // height of 16 give ascent 12 and descent 4. This has to come before the spacing test below,
    // which compares the ink with both values.
    if (font.box == GlyphBox::Cell && !font.glyphs.empty()) {
        ascent = font.glyphs.front().top;
        descent = font.glyphs.front().bits.height - ascent;
    }
    // Spacing as the X11 font names mean it: C when every glyph has one
    // advance and keeps its ink within that cell, M for one advance alone.
    bool oneAdvance = true, inCells = true;
    long advances = 0;
    for (const Glyph& g : font.glyphs) {
        oneAdvance = oneAdvance && g.advance == font.glyphs.front().advance;
        // Glyphs without ink cannot leave the cell, so they have no say here.
        if (g.bits.width > 0 && g.bits.height > 0)
            inCells = inCells && g.left >= 0 && g.left + g.bits.width <= g.advance && g.top <= ascent &&
                      Bottom(g) >= -descent;
        advances += g.advance;
    }
    const std::string spacing = !oneAdvance ? "P" : inCells ? "C" : "M";
    // Tenths of a pixel, as AVERAGE_WIDTH counts.
    const long averageWidth = (advances * 10 + static_cast<long>(font.glyphs.size()) / 2) / static_cast<long>(font.glyphs.size());
    const std::string weight = font.bold ? "Bold" : "Medium", slant = font.italic ? "I" : "R";
    const std::string foundry = font.foundry.empty() ? "Bitloom" : font.foundry;
    // The fallback is the default character only where its glyph is written.
    const bool hasDefault = font.defaultChar &&
        std::any_of(font.glyphs.begin(), font.glyphs.end(), [&](const Glyph& g) { return g.code == font.defaultChar; });
    // A quote inside a BDF string is written twice: 6" tall becomes "6"" tall".
    auto quoted = [](const std::string& text) {
        std::string q = "\"";
        for (char c : text) q += c == '"' ? std::string("\"\"") : std::string(1, c);
        return q + "\"";
    };
    std::string copyright;
    // A property is a single line, so the notice's lines are joined with spaces here; the COMMENT
    // lines keep them apart.
    for (const std::string& line : font.notice) copyright += (copyright.empty() ? "" : " ") + line;
    std::string family = name;
    std::string t;
    t += "STARTFONT 2.1\n";
    for (const std::string& line : font.notice) t += "COMMENT " + line + "\n";
    // The size in tenths of a point is ten times the pixel size, because at 72 dots per inch a
    // pixel is a point: 16 pixels give 160.
    t += "FONT -" + foundry + "-" + family + "-" + weight + "-" + slant + "-Normal--" + std::to_string(px) + "-" +
         std::to_string(px * 10) + "-72-72-" + spacing + "-" + std::to_string(averageWidth) + "-ISO10646-1\n";
    t += "SIZE " + std::to_string(px) + " 72 72\n";
    // Width, height, then the lower left corner: left -1, right 8, bottom -3 and top 12 give "9 15
    // -1 -3".
    t += "FONTBOUNDINGBOX " + std::to_string(right - left) + " " + std::to_string(top - bottom) + " " +
         std::to_string(left) + " " + std::to_string(bottom) + "\n";
    // Collected apart from t because STARTPROPERTIES must state the count before the first
    // property, and some are optional. Adding each line through property() keeps the count right.
    std::string properties;
    int count = 0;
    auto property = [&](const std::string& line) { properties += line + "\n", ++count; };
    if (!font.foundry.empty()) property("FOUNDRY " + quoted(font.foundry));
    property("FAMILY_NAME " + quoted(family));
    property("WEIGHT_NAME " + quoted(weight));
    property("SLANT " + quoted(slant));
    property("PIXEL_SIZE " + std::to_string(px));
    property("POINT_SIZE " + std::to_string(px * 10));
    property("RESOLUTION_X 72");
    property("RESOLUTION_Y 72");
    property("SPACING " + quoted(spacing));
    property("AVERAGE_WIDTH " + std::to_string(averageWidth));
    property("FONT_ASCENT " + std::to_string(ascent));
    property("FONT_DESCENT " + std::to_string(descent));
    property("CHARSET_REGISTRY \"ISO10646\"");  // the codes are Unicode
    property("CHARSET_ENCODING \"1\"");
    if (hasDefault) property("DEFAULT_CHAR " + std::to_string(static_cast<unsigned>(font.defaultChar)));
    if (!copyright.empty()) property("COPYRIGHT " + quoted(copyright));
    t += "STARTPROPERTIES " + std::to_string(count) + "\n" + properties;
    t += "ENDPROPERTIES\n";
    t += "CHARS " + std::to_string(font.glyphs.size()) + "\n";
    for (const Glyph& g : font.glyphs) {
        char head[64];
        std::snprintf(head, sizeof head, "STARTCHAR uni%04X\n", static_cast<unsigned>(g.code));
        t += head;
        t += "ENCODING " + std::to_string(static_cast<unsigned>(g.code)) + "\n";
        // The advance in thousandths of the em, rounded to nearest: 8 pixels at size 16 give (8000
        // + 8) / 16 = 500.
        t += "SWIDTH " + std::to_string((g.advance * 1000 + px / 2) / px) + " 0\n";
        t += "DWIDTH " + std::to_string(g.advance) + " 0\n";
        t += "BBX " + std::to_string(g.bits.width) + " " + std::to_string(g.bits.height) + " " +
             std::to_string(g.bits.width ? g.left : 0) + " " + std::to_string(g.bits.width ? Bottom(g) : 0) + "\n";
        t += "BITMAP\n";
        // Each row is padded to whole bytes, so a width of 10 takes two.
        const int rowBytes = (g.bits.width + 7) / 8;
        for (int y = 0; y < g.bits.height; ++y) {
            for (int b = 0; b < rowBytes; ++b) {
                unsigned byte = 0;
                for (int k = 0; k < 8; ++k) {
                    const int x = b * 8 + k;
                    // The leftmost pixel goes to the highest bit. The width test comes first, so
                    // At is not asked for the padding columns, which stay 0: a full row of 10
                    // pixels reads FFC0.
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
