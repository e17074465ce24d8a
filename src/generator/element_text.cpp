#include "element_text.h"

namespace bitloom {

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

}  // namespace bitloom
