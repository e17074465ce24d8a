/*
 * Decodes picture bytes into a PixelSurface and encodes black-and-white bits as PNG. DecodePicture
 * looks at the first bytes: PNM goes to PnmReader, PNG to DecodePngFast and then, if that gives
 * nothing, to DecodePng, and the rest to stb. The decoders here refuse a picture over
 * kMaxPicturePixels before allocating its pixels, crop it to the canvas from the top left corner,
 * and blend transparency onto white. Failures come back as the string side of the variant, ready
 * to show.
 */
#include "image_file.h"

#include <png.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <optional>

#include "picture_import.h"
#include "png_fast.h"

namespace bitloom {
namespace {

// Pictures beyond this many pixels are refused before decoding rather than
// risking an allocation of gigabytes for a sprite of at most 1000 x 999.
constexpr long long kMaxPicturePixels = 100'000'000;

// Reads the six PNM kinds, P1 to P3 as text and P4 to P6 as raw bytes, with one cursor over the
// header and the text samples. The view is not owned, so the bytes must outlive the reader.
class PnmReader {
public:
    explicit PnmReader(std::string_view bytes) : bytes_(bytes) {}

    // Needs at least two bytes, the second from '1' to '6', which DecodePicture checks before
    // calling. Raw samples are found by computed offset, text samples by moving the cursor.
    std::variant<PixelSurface, std::string> Read() {
        const char kind = bytes_[1];
        pos_ = 2;
        const long long width = Number(), height = Number();
        // Bitmaps have no maximum in their header; asking for one would swallow the first pixels
        // of a P1.
        const long long maxValue = (kind == '1' || kind == '4') ? 1 : Number();
        // Number gives -1 for a missing or non-numeric field, so that is caught here too.
        if (width <= 0 || height <= 0 || maxValue <= 0 || maxValue > 65535) return std::string("bad PNM header");
        if (width * height > kMaxPicturePixels) return std::string("picture too large");
        ++pos_;  // the single blank after the header of the raw forms
        const size_t dataStart = pos_;
        const int w = static_cast<int>(std::min<long long>(width, kCanvasWidth));
        const int h = static_cast<int>(std::min<long long>(height, kCanvasHeight));
        PixelSurface surface(w, h, kBufferBackColour);
        const int channels = (kind == '3' || kind == '6') ? 3 : 1;
        const bool raw = kind >= '4';
        const int sampleBytes = maxValue > 255 ? 2 : 1;
        // Raw bitmap rows are padded to whole bytes: a width of 10 takes (10 + 7) / 8 = 2 bytes.
        // The full width counts, not the cropped one, or every row after the first would start at
        // the wrong place.
        const size_t rawRowBytes = kind == '4' ? static_cast<size_t>((width + 7) / 8)
                                               : static_cast<size_t>(width) * channels * sampleBytes;
        for (long long y = 0; y < h; ++y) {
            // Runs over the full width even when the surface is narrower: text samples have no
            // fixed position, so those beyond the crop must be read to reach the next row. Rows
            // below the crop are not read at all.
            for (long long x = 0; x < width; ++x) {
                int rgb[3];
                for (int c = 0; c < channels; ++c) {
                    long long sample;
                    if (kind == '4') {
                        const size_t at = dataStart + y * rawRowBytes + x / 8;
                        if (at >= bytes_.size()) return std::string("truncated PNM data");
                        // The leftmost pixel is the highest bit: x = 9 is in the row's second
                        // byte, shifted down by 7 - 1 = 6.
                        sample = (static_cast<unsigned char>(bytes_[at]) >> (7 - x % 8)) & 1;
                    } else if (raw) {
                        const size_t at = dataStart + y * rawRowBytes + (x * channels + c) * sampleBytes;
                        if (at + sampleBytes > bytes_.size()) return std::string("truncated PNM data");
                        sample = static_cast<unsigned char>(bytes_[at]);
                        // Two-byte samples come high byte first.
                        if (sampleBytes == 2) sample = sample * 256 + static_cast<unsigned char>(bytes_[at + 1]);
                    } else {
                        sample = kind == '1' ? Bit() : Number();
                        if (sample < 0) return std::string("truncated PNM data");
                    }
                    if (kind == '1' || kind == '4') sample = 1 - sample;  // PBM: 1 is black
                    // Scales to 0..255, rounding to nearest: 512 of 1023 gives (130560 + 511) /
                    // 1023 = 128. A sample above the maximum is clamped to it first.
                    rgb[c] = static_cast<int>((std::min(sample, maxValue) * 255 + maxValue / 2) / maxValue);
                }
                if (channels == 1) rgb[1] = rgb[2] = rgb[0];
                if (x < w) surface.SetPixelV(static_cast<int>(x), static_cast<int>(y), CompositeOnWhite(rgb[0], rgb[1], rgb[2], 255));
            }
        }
        return surface;
    }

private:
    // A comment stops at its newline, which the next turn of the loop skips as a blank.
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
    // The next unsigned decimal, or -1 at the end of the data or at anything but a digit. The
    // cursor is left just after the last digit taken, which is why Read steps over one blank
    // before raw data.
    long long Number() {
        SkipBlanksAndComments();
        if (pos_ >= bytes_.size() || !std::isdigit(static_cast<unsigned char>(bytes_[pos_]))) return -1;
        long long value = 0;
        while (pos_ < bytes_.size() && std::isdigit(static_cast<unsigned char>(bytes_[pos_])) && value < 1'000'000'000)
            value = value * 10 + (bytes_[pos_++] - '0');
        return value;
    }
    // Takes a single digit, where Number would take a run: P1 pixels may stand without blanks
    // between them, so "101" is three pixels.
    long long Bit() {
        SkipBlanksAndComments();
        if (pos_ >= bytes_.size() || (bytes_[pos_] != '0' && bytes_[pos_] != '1')) return -1;
        return bytes_[pos_++] - '0';
    }

    std::string_view bytes_;
    size_t pos_ = 0;
};

// PNG through libpng, row by row, stopping at the last row that can matter:
// its inflate is several times faster than stb's, and PNG is what build
// scripts mostly feed in.
std::variant<PixelSurface, std::string> DecodePng(std::string_view bytes, int maxRows) {
    struct Reader {
        std::string_view bytes;
        size_t pos;
    } reader{bytes, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return std::string("cannot decode the picture (out of memory)");
    png_infop info = png_create_info_struct(png);
    std::string error;
    // Declared ahead of setjmp, like the buffers below, so that an error's jump back there does
    // not leave their scope without destroying them.
    std::optional<PixelSurface> surface;
    std::vector<png_byte> row;
    std::vector<png_bytep> rows;
    std::vector<png_byte> whole;
    // libpng reports an error by jumping back here, from any call below, including png_error in
    // the read function.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return std::string("cannot decode the PNG picture (corrupt or truncated)");
    }
    png_set_read_fn(png, &reader, [](png_structp p, png_bytep out, png_size_t length) {
        auto* r = static_cast<Reader*>(png_get_io_ptr(p));
        // png_error does not return, so the copy below runs only when all the bytes are there.
        if (r->pos + length > r->bytes.size()) png_error(p, "truncated");
        std::memcpy(out, r->bytes.data() + r->pos, length);
        r->pos += length;
    });
    // A side over 1,048,576 pixels fails inside png_read_info; the area is checked separately
    // below.
    png_set_user_limits(png, 1u << 20, 1u << 20);
    // A corrupt stream still fails in inflate; the checksums only cost time.
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#ifdef PNG_IGNORE_ADLER32
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    if (static_cast<long long>(width) * height > kMaxPicturePixels) {
        png_destroy_read_struct(&png, &info, nullptr);
        return std::string("picture too large");
    }
    // These four bring every PNG to 8-bit RGBA, so a pixel is 4 bytes from here on: palettes,
    // low-depth grey and transparency keys are expanded, 16-bit samples cut to 8, grey spread to
    // three channels, and a missing alpha filled in as opaque. They must be set before
    // png_read_update_info, which puts them into effect.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const int w = static_cast<int>(std::min<png_uint_32>(width, kCanvasWidth));
    // A maxRows of zero or less still decodes one row.
    const int h = static_cast<int>(std::min<png_uint_32>({height, static_cast<png_uint_32>(kCanvasHeight),
                                                          static_cast<png_uint_32>(std::max(maxRows, 1))}));
    surface.emplace(w, h, kBufferBackColour);
    // Copies the first w pixels of an RGBA row. Opaque ones skip the blend and are packed with red
    // in the low byte: 255, 128, 0 becomes 0x0080FF.
    auto take = [&](int y, const png_byte* px) {
        for (int x = 0; x < w; ++x, px += 4) {
            const ColorRef c = px[3] == 255 ? static_cast<ColorRef>(px[0] | (px[1] << 8) | (px[2] << 16))
                                            : CompositeOnWhite(px[0], px[1], px[2], px[3]);
            surface->SetPixelV(x, y, c);
        }
    };
    if (passes == 1) {
        // The full width, as libpng writes whole rows however few pixels are kept.
        row.resize(static_cast<size_t>(width) * 4);
        for (int y = 0; y < h; ++y) {
            png_read_row(png, row.data(), nullptr);
            take(y, row.data());
        }
    } else {
        // Interlaced pictures are only whole after the last pass.
        whole.resize(static_cast<size_t>(width) * 4 * height);
        rows.resize(height);
        for (png_uint_32 y = 0; y < height; ++y) rows[y] = whole.data() + static_cast<size_t>(y) * width * 4;
        png_read_image(png, rows.data());
        for (int y = 0; y < h; ++y) take(y, rows[y]);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return std::move(*surface);
}

}  // namespace

// PNG is the only branch that maxRows reaches; the others decode down to the canvas height.
std::variant<PixelSurface, std::string> DecodePicture(std::string_view bytes, int maxRows) {
    if (bytes.empty()) return std::string("empty file");
    // Tested first, and by two characters only; this also guarantees the kind byte that PnmReader
    // reads.
    if (bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '6') return PnmReader(bytes).Read();
    if (bytes.size() >= 8 && png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) == 0)
    {
        if (auto fast = DecodePngFast(bytes, maxRows)) return std::move(*fast);
        return DecodePng(bytes, maxRows);
    }
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    // stb takes its length as an int.
    const int length = static_cast<int>(std::min<size_t>(bytes.size(), INT32_MAX));
    int width = 0, height = 0, channels = 0;
    // Reads only the header, so the size can be refused before stb allocates the pixels.
    if (!stbi_info_from_memory(data, length, &width, &height, &channels))
        return std::string("not a picture in a known format (") + stbi_failure_reason() + ")";
    if (static_cast<long long>(width) * height > kMaxPicturePixels) return std::string("picture too large");
    // Asks for 4 channels whatever the file holds, so the loop below steps by 4 and not by
    // channels, which reports the file's own count.
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load_from_memory(data, length, &width, &height, &channels, 4),
                                                     stbi_image_free);
    if (!pixels) return std::string("cannot decode the picture (") + stbi_failure_reason() + ")";
    const int w = std::min(width, kCanvasWidth), h = std::min(height, kCanvasHeight);
    PixelSurface surface(w, h, kBufferBackColour);
    for (int y = 0; y < h; ++y) {
        const stbi_uc* row = pixels.get() + static_cast<size_t>(y) * width * 4;
        for (int x = 0; x < w; ++x)
            surface.SetPixelV(x, y, CompositeOnWhite(row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]));
    }
    return surface;
}

// Takes one byte per pixel, row after row without padding, so bits must hold width * height
// entries. Nonzero becomes black (0) and zero white (255), in one grey channel; the row stride
// passed to stb is therefore just the width.
std::string EncodeBitsAsPng(const std::vector<uint8_t>& bits, int width, int height) {
    std::vector<unsigned char> grey(bits.size());
    for (size_t i = 0; i < bits.size(); ++i) grey[i] = bits[i] ? 0 : 255;
    std::string png;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) { static_cast<std::string*>(context)->append(static_cast<char*>(data), size); },
        &png, width, height, 1, grey.data(), width);
    return png;
}

}  // namespace bitloom
