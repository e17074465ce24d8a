#pragma once
// The frames of an animation through the pipeline: each frame imported,
// composed and encoded by a session of its own, as a single picture is; the
// frames then joined as cells in order.
#include <vector>

#include "frame_cells.h"
#include "picture_mask.h"
#include "picture_bits.h"
#include "picture_planes.h"
#include "pixel_surface.h"
#include "resolved_options.h"

namespace bitloom {

// The size every frame is encoded at: the texts as the size fields read them,
// or (both empty) the size an import of the first frame takes.
SpriteSize FrameSize(const PixelSurface& first, const std::string& widthText, const std::string& heightText);

// One frame as EncodeFrames encodes each.
Result<EncodedSprite> EncodeFrame(PixelSurface frame, const ResolvedOptions& options, const PictureBitsRule* rule,
                                  PlaneMode planes = PlaneMode::None, const MaskRule* maskRule = nullptr);

// Every frame at options.size (rule: the converter's threshold or dithering,
// or none), in planes when planes is not None, each with its mask from its
// transparency when maskRule is given; the error is the encoder's (a layout
// the sprite does not fit).
Result<EncodedSprite> EncodeFrames(std::vector<PixelSurface> frames, const ResolvedOptions& options,
                                   const PictureBitsRule* rule, PlaneMode planes = PlaneMode::None,
                                   const MaskRule* maskRule = nullptr);

}  // namespace bitloom
