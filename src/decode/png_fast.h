#pragma once
// A PNG reader for the common case, non-interlaced pictures of a sensible
// size, with libdeflate's inflate (several times faster than zlib's).
// Anything it does not take returns nullopt, and the caller falls back to
// libpng, which also gives the error messages.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "bit_image.h"
#include "decoder.h"

namespace bitloom {

// The row map that reads colours as the colour rule does: each one's bit (1 dark).
void RowToBits(const ColorRef* colours, uint8_t* out, int count);

// Reads the rows and columns of area only (for a picture taller than the
// area, inflating stops after its last row); every chunk's CRC is checked.
// window, when given, is told of the chunks walked past.
std::optional<PixelSurface> DecodePngFast(std::string_view bytes, ReadArea area, InputWindow* window = nullptr);
// The same pixels as the colour rule reads them (1 dark, PixelToBit), for a
// reader that needs nothing else of them: no surface of colours is made.
std::optional<BitImage> DecodePngFastBits(std::string_view bytes, ReadArea area, InputWindow* window = nullptr);
// The same pixels made one byte each by map, a row at a time: a byte per
// pixel in the BitImage's storage.
std::optional<BitImage> DecodePngFastMapped(std::string_view bytes, ReadArea area, const RowMap& map,
                                            InputWindow* window = nullptr);

// The walk over a PNG's chunks that both paths make first: every declared
// length within the bytes that are there, no chunk but IDAT over 8 MB, at
// most kMaxAncillaryBytes of ancillary chunks in all, and every chunk's CRC
// right (to IEND, whatever rows are read). Empty when it holds, else why not.
// animation: the frames' data chunks (fdAT) are picture data, as IDAT is.
std::string CheckPngChunks(std::string_view bytes, bool animation = false);

// A 16-bit sample to the nearest 8-bit level, (v * 255 + 32767) / 65535 as
// libpng's scale and Qt round it, by a multiply and a shift (no division).
constexpr int Round16To8(unsigned v) { return static_cast<int>((v * 255 + 32895) >> 16); }

// The Paeth filter undone on one row, byte by byte; with SSE2 or NEON the
// common pixel sizes go through UnpaethPixels, which must give the same bytes.
void UnpaethBytes(unsigned char* row, const unsigned char* prior, size_t rowBytes, size_t bpp);
#if defined(__SSE2__) || (defined(__ARM_NEON) && !defined(__ARM_BIG_ENDIAN))
#define BITLOOM_UNPAETH_PIXELS 1
void UnpaethPixels(unsigned char* row, const unsigned char* prior, size_t rowBytes, size_t bpp);
#endif

}  // namespace bitloom
