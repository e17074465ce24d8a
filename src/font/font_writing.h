#pragma once
// What the font writers share: a refusal, hex bytes, the comments naming a
// character, C initialiser lines, a glyph's lowest row.
#include <string>

#include "font_formats.h"

namespace bitloom {

FontText Refuse(std::string error);
std::string Hex2(unsigned value);
// A comment naming the character; printable ASCII shows itself, except the
// backslash, which would continue a // comment onto the next line.
std::string CharComment(char32_t c);
// Bytes as C initialiser lines of twelve.
std::string CBytes(const ByteString& bytes, const std::string& end);
int Bottom(const Glyph& g);
// Rows of bits from the top-left, packed continuously, most significant bit
// first, the last byte padded with zeros (GFXfont and LVGL glyph bitmaps).
ByteString PackContinuous(const BitImage& bits);
// The advice for glyphs too large for a format: a smaller cell when the
// cell sets their size, else a smaller size.
std::string Smaller(const GlyphFont& font);
// The font's copyright and licence notice as comment lines (C's "// " by
// default), each safe inside either kind of C comment; empty without a notice.
std::string NoticeComment(const GlyphFont& font, const std::string& end, const std::string& marker = "// ");

}  // namespace bitloom
