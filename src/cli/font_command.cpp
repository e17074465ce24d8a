#include "font_command.h"

#include <algorithm>
#include <iostream>

#include "char_set.h"
#include "file_io.h"
#include "font_formats.h"
#include "output_limit.h"

namespace bitloom {
namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
// A --chars-from file is text a person wrote: far below the picture limit.
constexpr size_t kMaxCharsFileBytes = 16u << 20;

int Fail(int status, const std::string& message) {
    std::cerr << "bitloom-convert: " << message << '\n';
    return status;
}

std::string MissingList(const std::vector<char32_t>& missing) {
    std::string text;
    for (size_t i = 0; i < missing.size() && i < 20; ++i) text += (i ? ", " : "") + CodePointName(missing[i]);
    if (missing.size() > 20) text += " and " + std::to_string(missing.size() - 20) + " more";
    return text;
}

// Four lines, one per rendering, each naming itself in the font's own glyphs.
std::variant<BitImage, FontError> SampleSheet(std::string_view bytes, FontOptions options, const std::string& text) {
    std::u32string chars;
    size_t at = 0;
    if (!DecodeUtf8(text, chars, at)) return FontError{"--sample: the text is not UTF-8", true};
    const std::pair<Hinting, const char*> modes[] = {
        {Hinting::Native, "native: "}, {Hinting::Auto, "auto: "}, {Hinting::None, "none: "}, {Hinting::Grey, "grey: "}};
    std::vector<BitImage> lines;
    int width = 0, height = 0;
    for (const auto& [hinting, name] : modes) {
        std::u32string line(name, name + std::char_traits<char>::length(name));
        line += chars;
        options.hinting = hinting;
        options.chars = CharSet(line.begin(), line.end());
        options.box = GlyphBox::Proportional;
        options.fallbackGiven = false;
        auto rendered = RenderFont(bytes, options);
        if (auto* error = std::get_if<FontError>(&rendered)) return *error;
        lines.push_back(DrawText(std::get<RenderedFont>(rendered).font, line));
        width = std::max(width, lines.back().width);
        height += lines.back().height;
    }
    BitImage sheet(width, height);
    int y0 = 0;
    for (const BitImage& line : lines) {
        for (int y = 0; y < line.height; ++y)
            for (int x = 0; x < line.width; ++x) sheet.Set(x, y0 + y, line.At(x, y));
        y0 += line.height;
    }
    return sheet;
}

}  // namespace

FontConversion ConvertFontBytes(std::string_view bytes, const ConvertOptions& options, const std::string& path) {
    FontConversion out;
    auto fail = [&](int status, std::string error) {
        out.status = status;
        out.error = std::move(error);
        return std::move(out);
    };
    const FontRequest& command = options.font;
    auto rendered = RenderFont(bytes, command.options);
    if (auto* error = std::get_if<FontError>(&rendered))
        return fail(error->usage ? kExitUsage : kExitFailure, path + ": " + error->message);
    out.rendered = std::move(std::get<RenderedFont>(rendered));
    const RenderedFont& result = *out.rendered;
    if (!result.missing.empty())
        out.notes.push_back(path + ": " + std::to_string(result.missing.size()) + " character" +
                            (result.missing.size() == 1 ? "" : "s") + " not in the font" +
                            (command.options.fallbackGiven ? " (drawn as " + CodePointName(command.options.fallback) + ")"
                                                           : std::string(" (left out)")) +
                            ": " + MissingList(result.missing));
    if (result.clipped > 0)
        out.notes.push_back(path + ": " + std::to_string(result.clipped) + " glyph" +
                            (result.clipped == 1 ? " reaches" : "s reach") + " past the cell and " +
                            (result.clipped == 1 ? "is" : "are") + " clipped");

    const std::string name = options.label.empty() ? IdentifierFromPath(path) : options.label;
    if (command.format == FontFormat::GlyphTables) {
        // Each glyph is a sprite of its own: bound the text before any is made.
        uint64_t bound = 0;
        for (const Glyph& g : result.font.glyphs) {
            if (g.bits.width == 0 || g.bits.height == 0) continue;
            const ResolvedOptions at =
                options.At(std::to_string(std::min(g.bits.width, 999)), std::to_string(std::min(g.bits.height, 999)));
            bound += OutputBytesBound(at, name.size() + 5) + 128;
            if (bound > kMaxOutputBytes)
                return fail(kExitUsage, "the glyph tables could take more than " + std::to_string(kMaxOutputBytes >> 20) +
                                            " MB, more than one run may write; use larger cells, fewer characters or "
                                            "a smaller --font-size");
        }
    }
    FontText written = WriteFont(result.font, command.format, options.resolved, name);
    if (!written.error.empty()) return fail(kExitUsage, written.error);
    out.text = std::move(written.text);
    return out;
}

int RunFontConversion(const ConvertOptions& options) {
    const FontRequest& command = options.font;
    FontOptions font = command.options;
    for (const std::string& path : command.charsFrom) {
        InputBytes text;
        if (std::string reason = text.Open(path); !reason.empty()) return Fail(kExitFailure, path + ": " + reason);
        if (text.View().size() > kMaxCharsFileBytes)
            return Fail(kExitFailure, path + ": larger than " + std::to_string(kMaxCharsFileBytes >> 20) + " MB");
        if (std::string error = AddCharsOfText(text.View(), font.chars); !error.empty())
            return Fail(kExitFailure, path + ": " + error);
    }
    InputBytes input;
    const std::string& path = command.path;
    if (std::string reason = input.Open(path); !reason.empty()) return Fail(kExitFailure, path + ": " + reason);

    if (command.sampleGiven) {
        auto sheet = SampleSheet(input.View(), font, command.sample);
        if (auto* error = std::get_if<FontError>(&sheet))
            return Fail(error->usage ? kExitUsage : kExitFailure, path + ": " + error->message);
        const BitImage& bits = std::get<BitImage>(sheet);
        const Result<std::string> png = EncodeBitsAsPng(bits.bits, bits.width, bits.height);
        if (!png) return Fail(kExitFailure, path + ": " + png.error().message);
        std::string reason;
        if (!WriteAll(options.outputPath, *png, reason))
            return Fail(kExitFailure, (options.outputPath.empty() ? "-" : options.outputPath) + ": " + reason);
        return 0;
    }

    ConvertOptions withChars = options;
    withChars.font.options = font;
    FontConversion converted = ConvertFontBytes(input.View(), withChars, path);
    for (const std::string& note : converted.notes) std::cerr << "bitloom-convert: " << note << '\n';
    if (converted.status != 0) return Fail(converted.status, converted.error);
    std::string reason;
    if (!WriteAll(options.outputPath, converted.text, reason))
        return Fail(kExitFailure, (options.outputPath.empty() ? "-" : options.outputPath) + ": " + reason);
    return 0;
}

}  // namespace bitloom
