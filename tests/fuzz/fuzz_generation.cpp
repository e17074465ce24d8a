// A whole generation with random pixels, size and options: the listing parses
// back to exactly the packed bytes, the caption counts them, and the bytes
// unpack to the pixels read.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "generator.h"

using namespace bitloom;


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in{data, size};
    OutputOptions o;
    o.widthText = std::to_string(1 + in.Next() % 80);
    o.heightText = std::to_string(1 + in.Next() % 40);
    o.byteOrder = in.Next() % 3 - 1;   // -1, 0 or 1: any index but 0 is vertical
    o.rle = in.Next() % 3;             // only 1 compresses
    o.radix = in.Next() % 3;
    o.notation = static_cast<int>(in.Next() % 4) - 1;
    static const char* const kPrefixes[] = {"<t>.db<t>", "", "<t>dc.b<t>", "db ", "<T>x<t><t>"};
    o.rowPrefix = kPrefixes[in.Next() % 5];
    static const char* const kWraps[] = {"12", "1", "0", "-3", "2.5", "abc", "7", "&H10"};
    o.wrapText = kWraps[in.Next() % 8];
    const uint8_t density = in.Next();
    const size_t seed = in.pos;
    auto pixel = [&](int x, int y) -> ColorRef {
        const uint8_t b = data[(seed + static_cast<size_t>(x) * 31 + static_cast<size_t>(y) * 17) % (size ? size : 1)];
        return (b ^ static_cast<uint8_t>(x * y)) < density ? 0x000000 : 0xFFFFFF;
    };
    if (size == 0) return 0;

    EncodedSprite state;
    const GenerationResult result = *DumpPictureData(state, true, pixel, ResolveOptions(o));
    const ByteString held = state.Bytes();
    if (result.caption != "Data Size: " + std::to_string(held.size()) + " bytes") std::abort();
    const auto parsed = ParseListing(result.listing, ResolveOptions(o));
    if (!parsed || *parsed != held) std::abort();
    if (!held.empty() && result.listing.substr(result.listing.size() - 2) != "\r\n") std::abort();

    ByteString bytes = held;
    if (o.rle == 1) bytes = *RleDecode(bytes);
    const auto bits = UnpackCell(bytes, result.size.paddedWidth, result.size.height, ResolveOptions(o).layout.byteOrder,
                                 BitOrder::MsbFirst).bits;
    if (bits.empty()) std::abort();
    for (int y = 0; y < result.size.height; ++y)
        for (int x = 0; x < result.size.paddedWidth; ++x)
            if (bits[static_cast<size_t>(y) * result.size.paddedWidth + x] != PixelToBit(pixel(x, y))) std::abort();
    return 0;
}
