#pragma once
// The converter's command line, parsed into the same OutputOptions the
// window reads from its controls.
#include <optional>
#include <string>
#include <vector>

#include "output_options.h"

namespace bitloom {

enum class OutputFormat { Listing, Binary };

struct ConvertOptions {
    OutputOptions output;          // size texts empty: the picture's size, as a paste
    bool sizeGiven = false;
    OutputFormat format = OutputFormat::Listing;
    bool reverse = false;
    std::string input;             // "-" is standard input
    std::string outputPath;        // empty is standard output
    bool help = false;
    bool version = false;
};

struct ParseOutcome {
    std::optional<ConvertOptions> options;
    std::string error;             // one line naming the option and the accepted values
};

ParseOutcome ParseConvertOptions(const std::vector<std::string>& args);

const char* ConvertUsage();

}  // namespace bitloom
