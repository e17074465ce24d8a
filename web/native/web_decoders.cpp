// The page's stand-ins for the decoders and writers that need libpng,
// libjpeg, giflib or FreeType. PNG goes through our own reader (png_fast)
// wherever it takes the file; what it leaves (interlaced pictures, rows over
// its memory bound) and JPEG and GIF come from the browser's decoder, as
// pixels written into a PNG our reader takes. Fonts and frames stay on the
// desktop.
#include "decoders.h"
#include "font_render.h"
#include "frames.h"
#include "image_file.h"
#include "png_fast.h"
#include "web_decoders.h"

namespace bitloom {

Decoded DecodePng(std::string_view bytes, ReadArea area) {
    if (auto fast = DecodePngFast(bytes, area)) return std::move(*fast);
    return DecodePngLibpng(bytes, area);
}

Decoded DecodePngLibpng(std::string_view bytes, ReadArea) {
    if (const std::string bad = CheckPngChunks(bytes); !bad.empty()) return Error{"cannot decode the PNG picture (" + bad + ")"};
    // The size the header declares, refused as libpng's reader refuses it.
    if (bytes.size() >= 24) {
        const auto be32 = [&](size_t at) {
            long long v = 0;
            for (size_t i = at; i < at + 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[i]);
            return v;
        };
        if (std::string bad = CheckDimensions(be32(16), be32(20)); !bad.empty()) return Error{std::move(bad)};
    }
    return Error{std::string(kBrowserDecodes)};
}

Decoded DecodeJpeg(std::string_view, ReadArea) { return Error{std::string(kBrowserDecodes)}; }
Decoded DecodeGif(std::string_view, ReadArea) { return Error{std::string(kBrowserDecodes)}; }

DecodedFrames DecodeGifFrames(std::string_view, ReadArea, FrameRange, std::vector<int>*, const FrameSink*) {
    return Error{"the frames of a GIF are read by the desktop converter only"};
}

Result<std::string> EncodeBitsAsPng(const std::vector<uint8_t>&, int, int, const std::vector<uint8_t>*) {
    return Error{"PNG output is made by the desktop converter only"};
}
Result<std::string> EncodeColoursAsPng(const std::vector<ColorRef>&, int, int, const std::vector<uint8_t>*) {
    return Error{"PNG output is made by the desktop converter only"};
}

std::vector<int> NativeSizes(std::string_view) { return {}; }
Result<RenderedFont> RenderFont(std::string_view, const FontOptions&) {
    return Error{"fonts are converted by the desktop converter only"};
}
BitImage DrawText(const GlyphFont&, const std::u32string&) { return BitImage(0, 0); }
std::pair<int64_t, int64_t> TextExtent(const GlyphFont&, const std::u32string&) { return {0, 0}; }

}  // namespace bitloom
