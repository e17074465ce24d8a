#pragma once
// The converter's command line, parsed into the same OutputOptions the
// window reads from its controls, plus the converter's own layout options.
#include <optional>
#include <string>
#include <vector>

#include "output_options.h"
#include "picture_bits.h"
#include "target_output.h"

namespace bitloom {

using OutputFormat = TextFormat;

struct ConvertOptions {
    OutputOptions output;          // size texts empty: the picture's size, as a paste
    bool sizeGiven = false;
    OutputFormat format = OutputFormat::Listing;
    bool reverse = false;
    std::vector<std::string> inputs;  // "-" is standard input
    std::string outputPath;        // empty is standard output
    bool help = false;
    bool version = false;

    // The converter's own stages; each off by default.
    PictureBitsRule bits;
    bool bitsGiven = false;        // --threshold or --dither
    Packing packing = Packing::Horizontal;
    BitOrder bitOrder = BitOrder::MsbFirst;
    Rotation rotation = Rotation::None;
    Flip flip = Flip::None;
    int cellWidth = 0;
    int cellHeight = 0;
    int align = 1;
    bool sizeHeader = false;
    std::string label;
    std::string equate = "%s = %d";
    std::string cAttribute;
    bool lineFeedOnly = false;

    // True when the output needs the converter's layout stages; with none of
    // them the output is the window's, byte for byte.
    bool UsesTargetLayout() const;
    // The layout options for one generation at the resolved options.
    TargetOptions Target(const ResolvedOptions& resolved) const;
    // The name each input is written under: --label, else the file's name
    // when the format names its data (C, XBM, several inputs), else none.
    std::string NameOf(const std::string& input) const;
};

struct ParseOutcome {
    std::optional<ConvertOptions> options;
    std::string error;             // one line naming the option and the accepted values
};

ParseOutcome ParseConvertOptions(const std::vector<std::string>& args);

const char* ConvertUsage();

}  // namespace bitloom
