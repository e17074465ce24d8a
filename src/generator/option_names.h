#pragma once
// The entries of the window's option lists, in list order, and the values the
// converter accepts for the same options (the entries in lower case). One
// table for both, so a name cannot drift between them.
#include <string>
#include <vector>

namespace bitloom {

// Indices of "Radix:".
inline constexpr int kRadixBinary = 0;
inline constexpr int kRadixHexadecimal = 1;
inline constexpr int kRadixDecimal = 2;

const std::vector<std::string>& InvertList();     // "Invert:"
const std::vector<std::string>& PaddingList();    // "Padding:"
const std::vector<std::string>& ByteOrderList();  // "Byte Order:"
const std::vector<std::string>& RleList();        // "RLE:"
const std::vector<std::string>& RadixList();      // "Radix:"
const std::vector<std::string>& RowPrefixList();  // "Row Prefix:"
// The notation entries of a radix index, in list order; empty for any other index.
const std::vector<std::string>& NotationList(int radix);

// A list entry as the converter spells it: "Hexadecimal" -> "hexadecimal".
std::vector<std::string> CommandLineValues(const std::vector<std::string>& entries);

struct NotationRefill {
    std::vector<std::string> entries;  // the new list
    int index = -1;                    // the entry to select, -1 for none
};

// Refill of the notation list when a radix is selected: the old selection
// carries over by index, lowered to the last entry of a shorter list.
NotationRefill RefillNotation(int oldIndex, int radix);

}  // namespace bitloom
