// PBM, PGM and PPM, plain and raw, at any maxval up to 65535.
#include "decoders.h"

#include <algorithm>
#include <cctype>

namespace bitloom {
namespace {

class PnmReader {
public:
    PnmReader(std::string_view bytes, ReadArea area) : bytes_(bytes), area_(area) {}

    Decoded Read() {
        const char kind = bytes_[1];
        pos_ = 2;
        const long long width = Number(), height = Number();
        const long long maxValue = (kind == '1' || kind == '4') ? 1 : Number();
        if (width < 0 || height < 0 || maxValue < 0) return Error{"bad PNM header (a number is missing)"};
        if (std::string error = CheckDimensions(width, height); !error.empty()) return Error{error};
        if (maxValue == 0 || maxValue > 65535)
            return Error{"bad PNM header (largest sample " + std::to_string(maxValue) + ", not 1 to 65535)"};
        // The single blank after the header of the raw forms; a comment right
        // after the last number counts as one, with its line end.
        SkipComment();
        ++pos_;
        const size_t dataStart = pos_;
        PixelSurface surface = AreaSurface(width, height, area_);
        const int w = surface.Width(), h = surface.Height();
        const int channels = (kind == '3' || kind == '6') ? 3 : 1;
        const bool raw = kind >= '4';
        const int sampleBytes = maxValue > 255 ? 2 : 1;
        const size_t rawRowBytes = kind == '4' ? static_cast<size_t>((width + 7) / 8)
                                               : static_cast<size_t>(width) * channels * sampleBytes;
        if (raw && (dataStart > bytes_.size() || (bytes_.size() - dataStart) / rawRowBytes < static_cast<size_t>(h)))
            return Error{"truncated PNM data"};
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
                        if (sample < 0) return Error{"truncated PNM data"};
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
    // A comment runs to the end of its line, LF or CR (as netpbm reads it); pos_ stays on the line end.
    void SkipComment() {
        if (pos_ >= bytes_.size() || bytes_[pos_] != '#') return;
        while (pos_ < bytes_.size() && bytes_[pos_] != '\n' && bytes_[pos_] != '\r') ++pos_;
    }
    void SkipBlanksAndComments() {
        while (pos_ < bytes_.size()) {
            if (bytes_[pos_] == '#') {
                SkipComment();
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
    ReadArea area_;
    size_t pos_ = 0;
};

}  // namespace

Decoded DecodePnm(std::string_view bytes, ReadArea area) { return PnmReader(bytes, area).Read(); }

}  // namespace bitloom
