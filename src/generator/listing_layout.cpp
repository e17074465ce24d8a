#include "listing_layout.h"

#include <cstring>

#include "target_output.h"

namespace bitloom {

size_t LinesBound(size_t size, const ByteTexts& texts, std::string_view prefix, const LineStyle& style) {
    // Each element may start a line and end one, with a comma before the end.
    return size * (texts.longest + prefix.size() + style.lineEnd.size() + 1) + style.lineEnd.size() + 1;
}

void AppendLines(std::string& out, const uint8_t* data, size_t size, int32_t rowLength, const ByteTexts& texts,
                 std::string_view prefix, double wrap, const LineStyle& style) {
    if (size == 0) return;
    // A line ends after wrapAt elements only when the wrap value is a whole
    // number of 1 or more; a count never reaches any other value.
    int64_t wrapAt = -1;
    if (wrap >= 1 && wrap < 9.0e15 && wrap == static_cast<double>(static_cast<int64_t>(wrap)))
        wrapAt = static_cast<int64_t>(wrap);
    const size_t start = out.size();
    // Written through a pointer into room made once; 16 characters of slack
    // let every element be copied whole.
    out.resize(start + LinesBound(size, texts, prefix, style) + 16);
    char* const begin = out.data();
    char* p = begin + start;
    const size_t lineEndSize = style.lineEnd.size();
    // A prefix and a line end of up to 16 characters are copied as 16 whole
    // ones (the slack takes the rest): no call per line.
    const bool shortPieces = prefix.size() <= 16 && lineEndSize <= 16;
    char prefixChars[16] = {}, lineEnd[16] = {};
    if (shortPieces) {
        std::memcpy(prefixChars, prefix.data(), prefix.size());
        std::memcpy(lineEnd, style.lineEnd.data(), lineEndSize);
    }
    auto put = [shortPieces](char* to, const char* shortChars, std::string_view piece) {
        if (shortPieces)
            std::memcpy(to, shortChars, 16);
        else
            std::memcpy(to, piece.data(), piece.size());
    };
    int32_t rowCount = 0;
    // Wider than a 16-bit count: a compressed listing with a wrap value that
    // never matches can put more than 32,767 elements on one line.
    int64_t lineCount = 0;
    for (size_t i = 0; i < size; ++i) {
        if (lineCount == 0 && !prefix.empty()) {
            put(p, prefixChars, prefix);
            p += prefix.size();
        }
        const ByteTexts::Text& text = texts.texts[data[i]];
        std::memcpy(p, text.chars, 16);
        p += text.size;
        ++rowCount;
        ++lineCount;
        if (rowCount == rowLength) {
            rowCount = 0;
            lineCount = 0;
        }
        if (lineCount == wrapAt) lineCount = 0;
        if (lineCount > 0) {
            *p++ = ',';
        } else {
            if (style.commaAfterEach) *p++ = ',';
            put(p, lineEnd, style.lineEnd);
            p += lineEndSize;
        }
    }
    if (style.endLastLine && p[-1] == ',') {
        if (!style.commaAfterEach) --p;
        put(p, lineEnd, style.lineEnd);
        p += lineEndSize;
    }
    out.resize(static_cast<size_t>(p - begin));
}

std::string LayoutLines(const ByteString& data, int32_t rowLength, Notation notation, std::string_view prefix,
                        double wrap, const LineStyle& style) {
    std::string listing;
    AppendLines(listing, data.data(), data.size(), rowLength, ByteTextsOf(notation), prefix, wrap, style);
    return listing;
}

std::string LayoutListing(const ByteString& data, const ResolvedOptions& options) {
    EncodedSprite held;
    held.cells.Add(data);
    RelayoutHeld(held, options);
    return WriteText(held, options, {});
}

std::string DataSizeCaption(std::size_t bytes) {
    return "Data Size: " + std::to_string(bytes) + " bytes";
}

}  // namespace bitloom
