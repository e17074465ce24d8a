#pragma once
// Canvas composition and import thresholding as plain functions over surfaces.
#include "generator.h"
#include "pixel_surface.h"

namespace bitloom {

inline constexpr ColorRef kPreviewBackColour = 0x00C0FFC0;  // light green, reads as light
inline constexpr ColorRef kBufferBackColour = 0x00808080;
inline constexpr ColorRef kWhite = 0x00FFFFFF;
inline constexpr ColorRef kBlack = 0x00000000;
inline constexpr int kImportMaxWidth = 240;
inline constexpr int kImportMaxHeight = 128;
// The canvas covers the largest padded sprite, so typed sizes beyond the
// window still read what the composition drew.
inline constexpr int kCanvasWidth = 1000;
inline constexpr int kCanvasHeight = 999;

// The picture buffer: the last imported picture, thresholded in its top-left part.
struct PictureBuffer {
    PixelSurface surface{0, 0, kBufferBackColour};
    bool holdsPicture = false;
};

// Padding index 0 is white, any other black.
inline ColorRef PaddingColour(int paddingIndex) { return paddingIndex == 0 ? kWhite : kBlack; }
// Invert index 0 copies unchanged, any other inverted.
inline RasterOp InvertOp(int invertIndex) {
    return invertIndex == 0 ? RasterOp::SRCCOPY : RasterOp::NOTSRCCOPY;
}

// Clears the canvas, fills the padded sprite area (paddedWidth x height) in the
// padding colour and copies width x height pixels of the buffer over it.
void ComposeCanvas(PixelSurface& canvas, const PixelSurface& buffer, int paddedWidth, int height,
                   int width, int paddingIndex, int invertIndex);

struct ImportSize {
    int width;
    int height;
};

// The sprite size an import takes from a picture: at most 240 x 128.
inline ImportSize ImportLimits(int pictureWidth, int pictureHeight) {
    return {pictureWidth > kImportMaxWidth ? kImportMaxWidth : pictureWidth,
            pictureHeight > kImportMaxHeight ? kImportMaxHeight : pictureHeight};
}

// A colour with straight alpha (0 transparent .. 255 opaque) composited onto
// white, so that a transparent background reads as light.
inline ColorRef CompositeOnWhite(int red, int green, int blue, int alpha) {
    auto over = [alpha](int c) { return static_cast<ColorRef>((c * alpha + 255 * (255 - alpha) + 127) / 255); };
    return over(red) | (over(green) << 8) | (over(blue) << 16);
}

// What a paste followed by a composition and a generation does, without
// windows: the picture is limited and thresholded like an import, the size
// texts (empty: the import's size) are read like the size fields, and the
// canvas is composed and read with the options.
GenerationResult ConvertPicture(PixelSurface picture, OutputOptions options, PackingState& state);

// Makes the top-left width x height pixels pure black (dark) or white (light).
void ThresholdPicture(PixelSurface& buffer, int width, int height);

// An import into the picture buffer: the picture replaces the buffer's, its
// top-left part within the limits is thresholded, and that size is returned.
ImportSize LoadPicture(PictureBuffer& buffer, PixelSurface picture);

}  // namespace bitloom
