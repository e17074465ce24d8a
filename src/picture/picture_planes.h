#pragma once
// A picture's colours as 1-bit planes (four grey levels, or black and red or
// yellow for three-colour e-paper), encoded through the layout.
#include <vector>

#include "picture_bits.h"
#include "picture_mask.h"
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

// Whether each pixel's planes follow from its colour alone (no dithering
// spreads them over neighbours): then PlaneCoder and EncodeCodedPlanes give
// what EncodePicturePlanes gives (without a mask), from a byte per pixel.
bool PlanesPerPixel(const PictureBitsRule& rule, PlaneMode mode);

// Each pixel's planes as one code (bit 0 plane 0, bit 1 plane 1, before
// inversion), a row at a time: count colours in, count codes out.
class PlaneCoder {
public:
    PlaneCoder(const PictureBitsRule& rule, PlaneMode mode);
    void operator()(const ColorRef* colours, uint8_t* out, int count);

private:
    uint8_t Nearest(ColorRef colour) const;

    bool grey_;
    int inkGreen_;
    uint8_t level_[766];  // grey: the level of each sum R + G + B
    ColorRef last_ = 0x00FFFFFF;  // colours: the last colour coded, and its code
    uint8_t lastCode_ = 0;
};

// EncodePicturePlanes for a picture given as PlaneCoder's codes
// (codes.width x codes.height, one byte each), without a mask.
Result<EncodedSprite> EncodeCodedPlanes(const BitImage& codes, const ResolvedOptions& options,
                                        const PictureBitsRule& rule, PlaneMode mode);

// The inverse of PicturePlanes without inversion: a colour per pixel (row by
// row) that PicturePlanes reads back as these planes. Grey levels: white and
// black at the ends, the two greys midway between their bounds (85 and 170 at
// the threshold 383); three colours: white, black, or pure red (yellow).
std::vector<ColorRef> PlanesToColours(const std::vector<BitImage>& planes, const PictureBitsRule& rule, PlaneMode mode);

// PicturePlanes through EncodePlanes, with the picture's mask (maskRule) when
// the layout has one.
Result<EncodedSprite> EncodePicturePlanes(const PixelSurface& picture, const ResolvedOptions& options,
                                          const PictureBitsRule& rule, PlaneMode mode,
                                          const MaskRule* maskRule = nullptr);

}  // namespace bitloom
