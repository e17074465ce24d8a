#pragma once
// Frames of an animation as cells: each frame encoded on its own, then all
// joined into one sprite whose cells are the frames' cells in order.
#include <vector>

#include "target_output.h"

namespace bitloom {

// The frames (each encoded with the same options, so of one shape) as one
// sprite: the first frame's size header once, then every frame's cells in
// order, each a cell of its own (cellCount counts them all); the masks' own
// cells likewise, in the same order.
EncodedSprite JoinFrames(std::vector<EncodedSprite> frames);

// One frame added to those joined so far, as JoinFrames adds each (first:
// the frame whose size and header the joined sprite takes).
void AppendFrame(EncodedSprite& joined, EncodedSprite frame, bool first);

}  // namespace bitloom
