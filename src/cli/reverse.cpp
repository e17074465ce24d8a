#include "reverse.h"

#include "generator.h"
#include "image_file.h"

namespace bitloom {

ReverseOutcome ReverseToPng(const ConvertOptions& options, std::string_view input) {
    auto failure = [](std::string message) { return ReverseOutcome{{}, std::move(message)}; };
    const ResolvedOptions resolved = ResolveOptions(options.output);
    ByteString bytes;
    if (options.format == OutputFormat::Binary) {
        bytes.assign(input.begin(), input.end());
    } else {
        auto parsed = ParseListing(input, resolved);
        if (auto* error = std::get_if<ListingError>(&parsed)) {
            if (error->line == 0) return failure(error->reason);
            return failure("line " + std::to_string(error->line) + ": '" + error->element + "': " + error->reason);
        }
        bytes = std::move(std::get<ByteString>(parsed));
    }
    if (resolved.compression == Compression::Rle) {
        auto decoded = RleDecode(bytes);
        if (!decoded) return failure("the compressed data ends inside a run item");
        bytes = std::move(*decoded);
    }
    const SpriteSize& size = resolved.size;
    const std::vector<uint8_t> bits = UnpackBits(bytes, size.paddedWidth, size.height, resolved.byteOrder);
    if (bits.empty())
        return failure("the data holds " + std::to_string(bytes.size()) + " bytes; a " + size.widthText + " x " +
                       size.heightText + " sprite needs " + std::to_string(size.paddedWidth / 8 * size.height));
    return ReverseOutcome{EncodeBitsAsPng(bits, size.paddedWidth, size.height), {}};
}

}  // namespace bitloom
