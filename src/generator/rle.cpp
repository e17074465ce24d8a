#include "rle.h"

namespace bitloom {

std::vector<uint8_t> RleCompress(const std::vector<uint8_t>& input) {
    std::vector<uint8_t> output;
    output.reserve(input.size() / 2 + 16);
    size_t pos = 0;
    const size_t n = input.size();
    while (pos < n) {
        const uint8_t value = input[pos];
        size_t count = 1;
        while (count < 256 && pos + count < n && input[pos + count] == value) ++count;
        if (count > 3 || value == kRleEscape) {
            output.push_back(kRleEscape);
            output.push_back(value);
            output.push_back(static_cast<uint8_t>(count == 256 ? 0 : count));
        } else {
            output.insert(output.end(), count, value);
        }
        pos += count;
    }
    return output;
}

std::optional<std::vector<uint8_t>> RleDecode(const std::vector<uint8_t>& stream) {
    std::vector<uint8_t> output;
    output.reserve(stream.size() * 2);
    for (size_t pos = 0; pos < stream.size();) {
        if (stream[pos] != kRleEscape) {
            output.push_back(stream[pos++]);
            continue;
        }
        if (pos + 2 >= stream.size()) return std::nullopt;
        const uint8_t value = stream[pos + 1];
        const size_t count = stream[pos + 2] == 0 ? 256 : stream[pos + 2];
        output.insert(output.end(), count, value);
        pos += 3;
    }
    return output;
}

}  // namespace bitloom
