#include "picture_planes.h"

#include <algorithm>
#include <optional>

namespace bitloom {
namespace {

constexpr int kBayer4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

int Red(ColorRef c) { return static_cast<int>(c & 0xFF); }
int Green(ColorRef c) { return static_cast<int>((c >> 8) & 0xFF); }
int Blue(ColorRef c) { return static_cast<int>((c >> 16) & 0xFF); }

// Row y's first width pixels as R + G + B sums (765, white, outside the
// picture): straight from the stored pixels, the rest as GetPixel reads it.
void RowSums(const PixelSurface& picture, int y, int width, int* sums) {
    const int inside = y < picture.Height() ? std::min(width, picture.Width()) : 0;
    const int held = y < picture.HeldHeight() ? std::min(inside, picture.HeldWidth()) : 0;
    const ColorRef* row = held > 0 ? picture.Pixels().data() + static_cast<size_t>(y) * picture.HeldWidth() : nullptr;
    int x = 0;
    for (; x < held; ++x) sums[x] = Red(row[x]) + Green(row[x]) + Blue(row[x]);
    for (; x < inside; ++x) {
        const ColorRef c = picture.GetPixel(x, y);
        sums[x] = Red(c) + Green(c) + Blue(c);
    }
    for (; x < width; ++x) sums[x] = 765;
}

// Darkness 0 (white) to 3 (black) of every pixel, row by row, handed to
// put(x, y, level).
template <class Put>
void GreyLevels(const PixelSurface& picture, int width, int height, const PictureBitsRule& rule, Put&& put) {
    const int t = rule.threshold;
    auto lightness = [t](int v) { return int{v >= t - 255} + int{v >= t} + int{v >= t + 255}; };
    std::vector<int> sums(static_cast<size_t>(width));
    const bool diffuse = rule.dither == Dither::FloydSteinberg || rule.dither == Dither::Atkinson;
    if (!diffuse && rule.dither != Dither::Bayer4) {
        // Each sum's level looked up: 766 sums.
        uint8_t level[766];
        for (int v = 0; v < 766; ++v) level[v] = static_cast<uint8_t>(3 - lightness(v));
        for (int y = 0; y < height; ++y) {
            RowSums(picture, y, width, sums.data());
            for (int x = 0; x < width; ++x) put(x, y, level[sums[static_cast<size_t>(x)]]);
        }
        return;
    }
    std::vector<int> error(static_cast<size_t>(width) * 3, 0);  // rows y, y + 1, y + 2 (rolling)
    auto add = [&](int x, int y, int dy, int amount) {
        if (x < 0 || x >= width || y + dy >= height) return;
        error[static_cast<size_t>((y + dy) % 3) * width + x] += amount;
    };
    for (int y = 0; y < height; ++y) {
        int* received = &error[static_cast<size_t>(y % 3) * width];
        RowSums(picture, y, width, sums.data());
        for (int x = 0; x < width; ++x) {
            int v = sums[static_cast<size_t>(x)];
            if (diffuse) v += received[x];
            // An ordered matrix moves each pixel's thresholds by up to half a step either way.
            const int shift = rule.dither == Dither::Bayer4 ? (2 * kBayer4[y % 4][x % 4] + 1) * 255 / 32 - 128 : 0;
            const int light = lightness(v + shift);
            put(x, y, static_cast<uint8_t>(3 - light));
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
}

}  // namespace

std::vector<BitImage> PicturePlanes(const PixelSurface& picture, const ResolvedOptions& options,
                                    const PictureBitsRule& rule, PlaneMode mode) {
    const int width = options.size.width, height = options.size.height;
    std::vector<BitImage> planes(2, BitImage(width, height));
    // Inversion flips every plane's bits.
    const uint8_t flip = options.inversion == Inversion::Inverted ? 1 : 0;
    uint8_t* const low = planes[0].bits.data();
    uint8_t* const high = planes[1].bits.data();
    if (mode == PlaneMode::Grey4 || mode == PlaneMode::Gb2bpp) {
        GreyLevels(picture, width, height, rule, [&](int x, int y, uint8_t d) {
            const size_t i = static_cast<size_t>(y) * width + x;
            low[i] = static_cast<uint8_t>((d & 1) ^ flip);
            high[i] = static_cast<uint8_t>((d >> 1) ^ flip);
        });
    } else {
        const int inkGreen = mode == PlaneMode::BlackYellow ? 255 : 0;
        // The nearest of white, black and ink: bit 0 black, bit 1 ink.
        auto nearest = [inkGreen](ColorRef c) {
            auto distance = [c](int r, int g, int b) {
                return (Red(c) - r) * (Red(c) - r) + (Green(c) - g) * (Green(c) - g) + (Blue(c) - b) * (Blue(c) - b);
            };
            const int white = distance(255, 255, 255), black = distance(0, 0, 0), ink = distance(255, inkGreen, 0);
            return static_cast<uint8_t>(int{black < white && black <= ink} | (int{ink < white && ink < black} << 1));
        };
        // Pictures hold runs of one colour: the last colour's answer is kept.
        ColorRef lastColour = 0x00FFFFFF;
        uint8_t lastPlanes = nearest(lastColour);
        std::vector<ColorRef> colours(static_cast<size_t>(width));
        for (int y = 0; y < height; ++y) {
            const int inside = y < picture.Height() ? std::min(width, picture.Width()) : 0;
            const int held = y < picture.HeldHeight() ? std::min(inside, picture.HeldWidth()) : 0;
            if (held > 0)
                std::copy_n(picture.Pixels().data() + static_cast<size_t>(y) * picture.HeldWidth(), held, colours.data());
            for (int x = held; x < inside; ++x) colours[static_cast<size_t>(x)] = picture.GetPixel(x, y);
            std::fill(colours.begin() + inside, colours.end(), ColorRef{0x00FFFFFF});
            uint8_t* const lowRow = low + static_cast<size_t>(y) * width;
            uint8_t* const highRow = high + static_cast<size_t>(y) * width;
            for (int x = 0; x < width; ++x) {
                const ColorRef c = colours[static_cast<size_t>(x)] & 0x00FFFFFFu;
                if (c != lastColour) {
                    lastColour = c;
                    lastPlanes = nearest(c);
                }
                lowRow[x] = static_cast<uint8_t>((lastPlanes & 1) ^ flip);
                highRow[x] = static_cast<uint8_t>((lastPlanes >> 1) ^ flip);
            }
        }
    }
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
