/*
 * Wraps raw RGBA pixels in a PNG without compressing them: the rows become a zlib stream of stored
 * blocks, which Chunk then frames between the header and end chunks. Be32 writes the big-endian
 * numbers that both the chunks and the zlib checksum need.
 */
#include "pixel_png.h"

#include <algorithm>
#include <cstring>

#include "libdeflate.h"

namespace bitloom {
namespace {

void Be32(std::string& out, uint32_t v) {
    const char b[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
    out.append(b, 4);
}

void Chunk(std::string& out, const char* type, const std::string& data) {
    Be32(out, static_cast<uint32_t>(data.size()));
    // Taken after the length is written, because the CRC covers the type and data only.
    const size_t start = out.size();
    out.append(type, 4);
    out += data;
    Be32(out, libdeflate_crc32(0, out.data() + start, out.size() - start));
}

}  // namespace

std::string RgbaAsStoredPng(const uint8_t* rgba, int width, int height) {
    std::string header;
    Be32(header, static_cast<uint32_t>(width));
    Be32(header, static_cast<uint32_t>(height));
    header += std::string("\x08\x06\x00\x00\x00", 5);
    // Rows with filter 0, in stored blocks of at most 65535 bytes.
    std::string raw;
    const size_t row = static_cast<size_t>(width) * 4;
    raw.reserve((row + 1) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        raw += '\0';
        raw.append(reinterpret_cast<const char*>(rgba) + row * static_cast<size_t>(y), row);
    }
    std::string z("\x78\x01", 2);
    size_t pos = 0;
    // Runs at least once, so even empty raw gets its final block; 240 x 128 pixels make 123008
    // bytes, split into 65535 and 57473.
    do {
        const size_t n = std::min<size_t>(65535, raw.size() - pos);
        z += static_cast<char>(pos + n == raw.size() ? 1 : 0);
        z += static_cast<char>(n & 0xFF);
        z += static_cast<char>(n >> 8);
        z += static_cast<char>(~n & 0xFF);
        z += static_cast<char>((~n >> 8) & 0xFF);
        z.append(raw, pos, n);
        pos += n;
    } while (pos < raw.size());
    // Adler-32 is taken over the unpacked rows, filter bytes included, not the block headers.
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    Be32(z, b << 16 | a);
    std::string png("\x89PNG\r\n\x1A\n", 8);
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", "");
    return png;
}

}  // namespace bitloom
