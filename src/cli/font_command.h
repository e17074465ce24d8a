#pragma once
// The converter's font front end: renders the --font file with its options
// and writes it in the chosen format, or writes the sample sheet.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert_options.h"

namespace bitloom {

// A font conversion of bytes already read (the --chars-from files included
// in options.font.options.chars): the text, or the one-line error and the
// exit status it takes, and the notes (missing characters, clipped glyphs)
// the converter gives on standard error. path names the font in messages.
struct FontConversion {
    std::optional<RenderedFont> rendered;  // set once the font is rendered
    std::string text;
    int status = 0;                        // 0, or the exit status of error
    std::string error;
    std::vector<std::string> notes;
};
FontConversion ConvertFontBytes(std::string_view bytes, const ConvertOptions& options, const std::string& path);

// Converts options.font; the exit status (missing characters and clipped
// glyphs are named once on standard error, and are no failure).
int RunFontConversion(const ConvertOptions& options);

}  // namespace bitloom
