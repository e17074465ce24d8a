#include "reverse.h"

#include "generator.h"
#include "image_file.h"
#include "picture_planes.h"

namespace bitloom {

Result<std::string> ReverseToPng(const ConvertOptions& options, std::string_view input) {

    const ResolvedOptions target = options.At(options.widthText, options.heightText);
    if (options.planes != PlaneMode::None) {
        Result<DecodedSprite> decoded = DecodePlanesAndMask(input, target, options.label, PlaneCount(options.planes),
                                                            PlanesByRow(options.planes), options.framesGiven);
        if (!decoded) return decoded.error();
        if (target.inversion == Inversion::Inverted)
            for (BitImage& plane : decoded->planes)
                for (uint8_t& bit : plane.bits) bit ^= 1;
        const BitImage& first = decoded->planes.front();
        return EncodeColoursAsPng(PlanesToColours(decoded->planes, options.bits, options.planes), first.width,
                                  first.height, decoded->mask ? &decoded->mask->bits : nullptr);
    }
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
