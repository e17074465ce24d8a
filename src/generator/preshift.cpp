#include "preshift.h"

namespace bitloom {

std::vector<BitImage> ShiftedCopies(const BitImage& cell, int copies, uint8_t blank) {
    std::vector<BitImage> out;
    out.reserve(static_cast<size_t>(copies));
    for (int k = 0; k < copies; ++k) {
        BitImage copy(cell.width + copies - 1, cell.height, blank);
        for (int y = 0; y < cell.height; ++y)
            for (int x = 0; x < cell.width; ++x) copy.Set(x + k, y, cell.At(x, y));
        out.push_back(std::move(copy));
    }
    return out;
}

std::optional<BitImage> UnshiftCopies(const std::vector<BitImage>& copies, int width, uint8_t blank) {
    if (copies.empty()) return std::nullopt;
    const BitImage& first = copies.front();
    BitImage cell(width, first.height);
    for (int y = 0; y < first.height; ++y)
        for (int x = 0; x < width; ++x) cell.Set(x, y, first.At(x, y));
    if (ShiftedCopies(cell, static_cast<int>(copies.size()), blank) != copies) return std::nullopt;
    return cell;
}

}  // namespace bitloom
