#include "canvas_composition.h"

#include <algorithm>

namespace bitloom {

void ComposeCanvas(PixelSurface& canvas, const PixelSurface& buffer, int paddedWidth, int height, int width,
                   Padding padding, Inversion inversion, int drawnWidth, int drawnHeight) {
    // A box that covers all that was drawn leaves nothing of the clear to see.
    const int drawnW = std::min(drawnWidth, canvas.Width()), drawnH = std::min(drawnHeight, canvas.Height());
    if (paddedWidth < drawnW || height < drawnH) canvas.ClearBox(0, 0, drawnW - 1, drawnH - 1);
    canvas.FillBox(0, 0, paddedWidth - 1, height - 1, PaddingColour(padding));
    // Only W columns are copied: the padding columns are never inverted.
    canvas.BitBlt(0, 0, width, height, buffer, 0, 0, InvertOp(inversion));
}

}  // namespace bitloom
