// Encoding: a sprite's cells packed, compressed and aligned, with its header.
#include <algorithm>

#include "output_parts.h"
#include "codecs.h"
#include "rle.h"
#include "target_output.h"

namespace bitloom {

size_t EncodedSprite::MainSize() const { return header.size() + cells.Bytes().size(); }

size_t EncodedSprite::MaskSize() const { return maskCells.Bytes().size(); }

size_t EncodedSprite::Size() const { return MainSize() + MaskSize(); }

ByteString EncodedSprite::Bytes() const {
    ByteString bytes;
    bytes.reserve(Size());
    bytes.insert(bytes.end(), header.begin(), header.end());
    bytes.insert(bytes.end(), cells.Bytes().begin(), cells.Bytes().end());
    bytes.insert(bytes.end(), maskCells.Bytes().begin(), maskCells.Bytes().end());
    return bytes;
}

Result<CellShape> ShapeOf(int spriteWidth, int spriteHeight, const ResolvedOptions& options) {
    const bool turned = options.layout.rotation == Rotation::Quarter || options.layout.rotation == Rotation::ThreeQuarters;
    CellShape shape{turned ? spriteHeight : spriteWidth, turned ? spriteWidth : spriteHeight, 0, 0, 1};
    shape.width = options.layout.Cells() ? options.layout.cellWidth : shape.transformedWidth;
    shape.height = options.layout.Cells() ? options.layout.cellHeight : shape.transformedHeight;
    if (shape.transformedWidth % shape.width != 0 || shape.transformedHeight % shape.height != 0)
        return Error{"--cell: '" + Dimensions(shape.width, shape.height) + "' does not divide the " +
               Dimensions(shape.transformedWidth, shape.transformedHeight) +
               " sprite into whole cells (its width and height must be multiples of the cell's)"};
    shape.count = (shape.transformedWidth / shape.width) * (shape.transformedHeight / shape.height);
    const int copyWidth = shape.width + std::max(options.layout.preshift, 1) - 1;
    if (options.layout.byteOrder == ByteOrder::ZxScreen && (copyWidth > kZxScreenWidth || shape.height > kZxScreenHeight))
        return Error{"--byte-order zx-screen: the screen is 256 x 192; the " +
                     std::string(options.layout.Cells() || copyWidth != shape.width ? "cell" : "sprite") + " is " +
                     Dimensions(copyWidth, shape.height)};
    if (options.layout.sizeHeader && (copyWidth > 255 || shape.height > 255))
        return Error{"--size-header: '" + Dimensions(copyWidth, shape.height) + "'" +
                     (copyWidth != shape.width ? " (the width of each shifted copy)" : "") +
                     " does not fit: each dimension must be at most 255"};
    return shape;
}

EncodedSprite StartSprite(const CellShape& shape, const ResolvedOptions& options) {
    const int copies = std::max(options.layout.preshift, 1);
    EncodedSprite encoded;
    encoded.width = shape.width + copies - 1;
    encoded.height = shape.height;
    encoded.cellCount = options.layout.Cells() || copies > 1 ? shape.count * copies : 0;
    if (options.layout.sizeHeader)
        encoded.header = {static_cast<uint8_t>(encoded.width), static_cast<uint8_t>(shape.height)};
    encoded.cells.Reserve(static_cast<size_t>(shape.count) * copies);
    if (options.layout.mask && options.layout.maskInterleave == MaskInterleave::None)
        encoded.maskCells.Reserve(static_cast<size_t>(shape.count) * copies);
    return encoded;
}

namespace {

ByteString CompressCell(const ByteString& packed, Compression compression) {
    switch (compression) {
        case Compression::None: break;
        case Compression::Rle: return RleCompress(packed);
        case Compression::GbaLz77: return Compress(Codec::GbaLz77, packed);
        case Compression::GbaRle: return Compress(Codec::GbaRle, packed);
        case Compression::Lz4: return Compress(Codec::Lz4Block, packed);
    }
    return packed;
}

}  // namespace

void AddCell(EncodedSprite& sprite, ByteString packed, const ResolvedOptions& options) {
    sprite.cells.unpacked += packed.size();
    if (options.compression != Compression::None) packed = CompressCell(packed, options.compression);
    packed.resize(packed.size() + AlignmentPadding(packed.size(), options.layout.align), 0);
    sprite.cells.Add(std::move(packed));
}

void EndCell(CellList& cells, size_t start, const ResolvedOptions& options) {
    ByteString& block = cells.Block();
    cells.unpacked += block.size() - start;
    if (options.compression != Compression::None) {
        const ByteString compressed =
            CompressCell(ByteString(block.begin() + static_cast<std::ptrdiff_t>(start), block.end()), options.compression);
        block.resize(start);
        block.insert(block.end(), compressed.begin(), compressed.end());
    }
    const size_t size = block.size() - start;
    block.resize(block.size() + AlignmentPadding(size, options.layout.align), 0);
    cells.End();
}

void RelayoutHeld(EncodedSprite& held, const ResolvedOptions& options) {
    if (!options.layout.KeepsShape() || !held.header.empty() || held.cells.size() != 1) return;
    held.width = options.size.width;
    held.height = options.size.height;
    held.openEnd = true;
}

Result<EncodedSprite> EncodeSprite(const BitImage& sprite, const ResolvedOptions& options, const BitImage* mask) {
    return EncodeBits(sprite.width, sprite.height, sprite.width, [&sprite](int x, int y) { return sprite.At(x, y); },
                      options, {}, mask);
}

}  // namespace bitloom
