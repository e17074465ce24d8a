/*
 * Encodes an in-memory picture as a PNG held in a string, either from one dark flag per pixel or
 * from packed colours, with an optional opacity mask as the alpha channel. Both encoders choose a
 * colour type and its channel count, then pass WritePng a callback that fills one row. WritePng
 * asks for the rows from top to bottom, reusing one buffer, so the callback must set every byte of
 * the row. The input vectors are indexed unchecked and must hold width * height entries, row by
 * row.
 */
#include "image_file.h"

#include <png.h>

#include <csetjmp>
#include <functional>

namespace bitloom {
namespace {

// A PNG of 8-bit samples, channels a pixel of colourType; fill writes row y.
Result<std::string> WritePng(int width, int height, int colourType, size_t channels,
                             const std::function<void(int y, png_byte* row)>& fill) {
    std::string png;
    // libpng reports a failure by a long jump; an error handler that returns
    // makes it print the message first, so ours jumps itself.
    png_structp writer = png_create_write_struct(
        PNG_LIBPNG_VER_STRING, nullptr, [](png_structp p, png_const_charp) { png_longjmp(p, 1); },
        [](png_structp, png_const_charp) {});
    if (!writer) return Error{"libpng could not start writing a PNG"};
    png_infop info = png_create_info_struct(writer);
    std::vector<png_byte> row(static_cast<size_t>(width) * channels);
    // Any libpng failure below lands here, including a zero width or height, which png_set_IHDR
    // rejects. png and row are built before this point, so the jump bypasses neither constructor
    // and the return frees both.
    if (setjmp(png_jmpbuf(writer))) {
        png_destroy_write_struct(&writer, &info);
        return Error{"libpng could not write the " + std::to_string(width) + " x " + std::to_string(height) +
                     " picture as a PNG"};
    }
    png_set_write_fn(
        writer, &png,
        [](png_structp p, png_bytep data, png_size_t length) {
            // libpng hands over the file in pieces, in order, so appending them is enough.
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), length);
        },
        nullptr);
    png_set_IHDR(writer, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(writer, info);
    for (int y = 0; y < height; ++y) {
        fill(y, row.data());
        png_write_row(writer, row.data());
    }
    png_write_end(writer, info);
    png_destroy_write_struct(&writer, &info);
    return png;
}

}  // namespace

Result<std::string> EncodeBitsAsPng(const std::vector<uint8_t>& bits, int width, int height,
                                    const std::vector<uint8_t>* opaque) {
    const size_t channels = opaque ? 2 : 1;
    return WritePng(width, height, opaque ? PNG_COLOR_TYPE_GRAY_ALPHA : PNG_COLOR_TYPE_GRAY, channels,
                    [&](int y, png_byte* row) {
                        for (int x = 0; x < width; ++x) {
                            // Widened before multiplying, so a large picture does not overflow
                            // int.
                            const size_t at = static_cast<size_t>(y) * width + x;
                            // A set bit is dark, hence grey level 0. With a mask, pixel 2 takes
                            // bytes 4 (grey) and 5 (alpha).
                            row[x * channels] = bits[at] ? 0 : 255;
                            if (opaque) row[x * channels + 1] = (*opaque)[at] ? 255 : 0;
                        }
                    });
}

Result<std::string> EncodeColoursAsPng(const std::vector<ColorRef>& pixels, int width, int height,
                                       const std::vector<uint8_t>* opaque) {
    const size_t channels = opaque ? 4 : 3;
    return WritePng(width, height, opaque ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, channels,
                    [&](int y, png_byte* row) {
                        for (int x = 0; x < width; ++x) {
                            const size_t at = static_cast<size_t>(y) * width + x;
                            png_byte* out = row + x * channels;
                            // Red is the lowest byte of a ColorRef: 0x112233 is written as 33, 22,
                            // 11 in hex.
                            out[0] = static_cast<png_byte>(pixels[at] & 0xFF);
                            out[1] = static_cast<png_byte>((pixels[at] >> 8) & 0xFF);
                            out[2] = static_cast<png_byte>((pixels[at] >> 16) & 0xFF);
                            if (opaque) out[3] = (*opaque)[at] ? 255 : 0;
                        }
                    });
}

}  // namespace bitloom
