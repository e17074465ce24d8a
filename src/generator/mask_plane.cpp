#include "mask_plane.h"

#include <algorithm>
#include <cstring>

namespace bitloom {

ByteString InterleaveMask(const ByteString& sprite, const ByteString& mask, MaskInterleave how, int32_t rowLength) {
    ByteString out;
    AppendInterleavedMask(out, sprite, mask, how, rowLength);
    return out;
}

void AppendInterleavedMask(ByteString& out, const ByteString& sprite, const ByteString& mask, MaskInterleave how,
                           int32_t rowLength) {
    out.reserve(out.size() + sprite.size() + mask.size());
    const size_t row = static_cast<size_t>(std::max<int32_t>(rowLength, 1));
    switch (how) {
        case MaskInterleave::Byte:
            for (size_t i = 0; i < sprite.size(); ++i) {
                out.push_back(sprite[i]);
                out.push_back(mask[i]);
            }
            break;
        case MaskInterleave::Row:
            for (size_t i = 0; i < sprite.size(); i += row) {
                const size_t end = std::min(sprite.size(), i + row);
                out.insert(out.end(), sprite.begin() + static_cast<std::ptrdiff_t>(i), sprite.begin() + static_cast<std::ptrdiff_t>(end));
                out.insert(out.end(), mask.begin() + static_cast<std::ptrdiff_t>(i), mask.begin() + static_cast<std::ptrdiff_t>(end));
            }
            break;
        case MaskInterleave::Cell:
        case MaskInterleave::None:
            out.insert(out.end(), sprite.begin(), sprite.end());
            out.insert(out.end(), mask.begin(), mask.end());
            break;
    }
}

std::pair<ByteString, ByteString> SplitMask(const ByteString& combined, MaskInterleave how, int32_t rowLength) {
    const size_t half = combined.size() / 2;
    const size_t row = static_cast<size_t>(std::max<int32_t>(rowLength, 1));
    ByteString sprite, mask;
    sprite.reserve(half);
    mask.reserve(half);
    switch (how) {
        case MaskInterleave::Byte:
            for (size_t i = 0; i + 1 < combined.size(); i += 2) {
                sprite.push_back(combined[i]);
                mask.push_back(combined[i + 1]);
            }
            break;
        case MaskInterleave::Row:
            for (size_t i = 0; i < half; i += row) {
                const size_t n = std::min(row, half - i);
                const auto at = combined.begin() + static_cast<std::ptrdiff_t>(2 * i);
                sprite.insert(sprite.end(), at, at + static_cast<std::ptrdiff_t>(n));
                mask.insert(mask.end(), at + static_cast<std::ptrdiff_t>(n), at + static_cast<std::ptrdiff_t>(2 * n));
            }
            break;
        case MaskInterleave::Cell:
        case MaskInterleave::None:
            sprite.assign(combined.begin(), combined.begin() + static_cast<std::ptrdiff_t>(half));
            mask.assign(combined.begin() + static_cast<std::ptrdiff_t>(half), combined.begin() + static_cast<std::ptrdiff_t>(2 * half));
            break;
    }
    return {std::move(sprite), std::move(mask)};
}

void AppendInterleavedParts(ByteString& out, std::span<const std::span<const uint8_t>> parts, size_t unit) {
    if (parts.empty()) return;
    const size_t size = parts.front().size();
    unit = std::max<size_t>(unit, 1);
    const size_t start = out.size();
    out.resize(start + size * parts.size());
    uint8_t* p = out.data() + start;
    for (size_t i = 0; i < size; i += unit) {
        const size_t n = std::min(size - i, unit);
        for (const std::span<const uint8_t> part : parts) {
            // Units of a byte or a short row are the common case: no call per unit.
            if (n <= 8) {
                for (size_t j = 0; j < n; ++j) p[j] = part[i + j];
            } else {
                std::memcpy(p, part.data() + i, n);
            }
            p += n;
        }
    }
}

std::vector<ByteString> SplitParts(const ByteString& combined, size_t count, size_t unit) {
    std::vector<ByteString> parts(count);
    if (count == 0) return parts;
    const size_t size = combined.size() / count;
    unit = std::max<size_t>(unit, 1);
    size_t at = 0;
    for (size_t i = 0; i < size; i += unit)
        for (ByteString& part : parts) {
            const size_t n = std::min(unit, size - i);
            part.insert(part.end(), combined.begin() + static_cast<std::ptrdiff_t>(at),
                        combined.begin() + static_cast<std::ptrdiff_t>(at + n));
            at += n;
        }
    return parts;
}

}  // namespace bitloom
