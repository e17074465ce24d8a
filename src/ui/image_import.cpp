#include "image_import.h"

#include <algorithm>

#include "picture.h"

namespace bitloom {

std::optional<PixelSurface> ImageToSurface(const QImage& image) {
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) return std::nullopt;
    const int width = std::min(image.width(), kCanvasWidth);
    const int height = std::min(image.height(), kCanvasHeight);
    const QImage argb = (width == image.width() && height == image.height() ? image : image.copy(0, 0, width, height))
                            .convertToFormat(QImage::Format_ARGB32);
    if (argb.isNull()) return std::nullopt;
    PixelSurface surface(width, height, kBufferBackColour);
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb p = line[x];
            const int a = qAlpha(p);
            // Onto white: transparent reads as light, as a pasted web picture should.
            auto over = [a](int c) { return (c * a + 255 * (255 - a) + 127) / 255; };
            const ColorRef c = static_cast<ColorRef>(over(qRed(p)) | (over(qGreen(p)) << 8) | (over(qBlue(p)) << 16));
            surface.SetPixelV(x, y, c);
        }
    }
    return surface;
}

}  // namespace bitloom
