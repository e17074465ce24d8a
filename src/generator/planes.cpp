#include "planes.h"

#include <algorithm>
#include <optional>

#include "mask_plane.h"

namespace bitloom {

Result<EncodedSprite> EncodePlanes(const std::vector<BitImage>& planes, bool byRow, const ResolvedOptions& options,
                                   const BitImage* mask) {
    if (planes.empty()) return Error{"no plane to encode"};
    const LayoutOptions& layout = options.layout;
    // Each plane packed cell by cell, not yet compressed, aligned or headed.
    ResolvedOptions packing = options;
    packing.compression = Compression::None;
    packing.layout.align = 1;
    packing.layout.sizeHeader = false;
    packing.layout.mask = false;
    std::vector<EncodedSprite> packed;
    for (const BitImage& plane : planes) {
        Result<EncodedSprite> encoded = EncodeSprite(plane, packing);
        if (!encoded) return encoded.error();
        packed.push_back(std::move(*encoded));
    }
    // The mask packed alike; what it does not cover (padding, the columns a
    // shift adds) is transparent.
    std::optional<EncodedSprite> maskPacked;
    if (layout.mask) {
        ResolvedOptions maskPacking = packing;
        maskPacking.padding = Padding::White;
        const BitImage opaque(planes.front().width, planes.front().height, 1);
        Result<EncodedSprite> encoded = EncodeSprite(mask ? *mask : opaque, maskPacking);
        if (!encoded) return encoded.error();
        if (layout.maskOneTransparent)
            for (uint8_t& b : encoded->cells.Block()) b = static_cast<uint8_t>(~b);
        maskPacked = std::move(*encoded);
    }
    const Result<CellShape> shape = ShapeOf(planes.front().width, planes.front().height, options);
    if (!shape) return shape.error();
    EncodedSprite sprite = StartSprite(*shape, options);
    sprite.planes = static_cast<int>(planes.size());
    const int copyWidth = shape->width + std::max(layout.preshift, 1) - 1;
    const size_t row = static_cast<size_t>(std::max(1, CellRowLength(layout.byteOrder, copyWidth, shape->height)));
    // Each cell's parts put together straight into the sprite's one block
    // (and the mask's own), no allocation per cell.
    const bool maskInTurn = maskPacked && (layout.maskInterleave == MaskInterleave::Byte ||
                                           layout.maskInterleave == MaskInterleave::Row);
    size_t total = 0;
    for (const EncodedSprite& plane : packed) total += plane.cells.Bytes().size();
    if (maskPacked && layout.maskInterleave != MaskInterleave::None) total += maskPacked->cells.Bytes().size();
    ByteString& block = sprite.cells.Block();
    block.reserve(total + (options.layout.align > 1 ? packed.front().cells.size() * (options.layout.align - 1) : 0));
    std::vector<std::span<const uint8_t>> parts(packed.size() + (maskInTurn ? 1 : 0));
    for (size_t k = 0; k < packed.front().cells.size(); ++k) {
        for (size_t p = 0; p < packed.size(); ++p) parts[p] = packed[p].cells[k];
        const size_t start = block.size();
        if (maskInTurn) {
            parts.back() = maskPacked->cells[k];
            AppendInterleavedParts(block, parts, layout.maskInterleave == MaskInterleave::Byte ? 1 : row);
            EndCell(sprite.cells, start, options);
            continue;
        }
        AppendInterleavedParts(block, parts, byRow ? row : parts.front().size());
        if (maskPacked) {
            const CellBytes maskCell = maskPacked->cells[k];
            if (layout.maskInterleave == MaskInterleave::Cell) {
                block.insert(block.end(), maskCell.begin(), maskCell.end());
            } else {
                AppendCell(sprite.maskCells, maskCell, options);
            }
        }
        EndCell(sprite.cells, start, options);
    }
    return sprite;
}

}  // namespace bitloom
