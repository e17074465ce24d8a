#include "reverse.h"

#include "generator.h"
#include "image_file.h"

namespace bitloom {

Result<std::string> ReverseToPng(const ConvertOptions& options, std::string_view input) {

    const ResolvedOptions target = options.At(options.widthText, options.heightText);
    Result<DecodedSprite> decoded = options.framesGiven ? DecodeFramesAndMasks(input, target, options.label)
                                                        : DecodeSpriteAndMask(input, target, options.label);
    if (!decoded) return decoded.error();
    BitImage& bits = decoded->bits;
    // --invert is a stage like the others: undone, the PNG is the picture again.
    if (target.inversion == Inversion::Inverted)
        for (uint8_t& bit : bits.bits) bit ^= 1;
    // The mask comes back as the PNG's alpha.
    return EncodeBitsAsPng(bits.bits, bits.width, bits.height, decoded->mask ? &decoded->mask->bits : nullptr);
}

}  // namespace bitloom
