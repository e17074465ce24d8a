#pragma once
// Picture files as untrusted input: PNG, BMP, GIF, JPEG and PBM/PGM/PPM in
// (told from their first bytes, through the table of formats), PNG out.
// Decoded pictures come as COLORREF surfaces, transparency composited onto
// white, limited to the part that can be read.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bit_image.h"
#include "decoder.h"

#include "result.h"

namespace bitloom {

// One picture format: what it is called, how its files begin, the MIME type
// that offers its file bytes on a clipboard, and its decoder.
struct PictureFormat {
    std::string_view name;
    bool (*matches)(std::string_view head);  // from the first 16 bytes (or fewer)
    std::string_view mimeType;
    Decoded (*decode)(std::string_view bytes, ReadArea area);
};

// Every format this program reads, in the order a clipboard's offers are tried.
std::span<const PictureFormat> PictureFormats();

// The formats' names joined, the last two by lastSeparator:
// "PNG, BMP, GIF, JPEG, PBM/PGM/PPM" or "PNG, BMP, GIF, JPEG or PBM/PGM/PPM".
std::string PictureFormatNames(std::string_view lastSeparator = ", ");

// What a file in none of the formats gets: "not a picture in a known format (PNG, ...)".
std::string UnknownFormatMessage();

// The format whose signature the first bytes (up to 16) carry, or nullptr.
const PictureFormat* FormatOf(std::string_view head);

// Whether a file's first bytes (up to 16) are those of a format DecodePicture reads.
bool LooksLikePicture(std::string_view head);

// The pixels a PNG, GIF or BMP header declares (width x height, as written,
// unchecked); 0 for other formats or too few bytes. A hint of the work ahead.
uint64_t DeclaredPixels(std::string_view head);

// Decodes a picture from its file bytes, only as far as area needs; the
// error text says why it failed.
Decoded DecodePicture(std::string_view bytes, ReadArea area);

// DecodePicture's pixels as the colour rule reads them (1 dark, PixelToBit),
// for a reader that needs nothing else of them (neither colour nor
// transparency): the same bits, the same errors. window: see InputWindow.
using DecodedBits = Result<BitImage>;
DecodedBits DecodePictureBits(std::string_view bytes, ReadArea area, InputWindow* window = nullptr);
// DecodePicture's pixels made one byte each by map, a row at a time, for a
// reader that needs one value per pixel and nothing else (neither
// transparency nor neighbours): the same errors.
DecodedBits DecodePictureMapped(std::string_view bytes, ReadArea area, const RowMap& map,
                                InputWindow* window = nullptr);

// A black-and-white PNG of width x height from bits (1 dark), row by row; an
// error when libpng refuses (a size it cannot write, no memory). With opaque
// (one per pixel, 1 opaque) the PNG has alpha: 0 where a pixel is transparent.
Result<std::string> EncodeBitsAsPng(const std::vector<uint8_t>& bits, int width, int height,
                                    const std::vector<uint8_t>* opaque = nullptr);
// The same in colour: pixels 0x00BBGGRR, row by row.
Result<std::string> EncodeColoursAsPng(const std::vector<ColorRef>& pixels, int width, int height,
                                       const std::vector<uint8_t>* opaque = nullptr);

}  // namespace bitloom
