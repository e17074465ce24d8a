#pragma once
// The reverse of the layout and the packing: reads a listing made with known
// options back into data bytes, and unpacks bytes into pixel bits.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "output_options.h"
#include "pic_data.h"

namespace bitloom {

struct ListingError {
    int line = 0;          // 1-based line number
    std::string element;   // the text that did not parse (may be the whole line)
    std::string reason;
};

// Every element must be exactly the text that ByteToText gives for some byte
// under the options' radix and notation, and every line must begin with the
// expanded row prefix. Accepts CR LF or LF line ends and a trailing ",".
std::variant<ByteString, ListingError> ParseListing(std::string_view text, const OutputOptions& options);

// The bits of paddedWidth x height pixels, row by row, 1 for dark; the inverse
// of the scan. Empty when the data does not hold exactly that many bytes.
std::vector<uint8_t> UnpackBits(const ByteString& data, int paddedWidth, int height, ByteOrder order);

}  // namespace bitloom
