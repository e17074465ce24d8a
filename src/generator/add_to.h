#pragma once
// Accumulation helper shared by the generator: a number keeps its own type
// (the sum is converted back, as a byte or 16-bit counter would), a text grows.
#include <string>
#include <string_view>
#include <type_traits>

namespace bitloom {

template <class T, class V>
inline void AddTo(T& target, const V& value) {
    if constexpr (std::is_arithmetic_v<T>) {
        target = static_cast<T>(target + value);
    } else {
        target += value;
    }
}

}  // namespace bitloom
