#pragma once
// The fuzzer's bytes read one at a time; past the end every byte is 0.
#include <cstddef>
#include <cstdint>

struct FuzzInput {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    uint8_t Next() { return pos < size ? data[pos++] : 0; }
};
