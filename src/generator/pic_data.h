#pragma once
// From pixels to packed bytes: the bit rule, the packing state and the two
// scan orders. Pixels are Windows-style COLORREF values (0x00BBGGRR).
#include <cstdint>
#include <vector>

#include "mod_code.h"

namespace bitloom {

using ColorRef = uint32_t;
using ByteString = std::vector<uint8_t>;

inline constexpr ColorRef CLR_INVALID = 0xFFFFFFFFu;

// 1 (dark) when red + green + blue is below 383, else 0. CLR_INVALID is light.
inline int32_t PixelToBit(ColorRef lngColor) {
    uint32_t sum = (lngColor & 0xFF) + ((lngColor >> 8) & 0xFF) + ((lngColor >> 16) & 0xFF);
    return sum < 383 ? 1 : 0;
}

enum class ByteOrder { Horizontal, Vertical };

// Index 0 of "Byte Order:" is horizontal, any other index vertical.
inline ByteOrder ByteOrderFromIndex(int index) {
    return index == 0 ? ByteOrder::Horizontal : ByteOrder::Vertical;
}

// Packs bits eight to a byte, most significant bit first.
struct PackingState {
    int16_t intBitPos = 7;
    uint8_t bytCurByte = 0;
    ByteString strPicData;

    void Reset() {
        strPicData.clear();
        intBitPos = 7;
        bytCurByte = 0;
    }

    void AddBit(int32_t bit) {
        AddTo(bytCurByte, bit << intBitPos);
        AddTo(intBitPos, -1);
        if (intBitPos == -1) {
            strPicData.push_back(bytCurByte);
            intBitPos = 7;
            bytCurByte = 0;
        }
    }

    void AddPixel(ColorRef colour) { AddBit(PixelToBit(colour)); }
};

// Reads paddedWidth x height pixels through getPixel(x, y) in the given order
// and appends them to the packing state. paddedWidth must be a multiple of 8,
// so every row adds whole bytes.
template <class GetPixel>
void ScanPixels(PackingState& state, GetPixel&& getPixel, int paddedWidth, int height,
                ByteOrder order) {
    state.strPicData.reserve(state.strPicData.size() +
                             static_cast<size_t>(paddedWidth / 8) * static_cast<size_t>(height));
    // Eight pixels at a time while the packing stands at a byte boundary: the
    // same bytes as eight AddPixel calls, without the per-bit bookkeeping.
    auto addEight = [&](int x0, int y) {
        if (state.intBitPos != 7) {
            for (int i = 0; i < 8; ++i) state.AddPixel(getPixel(x0 + i, y));
            return;
        }
        uint32_t byte = 0;
        for (int i = 0; i < 8; ++i) byte = (byte << 1) | static_cast<uint32_t>(PixelToBit(getPixel(x0 + i, y)));
        state.strPicData.push_back(static_cast<uint8_t>(byte));
    };
    if (order == ByteOrder::Horizontal) {
        for (int y = 0; y < height; ++y)
            for (int x0 = 0; x0 < paddedWidth; x0 += 8) addEight(x0, y);
    } else {
        for (int x0 = 0; x0 <= paddedWidth - 1; x0 += 8)
            for (int y = 0; y < height; ++y) addEight(x0, y);
    }
}

}  // namespace bitloom
