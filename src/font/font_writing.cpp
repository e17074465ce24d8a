/*
 * Builds the pieces of C source the font writers join together, from single hex bytes up to whole
 * array bodies and notice blocks. WriteU8g2Font, for one, puts NoticeComment's lines above its
 * array and CBytes' lines between the braces. The functions share no state.
 */
#include "font_writing.h"

#include <cstdio>

#include "char_set.h"

namespace bitloom {

FontText Refuse(std::string error) { return Error{std::move(error), true}; }

std::string Hex2(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value & 0xFF);
    return text;
}

std::string CharComment(char32_t c) {
    std::string text = CodePointName(c);
    if (c > 32 && c < 127 && c != '\\') text += std::string(" '") + static_cast<char>(c) + "'";
    return text;
}

std::string CBytes(const ByteString& bytes, const std::string& end) {
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i % 12 == 0) text += "  ";
        text += Hex2(bytes[i]);
        // Index 11, 23 and so on end a line, and the last byte takes no comma: 13 bytes give a
        // line of twelve and a line of one.
        text += i + 1 == bytes.size() ? end : (i % 12 == 11 ? "," + end : ", ");
    }
    return text;
}

// Negative when the glyph hangs below the baseline: top 5 with height 7 gives -2.
int Bottom(const Glyph& g) { return g.top - g.bits.height; }

ByteString PackContinuous(const BitImage& bits) {
    ByteString out((bits.bits.size() + 7) / 8, 0);
    for (size_t i = 0; i < bits.bits.size(); ++i)
        if (bits.bits[i]) out[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
    return out;
}

std::string Smaller(const GlyphFont& font) {
    return font.box == GlyphBox::Cell ? "choose a smaller --font-box" : "choose a smaller --font-size";
}

std::string NoticeComment(const GlyphFont& font, const std::string& end, const std::string& marker) {
    std::string text;
    for (std::string line : font.notice) {
        // A comment's end or a line-continuing backslash would let the text out.
        for (size_t at; (at = line.find("*/")) != std::string::npos;) line.replace(at, 2, "* /");
        for (size_t at; (at = line.find("??")) != std::string::npos;) line.replace(at, 2, "? ?");  // trigraphs
        while (!line.empty() && line.back() == '\\') line.pop_back();
        text += marker + line + end;
    }
    return text;
}

}  // namespace bitloom
