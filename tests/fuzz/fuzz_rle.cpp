// Run-length code: decoding RleCompress(x) gives x for every input, the
// escape byte never stands outside a run item, and short runs stay literal.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "rle.h"

using namespace bitloom;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Bytes of the input double as run lengths, so long runs are common.
    std::vector<uint8_t> input;
    for (size_t i = 0; i + 1 < size; i += 2) input.insert(input.end(), data[i + 1] % 8 == 0 ? data[i + 1] + 200u : 1u, data[i]);
    const std::vector<uint8_t> packed = RleCompress(input);
    const auto unpacked = RleDecode(packed);
    if (!unpacked || *unpacked != input) std::abort();
    for (size_t i = 0; i < packed.size();) {
        if (packed[i] != kRleEscape) {
            ++i;
            continue;
        }
        if (i + 2 >= packed.size()) std::abort();
        const unsigned count = packed[i + 2] == 0 ? 256 : packed[i + 2];
        if (packed[i + 1] != kRleEscape && count < 4) std::abort();
        i += 3;
    }
    // Decoding arbitrary bytes never crashes and never exceeds 256 per item.
    const std::vector<uint8_t> raw(data, data + size);
    if (const auto any = RleDecode(raw); any && any->size() > raw.size() * 86) std::abort();
    return 0;
}
