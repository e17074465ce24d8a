#include "output_limit.h"

#include <algorithm>

#include "element_text.h"

namespace bitloom {

uint64_t OutputBytesBound(const ResolvedOptions& base, size_t nameLength) {
    const LayoutOptions& options = base.layout;
    const bool turned = options.rotation == Rotation::Quarter || options.rotation == Rotation::ThreeQuarters;
    const uint64_t width = turned ? base.size.height : base.size.width;
    const uint64_t height = turned ? base.size.width : base.size.height;
    const int cellWidth = options.Cells() ? options.cellWidth : static_cast<int>(width);
    const int cellHeight = options.Cells() ? options.cellHeight : static_cast<int>(height);
    // Each cell is written as its shifted copies, each wider by the shift.
    const uint64_t copies = static_cast<uint64_t>(std::max(options.preshift, 1));
    const int copyWidth = cellWidth + static_cast<int>(copies) - 1;
    const uint64_t cells = std::max<uint64_t>(1, (width / cellWidth) * (height / cellHeight)) * copies;
    const uint64_t packed = PackedSize(copyWidth, cellHeight, options.byteOrder);
    const bool rle = base.compression != Compression::None;
    // A run item takes three bytes, so compression at worst triples a cell;
    // the other codecs add at most a flag byte in eight, a header and padding.
    uint64_t cellBytes = rle ? 3 * packed + (base.compression == Compression::Rle ? 0 : 16) : packed;
    const uint64_t align = std::max(options.align, 1);
    cellBytes = (cellBytes + align - 1) / align * align;
    // A mask doubles each cell, aligned with it or on its own.
    const uint64_t planes = options.mask ? 2 : 1;
    cellBytes *= planes;
    const uint64_t data = (options.sizeHeader ? 2 : 0) + cells * cellBytes;
    if (options.format == TextFormat::Binary) return data;
    const uint64_t lineEnd = options.LineEndText().size();
    // Equates or defines, declarations and the closing line.
    const uint64_t fixed = 4 * (options.equate.size() + nameLength + 32) + options.cAttribute.size() + 128 +
                           (options.cImage != CImage::None ? 2 * nameLength + 384 : 0);
    // C: the include guard, a size define and a table line per cell.
    const uint64_t cText = options.format == TextFormat::C ? 4 * (nameLength + 40) + cells * (2 * nameLength + 64) : 0;
    if (options.format == TextFormat::Xbm) return fixed + data * 6 + (data / 12 + 1) * (3 + lineEnd);
    uint64_t element = 0;
    for (int value = 0; value < 256; ++value)
        element = std::max<uint64_t>(element, ByteToText(static_cast<int16_t>(value), base.notation).size());
    // Each row ends a line, and within a row so does every whole wrap of elements.
    const uint64_t rowLength = std::max<uint64_t>(
        1, rle ? cellBytes : static_cast<uint64_t>(CellRowLength(options.byteOrder, copyWidth, cellHeight)));
    const uint64_t perLine =
        base.wrap >= 1 && base.wrap < static_cast<double>(rowLength) ? static_cast<uint64_t>(base.wrap) : rowLength;
    const uint64_t linesPerCell = (cellBytes + rowLength - 1) / rowLength * ((rowLength + perLine - 1) / perLine);
    const uint64_t lines = 1 + cells * linesPerCell;
    const uint64_t labels = planes * cells * (nameLength + 17 + lineEnd);  // one per cell, the mask's too
    // The art: a character per bit, and per row of bytes one line (horizontal),
    // one per byte (vertical) or eight (pages), each with its comment mark.
    uint64_t art = 0;
    if (options.commentArt) {
        const uint64_t rows = cells * ((cellBytes + rowLength - 1) / rowLength);
        const uint64_t perRow = options.byteOrder == ByteOrder::Horizontal ? 1
                                : options.byteOrder == ByteOrder::Page  ? 8
                                                                        : rowLength;
        art = 8 * data + rows * perRow * (8 + lineEnd);
    }
    return fixed + cText + data * (element + 2) + lines * (base.rowPrefix.size() + lineEnd) + labels + art;
}

uint64_t OutputBytesBound(const ResolvedOptions& options, size_t nameLength, uint64_t frames, int planes) {
    // At most 10,000 frames and a few planes of at most 256 MB each: no overflow.
    return OutputBytesBound(options, nameLength) * std::max<uint64_t>(frames, 1) * static_cast<uint64_t>(std::max(planes, 1));
}

std::string OutputTooLarge(const ResolvedOptions& base, uint64_t bound, uint64_t frames, uint64_t earlier) {
    const LayoutOptions& options = base.layout;
    const auto size = [](long long w, long long h) { return std::to_string(w) + "x" + std::to_string(h); };
    std::string given = "--size " + size(base.size.width, base.size.height);
    if (options.Cells()) given += " --cell " + size(options.cellWidth, options.cellHeight);
    if (options.align > 1) given += " --align " + std::to_string(options.align);
    if (options.preshift > 1) given += " --preshift " + std::to_string(options.preshift);
    if (options.mask) given += " --mask";
    if (options.commentArt) given += " --comment-art";
    if (frames > 1) given += " in " + std::to_string(frames) + " frames";
    const auto megabytes = [](uint64_t bytes) { return std::to_string((bytes + (1u << 20) - 1) >> 20); };
    // Rounded down: rounded up, what came before could read as the whole limit.
    const std::string before =
        earlier > 0 ? ", which with the " + std::to_string(earlier >> 20) + " MB counted for the inputs before it is" : ",";
    return given + ": the output could take up to " + megabytes(bound) + " MB" + before + " more than the " +
           std::to_string(kMaxOutputBytes >> 20) +
           " MB one run may write; use larger cells, a smaller --align, --preshift or --size" +
           (frames > 1 ? std::string(", or fewer --frames") : std::string()) +
           (earlier > 0 ? std::string(", or fewer inputs in one run") : std::string());
}

}  // namespace bitloom
