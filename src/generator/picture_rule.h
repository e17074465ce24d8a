#pragma once
// How picture pixels become dark or light before the composition: a
// threshold on R + G + B, or a dithering that spreads each decision's error.
namespace bitloom {

enum class Dither { None, FloydSteinberg, Atkinson, Bayer4 };

struct PictureBitsRule {
    int threshold = 383;  // dark when R + G + B (0..765) is below it; 383 is the window's rule
    Dither dither = Dither::None;
    bool operator==(const PictureBitsRule&) const = default;
};

// How the picture meets the sprite's size: as it is, cropped at the right and
// bottom (the default), scaled into it keeping its proportions, or stretched
// to fill it.
enum class FitMode { None, Keep, Stretch };

// The picture made to the sprite's size before it becomes black and white.
// The default changes nothing.
struct PictureFit {
    FitMode mode = FitMode::None;
    bool centre = false;   // placed in the middle of the sprite, not at its top-left corner
    int background = -1;   // 0xRRGGBB under transparent pixels and where the picture leaves
                           // the sprite uncovered; -1: white, as transparency always reads
    bool Any() const { return mode != FitMode::None || centre || background >= 0; }
    bool operator==(const PictureFit&) const = default;
};

}  // namespace bitloom
