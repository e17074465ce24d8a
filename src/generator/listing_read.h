#pragma once
// The reverse of the layout: reads a listing made with known options back
// into its data bytes.
#include <functional>
#include <string>
#include <string_view>

#include "bit_rule.h"
#include "byte_string.h"
#include "resolved_options.h"
#include "result.h"

namespace bitloom {

// A short excerpt of untrusted text fit to quote in a message: at most 32
// characters, control and non-ASCII bytes written as \xNN (\t, \r, \n as such).
std::string QuoteExcerpt(std::string_view text);

// Every element must be exactly the text that ByteToText gives for some byte
// in the options' notation, and every line must begin with the options' row
// prefix. Accepts CR LF or LF line ends and a trailing ",". The error names
// the line (counted from 1) and quotes the text that did not parse:
// "line 2: '<t>.byte<t>$02': the line does not begin with the row prefix".
Result<ByteString> ParseListing(std::string_view text, const ResolvedOptions& options);

struct DataLineRules {
    std::function<bool(std::string_view line)> isOtherLine;  // lines that hold no data (labels, declarations)
    bool commaAfterEach = false;                              // every data line ends with ","
};

// The same reading with other lines among the data lines.
Result<ByteString> ParseDataLines(std::string_view text, Notation notation, std::string_view prefix,
                                  const DataLineRules& rules);

}  // namespace bitloom
