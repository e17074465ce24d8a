// bitloom-convert: the window's conversion from a command line.
#include <algorithm>
#include <iostream>
#include <malloc.h>

#include "convert_options.h"
#include "file_io.h"
#include "frame_encoding.h"
#include "frames.h"
#include "font_command.h"
#include "image_file.h"
#include "output_limit.h"
#include "picture_planes.h"
#include "preset_text.h"
#include "reverse.h"
#include "sprite_session.h"

using namespace bitloom;

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

int Fail(int status, const std::string& message) {
    std::cerr << "bitloom-convert: " << OneLine(message) << '\n';
    return status;
}

// An input whose output would pass the limit. After other inputs it is named,
// with what those took: alone it may be far below the limit.
int RefuseTooLarge(const std::string& path, const ResolvedOptions& resolved, uint64_t bound, uint64_t frames,
                   uint64_t accounted) {
    const std::string reason = OutputTooLarge(resolved, bound, frames, accounted);
    return Fail(kExitUsage, accounted > 0 ? path + ": " + reason : reason);
}

int Write(const ConvertOptions& options, const std::string& output) {
    std::string reason;
    if (!WriteAll(options.outputPath, output, reason))
        return Fail(kExitFailure, (options.outputPath.empty() ? "-" : options.outputPath) + ": " + reason);
    return 0;
}

// The text of a converted input for C or MicroPython: its sprite's part of
// the file, written with the run's options as the whole file is.
std::string InputText(const ConvertOptions& options, const EncodedSprite& sprite, const std::string& name) {
    return options.Format() == OutputFormat::C ? WriteCArray(sprite, options.resolved, name)
                                                : WriteMicroPython(sprite, options.resolved, name);
}

// C and MicroPython: each input's sprite is held for the file written at the end.
bool HeldToTheEnd(const ConvertOptions& options) {
    return options.Format() == OutputFormat::C || options.Format() == OutputFormat::MicroPython;
}

// One input's encoded sprite made into its text (C and MicroPython: its
// sprite's part of the file, written at the run's end); an exit status.
int Deliver(Result<EncodedSprite> encoded, const ConvertOptions& options, bool held, uint64_t bound,
            const ResolvedOptions& resolved, const std::string& name, std::string& text, uint64_t& accounted) {
    if (!encoded) return Fail(kExitUsage, encoded.error().message);
    text = held ? InputText(options, *encoded, name) : WriteText(*encoded, resolved, name);
    accounted += held ? bound : text.size();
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
            if (!file_.Open(path_, failure_)) return;
        }
        if (!file_.Write(text, failure_)) file_.Abandon();
    }
    // The exit status once every text was added.
    int Finish() {
        if (failure_.empty() && file_.Commit(failure_)) return 0;
        return Fail(kExitFailure, (path_.empty() ? "-" : path_) + ": " + failure_);
    }

private:
    std::string path_;
    OutputFile file_;
    bool opened_ = false;
    std::string failure_;
};

// A picture decoded straight to one value a pixel (its bits, or a code of
// its planes), sized, bounded, encoded and made into its text.
template <typename Encode>
int ConvertDecodedBits(const ConvertOptions& options, const std::string& path, InputBytes& input, DecodedBits decoded,
                       int planes, Encode encode, std::string& text, uint64_t& accounted) {
    if (const std::string changed = input.Release(); !changed.empty()) return Fail(kExitFailure, path + ": " + changed);
    if (auto* reason = std::get_if<std::string>(&decoded)) return Fail(kExitFailure, path + ": " + *reason);
    const BitImage& picture = std::get<BitImage>(decoded);
    const ResolvedOptions resolved =
        SizedOptions(picture.width, picture.height, options.resolved, options.widthText, options.heightText);
    const std::string name = options.NameOf(path);
    const bool held = HeldToTheEnd(options);
    const uint64_t bound = OutputBytesBound(resolved, name.size(), 1, planes) * (held ? 2 : 1);
    if (accounted + bound > kMaxOutputBytes) return RefuseTooLarge(path, resolved, bound, 1, accounted);
    Result<EncodedSprite> encoded = encode(picture, resolved);
    // The picture's memory freed before the text is made: the text reuses it.
    decoded = std::string();
    return Deliver(std::move(encoded), options, held, bound, resolved, name, text, accounted);
}

// Planes of a picture (no frames, no mask) whose pixels each give their
// planes alone: decoded straight to a code a pixel, no surface of colours.
int ConvertCodedPlanes(const ConvertOptions& options, const std::string& path, InputBytes& input, ReadArea area,
                       std::string& text, uint64_t& accounted) {
    return ConvertDecodedBits(
        options, path, input, DecodePictureMapped(input.View(), area, PlaneCoder(options.bits, options.planes), &input),
        PlaneCount(options.planes),
        [&](const BitImage& codes, const ResolvedOptions& resolved) {
            return EncodeCodedPlanes(codes, resolved, options.bits, options.planes);
        },
        text, accounted);
}

// The frames of one input as cells, made into text as Convert makes a picture's.
int ConvertFrames(const ConvertOptions& options, const std::string& path, InputBytes& input, ReadArea area,
                  std::string& text, uint64_t& accounted) {
    // Planes without --frames: the picture alone, as one frame that is no cell.
    DecodedFrames decoded = std::string();
    if (options.framesGiven) {
        decoded = DecodeFrames(input.View(), area, options.frames);
    } else if (Decoded one = DecodePicture(input.View(), area); auto* picture = std::get_if<PixelSurface>(&one)) {
        decoded = std::vector<PixelSurface>();
        std::get<std::vector<PixelSurface>>(decoded).push_back(std::move(*picture));
    } else {
        decoded = std::get<std::string>(one);
    }
    if (const std::string changed = input.Release(); !changed.empty()) return Fail(kExitFailure, path + ": " + changed);
    if (auto* reason = std::get_if<std::string>(&decoded)) return Fail(kExitFailure, path + ": " + *reason);
    std::vector<PixelSurface>& frames = std::get<std::vector<PixelSurface>>(decoded);
    ResolvedOptions resolved = options.resolved;
    resolved.size = FrameSize(frames.front(), options.widthText, options.heightText);
    const std::string name = options.NameOf(path);
    const bool held = HeldToTheEnd(options);
    const uint64_t bound = OutputBytesBound(resolved, name.size(), frames.size(), PlaneCount(options.planes)) * (held ? 2 : 1);
    if (accounted + bound > kMaxOutputBytes) return RefuseTooLarge(path, resolved, bound, frames.size(), accounted);
    const MaskRule* maskRule = options.Layout().mask ? &options.maskRule : nullptr;
    Result<EncodedSprite> encoded =
        options.framesGiven
            ? EncodeFrames(std::move(frames), resolved, options.bitsGiven ? &options.bits : nullptr, options.planes, maskRule)
            : EncodePicturePlanes(frames.front(), resolved, options.bits, options.planes, maskRule);
    // The pictures' memory freed before the text is made: the text reuses it.
    std::vector<PixelSurface>().swap(frames);
    return Deliver(std::move(encoded), options, held, bound, resolved, name, text, accounted);
}

// Convert's way for a picture of which nothing but its bits is read (no
// rule of its own, no mask): decoded straight to bits, only the sprite's
// rows and columns, the same output.
int ConvertBits(const ConvertOptions& options, const std::string& path, InputBytes& input, std::string& text,
                uint64_t& accounted) {
    const bool importSize = options.widthText.empty() && options.heightText.empty();
    const SpriteSize fixed = importSize ? SpriteSize{} : FixClipsTexts(options.widthText, options.heightText);
    const ReadArea area = importSize ? ReadArea{kImportMaxWidth, kImportMaxHeight} : ReadArea{fixed.width, fixed.height};
    return ConvertDecodedBits(options, path, input, DecodePictureBits(input.View(), area, &input), 1, EncodeBitPicture,
                              text, accounted);
}

// Converts one input into its text (C and MicroPython: its sprite's part of
// the file). accounted: the output so far as the bound counts it; an exit
// status on failure.
int Convert(const ConvertOptions& options, const std::string& path, std::string& text, uint64_t& accounted) {
    InputBytes input;
    if (const std::string reason = input.Open(path, LooksLikePicture); !reason.empty())
        return Fail(kExitFailure, path + ": " + reason);
    PrepareLargeHeap(input.View().size(), DeclaredPixels(input.View()));
    // Rows below the sprite never reach the data: the decoder may stop there.
    int rowsNeeded = kImportMaxHeight;
    if (options.sizeGiven) rowsNeeded = FixClipsTexts(options.widthText, options.heightText).height;
    const ReadArea area{kCanvasWidth, std::min(kCanvasHeight, std::max(rowsNeeded, kImportMaxHeight))};
    if (!options.framesGiven && options.planes != PlaneMode::None && !options.Layout().mask &&
        PlanesPerPixel(options.bits, options.planes))
        return ConvertCodedPlanes(options, path, input, area, text, accounted);
    if (options.framesGiven || options.planes != PlaneMode::None)
        return ConvertFrames(options, path, input, area, text, accounted);
    if (!options.bitsGiven && !options.Layout().mask) return ConvertBits(options, path, input, text, accounted);
    auto decoded = DecodePicture(input.View(), area);
    if (const std::string changed = input.Release(); !changed.empty()) return Fail(kExitFailure, path + ": " + changed);
    if (auto* reason = std::get_if<std::string>(&decoded)) return Fail(kExitFailure, path + ": " + *reason);

    SpriteSession session(CanvasExtent::Sprite);
    const ResolvedOptions resolved =
        PrepareSprite(session, std::move(std::get<PixelSurface>(decoded)), options.resolved, options.widthText,
                      options.heightText, options.bitsGiven ? &options.bits : nullptr,
                      options.Layout().mask ? &options.maskRule : nullptr);
    const std::string name = options.NameOf(path);
    // C and MicroPython count by their bound, doubled for the per-cell sizes
    // and table lines and the escaped bytes; the others by their text.
    const bool held = HeldToTheEnd(options);
    const uint64_t bound = OutputBytesBound(resolved, name.size()) * (held ? 2 : 1);
    if (accounted + bound > kMaxOutputBytes) return RefuseTooLarge(path, resolved, bound, 1, accounted);
    Result<GenerationResult> generated = session.Generate(true, resolved, name);
    if (!generated) return Fail(kExitUsage, generated.error().message);
    text = held ? InputText(options, session.Held(), name) : std::move(generated->listing);
    accounted += held ? bound : text.size();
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

    if (!options.font.path.empty()) return RunFontConversion(options);
    if (options.reverse) {
        const std::string& path = options.inputs.front();
        InputBytes input;
        if (const std::string reason = input.Open(path); !reason.empty()) return Fail(kExitFailure, path + ": " + reason);
        const Result<std::string> png = ReverseToPng(options, input.View());
        if (const std::string changed = input.Release(); !changed.empty()) return Fail(kExitFailure, path + ": " + changed);
        if (!png) return Fail(kExitFailure, path + ": " + png.error().message);
        return Write(options, *png);
    }
    // A file name that some consumer refuses is mangled, and the user told once.
    if (options.label.empty())
        for (const std::string& path : options.inputs) {
            const std::string plain = PlainIdentifierFromPath(path), name = options.NameOf(path);
            if (!name.empty() && name != plain)
                std::cerr << "bitloom-convert: " << path << ": named '" << name << "', as '" << plain << "' is "
                          << ReservedNameReason(plain) << '\n';
        }
    // Each input's text goes out as soon as it is made, so a run of many
    // inputs holds one at a time. C and MicroPython put a head before the
    // first sprite and a tail (the table of all of them) after the last.
    Output output(options.outputPath);
    const std::string base = CFileBase(options.outputPath, options.NameOf(options.inputs.front()));
    std::string head;
    if (options.Format() == OutputFormat::C)
        head = CFileHead(options.resolved, base);
    else if (options.Format() == OutputFormat::MicroPython)
        head = MicroPythonFileHead(options.resolved);
    std::vector<std::string> names;
    uint64_t accounted = 0;
    std::string text;
    for (const std::string& path : options.inputs) {
        if (const int status = Convert(options, path, text, accounted); status != 0) return status;
        if (names.empty()) output.Add(head);
        output.Add(text);
        names.push_back(options.NameOf(path));
    }
    if (options.Format() == OutputFormat::C)
        output.Add(CFileTail(names, options.resolved, base));
    else if (options.Format() == OutputFormat::MicroPython)
        output.Add(MicroPythonFileTail(names, options.resolved));
    return output.Finish();
}
