#pragma once
// A picture of bits, row by row from the top-left: 1 dark, 0 light.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace bitloom {

struct BitImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bits;  // width * height, row by row

    BitImage() = default;
    BitImage(int w, int h, uint8_t fill = 0) : width(w), height(h), bits(static_cast<size_t>(w) * h, fill) {}
    uint8_t At(int x, int y) const { return bits[static_cast<size_t>(y) * width + x]; }
    void Set(int x, int y, uint8_t bit) { bits[static_cast<size_t>(y) * width + x] = bit; }
    bool operator==(const BitImage&) const = default;
};

}  // namespace bitloom
