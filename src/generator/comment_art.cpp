/*
 * Draws packed bytes as pictures of '#' and '.' in comments, and takes such comments out again.
 * LayoutLinesWithArt walks the data one packed row at a time, lets LayoutLines write the row's
 * text and RowArt its picture, then joins the two with the marker from CommentMarker. RowArt deals
 * interleaved bytes out to their parts and leaves the drawing to Draw. StripCommentArt knows art
 * only by its marker and its characters, so a change to what Draw or RowArt puts out must be
 * matched in IsArt.
 */
#include "comment_art.h"

#include <algorithm>

#include "target_layout.h"

namespace bitloom {
namespace {

// i counts pixels in drawing order, 0 to 7. With MsbFirst pixel 0 is bit 7, so 0x80 draws as
// '#.......'; otherwise pixel 0 is bit 0 and it draws as '.......#'.
bool PixelBit(uint8_t byte, int i, BitOrder order) {
    return order == BitOrder::MsbFirst ? (byte >> (7 - i)) & 1 : (byte >> i) & 1;
}

// The rows of one byte run drawn on their own.
std::vector<std::string> Draw(const std::vector<uint8_t>& bytes, const LayoutOptions& layout) {
    std::vector<std::string> rows;
    switch (layout.byteOrder) {
        case ByteOrder::Horizontal: {
            std::string row;
            for (uint8_t b : bytes)
                for (int i = 0; i < 8; ++i) row += PixelBit(b, i, layout.bitOrder) ? '#' : '.';
            rows.push_back(std::move(row));
            break;
        }
        case ByteOrder::AppleHires: {
            std::string row;
            // Seven pixels to a byte, so two bytes give 14 characters; SevenBitOf picks the bit
            // for each.
            for (uint8_t b : bytes)
                for (int i = 0; i < 7; ++i) row += (b >> SevenBitOf(i, layout.bitOrder)) & 1 ? '#' : '.';
            rows.push_back(std::move(row));
            break;
        }
        case ByteOrder::ZxScreen: {
            std::string row;
            for (uint8_t b : bytes)
                for (int i = 0; i < 8; ++i) row += PixelBit(b, i, layout.bitOrder) ? '#' : '.';
            rows.push_back(std::move(row));
            break;
        }
        case ByteOrder::Vertical:
            for (uint8_t b : bytes) {
                std::string row;
                for (int i = 0; i < 8; ++i) row += PixelBit(b, i, layout.bitOrder) ? '#' : '.';
                rows.push_back(std::move(row));
            }
            break;
        case ByteOrder::Page:
            // Each byte is a column of eight pixels here, so bits are the outer loop and bytes the
            // inner one: three bytes give eight rows of three characters.
            for (int i = 0; i < 8; ++i) {
                std::string row;
                for (uint8_t b : bytes) row += PixelBit(b, i, layout.bitOrder) ? '#' : '.';
                rows.push_back(std::move(row));
            }
            break;
    }
    return rows;
}

// The space is allowed for the gap between parts drawn side by side. Empty text is not art, so a
// comment line with nothing after its marker is kept.
bool IsArt(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c == '#' || c == '.' || c == ' '; });
}

}  // namespace

std::string_view CommentMarker(TextFormat format) {
    switch (format) {
        case TextFormat::Listing: return "; ";
        case TextFormat::C: return "// ";
        case TextFormat::MicroPython: return "# ";
        case TextFormat::Binary:
        case TextFormat::Xbm: break;
    }
    return {};
}

std::vector<std::string> RowArt(const uint8_t* bytes, size_t count, const LayoutOptions& layout, int parts) {
    if (parts <= 1) return Draw(std::vector<uint8_t>(bytes, bytes + count), layout);
    const size_t n = static_cast<size_t>(parts);
    std::vector<std::vector<uint8_t>> split(n);
    // Byte i + p goes to part p: with two parts, bytes 0, 2, 4 make the first picture and 1, 3, 5
    // the second. An incomplete last group is not drawn, which keeps the parts equally long, as
    // the indexing of more below needs.
    for (size_t i = 0; i + n <= count; i += n)
        for (size_t p = 0; p < n; ++p) split[p].push_back(bytes[i + p]);
    std::vector<std::string> rows = Draw(split.front(), layout);
    for (size_t p = 1; p < n; ++p) {
        const std::vector<std::string> more = Draw(split[p], layout);
        for (size_t i = 0; i < rows.size(); ++i) rows[i] += "  " + more[i];
    }
    return rows;
}

std::string LayoutLinesWithArt(std::span<const uint8_t> data, int32_t rowLength, Notation notation, std::string_view prefix,
                               double wrap, const LineStyle& style, const LayoutOptions& layout, int parts) {
    const std::string marker(CommentMarker(layout.format));
    // At least 1, or the loop below would never move on.
    const size_t row = static_cast<size_t>(std::max<int32_t>(rowLength, 1));
    std::string text;
    for (size_t at = 0; at < data.size(); at += row) {
        const size_t n = std::min(row, data.size() - at);
        const ByteString bytes(data.begin() + static_cast<std::ptrdiff_t>(at),
                               data.begin() + static_cast<std::ptrdiff_t>(at + n));
        std::string lines = LayoutLines(bytes, rowLength, notation, prefix, wrap, style);
        const std::vector<std::string> art = RowArt(bytes.data(), n, layout, parts);
        if (art.size() == 1) {
            // When the row is wrapped, only its first line carries the art; if the text has no
            // line end, the art goes at its very end.
            const size_t end = lines.find(style.lineEnd);
            lines.insert(end == std::string::npos ? lines.size() : end, " " + marker + art.front());
        } else {
            for (const std::string& line : art) text += marker + line + std::string(style.lineEnd);
        }
        text += lines;
    }
    return text;
}

std::string StripCommentArt(std::string_view text, std::string_view marker) {
    std::string out;
    out.reserve(text.size());
    const std::string trailing = " " + std::string(marker);
    while (!text.empty()) {
        size_t end = text.find('\n');
        end = end == std::string_view::npos ? text.size() : end + 1;
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end);
        std::string_view ending;
        std::string_view content = line;
        if (!content.empty() && content.back() == '\n') content.remove_suffix(1), ending = "\n";
        if (!content.empty() && content.back() == '\r') content.remove_suffix(1), ending = "\r\n";
        // The comparison comes first: once it holds, content is at least as long as the marker, so
        // the second substr cannot go out of range.
        if (content.substr(0, marker.size()) == marker && IsArt(content.substr(marker.size()))) continue;
        // The art is the last thing on its line, hence the search from the end. A comment with
        // other words in it fails IsArt and stays.
        const size_t at = content.rfind(trailing);
        if (at != std::string_view::npos && IsArt(content.substr(at + trailing.size()))) content = content.substr(0, at);
        out += content;
        out += ending;
    }
    return out;
}

}  // namespace bitloom
