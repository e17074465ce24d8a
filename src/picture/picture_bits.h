#pragma once
// The converter's rule for which picture pixels are dark: a threshold on
// R + G + B, or a dithering that spreads the error of each decision.
#include "pixel_surface.h"

namespace bitloom {

enum class Dither { None, FloydSteinberg, Atkinson, Bayer4 };

struct PictureBitsRule {
    int threshold = 383;  // dark when R + G + B (0..765) is below it; 383 is the window's rule
    Dither dither = Dither::None;
};

// Makes the top-left width x height pixels (clipped to the picture) pure black
// (dark) or white by the rule. Error diffusion stays inside that area.
void ApplyPictureBits(PixelSurface& picture, int width, int height, const PictureBitsRule& rule);

}  // namespace bitloom
