#pragma once
// Picture files for the converter: PNG, BMP, GIF, JPEG and PBM/PGM/PPM in,
// PNG out. Decoded pictures come as COLORREF surfaces, transparency
// composited onto white, limited to the part that can reach the canvas.
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "pixel_surface.h"

namespace bitloom {

// The most bytes one input may hold: with a decoder's own buffers, what one
// input can make the program take stays within 256 MB.
inline constexpr size_t kMaxInputBytes = 240u << 20;

// Whether a file's first bytes (up to 16) are those of a format DecodePicture reads.
bool LooksLikePicture(std::string_view head);

// Decodes a picture from its file bytes; the error text says why it failed.
// Rows from maxRows on can never reach the sprite, so a decoder may skip them
// (the surface is then only that high).
std::variant<PixelSurface, std::string> DecodePicture(std::string_view bytes, int maxRows = 1 << 30);

// PNG through libpng alone: what DecodePicture falls back to when the fast
// path does not take a file. Both must agree on every file.
std::variant<PixelSurface, std::string> DecodePngLibpng(std::string_view bytes, int maxRows = 1 << 30);

// A black-and-white PNG of width x height from bits (1 dark), row by row.
std::string EncodeBitsAsPng(const std::vector<uint8_t>& bits, int width, int height);

}  // namespace bitloom
