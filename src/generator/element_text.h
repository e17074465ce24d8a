#pragma once
// Element texts: one data byte in a notation.
#include <cstdint>
#include <string>

#include "resolved_options.h"

namespace bitloom {

// The text of byte intByte (0..255) in the notation.
std::string ByteToText(int16_t intByte, Notation notation);

}  // namespace bitloom
