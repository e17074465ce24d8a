#include "picture.h"

#include <utility>

namespace bitloom {

void ComposeCanvas(PixelSurface& canvas, const PixelSurface& buffer, int paddedWidth, int height,
                   int width, int paddingIndex, int invertIndex) {
    // A box that covers the whole canvas leaves nothing of the clear to see.
    if (paddedWidth < canvas.Width() || height < canvas.Height()) canvas.Clear();
    canvas.FillBox(0, 0, paddedWidth - 1, height - 1, PaddingColour(paddingIndex));
    // Only W columns are copied: the padding columns are never inverted.
    canvas.BitBlt(0, 0, width, height, buffer, 0, 0, InvertOp(invertIndex));
}

ImportSize LoadPicture(PictureBuffer& buffer, PixelSurface picture) {
    buffer.surface = std::move(picture);
    buffer.holdsPicture = true;
    const ImportSize size = ImportLimits(buffer.surface.Width(), buffer.surface.Height());
    ThresholdPicture(buffer.surface, size.width, size.height);
    return size;
}

GenerationResult ConvertPicture(PixelSurface picture, OutputOptions options, PackingState& state) {
    PictureBuffer buffer;
    const ImportSize size = LoadPicture(buffer, std::move(picture));
    if (options.widthText.empty() && options.heightText.empty()) {
        options.widthText = std::to_string(size.width);
        options.heightText = std::to_string(size.height);
    }
    const SpriteSize sprite = FixClipsTexts(options.widthText, options.heightText);
    // Only the sprite's area is ever read, so the canvas need be no larger.
    PixelSurface canvas(sprite.paddedWidth, sprite.height, kPreviewBackColour);
    ComposeCanvas(canvas, buffer.surface, sprite.paddedWidth, sprite.height, sprite.width, options.padding, options.invert);
    return DumpPictureData(state, true, [&canvas](int x, int y) { return canvas.GetPixel(x, y); }, options);
}

void ThresholdPicture(PixelSurface& buffer, int width, int height) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            buffer.SetPixelV(x, y, PixelToBit(buffer.GetPixel(x, y)) ? kBlack : kWhite);
}

}  // namespace bitloom
