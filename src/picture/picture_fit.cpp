#include "picture_fit.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace bitloom {
namespace {

// The source pixels each of count new pixels covers, and how much of each:
// new pixel d spans [d * from, (d + 1) * from) and source pixel s spans
// [s * count, (s + 1) * count), so every new pixel's weights sum to from.
struct Share {
    int source;
    int64_t weight;
};
std::vector<std::vector<Share>> Shares(int from, int count) {
    std::vector<std::vector<Share>> shares(static_cast<size_t>(count));
    for (int d = 0; d < count; ++d) {
        const int64_t begin = int64_t{d} * from, end = begin + from;
        for (int64_t s = begin / count; s < from && s * count < end; ++s) {
            const int64_t weight = std::min(end, (s + 1) * count) - std::max(begin, s * count);
            if (weight > 0) shares[static_cast<size_t>(d)].push_back({static_cast<int>(s), weight});
        }
    }
    return shares;
}

}  // namespace

std::string FitRefusal(int pictureWidth, int pictureHeight, int maxWidth, int maxHeight) {
    if (pictureWidth <= maxWidth && pictureHeight <= maxHeight) return {};
    return "a picture scaled, centred or laid over a background is read whole: at most " + std::to_string(maxWidth) +
           " x " + std::to_string(maxHeight) + " pixels (--fit, --centre, --background)";
}

PixelSurface FitPicture(const PixelSurface& picture, int width, int height, const PictureFit& fit) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    const int pw = picture.Width(), ph = picture.Height();
    // The size the picture is drawn at.
    int dw = pw, dh = ph;
    if (fit.mode == FitMode::Stretch) {
        dw = width;
        dh = height;
    } else if (fit.mode == FitMode::Keep && pw > 0 && ph > 0) {
        if (int64_t{width} * ph <= int64_t{height} * pw) {
            dw = width;
            dh = static_cast<int>(std::max<int64_t>(1, (int64_t{ph} * width + pw / 2) / pw));
        } else {
            dh = height;
            dw = static_cast<int>(std::max<int64_t>(1, (int64_t{pw} * height + ph / 2) / ph));
        }
    }
    const int left = fit.centre ? (width - dw) / 2 : 0, top = fit.centre ? (height - dh) / 2 : 0;
    const int background = fit.background >= 0 ? fit.background : 0xFFFFFF;
    // The background per channel, in the surface's order (red lowest).
    const int back[3] = {(background >> 16) & 0xFF, (background >> 8) & 0xFF, background & 0xFF};

    PixelSurface out(width, height);
    const auto xShares = pw > 0 && ph > 0 ? Shares(pw, dw) : std::vector<std::vector<Share>>();
    const auto yShares = pw > 0 && ph > 0 ? Shares(ph, dh) : std::vector<std::vector<Share>>();
    const int64_t total = int64_t{pw} * ph;
    for (int y = 0; y < height; ++y) {
        ColorRef* row = out.Row(y);
        const int dy = y - top;
        for (int x = 0; x < width; ++x) {
            const int dx = x - left;
            // Premultiplied channels and alpha, summed over the covered pixels.
            int64_t sum[3] = {0, 0, 0}, alphaSum = 0;
            if (dx >= 0 && dy >= 0 && dx < dw && dy < dh && total > 0) {
                for (const Share& sy : yShares[static_cast<size_t>(dy)])
                    for (const Share& sx : xShares[static_cast<size_t>(dx)]) {
                        const int64_t w = sx.weight * sy.weight;
                        const ColorRef c = picture.GetPixel(sx.source, sy.source);
                        const int a = picture.Alpha(sx.source, sy.source);
                        // The surface holds colours laid over white: take the white away again.
                        for (int k = 0; k < 3; ++k)
                            sum[k] += w * std::max(0, static_cast<int>((c >> (8 * k)) & 0xFF) - (255 - a));
                        alphaSum += w * a;
                    }
            }
            const int64_t divisor = total > 0 ? total : 1;
            const int alpha = static_cast<int>((alphaSum + divisor / 2) / divisor);
            ColorRef colour = 0;
            for (int k = 0; k < 3; ++k) {
                const int64_t premultiplied = (sum[k] + divisor / 2) / divisor;
                const int64_t value = premultiplied + (back[k] * (255 - alpha) + 127) / 255;
                colour |= static_cast<ColorRef>(std::min<int64_t>(255, value)) << (8 * k);
            }
            row[x] = colour;
            out.NoteAlpha(x, y, static_cast<uint8_t>(alpha));
        }
    }
    return out;
}

}  // namespace bitloom
