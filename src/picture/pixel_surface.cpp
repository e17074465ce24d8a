#include "pixel_surface.h"

#include <algorithm>
#include <cstddef>

namespace bitloom {

PixelSurface::PixelSurface(int width, int height, ColorRef backColour, Storage storage)
    : backColour_(backColour), storage_(storage) {
    Resize(width, height);
}

void PixelSurface::Resize(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    const bool eager = storage_ == Storage::Eager;
    heldWidth_ = eager ? width_ : 0;
    heldHeight_ = eager ? height_ : 0;
    pixels_.assign(static_cast<size_t>(heldWidth_) * heldHeight_, backColour_);
    alpha_.clear();
}

void PixelSurface::Grow(int width, int height) {
    const int newWidth = std::min(std::max(width, heldWidth_), width_);
    const int newHeight = std::min(std::max(height, heldHeight_), height_);
    std::vector<ColorRef> grown(static_cast<size_t>(newWidth) * newHeight, backColour_);
    for (int y = 0; y < heldHeight_; ++y)
        std::copy_n(pixels_.begin() + static_cast<std::ptrdiff_t>(y) * heldWidth_, heldWidth_,
                    grown.begin() + static_cast<std::ptrdiff_t>(y) * newWidth);
    pixels_ = std::move(grown);
    heldWidth_ = newWidth;
    heldHeight_ = newHeight;
}

void PixelSurface::FillBox(int x1, int y1, int x2, int y2, ColorRef colour) {
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, width_ - 1);
    y2 = std::min(y2, height_ - 1);
    if (x2 < x1 || y2 < y1) return;
    Hold(x2 + 1, y2 + 1);
    for (int y = y1; y <= y2; ++y)
        std::fill_n(pixels_.begin() + static_cast<std::ptrdiff_t>(y) * heldWidth_ + x1, x2 - x1 + 1,
                    colour & 0x00FFFFFFu);
}

void PixelSurface::ClearBox(int x1, int y1, int x2, int y2) {
    // What was never stored holds the back colour already.
    FillBox(x1, y1, std::min(x2, heldWidth_ - 1), std::min(y2, heldHeight_ - 1), backColour_);
}

void PixelSurface::BitBlt(int x, int y, int width, int height, const PixelSurface& source, int srcX,
                          int srcY, RasterOp op) {
    // Clip the rectangle so that both its destination and its source lie inside.
    int dx0 = x, dy0 = y, sx0 = srcX, sy0 = srcY;
    int w = width, h = height;
    auto clipStart = [&](int& d, int& s, int& len) {
        int shift = std::max({0, -d, -s});
        d += shift;
        s += shift;
        len -= shift;
    };
    clipStart(dx0, sx0, w);
    clipStart(dy0, sy0, h);
    w = std::min({w, width_ - dx0, source.width_ - sx0});
    h = std::min({h, height_ - dy0, source.height_ - sy0});
    if (w <= 0 || h <= 0) return;
    Hold(dx0 + w, dy0 + h);
    const ColorRef mask = op == RasterOp::NOTSRCCOPY ? 0x00FFFFFFu : 0u;
    for (int row = 0; row < h; ++row) {
        ColorRef* dst = &pixels_[static_cast<size_t>(dy0 + row) * heldWidth_ + dx0];
        if (sy0 + row < source.heldHeight_ && sx0 + w <= source.heldWidth_) {
            const ColorRef* src = &source.pixels_[static_cast<size_t>(sy0 + row) * source.heldWidth_ + sx0];
            for (int i = 0; i < w; ++i) dst[i] = (src[i] ^ mask) & 0x00FFFFFFu;
        } else {  // a lazy source: what it never stored reads as its back colour
            for (int i = 0; i < w; ++i) dst[i] = (source.GetPixel(sx0 + i, sy0 + row) ^ mask) & 0x00FFFFFFu;
        }
    }
}

}  // namespace bitloom
