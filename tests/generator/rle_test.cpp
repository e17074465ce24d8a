/*
 * Checks the run-length coder on fixed examples, truncated input and random data. An item is three
 * bytes, 0x91, value and count, where count 0 means 256; other bytes stand for themselves.
 * RleDecode must undo RleCompress exactly and returns nullopt when the data ends inside an item.
 */
#include <gtest/gtest.h>

#include <random>

#include "rle.h"

using namespace bitloom;

namespace {
using Bytes = std::vector<uint8_t>;
// Parentheses select n copies of v; braces would ask for a two-element list.
Bytes Repeat(size_t n, uint8_t v) { return Bytes(n, v); }
Bytes Cat(Bytes a, const Bytes& b) { a.insert(a.end(), b.begin(), b.end()); return a; }
}  // namespace

TEST(RleCompress, WorkedExamples) {
    struct Case { const char* name; Bytes input, output; };
    // Runs shorter than four stay literal, except 0x91, which needs an item even when single.
    // Longer runs split at 256: 259 leaves three literal zeros, 260 leaves a second item of 4, and
    // 300 escapes leave 44, or 0x2C.
    const Case cases[] = {
        {"empty", {}, {}},
        {"three zeros stay literal", {0, 0, 0}, {0, 0, 0}},
        {"four zeros are a run", {0, 0, 0, 0}, {0x91, 0, 4}},
        {"five zeros", {0, 0, 0, 0, 0}, {0x91, 0, 5}},
        {"short runs", {0x12, 0x12, 0x12, 0x34}, {0x12, 0x12, 0x12, 0x34}},
        {"alternating", {0xAA, 0x55, 0xAA, 0x55}, {0xAA, 0x55, 0xAA, 0x55}},
        {"single escape", {0x91}, {0x91, 0x91, 1}},
        {"two escapes", {0x91, 0x91}, {0x91, 0x91, 2}},
        {"mixed", {0x0F, 0x0F, 0x0F, 0x0F, 0x91, 0x0F}, {0x91, 0x0F, 4, 0x91, 0x91, 1, 0x0F}},
        {"255", Repeat(255, 7), {0x91, 7, 0xFF}},
        {"256", Repeat(256, 0xFF), {0x91, 0xFF, 0}},
        {"257", Repeat(257, 0xFF), {0x91, 0xFF, 0, 0xFF}},
        {"259", Repeat(259, 0), {0x91, 0, 0, 0, 0, 0}},
        {"260", Repeat(260, 0), {0x91, 0, 0, 0x91, 0, 4}},
        {"300 escapes", Repeat(300, 0x91), {0x91, 0x91, 0, 0x91, 0x91, 0x2C}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RleCompress(c.input), c.output) << c.name;
        EXPECT_EQ(RleDecode(c.output), c.input) << c.name;
    }
}

TEST(RleDecode, RejectsATruncatedRunItem) {
    EXPECT_EQ(RleDecode({0x91}), std::nullopt);
    EXPECT_EQ(RleDecode({1, 0x91, 5}), std::nullopt);
    EXPECT_EQ(RleDecode({0x91, 5, 0}), Repeat(256, 5));
}

TEST(RleCompress, SeededRoundTripWithLongRunsAndEscapes) {
    // The fixed seed lets a failure be reproduced.
    std::mt19937 rng(20261215);
    for (int iteration = 0; iteration < 500; ++iteration) {
        Bytes input;
        const int pieces = std::uniform_int_distribution<int>(0, 20)(rng);
        for (int p = 0; p < pieces; ++p) {
            const uint8_t value = (rng() % 4 == 0) ? 0x91 : static_cast<uint8_t>(rng() % 4);
            // Lengths of 0 to 5 straddle the four-byte threshold; the occasional length up to 699
            // crosses the 256 limit.
            const size_t length = (rng() % 5 == 0) ? rng() % 700 : rng() % 6;
            input = Cat(input, Repeat(length, value));
        }
        const Bytes output = RleCompress(input);
        ASSERT_EQ(RleDecode(output), input);
        // The escape byte never stands alone: walking the items never sees a bare 145,
        // and a run item of a non-escape value covers at least 4 bytes.
        for (size_t i = 0; i < output.size();) {
            if (output[i] != 0x91) { ++i; continue; }
            // Stops the test before the reads below could pass the end.
            ASSERT_LT(i + 2, output.size());
            if (output[i + 1] != 0x91) {
                ASSERT_TRUE(output[i + 2] == 0 || output[i + 2] >= 4);
            }
            // Skips value and count too, since either may itself be 0x91.
            i += 3;
        }
    }
}
