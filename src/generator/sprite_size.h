#pragma once
// Sprite size rule: the two typed size texts are read, rounded half to even,
// clamped to 1..999 and written back; the width is padded to a multiple of 8.
#include <cstdint>
#include <string>
#include <string_view>

namespace bitloom {

inline constexpr int16_t kMinSpriteSide = 1;
inline constexpr int16_t kMaxSpriteSide = 999;

struct SpriteSize {
    int16_t width = 1;        // clamped, 1..999
    int16_t height = 1;       // clamped, 1..999
    int16_t paddedWidth = 8;  // width raised to a multiple of 8, 8..1000
    std::string widthText;    // what the width field is rewritten to
    std::string heightText;   // what the height field is rewritten to
};

// Rounds half to even and clamps to 1..999; any value out of the 16-bit
// range clamps like any other (1 below, 999 above), it never wraps.
int16_t ClampSide(double value);

int16_t PadToByte(int16_t width);

SpriteSize FixClipsTexts(std::string_view widthText, std::string_view heightText);

}  // namespace bitloom
