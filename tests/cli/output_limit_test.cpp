/*
 * Compares the output size predicted from the options with the size of what the encoder and the
 * writers really produce. Sprites from seeded generators and fixed patterns are encoded, written
 * in the format under test and measured; the prediction may not fall below that length, nor, where
 * nothing is compressed, lie far above it. The options are filled in directly, without parsing a
 * command line. The last test looks at the wording of the refusal alone and encodes nothing.
 */
#include <gtest/gtest.h>

#include <random>

#include "output_limit.h"

using namespace bitloom;

// The bound holds for every layout, or options could pass it and still write
// gigabytes; and without compression it stays near the real size, or real
// uses would be refused.
TEST(OutputLimit, BoundsTheOutputOfEveryLayoutClosely) {
    struct Case {
        TextFormat format;
        ByteOrder byteOrder;
        int cellWidth, cellHeight, align;
        bool rle, sizeHeader;
        Notation notation;
        const char* prefix;
        double wrap;
        const char* name;
    };
    // The nonzero cell sizes divide 48x36 exactly: 4x9 gives 12 by 4 cells. The 1x1 row is the
    // extreme one, with 1728 cells under an alignment of 512, so that what surrounds the pixels
    // far outweighs them. Keep to such sizes when adding a row.
    const Case cases[] = {
        {TextFormat::Listing, ByteOrder::Horizontal, 0, 0, 1, false, false, Notation::PercentBinary, "\t.db\t", 12, ""},
        {TextFormat::Listing, ByteOrder::Horizontal, 1, 1, 512, false, false, Notation::DollarHex, "\t.db\t", 12, ""},
        {TextFormat::Listing, ByteOrder::Vertical, 3, 2, 8, false, true, Notation::PrefixBinary, "", 1, "sprite"},
        {TextFormat::Listing, ByteOrder::Page, 4, 9, 1, true, false, Notation::Decimal, "  db ", 2.5, "s"},
        {TextFormat::Listing, ByteOrder::Horizontal, 0, 0, 1, true, false, Notation::SuffixHex, "\t.db\t", 3, ""},
        {TextFormat::C, ByteOrder::Horizontal, 2, 3, 16, false, true, Notation::PrefixHex, "  ", 12, "data"},
        {TextFormat::Xbm, ByteOrder::Horizontal, 0, 0, 1, false, false, Notation::PrefixHex, "", 12, "x"},
        {TextFormat::Binary, ByteOrder::Page, 12, 6, 64, false, true, Notation::PrefixHex, "", 12, ""},
    };
    // One generator serves the whole table, so a new row changes the random sprites of the rows
    // after it. The sequence for a given seed is fixed by the C++ standard, which lets a failure
    // be repeated.
    std::mt19937 random(7);
    for (const Case& c : cases) {
        for (uint8_t fill : {0, 1, 2, 3}) {  // white, black, random, the worst for compression
            ResolvedOptions options;
            options.size = FixClipsTexts("48", "36");
            options.notation = c.notation;
            options.rowPrefix = c.prefix;
            options.wrap = c.wrap;
            options.compression = c.rle ? Compression::Rle : Compression::None;
            options.layout.format = c.format;
            options.layout.byteOrder = c.byteOrder;
            options.layout.cellWidth = c.cellWidth;
            options.layout.cellHeight = c.cellHeight;
            options.layout.align = c.align;
            options.layout.sizeHeader = c.sizeHeader;
            // The last argument sets all pixels for fill 1; the other fills start clear and are
            // drawn over below.
            BitImage sprite(48, 36, fill == 1);
            if (fill == 2)
                for (auto& bit : sprite.bits) bit = random() & 1;
            // 0x91 is 10010001, so pixels 0, 3 and 7 of a group of eight are set. The sum x / 8 +
            // y makes the groups alternate along a row and down a column: at y 0 the group at x 0
            // is 145 and the one at x 8 is 0, at y 1 the other way round.
            if (fill == 3)  // bytes of 145 and 0 in turn: what compression grows most
                for (int x = 0; x < 48; ++x)
                    for (int y = 0; y < 36; ++y) sprite.Set(x, y, (x / 8 + y) % 2 == 0 && (0x91 >> (7 - x % 8)) & 1);
            const auto encoded = EncodeSprite(sprite, options);
            ASSERT_TRUE(encoded.has_value());
            const EncodedSprite& e = *encoded;
            // Stands for the binary format, whose output is the encoded bytes themselves; the text
            // formats replace it with the length of their text.
            size_t written = e.Size();
            if (c.format == TextFormat::Listing) written = WriteListing(e, options, c.name).size();
            if (c.format == TextFormat::C) written = WriteCArray(e, options, c.name).size();
            if (c.format == TextFormat::Xbm) written = WriteXbm(e, options, c.name).size();
            // Takes the options and the length of the name, not the encoded sprite, since the
            // bound has to be known before anything is encoded. One bound therefore has to cover
            // all four fills.
            const uint64_t bound = OutputBytesBound(options, std::string_view(c.name).size());
            EXPECT_GE(bound, written) << "case " << (&c - cases) << " fill " << int(fill);
            // Compression may shrink a cell to a few bytes: only its worst case is known beforehand.
            if (!c.rle) {
                // The constant leaves room for small outputs: 1000 bytes written allow a bound of
                // up to 3512. The fill is cast because a uint8_t would print as a character.
                EXPECT_LE(bound, 3 * written + 512) << "case " << (&c - cases) << " fill " << int(fill);
            }
        }
    }
}

// Masks, shifted copies and comment art are bounded as closely.
TEST(OutputLimit, BoundsMasksCopiesAndArt) {
    std::mt19937 random(21);
    for (TextFormat format : {TextFormat::Listing, TextFormat::C, TextFormat::Binary})
        for (ByteOrder order : {ByteOrder::Horizontal, ByteOrder::Vertical, ByteOrder::Page})
            for (MaskInterleave how : {MaskInterleave::Byte, MaskInterleave::Row, MaskInterleave::None})
                for (int cell : {0, 1, 6}) {
                    // The cell value also selects the other settings: 1 brings eight shifted
                    // copies and a wrap of 1, 6 brings cells of 6x9 aligned to 8, and 0 leaves the
                    // cell size at zero with three copies.
                    ResolvedOptions options;
                    options.size = FixClipsTexts("24", "18");
                    options.rowPrefix = "\t.db\t";
                    options.wrap = cell == 1 ? 1 : 12;
                    options.layout.format = format;
                    options.layout.byteOrder = order;
                    options.layout.cellWidth = cell;
                    options.layout.cellHeight = cell == 6 ? 9 : cell;
                    options.layout.align = cell == 6 ? 8 : 1;
                    options.layout.mask = true;
                    options.layout.maskInterleave = how;
                    options.layout.preshift = cell == 1 ? 8 : 3;
                    // Comment art needs a format that has comments, so the binary one goes
                    // without.
                    options.layout.commentArt = format != TextFormat::Binary;
                    BitImage sprite(24, 18), mask(24, 18);
                    for (auto& bit : sprite.bits) bit = random() & 1;
                    for (auto& bit : mask.bits) bit = random() & 1;
                    const auto encoded = EncodeSprite(sprite, options, &mask);
                    ASSERT_TRUE(encoded.has_value());
                    const size_t written = WriteText(*encoded, options, "sprite").size();
                    // The 6 is the length of "sprite", the name handed to WriteText above; change
                    // the two together.
                    const uint64_t bound = OutputBytesBound(options, 6);
                    const std::string name = std::to_string(static_cast<int>(format)) + "/" +
                                             std::to_string(static_cast<int>(order)) + "/" +
                                             std::to_string(static_cast<int>(how)) + "/" + std::to_string(cell);
                    EXPECT_GE(bound, written) << name;
                    EXPECT_LE(bound, 3 * written + 1024) << name;
                }
}

// A later input may be refused for what the inputs before it took: the
// message says so, or it would claim a few megabytes pass the limit.
TEST(OutputLimit, RefusalNamesWhatTheInputsBeforeTook) {
    ResolvedOptions options;
    options.size = FixClipsTexts("999", "999");
    // Each text is compared whole, so rewording the message means changing it here too.
    const struct {
        uint64_t earlier;
        const char* text;
    } cases[] = {
        {0, "--size 999x999: the output could take up to 2 MB, more than the 256 MB one run may write; use larger "
            "cells, a smaller --align, --preshift or --size"},
        {(255u << 20) + 1000, "--size 999x999: the output could take up to 2 MB, which with the 255 MB counted for "
                              "the inputs before it is more than the 256 MB one run may write; use larger cells, a "
                              "smaller --align, --preshift or --size, or fewer inputs in one run"},
    };
    // The size passed is 1.5 MB and is shown as 2 MB, while 255 MB and 1000 bytes are shown as
    // 255. OutputTooLarge only words the refusal: in the first case 1.5 MB is below the limit and
    // the text comes all the same.
    for (const auto& c : cases) EXPECT_EQ(OutputTooLarge(options, (3u << 20) / 2, 1, c.earlier), c.text) << c.earlier;
}
