#include <gtest/gtest.h>

#include <random>

#include "comment_art.h"
#include "generator.h"
#include "mask_plane.h"
#include "preshift.h"

using namespace bitloom;

namespace {

// A bit picture from text rows: '#' 1, anything else 0.
BitImage Bits(const std::vector<std::string>& rows) {
    BitImage image(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) image.Set(x, y, rows[y][x] == '#');
    return image;
}

ResolvedOptions Options(const char* width, const char* height, const LayoutOptions& layout) {
    OutputOptions o;
    o.widthText = width;
    o.heightText = height;
    o.radix = kRadixHexadecimal;
    ResolvedOptions options = ResolveOptions(o);
    options.layout = layout;
    return options;
}

const BitImage kSprite = Bits({"#.#", ".#."});
const BitImage kMask = Bits({"##.", "###"});

TEST(MaskPlane, InterleavesAndSplitsEachWay) {
    const ByteString sprite{1, 2, 3, 4}, mask{11, 12, 13, 14};
    const struct {
        MaskInterleave how;
        ByteString combined;
    } cases[] = {
        {MaskInterleave::Byte, {1, 11, 2, 12, 3, 13, 4, 14}},
        {MaskInterleave::Row, {1, 2, 11, 12, 3, 4, 13, 14}},
        {MaskInterleave::Cell, {1, 2, 3, 4, 11, 12, 13, 14}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InterleaveMask(sprite, mask, c.how, 2), c.combined) << static_cast<int>(c.how);
        EXPECT_EQ(SplitMask(c.combined, c.how, 2), std::make_pair(sprite, mask)) << static_cast<int>(c.how);
    }
}

TEST(MaskPlane, EncodesBesideTheBitsInEveryInterleave) {
    // Columns of pages, bit 0 on top: sprite 01 02 01, mask 03 03 02; rows
    // of a byte, first pixel in the top bit: sprite A0 40, mask C0 E0.
    LayoutOptions pages;
    pages.byteOrder = ByteOrder::Page;
    pages.bitOrder = BitOrder::LsbFirst;
    pages.mask = true;
    LayoutOptions rows;
    rows.mask = true;
    const struct {
        const char* name;
        LayoutOptions layout;
        MaskInterleave how;
        bool flip;
        ByteString cell, maskCell;
    } cases[] = {
        {"pages, bytes (plus-mask)", pages, MaskInterleave::Byte, false, {0x01, 0x03, 0x02, 0x03, 0x01, 0x02}, {}},
        {"pages, bytes, 1 transparent", pages, MaskInterleave::Byte, true, {0x01, 0xFC, 0x02, 0xFC, 0x01, 0xFD}, {}},
        {"pages, own array", pages, MaskInterleave::None, false, {0x01, 0x02, 0x01}, {0x03, 0x03, 0x02}},
        {"rows, rows", rows, MaskInterleave::Row, false, {0xA0, 0xC0, 0x40, 0xE0}, {}},
        {"rows, cell", rows, MaskInterleave::Cell, false, {0xA0, 0x40, 0xC0, 0xE0}, {}},
    };
    for (const auto& c : cases) {
        LayoutOptions layout = c.layout;
        layout.maskInterleave = c.how;
        layout.maskOneTransparent = c.flip;
        const auto encoded = EncodeSprite(kSprite, Options("3", "2", layout), &kMask);
        ASSERT_TRUE(encoded) << c.name;
        ASSERT_EQ(encoded->cells.size(), 1u) << c.name;
        EXPECT_EQ(encoded->cells[0], c.cell) << c.name;
        EXPECT_EQ(encoded->maskCells.empty() ? ByteString{} : ByteString(encoded->maskCells[0].begin(), encoded->maskCells[0].end()),
                  c.maskCell)
            << c.name;
    }
}

TEST(MaskPlane, WithoutAMaskPlaneEveryPixelIsOpaque) {
    LayoutOptions layout;
    layout.mask = true;
    layout.maskInterleave = MaskInterleave::Byte;
    const auto encoded = EncodeSprite(kSprite, Options("3", "2", layout));
    ASSERT_TRUE(encoded);
    // The padding columns stay transparent.
    EXPECT_EQ(encoded->cells[0], (ByteString{0xA0, 0xE0, 0x40, 0xE0}));
}

TEST(Preshift, CopiesShiftRightIntoWiderCells) {
    const auto copies = ShiftedCopies(kSprite, 3, 0);
    ASSERT_EQ(copies.size(), 3u);
    EXPECT_EQ(copies[0], Bits({"#.#..", ".#..."}));
    EXPECT_EQ(copies[1], Bits({".#.#.", "..#.."}));
    EXPECT_EQ(copies[2], Bits({"..#.#", "...#."}));
    // The blank a shift leaves takes the given bit.
    EXPECT_EQ(ShiftedCopies(kSprite, 2, 1)[1], Bits({"##.#", "#.#."}));
    EXPECT_EQ(UnshiftCopies(copies, 3, 0), kSprite);
    auto broken = copies;
    broken[2].Set(0, 0, 1);
    EXPECT_FALSE(UnshiftCopies(broken, 3, 0));
}

TEST(Preshift, EachCopyIsACellOfTheWiderWidth) {
    LayoutOptions layout;
    layout.preshift = 2;
    layout.sizeHeader = true;
    const auto encoded = EncodeSprite(kSprite, Options("3", "2", layout));
    ASSERT_TRUE(encoded);
    EXPECT_EQ(encoded->width, 4);
    EXPECT_EQ(encoded->cellCount, 2);
    EXPECT_EQ(encoded->header, (ByteString{4, 2}));
    EXPECT_EQ(encoded->cells, (std::vector<ByteString>{{0xA0, 0x40}, {0x50, 0x20}}));
    // A size header holds the copies' width, so it bounds it.
    layout.preshift = 8;
    EXPECT_FALSE(EncodeSprite(BitImage(250, 8), Options("250", "8", layout)));
}

TEST(CommentArt, DrawsEachRowAsTheLayoutPlacesItsPixels) {
    LayoutOptions rows, rowsLsb, strips, pages;
    rowsLsb.bitOrder = BitOrder::LsbFirst;
    strips.byteOrder = ByteOrder::Vertical;
    pages.byteOrder = ByteOrder::Page;
    pages.bitOrder = BitOrder::LsbFirst;
    const std::vector<uint8_t> two{0xA0, 0x05};
    EXPECT_EQ(RowArt(two.data(), 2, rows, 1), (std::vector<std::string>{"#.#..........#.#"}));
    EXPECT_EQ(RowArt(two.data(), 2, rowsLsb, 1), (std::vector<std::string>{".....#.##.#....."}));
    EXPECT_EQ(RowArt(two.data(), 2, strips, 1), (std::vector<std::string>{"#.#.....", ".....#.#"}));
    EXPECT_EQ(RowArt(two.data(), 2, rows, 2), (std::vector<std::string>{"#.#.....  .....#.#"}));
    const auto band = RowArt(two.data(), 2, pages, 1);
    ASSERT_EQ(band.size(), 8u);
    EXPECT_EQ(band[0], ".#");
    EXPECT_EQ(band[2], ".#");
    EXPECT_EQ(band[5], "#.");
    EXPECT_EQ(band[1], "..");
}

TEST(CommentArt, StripsWhatItAddsAndNothingElse) {
    const struct {
        std::string_view text, marker, stripped;
    } cases[] = {
        {"\t.db\t$A0 ; #.#.....\r\n", "; ", "\t.db\t$A0\r\n"},
        {"; .#\n; #.\n\t.db\t$01,$02\n", "; ", "\t.db\t$01,$02\n"},
        {"    0xA0, // #.#.....  ##......\n", "// ", "    0xA0,\n"},
        {"; a comment of the user\n\t.db\t$00 ; kept\n", "; ", "; a comment of the user\n\t.db\t$00 ; kept\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(StripCommentArt(c.text, c.marker), c.stripped) << c.text;
}

// Every new output read back gives the bits and the mask it was made from.
TEST(MaskPlane, ReadsBackThroughEveryLayoutAndFormat) {
    std::mt19937 random(21);
    BitImage sprite(12, 10), mask(12, 10);
    for (auto& bit : sprite.bits) bit = random() & 1;
    for (auto& bit : mask.bits) bit = random() & 1;
    for (ByteOrder order : {ByteOrder::Horizontal, ByteOrder::Vertical, ByteOrder::Page})
        for (MaskInterleave how : {MaskInterleave::Byte, MaskInterleave::Row, MaskInterleave::Cell, MaskInterleave::None})
            for (TextFormat format : {TextFormat::Listing, TextFormat::C, TextFormat::Binary})
                for (int preshift : {1, 3}) {
                    LayoutOptions layout;
                    layout.byteOrder = order;
                    layout.format = format;
                    layout.mask = true;
                    layout.maskInterleave = how;
                    layout.maskOneTransparent = preshift == 3;
                    layout.preshift = preshift;
                    layout.cellWidth = 6;
                    layout.cellHeight = 5;
                    layout.rotation = Rotation::Half;
                    layout.commentArt = format != TextFormat::Binary;
                    const ResolvedOptions options = Options("12", "10", layout);
                    const auto encoded = EncodeSprite(sprite, options, &mask);
                    ASSERT_TRUE(encoded);
                    const std::string text = WriteText(*encoded, options, "hero");
                    const auto decoded = DecodeSpriteAndMask(text, options, "hero");
                    const std::string name = std::to_string(static_cast<int>(order)) + "/" +
                                             std::to_string(static_cast<int>(how)) + "/" +
                                             std::to_string(static_cast<int>(format)) + "/" + std::to_string(preshift);
                    ASSERT_TRUE(decoded) << name << ": " << decoded.error().message;
                    EXPECT_EQ(decoded->bits, sprite) << name;
                    EXPECT_EQ(decoded->mask, mask) << name;
                }
}

TEST(Preshift, CopiesThatDisagreeAreRefused) {
    LayoutOptions layout;
    layout.preshift = 2;
    layout.format = TextFormat::Binary;
    const ResolvedOptions binary = Options("3", "2", layout);
    // Copy 1 should be 50 20.
    const std::string data{'\xA0', '\x40', '\x50', '\x60'};
    const auto decoded = DecodeSprite(data, binary, "");
    ASSERT_FALSE(decoded);
    EXPECT_NE(decoded.error().message.find("cell 0: its copies are not the first one shifted"), std::string::npos)
        << decoded.error().message;
}

}  // namespace
