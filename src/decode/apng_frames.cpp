// The frames of an animated PNG, composed as viewers compose them. Each
// frame's data is read by the PNG decoder (either path) as a PNG of the
// frame's own size, so its colours are those of a single PNG.
#include <libdeflate.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "decoders.h"
#include "frames.h"
#include "png_fast.h"

namespace bitloom {
namespace {

// What nothing has covered, and what a frame cleared, read as white (and
// are kept transparent in the alpha).
constexpr ColorRef kCanvasWhite = 0x00FFFFFF;

enum Dispose { kDisposeNone = 0, kDisposeBackground = 1, kDisposePrevious = 2 };
enum Blend { kBlendSource = 0, kBlendOver = 1 };

uint32_t Be32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

void AppendBe32(std::string& out, uint32_t v) {
    const char bytes[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    out.append(bytes, 4);
}

// One frame as its fcTL places it, and where its data starts.
struct FrameControl {
    uint32_t x = 0, y = 0, width = 0, height = 0;
    int dispose = kDisposeNone, blend = kBlendSource;
    int delayMs = 0;
    bool fromIdat = false;  // the default image is this frame
    size_t firstData = 0;   // the offset of its first data chunk; 0 while it has none
};

std::string Damaged(const std::string& why) { return "cannot decode the APNG (" + why + ")"; }

std::string TooManyFrames() {
    return "the APNG holds more than " + std::to_string(kMaxFrames) + " frames, the most this program reads";
}

// A PNG of the frame alone: the file's header at the frame's size, its
// palette and transparency chunks (setup, copied whole), and the frame's
// data as one IDAT chunk.
std::string FramePng(std::string_view bytes, std::string_view setup, const FrameControl& frame) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr("IHDR");
    AppendBe32(ihdr, frame.width);
    AppendBe32(ihdr, frame.height);
    ihdr.append(bytes.substr(24, 5));  // depth, colour type, compression, filter, interlace
    AppendBe32(png, 13);
    png += ihdr;
    AppendBe32(png, libdeflate_crc32(0, ihdr.data(), ihdr.size()));
    png += setup;
    // The data chunks follow each other up to the next frame's control (or the end).
    const size_t lengthAt = png.size();
    png.append("\0\0\0\0IDAT", 8);
    size_t dataBytes = 0;
    for (size_t pos = frame.firstData; pos + 12 <= bytes.size();) {
        const uint32_t length = Be32(data + pos);
        const std::string_view type = bytes.substr(pos + 4, 4);
        if (type == "fcTL" || type == "IEND" || (frame.fromIdat && type != "IDAT")) break;
        if (type == (frame.fromIdat ? "IDAT" : "fdAT")) {
            const size_t skip = type == "fdAT" ? 4 : 0;  // its sequence number
            png.append(bytes.substr(pos + 8 + skip, length - skip));
            dataBytes += length - skip;
        }
        pos += 12 + static_cast<size_t>(length);
    }
    for (int i = 0; i < 4; ++i) png[lengthAt + i] = static_cast<char>(static_cast<uint32_t>(dataBytes) >> (24 - 8 * i));
    AppendBe32(png, libdeflate_crc32(0, png.data() + lengthAt + 4, dataBytes + 4));
    png.append("\0\0\0\0IEND\xae\x42\x60\x82", 12);
    return png;
}

// A frame's pixels onto the canvas at (x, y), as its blend operation asks.
// Colours are kept composited onto white, and white over which a colour of
// alpha a lies takes (1 - a) of what lay under it: so OVER works on the
// darkness below white (255 - colour) of each channel, d = ds + (1 - as) dd,
// which is the straight OVER of colours and alphas, seen on white.
void Compose(PixelSurface& canvas, const PixelSurface& frame, int x, int y, int blend) {
    const int width = std::min(frame.Width(), canvas.Width() - x);
    const int height = std::min(frame.Height(), canvas.Height() - y);
    for (int j = 0; j < height; ++j) {
        ColorRef* out = canvas.Row(y + j);
        for (int i = 0; i < width; ++i) {
            const ColorRef source = frame.GetPixel(i, j);
            const int alpha = frame.Alpha(i, j);
            if (blend == kBlendSource || alpha == 255) {
                out[x + i] = source;
                canvas.NoteAlpha(x + i, y + j, static_cast<uint8_t>(alpha));
                continue;
            }
            if (alpha == 0) continue;
            const ColorRef below = out[x + i];
            const int belowAlpha = canvas.Alpha(x + i, y + j);
            ColorRef mixed = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                const int dark = 255 - static_cast<int>((source >> shift) & 0xFF);
                const int darkBelow = 255 - static_cast<int>((below >> shift) & 0xFF);
                const int sum = std::min(255, dark + ((255 - alpha) * darkBelow + 127) / 255);
                mixed |= static_cast<ColorRef>(255 - sum) << shift;
            }
            out[x + i] = mixed;
            canvas.NoteAlpha(x + i, y + j, static_cast<uint8_t>(alpha + ((255 - alpha) * belowAlpha + 127) / 255));
        }
    }
}

}  // namespace

bool IsAnimatedPng(std::string_view bytes) {
    if (bytes.size() < 8 || bytes.substr(0, 8) != std::string_view("\x89PNG\r\n\x1a\n", 8)) return false;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    for (size_t pos = 8; pos + 12 <= bytes.size();) {
        const uint32_t length = Be32(data + pos);
        const std::string_view type = bytes.substr(pos + 4, 4);
        if (type == "acTL") return true;
        if (type == "IDAT" || type == "IEND" || length > bytes.size() - pos - 12) return false;
        // A type of other than four letters is damage: the walk ends there, not
        // after millions of empty chunks of zeros.
        if (!std::all_of(type.begin(), type.end(), [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }))
            return false;
        pos += 12 + static_cast<size_t>(length);
    }
    return false;
}

DecodedFrames DecodeApngFrames(std::string_view bytes, ReadArea area, FrameRange range, std::vector<int>* delays,
                               const FrameSink* sink) {
    if (!IsAnimatedPng(bytes)) return Error{Damaged("no acTL chunk before the picture data")};
    // Every chunk's length and CRC, to IEND, as for a single PNG.
    if (const std::string bad = CheckPngChunks(bytes, true); !bad.empty()) return Error{"cannot decode the PNG picture (" + bad + ")"};
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() < 8 + 12 + 13 || Be32(data + 8) != 13 || bytes.substr(12, 4) != "IHDR")
        return Error{Damaged("no IHDR chunk first")};
    const uint32_t canvasWidth = Be32(data + 16), canvasHeight = Be32(data + 20);
    if (std::string bad = CheckDimensions(canvasWidth, canvasHeight); !bad.empty()) return Error{bad};

    // The chunks once, in order: the frames' controls, the sequence they
    // share with the frames' data, and the chunks every frame's PNG needs.
    std::string setup;
    std::vector<FrameControl> frames;
    long long declared = -1;
    uint32_t sequence = 0;
    bool inData = false;  // past the first IDAT
    auto inOrder = [&](const unsigned char* body) -> std::string {
        const uint32_t number = Be32(body);
        if (number == sequence++) return {};
        return Damaged("sequence number " + std::to_string(number) + " where " + std::to_string(sequence - 1) +
                       " was due: chunks out of order or missing");
    };
    for (size_t pos = 8; pos + 12 <= bytes.size();) {
        const uint32_t length = Be32(data + pos);
        const std::string_view type = bytes.substr(pos + 4, 4);
        const unsigned char* body = data + pos + 8;
        if (type == "IEND") break;
        if (type == "acTL") {
            if (declared >= 0 || inData || length != 8) return Error{Damaged("a bad or repeated acTL chunk")};
            declared = Be32(body);
            if (declared == 0) return Error{Damaged("acTL declares no frames")};
            if (declared > kMaxFrames) return Error{TooManyFrames()};
        } else if (type == "fcTL") {
            if (length != 26) return Error{Damaged("an fcTL chunk of " + std::to_string(length) + " bytes")};
            if (std::string bad = inOrder(body); !bad.empty()) return Error{bad};
            if (!frames.empty() && frames.back().firstData == 0)
                return Error{Damaged("frame " + std::to_string(frames.size() - 1) + " has no data")};
            if (frames.size() >= static_cast<size_t>(kMaxFrames)) return Error{TooManyFrames()};
            FrameControl frame;
            frame.width = Be32(body + 4);
            frame.height = Be32(body + 8);
            frame.x = Be32(body + 12);
            frame.y = Be32(body + 16);
            frame.dispose = body[24];
            frame.blend = body[25];
            // delay_num / delay_den seconds; a denominator of 0 means hundredths.
            const unsigned num = body[20] << 8 | body[21], den = body[22] << 8 | body[23];
            frame.delayMs = static_cast<int>(num * 1000ULL / (den ? den : 100));
            const std::string which = "frame " + std::to_string(frames.size());
            if (frame.width == 0 || frame.height == 0)
                return Error{Damaged(which + " has no pixels (" + std::to_string(frame.width) + " x " +
                               std::to_string(frame.height) + ")")};
            if (0ULL + frame.x + frame.width > canvasWidth || 0ULL + frame.y + frame.height > canvasHeight)
                return Error{Damaged(which + " of " + std::to_string(frame.width) + " x " + std::to_string(frame.height) +
                               " at " + std::to_string(frame.x) + "," + std::to_string(frame.y) + " lies outside the " +
                               std::to_string(canvasWidth) + " x " + std::to_string(canvasHeight) + " canvas")};
            if (frame.dispose > kDisposePrevious) return Error{Damaged(which + " has an unknown dispose_op " + std::to_string(frame.dispose))};
            if (frame.blend > kBlendOver) return Error{Damaged(which + " has an unknown blend_op " + std::to_string(frame.blend))};
            // Before the picture data: the default image is the first frame, the whole canvas.
            if (!inData && (frame.x != 0 || frame.y != 0 || frame.width != canvasWidth || frame.height != canvasHeight))
                return Error{Damaged("the default image's frame is not the whole canvas")};
            frame.fromIdat = !inData;
            frames.push_back(frame);
        } else if (type == "IDAT") {
            if (!inData && !frames.empty()) frames.back().firstData = pos;
            inData = true;
        } else if (type == "fdAT") {
            if (length < 4) return Error{Damaged("an fdAT chunk of " + std::to_string(length) + " bytes")};
            if (std::string bad = inOrder(body); !bad.empty()) return Error{bad};
            if (frames.empty()) return Error{Damaged("frame data before its fcTL chunk")};
            if (!inData) return Error{Damaged("frame data before the default image")};
            if (frames.back().fromIdat) return Error{Damaged("frame 0 holds both IDAT and fdAT data")};
            if (frames.back().firstData == 0) frames.back().firstData = pos;
        } else if (!inData && (type == "PLTE" || type == "tRNS")) {
            setup.append(bytes.substr(pos, 12 + static_cast<size_t>(length)));
        }
        pos += 12 + static_cast<size_t>(length);
    }
    if (frames.empty() || frames.back().firstData == 0)
        return Error{Damaged(frames.empty() ? std::string("no fcTL chunk") : "frame " + std::to_string(frames.size() - 1) + " has no data")};
    if (static_cast<long long>(frames.size()) != declared)
        return Error{Damaged("acTL declares " + std::to_string(declared) + " frames, the file holds " + std::to_string(frames.size()))};
    const int count = static_cast<int>(frames.size());
    if (range.first >= count)
        return Error{"the APNG holds " + std::to_string(count) + " frame" + (count == 1 ? "" : "s") +
               "; --frames asks from frame " + std::to_string(range.first)};

    // Fully transparent at first; each frame drawn over what the frames before it left.
    PixelSurface canvas = AreaSurface(canvasWidth, canvasHeight, area);
    canvas.FillBox(0, 0, canvas.Width() - 1, canvas.Height() - 1, kCanvasWhite);
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x) canvas.NoteAlpha(x, y, 0);
    std::vector<PixelSurface> kept;
    size_t given = 0;
    long long pixelsRead = 0, pixelsKept = 0;
    std::vector<ColorRef> savedPixels;
    std::vector<uint8_t> savedAlpha;
    for (int index = 0; index < count && index <= range.last; ++index) {
        const FrameControl& frame = frames[static_cast<size_t>(index)];
        pixelsRead += 1LL * frame.width * frame.height + 1LL * canvasWidth * canvasHeight;
        if (pixelsRead > kMaxFramePixelsRead)
            return Error{"the APNG's frames take more than " + std::to_string(kMaxFramePixelsRead / 1'000'000) +
                   " million pixels to read up to frame " + std::to_string(index) + " (a canvas of " +
                   std::to_string(canvasWidth) + " x " + std::to_string(canvasHeight) + "), more than this program reads"};
        // The part of the canvas the frame covers, within what is kept.
        const int x0 = static_cast<int>(std::min<uint32_t>(frame.x, static_cast<uint32_t>(canvas.Width())));
        const int y0 = static_cast<int>(std::min<uint32_t>(frame.y, static_cast<uint32_t>(canvas.Height())));
        const int x1 = static_cast<int>(std::min<long long>(0LL + frame.x + frame.width, canvas.Width()));
        const int y1 = static_cast<int>(std::min<long long>(0LL + frame.y + frame.height, canvas.Height()));
        // The first frame has nothing before it to restore: it clears instead.
        const int dispose = index == 0 && frame.dispose == kDisposePrevious ? kDisposeBackground : frame.dispose;
        if (dispose == kDisposePrevious) {
            savedPixels.clear();
            savedAlpha.clear();
            for (int y = y0; y < y1; ++y) {
                savedPixels.insert(savedPixels.end(), canvas.Row(y) + x0, canvas.Row(y) + x1);
                for (int x = x0; x < x1; ++x) savedAlpha.push_back(canvas.Alpha(x, y));
            }
        }

        const ReadArea frameArea{std::max(1, canvas.Width() - x0), std::max(1, canvas.Height() - y0)};
        Decoded decoded = DecodePng(FramePng(bytes, setup, frame), frameArea);
        if (!decoded) return Error{"frame " + std::to_string(index) + ": " + decoded.error().message};
        if (x1 > x0 && y1 > y0) Compose(canvas, *decoded, x0, y0, frame.blend);

        if (index >= range.first) {
            pixelsKept += 1LL * canvas.Width() * canvas.Height();
            if (pixelsKept > kMaxFramePixelsKept) return Error{TooManyPixelsKept(given + 1, canvas)};
            if (sink)
                (*sink)(canvas);
            else
                kept.push_back(canvas);
            ++given;
            if (delays) delays->push_back(frame.delayMs);
        }

        // What the frame leaves for the next one.
        if (dispose == kDisposeBackground && x1 > x0 && y1 > y0) {
            canvas.FillBox(x0, y0, x1 - 1, y1 - 1, kCanvasWhite);
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) canvas.NoteAlpha(x, y, 0);
        }
        if (dispose == kDisposePrevious) {
            const size_t width = static_cast<size_t>(x1 - x0);
            for (int y = y0; y < y1; ++y) {
                const size_t row = static_cast<size_t>(y - y0) * width;
                std::copy_n(savedPixels.begin() + static_cast<std::ptrdiff_t>(row), width, canvas.Row(y) + x0);
                for (int x = x0; x < x1; ++x) canvas.NoteAlpha(x, y, savedAlpha[row + static_cast<size_t>(x - x0)]);
            }
        }
    }
    return kept;
}

}  // namespace bitloom
