/*
 * Turns animation frames into one encoded sprite by encoding them one at a time and joining the
 * results in order. EncodeFrame() sends a frame either to the plane encoder or through a fresh
 * SpriteSession, so no session state passes between frames.
 */
#include "frame_encoding.h"

#include <utility>

#include "picture_import.h"
#include "sprite_session.h"

namespace bitloom {

// A single filled-in text is enough to bypass the import size; the other then goes to
// FixClipsTexts() empty.
SpriteSize FrameSize(const PixelSurface& first, const std::string& widthText, const std::string& heightText) {
    if (!widthText.empty() || !heightText.empty()) return FixClipsTexts(widthText, heightText);
    const ImportSize size = ImportLimits(first.Width(), first.Height());
    return FixClipsTexts(std::to_string(size.width), std::to_string(size.height));
}

Result<EncodedSprite> EncodeFrame(PixelSurface frame, const ResolvedOptions& options, const PictureBitsRule* rule,
                                  PlaneMode planes, const MaskRule* maskRule) {
    if (planes != PlaneMode::None)
        return EncodePicturePlanes(frame, options, rule ? *rule : PictureBitsRule{}, planes, maskRule);
    SpriteSession session(CanvasExtent::Sprite);
    // Generate() must run on the options returned here, after the session has received the frame.
    const ResolvedOptions sized = PrepareSprite(session, std::move(frame), options, options.size.widthText,
                                                options.size.heightText, rule, maskRule);
    Result<GenerationResult> generated = session.Generate(true, sized);
    if (!generated) return generated.error();
    return session.Held();
}

Result<EncodedSprite> EncodeFrames(std::vector<PixelSurface> frames, const ResolvedOptions& options,
                                   const PictureBitsRule* rule, PlaneMode planes, const MaskRule* maskRule) {
    std::vector<EncodedSprite> encoded;
    encoded.reserve(frames.size());
    for (PixelSurface& frame : frames) {
        Result<EncodedSprite> one = EncodeFrame(std::move(frame), options, rule, planes, maskRule);
        // The first failure ends the run and discards the frames already encoded.
        if (!one) return one.error();
        encoded.push_back(std::move(*one));
        frame = PixelSurface();
    }
    return JoinFrames(std::move(encoded));
}

}  // namespace bitloom
