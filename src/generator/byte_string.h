#pragma once
// Data bytes: what the packing gives and every later stage takes.
#include <cstdint>
#include <vector>

namespace bitloom {

using ByteString = std::vector<uint8_t>;

}  // namespace bitloom
