#pragma once
// A PNG reader for the common case, non-interlaced pictures of a sensible
// size, with libdeflate's inflate (several times faster than zlib's).
// Anything it does not take returns nullopt, and the caller falls back to
// libpng, which also gives the error messages.
#include <optional>
#include <string>
#include <string_view>

#include "pixel_surface.h"

namespace bitloom {

std::optional<PixelSurface> DecodePngFast(std::string_view bytes, int maxRows);

}  // namespace bitloom
