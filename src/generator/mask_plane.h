#pragma once
// The mask beside the sprite's bits: a cell's sprite bytes and mask bytes
// put together as the consumer reads them, and taken apart again.
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "layout_options.h"
#include "bit_rule.h"
#include "byte_string.h"

namespace bitloom {

// sprite and mask: one cell each, packed alike (the same size); rowLength:
// the bytes of one packed row. Byte: sprite byte, then mask byte; Row: a
// sprite row, then its mask row; Cell (and None): the sprite, then the mask.
ByteString InterleaveMask(const ByteString& sprite, const ByteString& mask, MaskInterleave how, int32_t rowLength);
// The same appended to out.
void AppendInterleavedMask(ByteString& out, const ByteString& sprite, const ByteString& mask, MaskInterleave how,
                           int32_t rowLength);
// The inverse: combined holds an even count of bytes; gives sprite and mask.
std::pair<ByteString, ByteString> SplitMask(const ByteString& combined, MaskInterleave how, int32_t rowLength);

// Parts of one cell packed alike (planes, a mask; all the same size) taken in
// turn by units of unit bytes: the first unit of each part, then the second;
// appended to out.
void AppendInterleavedParts(ByteString& out, std::span<const std::span<const uint8_t>> parts, size_t unit);
// The inverse: combined holds count parts of equal size.
std::vector<ByteString> SplitParts(const ByteString& combined, size_t count, size_t unit);

}  // namespace bitloom
