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

int Lightness(int v, int threshold) {
    return int{v >= threshold - 255} + int{v >= threshold} + int{v >= threshold + 255};
}

// Darkness 0 (white) to 3 (black) of every pixel, row by row, handed to
// put(x, y, level).
template <class Put>
void GreyLevels(const PixelSurface& picture, int width, int height, const PictureBitsRule& rule, Put&& put) {
    const int t = rule.threshold;
    auto lightness = [t](int v) { return Lightness(v, t); };
    std::vector<int> sums(static_cast<size_t>(width));
    const bool diffuse = rule.dither == Dither::FloydSteinberg || rule.dither == Dither::Atkinson;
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

PlaneCoder::PlaneCoder(const PictureBitsRule& rule, PlaneMode mode)
    : grey_(mode == PlaneMode::Grey4 || mode == PlaneMode::Gb2bpp), inkGreen_(mode == PlaneMode::BlackYellow ? 255 : 0) {
    for (int v = 0; v < 766; ++v) level_[v] = static_cast<uint8_t>(3 - Lightness(v, rule.threshold));
    lastCode_ = Nearest(last_);
}

uint8_t PlaneCoder::Nearest(ColorRef c) const {
    auto distance = [c](int r, int g, int b) {
        return (Red(c) - r) * (Red(c) - r) + (Green(c) - g) * (Green(c) - g) + (Blue(c) - b) * (Blue(c) - b);
    };
    const int white = distance(255, 255, 255), black = distance(0, 0, 0), ink = distance(255, inkGreen_, 0);
    return static_cast<uint8_t>(int{black < white && black <= ink} | (int{ink < white && ink < black} << 1));
}

void PlaneCoder::operator()(const ColorRef* colours, uint8_t* out, int count) {
    if (grey_) {
        for (int x = 0; x < count; ++x) out[x] = level_[Red(colours[x]) + Green(colours[x]) + Blue(colours[x])];
        return;
    }
    // Pictures hold runs of one colour: the last colour's code is kept.
    for (int x = 0; x < count; ++x) {
        const ColorRef c = colours[x] & 0x00FFFFFFu;
        if (c != last_) {
            last_ = c;
            lastCode_ = Nearest(c);
        }
        out[x] = lastCode_;
    }
}

bool PlanesPerPixel(const PictureBitsRule& rule, PlaneMode mode) {
    return rule.dither == Dither::None || (mode != PlaneMode::Grey4 && mode != PlaneMode::Gb2bpp);
}

namespace {

// Planes of width x height from each pixel's code (bit 0 plane 0, bit 1
// plane 1), code(y, codes) filling a row; inversion flips every bit.
template <class RowCodes>
std::vector<BitImage> PlanesFromCodes(int width, int height, const ResolvedOptions& options, RowCodes&& rowCodes) {
    std::vector<BitImage> planes(2, BitImage(width, height));
    const uint8_t flip = options.inversion == Inversion::Inverted ? 1 : 0;
    std::vector<uint8_t> codes(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        rowCodes(y, codes.data());
        uint8_t* const low = planes[0].bits.data() + static_cast<size_t>(y) * width;
        uint8_t* const high = planes[1].bits.data() + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            low[x] = static_cast<uint8_t>((codes[static_cast<size_t>(x)] & 1) ^ flip);
            high[x] = static_cast<uint8_t>((codes[static_cast<size_t>(x)] >> 1) ^ flip);
        }
    }
    return planes;
}

}  // namespace

std::vector<BitImage> PicturePlanes(const PixelSurface& picture, const ResolvedOptions& options,
                                    const PictureBitsRule& rule, PlaneMode mode) {
    const int width = options.size.width, height = options.size.height;
    if (PlanesPerPixel(rule, mode)) {
        PlaneCoder coder(rule, mode);
        std::vector<ColorRef> colours(static_cast<size_t>(width));
        return PlanesFromCodes(width, height, options, [&](int y, uint8_t* codes) {
            // The stored pixels, the rest as GetPixel reads it, white outside the picture.
            const int inside = y < picture.Height() ? std::min(width, picture.Width()) : 0;
            const int held = y < picture.HeldHeight() ? std::min(inside, picture.HeldWidth()) : 0;
            if (held > 0)
                std::copy_n(picture.Pixels().data() + static_cast<size_t>(y) * picture.HeldWidth(), held, colours.data());
            for (int x = held; x < inside; ++x) colours[static_cast<size_t>(x)] = picture.GetPixel(x, y);
            std::fill(colours.begin() + inside, colours.end(), ColorRef{0x00FFFFFF});
            coder(colours.data(), codes, width);
        });
    }
    // Dithered grey levels: each pixel's level depends on its neighbours'.
    std::vector<BitImage> planes(2, BitImage(width, height));
    const uint8_t flip = options.inversion == Inversion::Inverted ? 1 : 0;
    uint8_t* const low = planes[0].bits.data();
    uint8_t* const high = planes[1].bits.data();
    GreyLevels(picture, width, height, rule, [&](int x, int y, uint8_t d) {
        const size_t i = static_cast<size_t>(y) * width + x;
        low[i] = static_cast<uint8_t>((d & 1) ^ flip);
        high[i] = static_cast<uint8_t>((d >> 1) ^ flip);
    });
    return planes;
}

Result<EncodedSprite> EncodeCodedPlanes(const BitImage& codes, const ResolvedOptions& options,
                                        const PictureBitsRule& rule, PlaneMode mode) {
    PlaneCoder coder(rule, mode);
    const ColorRef white = 0x00FFFFFF;
    uint8_t whiteCode = 0;
    coder(&white, &whiteCode, 1);
    const int width = options.size.width;
    std::vector<BitImage> planes = PlanesFromCodes(width, options.size.height, options, [&](int y, uint8_t* row) {
        const int inside = y < codes.height ? std::min(width, codes.width) : 0;
        if (inside > 0) std::copy_n(codes.bits.data() + static_cast<size_t>(y) * codes.width, inside, row);
        std::fill(row + inside, row + width, whiteCode);
    });
    return EncodePlanes(planes, PlanesByRow(mode), options, nullptr);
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
