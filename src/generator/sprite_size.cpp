#include "sprite_size.h"

#include <cmath>

#include "numeric_reading.h"

namespace bitloom {

int16_t ClampSide(double value) {
    double rounded = std::nearbyint(value);  // default rounding mode: half to even
    if (rounded < kMinSpriteSide) return kMinSpriteSide;
    if (rounded > kMaxSpriteSide) return kMaxSpriteSide;
    return static_cast<int16_t>(rounded);
}

int16_t PadToByte(int16_t width) {
    if (width % 8 == 0) return width;
    return static_cast<int16_t>(width + 8 - width % 8);
}

SpriteSize FixClipsTexts(std::string_view widthText, std::string_view heightText) {
    SpriteSize size;
    size.width = ClampSide(ReadNumber(widthText));
    size.height = ClampSide(ReadNumber(heightText));
    size.widthText = std::to_string(size.width);
    size.heightText = std::to_string(size.height);
    size.paddedWidth = PadToByte(size.width);
    return size;
}

}  // namespace bitloom
