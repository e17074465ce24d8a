#include "sprite_session.h"

#include <string>
#include <utility>

namespace bitloom {

SpriteSession::SpriteSession(CanvasExtent extent)
    : extent_(extent),
      canvas_(extent == CanvasExtent::Window ? kCanvasWidth : 0, extent == CanvasExtent::Window ? kCanvasHeight : 0,
              kPreviewBackColour) {}

ImportSize SpriteSession::Import(PixelSurface picture) { return LoadPicture(buffer_, std::move(picture)); }

bool SpriteSession::Compose(const ResolvedOptions& options) {
    if (!buffer_.holdsPicture) return false;
    const SpriteSize& size = options.size;
    if (extent_ == CanvasExtent::Sprite && (canvas_.Width() != size.paddedWidth || canvas_.Height() != size.height))
        canvas_.Resize(size.paddedWidth, size.height);
    ComposeCanvas(canvas_, buffer_.surface, size.paddedWidth, size.height, size.width, options.padding,
                  options.inversion);
    return true;
}

GenerationResult SpriteSession::Generate(bool reRead, const ResolvedOptions& options) {
    const PixelSurface& canvas = canvas_;
    return DumpPictureData(packing_, reRead, [&canvas](int x, int y) { return canvas.GetPixel(x, y); }, options);
}

GenerationResult ConvertPicture(SpriteSession& session, PixelSurface picture, OutputOptions options) {
    const ImportSize size = session.Import(std::move(picture));
    if (options.widthText.empty() && options.heightText.empty()) {
        options.widthText = std::to_string(size.width);
        options.heightText = std::to_string(size.height);
    }
    const ResolvedOptions resolved = ResolveOptions(options);
    session.Compose(resolved);
    return session.Generate(true, resolved);
}

}  // namespace bitloom
