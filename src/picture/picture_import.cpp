#include "picture_import.h"

#include <utility>

namespace bitloom {

void ThresholdPicture(PixelSurface& buffer, int width, int height) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            buffer.SetPixelV(x, y, PixelToBit(buffer.GetPixel(x, y)) ? kBlack : kWhite);
}

ImportSize LoadPicture(PictureBuffer& buffer, PixelSurface picture) {
    buffer.surface = std::move(picture);
    buffer.holdsPicture = true;
    const ImportSize size = ImportLimits(buffer.surface.Width(), buffer.surface.Height());
    ThresholdPicture(buffer.surface, size.width, size.height);
    return size;
}

}  // namespace bitloom
