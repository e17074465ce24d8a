#pragma once
// Several 1-bit planes of one sprite encoded together: each plane through the
// layout's transform, cells and packing, then per cell the planes one after
// another (planar) or row by row (a packed row of each plane in turn, as Game
// Boy 2bpp tiles hold them), and only then compressed, aligned and headed.
#include <vector>

#include "target_output.h"

namespace bitloom {

// none: one plane, the ordinary sprite. grey4 and gb-2bpp: four levels of
// darkness, plane 0 the low bit and plane 1 the high bit (0 white, 3 black);
// gb-2bpp interleaves them by row. black-red, black-yellow: plane 0 the black
// pixels, plane 1 the red (or yellow) ones.
enum class PlaneMode { None, Grey4, Gb2bpp, BlackRed, BlackYellow };

inline int PlaneCount(PlaneMode mode) { return mode == PlaneMode::None ? 1 : 2; }
inline bool PlanesByRow(PlaneMode mode) { return mode == PlaneMode::Gb2bpp; }

// The planes (each width x height, 1 bits set; the layout's padding fills the
// rest) as one sprite; the error is the encoder's (a layout the sprite does
// not fit). With the layout's mask (mask: 1 opaque; nullptr: opaque
// everywhere) the mask is one more part beside the planes of each cell: byte
// and row take a byte (packed row) of each plane in turn, then the mask's;
// cell puts it after the planes; none, in an array of its own.
Result<EncodedSprite> EncodePlanes(const std::vector<BitImage>& planes, bool byRow, const ResolvedOptions& options,
                                   const BitImage* mask = nullptr);

}  // namespace bitloom
