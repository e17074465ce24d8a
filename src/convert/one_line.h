#pragma once
// Messages that quote what a user typed or a file's name stay one line.
#include <string>
#include <string_view>

namespace bitloom {

// Untrusted text (a file name) made fit for a one-line message: control characters (a newline, an
// escape sequence) as \xNN.
std::string OneLine(std::string_view text);

}  // namespace bitloom
