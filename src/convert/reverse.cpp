/*
 * Turns a listing or data bytes back into a PNG, taking one of three paths by the options: tiles
 * with a map, colour planes, or a plain sprite with or without frames. On each path the data is
 * decoded to bits, the inversion is undone on those bits, and only then is the PNG encoded. The
 * tiled path first splits the input into tiles and map, decodes each tile as a small sprite of its
 * own, and lays the tiles out again plane by plane. A failure at any step ends the work and its
 * error goes back to the caller.
 */
#include "reverse.h"

#include <algorithm>
#include <cctype>

#include "generator.h"
#include "output_parts.h"
#include "picture_run.h"
#include "image_file.h"
#include "picture_planes.h"

namespace bitloom {

namespace {

// The text's map part, from the first line that names the map (its equates
// or label) on; the tiles' text is what comes before.
size_t MapStart(std::string_view input, const std::string& mapName, TextFormat format) {
    // Walks the input line by line and gives the offset of a line's start, not of the name in it,
    // so the cut between tiles and map falls on a line boundary. A last line without a newline
    // ends at the input's size.
    for (size_t line = 0; line < input.size();) {
        const size_t next = std::min(input.find('\n', line), input.size());
        const std::string_view text = input.substr(line, next - line);
        // Each occurrence in the line is tried, because an earlier one may sit inside a longer
        // word: in "xtilemap tilemap" only the second counts.
        for (size_t at = text.find(mapName); at != std::string_view::npos; at = text.find(mapName, at + 1)) {
            const bool startsWord = at == 0 || !(std::isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '_');
            const size_t after = at + mapName.size();
            const bool endsWord = after == text.size() || !(std::isalnum(static_cast<unsigned char>(text[after])));
            const bool equate = text.substr(after).starts_with("_WIDTH");
            // In C a line that begins with '#' counts only when _WIDTH follows the name: "#define
            // ship_map_WIDTH 4" starts the map, while an #include of "ship_map.h" does not.
            if (startsWord && (endsWord || equate) && (format != TextFormat::C || text.find('#') != 0 || equate))
                return line;
        }
        line = next + 1;
    }
    return std::string_view::npos;
}

// Tiles of cellWidth x cellHeight one after another, with their map, back
// into the W x H sprite: each plane rebuilt.
Result<std::vector<BitImage>> ReverseTiles(const ConvertOptions& options, const ResolvedOptions& target,
                                           std::string_view input, std::string_view mapInput) {
    const LayoutOptions& layout = target.layout;
    const TileOptions& tiles = options.tiles;
    std::string name = options.label;
    // C names its arrays after the file when no label was given: the map's array is the last one.
    if (name.empty() && layout.format == TextFormat::C)
        if (const size_t at = input.rfind("_map["); at != std::string_view::npos) {
            // Steps back from "_map[" over letters, digits and underscores to the start of the
            // identifier: "uint8_t ship_map[8]" gives "ship", from which TileMapName makes
            // "ship_map" again. Without such an array the name stays empty and "tilemap" is looked
            // for.
            size_t first = at;
            while (first > 0 && (std::isalnum(static_cast<unsigned char>(input[first - 1])) || input[first - 1] == '_')) --first;
            name = std::string(input.substr(first, at - first));
        }
    ByteString tileBytes, mapBytes;
    if (layout.format == TextFormat::Binary) {
        tileBytes.assign(input.begin(), input.end());
        mapBytes.assign(mapInput.begin(), mapInput.end());
    } else {
        const std::string mapName = TileMapName(name);
        const size_t start = MapStart(input, mapName, layout.format);
        if (start == std::string_view::npos) return Error{"no map named '" + mapName + "' after the tiles"};
        // Only the text before the map is read here, so the map's entries cannot be counted as
        // tile bytes.
        Result<ByteString> tileRead = ReadDataBytes(input.substr(0, start), target, name);
        if (!tileRead) return tileRead.error();
        tileBytes = std::move(*tileRead);
        // The map's own lines: its equates and label, then the entries.
        std::string_view mapText = input.substr(start);
        if (layout.format != TextFormat::C) {
            // Skips through the end of the label's line, so the numbers in the equates above it
            // are not read as entries. If there is no label, or no newline after it, the remaining
            // text is empty.
            const size_t label = mapText.find(mapName + ":");
            mapText = mapText.substr(std::min(mapText.find('\n', label), mapText.size() - 1) + 1);
        }
        // Changed on a copy, because the cell size in target is still needed below to count the
        // cells and measure a tile.
        ResolvedOptions mapOptions = target;
        mapOptions.layout.cellWidth = mapOptions.layout.cellHeight = 0;
        mapOptions.layout.cImage = CImage::None;
        Result<ByteString> mapRead = ReadDataBytes(mapText, mapOptions, "");
        if (!mapRead) return mapRead.error();
        mapBytes = std::move(*mapRead);
    }
    // Both cell sides must be nonzero here. A 32 x 16 sprite in 8 x 8 cells has 4 columns and 2
    // rows; a width of 30 would round down to 3 columns and lose 6 pixels, so a remainder is
    // refused before the counts are used.
    const int columns = target.size.width / layout.cellWidth, rows = target.size.height / layout.cellHeight;
    if (target.size.width % layout.cellWidth || target.size.height % layout.cellHeight)
        return Error{"--size: the sprite is not a whole number of " + std::to_string(layout.cellWidth) + " x " +
                     std::to_string(layout.cellHeight) + " cells"};
    // One entry a cell, and the map's size must match exactly: 4 x 2 cells with two-byte entries
    // need 16 bytes, no more and no fewer.
    const size_t entries = static_cast<size_t>(columns) * static_cast<size_t>(rows);
    if (mapBytes.size() != entries * static_cast<size_t>(MapEntryBytes(tiles.form)))
        return Error{"the map holds " + std::to_string(mapBytes.size()) + " bytes; " + std::to_string(columns) + " x " +
                     std::to_string(rows) + " cells need " +
                     std::to_string(entries * static_cast<size_t>(MapEntryBytes(tiles.form)))};
    const int planeCount = options.planes == PlaneMode::None ? 1 : PlaneCount(options.planes);
    const size_t packed = PackedSize(layout.cellWidth, layout.cellHeight, layout.byteOrder) * static_cast<size_t>(planeCount);
    // The padding follows all of a tile's planes, not each plane. This size is the step from one
    // tile to the next, so it must agree with how the tiles were laid out.
    const size_t tileSize = packed + AlignmentPadding(packed, layout.align);
    if (tileBytes.empty() || tileBytes.size() % tileSize != 0)
        return Error{"the tiles' data holds " + std::to_string(tileBytes.size()) + " bytes, not a whole number of " +
                     std::to_string(tileSize) + "-byte tiles"};
    const int tileCount = static_cast<int>(tileBytes.size() / tileSize);
    Result<std::vector<MapEntry>> map = ReadMapBytes(mapBytes, tiles.form, tiles.base, tileCount);
    if (!map) return map.error();
    // Each tile read as a sprite of one cell, its bytes as they are.
    ResolvedOptions tileOptions = target;
    // The tiles are plain bytes by now, whatever format the input had, and the size becomes that
    // of one cell instead of the whole sprite.
    tileOptions.layout.format = TextFormat::Binary;
    tileOptions.size = SpriteSize{static_cast<int16_t>(layout.cellWidth), static_cast<int16_t>(layout.cellHeight),
                                  PadToByte(static_cast<int16_t>(layout.cellWidth)), std::to_string(layout.cellWidth),
                                  std::to_string(layout.cellHeight)};
    // Indexed by plane, then by tile: planes[p][k] is plane p of tile k, so each inner vector is a
    // complete tile set for one plane.
    std::vector<std::vector<BitImage>> planes(static_cast<size_t>(planeCount));
    for (int k = 0; k < tileCount; ++k) {
        // A view into tileBytes, not a copy, and it includes the tile's padding.
        const std::string_view bytes(reinterpret_cast<const char*>(tileBytes.data()) + static_cast<size_t>(k) * tileSize,
                                     tileSize);
        Result<DecodedSprite> tile =
            options.planes != PlaneMode::None
                ? DecodePlanesAndMask(bytes, tileOptions, "", planeCount, PlanesByRow(options.planes), false)
                : DecodeSpriteAndMask(bytes, tileOptions, "");
        if (!tile) return Error{"tile " + std::to_string(k) + ": " + tile.error().message};
        // Without planes this runs once and takes the tile's single bit image.
        for (int p = 0; p < planeCount; ++p)
            planes[static_cast<size_t>(p)].push_back(options.planes != PlaneMode::None ? tile->planes[static_cast<size_t>(p)]
                                                                                      : tile->bits);
    }
    std::vector<BitImage> sprite;
    // The same map places the tiles of each plane, which keeps a pixel's bits at the same position
    // in all of them.
    for (const std::vector<BitImage>& plane : planes) sprite.push_back(RebuildFromTiles(plane, *map, columns, rows));
    return sprite;
}

}  // namespace

Result<std::string> ReverseToPng(const ConvertOptions& options, std::string_view input, std::string_view mapInput) {

    const ResolvedOptions target = options.At(options.widthText, options.heightText);
    // Comes before the test for planes, since ReverseTiles handles tiles with and without planes
    // itself.
    if (options.tiles.map) {
        Result<std::vector<BitImage>> planes = ReverseTiles(options, target, input, mapInput);
        if (!planes) return planes.error();
        // Undone before the planes are combined: PlanesToColours reads a pixel's colour from its
        // bits, so flipped bits would select another colour. Each element holds one pixel's bit,
        // hence the XOR with 1.
        if (target.inversion == Inversion::Inverted)
            for (BitImage& plane : *planes)
                for (uint8_t& bit : plane.bits) bit ^= 1;
        // The first plane gives the picture's size, as all are rebuilt from the same columns, rows
        // and cell size. No mask is passed on this path, so the PNG gets no alpha from one.
        const BitImage& first = planes->front();
        if (options.planes != PlaneMode::None)
            return EncodeColoursAsPng(PlanesToColours(*planes, options.bits, options.planes), first.width, first.height,
                                      nullptr);
        return EncodeBitsAsPng(first.bits, first.width, first.height, nullptr);
    }
    if (options.planes != PlaneMode::None) {
        // One call serves a single picture and frames alike, told apart by framesGiven; without
        // planes, two functions share that work below.
        Result<DecodedSprite> decoded = DecodePlanesAndMask(input, target, options.label, PlaneCount(options.planes),
                                                            PlanesByRow(options.planes), options.framesGiven);
        if (!decoded) return decoded.error();
        if (target.inversion == Inversion::Inverted)
            for (BitImage& plane : decoded->planes)
                for (uint8_t& bit : plane.bits) bit ^= 1;
        const BitImage& first = decoded->planes.front();
        return EncodeColoursAsPng(PlanesToColours(decoded->planes, options.bits, options.planes), first.width,
                                  first.height, decoded->mask ? &decoded->mask->bits : nullptr);
    }
    Result<DecodedSprite> decoded = options.framesGiven ? DecodeFramesAndMasks(input, target, options.label)
                                                        : DecodeSpriteAndMask(input, target, options.label);
    if (!decoded) return decoded.error();
    // Only the sprite's bits are flipped; a mask goes to the encoder as it was decoded.
    BitImage& bits = decoded->bits;
    // --invert is a stage like the others: undone, the PNG is the picture again.
    if (target.inversion == Inversion::Inverted)
        for (uint8_t& bit : bits.bits) bit ^= 1;
    // The mask comes back as the PNG's alpha.
    return EncodeBitsAsPng(bits.bits, bits.width, bits.height, decoded->mask ? &decoded->mask->bits : nullptr);
}

}  // namespace bitloom
