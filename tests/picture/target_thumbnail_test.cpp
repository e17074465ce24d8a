// The Target window's thumbnail of a custom layout: the bytes the window
// writes, read back through the chosen layout, against the picture the
// converter's own reader gives from the written text.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>

#include "option_rules.h"
#include "target_generation.h"
#include "target_layout.h"

using namespace bitloom;

namespace {

constexpr int kWidth = 24, kHeight = 16;

// Every colour the planes, masks and key tell apart, at random: white, black,
// the two greys, red, yellow, the key colour and transparent pixels.
PixelSurface Picture(unsigned seed) {
    static const ColorRef kColours[] = {0x00FFFFFF, 0x00000000, 0x00555555, 0x00AAAAAA,
                                        0x000000FF, 0x0000FFFF, 0x00FF00FF};
    std::mt19937 random(seed);
    PixelSurface picture(kWidth, kHeight, 0x00FFFFFF);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const unsigned pick = random() % 8;
            if (pick == 7) picture.NoteAlpha(x, y, 0);
            else picture.SetPixelV(x, y, kColours[pick]);
        }
    return picture;
}

struct Case {
    const char* name;
    const char* from;  // the target the custom layout starts from
    std::function<void(TargetChoice&)> edit;
};

// What a library shows for the planes and mask the converter's reader gave
// back (untransformed, frames top to bottom), turned as the bytes hold them.
std::vector<std::vector<Shade>> ExpectedFrames(const DecodedSprite& decoded, const TargetEntry& entry, int frames) {
    const uint8_t light = entry.oneIsWhite ? 1 : 0;
    std::vector<std::vector<Shade>> out;
    const int height = decoded.bits.height / frames;
    for (int k = 0; k < frames; ++k) {
        auto cut = [&](const BitImage& image) {
            BitImage frame(image.width, height);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < image.width; ++x) frame.Set(x, y, image.At(x, y + k * height));
            return TransformBits(frame, entry.layout.rotation, entry.layout.flip);
        };
        const BitImage first = cut(decoded.bits);
        const BitImage second = decoded.planes.size() > 1 ? cut(decoded.planes[1]) : BitImage(first.width, first.height);
        const BitImage mask = decoded.mask ? cut(*decoded.mask) : BitImage(first.width, first.height, 1);
        std::vector<Shade> shades;
        for (int y = 0; y < first.height; ++y)
            for (int x = 0; x < first.width; ++x) {
                const uint8_t a = first.At(x, y) ^ light, b = second.At(x, y) ^ light;
                static constexpr Shade kLevels[] = {Shade::White, Shade::LightGrey, Shade::DarkGrey, Shade::Black};
                Shade shade = a ? Shade::Black : Shade::White;
                if (entry.planes == PlaneMode::Grey4 || entry.planes == PlaneMode::Gb2bpp) shade = kLevels[a | (b << 1)];
                else if (entry.planes == PlaneMode::BlackRed && !a && b) shade = Shade::Red;
                else if (entry.planes == PlaneMode::BlackYellow && !a && b) shade = Shade::Yellow;
                shades.push_back(mask.At(x, y) ? shade : Shade::Clear);
            }
        out.push_back(std::move(shades));
    }
    return out;
}

}  // namespace

// Every combination Customise offers of masks (each place, each polarity, a
// key colour), planes (with and without a mask), shifted copies (with and
// without a mask) and frames, beside cells, pages, alignment, headers, turns
// and text formats: the custom thumbnail shows what the converter reads back
// from the same text, and a reading with any part of the layout wrong differs.
TEST(CustomThumbnail, DrawsWhatTheConvertersReaderGivesBack) {
    using MI = MaskInterleave;
    auto mask = [](MI where, bool oneTransparent = false) {
        return [=](TargetChoice& c) {
            c.layout.mask = true;
            c.layout.maskInterleave = where;
            c.layout.maskOneTransparent = oneTransparent;
        };
    };
    auto both = [](std::function<void(TargetChoice&)> a, std::function<void(TargetChoice&)> b) {
        return [=](TargetChoice& c) { a(c); b(c); };
    };
    auto planes = [](PlaneMode mode) { return [=](TargetChoice& c) { c.planes = mode; }; };
    auto shifted = [](int n) { return [=](TargetChoice& c) { c.layout.preshift = n; }; };
    auto frames = [](int first, int last) {
        return [=](TargetChoice& c) {
            c.frames = true;
            c.frameFirst = first;
            c.frameLast = last;
        };
    };
    auto cells = [](int w, int h) { return [=](TargetChoice& c) { c.layout.cellWidth = w, c.layout.cellHeight = h; }; };
    const Case cases[] = {
        {"mask after each byte", "window", mask(MI::Byte)},
        {"mask after each row", "window", mask(MI::Row)},
        {"mask after each cell, in cells", "gb-1bpp", mask(MI::Cell)},
        {"mask in its own array, aligned", "c64-sprite", both(mask(MI::None), cells(8, 8))},
        {"mask after each byte, 1 transparent", "arduboy", mask(MI::Byte, true)},
        {"mask after each row, 1 transparent, pages", "ssd1306", mask(MI::Row, true)},
        {"mask after each cell, 1 transparent", "gba-1bpp", mask(MI::Cell, true)},
        {"mask in its own array, 1 transparent, C", "arduboy-mask",
         both(mask(MI::None, true), [](TargetChoice& c) { c.layout.format = TextFormat::C; })},
        {"mask from a key colour", "arduboy-mask", [](TargetChoice& c) { c.maskKey = 0xFF00FF; }},
        {"four greys", "window", planes(PlaneMode::Grey4)},
        {"Game Boy 2bpp, turned", "gb-2bpp", [](TargetChoice& c) { c.layout.rotation = Rotation::Quarter; }},
        {"black and red", "epaper-3c", [](TargetChoice& c) { c.layout.align = 4; }},
        {"black and yellow, pages", "ssd1306", planes(PlaneMode::BlackYellow)},
        {"four greys, mask after each byte", "window", both(planes(PlaneMode::Grey4), mask(MI::Byte))},
        {"Game Boy 2bpp, mask after each row", "gb-2bpp", mask(MI::Row)},
        {"Game Boy 2bpp, mask after each cell", "gb-2bpp", mask(MI::Cell, true)},
        {"Game Boy 2bpp, mask in its own array", "gb-2bpp", mask(MI::None)},
        {"black and red, mask after each cell, in cells", "epaper-3c", both(mask(MI::Cell), cells(8, 8))},
        {"black and yellow, mask in its own array", "epaper-3c",
         both(planes(PlaneMode::BlackYellow), mask(MI::None, true))},
        {"shifted copies", "window", shifted(3)},
        {"shifted copies in cells, pages", "arduboy", both(shifted(4), cells(8, 8))},
        {"shifted copies, mask after each byte", "arduboy-mask", shifted(2)},
        {"shifted copies, mask after each row, comment art", "window",
         both(both(shifted(3), mask(MI::Row)), [](TargetChoice& c) { c.layout.commentArt = true; })},
        {"shifted copies, mask after each cell, aligned", "gb-1bpp",
         both(both(shifted(2), mask(MI::Cell)), [](TargetChoice& c) { c.layout.align = 16; })},
        {"shifted copies, mask in its own array, vertical", "window",
         both(both(shifted(5), mask(MI::None)), [](TargetChoice& c) { c.layout.byteOrder = ByteOrder::Vertical; })},
        {"shifted Game Boy 2bpp with a mask", "gb-2bpp", both(shifted(3), mask(MI::Byte))},
        {"every frame", "arduboy", frames(0, -1)},
        {"frames, mask in its own array", "arduboy-mask", both(frames(0, -1), mask(MI::None))},
        {"frames 1 to 2, mask after each row, flipped", "window",
         both(both(frames(1, 2), mask(MI::Row)), [](TargetChoice& c) { c.layout.flip = Flip::Both; })},
        {"frames in four greys with a mask", "gb-2bpp", both(frames(0, -1), mask(MI::Cell))},
        {"frames of shifted copies with a mask", "window", both(both(frames(0, -1), shifted(2)), mask(MI::Byte))},
    };
    std::vector<PixelSurface> animation;
    for (unsigned k = 0; k < 3; ++k) animation.push_back(Picture(40 + k));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OutputOptions main;
        main.widthText = std::to_string(kWidth);
        main.heightText = std::to_string(kHeight);
        TargetChoice choice = ChooseTarget(TargetIndex(c.from), main);
        ASSERT_GE(TargetIndex(c.from), 0);
        c.edit(choice);
        choice = MakeCustom(choice);
        ApplyToMainWindow(choice, main);
        const ResolvedOptions options = ResolveOptions(main);
        SpriteSession session;
        session.SetPictureRule(choice.bits);
        session.Import(animation.front());
        ASSERT_TRUE(session.Compose(options));
        const TargetGeneration generation = GenerateForTarget(session, true, options, choice, &animation);
        ASSERT_EQ(generation.error, "");

        const TargetEntry entry = ChosenEntry(choice);
        const ResolvedOptions written = EffectiveTarget(choice, options);
        const Result<DecodedSprite> decoded =
            DecodePlanesAndMask(generation.result.listing, written, DataName(choice), PlaneCount(choice.planes),
                                PlanesByRow(choice.planes), choice.frames);
        ASSERT_TRUE(decoded.has_value()) << decoded.error().message;
        const int frameCount = choice.frames ? static_cast<int>(generation.frameStarts.size()) - 1 : 1;
        ASSERT_GE(frameCount, 1);
        const auto expected = ExpectedFrames(*decoded, entry, frameCount);
        const bool turned = entry.layout.rotation == Rotation::Quarter || entry.layout.rotation == Rotation::ThreeQuarters;
        const int width = turned ? kHeight : kWidth, height = turned ? kWidth : kHeight;
        for (int k = 0; k < frameCount; ++k) {
            const ByteString bytes = choice.frames ? FrameBytes(generation, static_cast<size_t>(k)) : generation.bytes;
            const std::vector<Shade> shown = ReadShadesUnderLayout(bytes, width, height, entry);
            EXPECT_EQ(shown, expected[static_cast<size_t>(k)]) << "frame " << k;
            // The picture shows every shade the target can: ink and paper, the
            // greys or the colour, and (with a mask) the background.
            const std::set<Shade> seen(shown.begin(), shown.end());
            const size_t shades = entry.planes == PlaneMode::None ? 2 : PlaneCount(entry.planes) == 2 &&
                                  (entry.planes == PlaneMode::Grey4 || entry.planes == PlaneMode::Gb2bpp) ? 4 : 3;
            EXPECT_EQ(seen.size(), shades + (entry.layout.mask ? 1 : 0));

            // Any part of the layout read wrongly shows: another bit order, the
            // mask elsewhere, no copies, the planes apart (where the mask does
            // not interleave them by byte or row already).
            std::vector<TargetEntry> wrong(1, entry);
            wrong.back().layout.bitOrder = entry.layout.bitOrder == BitOrder::MsbFirst ? BitOrder::LsbFirst : BitOrder::MsbFirst;
            if (entry.layout.mask) {
                wrong.push_back(entry);
                wrong.back().layout.maskInterleave =
                    entry.layout.maskInterleave == MI::Byte || entry.layout.maskInterleave == MI::Row ? MI::Cell : MI::Byte;
            }
            if (entry.layout.preshift > 1) {
                wrong.push_back(entry);
                wrong.back().layout.preshift = 1;
            }
            const bool partsByByteOrRow = entry.layout.mask && (entry.layout.maskInterleave == MI::Byte ||
                                                                 entry.layout.maskInterleave == MI::Row);
            if ((entry.planes == PlaneMode::Grey4 || entry.planes == PlaneMode::Gb2bpp) && !partsByByteOrRow) {
                wrong.push_back(entry);
                wrong.back().planes = entry.planes == PlaneMode::Grey4 ? PlaneMode::Gb2bpp : PlaneMode::Grey4;
            }
            for (const TargetEntry& misread : wrong)
                EXPECT_NE(ReadShadesUnderLayout(bytes, width, height, misread), expected[static_cast<size_t>(k)])
                    << "read with mask " << static_cast<int>(misread.layout.maskInterleave) << ", copies "
                    << misread.layout.preshift << ", planes " << static_cast<int>(misread.planes);
        }
    }
}

// A thumbnail reads the same bytes as the converter writes them for the
// presets too: ChosenEntry of a preset is its own entry's reading.
TEST(CustomThumbnail, PresetsReadAsTheirOwnEntries) {
    for (size_t i = 0; i < Targets().size(); ++i) {
        OutputOptions main;
        const TargetChoice choice = ChooseTarget(static_cast<int>(i), main);
        const TargetEntry entry = ChosenEntry(choice);
        const TargetEntry& own = Targets()[i];
        EXPECT_EQ(entry.planes, own.planes) << own.key;
        EXPECT_EQ(entry.oneIsWhite, own.oneIsWhite) << own.key;
        LayoutOptions layout = entry.layout;
        layout.byteOrder = own.layout.byteOrder;  // the window's own follows the main window's
        EXPECT_EQ(layout, own.layout) << own.key;
        EXPECT_EQ(entry.name, own.name);
    }
}
