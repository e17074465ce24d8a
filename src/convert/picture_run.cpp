#include "picture_run.h"

#include <algorithm>
#include <optional>

#include "frame_encoding.h"
#include "frames.h"
#include "canvas_composition.h"
#include "image_file.h"
#include "output_limit.h"
#include "picture_fit.h"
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

// The sprite's values as its encoder reads them: the picture's within the
// sprite (flip swaps its bits), outside elsewhere.
BitImage SpriteValues(const BitImage& picture, const SpriteSize& size, uint8_t flip, uint8_t outside) {
    BitImage values(size.width, size.height, outside);
    const int width = std::min<int>(size.width, picture.width), height = std::min<int>(size.height, picture.height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) values.Set(x, y, picture.At(x, y) ^ flip);
    return values;
}

// The sprite's cells kept once each, every tile encoded as a cell of its own
// (so every layout, plane and codec applies to it as to any cell), and the map.
template <typename Encode>
Result<EncodedSprite> EncodeUniqueTiles(const BitImage& values, const ResolvedOptions& resolved,
                                        const TileOptions& tiles, Encode encode, TileRun& run) {
    const LayoutOptions& layout = resolved.layout;
    if (const Result<CellShape> shape = ShapeOf(values.width, values.height, resolved); !shape) return shape.error();
    UniqueTiles unique = MakeTilesUnique(values, layout.cellWidth, layout.cellHeight, tiles.unique && tiles.flips);
    if (!tiles.unique) {
        // The map of every cell as it lies: the cells are the tiles.
        for (size_t k = 0; k < unique.map.size(); ++k) unique.map[k] = MapEntry{static_cast<int>(k), false, false};
        unique.tiles.clear();
        for (int top = 0; top < values.height; top += layout.cellHeight)
            for (int left = 0; left < values.width; left += layout.cellWidth) {
                BitImage cell(layout.cellWidth, layout.cellHeight);
                for (int y = 0; y < cell.height; ++y)
                    for (int x = 0; x < cell.width; ++x) cell.Set(x, y, values.At(left + x, top + y));
                unique.tiles.push_back(std::move(cell));
            }
    }
    if (tiles.map) {
        Result<ByteString> bytes = MapBytes(unique.map, tiles.form, tiles.base);
        if (!bytes) return bytes.error();
        run.mapBytes = std::move(*bytes);
        run.columns = unique.columns;
        run.rows = unique.rows;
    }
    ResolvedOptions tileOptions = resolved;
    tileOptions.size = SpriteSize{static_cast<int16_t>(layout.cellWidth), static_cast<int16_t>(layout.cellHeight),
                                  PadToByte(static_cast<int16_t>(layout.cellWidth)), std::to_string(layout.cellWidth),
                                  std::to_string(layout.cellHeight)};
    EncodedSprite joined;
    for (size_t k = 0; k < unique.tiles.size(); ++k) {
        Result<EncodedSprite> tile = encode(unique.tiles[k], tileOptions);
        if (!tile) return tile.error();
        if (k == 0) {
            joined = std::move(*tile);
            continue;
        }
        joined.cells.Block().insert(joined.cells.Block().end(), tile->cells.Bytes().begin(), tile->cells.Bytes().end());
        joined.cells.End();
        joined.cells.unpacked += tile->cells.unpacked;
    }
    joined.cellCount = static_cast<int>(unique.tiles.size());
    return joined;
}

// The map as text of the run's format, after the tiles': its own array or
// label (NAME_map), a line a row of the map.
std::string MapText(const TileRun& run, const TileOptions& tiles, const ResolvedOptions& resolved,
                    const std::string& name, const ConvertOptions& options) {
    EncodedSprite map;
    map.width = run.columns * MapEntryBytes(tiles.form) * 8;
    map.height = run.rows;
    map.cells.Add(run.mapBytes);
    ResolvedOptions mapOptions = resolved;
    LayoutOptions& layout = mapOptions.layout;
    layout.byteOrder = ByteOrder::Horizontal;
    layout.cellWidth = layout.cellHeight = 0;
    layout.align = 1;
    layout.cImage = CImage::None;
    mapOptions.compression = Compression::None;
    const std::string mapName = TileMapName(name);
    const std::string end(layout.LineEndText());
    // The map's width and height count entries, not the bits of its bytes.
    if (options.Format() == TextFormat::C) {
        std::string text = WriteCArray(map, mapOptions, mapName);
        const std::string width = mapName + "_WIDTH ";
        if (const size_t at = text.find(width + std::to_string(map.width) + end); at != std::string::npos)
            text.replace(at + width.size(), std::to_string(map.width).size(), std::to_string(run.columns));
        return text;
    }
    std::string text;
    if (!name.empty()) {
        text += FormatEquate(layout.equate, mapName + "_WIDTH", run.columns) + end;
        text += FormatEquate(layout.equate, mapName + "_HEIGHT", run.rows) + end;
        text += FormatEquate(layout.equate, mapName + "_SIZE", static_cast<long long>(run.mapBytes.size())) + end;
    }
    // A label even without --label: where the map begins.
    return text + mapName + ":" + end + WriteListing(map, mapOptions, "");
}

// One input's encoded sprite made into its text (C and MicroPython: its
// sprite's part of the file, written at the run's end).
Result<std::string> Deliver(Result<EncodedSprite> encoded, const ConvertOptions& options, bool held, uint64_t bound,
                            const ResolvedOptions& resolved, const std::string& name, uint64_t& accounted,
                            std::string& report, ByteString* kept, const TileRun* tiles = nullptr) {
    if (!encoded) return Refusal(encoded.error().message);
    report = SizeReport(*encoded, resolved);
    if (kept) *kept = encoded->Bytes();
    std::string text = held ? InputText(options, *encoded, name) : WriteText(*encoded, resolved, name);
    if (tiles && options.tiles.map && options.Format() != TextFormat::Binary)
        text += MapText(*tiles, options.tiles, resolved, name, options);
    accounted += held ? bound : text.size();
    return text;
}

// A picture decoded straight to one value a pixel (its bits, or a code of
// its planes), sized, bounded, encoded and made into its text.
template <typename Encode>
Result<std::string> ConvertDecodedBits(const ConvertOptions& options, const std::string& path, PictureInput& input,
                                       DecodedBits decoded, int planes, Encode encode, uint64_t& accounted,
                                       std::string& report, ByteString* kept, TileRun& tileRun, uint8_t outside = 0) {
    if (const Result<Done> released = input.Release(); !released) return Failure(path + ": " + released.error().message);
    if (!decoded) return Failure(path + ": " + decoded.error().message);
    const BitImage& picture = *decoded;
    const ResolvedOptions resolved =
        SizedOptions(picture.width, picture.height, options.resolved, options.widthText, options.heightText);
    const std::string name = options.NameOf(path);
    const bool held = HeldToTheEnd(options);
    const uint64_t bound = OutputBytesBound(resolved, name.size(), 1, planes) * (held ? 2 : 1);
    if (accounted + bound > kMaxOutputBytes) return RefuseTooLarge(path, resolved, bound, 1, accounted);
    Result<EncodedSprite> encoded = Error{};
    if (options.tiles.Used()) {
        // Bits: the inversion and padding applied here, as the encoder would;
        // codes of planes: the picture's white outside it, inverted with the planes.
        const bool bits = planes == 1;
        const uint8_t flip = bits && resolved.inversion == Inversion::Inverted ? 1 : 0;
        const BitImage values = SpriteValues(
            picture, resolved.size, flip, bits ? static_cast<uint8_t>(PixelToBit(PaddingColour(resolved.padding))) : outside);
        ResolvedOptions tileResolved = resolved;
        if (bits) tileResolved.inversion = Inversion::None;
        encoded = EncodeUniqueTiles(values, tileResolved, options.tiles, encode, tileRun);
    } else {
        encoded = encode(picture, resolved);
    }
    // The picture's memory freed before the text is made: the text reuses it.
    decoded = Error{};
    return Deliver(std::move(encoded), options, held, bound, resolved, name, accounted, report, kept, &tileRun);
}

// Planes of a picture (no frames, no mask) whose pixels each give their
// planes alone: decoded straight to a code a pixel, no surface of colours.
Result<std::string> ConvertCodedPlanes(const ConvertOptions& options, const std::string& path, PictureInput& input,
                                       ReadArea area, uint64_t& accounted, std::string& report, ByteString* kept, TileRun& tileRun) {
    // What the sprite holds past the picture's edge: the code of white.
    PlaneCoder coder(options.bits, options.planes);
    const ColorRef white = 0x00FFFFFF;
    uint8_t whiteCode = 0;
    coder(&white, &whiteCode, 1);
    return ConvertDecodedBits(
        options, path, input, DecodePictureMapped(input.View(), area, PlaneCoder(options.bits, options.planes), &input),
        PlaneCount(options.planes),
        [&](const BitImage& codes, const ResolvedOptions& resolved) {
            return EncodeCodedPlanes(codes, resolved, options.bits, options.planes);
        },
        accounted, report, kept, tileRun, whiteCode);
}

// The frames of an animation, each encoded as soon as it is composed (then
// let go), joined as cells and made into text as Convert makes a picture's.
// What fails first is said as if every frame were decoded before any is
// encoded: the input's damage, then the output's bound, then the encoder's.
Result<std::string> StreamFrames(const ConvertOptions& options, const std::string& path, PictureInput& input,
                                 ReadArea area, uint64_t& accounted, std::string& report, ByteString* kept) {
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
        if (count++ == 0) {
            resolved.size = FrameSize(frame, options.widthText, options.heightText);
            if (const std::string why = options.fit.Any() ? FitRefusal(frame.Width(), frame.Height(), area.width - 1, area.height - 1) : "";
                !why.empty())
                refused = Error{path + ": " + why, true};
        }
        // The bound grows with the frames: passed now, it is passed at the end.
        tooLarge = tooLarge || accounted + boundOf(count) > kMaxOutputBytes;
        if (refused || tooLarge) return;
        // Each frame made to the sprite's size, as the first frame sized it.
        Result<EncodedSprite> one =
            options.fit.Any()
                ? EncodeFrame(FitPicture(frame, resolved.size.width, resolved.size.height, options.fit), resolved, rule,
                              options.planes, maskRule)
                : EncodeFrame(frame, resolved, rule, options.planes, maskRule);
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
    if (refused) return Deliver(*refused, options, held, bound, resolved, name, accounted, report, kept);
    return Deliver(std::move(joined), options, held, bound, resolved, name, accounted, report, kept);
}

// The frames of one input as cells, made into text as Convert makes a picture's.
Result<std::string> ConvertFrames(const ConvertOptions& options, const std::string& path, PictureInput& input,
                                  ReadArea area, uint64_t& accounted, std::string& report, ByteString* kept) {
    if (options.framesGiven) return StreamFrames(options, path, input, area, accounted, report, kept);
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
    if (options.fit.Any()) {
        // Each frame made to the sprite's size, as the first frame sized it.
        if (const std::string refused = FitRefusal(frames.front().Width(), frames.front().Height(), area.width - 1, area.height - 1); !refused.empty())
            return Refusal(path + ": " + refused);
        for (PixelSurface& frame : frames) frame = FitPicture(frame, resolved.size.width, resolved.size.height, options.fit);
    }
    const std::string name = options.NameOf(path);
    const bool held = HeldToTheEnd(options);
    const uint64_t bound = OutputBytesBound(resolved, name.size(), frames.size(), PlaneCount(options.planes)) * (held ? 2 : 1);
    if (accounted + bound > kMaxOutputBytes) return RefuseTooLarge(path, resolved, bound, frames.size(), accounted);
    const MaskRule* maskRule = options.Layout().mask ? &options.maskRule : nullptr;
    Result<EncodedSprite> encoded = EncodePicturePlanes(frames.front(), resolved, options.bits, options.planes, maskRule);
    // The pictures' memory freed before the text is made: the text reuses it.
    std::vector<PixelSurface>().swap(frames);
    return Deliver(std::move(encoded), options, held, bound, resolved, name, accounted, report, kept);
}

// Convert's way for a picture of which nothing but its bits is read (no
// mask): decoded straight to bits, only the sprite's rows and columns, the
// rule (threshold or dithering) applied row by row as they come, the same output.
Result<std::string> ConvertBits(const ConvertOptions& options, const std::string& path, PictureInput& input,
                                uint64_t& accounted, std::string& report, ByteString* kept, TileRun& tileRun) {
    const bool importSize = options.widthText.empty() && options.heightText.empty();
    const SpriteSize fixed = importSize ? SpriteSize{} : FixClipsTexts(options.widthText, options.heightText);
    const ReadArea area = importSize ? ReadArea{kImportMaxWidth, kImportMaxHeight} : ReadArea{fixed.width, fixed.height};
    // The area is the sprite's (or holds it, clipped to the picture): the rule's area too.
    DecodedBits decoded = options.bits == PictureBitsRule{}
                              ? DecodePictureBits(input.View(), area, &input)
                              : DecodePictureMapped(input.View(), area,
                                                    PictureBitsMap(options.bits, area.width, area.height), &input);
    return ConvertDecodedBits(options, path, input, std::move(decoded), 1, EncodeBitPicture, accounted,
                              report, kept, tileRun);
}

}  // namespace

DecodeRoute DecodeRouteOf(const ConvertOptions& options) {
    if (!options.framesGiven && options.planes != PlaneMode::None && !options.Layout().mask && !options.fit.Any() &&
        PlanesPerPixel(options.bits, options.planes))
        return DecodeRoute::CodedPlanes;
    if (options.framesGiven || options.planes != PlaneMode::None) return DecodeRoute::Frames;
    if (!options.Layout().mask && !options.fit.Any()) return DecodeRoute::Bits;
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
    bytes_.clear();
    ByteString* kept = keepBytes_ ? &bytes_ : nullptr;
    // Rows below the sprite never reach the data: the decoder may stop there.
    int rowsNeeded = kImportMaxHeight;
    if (options.sizeGiven) rowsNeeded = FixClipsTexts(options.widthText, options.heightText).height;
    // A picture fitted to the sprite is read whole (one pixel more tells that it was not).
    const ReadArea area = !options.fit.Any() ? ReadArea{kCanvasWidth, std::min(kCanvasHeight, std::max(rowsNeeded, kImportMaxHeight))}
                          : options.framesGiven ? ReadArea{kCanvasWidth + 1, kCanvasHeight + 1}
                                                : ReadArea{kMaxFitSide + 1, kMaxFitSide + 1};
    Result<std::string> text = [&]() -> Result<std::string> {
        switch (DecodeRouteOf(options)) {
            case DecodeRoute::CodedPlanes:
                return ConvertCodedPlanes(options, path, input, area, accounted_, report_, kept, tiles_);
            case DecodeRoute::Frames:
                if (options.tiles.Used()) break;
                return ConvertFrames(options, path, input, area, accounted_, report_, kept);
            case DecodeRoute::Bits: return ConvertBits(options, path, input, accounted_, report_, kept, tiles_);
            case DecodeRoute::Colours: break;
        }
        if (options.tiles.Used())
            return Refusal(std::string(options.tiles.unique ? "--unique-tiles" : "--tilemap") +
                           ": planes each pixel gives alone only, not dithered planes");
        auto decoded = DecodePicture(input.View(), area);
        if (const Result<Done> released = input.Release(); !released) return Failure(path + ": " + released.error().message);
        if (!decoded) return Failure(path + ": " + decoded.error().message);

        PixelSurface& picture = *decoded;
        if (options.fit.Any()) {
            if (const std::string refused = FitRefusal(picture.Width(), picture.Height(), area.width - 1, area.height - 1); !refused.empty())
                return Refusal(path + ": " + refused);
            const ResolvedOptions sized =
                SizedOptions(picture.Width(), picture.Height(), options.resolved, options.widthText, options.heightText);
            picture = FitPicture(picture, sized.size.width, sized.size.height, options.fit);
        }
        SpriteSession session(CanvasExtent::Sprite);
        const ResolvedOptions resolved =
            PrepareSprite(session, std::move(picture), options.resolved, options.widthText,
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
        if (kept) *kept = session.Held().Bytes();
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
