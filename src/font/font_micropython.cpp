// A MicroPython font module with the interface writer.py-style drawing code
// loads: height(), baseline(), max_width(), hmap(), reverse(), monospaced(),
// min_ch(), max_ch() and get_ch(ch) -> (bitmap, height, width).
#include "font_formats.h"

#include <algorithm>
#include <cstdio>

#include "char_set.h"
#include "font_writing.h"

namespace bitloom {
namespace {

// Bytes as a Python bytes literal, sixteen to a line.
std::string PyBytes(const ByteString& bytes, const std::string& end) {
    // Each byte is written as a \x escape, so quotes, backslashes and line ends in the data need
    // no care of their own. The lines are separate literals that Python joins only inside
    // brackets, which the caller has to write around them.
    std::string text;
    for (size_t i = 0; i < bytes.size(); i += 16) {
        text += "    b'";
        for (size_t j = i; j < std::min(bytes.size(), i + 16); ++j) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", bytes[j]);
            text += hex;
        }
        text += "'" + end;
    }
    return text;
}

}  // namespace

// Builds two byte strings, the cells and an index of 7-byte records, then writes them with the
// Python functions that read them. The glyphs must be in ascending code order: _find searches by
// halves, and min_ch and max_ch are taken from the first and last glyph.
FontText WriteMicroPythonFont(const GlyphFont& font, const std::string& name, const std::string& end) {
    if (font.glyphs.empty()) return Refuse("micropython: no glyphs to write");
    // Each glyph is a bitmap of the line's height and its advance's width,
    // rows of whole bytes, the leftmost pixel in the top bit (hmap, not
    // reversed); ink beyond the advance is cut, as the module's callers
    // advance by the width alone.
    const int ascent = std::max(font.ascent, 0), height = std::max(font.ascent + font.descent, 1);
    ByteString bitmaps, index;
    int maxWidth = 0;
    bool mono = true;
    for (const Glyph& g : font.glyphs) {
        // A zero or negative advance still gets one column, so no cell is empty.
        const int width = std::max(g.advance, 1);
        // The width has a single byte in the index record.
        if (width > 255)
            return Refuse("micropython: " + CodePointName(g.code) + " is " + std::to_string(width) +
                          " pixels wide, more than the module's 255; " + Smaller(font));
        if (bitmaps.size() > 0xFFFFFF) return Refuse("micropython: the bitmaps pass 16 MB; choose fewer characters");
        maxWidth = std::max(maxWidth, width);
        // Compared with the first glyph's width under the same minimum of 1, so advances of 0 and
        // 1 count as equal.
        mono = mono && width == std::max(font.glyphs.front().advance, 1);
        // Low byte first: U+20AC goes out as AC 20 00. Three bytes hold any code up to U+10FFFF.
        for (int v : {static_cast<int>(g.code), static_cast<int>(g.code >> 8), static_cast<int>(g.code >> 16)})
            index.push_back(static_cast<uint8_t>(v));
        // Read before the cell is appended, so it is the cell's first byte.
        const size_t offset = bitmaps.size();
        for (size_t v : {offset, offset >> 8, offset >> 16}) index.push_back(static_cast<uint8_t>(v));
        index.push_back(static_cast<uint8_t>(width));
        const int rowBytes = (width + 7) / 8;
        ByteString cell(static_cast<size_t>(rowBytes) * static_cast<size_t>(height), 0);
        for (int y = 0; y < g.bits.height; ++y)
            for (int x = 0; x < g.bits.width; ++x) {
                // Moves a pixel from the glyph's box to the cell, whose row 0 is the top of the
                // line. With an ascent of 10, a glyph with top 7 starts at row 3.
                const int cx = g.left + x, cy = ascent - g.top + y;
                // The bounds also keep the write inside the cell's bytes: a negative left or a top
                // above the ascent would otherwise index before them.
                if (g.bits.At(x, y) && cx >= 0 && cx < width && cy >= 0 && cy < height)
                    cell[static_cast<size_t>(cy * rowBytes + cx / 8)] |= static_cast<uint8_t>(0x80 >> (cx % 8));
            }
        bitmaps.insert(bitmaps.end(), cell.begin(), cell.end());
    }
    // The default character counts only if it has a glyph; otherwise the first glyph stands in. So
    // the second _find in get_ch cannot come back with -1.
    const char32_t fallback =
        font.defaultChar && std::any_of(font.glyphs.begin(), font.glyphs.end(),
                                        [&](const Glyph& g) { return g.code == font.defaultChar; })
            ? font.defaultChar
            : font.glyphs.front().code;
    std::string t;
    t += "# " + name + ": " + (font.family.empty() ? std::string("a font") : font.family) + ", " +
         std::to_string(font.pixelSize) + " pixels per em, " + std::to_string(font.glyphs.size()) +
         " glyphs, a MicroPython font module" + end;
    t += NoticeComment(font, end, "# ");
    t += "# get_ch(ch) gives (bitmap, height, width): rows of whole bytes, the leftmost pixel in the top bit;" + end;
    t += "# a character the font lacks gives " + CodePointName(fallback) + "." + end + end;
    auto function = [&](const std::string& fn, const std::string& value) {
        t += "def " + fn + "():" + end + "    return " + value + end + end;
    };
    function("height", std::to_string(height));
    function("baseline", std::to_string(ascent));
    function("max_width", std::to_string(maxWidth));
    function("hmap", "True");
    function("reverse", "False");
    function("monospaced", mono ? "True" : "False");
    function("min_ch", std::to_string(static_cast<unsigned>(font.glyphs.front().code)));
    function("max_ch", std::to_string(static_cast<unsigned>(font.glyphs.back().code)));
    t += "# Per glyph, in ascending code order: its code (3 bytes), its bitmap's offset (3 bytes), its width;" + end;
    t += "# little-endian." + end;
    t += "_index = (" + end + PyBytes(index, end) + ")" + end + end;
    t += "_bitmaps = memoryview(" + end + PyBytes(bitmaps, end) + ")" + end + end;
    // A half-open search over the records: lo to hi - 1 may still hold the code, and lo == hi
    // means it is absent. The 7 here and the offsets 3 to 6 in get_ch must match the record built
    // above.
    t += "def _find(code):" + end;
    t += "    lo, hi = 0, len(_index) // 7" + end;
    t += "    while lo < hi:" + end;
    t += "        mid = (lo + hi) // 2" + end;
    t += "        at = mid * 7" + end;
    t += "        c = _index[at] | _index[at + 1] << 8 | _index[at + 2] << 16" + end;
    t += "        if c == code:" + end;
    t += "            return at" + end;
    t += "        if c < code:" + end;
    t += "            lo = mid + 1" + end;
    t += "        else:" + end;
    t += "            hi = mid" + end;
    t += "    return -1" + end + end;
    t += "def get_ch(ch):" + end;
    t += "    at = _find(ord(ch))" + end;
    t += "    if at < 0:" + end;
    t += "        at = _find(" + std::to_string(static_cast<unsigned>(fallback)) + ")" + end;
    t += "    offset = _index[at + 3] | _index[at + 4] << 8 | _index[at + 5] << 16" + end;
    t += "    width = _index[at + 6]" + end;
    // The length is not stored but worked out as the cells were sized: width 9 and height 12 take
    // 2 * 12 = 24 bytes. Slicing a memoryview copies no pixels.
    t += "    return _bitmaps[offset:offset + (width + 7) // 8 * " + std::to_string(height) + "], " +
         std::to_string(height) + ", width" + end;
    return t;
}

}  // namespace bitloom
