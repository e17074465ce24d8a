// bitloom-convert: the window's conversion from a command line.
#include <algorithm>
#include <iostream>
#include <malloc.h>

#include "convert_options.h"
#include "file_io.h"
#include "image_file.h"
#include "reverse.h"
#include "sprite_session.h"

using namespace bitloom;

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

int Fail(int status, const std::string& message) {
    std::cerr << "bitloom-convert: " << message << '\n';
    return status;
}

int Write(const ConvertOptions& options, const std::string& output) {
    std::string reason;
    if (!WriteAll(options.outputPath, output, reason))
        return Fail(kExitFailure, (options.outputPath.empty() ? "-" : options.outputPath) + ": " + reason);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    // Keep freed blocks in the heap: the decoder's buffers are reused for the
    // canvas, which saves thousands of page faults on a large picture.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    const ParseOutcome parsed = ParseConvertOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.options) return Fail(kExitUsage, parsed.error);
    const ConvertOptions& options = *parsed.options;
    if (options.help) {
        std::cout << ConvertUsage();
        return 0;
    }
    if (options.version) {
        std::cout << "bitloom-convert 1.0\n";
        return 0;
    }

    InputBytes input;
    if (!input.Open(options.input)) return Fail(kExitFailure, options.input + ": cannot read the file");
    if (options.reverse) {
        const ReverseOutcome reversed = ReverseToPng(options, input.View());
        if (!reversed.error.empty()) return Fail(kExitFailure, options.input + ": " + reversed.error);
        return Write(options, reversed.png);
    }
    PrepareLargeHeap(input.View().size());

    // Rows below the sprite never reach the data: the decoder may stop there.
    int rowsNeeded = kImportMaxHeight;
    if (options.sizeGiven) rowsNeeded = FixClipsTexts(options.output.widthText, options.output.heightText).height;
    auto decoded = DecodePicture(input.View(), std::max(rowsNeeded, kImportMaxHeight));
    input.Release();
    if (auto* reason = std::get_if<std::string>(&decoded)) return Fail(kExitFailure, options.input + ": " + *reason);
    SpriteSession session(CanvasExtent::Sprite);
    GenerationResult result = ConvertPicture(session, std::move(std::get<PixelSurface>(decoded)), options.output);
    if (options.format == OutputFormat::Listing) return Write(options, result.listing);
    return Write(options, std::string(session.PicData().begin(), session.PicData().end()));
}
