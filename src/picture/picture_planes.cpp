#include "picture_planes.h"

#include <algorithm>
#include <optional>

namespace bitloom {
namespace {

constexpr int kBayer4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

int Red(ColorRef c) { return static_cast<int>(c & 0xFF); }
int Green(ColorRef c) { return static_cast<int>((c >> 8) & 0xFF); }
int Blue(ColorRef c) { return static_cast<int>((c >> 16) & 0xFF); }

// Darkness 0 (white) to 3 (black) of every pixel, row by row.
std::vector<uint8_t> GreyLevels(const PixelSurface& picture, int width, int height, const PictureBitsRule& rule) {
    std::vector<uint8_t> levels(static_cast<size_t>(width) * height, 0);
    const int t = rule.threshold;
    const bool diffuse = rule.dither == Dither::FloydSteinberg || rule.dither == Dither::Atkinson;
    std::vector<int> error(static_cast<size_t>(width) * 3, 0);  // rows y, y + 1, y + 2 (rolling)
    auto add = [&](int x, int y, int dy, int amount) {
        if (x < 0 || x >= width || y + dy >= height) return;
        error[static_cast<size_t>((y + dy) % 3) * width + x] += amount;
    };
    for (int y = 0; y < height; ++y) {
        int* received = &error[static_cast<size_t>(y % 3) * width];
        for (int x = 0; x < width; ++x) {
            const ColorRef c = picture.GetPixel(x, y);
            int v = (x < picture.Width() && y < picture.Height()) ? Red(c) + Green(c) + Blue(c) : 765;
            if (diffuse) v += received[x];
            // An ordered matrix moves each pixel's thresholds by up to half a step either way.
            const int shift = rule.dither == Dither::Bayer4 ? (2 * kBayer4[y % 4][x % 4] + 1) * 255 / 32 - 128 : 0;
            int light = 0;
            for (int bound : {t - 255, t, t + 255}) light += v + shift >= bound;
            levels[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(3 - light);
            if (!diffuse) continue;
            const int e = v - light * 255;
            if (rule.dither == Dither::FloydSteinberg) {
                add(x + 1, y, 0, e * 7 / 16);
                add(x - 1, y, 1, e * 3 / 16);
                add(x, y, 1, e * 5 / 16);
                add(x + 1, y, 1, e * 1 / 16);
            } else {
                for (auto [dx, dy] : {std::pair{1, 0}, {2, 0}, {-1, 1}, {0, 1}, {1, 1}, {0, 2}}) add(x + dx, y, dy, e / 8);
            }
        }
        std::fill(received, received + width, 0);
    }
    return levels;
}

}  // namespace

std::vector<BitImage> PicturePlanes(const PixelSurface& picture, const ResolvedOptions& options,
                                    const PictureBitsRule& rule, PlaneMode mode) {
    const int width = options.size.width, height = options.size.height;
    std::vector<BitImage> planes(2, BitImage(width, height));
    if (mode == PlaneMode::Grey4 || mode == PlaneMode::Gb2bpp) {
        const std::vector<uint8_t> levels = GreyLevels(picture, width, height, rule);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint8_t d = levels[static_cast<size_t>(y) * width + x];
                planes[0].Set(x, y, d & 1);
                planes[1].Set(x, y, d >> 1);
            }
    } else {
        const int inkGreen = mode == PlaneMode::BlackYellow ? 255 : 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const bool inside = x < picture.Width() && y < picture.Height();
                const ColorRef c = inside ? picture.GetPixel(x, y) : 0x00FFFFFF;
                auto distance = [&](int r, int g, int b) {
                    return (Red(c) - r) * (Red(c) - r) + (Green(c) - g) * (Green(c) - g) + (Blue(c) - b) * (Blue(c) - b);
                };
                const int white = distance(255, 255, 255), black = distance(0, 0, 0), ink = distance(255, inkGreen, 0);
                planes[0].Set(x, y, black < white && black <= ink);
                planes[1].Set(x, y, ink < white && ink < black);
            }
    }
    if (options.inversion == Inversion::Inverted)
        for (BitImage& plane : planes)
            for (uint8_t& bit : plane.bits) bit ^= 1;
    return planes;
}

std::vector<ColorRef> PlanesToColours(const std::vector<BitImage>& planes, const PictureBitsRule& rule, PlaneMode mode) {
    const BitImage& low = planes.at(0);
    const BitImage& high = planes.at(1);
    auto grey = [](int sum) {
        const auto g = static_cast<ColorRef>(std::clamp((sum + 1) / 3, 0, 255));
        return g | (g << 8) | (g << 16);
    };
    const int t = rule.threshold;
    // Darkness 0 (white) to 3 (black): the middle of each level's span of R + G + B.
    const ColorRef greys[4] = {0x00FFFFFF, grey(t + 127), grey(t - 128), 0};
    const ColorRef ink = mode == PlaneMode::BlackYellow ? 0x0000FFFF : 0x000000FF;
    std::vector<ColorRef> colours(low.bits.size());
    for (size_t i = 0; i < colours.size(); ++i) {
        if (mode == PlaneMode::Grey4 || mode == PlaneMode::Gb2bpp)
            colours[i] = greys[low.bits[i] | (high.bits[i] << 1)];
        else
            colours[i] = low.bits[i] ? 0 : high.bits[i] ? ink : 0x00FFFFFF;
    }
    return colours;
}

Result<EncodedSprite> EncodePicturePlanes(const PixelSurface& picture, const ResolvedOptions& options,
                                          const PictureBitsRule& rule, PlaneMode mode, const MaskRule* maskRule) {
    std::optional<BitImage> mask;
    if (options.layout.mask && maskRule)
        mask = MaskFromPicture(picture, options.size.width, options.size.height, *maskRule);
    return EncodePlanes(PicturePlanes(picture, options, rule, mode), PlanesByRow(mode), options, mask ? &*mask : nullptr);
}

}  // namespace bitloom
