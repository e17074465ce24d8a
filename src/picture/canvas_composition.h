#pragma once
// The canvas: the sprite drawn in its padding colour, the picture copied in
// (inverted or not). The generator reads its bits from here only.
#include <climits>

#include "generator.h"
#include "pixel_surface.h"

namespace bitloom {

inline constexpr ColorRef kPreviewBackColour = 0x00C0FFC0;  // light green, reads as light
inline constexpr ColorRef kWhite = 0x00FFFFFF;
inline constexpr ColorRef kBlack = 0x00000000;
// The window's canvas covers the largest padded sprite, so typed sizes beyond
// the window still read what the composition drew.
inline constexpr int kCanvasWidth = 1000;
inline constexpr int kCanvasHeight = 999;

inline ColorRef PaddingColour(Padding padding) { return padding == Padding::White ? kWhite : kBlack; }
inline RasterOp InvertOp(Inversion inversion) {
    return inversion == Inversion::None ? RasterOp::SRCCOPY : RasterOp::NOTSRCCOPY;
}

// Clears the canvas, fills the padded sprite area (paddedWidth x height) in the
// padding colour and copies width x height pixels of the buffer over it.
// drawnWidth x drawnHeight: the top-left part that earlier compositions may
// have drawn on (the rest still holds the back colour); only that is cleared.
void ComposeCanvas(PixelSurface& canvas, const PixelSurface& buffer, int paddedWidth, int height, int width,
                   Padding padding, Inversion inversion, int drawnWidth = INT_MAX, int drawnHeight = INT_MAX);

}  // namespace bitloom
