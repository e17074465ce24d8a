#pragma once
// What the encoder, the text writers and the read-back share: sizes in
// words, the padding to an alignment, an equate format's parts.
#include <optional>
#include <string>
#include <string_view>

namespace bitloom {

inline std::string Dimensions(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

// Zero bytes that bring size to a multiple of align (none for 1).
inline size_t AlignmentPadding(size_t size, int align) {
    return align > 1 ? (static_cast<size_t>(align) - size % align) % align : 0;
}

// An equate format as its three literal parts: before %s, between %s and
// %d, after %d (each %% already a percent sign); nullopt when it is no
// equate format.
struct EquateParts {
    std::string before, between, after;
};
std::optional<EquateParts> SplitEquate(std::string_view format);

}  // namespace bitloom
