#include <gtest/gtest.h>

#include "element_text.h"
#include "option_names.h"

using namespace bitloom;

TEST(ByteToText, EveryNotation) {
    struct Case { int radix, notation, byte; const char* text; };
    const Case cases[] = {
        {0, 0, 0, "%00000000"}, {0, 1, 0, "00000000b"}, {0, 2, 0, "0b00000000"}, {0, -1, 0, "00000000"},
        {0, 0, 5, "%00000101"}, {0, 1, 85, "01010101b"}, {0, 2, 154, "0b10011010"}, {0, -1, 255, "11111111"},
        {1, 0, 0, "$00"},  {1, 1, 0, "00h"},   {1, 2, 0, "0x00"},   {1, -1, 0, "00"},
        {1, 0, 10, "$0A"}, {1, 1, 15, "0Fh"},  {1, 2, 16, "0x10"},  {1, 1, 153, "99h"},
        {1, 1, 154, "09Ah"}, {1, 1, 159, "09Fh"}, {1, 1, 160, "0A0h"}, {1, 1, 255, "0FFh"},
        {1, 0, 255, "$FF"}, {1, 2, 160, "0xA0"}, {1, -1, 154, "9A"}, {1, 7, 5, "05"},
        {2, 0, 0, "0"}, {2, 0, 5, "5"}, {2, -1, 15, "15"}, {2, 2, 16, "16"}, {2, 0, 154, "154"}, {2, 0, 255, "255"},
        {-1, 0, 5, ""}, {3, 0, 5, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ByteToText(static_cast<int16_t>(c.byte), ResolveNotation(c.radix, c.notation)), c.text)
            << "radix " << c.radix << " notation " << c.notation << " byte " << c.byte;
}

TEST(NotationRefill, SelectionCarriesOverByIndex) {
    struct Case { int oldIndex, radix, newIndex; size_t entries; };
    const Case cases[] = {
        {2, kRadixHexadecimal, 2, 3},  // "0b01010101" -> "0xFF"
        {2, kRadixDecimal, 0, 1},      // "0xFF" -> "123"
        {0, kRadixBinary, 0, 3},       // "123" -> "%01010101"
        {1, kRadixHexadecimal, 1, 3},  // "01010101b" -> "0FFh"
        {-1, kRadixBinary, -1, 3},     // start-up: none selected stays none
        {1, -1, -1, 0},                // no radix: empty list, none selected
    };
    for (const auto& c : cases) {
        NotationRefill refill = RefillNotation(c.oldIndex, c.radix);
        EXPECT_EQ(refill.index, c.newIndex) << c.oldIndex << " -> radix " << c.radix;
        EXPECT_EQ(refill.entries.size(), c.entries);
    }
    EXPECT_EQ(RefillNotation(0, kRadixHexadecimal).entries,
              (std::vector<std::string>{"$FF", "0FFh", "0xFF"}));
}
