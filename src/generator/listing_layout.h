#pragma once
// Listing layout: row prefix, comma-separated elements, CR LF line ends at
// every picture row end and after every whole wrap value of elements.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "element_text.h"
#include "bit_rule.h"
#include "byte_string.h"
#include "resolved_options.h"

namespace bitloom {

// How lines end and what follows each element; the defaults are the window's.
struct LineStyle {
    std::string_view lineEnd = "\r\n";
    bool commaAfterEach = false;  // every element followed by "," (C arrays)
    bool endLastLine = false;     // end the last line even when its row is short
};

// Lays out data in rows of rowLength elements: each line starts with prefix,
// and ends at a row's end and after every wrap elements when wrap is a whole
// number of 1 or more. Unless style.endLastLine, a last row shorter than
// rowLength ends on "," with no line end.
std::string LayoutLines(const ByteString& data, int32_t rowLength, Notation notation, std::string_view prefix,
                        double wrap, const LineStyle& style = {});
// The same appended to out, for size bytes at data, with the notation's table.
void AppendLines(std::string& out, const uint8_t* data, size_t size, int32_t rowLength, const ByteTexts& texts,
                 std::string_view prefix, double wrap, const LineStyle& style = {});
// The most characters AppendLines may add for size bytes.
size_t LinesBound(size_t size, const ByteTexts& texts, std::string_view prefix, const LineStyle& style);

// Lays out data with the options as they are now, as the window's generation
// does (the encoder's relayout step). Works on bytes read at another size
// too: then the last element may be followed by ",".
std::string LayoutListing(const ByteString& data, const ResolvedOptions& options);

// "Data Size: N bytes", always plural.
std::string DataSizeCaption(std::size_t bytes);

}  // namespace bitloom
