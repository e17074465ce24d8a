#pragma once
// The entries of the window's option lists, in list order, and the values the
// converter accepts for the same options (the entries in lower case). One
// table for both, so a name cannot drift between them.
#include <string>
#include <string_view>
#include <vector>

#include "resolved_options.h"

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

// One row per notation a list offers: a new notation is a value of Notation,
// its text in ByteToText, and a row here. The list entries of "Notation:",
// the window's resolution and the converter's values all come from it.
struct NotationEntry {
    Notation notation;
    Radix radix;         // the "Radix:" entry whose list holds it, in table order
    const char* sample;  // the list entry and the converter's --notation value
    int cRank;           // 0: C does not read it; else its place among those C reads
};
const std::vector<NotationEntry>& NotationTable();
// The sample of a notation; empty for the bare forms and None.
std::string_view NotationSample(Notation notation);

// The converter's value words of the layout and picture options, in the
// order of their enums' values; the option table, the printed command
// line, the presets and the Target window's remembered choice take them here.
const std::vector<std::string>& ByteOrderWords();  // ByteOrder
const std::vector<std::string>& BitOrderWords();  // BitOrder
const std::vector<std::string>& RotationWords();  // Rotation
const std::vector<std::string>& FlipWords();  // Flip
const std::vector<std::string>& DitherWords();  // Dither
const std::vector<std::string>& FitWords();  // FitMode
const std::vector<std::string>& LineEndWords();  // LineEnd
const std::vector<std::string>& PlaneWords();  // PlaneMode
const std::vector<std::string>& MaskInterleaveWords();  // MaskInterleave
const std::vector<std::string>& CImageWords();  // CImage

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
