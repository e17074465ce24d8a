/*
 * Walks a GIF's records until the first image, draws it and returns, so later images are never
 * read. Extensions met on the way only supply the transparent index. Once the image descriptor is
 * known, the surface is sized and cleared to white, then rows are decoded one at a time and placed
 * at the image's offset. Records and rows come from one forward-only reader and must be consumed
 * in file order. A giflib failure gives an error, not a partial picture.
 */
#include "decoders.h"
#include "gif_input.h"

#include <algorithm>
#include <vector>

namespace bitloom {

// The first picture of a GIF on its logical screen (widened to hold it);
// what it leaves uncovered, and its transparent colour, read as white and
// are kept as transparent in the surface's alpha.
Decoded DecodeGif(std::string_view bytes, ReadArea area) {
    const GifInput input(bytes);
    GifFileType* gif = input.File();
    if (!gif) return Error{input.OpenFailure()};
    auto failure = [&](const char* what) { return Error{input.Failure(what)}; };
    // A screen with a zero side passes here because the image may still widen it; the final size
    // is checked once the image is known.
    if (gif->SWidth > 0 && gif->SHeight > 0)
        if (std::string bad = CheckDimensions(gif->SWidth, gif->SHeight); !bad.empty()) return Error{bad};
    int transparent = -1;
    while (true) {
        GifRecordType record;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR) return failure("truncated");
        if (record == TERMINATE_RECORD_TYPE) {
            if (std::string bad = CheckDimensions(gif->SWidth, gif->SHeight); !bad.empty()) return Error{bad};
            return Error{"the GIF holds no picture"};
        }
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* extension = nullptr;
            if (DGifGetExtension(gif, &code, &extension) == GIF_ERROR) return failure("truncated");
            // giflib puts the block's length in extension[0], so the flags are at 1 and the
            // transparent index at 4; the length test keeps that last read within the block.
            if (code == GRAPHICS_EXT_FUNC_CODE && extension && extension[0] >= 4 && (extension[1] & 1))
                transparent = extension[4];
            // The remaining sub-blocks must be drained before the next record type can be read;
            // giflib sets the pointer to null after the last.
            while (extension)
                if (DGifGetExtensionNext(gif, &extension) == GIF_ERROR) return failure("truncated");
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif) == GIF_ERROR) return failure("truncated");
        const GifImageDesc& desc = gif->Image;
        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        if (!map) return Error{"cannot decode the GIF picture (no colour table)"};
        // A frame larger than its screen (or on a screen of 0 x 0) widens the
        // screen to hold it, as browsers and image tools read it.
        const long long width = std::max<long long>(gif->SWidth, 0LL + desc.Left + desc.Width);
        const long long height = std::max<long long>(gif->SHeight, 0LL + desc.Top + desc.Height);
        if (desc.Width <= 0 || desc.Height <= 0) return Error{"cannot decode the GIF picture (an image of no pixels)"};
        if (std::string bad = CheckDimensions(width, height); !bad.empty()) return Error{bad};
        PixelSurface surface = AreaSurface(width, height, area);
        surface.FillBox(0, 0, surface.Width() - 1, surface.Height() - 1, 0x00FFFFFF);  // white
        // What the picture leaves uncovered is transparent.
        const bool covers = desc.Left == 0 && desc.Top == 0 && desc.Width >= surface.Width() && desc.Height >= surface.Height();
        for (int y = 0; !covers && y < surface.Height(); ++y)
            for (int x = 0; x < surface.Width(); ++x)
                if (x < desc.Left || y < desc.Top || x >= desc.Left + desc.Width || y >= desc.Top + desc.Height)
                    surface.NoteAlpha(x, y, 0);
        std::vector<GifPixelType> line(static_cast<size_t>(desc.Width));
        auto put = [&](int row) -> bool {
            if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR) return false;
            const int y = desc.Top + row;
            // The line was still decoded above, which keeps an interlaced image's later rows in
            // step.
            if (y >= surface.Height()) return true;
            for (int i = 0; i < desc.Width; ++i) {
                const int x = desc.Left + i;
                if (x >= surface.Width()) break;
                const int index = line[static_cast<size_t>(i)];
                // Tested before the range check, so a transparent index beyond the colour table is
                // accepted.
                if (index == transparent) {
                    surface.NoteAlpha(x, y, 0);
                    continue;
                }
                if (index >= map->ColorCount) return false;
                const GifColorType& c = map->Colors[index];
                // Red goes in the low byte: 0x12, 0x34, 0x56 become 0x00563412.
                surface.SetPixelV(x, y, static_cast<ColorRef>(c.Red | (c.Green << 8) | (c.Blue << 16)));
            }
            return true;
        };
        // Rows past the sprite are never needed; an interlaced image spreads them over four passes.
        const int needed = std::min(desc.Height, std::max(surface.Height() - desc.Top, 0));
        if (desc.Interlace) {
            // Rows are stored pass by pass: for a height of 5 they arrive as 0, 4, 2, 1, 3.
            static const int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int row = kStart[pass]; row < desc.Height; row += kStep[pass])
                    if (!put(row)) return failure("truncated or bad colour index");
        } else {
            for (int row = 0; row < needed; ++row)
                if (!put(row)) return failure("truncated or bad colour index");
        }
        return surface;
    }
}

}  // namespace bitloom
