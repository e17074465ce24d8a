#pragma once
// How much text one run may write, and the most a sprite's output can take,
// worked out from its options before anything is generated.
#include <cstddef>
#include <cstdint>
#include <string>

#include "target_output.h"

namespace bitloom {

// Far above any real sprite's data (a 999 x 999 sprite in one-pixel cells is
// under 40 MB of listing), low enough to refuse options asking for gigabytes.
inline constexpr uint64_t kMaxOutputBytes = 256u << 20;

// An upper bound on the bytes that the output of a sprite of the options'
// size takes with these options; nameLength: the label's length, 0 for none.
uint64_t OutputBytesBound(const ResolvedOptions& options, size_t nameLength);
// The same for frames frames (each a sprite of the options' size) of planes
// planes each: every frame and plane takes at most what one sprite takes.
uint64_t OutputBytesBound(const ResolvedOptions& options, size_t nameLength, uint64_t frames, int planes);

// The usage error for options whose output may take bound bytes, over
// kMaxOutputBytes with what earlier inputs wrote: names the options and the limit.
// frames: how many frames the output holds (named when more than one);
// earlier: what the inputs before it take as the limit counts them (named
// when some, as the input alone may be far below the limit).
std::string OutputTooLarge(const ResolvedOptions& options, uint64_t bound, uint64_t frames = 1, uint64_t earlier = 0);

}  // namespace bitloom
