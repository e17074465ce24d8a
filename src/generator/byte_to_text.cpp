/*
 * Writes a byte in a chosen radix and notation, and keeps the selected notation valid when the
 * radix changes. A notation is its position in the list from NotationEntries, and ByteToText tests
 * for those same positions, so the lists and the tests must change together.
 */
#include "byte_to_text.h"

namespace bitloom {

const std::vector<std::string>& NotationEntries(int radix) {
    static const std::vector<std::string> binary{"%01010101", "01010101b", "0b01010101"};
    static const std::vector<std::string> hexadecimal{"$FF", "0FFh", "0xFF"};
    static const std::vector<std::string> decimal{"123"};
    static const std::vector<std::string> none;
    switch (radix) {
        case kRadixBinary: return binary;
        case kRadixHexadecimal: return hexadecimal;
        case kRadixDecimal: return decimal;
        default: return none;
    }
}

std::string ByteToText(int16_t intByte, int radix, int notation) {
    const int v = intByte;
    switch (radix) {
        case kRadixBinary: {
            std::string digits;
            for (int n = 7; n >= 0; --n) digits.push_back((v & (1 << n)) ? '1' : '0');
            if (notation == 0) return "%" + digits;
            if (notation == 1) return digits + "b";
            if (notation == 2) return "0b" + digits;
            // A notation outside the list, such as -1, gives the bare digits.
            return digits;
        }
        case kRadixHexadecimal: {
            static const char kHex[] = "0123456789ABCDEF";
            // Both digits are masked out of the value, so 10 gives "0A" with its leading zero
            // kept.
            std::string digits{kHex[(v >> 4) & 0xF], kHex[v & 0xF]};
            if (notation == 0) return "$" + digits;
            // Bytes whose first digit is 9A..9F or a letter get a leading 0;
            // the bound is 153 (0x99), which assemblers accept either way.
            if (notation == 1) return (v > 153 ? "0" : "") + digits + "h";
            if (notation == 2) return "0x" + digits;
            return digits;
        }
        case kRadixDecimal:
            return std::to_string(v);
        default:
            return {};
    }
}

NotationRefill RefillNotation(int oldIndex, int radix) {
    NotationRefill refill;
    refill.entries = NotationEntries(radix);
    // An unknown radix has an empty list, so last is -1 and nothing is selected. Going from binary
    // index 2 to decimal lowers the index to 0.
    const int last = static_cast<int>(refill.entries.size()) - 1;
    refill.index = oldIndex > last ? last : oldIndex;
    return refill;
}

}  // namespace bitloom
