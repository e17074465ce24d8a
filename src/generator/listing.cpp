/*
 * Turns bytes into listing text, with a prefix on each line, commas between elements and line
 * breaks at row ends and wrap points. LayoutListing gets the row length from RowLength and the
 * prefix from ExpandRowPrefix, then makes one pass over the data.
 */
#include "listing.h"

#include <array>

#include "byte_to_text.h"
#include "numeric_reading.h"

namespace bitloom {

std::string ExpandRowPrefix(std::string_view prefix) {
    std::string out;
    out.reserve(prefix.size());
    for (std::size_t i = 0; i < prefix.size();) {
        // compare stops at the end of the prefix, so a trailing "<t" is copied unchanged.
        if (prefix.compare(i, 3, "<t>") == 0) {
            out.push_back('\t');
            i += 3;
        } else {
            out.push_back(prefix[i++]);
        }
    }
    return out;
}

int32_t RowLength(const OutputOptions& options, std::size_t dataSize, int paddedWidth, int height) {
    // Compressed data has no picture rows to break at, so the row ends only with the data.
    if (options.rle == 1) return static_cast<int32_t>(dataSize);
    if (options.byteOrder == 0) return paddedWidth / 8;
    return height;
}

std::string LayoutListing(const ByteString& data, const OutputOptions& options, int paddedWidth,
                          int height) {
    const int32_t rowLength = RowLength(options, data.size(), paddedWidth, height);
    const std::string prefix = ExpandRowPrefix(options.rowPrefix);
    const double wrap = ReadNumber(options.wrapText);

    // Options cannot change during one layout, so each byte's text is made once.
    std::array<std::string, 256> texts;
    std::size_t longest = 0;
    for (int v = 0; v < 256; ++v) {
        texts[v] = ByteToText(static_cast<int16_t>(v), options.radix, options.notation);
        if (texts[v].size() > longest) longest = texts[v].size();
    }

    std::string listing;
    // Room for the worst case, where every element has its own prefix and line end.
    listing.reserve(data.size() * (longest + 1) + (data.size() + 1) * (prefix.size() + 2));
    int32_t rowCount = 0;
    // Wider than a 16-bit count: a compressed listing with a wrap value that
    // never matches can put more than 32,767 elements on one line.
    int64_t lineCount = 0;
    for (uint8_t byte : data) {
        if (lineCount == 0) listing += prefix;
        listing += texts[byte];
        AddTo(rowCount, 1);
        AddTo(lineCount, 1);
        if (rowCount == rowLength) {
            rowCount = 0;
            lineCount = 0;
        }
        // Wrapping leaves rowCount alone, so the row still ends on time: with rows of 8 and a wrap
        // of 3, lines hold 3, 3 and 2 elements. A wrap of 0 or 2.5 adds no breaks.
        if (wrap == static_cast<double>(lineCount)) lineCount = 0;
        if (lineCount > 0)
            listing += ',';
        else
            listing += "\r\n";
    }
    return listing;
}

std::string DataSizeCaption(std::size_t bytes) {
    return "Data Size: " + std::to_string(bytes) + " bytes";
}

}  // namespace bitloom
