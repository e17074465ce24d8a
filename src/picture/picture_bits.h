#pragma once
// The converter's rule for which picture pixels are dark: a threshold on
// R + G + B, or a dithering that spreads the error of each decision.
#include <cstdint>
#include <vector>

#include "picture_rule.h"
#include "pixel_surface.h"

namespace bitloom {

// Makes the top-left width x height pixels (clipped to the picture) pure black
// (dark) or white by the rule. Error diffusion stays inside that area.
void ApplyPictureBits(PixelSurface& picture, int width, int height, const PictureBitsRule& rule);

// The same rule a row at a time, top to bottom, straight to bits (1 dark):
// the first height rows' first width pixels take the rule (the error stays
// inside them), every other pixel the colour rule. What ApplyPictureBits and
// then the colour rule make of the same picture, without writing colours.
class PictureBitsMap {
public:
    PictureBitsMap(const PictureBitsRule& rule, int width, int height);
    void operator()(const ColorRef* colours, uint8_t* out, int count);

private:
    PictureBitsRule rule_;
    int width_, height_;
    int y_ = 0;
    // The error each pixel of the next row has received (one slot of padding
    // before the row, two after, so the kernel needs no bounds checks), and
    // for Atkinson each pixel's share of the row before, owed two rows down.
    std::vector<int> received_, shares_;
};

}  // namespace bitloom
