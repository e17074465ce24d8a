#pragma once
// A picture's colours as 1-bit planes (four grey levels, or black and red or
// yellow for three-colour e-paper), encoded through the layout.
#include <vector>

#include "picture_bits.h"
#include "pixel_surface.h"
#include "planes.h"

namespace bitloom {

// The planes of the top-left options.size part of the picture (outside it:
// white). Grey levels: darkness 0..3 from R + G + B, split at the threshold
// and 255 either side of it (383: 128, 383, 638), the rule's dithering spread
// over the four levels. Three colours: each pixel the nearest of white,
// black and red (or yellow). Inversion flips every plane's bits.
std::vector<BitImage> PicturePlanes(const PixelSurface& picture, const ResolvedOptions& options,
                                    const PictureBitsRule& rule, PlaneMode mode);

// PicturePlanes through EncodePlanes.
Result<EncodedSprite> EncodePicturePlanes(const PixelSurface& picture, const ResolvedOptions& options,
                                          const PictureBitsRule& rule, PlaneMode mode);

}  // namespace bitloom
