#pragma once
// The sprite data generator: from a pixel source and the option values to
// packed bytes, the listing and the size caption. Standard library only.
#include <string>

#include "byte_to_text.h"
#include "listing.h"
#include "listing_parse.h"
#include "numeric_reading.h"
#include "output_options.h"
#include "pic_data.h"
#include "rle.h"
#include "sprite_size.h"

namespace bitloom {

struct GenerationResult {
    SpriteSize size;       // the clamped size; its texts go back into the size fields
    std::string listing;   // the text of the listing, CR LF line ends
    std::string caption;   // "Data Size: N bytes"
};

// Re-reads the pixels into state.strPicData (reset, scan, compression when
// "RLE:" is index 1) at the given size.
template <class GetPixel>
void ReReadPicData(PackingState& state, GetPixel&& getPixel, const OutputOptions& options,
                   const SpriteSize& size) {
    state.Reset();
    ScanPixels(state, getPixel, size.paddedWidth, size.height, ByteOrderFromIndex(options.byteOrder));
    if (options.rle == 1) state.strPicData = RleCompress(state.strPicData);
}

// One generation. With reRead false the pixels are not touched and the bytes
// held in state are laid out again with the options as they are now.
template <class GetPixel>
GenerationResult DumpPictureData(PackingState& state, bool reRead, GetPixel&& getPixel,
                                 const OutputOptions& options) {
    GenerationResult result;
    result.size = FixClipsTexts(options.widthText, options.heightText);
    if (reRead) ReReadPicData(state, getPixel, options, result.size);
    result.listing = LayoutListing(state.strPicData, options, result.size.paddedWidth, result.size.height);
    result.caption = DataSizeCaption(state.strPicData.size());
    return result;
}

}  // namespace bitloom
