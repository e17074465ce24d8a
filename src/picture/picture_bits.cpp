#include "picture_bits.h"

#include <algorithm>
#include <vector>

#include "canvas_composition.h"

namespace bitloom {
namespace {

constexpr int kBayer4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

inline int Level(ColorRef c) { return static_cast<int>((c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF)); }

// One row of Floyd-Steinberg. received[x] holds what row y's pixel x got
// from the row above; it is overwritten, a pixel behind, with what row y + 1's
// pixel gets (received[-1] is padding). The shares to the right and below are
// carried in registers: every pixel below is written once, no slot read twice.
// Shares round toward zero (e * 7 / 16, not a shift): the bits depend on it.
void FloydSteinbergRow(const ColorRef* colours, uint8_t* out, int width, int threshold, int* received) {
    int right = 0;     // to x, from x - 1
    int belowLeft = 0;  // to x - 1 below, from x - 2 and x - 1
    int below = 0;     // to x below, from x - 1
    for (int x = 0; x < width; ++x) {
        const int v = Level(colours[x]) + received[x] + right;
        const bool dark = v < threshold;
        const int e = dark ? v : v - 765;
        out[x] = dark;
        right = e * 7 / 16;
        received[x - 1] = belowLeft + e * 3 / 16;
        belowLeft = below + e * 5 / 16;
        below = e / 16;
    }
    received[width - 1] = belowLeft;
}

// One row of Atkinson: an eighth of the error to x + 1 and x + 2, to x - 1, x
// and x + 1 below, and to x two rows down. shares[x] holds the row above's
// share at x (owed to the row below this one) and is replaced by this row's.
void AtkinsonRow(const ColorRef* colours, uint8_t* out, int width, int threshold, int* received, int* shares) {
    int right = 0, rightNext = 0;  // to x, and to x + 1, from the pixels before
    int share2 = 0, share1 = 0;    // the shares of x - 2 and x - 1
    for (int x = 0; x < width; ++x) {
        const int v = Level(colours[x]) + received[x] + right;
        const bool dark = v < threshold;
        const int e = dark ? v : v - 765;
        out[x] = dark;
        const int share = e / 8;
        right = rightNext + share;
        rightNext = share;
        received[x - 1] = share2 + share1 + share + shares[x - 1];
        shares[x - 1] = share1;
        share2 = share1;
        share1 = share;
    }
    received[width - 1] = share2 + share1 + shares[width - 1];
    shares[width - 1] = share1;
}

}  // namespace

PictureBitsMap::PictureBitsMap(const PictureBitsRule& rule, int width, int height)
    : rule_(rule), width_(std::max(width, 0)), height_(std::max(height, 0)) {
    if (rule.dither == Dither::FloydSteinberg || rule.dither == Dither::Atkinson)
        received_.assign(static_cast<size_t>(width_) + 3, 0);
    if (rule.dither == Dither::Atkinson) shares_.assign(static_cast<size_t>(width_) + 3, 0);
}

void PictureBitsMap::operator()(const ColorRef* colours, uint8_t* out, int count) {
    const int w = y_ < height_ ? std::clamp(count, 0, width_) : 0;
    const int t = rule_.threshold;
    if (w > 0) {
        switch (rule_.dither) {
        case Dither::None:
            for (int x = 0; x < w; ++x) out[x] = Level(colours[x]) < t;
            break;
        case Dither::Bayer4: {
            const int* m = kBayer4[y_ % 4];
            for (int x = 0; x < w; ++x) out[x] = 32 * Level(colours[x]) < 765 * (2 * m[x % 4] + 1);
            break;
        }
        case Dither::FloydSteinberg:
            FloydSteinbergRow(colours, out, w, t, received_.data() + 1);
            break;
        case Dither::Atkinson:
            AtkinsonRow(colours, out, w, t, received_.data() + 1, shares_.data() + 1);
            break;
        }
    }
    for (int x = w; x < count; ++x) out[x] = static_cast<uint8_t>(PixelToBit(colours[x]));
    ++y_;
}

void ApplyPictureBits(PixelSurface& picture, int width, int height, const PictureBitsRule& rule) {
    const int w = std::clamp(width, 0, picture.Width());
    const int h = std::clamp(height, 0, picture.Height());
    PictureBitsMap map(rule, w, h);
    std::vector<uint8_t> bits(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        ColorRef* row = picture.Row(y);
        map(row, bits.data(), w);
        for (int x = 0; x < w; ++x) row[x] = bits[static_cast<size_t>(x)] ? kBlack : kWhite;
    }
}

}  // namespace bitloom
