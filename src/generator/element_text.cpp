/*
 * Spells a byte as text in a chosen notation and keeps the spellings of all 256 byte values ready
 * for lookup. ByteTextsOf runs ByteToText over every byte and notation on its first call, then
 * returns references into that static array, indexed by the notation's numeric value.
 */
#include "element_text.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace bitloom {

// Binary and hex digits come from the low eight bits, but Decimal prints the whole value: 256
// would give 00 in hex and 256 in decimal. For 165 the pieces are 10100101 and A5, so SuffixHex
// gives 0A5h.
std::string ByteToText(int16_t intByte, Notation notation) {
    const int v = intByte;
    std::string binary;
    for (int n = 7; n >= 0; --n) binary.push_back((v & (1 << n)) ? '1' : '0');
    static const char kHex[] = "0123456789ABCDEF";
    const std::string hex{kHex[(v >> 4) & 0xF], kHex[v & 0xF]};
    switch (notation) {
        case Notation::PercentBinary: return "%" + binary;
        case Notation::SuffixBinary: return binary + "b";
        case Notation::PrefixBinary: return "0b" + binary;
        case Notation::BareBinary: return binary;
        case Notation::DollarHex: return "$" + hex;
        // Bytes whose first digit is 9A..9F or a letter get a leading 0;
        // the bound is 153 (0x99), which assemblers accept either way.
        case Notation::SuffixHex: return (v > 153 ? "0" : "") + hex + "h";
        case Notation::PrefixHex: return "0x" + hex;
        case Notation::BareHex: return hex;
        case Notation::Decimal: return std::to_string(v);
        case Notation::None: break;
    }
    return {};
}

const ByteTexts& ByteTextsOf(Notation notation) {
    static const auto tables = [] {
        std::array<ByteTexts, static_cast<size_t>(Notation::None) + 1> all{};
        for (size_t n = 0; n < all.size(); ++n)
            for (int v = 0; v < 256; ++v) {
                const std::string text = ByteToText(static_cast<int16_t>(v), static_cast<Notation>(n));
                ByteTexts::Text& entry = all[n].texts[v];
                // The longest text, 0b and eight digits, is 10 characters, so it fits the 16. No
                // terminator is copied; size marks the end.
                std::memcpy(entry.chars, text.data(), text.size());
                entry.size = static_cast<uint8_t>(text.size());
                all[n].longest = std::max(all[n].longest, text.size());
            }
        return all;
    }();
    return tables[static_cast<size_t>(notation)];
}

}  // namespace bitloom
