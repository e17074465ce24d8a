// The two PNG paths on the same bytes: whatever the fast path takes, libpng
// takes too, with the same pixels; whatever libpng refuses, the fast path
// refuses (and leaves to libpng); its bits are the colour rule's on those
// pixels. Read as the window does (1000 x 999) and
// through a small area, where the fast path stops inflating early.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "decoders.h"
#include "png_fast.h"

using namespace bitloom;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Every input is made a PNG: the signature first, then the fuzzer's chunks.
    std::string bytes("\x89PNG\r\n\x1a\n", 8);
    bytes.append(reinterpret_cast<const char*>(data), size);
    const ReadArea small{static_cast<int>(1 + size % 13), static_cast<int>(1 + size % 7)};
    for (const ReadArea area : {ReadArea{1000, 999}, small}) {
        const auto fast = DecodePngFast(bytes, area);
        if (!fast) continue;
        const auto slow = DecodePngLibpng(bytes, area);
        const auto* surface = (slow ? &*slow : nullptr);
        if (!surface || surface->Pixels() != fast->Pixels() || surface->Width() != fast->Width()) std::abort();
        // The alpha beside the colours, and the bits straight from the rows.
        const auto bits = DecodePngFastBits(bytes, area);
        if (!bits || bits->width != surface->Width() || bits->height != surface->Height()) std::abort();
        for (int y = 0; y < surface->Height(); ++y)
            for (int x = 0; x < surface->Width(); ++x)
                if (surface->Alpha(x, y) != fast->Alpha(x, y) || bits->At(x, y) != PixelToBit(surface->GetPixel(x, y)))
                    std::abort();
    }
    return 0;
}
