#pragma once
// The converter's rule for which picture pixels are dark: a threshold on
// R + G + B, or a dithering that spreads the error of each decision.
#include "picture_rule.h"
#include "pixel_surface.h"

namespace bitloom {

// Makes the top-left width x height pixels (clipped to the picture) pure black
// (dark) or white by the rule. Error diffusion stays inside that area.
void ApplyPictureBits(PixelSurface& picture, int width, int height, const PictureBitsRule& rule);

}  // namespace bitloom
