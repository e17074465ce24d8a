#include "target_generation.h"

#include <algorithm>
#include <utility>

#include "frame_encoding.h"
#include "picture_fit.h"
#include "picture_mask.h"
#include "picture_planes.h"

namespace bitloom {
namespace {

// The key colour as the mask reads it (0x00BBGGRR), when the choice has one.
MaskRule MaskRuleOf(const TargetChoice& choice) {
    MaskRule rule;
    if (choice.maskKey >= 0)
        rule.key = static_cast<ColorRef>(((choice.maskKey >> 16) & 0xFF) | (choice.maskKey & 0xFF00) |
                                         ((choice.maskKey & 0xFF) << 16));
    return rule;
}

// How many frames the choice takes from the animation (0 when it starts past its end).
size_t FramesChosen(const TargetChoice& choice, const std::vector<PixelSurface>* frames) {
    const int count = frames && !frames->empty() ? static_cast<int>(frames->size()) : 1;
    const int last = choice.frameLast < 0 ? count - 1 : std::min(choice.frameLast, count - 1);
    return last >= choice.frameFirst ? static_cast<size_t>(last - choice.frameFirst + 1) : 0;
}

// Planes and frames are encoded from the picture as imported, as the converter encodes them.
Result<EncodedSprite> EncodeFromPicture(const SpriteSession& session, const ResolvedOptions& target,
                                        const TargetChoice& choice, const std::vector<PixelSurface>* frames) {
    const PictureBitsRule windowRule;
    const PictureBitsRule* rule = choice.bits == windowRule ? nullptr : &choice.bits;
    const MaskRule maskRule = MaskRuleOf(choice);
    const MaskRule* mask = target.layout.mask ? &maskRule : nullptr;
    // As the converter does: each picture made to the sprite's size first.
    const auto fitted = [&](const PixelSurface& picture) {
        return choice.fit.Any() ? FitPicture(picture, target.size.width, target.size.height, choice.fit) : picture;
    };
    if (!choice.frames) return EncodePicturePlanes(fitted(session.Picture()), target, choice.bits, choice.planes, mask);
    std::vector<PixelSurface> chosen;
    const int count = frames && !frames->empty() ? static_cast<int>(frames->size()) : 1;
    const int last = choice.frameFirst + static_cast<int>(FramesChosen(choice, frames)) - 1;
    if (choice.frameFirst >= count)
        return Error{"frame " + std::to_string(choice.frameFirst) + " is past the last frame (" +
                     std::to_string(count - 1) + ")"};
    for (int k = choice.frameFirst; k <= last; ++k)
        chosen.push_back(fitted(frames && !frames->empty() ? (*frames)[static_cast<size_t>(k)] : session.Picture()));
    return EncodeFrames(std::move(chosen), target, rule, choice.planes, mask);
}

}  // namespace

TargetGeneration GenerateForTarget(SpriteSession& session, bool reRead, const ResolvedOptions& options,
                                   const TargetChoice& choice, const std::vector<PixelSurface>* frames) {
    TargetGeneration generation;
    const ResolvedOptions target = EffectiveTarget(choice, options);
    generation.result.size = options.size;
    std::string refused;
    if (choice.planes != PlaneMode::None || choice.frames) {
        if (!session.HoldsPicture()) {
            refused = "Paste a picture first: planes and frames are made from the picture's own colours.";
        } else if (Result<EncodedSprite> encoded = EncodeFromPicture(session, target, choice, frames)) {
            generation.result.listing = WriteText(*encoded, target, DataName(choice));
            generation.result.caption = DataSizeCaption(encoded->Size());
            generation.bytes = encoded->Bytes();
            if (choice.frames) {
                // Every frame has the same number of cells: the first frame's shape holds for all.
                const int count = static_cast<int>(FramesChosen(choice, frames));
                const size_t perFrame = count > 0 ? encoded->cells.size() / static_cast<size_t>(count) : 0;
                size_t at = encoded->header.size();
                generation.headerSize = at;
                for (size_t k = 0; k < encoded->cells.size(); ++k) {
                    if (perFrame > 0 && k % perFrame == 0) generation.frameStarts.push_back(at);
                    at += encoded->cells[k].size();
                }
                generation.frameStarts.push_back(at);
                const size_t masksPerFrame = count > 0 ? encoded->maskCells.size() / static_cast<size_t>(count) : 0;
                for (size_t k = 0; k < encoded->maskCells.size(); ++k) {
                    if (masksPerFrame > 0 && k % masksPerFrame == 0) generation.maskFrameStarts.push_back(at);
                    at += encoded->maskCells[k].size();
                }
                if (masksPerFrame > 0) generation.maskFrameStarts.push_back(at);
            }
            return generation;
        } else {
            refused = encoded.error().message;
        }
    } else {
        // The mask comes from the picture as imported (fitted to the sprite as the bits are), before it is made black and white.
        if (target.layout.mask && session.HoldsPicture())
            session.SetMask(MaskFromPicture(choice.fit.Any() ? FitPicture(session.Picture(), options.size.width,
                                                                          options.size.height, choice.fit)
                                                             : session.Picture(),
                                            options.size.width, options.size.height, MaskRuleOf(choice)));
        // One encoder for every choice; a layout of its own is encoded anew each time.
        Result<GenerationResult> result =
            session.Generate(reRead || UsesLayoutStages(choice), target, UsesLayoutStages(choice) ? DataName(choice) : "");
        if (result) {
            generation.result = std::move(*result);
            generation.bytes = session.PicData();
            return generation;
        }
        refused = result.error().message;
    }
    generation.error = std::move(refused);
    generation.result.caption = DataSizeCaption(0);
    return generation;
}

ByteString FrameBytes(const TargetGeneration& generation, size_t k) {
    const auto begin = generation.bytes.begin();
    auto take = [&](ByteString& out, const std::vector<size_t>& starts) {
        if (k + 1 >= starts.size()) return;
        out.insert(out.end(), begin + static_cast<std::ptrdiff_t>(starts[k]), begin + static_cast<std::ptrdiff_t>(starts[k + 1]));
    };
    ByteString bytes(begin, begin + static_cast<std::ptrdiff_t>(std::min(generation.headerSize, generation.bytes.size())));
    take(bytes, generation.frameStarts);
    take(bytes, generation.maskFrameStarts);
    return bytes;
}

}  // namespace bitloom
