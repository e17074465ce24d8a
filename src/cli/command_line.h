#pragma once
// The converter's command line: argv through the option table (getopt_long)
// into the typed options.
#include <optional>
#include <string>
#include <vector>

#include "convert_options.h"

namespace bitloom {

struct ParseOutcome {
    std::optional<ConvertOptions> options;
    std::string error;             // one line naming the option and the accepted values
};

// Parses the arguments (without the program's name). A --target preset fills
// the options the arguments did not give; then the rules between options are
// checked. Errors are one printable line: control characters as \xNN.
ParseOutcome ParseConvertOptions(const std::vector<std::string>& args);

}  // namespace bitloom
