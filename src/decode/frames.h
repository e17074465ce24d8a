#pragma once
// The frames of an animated picture (GIF, APNG; several PBM/PGM/PPM pictures
// in one file), each as a viewer shows it: composed on the logical screen, earlier
// frames disposed of as each frame asks. Untrusted input, within the limits
// of decoder.h and the frame limits here.
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "decoder.h"
#include "frame_limits.h"

namespace bitloom {


// Frames first to last (0 is the first; last may be past the end: up to the
// last frame), each the part of the screen within area. A picture of one
// frame in any format gives that frame, as DecodePicture reads it. The error
// is one line: why the input or the range cannot be read. With delays, the
// delay of each frame given is added to it, in milliseconds, as the file
// gives it (0 where a GIF gives none); formats without delays (several PNM
// pictures, a still picture) add nothing.
struct FrameRange {
    int first = 0;
    int last = kMaxFrames;  // inclusive
};
// With sink, each frame given goes to it as soon as it is composed, in
// place of being kept (the frames given back are then none), so that memory
// stays near one frame's whatever their number; the limits are the same.
using DecodedFrames = Result<std::vector<PixelSurface>>;
using FrameSink = std::function<void(const PixelSurface& frame)>;
DecodedFrames DecodeFrames(std::string_view bytes, ReadArea area, FrameRange range,
                           std::vector<int>* delays = nullptr, const FrameSink* sink = nullptr);

// The refusal when keeping one more frame of a screen of this size, count
// frames in all, would pass kMaxFramePixelsKept.
std::string TooManyPixelsKept(size_t count, const PixelSurface& screen);

// The per-format readers behind DecodeFrames.
DecodedFrames DecodeGifFrames(std::string_view bytes, ReadArea area, FrameRange range,
                              std::vector<int>* delays = nullptr, const FrameSink* sink = nullptr);
DecodedFrames DecodePnmFrames(std::string_view bytes, ReadArea area, FrameRange range,
                              const FrameSink* sink = nullptr);
// An APNG's frames, on its canvas as each frame's dispose_op and blend_op
// ask; a default image that is no frame of the animation is not read.
DecodedFrames DecodeApngFrames(std::string_view bytes, ReadArea area, FrameRange range,
                               std::vector<int>* delays = nullptr, const FrameSink* sink = nullptr);

// Whether a PNG is animated: an acTL chunk before its picture data. Any
// other PNG is one frame.
bool IsAnimatedPng(std::string_view bytes);

// Where one PBM/PGM/PPM picture that starts at bytes' start ends (the byte
// after its last sample), or 0 when it is cut short or its header is bad.
size_t PnmPictureEnd(std::string_view bytes);

}  // namespace bitloom
