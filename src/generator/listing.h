#pragma once
// Listing layout: row prefix, comma-separated elements, CR LF line ends at
// every picture row end and after every whole wrap value of elements.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "output_options.h"
#include "pic_data.h"

namespace bitloom {

// Every exact, case-sensitive "<t>" becomes one TAB.
std::string ExpandRowPrefix(std::string_view prefix);

// Elements in one picture row: the whole data with compression, else a pixel
// row's bytes (horizontal) or a strip's bytes (vertical).
int32_t RowLength(const OutputOptions& options, std::size_t dataSize, int paddedWidth, int height);

// Lays out data with the options as they are now. Works on bytes read at
// another size too: then the last element may be followed by ",".
std::string LayoutListing(const ByteString& data, const OutputOptions& options, int paddedWidth,
                          int height);

// "Data Size: N bytes", always plural.
std::string DataSizeCaption(std::size_t bytes);

}  // namespace bitloom
