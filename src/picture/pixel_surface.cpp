#include "pixel_surface.h"

#include <algorithm>
#include <cstddef>

namespace bitloom {

PixelSurface::PixelSurface(int width, int height, ColorRef backColour) : backColour_(backColour) {
    Resize(width, height);
}

void PixelSurface::Resize(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    pixels_.assign(static_cast<size_t>(width_) * height_, backColour_);
    alpha_.clear();
}

void PixelSurface::FillBox(int x1, int y1, int x2, int y2, ColorRef colour) {
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, width_ - 1);
    y2 = std::min(y2, height_ - 1);
    for (int y = y1; y <= y2; ++y)
        std::fill_n(pixels_.begin() + static_cast<std::ptrdiff_t>(y) * width_ + x1, std::max(x2 - x1 + 1, 0),
                    colour & 0x00FFFFFFu);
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
    const ColorRef mask = op == RasterOp::NOTSRCCOPY ? 0x00FFFFFFu : 0u;
    for (int row = 0; row < h; ++row) {
        const ColorRef* src = &source.pixels_[static_cast<size_t>(sy0 + row) * source.width_ + sx0];
        ColorRef* dst = &pixels_[static_cast<size_t>(dy0 + row) * width_ + dx0];
        for (int i = 0; i < w; ++i) dst[i] = (src[i] ^ mask) & 0x00FFFFFFu;
    }
}

}  // namespace bitloom
