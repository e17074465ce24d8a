#pragma once
// The converter's output for today's 1-bit displays and consoles: the sprite's
// bits encoded cell by cell (packing, compression, alignment, size header)
// and written as a labelled listing, a C array or an X BitMap; and the way
// back from that output to the bits.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bit_image.h"
#include "listing_read.h"
#include "mask_plane.h"
#include "resolved_options.h"
#include "result.h"
#include "rle.h"
#include "target_layout.h"

namespace bitloom {

// One cell's bytes inside a CellList.
struct CellBytes : std::span<const uint8_t> {
    using std::span<const uint8_t>::span;
    bool operator==(const ByteString& other) const { return std::equal(begin(), end(), other.begin(), other.end()); }
};

// The cells' bytes one after another in one block, and where each ends: a
// sprite of many tiny cells costs no allocation per cell.
class CellList {
public:
    size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    CellBytes operator[](size_t k) const {
        const size_t start = k == 0 ? 0 : ends_[k - 1];
        return {bytes_.data() + start, ends_[k] - start};
    }
    CellBytes front() const { return (*this)[0]; }
    // Every cell's bytes in order.
    const ByteString& Bytes() const { return bytes_; }
    // The block to append the next cell's bytes to; End closes the cell.
    ByteString& Block() { return bytes_; }
    void End() { ends_.push_back(bytes_.size()); }
    void Add(ByteString bytes) {
        if (bytes_.empty()) bytes_ = std::move(bytes);
        else bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
        End();
    }
    void Reserve(size_t cells) { ends_.reserve(cells); }
    // The block taken away, for reuse as storage; the list is left empty.
    ByteString Take() {
        ends_.clear();
        return std::move(bytes_);
    }
    bool operator==(const CellList& other) const { return bytes_ == other.bytes_ && ends_ == other.ends_; }
    // The cells' bytes before compression (for the size report).
    size_t unpacked = 0;
    // The same cells as these, one by one.
    bool operator==(const std::vector<ByteString>& cells) const {
        if (cells.size() != size()) return false;
        for (size_t k = 0; k < size(); ++k)
            if (!((*this)[k] == cells[k])) return false;
        return true;
    }

    class Iterator {
    public:
        Iterator(const CellList* list, size_t k) : list_(list), k_(k) {}
        CellBytes operator*() const { return (*list_)[k_]; }
        Iterator& operator++() {
            ++k_;
            return *this;
        }
        bool operator==(const Iterator&) const = default;

    private:
        const CellList* list_;
        size_t k_;
    };
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size()}; }

private:
    ByteString bytes_;
    std::vector<size_t> ends_;
};

struct EncodedSprite {
    int width = 0;                      // of a cell, or of the sprite after the transform, unpadded
    int height = 0;
    int cellCount = 0;                  // 0 without cells
    ByteString header;                  // the size header, or empty
    CellList cells;                     // each cell packed, compressed and aligned (with its mask when interleaved)
    CellList maskCells;                 // the mask's cells, when they go into an array of their own
    int planes = 1;                     // the planes each cell holds (its mask aside)
    // Bytes laid out again at a size they were not packed at (the window's
    // relayout): a last row shorter than the others ends on "," with no line end.
    bool openEnd = false;

    size_t Size() const;                // every data byte, header, alignment and mask included
    ByteString Bytes() const;           // header, then the cells in order, then the mask's cells
    size_t MainSize() const;            // the bytes of the sprite's array: header and cells
    size_t MaskSize() const;            // the bytes of the mask's own array, 0 without one
};

// The shape of the encoded sprite: one cell, or the whole sprite after the
// transform; the error (a usage error) says what does not fit: a sprite that
// is not a whole number of cells, a dimension a size header cannot hold.
struct CellShape {
    int transformedWidth, transformedHeight;  // the sprite after the transform
    int width, height;                        // one cell
    int count;
};
Result<CellShape> ShapeOf(int spriteWidth, int spriteHeight, const ResolvedOptions& options);

// The steps of the encoder around the packing: the sprite's frame (size of
// a cell's copy, cell count, header), and a packed cell compressed, aligned
// and added.
EncodedSprite StartSprite(const CellShape& shape, const ResolvedOptions& options);
void AddCell(EncodedSprite& sprite, ByteString packed, const ResolvedOptions& options);
// The same for a cell packed in place at the end of cells.Block(), from start.
void EndCell(CellList& cells, size_t start, const ResolvedOptions& options);
// The same for bytes copied in whole as a cell of cells.
template <typename Bytes>
void AppendCell(CellList& cells, const Bytes& bytes, const ResolvedOptions& options) {
    ByteString& block = cells.Block();
    const size_t start = block.size();
    block.insert(block.end(), bytes.begin(), bytes.end());
    EndCell(cells, start, options);
}

// The one encoder, for the window and the converter alike: width x height
// composed pixels, read through readBit(x, y) (0 or 1) for x < sourceWidth
// (the columns that hold padding may be read too), through the layout's
// stages: transform, cells, shifted copies, mask, packing, compression,
// alignment, size header. buffer: storage the packed bytes may reuse (its
// contents are dropped). mask: the mask plane at width x height (1 opaque),
// read when the layout has a mask; nullptr: opaque everywhere.
template <class ReadBit>
Result<EncodedSprite> EncodeBits(int width, int height, int sourceWidth, ReadBit&& readBit,
                                 const ResolvedOptions& options, ByteString buffer = {},
                                 const BitImage* mask = nullptr) {
    const Result<CellShape> shape = ShapeOf(width, height, options);
    if (!shape) return shape.error();
    EncodedSprite encoded = StartSprite(*shape, options);
    const LayoutOptions& layout = options.layout;
    const uint8_t paddingBit = options.padding == Padding::Black ? 1 : 0;
    if (layout.KeepsShape()) {
        // Packed straight from the source, without a copy of its bits.
        ByteString packed = std::move(buffer);
        packed.clear();
        PackBits(packed, readBit, width, height, sourceWidth, layout.byteOrder, layout.bitOrder, paddingBit);
        AddCell(encoded, std::move(packed), options);
        return encoded;
    }
    // Each cell, or each of its shifted copies, packed where it lies straight
    // into the one block of all cells: read from the source itself, or from
    // its turned or mirrored copy. A mask is packed alike beside it.
    const int copies = std::max(layout.preshift, 1);
    const int copyWidth = encoded.width;
    const bool maskArray = layout.mask && layout.maskInterleave == MaskInterleave::None;
    const size_t copyBytes = PackedSize(copyWidth, shape->height, layout.byteOrder);
    const size_t copyCount = static_cast<size_t>(shape->count) * static_cast<size_t>(copies);
    ByteString& block = encoded.cells.Block();
    block = std::move(buffer);
    block.clear();
    block.reserve(copyCount * copyBytes * (layout.mask && !maskArray ? 2 : 1));
    if (maskArray) encoded.maskCells.Block().reserve(copyCount * copyBytes);
    const int32_t rowLength = CellRowLength(layout.byteOrder, copyWidth, shape->height);
    ByteString spriteBytes, maskBytes;
    auto packCells = [&](auto&& read, int columns, auto&& readMask) {
        for (int top = 0; top + shape->height <= shape->transformedHeight; top += shape->height)
            for (int left = 0; left + shape->width <= shape->transformedWidth; left += shape->width)
                for (int shift = 0; shift < copies; ++shift) {
                    // The cell's first fromColumns columns moved right by
                    // shift, blank around them.
                    auto packCopy = [&](ByteString& out, auto&& from, int fromColumns, uint8_t blank) {
                        if (copies == 1) {
                            PackBits(out, [&from, left, top](int x, int y) { return from(left + x, top + y); },
                                     shape->width, shape->height, fromColumns, layout.byteOrder, layout.bitOrder, blank);
                            return;
                        }
                        PackBits(
                            out,
                            [&from, left, top, shift, fromColumns, blank](int x, int y) {
                                const int at = x - shift;
                                return at >= 0 && at < fromColumns ? static_cast<uint8_t>(from(left + at, top + y))
                                                                   : blank;
                            },
                            copyWidth, shape->height, copyWidth, layout.byteOrder, layout.bitOrder, blank);
                    };
                    const int readable = std::clamp(columns - left, 0, shape->width);
                    const size_t start = block.size();
                    if (!layout.mask) {
                        packCopy(block, read, readable, paddingBit);
                        EndCell(encoded.cells, start, options);
                        continue;
                    }
                    // What the mask does not cover (the columns a shift adds,
                    // the bits after a row's last pixel) is transparent.
                    const bool alternate =
                        layout.maskInterleave == MaskInterleave::Byte || layout.maskInterleave == MaskInterleave::Row;
                    spriteBytes.clear();
                    maskBytes.clear();
                    packCopy(alternate ? spriteBytes : block, read, readable, paddingBit);
                    packCopy(maskBytes, readMask, shape->width, 0);
                    if (layout.maskOneTransparent)
                        for (uint8_t& b : maskBytes) b = static_cast<uint8_t>(~b);
                    if (alternate) {
                        AppendInterleavedMask(block, spriteBytes, maskBytes, layout.maskInterleave, rowLength);
                    } else if (!maskArray) {
                        block.insert(block.end(), maskBytes.begin(), maskBytes.end());
                    } else {
                        AppendCell(encoded.maskCells, maskBytes, options);
                    }
                    EndCell(encoded.cells, start, options);
                }
    };
    if (layout.rotation == Rotation::None && layout.flip == Flip::None) {
        packCells(readBit, sourceWidth, [mask](int x, int y) { return mask ? mask->At(x, y) : uint8_t{1}; });
        return encoded;
    }
    BitImage sprite(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            sprite.Set(x, y, static_cast<uint8_t>(x < sourceWidth ? readBit(x, y) : paddingBit));
    const BitImage transformed = TransformBits(sprite, layout.rotation, layout.flip);
    const BitImage transformedMask =
        layout.mask ? TransformBits(mask ? *mask : BitImage(width, height, 1), layout.rotation, layout.flip) : BitImage();
    packCells([&transformed](int x, int y) { return transformed.At(x, y); }, transformed.width,
              [&transformedMask](int x, int y) { return transformedMask.At(x, y); });
    return encoded;
}

// The window's step that reads no pixel: the bytes held, as one block at the
// options' size when the layout keeps the sprite's shape (the last row may be
// short), ready to be written with the options as they are now.
void RelayoutHeld(EncodedSprite& held, const ResolvedOptions& options);

// EncodeBits on a picture of bits (and its mask, 1 opaque, when the layout has one).
Result<EncodedSprite> EncodeSprite(const BitImage& sprite, const ResolvedOptions& options,
                                   const BitImage* mask = nullptr);

// The text of one sprite. name empty: a listing without label lines.
std::string WriteListing(const EncodedSprite& sprite, const ResolvedOptions& options, const std::string& name);
std::string WriteCArray(const EncodedSprite& sprite, const ResolvedOptions& options, const std::string& name);
// WriteCArray appended to text.
void AppendCArray(std::string& text, const EncodedSprite& sprite, const ResolvedOptions& options, const std::string& name);
std::string WriteXbm(const EncodedSprite& sprite, const ResolvedOptions& options, const std::string& name);
// One MicroPython assignment: NAME_WIDTH, NAME_HEIGHT, NAME_FORMAT (the
// framebuf constant) and NAME as a bytes literal; needs "import framebuf".
std::string WriteMicroPython(const EncodedSprite& sprite, const ResolvedOptions& options, const std::string& name);

// A whole C header or MicroPython module of one or more named sprites: the
// include guard (C), the include or import, each sprite, and with several a
// table of them and their count (C: named after base, see TableNames;
// MicroPython: bitloom_sprites).
struct NamedSprite {
    std::string name;
    EncodedSprite sprite;
};
std::string WriteCFile(const std::vector<NamedSprite>& sprites, const ResolvedOptions& options, const std::string& base);
std::string WriteMicroPythonFile(const std::vector<NamedSprite>& sprites, const ResolvedOptions& options);
// What a C file's own names are made from: the output file's name up to its
// first dot, else (standard output) the first sprite's name.
std::string CFileBase(std::string_view outputPath, std::string_view firstName);
// The same in pieces, for writing each sprite as soon as it is made: the
// head, each sprite's WriteCArray or WriteMicroPython, then the tail with the
// names of all sprites in order (base as CFileBase gives it).
std::string CFileHead(const ResolvedOptions& options, const std::string& base);
std::string CFileTail(const std::vector<std::string>& names, const ResolvedOptions& options, const std::string& base);
std::string MicroPythonFileHead(const ResolvedOptions& options);
std::string MicroPythonFileTail(const std::vector<std::string>& names, const ResolvedOptions& options);
// An include guard from a file name or label: upper case, "_H" after; never
// "__" nor a leading "_" (both reserved in C and C++).
std::string IncludeGuard(std::string_view name);
// The table of several sprites and its count, from the same base as the
// guard, so that two headers can be included in one source:
// BASE_sprites and BASE_SPRITE_COUNT, never holding "__".
struct CTableNames {
    std::string sprites, count;
};
CTableNames TableNames(std::string_view name);
// The text in the layout's format: one of the three, or the data bytes as they are.
std::string WriteText(const EncodedSprite& sprite, const ResolvedOptions& options, const std::string& name);

// An equate line: the format with %s the name and %d the value (%% a percent sign).
std::string FormatEquate(std::string_view format, std::string_view name, long long value);
// Exactly one %s, then one %d, and no other % than %%.
bool IsEquateFormat(std::string_view format);
bool IsIdentifier(std::string_view name);
// A file's name without folder and extension, made an identifier: every
// character outside [A-Za-z0-9_] becomes "_", "_" goes first before a digit,
// and a name some consumer refuses is mangled (MangleName). Standard input
// ("-") is "sprite".
std::string IdentifierFromPath(std::string_view path);
// The same before mangling.
std::string PlainIdentifierFromPath(std::string_view path);

// The data bytes of what the conversion wrote with these options (name: the
// label, or empty): the listing's or C array's values, or the bytes as they are.
Result<ByteString> ReadDataBytes(std::string_view input, const ResolvedOptions& options, const std::string& name);

// Reads back what the conversion wrote with these options (name: the label
// the listing was written with, or empty) and returns the sprite's bits in the
// shape of the composition: W x H, transforms undone, cells put back.
Result<BitImage> DecodeSprite(std::string_view input, const ResolvedOptions& options,
                                                 const std::string& name);
// The same with the mask, when the layout has one (1 opaque, whatever the polarity).
struct DecodedSprite {
    BitImage bits;
    std::optional<BitImage> mask;
    std::vector<BitImage> planes;  // read with several planes: each of them (bits is the first)
};
Result<DecodedSprite> DecodeSpriteAndMask(std::string_view input, const ResolvedOptions& options,
                                          const std::string& name);
// Frames written with --frames read back likewise: the data holds whole
// frames (the size header once, before them all), returned as one picture
// (and mask) with the frames top to bottom.
Result<DecodedSprite> DecodeFramesAndMasks(std::string_view input, const ResolvedOptions& options,
                                           const std::string& name);
// Data of planeCount planes a cell (in turn by packed row when byRow, else
// whole), with the mask beside them as the planes' encoder puts it; frames:
// as DecodeFramesAndMasks, else one picture.
Result<DecodedSprite> DecodePlanesAndMask(std::string_view input, const ResolvedOptions& options,
                                          const std::string& name, int planeCount, bool byRow, bool frames);

}  // namespace bitloom
