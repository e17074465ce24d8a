#include "decoders.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace bitloom {

namespace {

uint32_t Le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24); }
uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// A channel's value under a bit mask, scaled to 0..255.
int MaskedChannel(uint32_t pixel, uint32_t mask) {
    if (mask == 0) return -1;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const uint32_t max = mask >> shift;
    return static_cast<int>(((uint64_t{(pixel & mask) >> shift}) * 255 + max / 2) / max);
}

// RLE8 and RLE4 codes (runs, literal stretches, line ends, jumps), bottom
// row first: the whole stream is walked, but only the pixels within the
// surface are kept, so the work is the codes' count plus the surface's
// pixels. Pixels the codes never reach keep the palette's first colour.
std::string ReadRle(const unsigned char* data, size_t size, size_t at, int bpp, long long height,
                    const std::vector<ColorRef>& palette, PixelSurface& surface) {
    const long long w = surface.Width(), h = surface.Height();
    for (long long y = 0; y < h; ++y) std::fill(surface.Row(static_cast<int>(y)), surface.Row(static_cast<int>(y)) + w, palette[0]);
    long long x = 0, y = 0;  // y counts rows from the bottom
    auto put = [&](long long px, int index) -> bool {
        const long long row = height - 1 - y;
        if (row >= h || px >= w) return true;
        if (static_cast<size_t>(index) >= palette.size()) return false;
        surface.Row(static_cast<int>(row))[px] = palette[static_cast<size_t>(index)];
        return true;
    };
    const std::string badIndex = "cannot decode the BMP picture (a colour index past the palette)";
    while (y < height) {
        if (size - at < 2) return "truncated BMP data (the run-length codes end early)";
        const int count = data[at], value = data[at + 1];
        at += 2;
        if (count > 0) {  // a run of count pixels; in RLE4 the two nibbles alternate
            for (long long i = 0; i < count && x + i < w; ++i)
                if (!put(x + i, bpp == 8 ? value : (i % 2 == 0 ? value >> 4 : value & 15))) return badIndex;
            x += count;
        } else if (value == 0) {  // end of line
            x = 0;
            ++y;
        } else if (value == 1) {  // end of picture
            break;
        } else if (value == 2) {  // jump right and up
            if (size - at < 2) return "truncated BMP data (the run-length codes end early)";
            x += data[at];
            y += data[at + 1];
            at += 2;
        } else {  // value literal pixels, padded to a 16-bit boundary
            const size_t literalBytes = bpp == 8 ? static_cast<size_t>(value) : static_cast<size_t>(value + 1) / 2;
            if (size - at < literalBytes) return "truncated BMP data (the run-length codes end early)";
            for (long long i = 0; i < value && x + i < w; ++i) {
                const int index = bpp == 8 ? data[at + i] : (i % 2 == 0 ? data[at + i / 2] >> 4 : data[at + i / 2] & 15);
                if (!put(x + i, index)) return badIndex;
            }
            x += value;
            at += std::min(literalBytes + (literalBytes & 1), size - at);
        }
    }
    return {};
}

}  // namespace

// Windows bitmaps at 1, 4, 8, 16, 24 and 32 bits per pixel, with bit-field
// masks (in or after any header of 40 bytes or more) or run-length codes
// (RLE8, RLE4); every offset is checked against the bytes that are there.
Decoded DecodeBmp(std::string_view bytes, ReadArea area) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    if (size < 26) return Error{"truncated BMP header"};
    const uint32_t dataOffset = Le32(data + 10);
    const uint32_t headerSize = Le32(data + 14);
    if (headerSize < 12 || headerSize > size - 14) return Error{"truncated BMP header"};
    long long width, height;
    int bpp;
    uint32_t compression = 0;
    if (headerSize == 12) {
        width = Le16(data + 18);
        height = static_cast<int16_t>(Le16(data + 20));
        bpp = Le16(data + 24);
    } else {
        if (headerSize < 40) return Error{"bad BMP header"};
        width = static_cast<int32_t>(Le32(data + 18));
        height = static_cast<int32_t>(Le32(data + 22));
        bpp = Le16(data + 28);
        compression = Le32(data + 30);
    }
    const bool topDown = height < 0;
    height = height < 0 ? -height : height;
    if (std::string error = CheckDimensions(width, height); !error.empty()) return Error{error};
    const bool rle = compression == 1 || compression == 2;
    if (rle && (bpp != (compression == 1 ? 8 : 4) || topDown))
        return Error{"cannot decode the BMP picture (run-length codes that do not match its form)"};
    if (compression != 0 && compression != 3 && !rle)
        return Error{"cannot decode the BMP picture (compression " + std::to_string(compression) + " is not supported)"};
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return Error{"cannot decode the BMP picture (" + std::to_string(bpp) + " bits per pixel)"};
    // Masks: after a 40-byte header with bit fields, or inside a larger one.
    uint32_t masks[4] = {0, 0, 0, 0};
    if (bpp == 16) masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    if (bpp == 32) masks[0] = 0x00FF0000, masks[1] = 0x0000FF00, masks[2] = 0x000000FF;
    if (compression == 3) {
        if (bpp != 16 && bpp != 32) return Error{"cannot decode the BMP picture (bit fields need 16 or 32 bits)"};
        const size_t at = 14 + 40;
        const int count = headerSize >= 56 ? 4 : 3;
        if (at + 4u * count > size) return Error{"truncated BMP header"};
        for (int i = 0; i < count; ++i) masks[i] = Le32(data + at + 4 * i);
        if (headerSize < 56) masks[3] = 0;
    }
    // The palette follows the header (and any masks that stand outside it).
    std::vector<ColorRef> palette;
    if (bpp <= 8) {
        const size_t entryBytes = headerSize == 12 ? 3 : 4;
        const size_t start = 14 + headerSize;
        uint32_t colours = headerSize >= 36 ? Le32(data + 46) : 0;
        if (colours == 0 || colours > (1u << bpp)) colours = 1u << bpp;
        if (start > size || (size - start) / entryBytes < colours) return Error{"truncated BMP palette"};
        for (uint32_t i = 0; i < colours; ++i) {
            const unsigned char* e = data + start + i * entryBytes;
            palette.push_back(static_cast<ColorRef>(e[2] | (e[1] << 8) | (e[0] << 16)));
        }
    }
    const size_t stride = ((static_cast<size_t>(width) * bpp + 31) / 32) * 4;
    PixelSurface surface = AreaSurface(width, height, area);
    const int w = surface.Width(), h = surface.Height();
    if (dataOffset > size) return Error{"truncated BMP data (the pixels are missing)"};
    if (rle) {
        if (std::string bad = ReadRle(data, size, dataOffset, bpp, height, palette, surface); !bad.empty()) return Error{bad};
        return surface;
    }
    for (int y = 0; y < h; ++y) {
        const long long fileRow = topDown ? y : height - 1 - y;
        const size_t at = dataOffset + static_cast<size_t>(fileRow) * stride;
        const size_t needed = (static_cast<size_t>(w) * bpp + 7) / 8;
        if (at > size || size - at < needed) return Error{"truncated BMP data"};
        const unsigned char* row = data + at;
        ColorRef* out = surface.Row(y);
        for (int x = 0; x < w; ++x) {
            if (bpp <= 8) {
                const size_t bit = static_cast<size_t>(x) * bpp;
                const int index = (row[bit / 8] >> (8 - bpp - bit % 8)) & ((1 << bpp) - 1);
                if (static_cast<size_t>(index) >= palette.size())
                    return Error{"cannot decode the BMP picture (colour index " + std::to_string(index) + " past the palette)"};
                out[x] = palette[static_cast<size_t>(index)];
            } else if (bpp == 24) {
                const unsigned char* p = row + x * 3;
                out[x] = static_cast<ColorRef>(p[2] | (p[1] << 8) | (p[0] << 16));
            } else {
                const uint32_t pixel = bpp == 16 ? Le16(row + x * 2) : Le32(row + x * 4);
                const int r = MaskedChannel(pixel, masks[0]), g = MaskedChannel(pixel, masks[1]),
                          b = MaskedChannel(pixel, masks[2]), a = MaskedChannel(pixel, masks[3]);
                out[x] = CompositeOnWhite(std::max(r, 0), std::max(g, 0), std::max(b, 0), a < 0 ? 255 : a);
                if (a >= 0 && a < 255) surface.NoteAlpha(x, y, static_cast<uint8_t>(a));
            }
        }
    }
    return surface;
}

}  // namespace bitloom
