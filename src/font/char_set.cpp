/*
 * Turns requests for characters into a CharSet, which sorts them and drops duplicates. AddCharSpec
 * chooses the route by the "text:" prefix: literal text goes through AddCharsOfText and
 * DecodeUtf8, while a list is cut at its commas and each number goes through ParseCodePoint.
 * Errors come back as messages, an empty string meaning success, and characters inserted before a
 * failure stay in the caller's set.
 */
#include "char_set.h"

#include <cctype>
#include <charconv>
#include <cstdio>

namespace bitloom {
namespace {

// A code point written as decimal, 0x hex or U+ hex.
bool ParseCodePoint(std::string_view text, char32_t& c) {
    int base = 10;
    // The length test leaves a bare "0x" in base 10, where parsing stops at the x and the text is
    // refused.
    if (text.size() > 2 && (text.substr(0, 2) == "0x" || text.substr(0, 2) == "0X" || text.substr(0, 2) == "U+" ||
                            text.substr(0, 2) == "u+")) {
        text.remove_prefix(2);
        base = 16;
    }
    unsigned long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // from_chars stops quietly at the first character it cannot use, so the end must be compared
    // too: "65x" yields 65 but is refused.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value > 0x10FFFF) return false;
    c = static_cast<char32_t>(value);
    return true;
}

bool IsControl(char32_t c) { return c < 32 || c == 127; }

std::string TooMany() { return "more than " + std::to_string(kMaxFontChars) + " characters"; }

}  // namespace

std::string CodePointName(char32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

std::string EncodeUtf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // Three bytes carry 4, 6 and 6 bits: U+20AC becomes E2 82 AC.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

bool DecodeUtf8(std::string_view utf8, std::u32string& out, size_t& at) {
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t n = utf8.size();
    for (size_t i = 0; i < n;) {
        // Set before the sequence is examined, so on failure it holds the offset of the lead byte,
        // not of the bad byte within the sequence.
        at = i;
        const unsigned char b = s[i];
        int extra;
        char32_t c, least;
        if (b < 0x80) { out += b; ++i; continue; }
        if ((b & 0xE0) == 0xC0) { extra = 1; c = b & 0x1F; least = 0x80; }
        else if ((b & 0xF0) == 0xE0) { extra = 2; c = b & 0x0F; least = 0x800; }
        else if ((b & 0xF8) == 0xF0) { extra = 3; c = b & 0x07; least = 0x10000; }
        else return false;
        // n - i counts the lead byte as well, so it must exceed extra. With E2 82 at the end of
        // the text, 2 <= 2 fails here before s[i + 2] would be read.
        if (n - i <= static_cast<size_t>(extra)) return false;
        for (int k = 1; k <= extra; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            c = (c << 6) | (s[i + k] & 0x3F);
        }
        // least catches overlong forms: C0 AF decodes to 0x2F, below the 0x80 that two bytes must
        // reach.
        if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        out += c;
        i += extra + 1;
    }
    return true;
}

std::string AddCharsOfText(std::string_view utf8, CharSet& set) {
    std::u32string chars;
    size_t at = 0;
    if (!DecodeUtf8(utf8, chars, at)) return "not UTF-8 at byte " + std::to_string(at);
    for (char32_t c : chars) {
        if (IsControl(c)) continue;
        set.insert(c);
        if (set.size() > kMaxFontChars) return TooMany();
    }
    return {};
}

std::string AddCharSpec(std::string_view spec, CharSet& set) {
    if (spec.substr(0, 5) == "text:") {
        // Not the default set: an empty text is more likely a lost variable.
        if (spec.size() == 5) return "'text:' names no characters (give them after it: text:ABC)";
        const std::string error = AddCharsOfText(spec.substr(5), set);
        return error.empty() ? error : "'" + std::string(spec) + "': " + error;
    }
    // A copy of the full value for the messages, because the loop below cuts items off the front
    // of spec.
    const std::string whole(spec);
    auto bad = [&] {
        return "'" + whole + "' is not a list of characters (32-126, 0x400-0x4FF, U+20AC, 65) or text:CHARACTERS";
    };
    if (spec.empty()) return bad();
    while (true) {
        const size_t comma = spec.find(',');
        const std::string_view item = spec.substr(0, comma);
        // The search starts at the second character, so a leading dash is no range and fails as a
        // number. An empty item, as after the comma in "65,", also gets there and is refused.
        const size_t dash = item.find('-', 1);
        char32_t first, last;
        if (dash == std::string_view::npos) {
            if (!ParseCodePoint(item, first)) return bad();
            last = first;
        } else if (!ParseCodePoint(item.substr(0, dash), first) || !ParseCodePoint(item.substr(dash + 1), last) ||
                   last < first) {
            return bad();
        }
        // Tested before the loop, so "0-0x10FFFF" is turned down without inserting anything. The
        // later size test covers the total over several items.
        if (last - first >= kMaxFontChars) return "'" + whole + "': " + TooMany();
        for (char32_t c = first; c <= last; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF) continue;  // surrogates are no characters
            set.insert(c);
        }
        if (set.size() > kMaxFontChars) return "'" + whole + "': " + TooMany();
        if (comma == std::string_view::npos) break;
        spec.remove_prefix(comma + 1);
    }
    return {};
}

}  // namespace bitloom
