#pragma once
// The ASCII-art comment beside each packed row, for readers of the data in
// source: each row's bytes drawn as the layout places their pixels, '#' for
// a 1 bit and '.' for a 0; and the way back (the comments dropped).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "layout_options.h"
#include "listing_layout.h"

namespace bitloom {

// The comment start of a text format ("; " listing, "// " C, "# " MicroPython),
// or empty where no comment fits (data bytes, X BitMap).
std::string_view CommentMarker(TextFormat format);

// The pixel rows that one packed row of count bytes holds: one for
// horizontal packing, one per byte for vertical strips, eight for pages.
// parts above 1: the bytes take turns among that many parts (sprite and mask,
// or each plane and the mask), drawn side by side (two spaces apart).
std::vector<std::string> RowArt(const uint8_t* bytes, size_t count, const LayoutOptions& layout, int parts);

// LayoutLines row by row with each row's art: after the row's first line
// when the art is one line, else as comment lines before the row.
std::string LayoutLinesWithArt(std::span<const uint8_t> data, int32_t rowLength, Notation notation, std::string_view prefix,
                               double wrap, const LineStyle& style, const LayoutOptions& layout, int parts);

// The text without the art: comment lines that hold only art are dropped,
// art after a line's data is cut off.
std::string StripCommentArt(std::string_view text, std::string_view marker);

}  // namespace bitloom
