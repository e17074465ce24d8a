#pragma once
// Element texts: one data byte in a notation.
#include <cstdint>
#include <string>

#include "resolved_options.h"

namespace bitloom {

// The text of byte intByte (0..255) in the notation.
std::string ByteToText(int16_t intByte, Notation notation);

// Every byte's text in one notation, each padded to 16 characters so that a
// writer may copy 16 at once and step on by size.
struct ByteTexts {
    struct Text {
        char chars[16];
        uint8_t size;
    };
    Text texts[256];
    size_t longest = 0;
};
// The table of a notation, made once for the whole run and shared by every
// layout, cell and input.
const ByteTexts& ByteTextsOf(Notation notation);

}  // namespace bitloom
