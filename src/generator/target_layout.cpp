/*
 * Carries black-and-white pictures to display bytes and back: turning and flipping, cutting into
 * cells, packing a cell, and the reverse of each step. Packing goes through the PackBits template
 * in the header, while UnpackCell walks the same byte orders with loops of its own, so a change to
 * an order has to be made in both. PackedSize ties the two together: PackBits makes room by it,
 * and UnpackCell refuses data of any other length.
 */
#include "target_layout.h"

namespace bitloom {
namespace {

// Rounds up to a multiple of 8: 10 gives 16, and 16 stays 16.
int PadTo8(int n) { return (n + 7) / 8 * 8; }

BitImage Rotate(const BitImage& in, Rotation rotation) {
    switch (rotation) {
        case Rotation::None: return in;
        case Rotation::Quarter: {
            // Clockwise: the top-left pixel goes to the top right.
            BitImage out(in.height, in.width);
            // Each target pixel looks up its source. For a picture 3 wide and 2 high the result is
            // 2 wide and 3 high, and source (0, 0) is read at x = 1, y = 0.
            for (int y = 0; y < out.height; ++y)
                for (int x = 0; x < out.width; ++x) out.Set(x, y, in.At(y, in.height - 1 - x));
            return out;
        }
        case Rotation::Half: {
            BitImage out(in.width, in.height);
            for (int y = 0; y < out.height; ++y)
                for (int x = 0; x < out.width; ++x) out.Set(x, y, in.At(in.width - 1 - x, in.height - 1 - y));
            return out;
        }
        case Rotation::ThreeQuarters: {
            BitImage out(in.height, in.width);
            // Counter-clockwise by a quarter: the top-left pixel goes to the bottom left, at y =
            // in.width - 1.
            for (int y = 0; y < out.height; ++y)
                for (int x = 0; x < out.width; ++x) out.Set(x, y, in.At(in.width - 1 - y, x));
            return out;
        }
    }
    return in;
}

// Mirroring twice gives the picture back, so the same call serves as its own inverse in
// UntransformBits.
BitImage Mirror(const BitImage& in, Flip flip) {
    if (flip == Flip::None) return in;
    const bool h = flip == Flip::Horizontal || flip == Flip::Both;
    const bool v = flip == Flip::Vertical || flip == Flip::Both;
    BitImage out(in.width, in.height);
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x)
            out.Set(x, y, in.At(h ? in.width - 1 - x : x, v ? in.height - 1 - y : y));
    return out;
}

Rotation Inverse(Rotation rotation) {
    switch (rotation) {
        case Rotation::Quarter: return Rotation::ThreeQuarters;
        case Rotation::ThreeQuarters: return Rotation::Quarter;
        // None and Half undo themselves.
        default: return rotation;
    }
}

// The bit of the i-th pixel (0..7) of a byte.
int BitOf(int i, BitOrder order) { return order == BitOrder::MsbFirst ? 7 - i : i; }

}  // namespace

BitImage TransformBits(const BitImage& image, Rotation rotation, Flip flip) {
    return Mirror(Rotate(image, rotation), flip);
}

BitImage UntransformBits(const BitImage& image, Rotation rotation, Flip flip) {
    // The steps must run in reverse order, as turning and flipping do not commute: after a quarter
    // turn and a horizontal flip, turning back first and flipping second would leave the picture
    // upside down, half a turn off.
    return Rotate(Mirror(image, flip), Inverse(rotation));
}

std::vector<BitImage> CutCells(const BitImage& image, int cellWidth, int cellHeight) {
    std::vector<BitImage> cells;
    // Only whole cells are taken, so a width of 20 with cells of 8 gives two per row and drops the
    // last 4 columns. Both cell sizes must be above 0, since they are the loop steps.
    for (int top = 0; top + cellHeight <= image.height; top += cellHeight)
        for (int left = 0; left + cellWidth <= image.width; left += cellWidth) {
            BitImage cell(cellWidth, cellHeight);
            for (int y = 0; y < cellHeight; ++y)
                for (int x = 0; x < cellWidth; ++x) cell.Set(x, y, image.At(left + x, top + y));
            cells.push_back(std::move(cell));
        }
    return cells;
}

BitImage JoinCells(const std::vector<BitImage>& cells, int columns) {
    if (cells.empty() || columns <= 0) return {};
    const int cw = cells.front().width, ch = cells.front().height;
    // Rounded up, so 5 cells in 2 columns make 3 rows and the last place gets no cell. The first
    // cell's size is taken for all of them.
    const int rows = static_cast<int>((cells.size() + columns - 1) / columns);
    BitImage image(cw * columns, ch * rows);
    for (size_t k = 0; k < cells.size(); ++k) {
        const int left = static_cast<int>(k % columns) * cw, top = static_cast<int>(k / columns) * ch;
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x) image.Set(left + x, top + y, cells[k].At(x, y));
    }
    return image;
}

// For 10 x 12 pixels: horizontal and vertical take 2 * 12 = 24 bytes, pages 10 * 2 = 20, Apple
// hi-res 2 * 12 = 24. A ZX screen takes 6912 whatever the size.
size_t PackedSize(int width, int height, ByteOrder byteOrder) {
    if (byteOrder == ByteOrder::Page) return static_cast<size_t>(width) * (PadTo8(height) / 8);
    if (byteOrder == ByteOrder::AppleHires) return static_cast<size_t>((width + 6) / 7) * height;
    if (byteOrder == ByteOrder::ZxScreen) return kZxPixelBytes + kZxAttributeBytes;
    return static_cast<size_t>(PadTo8(width) / 8) * height;
}

ByteString PackCell(const BitImage& cell, ByteOrder byteOrder, BitOrder bitOrder, uint8_t paddingBit) {
    ByteString out;
    // The source is as wide as the cell, so paddingBit fills just what lies beyond its edges up to
    // a whole byte.
    PackBits(out, [&cell](int x, int y) { return cell.At(x, y); }, cell.width, cell.height, cell.width, byteOrder,
             bitOrder, paddingBit);
    return out;
}

BitImage UnpackCell(const ByteString& data, int width, int height, ByteOrder byteOrder, BitOrder bitOrder) {
    BitImage cell(width, height);
    // An empty picture marks the mismatch, and the loops below can then index data without a test
    // of their own.
    if (data.size() != PackedSize(width, height, byteOrder)) return {};
    size_t k = 0;
    auto put = [&](int x, int y, uint8_t byte, int i) {
        // Drops the padding: with a width of 10 the second byte of a row sets only columns 8 and
        // 9.
        if (x < width && y < height) cell.Set(x, y, (byte >> BitOf(i, bitOrder)) & 1);
    };
    const int paddedWidth = PadTo8(width);
    switch (byteOrder) {
        case ByteOrder::Horizontal:
            for (int y = 0; y < height; ++y)
                for (int x0 = 0; x0 < paddedWidth; x0 += 8, ++k)
                    for (int i = 0; i < 8; ++i) put(x0 + i, y, data[k], i);
            break;
        case ByteOrder::Vertical:
            for (int x0 = 0; x0 < paddedWidth; x0 += 8)
                for (int y = 0; y < height; ++y, ++k)
                    for (int i = 0; i < 8; ++i) put(x0 + i, y, data[k], i);
            break;
        case ByteOrder::Page:
            for (int y0 = 0; y0 < PadTo8(height); y0 += 8)
                for (int x = 0; x < width; ++x, ++k)
                    for (int i = 0; i < 8; ++i) put(x, y0 + i, data[k], i);
            break;
        case ByteOrder::AppleHires:
            // Seven pixels a byte: a width of 10 takes 7 from the first byte and 3 from the
            // second. The top bit is not read.
            for (int y = 0; y < height; ++y)
                for (int x0 = 0; x0 < width; x0 += 7, ++k)
                    for (int i = 0; i < 7 && x0 + i < width; ++i) cell.Set(x0 + i, y, (data[k] >> SevenBitOf(i, bitOrder)) & 1);
            break;
        case ByteOrder::ZxScreen:
            if (width > kZxScreenWidth || height > kZxScreenHeight) return {};
            for (int y = 0; y < height; ++y)
                for (int x0 = 0; x0 < width; x0 += 8)
                    for (int i = 0; i < 8; ++i) put(x0 + i, y, data[ZxAddressOf(x0, y)], i);
            break;
    }
    return cell;
}

int32_t CellRowLength(ByteOrder byteOrder, int width, int height) {
    // Multiplied by the number of rows, strips or bands this gives PackedSize, except for the ZX
    // screen: 10 x 12 in pages is two bands of 10.
    switch (byteOrder) {
        case ByteOrder::Horizontal: return PadTo8(width) / 8;
        case ByteOrder::Vertical: return height;
        case ByteOrder::Page: return width;
        case ByteOrder::AppleHires: return (width + 6) / 7;
        case ByteOrder::ZxScreen: return kZxScreenWidth / 8;
    }
    return 1;
}

}  // namespace bitloom
