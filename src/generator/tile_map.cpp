/*
 * Cuts an image into equal cells, keeps one copy of each distinct cell, and records which copy
 * goes where. MakeTilesUnique() yields the tiles and the map, MapBytes() packs the map into a
 * console's entry format, ReadMapBytes() unpacks it, and RebuildFromTiles() draws the image again.
 * Packing and unpacking must be given the same form and base, or the indexes and flips come back
 * wrong.
 */
#include "tile_map.h"

#include <cstdint>
#include <unordered_map>

namespace bitloom {
namespace {

BitImage CellAt(const BitImage& values, int left, int top, int width, int height) {
    BitImage cell(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) cell.Set(x, y, values.At(left + x, top + y));
    return cell;
}

// Each output pixel is fetched from the opposite side: in a tile 8 wide, h makes x 0 read column
// 7. Applying the same flips twice restores the tile, which MakeTilesUnique() relies on.
BitImage Mirrored(const BitImage& tile, bool h, bool v) {
    BitImage out(tile.width, tile.height);
    for (int y = 0; y < tile.height; ++y)
        for (int x = 0; x < tile.width; ++x)
            out.Set(x, y, tile.At(h ? tile.width - 1 - x : x, v ? tile.height - 1 - y : y));
    return out;
}

// A collision costs time but never merges tiles, since the map still compares the full vectors.
struct BitsHash {
    size_t operator()(const std::vector<uint8_t>& bits) const {
        uint64_t h = 1469598103934665603ull;  // 64-bit FNV-1a, folded where size_t is 32 bits (the page)
        for (uint8_t b : bits) h = (h ^ b) * 1099511628211ull;
        return static_cast<size_t>(h ^ (h >> 32));
    }
};

}  // namespace

UniqueTiles MakeTilesUnique(const BitImage& values, int cellWidth, int cellHeight, bool flips) {
    UniqueTiles result;
    // Division drops a partial cell at the right or bottom, as the loops below do: a width of 20
    // with cells of 8 gives 2 columns. Cell sizes must be above zero.
    result.columns = values.width / cellWidth;
    result.rows = values.height / cellHeight;
    // Every form a kept tile can be drawn in, to the entry that draws it; the
    // unflipped form first, so that a symmetric tile takes no flip bits.
    std::unordered_map<std::vector<uint8_t>, MapEntry, BitsHash> known;
    for (int top = 0; top + cellHeight <= values.height; top += cellHeight)
        for (int left = 0; left + cellWidth <= values.width; left += cellWidth) {
            BitImage cell = CellAt(values, left, top, cellWidth, cellHeight);
            if (const auto found = known.find(cell.bits); found != known.end()) {
                result.map.push_back(found->second);
                continue;
            }
            const int index = static_cast<int>(result.tiles.size());
            known.emplace(cell.bits, MapEntry{index, false, false});
            // Stores the mirrored forms ahead of need. If a later cell equals tile 3 flipped
            // horizontally, the lookup finds {3, true, false} at once. emplace leaves an existing
            // key alone, so a symmetric tile keeps its unflipped entry.
            if (flips)
                for (const auto& [h, v] : {std::pair{true, false}, std::pair{false, true}, std::pair{true, true}})
                    known.emplace(Mirrored(cell, h, v).bits, MapEntry{index, h, v});
            result.map.push_back(MapEntry{index, false, false});
            result.tiles.push_back(std::move(cell));
        }
    return result;
}

// Each limit is a power of two less one, because ReadMapBytes() also uses it as the mask for the
// index bits.
int MaxTileIndex(TileMapForm form) {
    switch (form) {
        case TileMapForm::Bytes: return 255;
        case TileMapForm::Gba: return 1023;
        case TileMapForm::Sms: return 511;
    }
    return 0;
}

int MapEntryBytes(TileMapForm form) { return form == TileMapForm::Bytes ? 1 : 2; }

Result<ByteString> MapBytes(const std::vector<MapEntry>& map, TileMapForm form, int base) {
    ByteString bytes;
    bytes.reserve(map.size() * static_cast<size_t>(MapEntryBytes(form)));
    const int hBit = form == TileMapForm::Gba ? 10 : 9;
    for (const MapEntry& entry : map) {
        const int index = base + entry.tile;
        if (index > MaxTileIndex(form))
            return Error{"--tilemap: tile " + std::to_string(entry.tile) + " would be index " + std::to_string(index) +
                             ", past the map's largest, " + std::to_string(MaxTileIndex(form)),
                         true};
        // A one-byte entry has no room for flips and they are dropped here, so a map for this form
        // should be made with flips off.
        if (form == TileMapForm::Bytes) {
            bytes.push_back(static_cast<uint8_t>(index));
            continue;
        }
        // For Gba, index 5 with a horizontal flip is 5 | 1 << 10 = 0x405, written as 05 04. In Sms
        // the same bytes mean a vertical flip.
        const unsigned value = static_cast<unsigned>(index) | (entry.hflip ? 1u << hBit : 0u) |
                               (entry.vflip ? 1u << (hBit + 1) : 0u);
        bytes.push_back(static_cast<uint8_t>(value));
        bytes.push_back(static_cast<uint8_t>(value >> 8));
    }
    return bytes;
}

Result<std::vector<MapEntry>> ReadMapBytes(const ByteString& bytes, TileMapForm form, int base, int tileCount) {
    const size_t step = static_cast<size_t>(MapEntryBytes(form));
    const int hBit = form == TileMapForm::Gba ? 10 : 9;
    std::vector<MapEntry> map;
    map.reserve(bytes.size() / step);
    // An odd byte left at the end of a two-byte form is ignored.
    for (size_t at = 0; at + step <= bytes.size(); at += step) {
        const unsigned value = step == 1 ? bytes[at] : bytes[at] | static_cast<unsigned>(bytes[at + 1]) << 8;
        const int index = static_cast<int>(value & static_cast<unsigned>(MaxTileIndex(form)));
        const int tile = index - base;
        if (tile < 0 || tile >= tileCount)
            return Error{"map entry " + std::to_string(at / step) + " names tile index " + std::to_string(index) +
                         "; the data holds tiles " + std::to_string(base) + " to " + std::to_string(base + tileCount - 1)};
        map.push_back(MapEntry{tile, step == 2 && (value >> hBit & 1), step == 2 && (value >> (hBit + 1) & 1)});
    }
    return map;
}

BitImage RebuildFromTiles(const std::vector<BitImage>& tiles, const std::vector<MapEntry>& map, int columns, int rows) {
    if (tiles.empty()) return BitImage();
    const int w = tiles.front().width, h = tiles.front().height;
    BitImage out(columns * w, rows * h);
    // A map shorter than the grid leaves the remaining cells as BitImage created them. Tile
    // numbers are used unchecked, so they must lie within tiles, as ReadMapBytes() ensures for its
    // tileCount.
    for (int k = 0; k < columns * rows && k < static_cast<int>(map.size()); ++k) {
        const BitImage& tile = tiles[static_cast<size_t>(map[static_cast<size_t>(k)].tile)];
        // With 4 columns of 8 x 8 tiles, entry 5 lands at left 8, top 8.
        const int left = k % columns * w, top = k / columns * h;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                out.Set(left + x, top + y,
                        tile.At(map[static_cast<size_t>(k)].hflip ? w - 1 - x : x,
                                map[static_cast<size_t>(k)].vflip ? h - 1 - y : y));
    }
    return out;
}

}  // namespace bitloom
