#pragma once
// Which characters a font conversion takes: ranges, literal text and the
// characters used in UTF-8 files, joined into one ascending set.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace bitloom {

using CharSet = std::set<char32_t>;

// The most characters one conversion may take: enough for every CJK block
// of a font, small enough that a typo cannot ask for a billion glyphs.
inline constexpr size_t kMaxFontChars = 70000;

// Codes written with another character's glyph: code -> character.
using CharRemap = std::map<char32_t, char32_t>;

// Adds one --chars value to set. A value is either "text:" followed by
// literal UTF-8 characters, or a comma-separated list of numbers and ranges:
// "32-126", "0x400-0x4FF", "U+20AC", "65"; "!" before a number or range
// takes those characters out of the set again (and out of remap), and
// "0x80=U+20AC" adds the code 0x80 drawn with U+20AC's glyph (only with a
// remap to note it in). Empty on success, else why not.
std::string AddCharSpec(std::string_view spec, CharSet& set, CharRemap* remap = nullptr);

// Adds every character of a UTF-8 text except the control characters (below
// 32, and 127 to 159) and a leading byte-order mark. Empty on success, else
// where the text is not UTF-8.
std::string AddCharsOfText(std::string_view utf8, CharSet& set);

// Decodes strict UTF-8 (no overlongs, surrogates or values past U+10FFFF).
// False at the first malformed sequence; at is then its byte offset.
bool DecodeUtf8(std::string_view utf8, std::u32string& out, size_t& at);
std::string EncodeUtf8(char32_t c);

// "U+0041", four hex digits at least.
std::string CodePointName(char32_t c);

}  // namespace bitloom
