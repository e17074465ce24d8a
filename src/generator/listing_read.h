#pragma once
// The reverse of the layout: reads a listing made with known options back
// into its data bytes.
#include <functional>
#include <string>
#include <string_view>
#include <variant>

#include "bit_rule.h"
#include "byte_string.h"
#include "resolved_options.h"

namespace bitloom {

// A short excerpt of untrusted text fit to quote in a message: at most 32
// characters, control and non-ASCII bytes written as \xNN (\t, \r, \n as such).
std::string QuoteExcerpt(std::string_view text);

struct ListingError {
    int line = 0;          // 1-based line number
    std::string element;   // the text that did not parse (may be the whole line)
    std::string reason;
};

// Every element must be exactly the text that ByteToText gives for some byte
// in the options' notation, and every line must begin with the options' row
// prefix. Accepts CR LF or LF line ends and a trailing ",".
std::variant<ByteString, ListingError> ParseListing(std::string_view text, const ResolvedOptions& options);

struct DataLineRules {
    std::function<bool(std::string_view line)> isOtherLine;  // lines that hold no data (labels, declarations)
    bool commaAfterEach = false;                              // every data line ends with ","
};

// The same reading with other lines among the data lines.
std::variant<ByteString, ListingError> ParseDataLines(std::string_view text, Notation notation,
                                                      std::string_view prefix, const DataLineRules& rules);

}  // namespace bitloom
