#pragma once
// How picture pixels become dark or light before the composition: a
// threshold on R + G + B, or a dithering that spreads each decision's error.
namespace bitloom {

enum class Dither { None, FloydSteinberg, Atkinson, Bayer4 };

struct PictureBitsRule {
    int threshold = 383;  // dark when R + G + B (0..765) is below it; 383 is the window's rule
    Dither dither = Dither::None;
    bool operator==(const PictureBitsRule&) const = default;
};

}  // namespace bitloom
