#pragma once
// The frame limits, the same whether frames are read from an animation or
// read back from data written with --frames.

namespace bitloom {

// The most frames one input may give, and the most pixels its frames may
// take in all: each frame read counts its own pixels and the screen's (the
// work of decoding and composing it), each frame kept the part of the screen
// within the read area (the memory the frames hold).
inline constexpr int kMaxFrames = 10'000;
inline constexpr long long kMaxFramePixelsRead = 256'000'000;
inline constexpr long long kMaxFramePixelsKept = 32'000'000;

}  // namespace bitloom
