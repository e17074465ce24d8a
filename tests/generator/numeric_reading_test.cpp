/*
 * Checks how typed text becomes a number and how that number is written back as text. Tables of
 * inputs and expected results go through ReadNumber alone, then through ReadNumber and
 * NumberToText in turn, then through FixClipsTexts, which yields the rewritten size texts, the
 * height and a padded width. Each table check prints a message, mostly the input text, so a
 * failing row can be found.
 */
#include <gtest/gtest.h>

#include <cfloat>

#include "numeric_reading.h"
#include "sprite_size.h"

using namespace bitloom;

TEST(NumericReading, ReadsTheLeadingNumber) {
    struct Case { const char* text; double value; };
    // Reading stops at the first character that cannot continue the number: "2.5.1" gives 2.5,
    // "&O18" gives 1, and text with no leading number gives 0. Blanks, tabs and line feeds are
    // skipped even between digits, but a carriage return ends the reading. An exponent without
    // digits is dropped.
    const Case cases[] = {
        {"", 0},       {"abc", 0},     {"12", 12},      {"12a", 12},    {"a12", 0},
        {"007", 7},    {"-3", -3},     {"+4", 4},       {".5", 0.5},    {"2.5.1", 2.5},
        {"1e2", 100},  {"1E2", 100},   {"1d2", 100},    {"1D-1", 0.1},  {"1e", 1},
        {"1e+", 1},    {"&HC", 12},    {"&hff", 255},   {"&O17", 15},   {"&o9", 0},
        {"&X1", 0},    {"&", 0},       {" 1 2 ", 12},   {"\t-\n5", -5}, {"-", 0},
        {".", 0},      {"-.5", -0.5},  {"1,5", 1},      {"\r1", 0},     {"&O8", 0},
        {"&O18", 1},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(ReadNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(NumericReading, StaysFiniteOnHugeExponents) {
    // Overflow clamps to the largest finite double, so no infinity reaches NumberToText.
    EXPECT_EQ(ReadNumber("1e999"), DBL_MAX);
    EXPECT_EQ(ReadNumber("-1e999"), -DBL_MAX);
    EXPECT_EQ(ReadNumber("1e-999"), 0.0);
    EXPECT_EQ(NumberToText(ReadNumber("1e999")), "1.79769313486232E+308");
}

TEST(NumericReading, WrapFieldRewrite) {
    struct Case { const char* typed; const char* rewritten; };
    const Case cases[] = {
        {"12", "12"}, {"007", "7"},   {"7a", "7"},     {"abc", "0"}, {"", "0"},
        {".5", "0.5"}, {"1e2", "100"}, {"&HC", "12"},  {"-3", "-3"}, {"-.5", "-0.5"},
        {"9e9", "9000000000"}, {"2.5", "2.5"}, {"-0", "0"},
        // The edges of a double: subnormals kept, below them 0, above the largest
        // the largest; 15 significant digits with a two-digit exponent.
        {"1e-310", "9.99999999999997E-311"}, {"4.9e-324", "4.94065645841247E-324"}, {"1e-324", "0"},
        {"1.7976931348623159e308", "1.79769313486232E+308"}, {"1e15", "1E+15"},
        {"123456789012345678", "1.23456789012346E+17"}, {"0.1", "0.1"}, {"1e-5", "1E-05"},
    };
    for (const auto& c : cases) EXPECT_EQ(NumberToText(ReadNumber(c.typed)), c.rewritten) << c.typed;
}

TEST(FixClips, ClampsRoundsAndPads) {
    struct Case { const char* text; const char* written; int padded; };
    // Halves round to even (2.5 to 2, 3.5 to 4), then the result is held within 1 to 999. The
    // padded width is the next multiple of 8, so 999 gives 1000, beyond that limit.
    const Case cases[] = {
        {"", "1", 8},     {"0", "1", 8},    {"-5", "1", 8},     {"0.5", "1", 8},
        {"2.5", "2", 8},  {"3.5", "4", 8},  {"12a", "12", 16},  {"a12", "1", 8},
        {"1e2", "100", 104}, {"8", "8", 8}, {"9", "9", 16},     {"999", "999", 1000},
        {"1e5", "999", 1000}, {"-1e5", "1", 8}, {"&HF", "15", 16}, {"998.5", "998", 1000},
    };
    for (const auto& c : cases) {
        SpriteSize size = FixClipsTexts(c.text, c.text);
        EXPECT_EQ(size.widthText, c.written) << c.text;
        EXPECT_EQ(size.heightText, c.written) << c.text;
        EXPECT_EQ(size.paddedWidth, c.padded) << c.text;
        EXPECT_EQ(std::to_string(size.height), c.written) << "the height is never padded";
    }
}
