#include "picture_mask.h"

namespace bitloom {

BitImage MaskFromPicture(const PixelSurface& picture, int width, int height, const MaskRule& rule) {
    BitImage mask(width, height, 0);
    for (int y = 0; y < height && y < picture.Height(); ++y)
        for (int x = 0; x < width && x < picture.Width(); ++x) {
            const bool opaque = picture.Alpha(x, y) >= 128 && !(rule.key && picture.GetPixel(x, y) == *rule.key);
            mask.Set(x, y, opaque ? 1 : 0);
        }
    return mask;
}

}  // namespace bitloom
