#include <gtest/gtest.h>

#include "generator.h"

using namespace bitloom;

namespace {

ResolvedOptions Options(int radix, int notation, const char* prefix = "<t>.db<t>") {
    OutputOptions o;
    o.radix = radix;
    o.notation = notation;
    o.rowPrefix = prefix;
    return ResolveOptions(o);
}

}  // namespace

TEST(ParseListing, ReadsBackEveryNotation) {
    const ByteString all = [] {
        ByteString bytes;
        for (int v = 0; v < 256; ++v) bytes.push_back(static_cast<uint8_t>(v));
        return bytes;
    }();
    for (int radix = 0; radix < 3; ++radix)
        for (int notation = 0; notation < static_cast<int>(NotationList(radix).size()); ++notation) {
            const ResolvedOptions o = Options(radix, notation);
            const std::string listing = LayoutLines(all, 16, o.notation, o.rowPrefix, 12);
            const auto parsed = ParseListing(listing, o);
            ASSERT_TRUE(parsed.has_value()) << NotationList(radix)[notation];
            EXPECT_EQ(*parsed, all) << NotationList(radix)[notation];
        }
}

TEST(ParseListing, LineEndsAndTrailingComma) {
    struct Case { const char* name; const char* text; ByteString bytes; };
    const Case cases[] = {
        {"CR LF", "\t.db\t$01,$02\r\n\t.db\t$03\r\n", {1, 2, 3}},
        {"LF only", "\t.db\t$01,$02\n\t.db\t$03\n", {1, 2, 3}},
        {"no last line end", "\t.db\t$01,$02\r\n\t.db\t$03", {1, 2, 3}},
        {"trailing comma on the last line", "\t.db\t$01,$02,\r\n", {1, 2}},
        {"empty lines skipped", "\r\n\t.db\t$0A\r\n\r\n", {10}},
        {"empty text", "", {}},
    };
    for (const Case& c : cases) {
        const auto parsed = ParseListing(c.text, Options(kRadixHexadecimal, 0));
        ASSERT_TRUE(parsed.has_value()) << c.name;
        EXPECT_EQ(*parsed, c.bytes) << c.name;
    }
}

TEST(ParseListing, ErrorsNameTheLineAndTheElement) {
    struct Case { const char* name; const char* text; const char* error; };
    const Case cases[] = {
        {"prefix mismatch", "\t.db\t$01\r\n\t.byte\t$02\r\n",
         "line 2: '\\t.byte\\t$02': the line does not begin with the row prefix"},
        {"trailing comma inside", "\t.db\t$01,\r\n\t.db\t$02\r\n", "line 1: '': not a value in the chosen notation"},
        {"another notation", "\t.db\t$01,0x02\r\n", "line 1: '0x02': not a value in the chosen notation"},
        {"lower-case digits", "\t.db\t$0a\r\n", "line 1: '$0a': not a value in the chosen notation"},
        {"space after comma", "\t.db\t$01, $02\r\n", "line 1: ' $02': not a value in the chosen notation"},
    };
    for (const Case& c : cases) {
        const auto parsed = ParseListing(c.text, Options(kRadixHexadecimal, 0));
        ASSERT_FALSE(parsed.has_value()) << c.name;
        EXPECT_EQ(parsed.error().message, c.error) << c.name;
    }
    // Without a radix every element is empty: no byte can be told from another.
    const auto none = ParseListing("\t.db\t\r\n", Options(-1, -1));
    ASSERT_FALSE(none.has_value());
    EXPECT_EQ(none.error().message, "the radix and notation do not give every byte its own text");
    // The excerpt a message quotes: 32 characters whole, a 33rd cut with "...", DEL escaped.
    EXPECT_EQ(QuoteExcerpt(std::string(32, 'x')), std::string(32, 'x'));
    EXPECT_EQ(QuoteExcerpt(std::string(33, 'x')), std::string(32, 'x') + "...");
    EXPECT_EQ(QuoteExcerpt("a\x7F" "b"), "a\\x7Fb");
}

TEST(UnpackCell, InvertsTheScanAndRefusesAWrongCount) {
    // 16 x 2: horizontal rows of two bytes, vertical strips of two bytes.
    const ByteString data{0xF0, 0x0F, 0x81, 0x18};
    const auto horizontal = UnpackCell(data, 16, 2, ByteOrder::Horizontal, BitOrder::MsbFirst).bits;
    const auto vertical = UnpackCell(data, 16, 2, ByteOrder::Vertical, BitOrder::MsbFirst).bits;
    ASSERT_EQ(horizontal.size(), 32u);
    ASSERT_EQ(vertical.size(), 32u);
    auto row = [](const std::vector<uint8_t>& bits, int y) {
        std::string s;
        for (int x = 0; x < 16; ++x) s += bits[y * 16 + x] ? '#' : '.';
        return s;
    };
    EXPECT_EQ(row(horizontal, 0), "####........####");
    EXPECT_EQ(row(horizontal, 1), "#......#...##...");
    EXPECT_EQ(row(vertical, 0), "####....#......#");
    EXPECT_EQ(row(vertical, 1), "....####...##...");
    for (size_t count : {0u, 3u, 5u}) {
        EXPECT_TRUE(UnpackCell(ByteString(count, 0), 16, 2, ByteOrder::Horizontal, BitOrder::MsbFirst).bits.empty())
            << count;
    }
    EXPECT_TRUE(UnpackCell(ByteString(1, 0), 12, 1, ByteOrder::Horizontal, BitOrder::MsbFirst).bits.empty())
        << "a 12-pixel row takes two bytes";
}

TEST(UnpackCell, CompressedDataThatOverrunsIsRefused) {
    // A run of 256 bytes decodes to more than a 16 x 2 sprite holds.
    const auto decoded = RleDecode({kRleEscape, 0xAA, 0});
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->size(), 256u);
    EXPECT_TRUE(UnpackCell(*decoded, 16, 2, ByteOrder::Horizontal, BitOrder::MsbFirst).bits.empty());
    // A run item cut short cannot be decoded at all.
    EXPECT_FALSE(RleDecode({1, kRleEscape, 0xAA}).has_value());
}
