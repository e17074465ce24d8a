#pragma once
// Element texts: one data byte in the selected radix and notation, and the
// notation list that each radix offers. Index -1 means "none selected".
#include <cstdint>
#include <string>
#include <vector>

namespace bitloom {

enum Radix : int { kRadixBinary = 0, kRadixHexadecimal = 1, kRadixDecimal = 2 };

inline const std::vector<std::string>& RadixEntries() {
    static const std::vector<std::string> entries{"Binary", "Hexadecimal", "Decimal"};
    return entries;
}

// The notation entries of a radix, in list order; empty for any other index.
const std::vector<std::string>& NotationEntries(int radix);

// The text of byte intByte (0..255) for the radix and notation indices.
std::string ByteToText(int16_t intByte, int radix, int notation);

struct NotationRefill {
    std::vector<std::string> entries;  // the new list
    int index = -1;                    // the entry to select, -1 for none
};

// Refill of the notation list when a radix is selected: the old selection
// carries over by index, lowered to the last entry of a shorter list.
NotationRefill RefillNotation(int oldIndex, int radix);

}  // namespace bitloom
