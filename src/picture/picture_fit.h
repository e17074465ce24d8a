#pragma once
// A picture made exactly the sprite's size as a PictureFit asks: scaled
// (keeping proportions or stretched), placed (top-left or centred), and laid
// over a background colour where it is transparent or leaves the sprite bare.
#include <string>

#include "picture_rule.h"
#include "pixel_surface.h"

namespace bitloom {

// The most pixels a side of a picture may have for it to be fitted: fitting
// reads the picture whole, and this keeps what that holds near 80 MB.
inline constexpr int kMaxFitSide = 4096;

// The picture at width x height (both at least 1). Scaling averages the
// pixels each new pixel covers, weighted by how much of each it covers and
// by their alpha; the result keeps that alpha (0 where no picture lies) for
// a mask to read, while its colours are laid over the background.
PixelSurface FitPicture(const PixelSurface& picture, int width, int height, const PictureFit& fit);

// Why a picture of that size cannot be fitted when at most maxWidth x
// maxHeight pixels are read (kMaxFitSide, or an animation's canvas), or "".
std::string FitRefusal(int pictureWidth, int pictureHeight, int maxWidth, int maxHeight);

}  // namespace bitloom
