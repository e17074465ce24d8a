#pragma once
// The conversion of a font: rendered with its options and written in the
// chosen format; and the sample sheet of its renderings.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "convert_options.h"
#include "result.h"

namespace bitloom {

// A font conversion of bytes already read (the --chars-from files included
// in options.font.options.chars): the text, or the one-line error and
// whether the options are at fault, and the notes (missing characters, clipped glyphs)
// the converter gives on standard error. path names the font in messages.
struct FontConversion {
    std::optional<RenderedFont> rendered;  // set once the font is rendered
    std::string text;
    std::optional<Error> error;            // set when the conversion failed (usage: the options' fault)
    std::vector<std::string> notes;
};
FontConversion ConvertFontBytes(std::string_view bytes, const ConvertOptions& options, const std::string& path);

// Four lines, one per rendering, each naming itself in the font's own glyphs
// followed by text (UTF-8); the grey line made 1-bit by bits. A sheet past
// kMaxSampleSide pixels a side or kMaxSamplePixels in all is refused (usage)
// before it is drawn.
inline constexpr int64_t kMaxSampleSide = 65535;
inline constexpr int64_t kMaxSamplePixels = int64_t{32} << 20;
Result<BitImage> FontSampleSheet(std::string_view bytes, FontOptions options, const PictureBitsRule& bits,
                                 const std::string& text);

}  // namespace bitloom
