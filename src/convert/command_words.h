#pragma once
// The one printer of a command line: the typed options as the converter's
// arguments, each option that was set in the order it was set, its value
// written from the typed options; and the same as one line for a shell.
#include <string>
#include <vector>

#include "option_table.h"

namespace bitloom {

// "bitloom-convert", the options, then the inputs ("--" before them when one
// begins with '-'). Parsed again, the words give the same options.
std::vector<std::string> CommandLineWords(const OptionState& state);
std::string CommandLineText(const OptionState& state);
// A word as a POSIX shell reads it back: plain, or in single quotes.
std::string ShellQuote(const std::string& word);

}  // namespace bitloom
