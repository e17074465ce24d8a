#pragma once
// The layout of the data: every choice between the composed sprite's bits and
// the text, as one value. A default-constructed LayoutOptions is the window's
// layout; the window's "Byte Order:" list and the converter's options fill the
// same struct.
#include <string>
#include <string_view>

namespace bitloom {

// Horizontal: eight pixels of a row to a byte, rows top to bottom. Vertical:
// the same bytes down 8-pixel-wide strips, left to right. Page: eight pixels
// of a column to a byte, columns left to right, 8-row bands top to bottom.
// AppleHires: seven pixels of a row to a byte (bit 7, the palette bit, 0),
// rows top to bottom. ZxScreen: the ZX Spectrum's screen memory, the sprite
// at its top left: 6144 bytes of rows in thirds, each third's rows by pixel
// line within the character rows, then 768 attribute bytes (black on white).
enum class ByteOrder { Horizontal, Vertical, Page, AppleHires, ZxScreen };
// Which bit takes the first pixel of a byte's eight (leftmost, or topmost for pages).
enum class BitOrder { MsbFirst, LsbFirst };
enum class Rotation { None, Quarter, Half, ThreeQuarters };  // clockwise by 0, 90, 180, 270 degrees
enum class Flip { None, Horizontal, Vertical, Both };
enum class TextFormat { Listing, Binary, C, Xbm, MicroPython };
enum class LineEnd { CrLf, Lf };
// Where the mask's bytes go beside the sprite's: after each byte (sprite byte,
// then mask byte), after each packed row, after each cell, or in an array of
// their own (NAME_mask).
enum class MaskInterleave { Byte, Row, Cell, None };
// An image descriptor after each C array, for a graphics library that draws
// 1-bit images: LVGL 8's lv_img_dsc_t (LV_IMG_CF_ALPHA_1BIT) or LVGL 9's
// lv_image_dsc_t (LV_COLOR_FORMAT_A1).
enum class CImage { None, Lvgl8Alpha, Lvgl9A1 };

struct LayoutOptions {
    ByteOrder byteOrder = ByteOrder::Horizontal;
    BitOrder bitOrder = BitOrder::MsbFirst;
    Rotation rotation = Rotation::None;
    Flip flip = Flip::None;
    int cellWidth = 0;  // 0: the whole sprite is one cell
    int cellHeight = 0;
    int align = 1;      // each cell's data padded with zero bytes to a multiple of this
    bool sizeHeader = false;
    TextFormat format = TextFormat::Listing;
    std::string equate = "%s = %d";
    std::string cAttribute;
    std::string cInclude;       // a header the C text includes first (e.g. avr/pgmspace.h), or empty
    bool cStatic = false;       // C arrays with internal linkage
    CImage cImage = CImage::None;  // with C text only
    LineEnd lineEnd = LineEnd::CrLf;
    bool mask = false;          // a mask plane beside the bits, packed in the same layout
    MaskInterleave maskInterleave = MaskInterleave::None;
    bool maskOneTransparent = false;  // a 1 mask bit is transparent (default: opaque)
    int preshift = 1;           // copies of each cell, shifted right by 0 .. preshift-1 pixels
    bool commentArt = false;    // each packed row drawn in a comment beside it

    bool Cells() const { return cellWidth > 0 && cellHeight > 0; }
    // True when the sprite is packed as it was composed: no turn, no mirror, no
    // cells, no shifted copies, no mask.
    bool KeepsShape() const {
        return rotation == Rotation::None && flip == Flip::None && !Cells() && preshift <= 1 && !mask;
    }
    std::string_view LineEndText() const { return lineEnd == LineEnd::Lf ? "\n" : "\r\n"; }
    bool operator==(const LayoutOptions&) const = default;
};

}  // namespace bitloom
