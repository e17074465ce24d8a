// Any bytes as an animation: the frame readers either give frames within the
// read area and the asked range, or a reason; never a fault, a hang or a huge
// allocation. Each frame's transparency is read too, as a mask takes it.
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "frames.h"
#include "picture_import.h"

using namespace bitloom;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    // The first bytes pick the rows the sprite reads and the frames asked for.
    const ReadArea area{kCanvasWidth, std::min(1 + data[0] * 4, kCanvasHeight)};
    const FrameRange range{data[1] % 4, data[1] % 4 + data[2] % 8};
    const std::string_view bytes(reinterpret_cast<const char*>(data + 3), size - 3);
    const DecodedFrames decoded = DecodeFrames(bytes, area, range);
    if (const auto* frames = std::get_if<std::vector<PixelSurface>>(&decoded)) {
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
    } else if (std::get<std::string>(decoded).empty()) {
        std::abort();  // every failure says why
    }
    return 0;
}
