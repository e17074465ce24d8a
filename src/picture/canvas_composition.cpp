#include "canvas_composition.h"

namespace bitloom {

void ComposeCanvas(PixelSurface& canvas, const PixelSurface& buffer, int paddedWidth, int height, int width,
                   Padding padding, Inversion inversion) {
    // A box that covers the whole canvas leaves nothing of the clear to see.
    if (paddedWidth < canvas.Width() || height < canvas.Height()) canvas.Clear();
    canvas.FillBox(0, 0, paddedWidth - 1, height - 1, PaddingColour(padding));
    // Only W columns are copied: the padding columns are never inverted.
    canvas.BitBlt(0, 0, width, height, buffer, 0, 0, InvertOp(inversion));
}

}  // namespace bitloom
