#include "frames.h"

#include <cctype>

#include "decoders.h"
#include "image_file.h"

namespace bitloom {
namespace {

std::string RangeError(int count, int first) {
    return "the picture holds " + std::to_string(count) + " frame" + (count == 1 ? "" : "s") +
           "; --frames asks from frame " + std::to_string(first);
}

// A reader of a PNM header's and plain samples' numbers: blanks and comments skipped.
struct PnmScan {
    std::string_view bytes;
    size_t pos = 0;
    void Skip() {
        while (pos < bytes.size()) {
            if (bytes[pos] == '#') {
                while (pos < bytes.size() && bytes[pos] != '\n' && bytes[pos] != '\r') ++pos;
            } else if (std::isspace(static_cast<unsigned char>(bytes[pos]))) {
                ++pos;
            } else {
                break;
            }
        }
    }
    // A number, or -1; a plain PBM's sample is one digit.
    long long Number(bool oneDigit = false) {
        Skip();
        if (pos >= bytes.size() || !std::isdigit(static_cast<unsigned char>(bytes[pos]))) return -1;
        long long value = 0;
        do value = std::min(value * 10 + (bytes[pos++] - '0'), 1'000'000'000'000LL);
        while (!oneDigit && pos < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[pos])));
        return value;
    }
};

}  // namespace

size_t PnmPictureEnd(std::string_view bytes) {
    if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] < '1' || bytes[1] > '6') return 0;
    const char kind = bytes[1];
    PnmScan scan{bytes, 2};
    const long long width = scan.Number(), height = scan.Number();
    const long long maxValue = (kind == '1' || kind == '4') ? 1 : scan.Number();
    if (width < 0 || height < 0 || maxValue <= 0 || maxValue > 65535 || !CheckDimensions(width, height).empty())
        return 0;
    const long long channels = (kind == '3' || kind == '6') ? 3 : 1;
    if (kind >= '4') {
        // One blank after the header (a comment right after the last number counts as one).
        if (scan.pos < bytes.size() && bytes[scan.pos] == '#')
            while (scan.pos < bytes.size() && bytes[scan.pos] != '\n' && bytes[scan.pos] != '\r') ++scan.pos;
        const unsigned long long rowBytes =
            kind == '4' ? (width + 7) / 8 : width * channels * (maxValue > 255 ? 2 : 1);
        const unsigned long long end = scan.pos + 1 + rowBytes * height;
        return end <= bytes.size() ? static_cast<size_t>(end) : 0;
    }
    for (long long i = 0; i < width * height * channels; ++i)
        if (scan.Number(kind == '1') < 0) return 0;
    return scan.pos;
}

DecodedFrames DecodePnmFrames(std::string_view bytes, ReadArea area, FrameRange range, const FrameSink* sink) {
    std::vector<PixelSurface> frames;
    size_t given = 0;
    long long pixelsRead = 0, pixelsKept = 0;
    size_t pos = 0;
    int index = 0;
    while (index <= range.last) {
        std::string_view rest = bytes.substr(pos);
        if (index > 0) {
            // Blanks may follow a picture; anything else must be the next one.
            size_t start = 0;
            while (start < rest.size() && std::isspace(static_cast<unsigned char>(rest[start]))) ++start;
            rest.remove_prefix(start);
            pos += start;
            if (rest.empty()) break;
            if (rest.size() < 2 || rest[0] != 'P' || rest[1] < '1' || rest[1] > '6')
                return Error{"bad PNM data after picture " + std::to_string(index - 1) + " (not the start of another)"};
        }
        if (index >= kMaxFrames)
            return Error{"the file holds more than " + std::to_string(kMaxFrames) + " pictures, the most this program reads"};
        const size_t end = PnmPictureEnd(rest);
        Decoded decoded = DecodePnm(rest, area);
        if (!decoded) return decoded.error();
        if (end == 0) return Error{"truncated PNM data"};
        PixelSurface& surface = *decoded;
        pixelsRead += 1LL * surface.Width() * surface.Height();
        if (pixelsRead > kMaxFramePixelsRead)
            return Error{"the pictures take more than " + std::to_string(kMaxFramePixelsRead / 1'000'000) +
                   " million pixels to read up to picture " + std::to_string(index) + ", more than this program reads"};
        if (index >= range.first) {
            pixelsKept += 1LL * surface.Width() * surface.Height();
            if (pixelsKept > kMaxFramePixelsKept)
                return Error{"the frames kept would take more than " + std::to_string(kMaxFramePixelsKept / 1'000'000) +
                       " million pixels; choose fewer with --frames N-M or a smaller --size"};
            if (sink)
                (*sink)(surface);
            else
                frames.push_back(std::move(surface));
            ++given;
        }
        pos += end;
        ++index;
    }
    if (given == 0) return Error{RangeError(index, range.first)};
    return frames;
}

std::string TooManyPixelsKept(size_t count, const PixelSurface& screen) {
    return "the frames kept would take more than " + std::to_string(kMaxFramePixelsKept / 1'000'000) +
           " million pixels (" + std::to_string(count) + " frames of " + std::to_string(screen.Width()) + " x " +
           std::to_string(screen.Height()) + "); choose fewer with --frames N-M or a smaller --size";
}

DecodedFrames DecodeFrames(std::string_view bytes, ReadArea area, FrameRange range, std::vector<int>* delays,
                           const FrameSink* sink) {
    if (bytes.empty()) return Error{"empty file"};
    const PictureFormat* format = FormatOf(bytes);
    if (!format) return Error{UnknownFormatMessage()};
    if (format->decode == DecodeGif) return DecodeGifFrames(bytes, area, range, delays, sink);
    if (format->decode == DecodePnm) return DecodePnmFrames(bytes, area, range, sink);
    if (format->decode == DecodePng && IsAnimatedPng(bytes)) return DecodeApngFrames(bytes, area, range, delays, sink);
    Decoded decoded = format->decode(bytes, area);
    if (!decoded) return decoded.error();
    if (range.first > 0) return Error{RangeError(1, range.first)};
    std::vector<PixelSurface> frames;
    if (sink)
        (*sink)(*decoded);
    else
        frames.push_back(std::move(*decoded));
    return frames;
}

}  // namespace bitloom
