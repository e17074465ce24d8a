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
    for (size_t k = 0; k < packed.front().cells.size(); ++k) {
        std::vector<ByteString> parts;
        for (const EncodedSprite& plane : packed) parts.emplace_back(plane.cells[k].begin(), plane.cells[k].end());
        const size_t size = parts.front().size();
        if (!maskPacked) {
            AddCell(sprite, InterleaveParts(parts, byRow ? row : size), options);
            continue;
        }
        ByteString maskCell(maskPacked->cells[k].begin(), maskPacked->cells[k].end());
        if (layout.maskInterleave == MaskInterleave::Byte || layout.maskInterleave == MaskInterleave::Row) {
            parts.push_back(std::move(maskCell));
            AddCell(sprite, InterleaveParts(parts, layout.maskInterleave == MaskInterleave::Byte ? 1 : row), options);
            continue;
        }
        ByteString cell = InterleaveParts(parts, byRow ? row : size);
        if (layout.maskInterleave == MaskInterleave::Cell) {
            cell.insert(cell.end(), maskCell.begin(), maskCell.end());
        } else {
            EncodedSprite maskPart;
            AddCell(maskPart, std::move(maskCell), options);
            sprite.maskCells.Add(maskPart.cells.Take());
        }
        AddCell(sprite, std::move(cell), options);
    }
    return sprite;
}

}  // namespace bitloom
