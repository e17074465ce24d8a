#pragma once
// Bits to bytes: the packing state that fills one byte at a time, eight
// pixels to a byte, most significant bit first.
#include <cstdint>
#include <vector>

#include "add_to.h"
#include "bit_rule.h"

namespace bitloom {

using ByteString = std::vector<uint8_t>;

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

}  // namespace bitloom
