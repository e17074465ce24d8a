#pragma once
// The converter's reverse pipeline: a listing (or data bytes) made with known
// options back into the picture it encodes.
#include <string>
#include <string_view>

#include "convert_options.h"

namespace bitloom {

struct ReverseOutcome {
    std::string png;    // the sprite that the input encodes, as a PNG file
    std::string error;  // when not empty: why the input cannot be read (without its name)
};

ReverseOutcome ReverseToPng(const ConvertOptions& options, std::string_view input);

}  // namespace bitloom
