#pragma once
// Picture files for the converter: PNG, BMP, GIF, JPEG and PBM/PGM/PPM in,
// PNG out. Decoded pictures come as COLORREF surfaces, transparency
// composited onto white, limited to the part that can reach the canvas.
#include <string>
#include <variant>
#include <vector>

#include "pixel_surface.h"

namespace bitloom {

// Decodes a picture from its file bytes; the error text says why it failed.
std::variant<PixelSurface, std::string> DecodePicture(const std::string& bytes);

// A black-and-white PNG of width x height from bits (1 dark), row by row.
std::string EncodeBitsAsPng(const std::vector<uint8_t>& bits, int width, int height);

}  // namespace bitloom
