#include "planes.h"

namespace bitloom {

Result<EncodedSprite> EncodePlanes(const std::vector<BitImage>& planes, bool byRow, const ResolvedOptions& options) {
    if (planes.empty()) return Error{"no plane to encode"};
    // Each plane packed cell by cell, not yet compressed, aligned or headed.
    ResolvedOptions packing = options;
    packing.compression = Compression::None;
    packing.layout.align = 1;
    packing.layout.sizeHeader = false;
    std::vector<EncodedSprite> packed;
    for (const BitImage& plane : planes) {
        Result<EncodedSprite> encoded = EncodeSprite(plane, packing);
        if (!encoded) return encoded.error();
        packed.push_back(std::move(*encoded));
    }
    const Result<CellShape> shape = ShapeOf(planes.front().width, planes.front().height, options);
    if (!shape) return shape.error();
    EncodedSprite sprite = StartSprite(*shape, options);
    const size_t row = static_cast<size_t>(
        std::max(1, CellRowLength(options.layout.byteOrder, shape->width, shape->height)));
    for (size_t k = 0; k < packed.front().cells.size(); ++k) {
        ByteString cell;
        if (!byRow) {
            for (const EncodedSprite& plane : packed)
                cell.insert(cell.end(), plane.cells[k].begin(), plane.cells[k].end());
        } else {
            const size_t size = packed.front().cells[k].size();
            for (size_t start = 0; start < size; start += row)
                for (const EncodedSprite& plane : packed) {
                    const ByteString& bytes = plane.cells[k];
                    cell.insert(cell.end(), bytes.begin() + static_cast<std::ptrdiff_t>(start),
                                bytes.begin() + static_cast<std::ptrdiff_t>(std::min(size, start + row)));
                }
        }
        AddCell(sprite, std::move(cell), options);
    }
    return sprite;
}

}  // namespace bitloom
