#pragma once
// The converter's layout stages for today's displays and consoles, after the
// composition: transform, cells, packing (three byte orders, two bit orders),
// and their inverses for reading data back.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "bit_image.h"
#include "layout_options.h"
#include "bit_rule.h"
#include "byte_string.h"

namespace bitloom {

// Rotates clockwise, then flips (Horizontal mirrors left and right).
BitImage TransformBits(const BitImage& image, Rotation rotation, Flip flip);
// The inverse: unflips, then rotates back.
BitImage UntransformBits(const BitImage& image, Rotation rotation, Flip flip);

// Cuts the image into cellWidth x cellHeight cells, left to right, then top to
// bottom. The image must be a whole number of cells.
std::vector<BitImage> CutCells(const BitImage& image, int cellWidth, int cellHeight);
// The inverse: cells (all of one size) put back in place, columns per row.
BitImage JoinCells(const std::vector<BitImage>& cells, int columns);

// The ZX Spectrum screen: 256 x 192 pixels in 6144 bytes, then 768
// attributes, each black ink on white paper.
inline constexpr int kZxScreenWidth = 256, kZxScreenHeight = 192;
inline constexpr size_t kZxPixelBytes = 6144, kZxAttributeBytes = 768;
inline constexpr uint8_t kZxAttribute = 0x38;
// A pixel line's byte address (x / 8 along it), and the line of an address.
inline size_t ZxAddressOf(int x, int y) {
    return static_cast<size_t>(((y & 0xC0) << 5) | ((y & 7) << 8) | ((y & 0x38) << 2) | (x >> 3));
}
inline int ZxLineOf(size_t address) {
    return static_cast<int>(((address >> 5) & 0xC0) | ((address >> 8) & 7) | ((address >> 2) & 0x38));
}
// Where the i-th of a byte's seven pixels goes (Apple II hi-res): bit i, or
// with the first pixel in the top bit, bit 6 - i.
inline int SevenBitOf(int i, BitOrder order) { return order == BitOrder::MsbFirst ? 6 - i : i; }

// Packs width x height pixels, padded to whole bytes (the width for
// horizontal and vertical, the height for pages): readBit(x, y) (0 or 1) gives
// the pixels with x < sourceWidth and y < height, every other one is
// paddingBit. Appends to out.
template <class ReadBit>
void PackBits(ByteString& out, ReadBit&& readBit, int width, int height, int sourceWidth, ByteOrder byteOrder,
              BitOrder bitOrder, uint8_t paddingBit);
// Packs one cell.
ByteString PackCell(const BitImage& cell, ByteOrder byteOrder, BitOrder bitOrder, uint8_t paddingBit);
// Bytes a cell of width x height packs into.
size_t PackedSize(int width, int height, ByteOrder byteOrder);
// The inverse of PackCell: the cell's bits, padding dropped. data must hold
// exactly PackedSize bytes.
BitImage UnpackCell(const ByteString& data, int width, int height, ByteOrder byteOrder, BitOrder bitOrder);

// Elements in one row of the listing for a cell of width x height: a packed
// row, strip or band.
int32_t CellRowLength(ByteOrder byteOrder, int width, int height);

// Eight bits into a byte, the first in the top bit (MSB first) or the bottom
// one: shifted in from the bottom or the top, eight Adds make the byte.
template <BitOrder order>
struct ByteBuilder {
    uint32_t byte = 0;
    void Add(uint32_t bit) {
        if constexpr (order == BitOrder::MsbFirst)
            byte = (byte << 1) | bit;
        else
            byte = (byte >> 1) | (bit << 7);
    }
};

// PackBits for one bit order: whole bytes inside the source are read without
// a test per pixel, the bytes that reach into padding after them.
template <BitOrder order, class ReadBit>
void PackBitsIn(uint8_t* out, ReadBit& readBit, int width, int height, int sourceWidth, ByteOrder byteOrder,
                uint8_t paddingBit) {
    const int paddedWidth = (width + 7) / 8 * 8;
    auto pixel = [&](int x, int y) -> uint32_t {
        return x < sourceWidth && y < height ? static_cast<uint32_t>(readBit(x, y)) : paddingBit;
    };
    auto wholeByte = [&](int x0, int y) {
        ByteBuilder<order> b;
        for (int i = 0; i < 8; ++i) b.Add(static_cast<uint32_t>(readBit(x0 + i, y)));
        return static_cast<uint8_t>(b.byte);
    };
    auto edgeByte = [&](int x0, int y) {
        ByteBuilder<order> b;
        for (int i = 0; i < 8; ++i) b.Add(pixel(x0 + i, y));
        return static_cast<uint8_t>(b.byte);
    };
    // Bytes of a row that lie wholly inside the source.
    const int inside = std::max(0, std::min(paddedWidth, sourceWidth / 8 * 8));
    switch (byteOrder) {
        case ByteOrder::Horizontal:
            for (int y = 0; y < height; ++y) {
                int x0 = 0;
                for (; x0 < inside; x0 += 8) *out++ = wholeByte(x0, y);
                for (; x0 < paddedWidth; x0 += 8) *out++ = edgeByte(x0, y);
            }
            break;
        case ByteOrder::Vertical:
            for (int x0 = 0; x0 < paddedWidth; x0 += 8) {
                if (x0 < inside)
                    for (int y = 0; y < height; ++y) *out++ = wholeByte(x0, y);
                else
                    for (int y = 0; y < height; ++y) *out++ = edgeByte(x0, y);
            }
            break;
        case ByteOrder::AppleHires:
            for (int y = 0; y < height; ++y)
                for (int x0 = 0; x0 < width; x0 += 7) {
                    uint32_t byte = 0;
                    for (int i = 0; i < 7; ++i)
                        byte |= pixel(x0 + i, y) << (order == BitOrder::MsbFirst ? 6 - i : i);
                    *out++ = static_cast<uint8_t>(byte);
                }
            break;
        case ByteOrder::ZxScreen:
            // The screen beyond the sprite (and its padding) is paper.
            for (size_t at = 0; at < kZxPixelBytes; ++at) {
                const int y = ZxLineOf(at), x0 = static_cast<int>(at & 31) * 8;
                ByteBuilder<order> b;
                for (int i = 0; i < 8; ++i) b.Add(x0 + i < paddedWidth && y < height ? pixel(x0 + i, y) : 0);
                *out++ = static_cast<uint8_t>(b.byte);
            }
            for (size_t at = 0; at < kZxAttributeBytes; ++at) *out++ = kZxAttribute;
            break;
        case ByteOrder::Page: {
            const int columns = std::max(0, std::min(width, sourceWidth));
            ByteBuilder<order> padding;
            for (int i = 0; i < 8; ++i) padding.Add(paddingBit);
            for (int y0 = 0; y0 < height; y0 += 8) {
                int x = 0;
                if (y0 + 8 <= height) {
                    for (; x < columns; ++x) {
                        ByteBuilder<order> b;
                        for (int i = 0; i < 8; ++i) b.Add(static_cast<uint32_t>(readBit(x, y0 + i)));
                        *out++ = static_cast<uint8_t>(b.byte);
                    }
                    for (; x < width; ++x) *out++ = static_cast<uint8_t>(padding.byte);
                } else {
                    for (; x < width; ++x) {
                        ByteBuilder<order> b;
                        for (int i = 0; i < 8; ++i) b.Add(pixel(x, y0 + i));
                        *out++ = static_cast<uint8_t>(b.byte);
                    }
                }
            }
            break;
        }
    }
}

template <class ReadBit>
void PackBits(ByteString& out, ReadBit&& readBit, int width, int height, int sourceWidth, ByteOrder byteOrder,
              BitOrder bitOrder, uint8_t paddingBit) {
    const size_t start = out.size();
    out.resize(start + PackedSize(width, height, byteOrder));
    if (bitOrder == BitOrder::MsbFirst)
        PackBitsIn<BitOrder::MsbFirst>(out.data() + start, readBit, width, height, sourceWidth, byteOrder, paddingBit);
    else
        PackBitsIn<BitOrder::LsbFirst>(out.data() + start, readBit, width, height, sourceWidth, byteOrder, paddingBit);
}

}  // namespace bitloom
