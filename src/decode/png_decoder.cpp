#include "decoders.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "png_fast.h"

namespace bitloom {

// The fast path inflates only the rows read and is the faster one at any
// number of rows (decode_bench, 1000 x 999 photo: 128 rows 1.8 ms against
// libpng's 2.5 ms, all rows 11 ms against 18 ms); libpng takes what it does not.
Decoded DecodePng(std::string_view bytes, ReadArea area) {
    if (auto fast = DecodePngFast(bytes, area)) return std::move(*fast);
    return DecodePngLibpng(bytes, area);
}

// PNG through libpng, row by row, stopping at the last row that can matter.
// Every chunk's CRC and the zlib checksum are checked; a palette index past
// the palette is an error; 16-bit samples go to the nearest 8-bit level.
Decoded DecodePngLibpng(std::string_view bytes, ReadArea area) {
    // libpng would allocate what a chunk declares before finding it is not there.
    if (const std::string bad = CheckPngChunks(bytes); !bad.empty()) return Error{"cannot decode the PNG picture (" + bad + ")"};
    struct Reader {
        std::string_view bytes;
        size_t pos;
        std::string error;
    } reader{bytes, 0, {}};
    png_structp png = png_create_read_struct(
        PNG_LIBPNG_VER_STRING, &reader,
        [](png_structp p, png_const_charp message) {
            auto* r = static_cast<Reader*>(png_get_error_ptr(p));
            if (r->error.empty()) r->error = message;
            png_longjmp(p, 1);
        },
        [](png_structp, png_const_charp) {});  // warnings change nothing here; errors say why
    if (!png) return Error{"cannot decode the PNG picture (out of memory)"};
    png_infop info = png_create_info_struct(png);
    std::optional<PixelSurface> surface;
    std::vector<png_byte> scratch;
    std::vector<std::vector<png_byte>> kept;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Error{"cannot decode the PNG picture (" + (reader.error.empty() ? std::string("corrupt") : reader.error) + ")"};
    }
    png_set_read_fn(png, &reader, [](png_structp p, png_bytep out, png_size_t length) {
        auto* r = static_cast<Reader*>(png_get_io_ptr(p));
        if (length > r->bytes.size() - r->pos) png_error(p, "truncated");
        std::memcpy(out, r->bytes.data() + r->pos, length);
        r->pos += length;
    });
    png_set_user_limits(png, kMaxSide, kMaxSide);
    // Ancillary chunks but tRNS never change the pixels read here: libpng
    // skips them unread (no text is inflated, none is kept), and none may
    // take more than 1 MB.
    png_set_chunk_malloc_max(png, 1u << 20);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    if (std::string error = CheckDimensions(width, height); !error.empty()) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Error{error};
    }
    const int rowsRead = static_cast<int>(std::min<png_uint_32>(height, static_cast<png_uint_32>(std::max(area.height, 1))));
    // Palette pictures are mapped here, so that an index past the palette is seen.
    const bool indexed = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE;
    png_colorp paletteEntries = nullptr;
    int paletteSize = 0;
    png_bytep paletteAlpha = nullptr;
    int alphaCount = 0;
    if (indexed) {
        png_get_PLTE(png, info, &paletteEntries, &paletteSize);
        png_get_tRNS(png, info, &paletteAlpha, &alphaCount, nullptr);
        png_set_packing(png);
    } else {
        png_set_expand(png);
        png_set_scale_16(png);
        png_set_gray_to_rgb(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t rowBytes = static_cast<size_t>(width) * (indexed ? 1 : 4);
    if (static_cast<unsigned long long>(rowBytes) * static_cast<unsigned>(passes == 1 ? 1 : rowsRead) > (200ull << 20)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Error{"picture too large: rows of " + std::to_string(width) + " pixels"};
    }
    surface.emplace(AreaSurface(width, height, area));
    const int w = surface->Width();
    bool badIndex = false;
    auto take = [&](int y, const png_byte* px) {
        ColorRef* out = surface->Row(y);
        if (indexed) {
            for (int x = 0; x < w; ++x) {
                const int index = px[x];
                if (index >= paletteSize) {
                    badIndex = true;
                    return;
                }
                const png_color& c = paletteEntries[index];
                const int alpha = index < alphaCount ? paletteAlpha[index] : 255;
                out[x] = CompositeOnWhite(c.red, c.green, c.blue, alpha);
                if (alpha < 255) surface->NoteAlpha(x, y, static_cast<uint8_t>(alpha));
            }
            return;
        }
        for (int x = 0; x < w; ++x, px += 4) {
            if (px[3] == 255) {
                out[x] = static_cast<ColorRef>(px[0] | (px[1] << 8) | (px[2] << 16));
                continue;
            }
            out[x] = CompositeOnWhite(px[0], px[1], px[2], px[3]);
            surface->NoteAlpha(x, y, px[3]);
        }
    };
    scratch.resize(rowBytes);
    if (passes == 1) {
        for (int y = 0; y < rowsRead; ++y) {
            png_read_row(png, scratch.data(), nullptr);
            take(y, scratch.data());
        }
    } else {
        // Each pass adds pixels to the rows: only the rows the sprite reads are kept.
        kept.assign(static_cast<size_t>(rowsRead), std::vector<png_byte>(rowBytes, 0));
        for (int pass = 0; pass < passes; ++pass)
            for (png_uint_32 y = 0; y < height; ++y)
                png_read_row(png, y < static_cast<png_uint_32>(rowsRead) ? kept[y].data() : scratch.data(), nullptr);
        for (int y = 0; y < rowsRead; ++y) take(y, kept[static_cast<size_t>(y)].data());
    }
    if (badIndex) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Error{"cannot decode the PNG picture (a colour index past the palette)"};
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return std::move(*surface);
}

}  // namespace bitloom
