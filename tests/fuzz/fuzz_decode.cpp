// Any bytes as a picture file: every decoder either gives a surface of the
// part the sprite can read or a reason, never a fault, a hang or a huge
// allocation (the run's memory limit catches one).
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "image_file.h"
#include "picture_import.h"

using namespace bitloom;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte picks how many rows the sprite reads.
    const int maxRows = 1 + data[0] * 4;
    const ReadArea area{kCanvasWidth, std::min(maxRows, kCanvasHeight)};
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto decoded = DecodePicture(bytes, area);
    if (const auto* surface = (decoded ? &*decoded : nullptr)) {
        if (surface->Width() < 1 || surface->Width() > kCanvasWidth || surface->Height() < 1 ||
            surface->Height() > area.height)
            std::abort();
        for (ColorRef c : surface->Pixels())
            if (c > 0x00FFFFFFu) std::abort();
    } else if (decoded.error().message.empty()) {
        std::abort();  // every failure says why
    }
    return 0;
}
