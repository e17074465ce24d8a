#pragma once
// The converter's output for today's 1-bit displays and consoles: the sprite's
// bits encoded cell by cell (packing, compression, alignment, size header)
// and written as a labelled listing, a C array or an X BitMap; and the way
// back from that output to the bits.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bit_image.h"
#include "listing_read.h"
#include "resolved_options.h"
#include "result.h"
#include "rle.h"
#include "target_layout.h"

namespace bitloom {

struct EncodedSprite {
    int width = 0;                      // of a cell, or of the sprite after the transform, unpadded
    int height = 0;
    int cellCount = 0;                  // 0 without cells
    ByteString header;                  // the size header, or empty
    std::vector<ByteString> cells;      // each cell packed, compressed and aligned (with its mask when interleaved)
    std::vector<ByteString> maskCells;  // the mask's cells, when they go into an array of their own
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
// The transformed sprite cut into its cells.
std::vector<BitImage> ShapeCells(const BitImage& sprite, const CellShape& shape, const LayoutOptions& layout);
// The stages after the composition on a copy of its bits: transform, cells,
// shifted copies, the mask beside them (mask: the sprite's size, 1 opaque;
// nullptr: opaque everywhere), packing, compression, alignment.
void AddShapedCells(EncodedSprite& encoded, const BitImage& sprite, const BitImage* mask, const CellShape& shape,
                    const ResolvedOptions& options);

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
    BitImage sprite(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            sprite.Set(x, y, static_cast<uint8_t>(x < sourceWidth ? readBit(x, y) : paddingBit));
    if (!layout.mask && layout.preshift <= 1) {
        // Each cell packed where it lies in the transformed sprite, without a copy.
        const BitImage transformed = layout.rotation == Rotation::None && layout.flip == Flip::None
                                         ? std::move(sprite)
                                         : TransformBits(sprite, layout.rotation, layout.flip);
        const size_t cellBytes = PackedSize(shape->width, shape->height, layout.byteOrder);
        for (int top = 0; top + shape->height <= transformed.height; top += shape->height)
            for (int left = 0; left + shape->width <= transformed.width; left += shape->width) {
                ByteString packed;
                packed.reserve(cellBytes);
                PackBits(packed, [&transformed, left, top](int x, int y) { return transformed.At(left + x, top + y); },
                         shape->width, shape->height, shape->width, layout.byteOrder, layout.bitOrder, paddingBit);
                AddCell(encoded, std::move(packed), options);
            }
        return encoded;
    }
    AddShapedCells(encoded, sprite, mask, *shape, options);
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
