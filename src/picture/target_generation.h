#pragma once
// One generation for the chosen target: the window's own generation when the
// choice needs no layout stage, else the converter's stages on the composed
// sprite (or, for planes and frames, on the picture as imported), exactly as
// the converter runs them.
#include <string>
#include <vector>

#include "sprite_session.h"
#include "target_choice.h"

namespace bitloom {

struct TargetGeneration {
    GenerationResult result;  // listing and caption (empty listing on error)
    ByteString bytes;         // the data bytes the text holds
    std::string error;        // why the choice does not fit the sprite, or empty
    // With frames: where each frame's bytes begin in bytes, and where the
    // last ends; the size header (if any) comes before the first. With a
    // mask in an array of its own, where each frame's mask cells begin in
    // bytes (after every frame's cells), and where the last ends.
    std::vector<size_t> frameStarts;
    std::vector<size_t> maskFrameStarts;
    size_t headerSize = 0;
};

// The bytes of written frame k (within the frames written) as a sprite of
// its own: the size header, the frame's cells, then its mask's own cells.
ByteString FrameBytes(const TargetGeneration& generation, size_t k);

// The options are ones the conversion library's rules allow (the window asks
// them first). frames: every frame of the animation last imported (composed as a viewer
// shows them), read when the choice takes frames; nullptr or empty: the
// picture is its own one frame.
TargetGeneration GenerateForTarget(SpriteSession& session, bool reRead, const ResolvedOptions& options,
                                   const TargetChoice& choice, const std::vector<PixelSurface>* frames = nullptr);

}  // namespace bitloom
