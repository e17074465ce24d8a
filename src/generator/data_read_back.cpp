// Reading back: data written with known options (a listing, C, X BitMap,
// MicroPython or bytes) back into the sprite it encodes.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <optional>

#include "codecs.h"
#include "comment_art.h"
#include "element_text.h"
#include "frame_limits.h"
#include "listing_layout.h"
#include "mask_plane.h"
#include "output_parts.h"
#include "preshift.h"
#include "rle.h"
#include "target_output.h"

namespace bitloom {
namespace {

// A line that FormatEquate(format, name, some value) gives.
bool IsEquateLine(std::string_view line, std::string_view format, std::string_view name) {
    // The format is split into the text before the name, between name and value, and after the
    // value. If these are empty, " EQU " and empty, the name ship_WIDTH leaves "16" of the line
    // "ship_WIDTH EQU 16". A format that cannot be split matches no line.
    const auto parts = SplitEquate(format);
    if (!parts) return false;
    const std::string head = parts->before + std::string(name) + parts->between;
    // The length is tested first, so that the start and the end cannot overlap in a short line and
    // the length of the value below cannot wrap below zero.
    if (line.size() < head.size() + parts->after.size() || line.substr(0, head.size()) != head ||
        line.substr(line.size() - parts->after.size()) != parts->after)
        return false;
    std::string_view value = line.substr(head.size(), line.size() - head.size() - parts->after.size());
    // One minus sign may lead the number, but a sign with no digits after it is refused.
    if (!value.empty() && value.front() == '-') value.remove_prefix(1);
    if (value.empty()) return false;
    for (char c : value)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// A label line that WriteListing writes for name.
bool IsLabelLine(std::string_view line, const ResolvedOptions& options, const std::string& name) {
    // Only a mask stored as its own array has labels and a size of its own; in other layouts a
    // line such as "ship_mask:" does not count as a label.
    const bool maskArray = options.layout.mask && options.layout.maskInterleave == MaskInterleave::None;
    for (const std::string& base : {name, name + "_mask"}) {
        if (base != name && !maskArray) break;
        if (line == base + ":") return true;
        // Numbered labels: for the base ship, "ship_12:" leaves k = "12". The line must be at
        // least three characters longer than the base, for the underscore, one digit and the
        // colon, so "ship_:" is no label.
        if (line.size() > base.size() + 2 && line.substr(0, base.size() + 1) == base + "_" && line.back() == ':') {
            const std::string_view k = line.substr(base.size() + 1, line.size() - base.size() - 2);
            bool digits = !k.empty();
            for (char c : k) digits = digits && std::isdigit(static_cast<unsigned char>(c));
            if (digits) return true;
        }
    }
    for (const char* suffix : {"_WIDTH", "_HEIGHT", "_CELLS", "_SIZE"})
        if (IsEquateLine(line, options.layout.equate, name + suffix)) return true;
    if (maskArray && IsEquateLine(line, options.layout.equate, name + "_mask_SIZE")) return true;
    return false;
}

// The names of the byte arrays a C text defines (lines "... NAME[N] ... = {";
// tables of pointers, "*const", are not byte arrays).
std::vector<std::string> CArrayNames(std::string_view text) {
    // Each "= {" is traced back to the start of its line, and the name is read backwards from the
    // first bracket there: "const uint8_t ship[32] = {" gives ship.
    std::vector<std::string> names;
    for (size_t at = text.find("= {"); at != std::string_view::npos; at = text.find("= {", at + 3)) {
        const size_t lineStart = text.rfind('\n', at) == std::string_view::npos ? 0 : text.rfind('\n', at) + 1;
        const std::string_view head = text.substr(lineStart, at - lineStart);
        const size_t bracket = head.find('[');
        if (head.find('*') != std::string_view::npos || bracket == std::string_view::npos) continue;
        size_t nameStart = bracket;
        // The cast matters: isalnum is undefined for negative values, which a plain char may hold
        // for bytes above 127.
        while (nameStart > 0 && (std::isalnum(static_cast<unsigned char>(head[nameStart - 1])) || head[nameStart - 1] == '_'))
            --nameStart;
        names.emplace_back(head.substr(nameStart, bracket - nameStart));
    }
    return names;
}

}  // namespace

// Decodes one frame together with its mask and hands on the sprite's bits alone, so a mask that
// cannot be read still fails the call.
Result<BitImage> DecodeSprite(std::string_view input, const ResolvedOptions& options,
                                                 const std::string& name) {
    Result<DecodedSprite> decoded = DecodeSpriteAndMask(input, options, name);
    if (!decoded) return decoded.error();
    return std::move(decoded->bits);
}

namespace {

// The body of the C array that begins at the first "= {" from at: its lines
// between that line and "};", and where it ends; nullopt when there is none.
std::optional<std::pair<std::string_view, size_t>> CArrayBody(std::string_view input, size_t at) {
    // The closing line is sought from the newline that ends the opening line, so an array with no
    // lines in between gives an empty body instead of running on to a later "};".
    const size_t open = input.find("= {", at);
    const size_t start = open == std::string_view::npos ? input.size() : input.find('\n', open);
    const size_t close = start == std::string_view::npos ? std::string_view::npos : input.find("\n};", start);
    if (open == std::string_view::npos || start == std::string_view::npos || close == std::string_view::npos)
        return std::nullopt;
    // The length takes in the newline before "};", so the bodies of two arrays can be joined
    // without their lines running together. The position returned lies just after "};", where the
    // search for the next array can go on.
    return std::make_pair(input.substr(start + 1, close - start), close + 3);
}

}  // namespace

// Gives the bytes in stored order, still compressed, aligned and with any size header; cells and
// frames are left to DecodeBytes. The input view is narrowed in steps: first the art is stripped,
// then C text is cut down to its array bodies, then the lines are parsed.
Result<ByteString> ReadDataBytes(std::string_view input, const ResolvedOptions& options, const std::string& name) {
    const LayoutOptions& layout = options.layout;
    const bool maskArray = layout.mask && layout.maskInterleave == MaskInterleave::None;
    // Input is pointed at this string, and later at cBodies, so both are declared outside the
    // blocks that fill them and must live until the parse is done.
    std::string stripped;
    if (layout.commentArt && !CommentMarker(layout.format).empty()) {
        stripped = StripCommentArt(input, CommentMarker(layout.format));
        input = stripped;
    }
    ByteString bytes;
    if (layout.format == TextFormat::Binary) {
        bytes.assign(input.begin(), input.end());
    } else {
        DataLineRules rules;
        std::string cBodies;
        if (layout.format == TextFormat::C) {
            // The data is the first array's body (and the mask's array after
            // it): guard, defines and tables around them are not.
            rules.commaAfterEach = true;
            const auto body = CArrayBody(input, 0);
            if (!body) return Error{"no C array (a line ending in '= {' and a line '};') in the input"};
            // Several inputs' header holds one array each (tables of pointers
            // aside, and a mask's own array after its sprite's): one picture is read back.
            const std::vector<std::string> arrays = CArrayNames(input);
            // Two arrays are accepted only when the mask is stored apart and the second is named
            // after the first, as ship and ship_mask. Going past this number means at least two
            // names, so arrays[1] exists in the message below.
            const size_t expected = maskArray && arrays.size() >= 2 && arrays[1] == arrays[0] + "_mask" ? 2 : 1;
            if (arrays.size() > expected)
                return Error{"the C holds " + std::to_string(arrays.size()) + " arrays ('" + QuoteExcerpt(arrays[0]) +
                             "', '" + QuoteExcerpt(arrays[1]) + "'" + (arrays.size() > 2 ? ", ..." : "") +
                             "), the output of several inputs; --reverse reads one picture's output"};
            cBodies = std::string(body->first);
            // The mask's lines are appended after the sprite's, which is the order DecodeBytes
            // reads: all sprite cells, then all mask cells.
            if (maskArray) {
                const auto maskBody = CArrayBody(input, body->second);
                if (!maskBody) return Error{"no mask array after the C array (--mask-interleave none)"};
                cBodies += std::string(maskBody->first);
            }
            input = cBodies;
        } else if (!name.empty()) {
            // Labels and equates can be told from data only by the sprite's name; with an empty
            // name no such rule is set.
            rules.isOtherLine = [&](std::string_view line) { return IsLabelLine(line, options, name); };
        }
        Result<ByteString> parsed = ParseDataLines(input, options.notation, options.rowPrefix, rules);
        if (!parsed) return parsed.error();
        bytes = std::move(*parsed);
    }
    return bytes;
}

namespace {

// The bytes read back as frames of the sprite's cells (frames 0: as many
// whole frames as the data holds), the frames stacked top to bottom; each
// cell holds planeCount planes (in turn by packed row when byRow).
Result<DecodedSprite> DecodeBytes(const ByteString& bytes, const ResolvedOptions& options, int frames, int planeCount,
                                  bool byRow) {
    // The work goes in stages: compute the sizes from the options, settle the number of frames,
    // cut the bytes into cells in stored order, sort each cell's bytes by plane and mask, then
    // rebuild pictures from them. Decoding fails unless the cells use up the data exactly.
    const Result<CellShape> shaped = ShapeOf(options.size.width, options.size.height, options);
    if (!shaped) return shaped.error();
    const CellShape& shape = *shaped;
    const LayoutOptions& layout = options.layout;
    const bool maskArray = layout.mask && layout.maskInterleave == MaskInterleave::None;
    const bool interleaved = layout.mask && !maskArray;

    const int copies = std::max(layout.preshift, 1);
    // Each stored copy is wide enough for the largest shift: an 8-pixel cell with 8 copies is
    // shifted by up to 7, so each copy is 15 pixels wide.
    const int copyWidth = shape.width + copies - 1;
    const int frameCells = shape.count * copies;
    const size_t packed = PackedSize(copyWidth, shape.height, layout.byteOrder);
    const size_t planeParts = static_cast<size_t>(std::max(planeCount, 1));
    // An interleaved mask counts as one more part of the cell: two planes of 32 bytes with such a
    // mask make 96 bytes. A separate mask array is added to the frame's size below instead, with
    // alignment of its own.
    const size_t combined = (interleaved ? planeParts + 1 : planeParts) * packed;
    const size_t header = layout.sizeHeader ? 2 : 0;
    const size_t frameBytes =
        static_cast<size_t>(frameCells) * (combined + AlignmentPadding(combined, layout.align)) +
        (maskArray ? static_cast<size_t>(frameCells) * (packed + AlignmentPadding(packed, layout.align)) : 0);
    if (frames == 0) {
        // Compressed frames have no fixed size: refused before this is reached.
        if (bytes.size() <= header || (bytes.size() - header) % frameBytes != 0)
            return Error{"the data holds " + std::to_string(bytes.size()) + " bytes, not whole frames of " +
                         std::to_string(frameBytes) + " bytes each" + (header ? " after a 2-byte size header" : "")};
        // The frames read back keep the limits of frames read forward.
        const size_t count = (bytes.size() - header) / frameBytes;
        // Checked while the count is still a size_t, before it is narrowed to int below.
        if (count > static_cast<size_t>(kMaxFrames))
            return Error{"the data holds " + std::to_string(count) + " frames of " + std::to_string(frameBytes) +
                         " bytes, more than the " + std::to_string(kMaxFrames) + " frames this program reads"};
        const long long framePixels = static_cast<long long>(options.size.width) * options.size.height;
        if (static_cast<long long>(count) * framePixels > kMaxFramePixelsKept)
            return Error{"the frames read back would take more than " + std::to_string(kMaxFramePixelsKept / 1'000'000) +
                         " million pixels (" + std::to_string(count) + " frames of " + options.size.widthText + " x " +
                         options.size.heightText + "), more than this program reads"};
        frames = static_cast<int>(count);
    }
    const int cellCount = frameCells * frames;
    const size_t needed = header + static_cast<size_t>(frames) * frameBytes;
    // Shared by the cases where the amount of data is wrong: a header cut short, data that ends
    // before its last cell, and bytes left over. The number it names is the uncompressed size.
    auto sizeError = [&] {
        return Error{"the data holds " + std::to_string(bytes.size()) + " bytes; a " + options.size.widthText + " x " +
               options.size.heightText + " sprite needs " +
               (options.compression != Compression::None ? "data that decodes to " : "") + std::to_string(needed)};
    };
    size_t pos = 0;
    if (layout.sizeHeader) {
        if (bytes.size() < 2) return sizeError();
        // The header describes one stored cell, not the whole sprite, and its width includes the
        // extra columns for shifting: 15 for an 8-pixel cell with 8 copies.
        if (bytes[0] != copyWidth || bytes[1] != shape.height)
            return Error{"the size header says " + Dimensions(bytes[0], bytes[1]) + "; the options give " +
                         Dimensions(copyWidth, shape.height)};
        pos = 2;
    }
    // One cell's bytes of the given size, decompressed, alignment skipped.
    auto takeCell = [&](int k, size_t size, ByteString& cell) -> std::optional<Error> {
        if (options.compression != Compression::None && options.compression != Compression::Rle) {
            const Codec codec = options.compression == Compression::GbaLz77 ? Codec::GbaLz77
                                : options.compression == Compression::GbaRle ? Codec::GbaRle
                                                                             : Codec::Lz4Block;
            // Data that stops between two cells is reported as a wrong size; a stream that is
            // there but does not decode is reported as damaged, with its cell number.
            if (pos >= bytes.size()) return sizeError();
            cell.clear();
            if (!DecompressAt(codec, bytes, pos, size, cell))
                return Error{"cell " + std::to_string(k) + ": the compressed stream is damaged or does not decode to its " +
                             std::to_string(size) + " bytes"};
            return std::nullopt;
        }
        // Run-length items carry no cell size, so the wanted size is what ends a cell. The buffer
        // is empty at each call: the sprite loop makes a new one per cell, and the mask slots have
        // not been filled yet.
        if (options.compression == Compression::Rle) {
            // An item may not run past the cell.
            switch (RleDecodeUpTo(bytes, pos, size, cell)) {
                case RleStop::Filled: return std::nullopt;
                case RleStop::StreamEnd: return sizeError();
                case RleStop::Truncated: return Error{"the compressed data ends inside a run item"};
                case RleStop::Overrun:
                    return Error{"cell " + std::to_string(k) + ": a run item goes past the cell's " +
                                 std::to_string(size) + " bytes"};
            }
        }
        // Only uncompressed cells have alignment bytes to skip. They are counted in take and must
        // be present, even after the last cell, but are not copied into the cell.
        const size_t take = size + AlignmentPadding(size, layout.align);
        if (bytes.size() - pos < take) return sizeError();
        cell.assign(bytes.begin() + static_cast<std::ptrdiff_t>(pos), bytes.begin() + static_cast<std::ptrdiff_t>(pos + size));
        pos += take;
        return std::nullopt;
    };
    const int32_t rowLength = CellRowLength(layout.byteOrder, copyWidth, shape.height);
    const size_t row = static_cast<size_t>(std::max<int32_t>(rowLength, 1));
    // Indexed by plane, then by k, which counts stored copies across all frames. With 4 cells of 8
    // copies a frame has 32, so frame 1, cell 2, copy 3 is at 32 + 16 + 3 = 51; rebuildFrame uses
    // the same sum.
    std::vector<std::vector<ByteString>> planeBytes(planeParts, std::vector<ByteString>(static_cast<size_t>(cellCount)));
    std::vector<ByteString> maskBytes;
    if (layout.mask) maskBytes.resize(static_cast<size_t>(cellCount));
    for (int k = 0; k < cellCount; ++k) {
        ByteString cell;
        if (auto error = takeCell(k, combined, cell)) return *error;
        std::vector<ByteString> parts;
        // Here the mask's interleaving sets the unit for the planes too, and byRow plays no part.
        // With two planes and a mask in turn by byte, bytes 0, 1 and 2 belong to plane 0, plane 1
        // and the mask, and byte 3 to plane 0 again.
        if (interleaved && layout.maskInterleave != MaskInterleave::Cell) {
            // A byte (packed row) of each plane in turn, then the mask's.
            parts = SplitParts(cell, planeParts + 1, layout.maskInterleave == MaskInterleave::Byte ? 1 : row);
            maskBytes[static_cast<size_t>(k)] = std::move(parts.back());
            parts.pop_back();
        } else {
            if (interleaved) {
                // The mask follows all the planes of its cell. It is copied out before the erase,
                // which removes those bytes and makes planesEnd invalid; what remains is planes
                // only, as the split below expects.
                const auto planesEnd = cell.begin() + static_cast<std::ptrdiff_t>(planeParts * packed);
                maskBytes[static_cast<size_t>(k)].assign(planesEnd, cell.end());
                cell.erase(planesEnd, cell.end());
            }
            parts = SplitParts(cell, planeParts, byRow ? row : packed);
        }
        for (size_t p = 0; p < planeParts; ++p) planeBytes[p][static_cast<size_t>(k)] = std::move(parts[p]);
    }
    // A separate mask array starts only after the sprite cells of every frame, so this loop must
    // run second and go on from the same pos. In other layouts it does nothing.
    for (int k = 0; maskArray && k < cellCount; ++k)
        if (auto error = takeCell(k, packed, maskBytes[static_cast<size_t>(k)])) return *error;
    // Leftover bytes are an error: they mean that the options do not describe this data.
    if (pos != bytes.size()) return sizeError();

    const uint8_t paddingBit = options.padding == Padding::Black ? 1 : 0;
    // The cells back from their copies, then put together and turned back.
    auto rebuildFrame = [&](std::vector<ByteString>& cellBytes, bool isMask, int frame) -> Result<BitImage> {
        std::vector<BitImage> cells;
        for (int k = 0; k < shape.count; ++k) {
            std::vector<BitImage> copyImages;
            for (int c = 0; c < copies; ++c) {
                ByteString& data = cellBytes[static_cast<size_t>(frame * frameCells + k * copies + c)];
                // A mask stored with 1 for transparent is inverted before unpacking, so the rest
                // of the code sees a single meaning of its bits. This changes the bytes in place,
                // so a mask cell must be rebuilt only once.
                if (isMask && layout.maskOneTransparent)
                    for (uint8_t& b : data) b = static_cast<uint8_t>(~b);
                copyImages.push_back(UnpackCell(data, copyWidth, shape.height, layout.byteOrder, layout.bitOrder));
            }
            if (copies == 1) {
                cells.push_back(std::move(copyImages.front()));
                continue;
            }
            // The shifted copies hold the same cell, so they serve as a check as well: copies that
            // do not agree with the first one fail here. The mask is always compared with 0 as its
            // padding, whatever the sprite's padding is.
            std::optional<BitImage> cell = UnshiftCopies(copyImages, shape.width, isMask ? 0 : paddingBit);
            if (!cell)
                return Error{std::string(isMask ? "the mask of cell " : "cell ") + std::to_string(k) +
                             ": its copies are not the first one shifted by 1 to " + std::to_string(copies - 1) +
                             " pixels (--preshift " + std::to_string(copies) + ")"};
            cells.push_back(std::move(*cell));
        }
        // The cells are joined before the rotation and flip are undone, since the cell grid
        // belongs to the transformed picture. The second argument is the number of cells across: a
        // transformed width of 32 with 16-pixel cells gives 2.
        const BitImage transformed = JoinCells(cells, shape.transformedWidth / shape.width);
        return UntransformBits(transformed, layout.rotation, layout.flip);
    };
    auto rebuild = [&](std::vector<ByteString>& cellBytes, bool isMask) -> Result<BitImage> {
        BitImage stacked;
        if (frames > 1) stacked.bits.reserve(static_cast<size_t>(frames) * options.size.width * options.size.height);
        for (int frame = 0; frame < frames; ++frame) {
            Result<BitImage> one = rebuildFrame(cellBytes, isMask, frame);
            // The frame number is put before the message only when there are several frames to
            // tell apart.
            if (!one) return frames == 1 ? one.error() : Error{"frame " + std::to_string(frame) + ": " + one.error().message};
            if (frames == 1) return one;
            stacked.width = one->width;
            // Appending the bits stacks the frames downwards because all frames have the same
            // width; only the height grows.
            stacked.bits.insert(stacked.bits.end(), one->bits.begin(), one->bits.end());
            stacked.height += one->height;
        }
        return stacked;
    };
    DecodedSprite decoded;
    for (size_t p = 0; p < planeParts; ++p) {
        Result<BitImage> plane = rebuild(planeBytes[p], false);
        if (!plane) return plane.error();
        // The list of planes is filled only when there are several, while bits holds plane 0 in
        // either case. The copy must come before the move on the next line, which empties plane.
        if (planeCount > 1) decoded.planes.push_back(*plane);
        if (p == 0) decoded.bits = std::move(*plane);
    }
    if (layout.mask) {
        Result<BitImage> mask = rebuild(maskBytes, true);
        if (!mask) return mask.error();
        decoded.mask = std::move(*mask);
    }
    return decoded;
}

}  // namespace

// Expects exactly one frame of one plane, so data with a second frame ends in the size error.
Result<DecodedSprite> DecodeSpriteAndMask(std::string_view input, const ResolvedOptions& options,
                                          const std::string& name) {
    Result<ByteString> bytes = ReadDataBytes(input, options, name);
    if (!bytes) return bytes.error();
    return DecodeBytes(*bytes, options, 1, 1, false);
}

// Passing 0 frames makes DecodeBytes work out the count from the data's length, which only
// uncompressed data allows.
Result<DecodedSprite> DecodeFramesAndMasks(std::string_view input, const ResolvedOptions& options,
                                           const std::string& name) {
    Result<ByteString> bytes = ReadDataBytes(input, options, name);
    if (!bytes) return bytes.error();
    return DecodeBytes(*bytes, options, 0, 1, false);
}

// The planes of each cell are read in turn by packed row with byRow, else one whole plane after
// another. With frames set the number of frames comes from the data, under the same limits as in
// DecodeFramesAndMasks; otherwise there must be exactly one.
Result<DecodedSprite> DecodePlanesAndMask(std::string_view input, const ResolvedOptions& options,
                                          const std::string& name, int planeCount, bool byRow, bool frames) {
    Result<ByteString> bytes = ReadDataBytes(input, options, name);
    if (!bytes) return bytes.error();
    return DecodeBytes(*bytes, options, frames ? 0 : 1, planeCount, byRow);
}

}  // namespace bitloom
