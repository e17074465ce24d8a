#pragma once
// The mask plane taken from a picture before it is made black and white:
// which of its pixels are opaque.
#include <optional>

#include "bit_image.h"
#include "pixel_surface.h"

namespace bitloom {

struct MaskRule {
    std::optional<ColorRef> key;  // pixels of exactly this colour are transparent too
};

// The top-left width x height pixels as a mask, 1 opaque: opaque where the
// alpha is at least half (128 of 255) and the colour is not the key colour;
// a picture without transparency or key is opaque everywhere. Pixels beyond
// the picture are transparent.
BitImage MaskFromPicture(const PixelSurface& picture, int width, int height, const MaskRule& rule);

}  // namespace bitloom
