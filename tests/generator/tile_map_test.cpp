// Tiles made unique and their map: which cells share a tile, the entries'
// bits in each console's form, and the map read back.
#include <gtest/gtest.h>

#include "tile_map.h"

namespace bitloom {
namespace {

// A 2 x 2 cell picture from rows of '#' and '.'.
BitImage Picture(std::initializer_list<const char*> rows) {
    BitImage image(static_cast<int>(std::string(*rows.begin()).size()), static_cast<int>(rows.size()));
    int y = 0;
    for (const char* row : rows) {
        for (int x = 0; row[x]; ++x) image.Set(x, y, row[x] == '#');
        ++y;
    }
    return image;
}

TEST(TileMap, CellsShareTilesExactlyOrUpToMirrors) {
    // Cells of 2 x 2. Top: A, A mirrored left-right, A again, S (its own
    // mirror) twice. Below: A upside down, A turned half round, blank, S upside down, blank.
    const BitImage picture = Picture({"#..##.####",
                                      "..........",
                                      "..........",
                                      "#..#..##.."});
    const UniqueTiles exact = MakeTilesUnique(picture, 2, 2, false);
    EXPECT_EQ(exact.columns, 5);
    EXPECT_EQ(exact.rows, 2);
    EXPECT_EQ(exact.tiles.size(), 7u);
    // A symmetric cell takes no flip bits; the unflipped form wins.
    const UniqueTiles flips = MakeTilesUnique(picture, 2, 2, true);
    const std::vector<MapEntry> want = {{0, false, false}, {0, true, false}, {0, false, false}, {1, false, false},
                                        {1, false, false}, {0, false, true}, {0, true, true},  {2, false, false},
                                        {1, false, true},  {2, false, false}};
    EXPECT_EQ(flips.map, want);
    EXPECT_EQ(RebuildFromTiles(flips.tiles, flips.map, flips.columns, flips.rows), picture);
    EXPECT_EQ(RebuildFromTiles(exact.tiles, exact.map, exact.columns, exact.rows), picture);
}

TEST(TileMap, EntriesInEachFormAndBack) {
    const std::vector<MapEntry> map = {{0, false, false}, {1, true, false}, {2, false, true}, {3, true, true}};
    struct Case {
        TileMapForm form;
        int base;
        ByteString bytes;
    };
    const Case cases[] = {
        {TileMapForm::Bytes, 252, {252, 253, 254, 255}},
        {TileMapForm::Gba, 1020, {0xFC, 0x03, 0xFD, 0x07, 0xFE, 0x0B, 0xFF, 0x0F}},
        {TileMapForm::Sms, 508, {0xFC, 0x01, 0xFD, 0x03, 0xFE, 0x05, 0xFF, 0x07}},
    };
    for (const Case& c : cases) {
        const Result<ByteString> bytes = MapBytes(map, c.form, c.base);
        ASSERT_TRUE(bytes) << bytes.error().message;
        EXPECT_EQ(*bytes, c.bytes);
        const Result<std::vector<MapEntry>> back = ReadMapBytes(*bytes, c.form, c.base, 4);
        ASSERT_TRUE(back);
        // A byte map has no flip bits: the indices alone come back.
        if (c.form != TileMapForm::Bytes) {
            EXPECT_EQ(*back, map);
        }
        // One index more than the form holds, and a map naming a tile the data lacks.
        const Result<ByteString> over = MapBytes(map, c.form, c.base + 1);
        ASSERT_FALSE(over);
        EXPECT_NE(over.error().message.find("past the map's largest"), std::string::npos);
        EXPECT_FALSE(ReadMapBytes(*bytes, c.form, c.base, 3));
        EXPECT_FALSE(ReadMapBytes(*bytes, c.form, c.base + 1, 4));
    }
}

}  // namespace
}  // namespace bitloom
