#include "sprite_session.h"

#include <algorithm>
#include <string>
#include <utility>

#include "picture_fit.h"

namespace bitloom {

SpriteSession::SpriteSession(CanvasExtent extent)
    : extent_(extent),
      // The window's canvas stores only what compositions draw: nothing at start-up.
      canvas_(extent == CanvasExtent::Window ? kCanvasWidth : 0, extent == CanvasExtent::Window ? kCanvasHeight : 0,
              kPreviewBackColour, Storage::Lazy) {}

ImportSize SpriteSession::Import(PixelSurface picture) {
    if (extent_ == CanvasExtent::Window) picture_ = picture;
    bufferRule_ = PictureBitsRule{};
    bufferFit_ = PictureFit{};
    return LoadPicture(buffer_, std::move(picture));
}

void SpriteSession::ApplyRule(const SpriteSize& size) {
    if (extent_ != CanvasExtent::Window) return;
    const PictureBitsRule windowRule;
    const bool plain = rule_ == windowRule && !fit_.Any();
    if (plain && bufferRule_ == windowRule && !bufferFit_.Any()) return;
    if (rule_ == bufferRule_ && fit_ == bufferFit_ && ruleWidth_ == size.width && ruleHeight_ == size.height) return;
    // Exactly the converter's order: the fit to the sprite's size, the rule on
    // the sprite's area, then the import's threshold.
    PixelSurface picture = fit_.Any() ? FitPicture(picture_, size.width, size.height, fit_) : picture_;
    if (!(rule_ == windowRule)) ApplyPictureBits(picture, size.width, size.height, rule_);
    LoadPicture(buffer_, std::move(picture));
    bufferRule_ = rule_;
    bufferFit_ = fit_;
    ruleWidth_ = size.width;
    ruleHeight_ = size.height;
}

bool SpriteSession::Compose(const ResolvedOptions& options) {
    if (!buffer_.holdsPicture) return false;
    const SpriteSize& size = options.size;
    ApplyRule(size);
    if (extent_ == CanvasExtent::Sprite && (canvas_.Width() != size.paddedWidth || canvas_.Height() != size.height))
        canvas_.Resize(size.paddedWidth, size.height);
    ComposeCanvas(canvas_, buffer_.surface, size.paddedWidth, size.height, size.width, options.padding,
                  options.inversion, drawnWidth_, drawnHeight_);
    // What stays drawn is the sprite's box; outside it the canvas is clear again.
    drawnWidth_ = size.paddedWidth;
    drawnHeight_ = size.height;
    return true;
}

Result<GenerationResult> SpriteSession::Generate(bool reRead, const ResolvedOptions& options, const std::string& name) {
    const PixelSurface& canvas = canvas_;
    Result<GenerationResult> result =
        DumpPictureData(held_, reRead, [&canvas](int x, int y) { return canvas.GetPixel(x, y); }, options, name,
                        mask_ ? &*mask_ : nullptr);
    if (result && reRead && !(held_.header.empty() && held_.maskCells.empty())) picData_ = held_.Bytes();
    return result;
}

ResolvedOptions SizedOptions(int pictureWidth, int pictureHeight, ResolvedOptions options, std::string widthText,
                             std::string heightText) {
    if (widthText.empty() && heightText.empty()) {
        const ImportSize size = ImportLimits(pictureWidth, pictureHeight);
        widthText = std::to_string(size.width);
        heightText = std::to_string(size.height);
    }
    options.size = FixClipsTexts(widthText, heightText);
    return options;
}

ResolvedOptions PrepareSprite(SpriteSession& session, PixelSurface picture, ResolvedOptions options,
                              std::string widthText, std::string heightText, const PictureBitsRule* rule,
                              const MaskRule* maskRule) {
    options = SizedOptions(picture.Width(), picture.Height(), std::move(options), std::move(widthText),
                           std::move(heightText));
    if (maskRule) session.SetMask(MaskFromPicture(picture, options.size.width, options.size.height, *maskRule));
    if (rule) ApplyPictureBits(picture, options.size.width, options.size.height, *rule);
    session.Import(std::move(picture));
    session.Compose(options);
    return options;
}

Result<EncodedSprite> EncodeBitPicture(const BitImage& picture, const ResolvedOptions& options) {
    const SpriteSize& size = options.size;
    // As the canvas is composed: the picture's part within the sprite, its
    // dark and light swapped by the inversion (the colour rule's sum becomes
    // 765 minus the sum: exactly the other bit); padding everywhere else.
    const int width = std::min<int>(size.width, picture.width), height = std::min<int>(size.height, picture.height);
    const uint8_t paddingBit = static_cast<uint8_t>(PixelToBit(PaddingColour(options.padding)));
    const uint8_t flip = options.inversion == Inversion::None ? 0 : 1;
    const uint8_t* bits = picture.bits.data();
    const size_t stride = static_cast<size_t>(picture.width);
    return EncodeBits(
        size.width, size.height, size.paddedWidth,
        [&](int x, int y) -> uint8_t {
            return x < width && y < height ? bits[static_cast<size_t>(y) * stride + x] ^ flip : paddingBit;
        },
        options);
}

}  // namespace bitloom
