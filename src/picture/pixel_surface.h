#pragma once
// An off-screen image of COLORREF pixels (0x00BBGGRR), origin top-left, y down,
// with the few drawing operations the preview and the import need.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "bit_rule.h"

namespace bitloom {

// A colour with straight alpha (0 transparent .. 255 opaque) composited onto
// white, so that a transparent background reads as light.
inline ColorRef CompositeOnWhite(int red, int green, int blue, int alpha) {
    auto over = [alpha](int c) { return static_cast<ColorRef>((c * alpha + 255 * (255 - alpha) + 127) / 255); };
    return over(red) | (over(green) << 8) | (over(blue) << 16);
}

enum class RasterOp : uint32_t { SRCCOPY = 0x00CC0020u, NOTSRCCOPY = 0x00330008u };

// Eager: every pixel is stored from the start. Lazy: pixels are stored only
// once drawn on (the top-left box holding every drawing so far); the rest
// reads as the back colour, so a large surface costs nothing until used.
enum class Storage { Eager, Lazy };

class PixelSurface {
public:
    // A surface of width x height pixels (negative sizes count as 0), all in backColour.
    PixelSurface(int width = 0, int height = 0, ColorRef backColour = 0x00FFFFFF, Storage storage = Storage::Eager);

    int Width() const { return width_; }
    int Height() const { return height_; }

    // New size, every pixel the back colour.
    void Resize(int width, int height);
    // The pixels of FillBox's box take the back colour.
    void ClearBox(int x1, int y1, int x2, int y2);
    // Every pixel with x1 <= x <= x2 and y1 <= y <= y2; parts outside are skipped.
    void FillBox(int x1, int y1, int x2, int y2, ColorRef colour);
    // The pixel's colour; CLR_INVALID outside the surface.
    ColorRef GetPixel(int x, int y) const {
        if (static_cast<unsigned>(x) < static_cast<unsigned>(heldWidth_) &&
            static_cast<unsigned>(y) < static_cast<unsigned>(heldHeight_))
            return pixels_[static_cast<size_t>(y) * heldWidth_ + x];
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return CLR_INVALID;
        return backColour_;  // never drawn on
    }
    // The pixel takes the colour (top byte dropped); outside does nothing.
    void SetPixelV(int x, int y, ColorRef colour) {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
        Hold(x + 1, y + 1);
        pixels_[static_cast<size_t>(y) * heldWidth_ + x] = colour & 0x00FFFFFFu;
    }
    // Copies width x height pixels from source (srcX, srcY) to (x, y), clipped
    // to both surfaces: destination pixels whose source lies outside it are left
    // unchanged. NOTSRCCOPY writes the bitwise inverse of each colour.
    void BitBlt(int x, int y, int width, int height, const PixelSurface& source, int srcX, int srcY,
                RasterOp op);

    // The stored pixels, rows of HeldWidth() (all of an eager surface's).
    const std::vector<ColorRef>& Pixels() const { return pixels_; }

    // The straight alpha a decoder found (0 transparent .. 255 opaque), kept
    // beside the colours (which stay composited onto white). Kept only once
    // some pixel is not opaque: HasAlpha() false means every pixel is opaque.
    // Resize drops it; the drawing operations neither read nor change it.
    bool HasAlpha() const { return !alpha_.empty(); }
    uint8_t Alpha(int x, int y) const {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
        return alpha_.empty() ? 255 : alpha_[static_cast<size_t>(y) * width_ + x];
    }
    void NoteAlpha(int x, int y, uint8_t alpha) {
        if (x < 0 || y < 0 || x >= width_ || y >= height_ || (alpha == 255 && alpha_.empty())) return;
        if (alpha_.empty()) alpha_.assign(static_cast<size_t>(width_) * height_, 255);
        alpha_[static_cast<size_t>(y) * width_ + x] = alpha;
    }
    int HeldWidth() const { return heldWidth_; }
    int HeldHeight() const { return heldHeight_; }
    // Direct access to row y (0 <= y < Height()) for bulk writers such as decoders.
    // Unlike SetPixelV it keeps the top byte: writers must store 0x00BBGGRR values.
    ColorRef* Row(int y) {
        Hold(width_, y + 1);
        return pixels_.data() + static_cast<size_t>(y) * heldWidth_;
    }

private:
    // Stores at least the top-left width x height pixels.
    void Hold(int width, int height) {
        if (width > heldWidth_ || height > heldHeight_) Grow(width, height);
    }
    void Grow(int width, int height);

    int width_ = 0;
    int height_ = 0;
    ColorRef backColour_;
    Storage storage_;
    int heldWidth_ = 0;  // the stored box, in rows of heldWidth_ pixels
    int heldHeight_ = 0;
    std::vector<ColorRef> pixels_;
    std::vector<uint8_t> alpha_;  // empty, or one per pixel
};

}  // namespace bitloom
