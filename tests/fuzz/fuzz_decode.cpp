// Any bytes as a picture file: every decoder either gives a surface of the
// part the sprite can read or a reason, never a fault, a hang or a huge
// allocation (the run's memory limit catches one); and so do the frames of
// an animation (GIF, APNG, several PNM pictures), each frame alike.
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "frames.h"
#include "image_file.h"
#include "picture_import.h"

using namespace bitloom;

namespace {

// A PNG's chunks with their CRCs made right, so that changes to an
// animation's chunks reach the checks past the CRCs.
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
    if (size < 1) return 0;
    // The first byte picks how many rows the sprite reads.
    const int maxRows = 1 + data[0] * 4;
    const ReadArea area{kCanvasWidth, std::min(maxRows, kCanvasHeight)};
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto decoded = DecodePicture(bytes, area);
    if (const auto* surface = std::get_if<PixelSurface>(&decoded)) {
        if (surface->Width() < 1 || surface->Width() > kCanvasWidth || surface->Height() < 1 ||
            surface->Height() > area.height)
            std::abort();
        for (ColorRef c : surface->Pixels())
            if (c > 0x00FFFFFFu) std::abort();
    } else if (std::get<std::string>(decoded).empty()) {
        std::abort();  // every failure says why
    }
    // The frames from the second on (the first byte's low bit), to the last;
    // with its next bit, a PNG's CRCs made right first.
    const std::string mended = (data[0] & 2) && bytes.substr(0, 4) == "\x89PNG" ? WithCrcs(bytes) : std::string();
    const auto frames = DecodeFrames(mended.empty() ? bytes : mended, area, FrameRange{data[0] & 1, kMaxFrames});
    if (const auto* list = std::get_if<std::vector<PixelSurface>>(&frames)) {
        if (list->empty() || list->size() > static_cast<size_t>(kMaxFrames)) std::abort();
        for (const PixelSurface& frame : *list) {
            if (frame.Width() < 1 || frame.Width() > kCanvasWidth || frame.Height() < 1 || frame.Height() > area.height)
                std::abort();
            for (ColorRef c : frame.Pixels())
                if (c > 0x00FFFFFFu) std::abort();
        }
    } else if (std::get<std::string>(frames).empty()) {
        std::abort();
    }
    return 0;
}
