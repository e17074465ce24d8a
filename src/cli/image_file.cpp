#include "image_file.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "picture.h"

namespace bitloom {
namespace {

// Pictures beyond this many pixels are refused before decoding rather than
// risking an allocation of gigabytes for a sprite of at most 1000 x 999.
constexpr long long kMaxPicturePixels = 100'000'000;

class PnmReader {
public:
    explicit PnmReader(const std::string& bytes) : bytes_(bytes) {}

    std::variant<PixelSurface, std::string> Read() {
        const char kind = bytes_[1];
        pos_ = 2;
        const long long width = Number(), height = Number();
        const long long maxValue = (kind == '1' || kind == '4') ? 1 : Number();
        if (width <= 0 || height <= 0 || maxValue <= 0 || maxValue > 65535) return std::string("bad PNM header");
        if (width * height > kMaxPicturePixels) return std::string("picture too large");
        ++pos_;  // the single blank after the header of the raw forms
        const int w = static_cast<int>(std::min<long long>(width, kCanvasWidth));
        const int h = static_cast<int>(std::min<long long>(height, kCanvasHeight));
        PixelSurface surface(w, h, kBufferBackColour);
        const int channels = (kind == '3' || kind == '6') ? 3 : 1;
        const bool raw = kind >= '4';
        const int sampleBytes = maxValue > 255 ? 2 : 1;
        const size_t rawRowBytes = kind == '4' ? static_cast<size_t>((width + 7) / 8)
                                               : static_cast<size_t>(width) * channels * sampleBytes;
        for (long long y = 0; y < h; ++y) {
            for (long long x = 0; x < width; ++x) {
                int rgb[3];
                for (int c = 0; c < channels; ++c) {
                    long long sample;
                    if (kind == '4') {
                        const size_t at = dataStart() + y * rawRowBytes + x / 8;
                        if (at >= bytes_.size()) return std::string("truncated PNM data");
                        sample = (static_cast<unsigned char>(bytes_[at]) >> (7 - x % 8)) & 1;
                    } else if (raw) {
                        const size_t at = dataStart() + y * rawRowBytes + (x * channels + c) * sampleBytes;
                        if (at + sampleBytes > bytes_.size()) return std::string("truncated PNM data");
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
    size_t dataStart() {
        if (!dataStart_) dataStart_ = pos_;
        return dataStart_;
    }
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
    long long Number() {
        SkipBlanksAndComments();
        if (pos_ >= bytes_.size() || !std::isdigit(static_cast<unsigned char>(bytes_[pos_]))) return -1;
        long long value = 0;
        while (pos_ < bytes_.size() && std::isdigit(static_cast<unsigned char>(bytes_[pos_])) && value < 1'000'000'000)
            value = value * 10 + (bytes_[pos_++] - '0');
        return value;
    }
    long long Bit() {
        SkipBlanksAndComments();
        if (pos_ >= bytes_.size() || (bytes_[pos_] != '0' && bytes_[pos_] != '1')) return -1;
        return bytes_[pos_++] - '0';
    }

    const std::string& bytes_;
    size_t pos_ = 0;
    size_t dataStart_ = 0;
};

}  // namespace

std::variant<PixelSurface, std::string> DecodePicture(const std::string& bytes) {
    if (bytes.empty()) return std::string("empty file");
    if (bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '6') return PnmReader(bytes).Read();
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int length = static_cast<int>(std::min<size_t>(bytes.size(), INT32_MAX));
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(data, length, &width, &height, &channels))
        return std::string("not a picture in a known format (") + stbi_failure_reason() + ")";
    if (static_cast<long long>(width) * height > kMaxPicturePixels) return std::string("picture too large");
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
