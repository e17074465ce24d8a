#pragma once
// The converter's font front end: renders the --font file with its options
// and writes it in the chosen format, or writes the sample sheet.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert_options.h"
#include "font_run.h"

namespace bitloom {

// Converts options.font; the exit status (missing characters and clipped
// glyphs are named once on standard error, and are no failure).
int RunFontConversion(const ConvertOptions& options);

}  // namespace bitloom
