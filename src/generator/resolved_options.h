#pragma once
// The option values of one generation as typed values. OutputOptions holds
// what the controls hold (indices, -1 for none, and texts); ResolveOptions
// decides once what each means, so no later stage looks at a list index.
#include <string>
#include <string_view>

#include "layout_options.h"
#include "output_options.h"
#include "sprite_size.h"

namespace bitloom {

enum class Inversion { None, Inverted };
enum class Padding { White, Black };
// Rle: the window's run-length code; the others the targets' own decoders
// read (codecs.h), converter only.
enum class Compression { None, Rle, GbaLz77, GbaRle, Lz4 };
enum class Radix { Binary, Hexadecimal, Decimal, None };
// The text of one element; the Bare forms are what a radix gives with no
// notation selected, None gives an empty text.
enum class Notation {
    PercentBinary,   // %01010101
    SuffixBinary,    // 01010101b
    PrefixBinary,    // 0b01010101
    BareBinary,      // 01010101
    DollarHex,       // $FF
    SuffixHex,       // 0FFh
    PrefixHex,       // 0xFF
    BareHex,         // FF
    Decimal,         // 123
    None,
};

struct ResolvedOptions {
    SpriteSize size;                        // clamped, with the texts to write back
    Inversion inversion = Inversion::None;
    Padding padding = Padding::White;
    Compression compression = Compression::None;
    Notation notation = Notation::PercentBinary;
    std::string rowPrefix = "\t.db\t";      // expanded: every "<t>" is a TAB
    double wrap = 12;                       // the numeric reading of the wrap text
    LayoutOptions layout;                   // byte order and the converter's stages; the default is the window's
};

// Every exact, case-sensitive "<t>" becomes one TAB.
std::string ExpandRowPrefix(std::string_view prefix);

// Invert, padding and byte order: index 0 is the first entry, any other index
// (-1 included) the second. RLE: only index 1 compresses. Radix: 0..2, any
// other index none. Notation: the radix's entry, or the bare digits when the
// index names none of them (decimal has one form whatever the index).
Radix ResolveRadix(int radix);
Notation ResolveNotation(int radix, int notation);
// What a radix gives with no notation selected.
Notation BareNotation(Radix radix);
ResolvedOptions ResolveOptions(const OutputOptions& options);

}  // namespace bitloom
