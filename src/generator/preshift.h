#pragma once
// Pre-shifted copies, for software sprites drawn at any pixel offset by
// byte moves: each cell as several copies, each shifted one pixel further.
#include <cstdint>
#include <optional>
#include <vector>

#include "bit_image.h"

namespace bitloom {

// copies (1 or more) copies of cell, each width + copies - 1 pixels wide:
// copy k holds the cell shifted right by k pixels, the other columns blank.
std::vector<BitImage> ShiftedCopies(const BitImage& cell, int copies, uint8_t blank);
// The inverse: the cell (width pixels wide) that copies were made from, or
// nullopt when they are not its shifted copies (copies.size() of them).
std::optional<BitImage> UnshiftCopies(const std::vector<BitImage>& copies, int width, uint8_t blank);

}  // namespace bitloom
