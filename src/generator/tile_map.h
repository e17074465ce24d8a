#pragma once
// Tiles made unique and the map that places them: a sprite cut into cells,
// each cell kept once (or once with its mirror images, where the console's map
// can flip a tile), and the map of which tile, flipped how, goes where. The map
// entries are written in a console's form, read back, and the sprite rebuilt.
#include <cstdint>
#include <string>
#include <vector>

#include "bit_image.h"
#include "byte_string.h"
#include "result.h"

namespace bitloom {

// The map's entry: Bytes, one byte a tile (index only: the Game Boy's and the
// NES's background maps); Gba, 16 bits little-endian, index in bits 0-9,
// horizontal flip bit 10, vertical flip bit 11 (text backgrounds); Sms, 16 bits
// little-endian, index in bits 0-8, horizontal flip bit 9, vertical bit 10.
enum class TileMapForm { Bytes, Gba, Sms };

struct MapEntry {
    int tile = 0;  // counted from 0 among the unique tiles
    bool hflip = false;
    bool vflip = false;
    bool operator==(const MapEntry&) const = default;
};

struct UniqueTiles {
    std::vector<BitImage> tiles;   // each cellWidth x cellHeight, in the order first met
    std::vector<MapEntry> map;     // a cell a entry, left to right, then down
    int columns = 0, rows = 0;     // the map's size in cells
};

// values: one value a pixel (a bit, or a code of planes), whole cells of
// cellWidth x cellHeight. flips: a cell equal to a kept tile mirrored
// (horizontally, vertically or both) uses that tile with the flip bits.
UniqueTiles MakeTilesUnique(const BitImage& values, int cellWidth, int cellHeight, bool flips);

// The largest tile index the form's entries hold.
int MaxTileIndex(TileMapForm form);
int MapEntryBytes(TileMapForm form);

// The map's bytes, each index raised by base; the error says which index
// does not fit the form.
Result<ByteString> MapBytes(const std::vector<MapEntry>& map, TileMapForm form, int base);
// And back: the error names an entry whose tile is below base or past tileCount.
Result<std::vector<MapEntry>> ReadMapBytes(const ByteString& bytes, TileMapForm form, int base, int tileCount);

// The sprite of columns x rows cells drawn from the tiles as the map places them.
BitImage RebuildFromTiles(const std::vector<BitImage>& tiles, const std::vector<MapEntry>& map, int columns, int rows);

}  // namespace bitloom
