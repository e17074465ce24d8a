#pragma once
// The sprite data generator: from a pixel source and the resolved options to
// packed bytes, the listing and the size caption. Standard library only.
#include <string>

#include "element_text.h"
#include "listing_layout.h"
#include "listing_read.h"
#include "numeric_reading.h"
#include "option_names.h"
#include "output_options.h"
#include "bit_rule.h"
#include "byte_string.h"
#include "resolved_options.h"
#include "rle.h"
#include "sprite_size.h"
#include "target_output.h"

namespace bitloom {

struct GenerationResult {
    SpriteSize size;       // the clamped size; its texts go back into the size fields
    std::string listing;   // the text in the layout's format (the window's: CR LF line ends)
    std::string caption;   // "Data Size: N bytes"
};

// One generation through the one encoder. With reRead the composed pixels,
// read through getPixel(x, y) over the padded width, are encoded into held
// with the options' layout. Without, no pixel is read: the bytes held are laid
// out again with the options as they are now (at a new size, a short last row
// ends on ","). name: the label of the text, or empty; mask: the mask plane
// (1 opaque) when the layout has one. The error is the
// encoder's (a layout the sprite does not fit).
// The held bytes' storage when an encoding with these options cannot fail
// (and so will replace them): a generation then allocates nothing.
inline ByteString ReusableBuffer(EncodedSprite& held, const ResolvedOptions& options) {
    if (held.cells.size() != 1 || !options.layout.KeepsShape() || options.layout.sizeHeader) return {};
    return held.cells.Take();
}

template <class GetPixel>
Result<GenerationResult> DumpPictureData(EncodedSprite& held, bool reRead, GetPixel&& getPixel,
                                         const ResolvedOptions& options, const std::string& name = {},
                                         const BitImage* mask = nullptr) {
    const SpriteSize& size = options.size;
    if (reRead) {
        Result<EncodedSprite> encoded = EncodeBits(
            size.width, size.height, size.paddedWidth, [&getPixel](int x, int y) { return PixelToBit(getPixel(x, y)); },
            options, ReusableBuffer(held, options), mask);
        if (!encoded) return encoded.error();
        held = std::move(*encoded);
    } else {
        RelayoutHeld(held, options);
    }
    return GenerationResult{size, WriteText(held, options, name), DataSizeCaption(held.Size())};
}

}  // namespace bitloom
