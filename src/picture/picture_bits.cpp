#include "picture_bits.h"

#include <algorithm>
#include <vector>

#include "canvas_composition.h"

namespace bitloom {
namespace {

constexpr int kBayer4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

int Level(ColorRef c) { return static_cast<int>((c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF)); }

}  // namespace

void ApplyPictureBits(PixelSurface& picture, int width, int height, const PictureBitsRule& rule) {
    const int w = std::clamp(width, 0, picture.Width());
    const int h = std::clamp(height, 0, picture.Height());
    const int t = rule.threshold;
    if (rule.dither == Dither::None || rule.dither == Dither::Bayer4) {
        for (int y = 0; y < h; ++y) {
            ColorRef* row = picture.Row(y);
            for (int x = 0; x < w; ++x) {
                const int level = Level(row[x]);
                const bool dark = rule.dither == Dither::None ? level < t
                                                              : 32 * level < 765 * (2 * kBayer4[y % 4][x % 4] + 1);
                row[x] = dark ? kBlack : kWhite;
            }
        }
        return;
    }
    // Error received by the pixels of three rows: y, y + 1, y + 2 (rolling).
    std::vector<int> error(static_cast<size_t>(w) * 3, 0);
    auto add = [&](int x, int y, int dy, int amount) {
        if (x < 0 || x >= w || y + dy >= h) return;
        error[static_cast<size_t>((y + dy) % 3) * w + x] += amount;
    };
    for (int y = 0; y < h; ++y) {
        ColorRef* row = picture.Row(y);
        int* received = &error[static_cast<size_t>(y % 3) * w];
        for (int x = 0; x < w; ++x) {
            const int v = Level(row[x]) + received[x];
            const bool dark = v < t;
            const int e = v - (dark ? 0 : 765);
            row[x] = dark ? kBlack : kWhite;
            if (rule.dither == Dither::FloydSteinberg) {
                add(x + 1, y, 0, e * 7 / 16);
                add(x - 1, y, 1, e * 3 / 16);
                add(x, y, 1, e * 5 / 16);
                add(x + 1, y, 1, e * 1 / 16);
            } else {
                const int share = e / 8;
                add(x + 1, y, 0, share);
                add(x + 2, y, 0, share);
                add(x - 1, y, 1, share);
                add(x, y, 1, share);
                add(x + 1, y, 1, share);
                add(x, y, 2, share);
            }
        }
        std::fill(received, received + w, 0);  // this row's slot serves row y + 3 next
    }
}

}  // namespace bitloom
