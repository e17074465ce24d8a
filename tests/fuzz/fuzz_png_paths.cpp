// The two PNG paths on the same bytes: whatever the fast path takes, libpng
// takes too, with the same pixels; whatever libpng refuses, the fast path
// refuses (and leaves to libpng). Read as the window does (1000 x 999) and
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
        const auto* surface = std::get_if<PixelSurface>(&slow);
        if (!surface || surface->Pixels() != fast->Pixels() || surface->Width() != fast->Width()) std::abort();
    }
    return 0;
}
