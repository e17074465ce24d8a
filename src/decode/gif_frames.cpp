// The frames of an animated GIF, composed as viewers compose them.
#include <algorithm>
#include <vector>

#include "frames.h"
#include "gif_input.h"

namespace bitloom {
namespace {

// What nothing has covered, and the background, read as white (and are kept
// transparent in the alpha).
constexpr ColorRef kScreenWhite = 0x00FFFFFF;

// A copy of the part of the screen within x0..x1, y0..y1 (exclusive ends).
struct SavedBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Row by row from y0, filled only for a frame that restores what it covered; alpha runs in the
    // same order.
    std::vector<ColorRef> pixels;
    std::vector<uint8_t> alpha;
};

}  // namespace

// Keeps one running screen: each image is drawn over what the earlier ones left, the result is
// given if its index is in range, and only then is its disposal applied for the next image. Frames
// before range.first must therefore be read and composed too, though they are not given. When an
// error comes after some frames were given, the sink has already had them and delays already holds
// theirs.
DecodedFrames DecodeGifFrames(std::string_view bytes, ReadArea area, FrameRange range, std::vector<int>* delays,
                              const FrameSink* sink) {
    const GifInput input(bytes);
    GifFileType* gif = input.File();
    if (!gif) return Error{input.OpenFailure()};
    auto failure = [&](const char* what) -> DecodedFrames { return Error{input.Failure(what)}; };
    if (gif->SWidth > 0 && gif->SHeight > 0)
        if (std::string bad = CheckDimensions(gif->SWidth, gif->SHeight); !bad.empty()) return Error{bad};

    std::vector<PixelSurface> frames;
    size_t given = 0;
    // A placeholder; the first image replaces it once the screen size is known.
    PixelSurface screen(1, 1, kScreenWhite);
    long long screenWidth = 0, screenHeight = 0;
    long long pixelsRead = 0, pixelsKept = 0;
    int index = 0;  // of the next image
    int transparent = -1, disposal = 0, delay = 0;  // delay in hundredths of a second
    std::vector<GifPixelType> line;
    while (true) {
        GifRecordType record;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR) return failure("truncated");
        if (record == TERMINATE_RECORD_TYPE) break;
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* extension = nullptr;
            if (DGifGetExtension(gif, &code, &extension) == GIF_ERROR) return failure("truncated");
            if (code == GRAPHICS_EXT_FUNC_CODE && extension && extension[0] >= 4) {
                // Flags of 0x09, for example, have bit 0 set, so there is a transparent index, and
                // (0x09 >> 2) & 7 = 2, which is DISPOSE_BACKGROUND.
                transparent = (extension[1] & 1) ? extension[4] : -1;
                disposal = (extension[1] >> 2) & 7;
                // Low byte first: 0x2C and 0x01 make 44 + 256 = 300 hundredths, given later as
                // 3000 milliseconds.
                delay = extension[2] | extension[3] << 8;
            }
            while (extension)
                if (DGifGetExtensionNext(gif, &extension) == GIF_ERROR) return failure("truncated");
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE) continue;
        // Past this check index is at most kMaxFrames - 1, so the default range.last of kMaxFrames
        // is never reached and such a range runs to the terminator.
        if (index >= kMaxFrames)
            return Error{"the GIF holds more than " + std::to_string(kMaxFrames) + " frames, the most this program reads"};
        if (DGifGetImageDesc(gif) == GIF_ERROR) return failure("truncated");
        const GifImageDesc& desc = gif->Image;
        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        if (!map) return Error{"cannot decode the GIF picture (no colour table)"};
        if (desc.Width <= 0 || desc.Height <= 0) return Error{"cannot decode the GIF picture (an image of no pixels)"};
        if (std::string bad = CheckDimensions(desc.Width, desc.Height); !bad.empty()) return Error{bad};
        if (index == 0) {
            // The screen holds the first frame whole (as a single picture is
            // read); later frames are cut to it.
            screenWidth = std::max<long long>(gif->SWidth, 0LL + desc.Left + desc.Width);
            screenHeight = std::max<long long>(gif->SHeight, 0LL + desc.Top + desc.Height);
            if (std::string bad = CheckDimensions(screenWidth, screenHeight); !bad.empty()) return Error{bad};
            screen = AreaSurface(screenWidth, screenHeight, area);
            screen.FillBox(0, 0, screen.Width() - 1, screen.Height() - 1, kScreenWhite);
            // What no frame has covered yet is transparent.
            for (int y = 0; y < screen.Height(); ++y)
                for (int x = 0; x < screen.Width(); ++x) screen.NoteAlpha(x, y, 0);
        }
        // Each image is charged its own pixels plus a full screen, so many tiny images on a large
        // screen add up too: 10 x 10 on a 100 x 100 screen costs 10,100. The 1LL keeps the product
        // from overflowing int.
        pixelsRead += 1LL * desc.Width * desc.Height + screenWidth * screenHeight;
        if (pixelsRead > kMaxFramePixelsRead)
            return Error{"the GIF's frames take more than " + std::to_string(kMaxFramePixelsRead / 1'000'000) +
                   " million pixels to read up to frame " + std::to_string(index) +
                   " (a screen of " + std::to_string(screenWidth) + " x " + std::to_string(screenHeight) +
                   "), more than this program reads"};

        // The part of the screen the frame covers, within what is kept.
        SavedBox box;
        // Clamping both ends makes an off-screen frame an empty box, not a negative one. On a kept
        // width of 100, Left 90 and Width 20 give 90..100, while Left 120 gives 100..100.
        box.x0 = std::min(desc.Left, screen.Width());
        box.y0 = std::min(desc.Top, screen.Height());
        box.x1 = static_cast<int>(std::min<long long>(0LL + desc.Left + desc.Width, screen.Width()));
        box.y1 = static_cast<int>(std::min<long long>(0LL + desc.Top + desc.Height, screen.Height()));
        // The copy has to be taken before drawing, as put overwrites the screen in place.
        if (disposal == DISPOSE_PREVIOUS)
            for (int y = box.y0; y < box.y1; ++y) {
                box.pixels.insert(box.pixels.end(), screen.Row(y) + box.x0, screen.Row(y) + box.x1);
                for (int x = box.x0; x < box.x1; ++x) box.alpha.push_back(screen.Alpha(x, y));
            }

        line.resize(static_cast<size_t>(desc.Width));
        auto put = [&](int row) -> bool {
            if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR) return false;
            const long long y = 0LL + desc.Top + row;
            for (int i = 0; i < desc.Width; ++i) {
                const int colour = line[static_cast<size_t>(i)];
                // A transparent pixel leaves the colour and alpha of the earlier frames showing.
                if (colour == transparent) continue;
                if (colour >= map->ColorCount) return false;
                const long long x = 0LL + desc.Left + i;
                // Pixels off the kept screen are dropped only after their index was checked, so a
                // bad index there still fails the decode.
                if (y >= screen.Height() || x >= screen.Width()) continue;
                const GifColorType& c = map->Colors[colour];
                screen.Row(static_cast<int>(y))[x] = static_cast<ColorRef>(c.Red | (c.Green << 8) | (c.Blue << 16));
                screen.NoteAlpha(static_cast<int>(x), static_cast<int>(y), 255);
            }
            return true;
        };
        if (desc.Interlace) {
            static const int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int row = kStart[pass]; row < desc.Height; row += kStep[pass])
                    if (!put(row)) return failure("truncated or bad colour index");
        } else {
            // All rows are read, even those below the kept screen, since the next record starts
            // only after them.
            for (int row = 0; row < desc.Height; ++row)
                if (!put(row)) return failure("truncated or bad colour index");
        }

        if (index >= range.first) {
            // Counted with a sink too, though nothing is then stored.
            pixelsKept += 1LL * screen.Width() * screen.Height();
            if (pixelsKept > kMaxFramePixelsKept) return Error{TooManyPixelsKept(given + 1, screen)};
            if (sink)
                (*sink)(screen);
            else
                frames.push_back(screen);
            ++given;
            if (delays) delays->push_back(delay * 10);
        }
        // Leaves before disposal, which only a following frame would need, and reads nothing after
        // the last wanted frame.
        if (index == range.last) return frames;
        ++index;

        // What the frame leaves for the next one.
        // The background viewers clear to is transparent.
        if (disposal == DISPOSE_BACKGROUND && box.x1 > box.x0 && box.y1 > box.y0) {
            screen.FillBox(box.x0, box.y0, box.x1 - 1, box.y1 - 1, kScreenWhite);
            for (int y = box.y0; y < box.y1; ++y)
                for (int x = box.x0; x < box.x1; ++x) screen.NoteAlpha(x, y, 0);
        }
        if (disposal == DISPOSE_PREVIOUS) {
            const size_t width = static_cast<size_t>(box.x1 - box.x0);
            for (int y = box.y0; y < box.y1; ++y) {
                // Where this row starts in the saved copy: for a box of 90..100 with y0 = 5, row 7
                // begins at 2 * 10 = 20.
                const size_t row = static_cast<size_t>(y - box.y0) * width;
                std::copy_n(box.pixels.begin() + static_cast<std::ptrdiff_t>(row), width, screen.Row(y) + box.x0);
                for (int x = box.x0; x < box.x1; ++x) screen.NoteAlpha(x, y, box.alpha[row + static_cast<size_t>(x - box.x0)]);
            }
        }
        // A graphics control extension holds for one image; without this reset, a following image
        // with none of its own would inherit these values.
        transparent = -1;
        disposal = 0;
        delay = 0;
    }
    if (index == 0) {
        if (std::string bad = CheckDimensions(gif->SWidth, gif->SHeight); !bad.empty()) return Error{bad};
        return Error{"the GIF holds no picture"};
    }
    // given is tested, not frames, because frames stays empty when a sink is used.
    if (given == 0)
        return Error{"the GIF holds " + std::to_string(index) + " frame" + (index == 1 ? "" : "s") + "; --frames asks from frame " +
               std::to_string(range.first)};
    return frames;
}

}  // namespace bitloom
