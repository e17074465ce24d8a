/*
 * Picks a picture's decoder by its first bytes: each row of the format table pairs a signature
 * test with a decoder, and DecodePicture calls the first row that matches. The mapped readers give
 * one byte per pixel instead, trying a direct PNG path before falling back on a full surface. The
 * pixel estimate reads header fields only and decodes nothing.
 */
#include "image_file.h"

#include <array>
#include <optional>
#include <utility>

#include "decoders.h"
#include "png_fast.h"

namespace bitloom {
namespace {

// substr clamps to the head's length, so a head shorter than the signature simply compares
// unequal.
bool IsPng(std::string_view head) { return head.substr(0, 8) == std::string_view("\x89PNG\r\n\x1A\n", 8); }
bool IsBmp(std::string_view head) { return head.substr(0, 2) == "BM"; }
bool IsGif(std::string_view head) { return head.substr(0, 6) == "GIF87a" || head.substr(0, 6) == "GIF89a"; }
bool IsJpeg(std::string_view head) { return head.substr(0, 3) == "\xFF\xD8\xFF"; }
bool IsPnm(std::string_view head) { return head.size() >= 2 && head[0] == 'P' && head[1] >= '1' && head[1] <= '6'; }

// The one table of formats: a new format is a row here and its decoder.
constexpr std::array kFormats{
    PictureFormat{"PNG", IsPng, "image/png", DecodePng},
    PictureFormat{"BMP", IsBmp, "image/bmp", DecodeBmp},
    PictureFormat{"GIF", IsGif, "image/gif", DecodeGif},
    PictureFormat{"JPEG", IsJpeg, "image/jpeg", DecodeJpeg},
    PictureFormat{"PBM/PGM/PPM", IsPnm, "image/x-portable-anymap", DecodePnm},
};

}  // namespace

std::span<const PictureFormat> PictureFormats() { return kFormats; }

std::string PictureFormatNames(std::string_view lastSeparator) {
    std::string names;
    for (size_t i = 0; i < kFormats.size(); ++i) {
        // With three names A, B, C and " or " as lastSeparator, this builds "A, B or C".
        if (i > 0) names += i + 1 == kFormats.size() ? lastSeparator : ", ";
        names += kFormats[i].name;
    }
    return names;
}

std::string UnknownFormatMessage() { return "not a picture in a known format (" + PictureFormatNames() + ")"; }

const PictureFormat* FormatOf(std::string_view head) {
    for (const PictureFormat& format : kFormats)
        if (format.matches(head.substr(0, 16))) return &format;
    return nullptr;
}

bool LooksLikePicture(std::string_view head) { return FormatOf(head) != nullptr; }

uint64_t DeclaredPixels(std::string_view head) {
    // Through unsigned char, so bytes above 0x7F are not sign-extended.
    const auto byte = [&](size_t i) -> uint64_t { return static_cast<unsigned char>(head[i]); };
    const auto big32 = [&](size_t i) { return byte(i) << 24 | byte(i + 1) << 16 | byte(i + 2) << 8 | byte(i + 3); };
    const auto little16 = [&](size_t i) { return byte(i) | byte(i + 1) << 8; };
    const auto little32 = [&](size_t i) { return little16(i) | little16(i + 2) << 16; };
    // The signature (8), chunk length (4) and chunk type (4) put the width at 16 and the height at
    // 20.
    if (IsPng(head) && head.size() >= 24) return big32(16) * big32(20);
    if (IsGif(head) && head.size() >= 10) return little16(6) * little16(8);
    // A header size of 12 means 16-bit dimensions, so this case must come before the 32-bit one.
    if (IsBmp(head) && head.size() >= 22 && little32(14) == 12) return little16(18) * little16(20);
    if (IsBmp(head) && head.size() >= 26) {
        // A top-down picture gives its height negative.
        const uint64_t height = little32(22);
        // Negates in two's complement: 0xFFFFFF9C (-100) becomes 100, the mask clearing the upper
        // half that ~ sets in 64 bits.
        return little32(18) * (height & 0x80000000u ? (~height + 1) & 0xFFFFFFFFu : height);
    }
    return 0;
}

Decoded DecodePicture(std::string_view bytes, ReadArea area) {
    if (bytes.empty()) return Error{"empty file"};
    if (const PictureFormat* format = FormatOf(bytes)) return format->decode(bytes, area);
    return Error{UnknownFormatMessage()};
}

DecodedBits DecodePictureMapped(std::string_view bytes, ReadArea area, const RowMap& map, InputWindow* window) {
    // An empty optional is not an error here: the full decode below then gives the picture or the
    // reason it fails.
    if (IsPng(bytes))
        if (std::optional<BitImage> mapped = DecodePngFastMapped(bytes, area, map, window)) return std::move(*mapped);
    // A PNG goes straight to DecodePngLibpng, bypassing its row in the table.
    Decoded decoded = IsPng(bytes) ? DecodePngLibpng(bytes, area) : DecodePicture(bytes, area);
    if (!decoded) return decoded.error();
    const PixelSurface& picture = *decoded;
    BitImage mapped(picture.Width(), picture.Height());
    std::vector<ColorRef> colours(static_cast<size_t>(picture.Width()));
    for (int y = 0; y < mapped.height; ++y) {
        for (int x = 0; x < mapped.width; ++x) colours[static_cast<size_t>(x)] = picture.GetPixel(x, y);
        // Rows are packed without padding: at a width of 100, row 3 starts at byte 300. The colour
        // buffer is reused for each row.
        map(colours.data(), mapped.bits.data() + static_cast<size_t>(y) * mapped.width, mapped.width);
    }
    return mapped;
}

DecodedBits DecodePictureBits(std::string_view bytes, ReadArea area, InputWindow* window) {
    return DecodePictureMapped(bytes, area, RowToBits, window);
}

}  // namespace bitloom
