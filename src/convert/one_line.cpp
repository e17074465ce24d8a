/*
 * Escapes byte by byte, so bytes from 0x80 up, such as UTF-8, pass unchanged.
 */
#include "one_line.h"

namespace bitloom {

std::string OneLine(std::string_view text) {
    std::string shown;
    for (char c : text) {
        // A negative char would pass the < 0x20 test and misindex kHex.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            static const char kHex[] = "0123456789ABCDEF";
            shown += "\\x";
            shown += kHex[u >> 4];
            shown += kHex[u & 15];
        } else {
            shown += c;
        }
    }
    return shown;
}

}  // namespace bitloom
