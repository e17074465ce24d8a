#include "image_import.h"

#include <algorithm>

#include "picture_import.h"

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
            surface.SetPixelV(x, y, CompositeOnWhite(qRed(p), qGreen(p), qBlue(p), qAlpha(p)));
        }
    }
    return surface;
}

}  // namespace bitloom
