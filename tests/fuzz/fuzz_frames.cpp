// Any bytes as an animation: the frame readers either give frames within the
// read area and the asked range, or a reason; never a fault, a hang or a huge
// allocation. Each frame's transparency is read too, as a mask takes it.
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "frames.h"
#include "picture_import.h"

using namespace bitloom;

namespace {

// A PNG's chunks with their CRCs made right, so that changes to an APNG's
// chunks reach the checks past the CRCs.
std::string WithCrcs(std::string_view bytes) {
    std::string png(bytes);
    auto be32 = [&png](size_t at) {
        return (uint32_t{static_cast<uint8_t>(png[at])} << 24) | (uint32_t{static_cast<uint8_t>(png[at + 1])} << 16) |
               (uint32_t{static_cast<uint8_t>(png[at + 2])} << 8) | static_cast<uint8_t>(png[at + 3]);
    };
    for (size_t pos = 8; pos + 12 <= png.size();) {
        const uint32_t length = be32(pos);
        if (length > png.size() - pos - 12) break;
        uint32_t crc = 0xFFFFFFFFu;
        for (size_t i = pos + 4; i < pos + 8 + length; ++i) {
            crc ^= static_cast<uint8_t>(png[i]);
            for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
        }
        crc = ~crc;
        for (int i = 0; i < 4; ++i) png[pos + 8 + length + i] = static_cast<char>(crc >> (24 - 8 * i));
        pos += 12 + static_cast<size_t>(length);
    }
    return png;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    // The first bytes pick the rows the sprite reads and the frames asked for.
    const ReadArea area{kCanvasWidth, std::min(1 + data[0] * 4, kCanvasHeight)};
    const FrameRange range{data[1] % 4, data[1] % 4 + data[2] % 8};
    std::string_view bytes(reinterpret_cast<const char*>(data + 3), size - 3);
    // The second byte's top bit: a PNG's CRCs made right first.
    const std::string mended = (data[1] & 0x80) && bytes.substr(0, 4) == "\x89PNG" ? WithCrcs(bytes) : std::string();
    if (!mended.empty()) bytes = mended;
    const DecodedFrames decoded = DecodeFrames(bytes, area, range);
    if (const auto* frames = (decoded ? &*decoded : nullptr)) {
        if (frames->empty() || frames->size() > static_cast<size_t>(range.last - range.first + 1)) std::abort();
        unsigned opaque = 0;
        for (const PixelSurface& frame : *frames) {
            if (frame.Width() < 1 || frame.Width() > area.width || frame.Height() < 1 || frame.Height() > area.height)
                std::abort();
            for (ColorRef c : frame.Pixels())
                if (c > 0x00FFFFFFu) std::abort();
            if (frame.HasAlpha())
                for (int y = 0; y < frame.Height(); ++y)
                    for (int x = 0; x < frame.Width(); ++x) opaque += frame.Alpha(x, y) >= 128;
        }
        if (opaque == 0xFFFFFFFFu) std::abort();  // keeps the reads
    } else if (decoded.error().message.empty()) {
        std::abort();  // every failure says why
    }
    // Handed on one at a time as they are composed, the frames are the same
    // frames, and a failure the same failure.
    const std::vector<PixelSurface>* kept = decoded ? &*decoded : nullptr;
    size_t given = 0;
    const FrameSink sink = [&](const PixelSurface& frame) {
        // (Before a failure, the frames up to it are given.)
        if (kept && (given >= kept->size() || frame.Pixels() != (*kept)[given].Pixels())) std::abort();
        ++given;
    };
    const DecodedFrames streamed = DecodeFrames(bytes, area, range, nullptr, &sink);
    if (streamed) {
        if (!kept || !streamed->empty() || given != kept->size()) std::abort();
    } else if (kept || streamed.error().message != decoded.error().message) {
        std::abort();
    }
    return 0;
}
