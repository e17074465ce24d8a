#include "image_file.h"

#include <gif_lib.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <optional>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#include <jerror.h>

#include "picture_import.h"
#include "png_fast.h"

namespace bitloom {
namespace {

using Decoded = std::variant<PixelSurface, std::string>;

// The most pixels a picture may declare: its decoders never need more than a
// few rows of it, but a whole interlaced or progressive picture must fit in
// the 256 MB that one input may make the program allocate.
constexpr long long kMaxPicturePixels = 64'000'000;
constexpr long long kMaxSide = 1 << 24;

// The one check of declared dimensions, before any allocation: each side on
// its own first, so the product cannot overflow.
std::optional<std::string> CheckDimensions(long long width, long long height) {
    if (width <= 0 || height <= 0)
        return "the picture has no pixels (" + std::to_string(std::max(width, 0LL)) + " x " +
               std::to_string(std::max(height, 0LL)) + ")";
    if (width > kMaxSide || height > kMaxSide || width * height > kMaxPicturePixels)
        return "picture too large: " + std::to_string(width) + " x " + std::to_string(height) +
               " pixels, more than the 64 million this program reads";
    return std::nullopt;
}

// The surface that holds the part of a picture the sprite can read.
PixelSurface TopLeftSurface(long long width, long long height, int maxRows) {
    const int w = static_cast<int>(std::min<long long>(width, kCanvasWidth));
    const int h = static_cast<int>(std::min<long long>({height, kCanvasHeight, std::max(maxRows, 1)}));
    return PixelSurface(w, h, kBufferBackColour);
}

// ---------------------------------------------------------------- PNM

class PnmReader {
public:
    PnmReader(std::string_view bytes, int maxRows) : bytes_(bytes), maxRows_(maxRows) {}

    Decoded Read() {
        const char kind = bytes_[1];
        pos_ = 2;
        const long long width = Number(), height = Number();
        const long long maxValue = (kind == '1' || kind == '4') ? 1 : Number();
        if (width < 0 || height < 0 || maxValue < 0) return std::string("bad PNM header (a number is missing)");
        if (auto error = CheckDimensions(width, height)) return *error;
        if (maxValue == 0 || maxValue > 65535)
            return "bad PNM header (largest sample " + std::to_string(maxValue) + ", not 1 to 65535)";
        ++pos_;  // the single blank after the header of the raw forms
        const size_t dataStart = pos_;
        PixelSurface surface = TopLeftSurface(width, height, maxRows_);
        const int w = surface.Width(), h = surface.Height();
        const int channels = (kind == '3' || kind == '6') ? 3 : 1;
        const bool raw = kind >= '4';
        const int sampleBytes = maxValue > 255 ? 2 : 1;
        const size_t rawRowBytes = kind == '4' ? static_cast<size_t>((width + 7) / 8)
                                               : static_cast<size_t>(width) * channels * sampleBytes;
        if (raw && (dataStart > bytes_.size() || (bytes_.size() - dataStart) / rawRowBytes < static_cast<size_t>(h)))
            return std::string("truncated PNM data");
        for (long long y = 0; y < h; ++y) {
            // The plain forms must be read through; the raw ones only as far as the sprite reads.
            const long long columns = raw ? w : width;
            for (long long x = 0; x < columns; ++x) {
                int rgb[3];
                for (int c = 0; c < channels; ++c) {
                    long long sample;
                    if (kind == '4') {
                        sample = (static_cast<unsigned char>(bytes_[dataStart + y * rawRowBytes + x / 8]) >> (7 - x % 8)) & 1;
                    } else if (raw) {
                        const size_t at = dataStart + y * rawRowBytes + (x * channels + c) * sampleBytes;
                        sample = static_cast<unsigned char>(bytes_[at]);
                        if (sampleBytes == 2) sample = sample * 256 + static_cast<unsigned char>(bytes_[at + 1]);
                    } else {
                        sample = kind == '1' ? Bit() : Number();
                        if (sample < 0) return std::string("truncated PNM data");
                    }
                    if (kind == '1' || kind == '4') sample = 1 - sample;  // PBM: 1 is black
                    rgb[c] = static_cast<int>((std::min(sample, maxValue) * 255 + maxValue / 2) / maxValue);
                }
                if (channels == 1) rgb[1] = rgb[2] = rgb[0];
                if (x < w) surface.SetPixelV(static_cast<int>(x), static_cast<int>(y), CompositeOnWhite(rgb[0], rgb[1], rgb[2], 255));
            }
        }
        return surface;
    }

private:
    void SkipBlanksAndComments() {
        while (pos_ < bytes_.size()) {
            if (bytes_[pos_] == '#') {
                while (pos_ < bytes_.size() && bytes_[pos_] != '\n') ++pos_;
            } else if (std::isspace(static_cast<unsigned char>(bytes_[pos_]))) {
                ++pos_;
            } else {
                break;
            }
        }
    }
    // Every digit is read; a value past 10^12 stays there, which no check lets through.
    long long Number() {
        SkipBlanksAndComments();
        if (pos_ >= bytes_.size() || !std::isdigit(static_cast<unsigned char>(bytes_[pos_]))) return -1;
        long long value = 0;
        while (pos_ < bytes_.size() && std::isdigit(static_cast<unsigned char>(bytes_[pos_]))) {
            value = std::min(value * 10 + (bytes_[pos_++] - '0'), 1'000'000'000'000LL);
        }
        return value;
    }
    long long Bit() {
        SkipBlanksAndComments();
        if (pos_ >= bytes_.size() || (bytes_[pos_] != '0' && bytes_[pos_] != '1')) return -1;
        return bytes_[pos_++] - '0';
    }

    std::string_view bytes_;
    int maxRows_;
    size_t pos_ = 0;
};

// ---------------------------------------------------------------- PNG

}  // namespace

// PNG through libpng, row by row, stopping at the last row that can matter.
// Every chunk's CRC and the zlib checksum are checked; a palette index past
// the palette is an error; 16-bit samples go to the nearest 8-bit level.
std::variant<PixelSurface, std::string> DecodePngLibpng(std::string_view bytes, int maxRows) {
    // libpng would allocate what a chunk declares before finding it is not there.
    if (const std::string bad = CheckPngChunks(bytes); !bad.empty()) return "cannot decode the PNG picture (" + bad + ")";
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
    if (!png) return std::string("cannot decode the PNG picture (out of memory)");
    png_infop info = png_create_info_struct(png);
    std::optional<PixelSurface> surface;
    std::vector<png_byte> scratch;
    std::vector<std::vector<png_byte>> kept;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return "cannot decode the PNG picture (" + (reader.error.empty() ? std::string("corrupt") : reader.error) + ")";
    }
    png_set_read_fn(png, &reader, [](png_structp p, png_bytep out, png_size_t length) {
        auto* r = static_cast<Reader*>(png_get_io_ptr(p));
        if (length > r->bytes.size() - r->pos) png_error(p, "truncated");
        std::memcpy(out, r->bytes.data() + r->pos, length);
        r->pos += length;
    });
    png_set_user_limits(png, kMaxSide, kMaxSide);
    // Text and other ancillary chunks are never needed: none may take more than 1 MB.
    png_set_chunk_malloc_max(png, 1u << 20);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    const int rowsRead = static_cast<int>(std::min<png_uint_32>({height, static_cast<png_uint_32>(kCanvasHeight),
                                                                 static_cast<png_uint_32>(std::max(maxRows, 1))}));
    if (auto error = CheckDimensions(width, height)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return *error;
    }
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
        return "picture too large: rows of " + std::to_string(width) + " pixels";
    }
    surface.emplace(TopLeftSurface(width, height, maxRows));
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
            }
            return;
        }
        for (int x = 0; x < w; ++x, px += 4)
            out[x] = px[3] == 255 ? static_cast<ColorRef>(px[0] | (px[1] << 8) | (px[2] << 16))
                                  : CompositeOnWhite(px[0], px[1], px[2], px[3]);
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
        return std::string("cannot decode the PNG picture (a colour index past the palette)");
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return std::move(*surface);
}

namespace {

// ---------------------------------------------------------------- GIF

// The first picture of a GIF on its logical screen; what it leaves uncovered,
// and its transparent colour, read as white.
Decoded DecodeGif(std::string_view bytes, int maxRows) {
    struct Reader {
        std::string_view bytes;
        size_t pos;
    } reader{bytes, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, [](GifFileType* g, GifByteType* out, int length) -> int {
        auto* r = static_cast<Reader*>(g->UserData);
        const size_t n = std::min<size_t>(static_cast<size_t>(std::max(length, 0)), r->bytes.size() - r->pos);
        std::memcpy(out, r->bytes.data() + r->pos, n);
        r->pos += n;
        return static_cast<int>(n);
    }, &error);
    if (!gif) return "cannot decode the GIF picture (" + std::string(GifErrorString(error)) + ")";
    struct Closer {
        GifFileType* gif;
        ~Closer() { DGifCloseFile(gif, nullptr); }
    } closer{gif};
    auto failure = [&](const char* what) {
        const char* reason = GifErrorString(gif->Error);
        return "cannot decode the GIF picture (" + std::string(reason ? reason : what) + ")";
    };
    if (auto bad = CheckDimensions(gif->SWidth, gif->SHeight)) return *bad;
    int transparent = -1;
    while (true) {
        GifRecordType record;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR) return failure("truncated");
        if (record == TERMINATE_RECORD_TYPE) return std::string("the GIF holds no picture");
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* extension = nullptr;
            if (DGifGetExtension(gif, &code, &extension) == GIF_ERROR) return failure("truncated");
            if (code == GRAPHICS_EXT_FUNC_CODE && extension && extension[0] >= 4 && (extension[1] & 1))
                transparent = extension[4];
            while (extension)
                if (DGifGetExtensionNext(gif, &extension) == GIF_ERROR) return failure("truncated");
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif) == GIF_ERROR) return failure("truncated");
        const GifImageDesc& desc = gif->Image;
        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        if (!map) return std::string("cannot decode the GIF picture (no colour table)");
        if (desc.Width <= 0 || desc.Height <= 0 || desc.Left + desc.Width > gif->SWidth ||
            desc.Top + desc.Height > gif->SHeight)
            return std::string("cannot decode the GIF picture (the image lies outside the screen)");
        PixelSurface surface = TopLeftSurface(gif->SWidth, gif->SHeight, maxRows);
        surface.FillBox(0, 0, surface.Width() - 1, surface.Height() - 1, kWhite);
        std::vector<GifPixelType> line(static_cast<size_t>(desc.Width));
        auto put = [&](int row) -> bool {
            if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR) return false;
            const int y = desc.Top + row;
            if (y >= surface.Height()) return true;
            for (int i = 0; i < desc.Width; ++i) {
                const int x = desc.Left + i;
                if (x >= surface.Width()) break;
                const int index = line[static_cast<size_t>(i)];
                if (index == transparent) continue;
                if (index >= map->ColorCount) return false;
                const GifColorType& c = map->Colors[index];
                surface.SetPixelV(x, y, static_cast<ColorRef>(c.Red | (c.Green << 8) | (c.Blue << 16)));
            }
            return true;
        };
        // Rows past the sprite are never needed; an interlaced image spreads them over four passes.
        const int needed = std::min(desc.Height, std::max(surface.Height() - desc.Top, 0));
        if (desc.Interlace) {
            static const int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int row = kStart[pass]; row < desc.Height; row += kStep[pass])
                    if (!put(row)) return failure("truncated or bad colour index");
        } else {
            for (int row = 0; row < needed; ++row)
                if (!put(row)) return failure("truncated or bad colour index");
        }
        return surface;
    }
}

// ---------------------------------------------------------------- JPEG

Decoded DecodeJpeg(std::string_view bytes, int maxRows) {
    struct ErrorManager {
        jpeg_error_mgr base;
        jmp_buf jump;
        char message[JMSG_LENGTH_MAX];
        bool truncated;
    } errors{};
    jpeg_decompress_struct jpeg{};
    jpeg.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = [](j_common_ptr c) {
        auto* e = reinterpret_cast<ErrorManager*>(c->err);
        (*c->err->format_message)(c, e->message);
        longjmp(e->jump, 1);
    };
    errors.base.emit_message = [](j_common_ptr c, int level) {
        // A stream that ends early is filled with grey by the library: here it is an error.
        if (level < 0 && c->err->msg_code == JWRN_JPEG_EOF) reinterpret_cast<ErrorManager*>(c->err)->truncated = true;
    };
    std::optional<PixelSurface> surface;
    std::vector<JSAMPLE> row;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&jpeg);
        return "cannot decode the JPEG picture (" + std::string(errors.message) + ")";
    }
    jpeg_create_decompress(&jpeg);
    jpeg_mem_src(&jpeg, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&jpeg, TRUE);
    if (auto error = CheckDimensions(jpeg.image_width, jpeg.image_height)) {
        jpeg_destroy_decompress(&jpeg);
        return *error;
    }
    const bool cmyk = jpeg.jpeg_color_space == JCS_CMYK || jpeg.jpeg_color_space == JCS_YCCK;
    jpeg.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGB;
    jpeg_start_decompress(&jpeg);
    surface.emplace(TopLeftSurface(jpeg.output_width, jpeg.output_height, maxRows));
    const int w = surface->Width();
    row.resize(static_cast<size_t>(jpeg.output_width) * jpeg.output_components);
    for (int y = 0; y < surface->Height() && !errors.truncated; ++y) {
        JSAMPROW rows[1] = {row.data()};
        if (jpeg_read_scanlines(&jpeg, rows, 1) != 1) errors.truncated = true;
        ColorRef* out = surface->Row(y);
        for (int x = 0; x < w; ++x) {
            const JSAMPLE* p = row.data() + static_cast<size_t>(x) * jpeg.output_components;
            if (cmyk) {  // Adobe's inverted CMYK: each channel times K
                const int k = p[3];
                out[x] = static_cast<ColorRef>((p[0] * k / 255) | ((p[1] * k / 255) << 8) | ((p[2] * k / 255) << 16));
            } else {
                out[x] = static_cast<ColorRef>(p[0] | (p[1] << 8) | (p[2] << 16));
            }
        }
    }
    const bool truncated = errors.truncated;
    jpeg_abort_decompress(&jpeg);
    jpeg_destroy_decompress(&jpeg);
    if (truncated) return std::string("cannot decode the JPEG picture (the data ends early)");
    return std::move(*surface);
}

// ---------------------------------------------------------------- BMP

uint32_t Le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24); }
uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// A channel's value under a bit mask, scaled to 0..255.
int MaskedChannel(uint32_t pixel, uint32_t mask) {
    if (mask == 0) return -1;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const uint32_t max = mask >> shift;
    return static_cast<int>((((pixel & mask) >> shift) * 255 + max / 2) / max);
}

// Uncompressed Windows bitmaps at 1, 4, 8, 16, 24 and 32 bits per pixel, with
// bit-field masks; every offset is checked against the bytes that are there.
Decoded DecodeBmp(std::string_view bytes, int maxRows) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    if (size < 26) return std::string("truncated BMP header");
    const uint32_t dataOffset = Le32(data + 10);
    const uint32_t headerSize = Le32(data + 14);
    if (headerSize < 12 || headerSize > size - 14) return std::string("truncated BMP header");
    long long width, height;
    int bpp;
    uint32_t compression = 0;
    if (headerSize == 12) {
        width = Le16(data + 18);
        height = static_cast<int16_t>(Le16(data + 20));
        bpp = Le16(data + 24);
    } else {
        if (headerSize < 40) return std::string("bad BMP header");
        width = static_cast<int32_t>(Le32(data + 18));
        height = static_cast<int32_t>(Le32(data + 22));
        bpp = Le16(data + 28);
        compression = Le32(data + 30);
    }
    const bool topDown = height < 0;
    height = height < 0 ? -height : height;
    if (auto error = CheckDimensions(width, height)) return *error;
    if (compression != 0 && compression != 3)
        return "cannot decode the BMP picture (compression " + std::to_string(compression) + " is not supported)";
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return "cannot decode the BMP picture (" + std::to_string(bpp) + " bits per pixel)";
    // Masks: after a 40-byte header with bit fields, or inside a larger one.
    uint32_t masks[4] = {0, 0, 0, 0};
    if (bpp == 16) masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    if (bpp == 32) masks[0] = 0x00FF0000, masks[1] = 0x0000FF00, masks[2] = 0x000000FF;
    if (compression == 3) {
        if (bpp != 16 && bpp != 32) return std::string("cannot decode the BMP picture (bit fields need 16 or 32 bits)");
        const size_t at = 14 + 40;
        const int count = headerSize >= 56 ? 4 : 3;
        if (at + 4u * count > size) return std::string("truncated BMP header");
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
        if (start > size || (size - start) / entryBytes < colours) return std::string("truncated BMP palette");
        for (uint32_t i = 0; i < colours; ++i) {
            const unsigned char* e = data + start + i * entryBytes;
            palette.push_back(static_cast<ColorRef>(e[2] | (e[1] << 8) | (e[0] << 16)));
        }
    }
    const size_t stride = ((static_cast<size_t>(width) * bpp + 31) / 32) * 4;
    PixelSurface surface = TopLeftSurface(width, height, maxRows);
    const int w = surface.Width(), h = surface.Height();
    if (dataOffset > size) return std::string("truncated BMP data (the pixels are missing)");
    for (int y = 0; y < h; ++y) {
        const long long fileRow = topDown ? y : height - 1 - y;
        const size_t at = dataOffset + static_cast<size_t>(fileRow) * stride;
        const size_t needed = (static_cast<size_t>(w) * bpp + 7) / 8;
        if (at > size || size - at < needed) return std::string("truncated BMP data");
        const unsigned char* row = data + at;
        ColorRef* out = surface.Row(y);
        for (int x = 0; x < w; ++x) {
            if (bpp <= 8) {
                const size_t bit = static_cast<size_t>(x) * bpp;
                const int index = (row[bit / 8] >> (8 - bpp - bit % 8)) & ((1 << bpp) - 1);
                if (static_cast<size_t>(index) >= palette.size())
                    return "cannot decode the BMP picture (colour index " + std::to_string(index) + " past the palette)";
                out[x] = palette[static_cast<size_t>(index)];
            } else if (bpp == 24) {
                const unsigned char* p = row + x * 3;
                out[x] = static_cast<ColorRef>(p[2] | (p[1] << 8) | (p[0] << 16));
            } else {
                const uint32_t pixel = bpp == 16 ? Le16(row + x * 2) : Le32(row + x * 4);
                const int r = MaskedChannel(pixel, masks[0]), g = MaskedChannel(pixel, masks[1]),
                          b = MaskedChannel(pixel, masks[2]), a = MaskedChannel(pixel, masks[3]);
                out[x] = CompositeOnWhite(std::max(r, 0), std::max(g, 0), std::max(b, 0), a < 0 ? 255 : a);
            }
        }
    }
    return surface;
}

bool IsPng(std::string_view head) {
    return head.size() >= 8 && png_sig_cmp(reinterpret_cast<png_const_bytep>(head.data()), 0, 8) == 0;
}
bool IsGif(std::string_view head) { return head.substr(0, 6) == "GIF87a" || head.substr(0, 6) == "GIF89a"; }
bool IsJpeg(std::string_view head) { return head.substr(0, 3) == "\xFF\xD8\xFF"; }
bool IsBmp(std::string_view head) { return head.substr(0, 2) == "BM"; }
bool IsPnm(std::string_view head) { return head.size() >= 2 && head[0] == 'P' && head[1] >= '1' && head[1] <= '6'; }

}  // namespace

bool LooksLikePicture(std::string_view head) {
    return IsPng(head) || IsGif(head) || IsJpeg(head) || IsBmp(head) || IsPnm(head);
}

std::variant<PixelSurface, std::string> DecodePicture(std::string_view bytes, int maxRows) {
    if (bytes.empty()) return std::string("empty file");
    if (IsPnm(bytes)) return PnmReader(bytes, maxRows).Read();
    if (IsPng(bytes)) {
        if (auto fast = DecodePngFast(bytes, maxRows)) return std::move(*fast);
        return DecodePngLibpng(bytes, maxRows);
    }
    if (IsGif(bytes)) return DecodeGif(bytes, maxRows);
    if (IsJpeg(bytes)) return DecodeJpeg(bytes, maxRows);
    if (IsBmp(bytes)) return DecodeBmp(bytes, maxRows);
    return std::string("not a picture in a known format (PNG, BMP, GIF, JPEG, PBM/PGM/PPM)");
}

std::string EncodeBitsAsPng(const std::vector<uint8_t>& bits, int width, int height) {
    std::string png;
    png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(writer);
    if (setjmp(png_jmpbuf(writer))) {
        png_destroy_write_struct(&writer, &info);
        return {};
    }
    png_set_write_fn(
        writer, &png,
        [](png_structp p, png_bytep data, png_size_t length) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), length);
        },
        nullptr);
    png_set_IHDR(writer, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(writer, info);
    std::vector<png_byte> row(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) row[static_cast<size_t>(x)] = bits[static_cast<size_t>(y) * width + x] ? 0 : 255;
        png_write_row(writer, row.data());
    }
    png_write_end(writer, info);
    png_destroy_write_struct(&writer, &info);
    return png;
}

}  // namespace bitloom
