#pragma once
// What every decoder shares: the part of a picture it is asked for, the
// limits any input must keep, and the one result type. A decoder reads
// untrusted bytes and gives either the pixels of that part or a one-line
// reason; it never allocates more than its limits allow.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "pixel_surface.h"
#include "result.h"

namespace bitloom {

// The top-left part of a picture that its reader can ever use; pixels right
// of or below it may be skipped. Both at least 1.
struct ReadArea {
    int width;
    int height;
};

using Decoded = Result<PixelSurface>;

// A reader's value for each pixel of a row: count colours in, count bytes out.
using RowMap = std::function<void(const ColorRef* colours, uint8_t* out, int count)>;

// The owner of a decoder's input, told how far a decoder that reads the
// input front to back has passed, so that a large mapped file need not stay
// in memory whole (a byte passed may still be read again, only more slowly).
class InputWindow {
public:
    virtual void Passed(size_t offset) = 0;

protected:
    ~InputWindow() = default;
};

// The most bytes one input may hold: with a decoder's own buffers, what one
// input can make the program take stays within 256 MB.
inline constexpr size_t kMaxInputBytes = 240u << 20;
// The most pixels a picture may declare: its decoders never need more than a
// few rows of it, but a whole interlaced picture must fit in those 256 MB.
inline constexpr long long kMaxPicturePixels = 64'000'000;
inline constexpr long long kMaxSide = 1 << 24;
// The most bytes of ancillary data (PNG text, profiles, metadata chunks) one
// picture may carry in all; none of it is decoded, only walked over.
inline constexpr size_t kMaxAncillaryBytes = 16u << 20;
// A JPEG in several scans (progressive) is held whole as coefficients while
// it is read: at most this much memory, and at most this many scans (real
// encoders write about ten; each scan may cost a pass over the picture).
inline constexpr size_t kMaxJpegMemory = 128u << 20;
inline constexpr int kMaxJpegScans = 100;

// Why a picture of width x height may not be read, or empty: each side on
// its own first, so the product cannot overflow.
std::string CheckDimensions(long long width, long long height);

// The surface for the part of a width x height picture within area; pixels
// a decoder leaves unwritten stay mid grey.
PixelSurface AreaSurface(long long width, long long height, ReadArea area);

}  // namespace bitloom
