#include "picture_run.h"

#include <algorithm>
#include <optional>

#include "frame_encoding.h"
#include "frames.h"
#include "image_file.h"
#include "output_limit.h"
#include "picture_bits.h"
#include "picture_planes.h"
#include "preset_text.h"
#include "sprite_session.h"

namespace bitloom {
namespace {

// The input's fault (it cannot be read), or the options' (they ask for
// more than a run may write, or what the sprite cannot hold).
Error Failure(std::string message) { return Error{std::move(message)}; }
Error Refusal(std::string message) { return Error{std::move(message), true}; }

// An input whose output would pass the limit. After other inputs it is named,
// with what those took: alone it may be far below the limit.
Error RefuseTooLarge(const std::string& path, const ResolvedOptions& resolved, uint64_t bound, uint64_t frames,
                     uint64_t accounted) {
    const std::string reason = OutputTooLarge(resolved, bound, frames, accounted);
    return Refusal(accounted > 0 ? path + ": " + reason : reason);
}

// The text of a converted input for C or MicroPython: its sprite's part of
// the file, written with the run's options as the whole file is.
std::string InputText(const ConvertOptions& options, const EncodedSprite& sprite, const std::string& name) {
    return options.Format() == TextFormat::C ? WriteCArray(sprite, options.resolved, name)
                                                : WriteMicroPython(sprite, options.resolved, name);
}

// C and MicroPython: each input's sprite is held for the file written at the end.
bool HeldToTheEnd(const ConvertOptions& options) {
    return options.Format() == TextFormat::C || options.Format() == TextFormat::MicroPython;
}

// The bytes before and after a codec the targets decode (--rle keeps its output as it was).
std::string SizeReport(const EncodedSprite& sprite, const ResolvedOptions& resolved) {
    static const char* const kCodecs[] = {"", "", "gba-lz77", "gba-rle", "lz4"};
    if (resolved.compression == Compression::None || resolved.compression == Compression::Rle) return {};
    const size_t before = sprite.cells.unpacked + sprite.maskCells.unpacked, after = sprite.Size();
    return std::to_string(before) + " bytes, " + kCodecs[static_cast<int>(resolved.compression)] + " " +
           std::to_string(after) + " bytes (" + std::to_string(before ? (after * 100 + before / 2) / before : 0) + " %)";
}

// One input's encoded sprite made into its text (C and MicroPython: its
// sprite's part of the file, written at the run's end).
Result<std::string> Deliver(Result<EncodedSprite> encoded, const ConvertOptions& options, bool held, uint64_t bound,
                            const ResolvedOptions& resolved, const std::string& name, uint64_t& accounted,
                            std::string& report) {
    if (!encoded) return Refusal(encoded.error().message);
    report = SizeReport(*encoded, resolved);
    std::string text = held ? InputText(options, *encoded, name) : WriteText(*encoded, resolved, name);
    accounted += held ? bound : text.size();
    return text;
}

// A picture decoded straight to one value a pixel (its bits, or a code of
// its planes), sized, bounded, encoded and made into its text.
template <typename Encode>
Result<std::string> ConvertDecodedBits(const ConvertOptions& options, const std::string& path, PictureInput& input,
                                       DecodedBits decoded, int planes, Encode encode, uint64_t& accounted,
                                       std::string& report) {
    if (const Result<Done> released = input.Release(); !released) return Failure(path + ": " + released.error().message);
    if (!decoded) return Failure(path + ": " + decoded.error().message);
    const BitImage& picture = *decoded;
    const ResolvedOptions resolved =
        SizedOptions(picture.width, picture.height, options.resolved, options.widthText, options.heightText);
    const std::string name = options.NameOf(path);
    const bool held = HeldToTheEnd(options);
    const uint64_t bound = OutputBytesBound(resolved, name.size(), 1, planes) * (held ? 2 : 1);
    if (accounted + bound > kMaxOutputBytes) return RefuseTooLarge(path, resolved, bound, 1, accounted);
    Result<EncodedSprite> encoded = encode(picture, resolved);
    // The picture's memory freed before the text is made: the text reuses it.
    decoded = Error{};
    return Deliver(std::move(encoded), options, held, bound, resolved, name, accounted, report);
}

// Planes of a picture (no frames, no mask) whose pixels each give their
// planes alone: decoded straight to a code a pixel, no surface of colours.
Result<std::string> ConvertCodedPlanes(const ConvertOptions& options, const std::string& path, PictureInput& input,
                                       ReadArea area, uint64_t& accounted, std::string& report) {
    return ConvertDecodedBits(
        options, path, input, DecodePictureMapped(input.View(), area, PlaneCoder(options.bits, options.planes), &input),
        PlaneCount(options.planes),
        [&](const BitImage& codes, const ResolvedOptions& resolved) {
            return EncodeCodedPlanes(codes, resolved, options.bits, options.planes);
        },
        accounted, report);
}

// The frames of an animation, each encoded as soon as it is composed (then
// let go), joined as cells and made into text as Convert makes a picture's.
// What fails first is said as if every frame were decoded before any is
// encoded: the input's damage, then the output's bound, then the encoder's.
Result<std::string> StreamFrames(const ConvertOptions& options, const std::string& path, PictureInput& input,
                                 ReadArea area, uint64_t& accounted, std::string& report) {
    ResolvedOptions resolved = options.resolved;
    const PictureBitsRule* rule = options.bitsGiven ? &options.bits : nullptr;
    const MaskRule* maskRule = options.Layout().mask ? &options.maskRule : nullptr;
    const std::string name = options.NameOf(path);
    const bool held = HeldToTheEnd(options);
    auto boundOf = [&](size_t frames) {
        return OutputBytesBound(resolved, name.size(), frames, PlaneCount(options.planes)) * (held ? 2 : 1);
    };
    // Each frame joined as soon as it is encoded: the frames' bytes are held
    // once, never both apart and joined.
    EncodedSprite joined;
    size_t encodedFrames = 0;
    std::optional<Error> refused;
    bool tooLarge = false;  // the frames so far pass the output's bound: none more is encoded
    size_t count = 0;
    const FrameSink sink = [&](const PixelSurface& frame) {
        if (count++ == 0) resolved.size = FrameSize(frame, options.widthText, options.heightText);
        // The bound grows with the frames: passed now, it is passed at the end.
        tooLarge = tooLarge || accounted + boundOf(count) > kMaxOutputBytes;
        if (refused || tooLarge) return;
        Result<EncodedSprite> one = EncodeFrame(frame, resolved, rule, options.planes, maskRule);
        if (one)
            AppendFrame(joined, std::move(*one), encodedFrames++ == 0);
        else
            refused = one.error();
    };
    const DecodedFrames decoded = DecodeFrames(input.View(), area, options.frames, nullptr, &sink);
    if (const Result<Done> released = input.Release(); !released) return Failure(path + ": " + released.error().message);
    if (!decoded) return Failure(path + ": " + decoded.error().message);
    const uint64_t bound = boundOf(count);
    if (accounted + bound > kMaxOutputBytes) return RefuseTooLarge(path, resolved, bound, count, accounted);
    if (refused) return Deliver(*refused, options, held, bound, resolved, name, accounted, report);
    return Deliver(std::move(joined), options, held, bound, resolved, name, accounted, report);
}

// The frames of one input as cells, made into text as Convert makes a picture's.
Result<std::string> ConvertFrames(const ConvertOptions& options, const std::string& path, PictureInput& input,
                                  ReadArea area, uint64_t& accounted, std::string& report) {
    if (options.framesGiven) return StreamFrames(options, path, input, area, accounted, report);
    // Planes without --frames: the picture alone, as one frame that is no cell.
    DecodedFrames decoded = Error{};
    if (Decoded one = DecodePicture(input.View(), area); one) {
        std::vector<PixelSurface> single;
        single.push_back(std::move(*one));
        decoded = std::move(single);
    } else {
        decoded = one.error();
    }
    if (const Result<Done> released = input.Release(); !released) return Failure(path + ": " + released.error().message);
    if (!decoded) return Failure(path + ": " + decoded.error().message);
    std::vector<PixelSurface>& frames = *decoded;
    ResolvedOptions resolved = options.resolved;
    resolved.size = FrameSize(frames.front(), options.widthText, options.heightText);
    const std::string name = options.NameOf(path);
    const bool held = HeldToTheEnd(options);
    const uint64_t bound = OutputBytesBound(resolved, name.size(), frames.size(), PlaneCount(options.planes)) * (held ? 2 : 1);
    if (accounted + bound > kMaxOutputBytes) return RefuseTooLarge(path, resolved, bound, frames.size(), accounted);
    const MaskRule* maskRule = options.Layout().mask ? &options.maskRule : nullptr;
    Result<EncodedSprite> encoded = EncodePicturePlanes(frames.front(), resolved, options.bits, options.planes, maskRule);
    // The pictures' memory freed before the text is made: the text reuses it.
    std::vector<PixelSurface>().swap(frames);
    return Deliver(std::move(encoded), options, held, bound, resolved, name, accounted, report);
}

// Convert's way for a picture of which nothing but its bits is read (no
// mask): decoded straight to bits, only the sprite's rows and columns, the
// rule (threshold or dithering) applied row by row as they come, the same output.
Result<std::string> ConvertBits(const ConvertOptions& options, const std::string& path, PictureInput& input,
                                uint64_t& accounted, std::string& report) {
    const bool importSize = options.widthText.empty() && options.heightText.empty();
    const SpriteSize fixed = importSize ? SpriteSize{} : FixClipsTexts(options.widthText, options.heightText);
    const ReadArea area = importSize ? ReadArea{kImportMaxWidth, kImportMaxHeight} : ReadArea{fixed.width, fixed.height};
    // The area is the sprite's (or holds it, clipped to the picture): the rule's area too.
    DecodedBits decoded = options.bits == PictureBitsRule{}
                              ? DecodePictureBits(input.View(), area, &input)
                              : DecodePictureMapped(input.View(), area,
                                                    PictureBitsMap(options.bits, area.width, area.height), &input);
    return ConvertDecodedBits(options, path, input, std::move(decoded), 1, EncodeBitPicture, accounted,
                              report);
}

}  // namespace

DecodeRoute DecodeRouteOf(const ConvertOptions& options) {
    if (!options.framesGiven && options.planes != PlaneMode::None && !options.Layout().mask &&
        PlanesPerPixel(options.bits, options.planes))
        return DecodeRoute::CodedPlanes;
    if (options.framesGiven || options.planes != PlaneMode::None) return DecodeRoute::Frames;
    if (!options.Layout().mask) return DecodeRoute::Bits;
    return DecodeRoute::Colours;
}

PictureRun::PictureRun(const ConvertOptions& options) : options_(options) {}

std::vector<std::string> PictureRun::Notes() const {
    std::vector<std::string> notes;
    // A file name that some consumer refuses is mangled, and the user told once.
    if (options_.label.empty())
        for (const std::string& path : options_.inputs) {
            const std::string plain = PlainIdentifierFromPath(path), name = options_.NameOf(path);
            if (!name.empty() && name != plain)
                notes.push_back(path + ": named '" + name + "', as '" + plain + "' is " + ReservedNameReason(plain));
        }
    return notes;
}

std::string PictureRun::Base() const {
    return options_.inputs.empty() ? std::string() : CFileBase(options_.outputPath, options_.NameOf(options_.inputs.front()));
}

std::string PictureRun::Head() const {
    if (options_.Format() == TextFormat::C) return CFileHead(options_.resolved, Base());
    if (options_.Format() == TextFormat::MicroPython) return MicroPythonFileHead(options_.resolved);
    return {};
}

Result<std::string> PictureRun::Convert(const std::string& path, PictureInput& input) {
    const ConvertOptions& options = options_;
    report_.clear();
    // Rows below the sprite never reach the data: the decoder may stop there.
    int rowsNeeded = kImportMaxHeight;
    if (options.sizeGiven) rowsNeeded = FixClipsTexts(options.widthText, options.heightText).height;
    const ReadArea area{kCanvasWidth, std::min(kCanvasHeight, std::max(rowsNeeded, kImportMaxHeight))};
    Result<std::string> text = [&]() -> Result<std::string> {
        switch (DecodeRouteOf(options)) {
            case DecodeRoute::CodedPlanes: return ConvertCodedPlanes(options, path, input, area, accounted_, report_);
            case DecodeRoute::Frames: return ConvertFrames(options, path, input, area, accounted_, report_);
            case DecodeRoute::Bits: return ConvertBits(options, path, input, accounted_, report_);
            case DecodeRoute::Colours: break;
        }
        auto decoded = DecodePicture(input.View(), area);
        if (const Result<Done> released = input.Release(); !released) return Failure(path + ": " + released.error().message);
        if (!decoded) return Failure(path + ": " + decoded.error().message);

        SpriteSession session(CanvasExtent::Sprite);
        const ResolvedOptions resolved =
            PrepareSprite(session, std::move(*decoded), options.resolved, options.widthText,
                          options.heightText, options.bitsGiven ? &options.bits : nullptr,
                          options.Layout().mask ? &options.maskRule : nullptr);
        const std::string name = options.NameOf(path);
        // C and MicroPython count by their bound, doubled for the per-cell sizes
        // and table lines and the escaped bytes; the others by their text.
        const bool held = HeldToTheEnd(options);
        const uint64_t bound = OutputBytesBound(resolved, name.size()) * (held ? 2 : 1);
        if (accounted_ + bound > kMaxOutputBytes) return RefuseTooLarge(path, resolved, bound, 1, accounted_);
        Result<GenerationResult> generated = session.Generate(true, resolved, name);
        if (!generated) return Refusal(generated.error().message);
        report_ = SizeReport(session.Held(), resolved);
        std::string listing = held ? InputText(options, session.Held(), name) : std::move(generated->listing);
        accounted_ += held ? bound : listing.size();
        return listing;
    }();
    if (text) names_.push_back(options.NameOf(path));
    return text;
}

std::string PictureRun::Tail() const {
    if (options_.Format() == TextFormat::C) return CFileTail(names_, options_.resolved, Base());
    if (options_.Format() == TextFormat::MicroPython) return MicroPythonFileTail(names_, options_.resolved);
    return {};
}

}  // namespace bitloom
