#pragma once
#include <QImage>
#include <optional>

#include "pixel_surface.h"

namespace bitloom {

// The part of a picture that can ever reach the canvas (at most 1000 x 999,
// from the top-left), as COLORREF pixels with transparency composited onto
// white. nullopt for a null or empty image.
std::optional<PixelSurface> ImageToSurface(const QImage& image);

}  // namespace bitloom
