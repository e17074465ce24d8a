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

int Write(const ConvertOptions& options, const std::string& output) {
    std::string reason;
    if (!WriteAll(options.outputPath, output, reason))
        return Fail(kExitFailure, (options.outputPath.empty() ? "-" : options.outputPath) + ": " + reason);
    return 0;
}

// A large text is moved, not copied, when it is the first.
void Append(std::string& output, std::string text) {
    if (output.empty())
        output = std::move(text);
    else
        output += text;
}

// One input's encoded sprite: held for the file written at the end (C and
// MicroPython), else its text appended; an exit status.
int Deliver(Result<EncodedSprite> encoded, bool held, const ResolvedOptions& resolved, const std::string& name,
            std::string& output, std::vector<NamedSprite>& sprites) {
    if (!encoded) return Fail(kExitUsage, encoded.error().message);
    if (held)
        sprites.push_back({name, std::move(*encoded)});
    else
        Append(output, WriteText(*encoded, resolved, name));
    return 0;
}

// The frames of one input as cells, appended as Convert appends a picture.
int ConvertFrames(const ConvertOptions& options, const std::string& path, InputBytes& input, ReadArea area,
                  std::string& output, std::vector<NamedSprite>& sprites, uint64_t& pending) {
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
    const bool held = options.Format() == OutputFormat::C || options.Format() == OutputFormat::MicroPython;
    const uint64_t bound = OutputBytesBound(resolved, name.size(), frames.size(), PlaneCount(options.planes)) * (held ? 2 : 1);
    if (output.size() + pending + bound > kMaxOutputBytes)
        return Fail(kExitUsage, OutputTooLarge(resolved, bound, frames.size()));
    if (held) pending += bound;
    const MaskRule* maskRule = options.Layout().mask ? &options.maskRule : nullptr;
    Result<EncodedSprite> encoded =
        options.framesGiven
            ? EncodeFrames(std::move(frames), resolved, options.bitsGiven ? &options.bits : nullptr, options.planes, maskRule)
            : EncodePicturePlanes(frames.front(), resolved, options.bits, options.planes, maskRule);
    return Deliver(std::move(encoded), held, resolved, name, output, sprites);
}

// Convert's way for a picture of which nothing but its bits is read (no
// rule of its own, no mask): decoded straight to bits, only the sprite's
// rows and columns, the same output.
int ConvertBits(const ConvertOptions& options, const std::string& path, InputBytes& input, std::string& output,
                std::vector<NamedSprite>& sprites, uint64_t& pending) {
    const bool importSize = options.widthText.empty() && options.heightText.empty();
    const SpriteSize fixed = importSize ? SpriteSize{} : FixClipsTexts(options.widthText, options.heightText);
    const ReadArea area = importSize ? ReadArea{kImportMaxWidth, kImportMaxHeight} : ReadArea{fixed.width, fixed.height};
    DecodedBits decoded = DecodePictureBits(input.View(), area, &input);
    if (const std::string changed = input.Release(); !changed.empty()) return Fail(kExitFailure, path + ": " + changed);
    if (auto* reason = std::get_if<std::string>(&decoded)) return Fail(kExitFailure, path + ": " + *reason);
    const BitImage& picture = std::get<BitImage>(decoded);
    const ResolvedOptions resolved =
        SizedOptions(picture.width, picture.height, options.resolved, options.widthText, options.heightText);
    const std::string name = options.NameOf(path);
    const bool held = options.Format() == OutputFormat::C || options.Format() == OutputFormat::MicroPython;
    const uint64_t bound = OutputBytesBound(resolved, name.size()) * (held ? 2 : 1);
    if (output.size() + pending + bound > kMaxOutputBytes) return Fail(kExitUsage, OutputTooLarge(resolved, bound));
    if (held) pending += bound;
    Result<EncodedSprite> encoded = EncodeBitPicture(picture, resolved);
    return Deliver(std::move(encoded), held, resolved, name, output, sprites);
}

// Converts one input and appends its output (C and MicroPython: its sprite,
// written as one file at the end); an exit status on failure.
int Convert(const ConvertOptions& options, const std::string& path, std::string& output,
            std::vector<NamedSprite>& sprites, uint64_t& pending) {
    InputBytes input;
    if (const std::string reason = input.Open(path, LooksLikePicture); !reason.empty())
        return Fail(kExitFailure, path + ": " + reason);
    PrepareLargeHeap(input.View().size());
    // Rows below the sprite never reach the data: the decoder may stop there.
    int rowsNeeded = kImportMaxHeight;
    if (options.sizeGiven) rowsNeeded = FixClipsTexts(options.widthText, options.heightText).height;
    const ReadArea area{kCanvasWidth, std::min(kCanvasHeight, std::max(rowsNeeded, kImportMaxHeight))};
    if (options.framesGiven || options.planes != PlaneMode::None)
        return ConvertFrames(options, path, input, area, output, sprites, pending);
    if (!options.bitsGiven && !options.Layout().mask) return ConvertBits(options, path, input, output, sprites, pending);
    auto decoded = DecodePicture(input.View(), area);
    if (const std::string changed = input.Release(); !changed.empty()) return Fail(kExitFailure, path + ": " + changed);
    if (auto* reason = std::get_if<std::string>(&decoded)) return Fail(kExitFailure, path + ": " + *reason);

    SpriteSession session(CanvasExtent::Sprite);
    const ResolvedOptions resolved =
        PrepareSprite(session, std::move(std::get<PixelSurface>(decoded)), options.resolved, options.widthText,
                      options.heightText, options.bitsGiven ? &options.bits : nullptr,
                      options.Layout().mask ? &options.maskRule : nullptr);
    const std::string name = options.NameOf(path);
    // C and MicroPython are written at the end: their bound is kept until then,
    // doubled for the per-cell sizes and table lines and the escaped bytes.
    const bool held = options.Format() == OutputFormat::C || options.Format() == OutputFormat::MicroPython;
    const uint64_t bound = OutputBytesBound(resolved, name.size()) * (held ? 2 : 1);
    if (output.size() + pending + bound > kMaxOutputBytes) return Fail(kExitUsage, OutputTooLarge(resolved, bound));
    if (held) pending += bound;
    Result<GenerationResult> generated = session.Generate(true, resolved, name);
    if (!generated) return Fail(kExitUsage, generated.error().message);
    if (held)
        sprites.push_back({name, session.Held()});
    else
        Append(output, std::move(generated->listing));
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
    std::string output;
    std::vector<NamedSprite> sprites;
    uint64_t pending = 0;
    for (const std::string& path : options.inputs)
        if (const int status = Convert(options, path, output, sprites, pending); status != 0) return status;
    if (options.Format() == OutputFormat::C) {
        output = WriteCFile(sprites, options.resolved, CFileBase(options.outputPath, sprites.front().name));
    } else if (options.Format() == OutputFormat::MicroPython) {
        output = WriteMicroPythonFile(sprites, options.resolved);
    }
    return Write(options, output);
}
