#pragma once
// The colour rule: which pixels are dark. Pixels are Windows-style COLORREF
// values (0x00BBGGRR); a read outside a surface gives CLR_INVALID.
#include <cstdint>

namespace bitloom {

using ColorRef = uint32_t;

inline constexpr ColorRef CLR_INVALID = 0xFFFFFFFFu;

// 1 (dark) when red + green + blue is below 383, else 0. CLR_INVALID is light.
inline int32_t PixelToBit(ColorRef lngColor) {
    uint32_t sum = (lngColor & 0xFF) + ((lngColor >> 8) & 0xFF) + ((lngColor >> 16) & 0xFF);
    return sum < 383 ? 1 : 0;
}

}  // namespace bitloom
