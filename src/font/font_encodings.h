#pragma once
// The character sets X11 bitmap fonts declare (CHARSET_REGISTRY and
// CHARSET_ENCODING) other than Unicode, mapped to Unicode, so that a font's
// codes can be asked for by their Unicode characters.
#include <array>
#include <optional>
#include <string_view>

namespace bitloom {

// For each code 0 to 255 of the declared one-byte character set, its Unicode
// character (0 where the set has none); nullopt for a set not known here
// (the two-byte CJK sets, font-specific symbol sets). Case-insensitive.
using ByteCharset = std::array<char32_t, 256>;
std::optional<ByteCharset> ByteCharsetOf(std::string_view registry, std::string_view encoding);

}  // namespace bitloom
