// bitloom-convert: the window's conversion from a command line.
#include <iostream>
#include <malloc.h>

#include "command_line.h"
#include "convert_options.h"
#include "file_io.h"
#include "font_command.h"
#include "image_file.h"
#include "picture_run.h"
#include "reverse.h"

using namespace bitloom;

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

int Fail(int status, const std::string& message) {
    std::cerr << "bitloom-convert: " << OneLine(message) << '\n';
    return status;
}

int Write(const ConvertOptions& options, const std::string& output) {
    if (const Result<Done> written = WriteAll(options.outputPath, output); !written)
        return Fail(kExitFailure, (options.outputPath.empty() ? "-" : options.outputPath) + ": " + written.error().message);
    return 0;
}

// The output, written input by input as each is converted. It is opened at
// the first text, after the first input converted: an input that fails before
// is told, not the output. A failure to write is told once every input has
// converted, as the inputs' own failures come first.
class Output {
public:
    explicit Output(const std::string& path) : path_(path) {}
    void Add(std::string_view text) {
        if (!failure_.empty()) return;
        if (!opened_) {
            opened_ = true;
            if (const Result<Done> opened = file_.Open(path_); !opened) {
                failure_ = opened.error().message;
                return;
            }
        }
        if (const Result<Done> written = file_.Write(text); !written) {
            failure_ = written.error().message;
            file_.Abandon();
        }
    }
    // The exit status once every text was added.
    int Finish() {
        if (failure_.empty()) {
            const Result<Done> committed = file_.Commit();
            if (committed) return 0;
            failure_ = committed.error().message;
        }
        return Fail(kExitFailure, (path_.empty() ? "-" : path_) + ": " + failure_);
    }

private:
    std::string path_;
    OutputFile file_;
    bool opened_ = false;
    std::string failure_;
};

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

    if (!options.font.path.empty()) return RunFontConversion(options);
    if (options.reverse) {
        const std::string& path = options.inputs.front();
        // Binary tiles: their map is a file of its own, read first (one input is open at a time).
        std::string mapBytes;
        if (options.tiles.map && options.Format() == TextFormat::Binary) {
            InputBytes map;
            if (const Result<Done> opened = map.Open(options.tiles.mapFile); !opened)
                return Fail(kExitFailure, options.tiles.mapFile + ": " + opened.error().message);
            mapBytes = std::string(map.View());
            if (const Result<Done> released = map.Release(); !released)
                return Fail(kExitFailure, options.tiles.mapFile + ": " + released.error().message);
        }
        InputBytes input;
        if (const Result<Done> opened = input.Open(path); !opened)
            return Fail(kExitFailure, path + ": " + opened.error().message);
        const Result<std::string> png = ReverseToPng(options, input.View(), mapBytes);
        if (const Result<Done> released = input.Release(); !released)
            return Fail(kExitFailure, path + ": " + released.error().message);
        if (!png) return Fail(kExitFailure, path + ": " + png.error().message);
        return Write(options, *png);
    }
    PictureRun run(options);
    for (const std::string& note : run.Notes()) std::cerr << "bitloom-convert: " << note << '\n';
    // Each input's text goes out as soon as it is made, so a run of many
    // inputs holds one at a time. C and MicroPython put a head before the
    // first sprite and a tail (the table of all of them) after the last.
    Output output(options.outputPath);
    bool first = true;
    for (const std::string& path : options.inputs) {
        InputBytes input;
        if (const Result<Done> opened = input.Open(path, LooksLikePicture); !opened)
            return Fail(kExitFailure, path + ": " + opened.error().message);
        PrepareLargeHeap(input.View().size(), DeclaredPixels(input.View()));
        const Result<std::string> text = run.Convert(path, input);
        if (!text) return Fail(text.error().usage ? kExitUsage : kExitFailure, text.error().message);
        if (!run.CompressionReport().empty())
            std::cerr << "bitloom-convert: " << path << ": " << run.CompressionReport() << '\n';
        if (options.tiles.map && options.Format() == TextFormat::Binary)
            if (const Result<Done> written = WriteAll(options.tiles.mapFile,
                                                      std::string(run.Tiles().mapBytes.begin(), run.Tiles().mapBytes.end()));
                !written)
                return Fail(kExitFailure, options.tiles.mapFile + ": " + written.error().message);
        if (first) output.Add(run.Head());
        first = false;
        output.Add(*text);
    }
    if (const std::string tail = run.Tail(); !tail.empty()) output.Add(tail);
    return output.Finish();
}
