#pragma once
// The converter's reverse pipeline: a listing (or data bytes) made with known
// options back into the picture it encodes.
#include <string>
#include <string_view>

#include "convert_options.h"
#include "result.h"

namespace bitloom {

// The sprite that the input encodes, as a PNG file (with a mask: transparent
// where the mask is, as the PNG's alpha); or why the input cannot
// be read (without its name), or the PNG not written.
// With --tilemap: the tiles, then the map (text: after them, under its own
// name; binary: mapInput, the --tilemap-file's bytes) placing them.
Result<std::string> ReverseToPng(const ConvertOptions& options, std::string_view input, std::string_view mapInput = {});

}  // namespace bitloom
