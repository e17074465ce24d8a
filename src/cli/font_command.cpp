/*
 * Turns one font file into text or a PNG sample sheet and returns the exit status. Characters from
 * text files are first gathered into a copy of the font options; the font is then opened and goes
 * through either FontSampleSheet and EncodeBitsAsPng or ConvertFontBytes. Both routes end in
 * WriteAll, so a failure before that leaves through Fail with the output still unopened.
 */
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

// The exit status once the output is written, or why it could not be.
int Written(const ConvertOptions& options, const Result<Done>& written) {
    if (written) return 0;
    return Fail(kExitFailure, (options.outputPath.empty() ? "-" : options.outputPath) + ": " + written.error().message);
}

}  // namespace

int RunFontConversion(const ConvertOptions& options) {
    const FontRequest& command = options.font;
    // A copy, because the loop below adds to its character set while options stays const.
    FontOptions font = command.options;
    for (const std::string& path : command.charsFrom) {
        InputBytes text;
        // Opened without a sniff function, since this is text and the picture check would refuse
        // it.
        if (const Result<Done> opened = text.Open(path); !opened)
            return Fail(kExitFailure, path + ": " + opened.error().message);
        if (text.View().size() > kMaxCharsFileBytes)
            return Fail(kExitFailure, path + ": larger than " + std::to_string(kMaxCharsFileBytes >> 20) + " MB");
        // An empty string means success; otherwise it is the reason.
        if (std::string error = AddCharsOfText(text.View(), font.chars); !error.empty())
            return Fail(kExitFailure, path + ": " + error);
    }
    InputBytes input;
    const std::string& path = command.path;
    if (const Result<Done> opened = input.Open(path); !opened)
        return Fail(kExitFailure, path + ": " + opened.error().message);

    if (command.sampleGiven) {
        auto sheet = FontSampleSheet(input.View(), font, options.bits, command.sample);
        if (!sheet) return Fail(sheet.error().usage ? kExitUsage : kExitFailure, path + ": " + sheet.error().message);
        const BitImage& bits = *sheet;
        const Result<std::string> png = EncodeBitsAsPng(bits.bits, bits.width, bits.height);
        if (!png) return Fail(kExitFailure, path + ": " + png.error().message);
        return Written(options, WriteAll(options.outputPath, *png));
    }

    // ConvertFontBytes takes the whole options, so the gathered characters travel in a second
    // copy.
    ConvertOptions withChars = options;
    withChars.font.options = font;
    FontConversion converted = ConvertFontBytes(input.View(), withChars, path);
    // Printed before the error is looked at, so notes appear even when the conversion fails.
    for (const std::string& note : converted.notes) std::cerr << "bitloom-convert: " << note << '\n';
    if (converted.error) return Fail(converted.error->usage ? kExitUsage : kExitFailure, converted.error->message);
    return Written(options, WriteAll(options.outputPath, converted.text));
}

}  // namespace bitloom
