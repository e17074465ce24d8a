#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <tuple>

#include "picture_fit.h"
#include "picture_planes.h"
#include "sprite_session.h"

using namespace bitloom;

namespace {
constexpr ColorRef kRed = 0x000000FF, kYellow = 0x0000FFFF, kGrey80 = 0x00808080, kGrey7F = 0x007F7F7F;

// A 12 x 2 picture: row 0 dark in columns 0..5, row 1 dark in column 11 only.
PixelSurface TwelveByTwo() {
    PixelSurface picture(12, 2, kBufferBackColour);
    picture.FillBox(0, 0, 11, 1, kWhite);
    picture.FillBox(0, 0, 5, 0, kBlack);
    picture.SetPixelV(11, 1, kBlack);
    return picture;
}

ByteString Scan(const PixelSurface& canvas, int pw, int h) {
    ByteString bytes;
    PackBits(bytes, [&](int x, int y) { return PixelToBit(canvas.GetPixel(x, y)); }, pw, h, pw, ByteOrder::Horizontal,
             BitOrder::MsbFirst, 0);
    return bytes;
}
}  // namespace

TEST(PixelSurface, ReadsOutsideAsInvalidAndIgnoresWritesThere) {
    PixelSurface s(3, 2, kPreviewBackColour);
    EXPECT_EQ(s.GetPixel(2, 1), kPreviewBackColour);
    for (auto [x, y] : {std::pair{-1, 0}, {3, 0}, {0, -1}, {0, 2}}) {
        EXPECT_EQ(s.GetPixel(x, y), CLR_INVALID);
        s.SetPixelV(x, y, kBlack);  // must not write anywhere
    }
    s.SetPixelV(1, 1, 0xFF123456);
    EXPECT_EQ(s.GetPixel(1, 1), 0x00123456u);
}

TEST(PixelSurface, FillBoxIncludesBothCornersAndClips) {
    PixelSurface s(4, 4, kWhite);
    s.FillBox(1, 1, 2, 2, kBlack);
    int dark = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) dark += s.GetPixel(x, y) == kBlack;
    EXPECT_EQ(dark, 4);
    s.FillBox(-5, -5, 10, 10, kRed);
    EXPECT_EQ(s.GetPixel(0, 0), kRed);
    EXPECT_EQ(s.GetPixel(3, 3), kRed);
}

TEST(PixelSurface, BitBltClipsToBothSurfacesAndInverts) {
    PixelSurface src(2, 2, kBlack);
    src.SetPixelV(1, 0, 0x00102030);
    PixelSurface dst(4, 4, kYellow);
    dst.BitBlt(1, 1, 3, 3, src, 0, 0, RasterOp::NOTSRCCOPY);
    EXPECT_EQ(dst.GetPixel(1, 1), kWhite);
    EXPECT_EQ(dst.GetPixel(2, 1), 0x00EFDFCFu);
    EXPECT_EQ(dst.GetPixel(3, 1), kYellow) << "source column 2 does not exist: left unchanged";
    EXPECT_EQ(dst.GetPixel(1, 3), kYellow);
    EXPECT_EQ(dst.GetPixel(0, 0), kYellow);
    // Negative origins and a destination smaller than the copy.
    PixelSurface small(1, 1, kYellow);
    small.BitBlt(-1, 0, 3, 3, src, 0, 0, RasterOp::SRCCOPY);
    EXPECT_EQ(small.GetPixel(0, 0), 0x00102030u);
}

// A lazy surface stores only what is drawn, and reads exactly as an eager one
// after any sequence of drawings (the window's canvas is lazy).
TEST(PixelSurface, LazyStorageReadsAsEager) {
    std::mt19937 random(19);
    for (int round = 0; round < 40; ++round) {
        const int w = 1 + static_cast<int>(random() % 40), h = 1 + static_cast<int>(random() % 30);
        PixelSurface eager(w, h, 0x00C0FFC0), lazy(w, h, 0x00C0FFC0, Storage::Lazy);
        PixelSurface source(9, 7, 0x00808080), lazySource(9, 7, 0x00808080, Storage::Lazy);
        source.FillBox(1, 1, 4, 3, 0x00123456);
        lazySource.FillBox(1, 1, 4, 3, 0x00123456);
        EXPECT_EQ(lazy.HeldWidth() * lazy.HeldHeight(), 0) << "nothing stored before the first drawing";
        auto coordinate = [&](int extent) { return static_cast<int>(random() % (extent + 10)) - 5; };
        for (int step = 0; step < 12; ++step) {
            const int x1 = coordinate(w), y1 = coordinate(h), x2 = coordinate(w), y2 = coordinate(h);
            const ColorRef colour = static_cast<ColorRef>(random());
            switch (random() % 5) {
                case 0: eager.FillBox(x1, y1, x2, y2, colour); lazy.FillBox(x1, y1, x2, y2, colour); break;
                case 1: eager.ClearBox(x1, y1, x2, y2); lazy.ClearBox(x1, y1, x2, y2); break;
                case 2: eager.SetPixelV(x1, y1, colour); lazy.SetPixelV(x1, y1, colour); break;
                case 3: {
                    const RasterOp op = random() % 2 ? RasterOp::SRCCOPY : RasterOp::NOTSRCCOPY;
                    const PixelSurface& from = random() % 2 ? source : lazySource;
                    eager.BitBlt(x1, y1, x2 - x1 + 3, y2 - y1 + 3, from, x2 % 9, y2 % 7, op);
                    lazy.BitBlt(x1, y1, x2 - x1 + 3, y2 - y1 + 3, from, x2 % 9, y2 % 7, op);
                    break;
                }
                default: {
                    const int y = static_cast<int>(random() % static_cast<unsigned>(h));
                    eager.Row(y)[x1 < 0 ? 0 : x1 % w] = colour & 0x00FFFFFFu;
                    lazy.Row(y)[x1 < 0 ? 0 : x1 % w] = colour & 0x00FFFFFFu;
                }
            }
            for (int y = -1; y <= h; ++y)
                for (int x = -1; x <= w; ++x) ASSERT_EQ(lazy.GetPixel(x, y), eager.GetPixel(x, y)) << round << "/" << step;
        }
        EXPECT_LE(lazy.HeldWidth(), w);
        EXPECT_LE(lazy.HeldHeight(), h);
    }
    // A small drawing on a large lazy surface stores only its own box.
    PixelSurface canvas(1000, 999, 0x00C0FFC0, Storage::Lazy);
    canvas.FillBox(0, 0, 15, 9, 0);
    EXPECT_EQ(canvas.Pixels().size(), 16u * 10u);
    EXPECT_EQ(canvas.GetPixel(998, 997), 0x00C0FFC0u);
}

TEST(Composition, PaddingAndInversion) {
    const PixelSurface picture = TwelveByTwo();
    struct Case { Padding padding; Inversion invert; ByteString bytes; int width = 12; };
    const Case cases[] = {
        // Columns 12..15 are padding: black reads as 1 and is never inverted.
        {Padding::Black, Inversion::None, {0xFC, 0x0F, 0x00, 0x1F}},
        {Padding::Black, Inversion::Inverted, {0x03, 0xFF, 0xFF, 0xEF}},
        {Padding::White, Inversion::None, {0xFC, 0x00, 0x00, 0x10}},
        {Padding::White, Inversion::Inverted, {0x03, 0xF0, 0xFF, 0xE0}},
        // Typed 10 wide: columns 10 and 11 of the picture are padding too, never inverted.
        {Padding::Black, Inversion::Inverted, {0x03, 0xFF, 0xFF, 0xFF}, 10},
    };
    PixelSurface canvas(kCanvasWidth, kCanvasHeight, kPreviewBackColour);
    for (const auto& c : cases) {
        ComposeCanvas(canvas, picture, 16, 2, c.width, c.padding, c.invert);
        EXPECT_EQ(Scan(canvas, 16, 2), c.bytes) << "padding " << static_cast<int>(c.padding) << " invert " << static_cast<int>(c.invert);
        EXPECT_EQ(canvas.GetPixel(16, 0), kPreviewBackColour);
        EXPECT_EQ(canvas.GetPixel(0, 2), kPreviewBackColour);
    }
}

TEST(Composition, WidthMultipleOfEightLeavesNoPadding) {
    PixelSurface picture(8, 1, kWhite);
    PixelSurface canvas(kCanvasWidth, kCanvasHeight, kPreviewBackColour);
    ComposeCanvas(canvas, picture, 8, 1, 8, Padding::Black, Inversion::None);
    EXPECT_EQ(Scan(canvas, 8, 1), ByteString{0x00});
}

TEST(Composition, TypedSizeLargerThanPictureKeepsPaddingUninverted) {
    PixelSurface picture(4, 1, kBlack);
    PixelSurface canvas(kCanvasWidth, kCanvasHeight, kPreviewBackColour);
    // Typed 10 x 2: the copy is clipped to the 4 x 1 picture; the rest stays black padding.
    ComposeCanvas(canvas, picture, 16, 2, 10, Padding::Black, Inversion::Inverted);
    EXPECT_EQ(Scan(canvas, 16, 2), (ByteString{0x0F, 0xFF, 0xFF, 0xFF}));
}

TEST(Composition, ANewCompositionWipesTheLastOne) {
    PixelSurface big(240, 128, kBlack), small(8, 1, kWhite), narrow(8, 128, kWhite);
    PixelSurface canvas(kCanvasWidth, kCanvasHeight, kPreviewBackColour);
    ComposeCanvas(canvas, big, 240, 128, 240, Padding::White, Inversion::None);
    ComposeCanvas(canvas, small, 8, 1, 8, Padding::White, Inversion::None);
    EXPECT_EQ(canvas.GetPixel(100, 100), kPreviewBackColour);
    // Narrower only, with the drawn size the session passes.
    ComposeCanvas(canvas, big, 240, 128, 240, Padding::White, Inversion::None);
    ComposeCanvas(canvas, narrow, 8, 128, 8, Padding::White, Inversion::None, 240, 128);
    EXPECT_EQ(canvas.GetPixel(100, 100), kPreviewBackColour);
}

TEST(Threshold, BoundaryColoursAndArea) {
    PixelSurface buffer(6, 2, kBufferBackColour);
    const ColorRef colours[] = {kGrey80, kGrey7F, kRed, kYellow, kBlack, kWhite};
    for (int x = 0; x < 6; ++x) {
        buffer.SetPixelV(x, 0, colours[x]);
        buffer.SetPixelV(x, 1, colours[x]);
    }
    ThresholdPicture(buffer, 5, 1);
    const ColorRef expected[] = {kWhite, kBlack, kBlack, kWhite, kBlack, kWhite};
    for (int x = 0; x < 5; ++x) EXPECT_EQ(buffer.GetPixel(x, 0), expected[x]) << x;
    EXPECT_EQ(buffer.GetPixel(5, 0), kWhite);
    EXPECT_EQ(buffer.GetPixel(0, 1), kGrey80) << "outside the area keeps its colour";
}

TEST(Threshold, ImportLimits) {
    struct Case { int w, h, sw, sh; };
    const Case cases[] = {{10, 5, 10, 5}, {300, 200, 240, 128}, {240, 128, 240, 128}, {1, 500, 1, 128}};
    for (const auto& c : cases) {
        ImportSize s = ImportLimits(c.w, c.h);
        EXPECT_EQ(s.width, c.sw);
        EXPECT_EQ(s.height, c.sh);
    }
}

namespace {
// A picture of grey levels: each pixel's R, G and B are level / 3 apart so
// that R + G + B is exactly the level.
PixelSurface Levels(const std::vector<std::vector<int>>& rows) {
    PixelSurface picture(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), kBufferBackColour);
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const int level = rows[y][x], r = level / 3, g = level / 3, b = level - 2 * (level / 3);
            picture.SetPixelV(x, y, static_cast<ColorRef>(r | (g << 8) | (b << 16)));
        }
    return picture;
}

std::vector<std::string> Dark(const PixelSurface& picture) {
    std::vector<std::string> rows;
    for (int y = 0; y < picture.Height(); ++y) {
        std::string row;
        for (int x = 0; x < picture.Width(); ++x)
            row += picture.GetPixel(x, y) == kBlack ? '#' : picture.GetPixel(x, y) == kWhite ? '.' : '?';
        rows.push_back(row);
    }
    return rows;
}
}  // namespace

TEST(PictureBits, ThresholdAndDitherings) {
    struct Case { const char* name; std::vector<std::vector<int>> levels; PictureBitsRule rule; std::vector<std::string> dark; };
    const Case cases[] = {
        {"threshold 383 is the window's rule", {{382, 383}}, {}, {"#."}},
        {"threshold 101", {{100, 101, 0, 765}}, {101, Dither::None}, {"#.#."}},
        // 300: dark, error 300 gives 131 right: 431 light, error -334 gives -146: 154 dark.
        {"floyd-steinberg along a row", {{300, 300, 300}}, {383, Dither::FloydSteinberg}, {"#.#"}},
        // Shares rounded toward zero: (1,1) receives 18 - 104 + 144 and reads 358.
        {"floyd-steinberg down", {{300, 300}, {300, 300}}, {383, Dither::FloydSteinberg}, {"#.", "##"}},
        // 400 light (error -365, shares -45), 355 dark (shares 44), 399 light.
        {"atkinson", {{400, 400, 400}}, {383, Dither::Atkinson}, {".#."}},
        // 382: dark where 2M + 1 > 32 * 382 / 765, that is M >= 8: a checkerboard.
        {"bayer4 at mid grey", std::vector<std::vector<int>>(4, std::vector<int>(4, 382)), {383, Dither::Bayer4},
         {".#.#", "#.#.", ".#.#", "#.#."}},
        {"bayer4 keeps black and white", {{0, 765}}, {383, Dither::Bayer4}, {"#."}},
    };
    for (const Case& c : cases) {
        PixelSurface picture = Levels(c.levels);
        ApplyPictureBits(picture, picture.Width(), picture.Height(), c.rule);
        EXPECT_EQ(Dark(picture), c.dark) << c.name;
    }
    // Only the area the sprite reads is decided, and no error leaves it.
    PixelSurface picture = Levels({{300, 300, 300}, {300, 300, 300}});
    ApplyPictureBits(picture, 1, 1, {383, Dither::FloydSteinberg});
    EXPECT_EQ(Dark(picture), (std::vector<std::string>{"#??", "???"}));
    ApplyPictureBits(picture, 50, 50, {383, Dither::None});  // an area past the picture is clipped to it
    EXPECT_EQ(Dark(picture), (std::vector<std::string>{"###", "###"}));
}

namespace {
// Error diffusion written as plainly as possible (every share added with
// bounds checks into whole rows): what the unrolled row kernels must equal.
std::vector<uint8_t> PlainDiffusion(const PixelSurface& picture, int w, int h, const PictureBitsRule& rule) {
    w = std::min(w, picture.Width()), h = std::min(h, picture.Height());  // an area past the picture is clipped
    std::vector<uint8_t> bits(static_cast<size_t>(picture.Width()) * picture.Height());
    std::vector<std::vector<int>> error(picture.Height() + 2, std::vector<int>(picture.Width(), 0));
    auto add = [&](int x, int y, int amount) {
        if (x >= 0 && x < w && y < h) error[y][x] += amount;
    };
    constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const ColorRef c = picture.GetPixel(x, y);
            const int level = static_cast<int>((c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF));
            uint8_t& bit = bits[static_cast<size_t>(y) * picture.Width() + x];
            if (x >= w || y >= h) {
                bit = static_cast<uint8_t>(PixelToBit(c));
                continue;
            }
            const int v = level + error[y][x];
            bit = rule.dither == Dither::Bayer4 ? 32 * level < 765 * (2 * kBayer[y % 4][x % 4] + 1) : v < rule.threshold;
            const int e = v - (bit ? 0 : 765);
            if (rule.dither == Dither::FloydSteinberg) {
                add(x + 1, y, e * 7 / 16), add(x - 1, y + 1, e * 3 / 16), add(x, y + 1, e * 5 / 16);
                add(x + 1, y + 1, e * 1 / 16);
            } else if (rule.dither == Dither::Atkinson) {
                for (auto [dx, dy] : {std::pair{1, 0}, {2, 0}, {-1, 1}, {0, 1}, {1, 1}, {0, 2}}) add(x + dx, y + dy, e / 8);
            }
        }
    return bits;
}
}  // namespace

// The row kernels (in place, shares carried in registers, padded rows) give
// the plain diffusion's bits on random pictures, for every rule, with areas
// smaller than, equal to and past the picture; ApplyPictureBits the same
// inside the area and leaves the rest untouched.
TEST(PictureBits, RowKernelsMatchPlainDiffusion) {
    std::mt19937 random(35);
    for (int round = 0; round < 400; ++round) {
        const int width = 1 + static_cast<int>(random() % 23), height = 1 + static_cast<int>(random() % 9);
        PixelSurface picture(width, height, kBufferBackColour);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                picture.SetPixelV(x, y, random() % 4 == 0 ? (random() % 2 ? kBlack : kWhite) : random() & 0xFFFFFF);
        const int w = static_cast<int>(random() % (width + 3)), h = static_cast<int>(random() % (height + 3));
        const Dither dither = static_cast<Dither>(round % 4);
        const PictureBitsRule rule{dither == Dither::Bayer4 ? 383 : 1 + static_cast<int>(random() % 765), dither};
        const std::vector<uint8_t> expected = PlainDiffusion(picture, w, h, rule);

        PictureBitsMap map(rule, w, h);
        std::vector<uint8_t> mapped(expected.size());
        for (int y = 0; y < height; ++y)
            map(picture.Pixels().data() + static_cast<size_t>(y) * width, mapped.data() + static_cast<size_t>(y) * width,
                width);
        ASSERT_EQ(mapped, expected) << "round " << round << ": " << width << "x" << height << " area " << w << "x" << h
                                    << " dither " << round % 4 << " threshold " << rule.threshold;

        PixelSurface applied = picture;
        ApplyPictureBits(applied, w, h, rule);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const ColorRef want = x < w && y < h ? (expected[static_cast<size_t>(y) * width + x] ? kBlack : kWhite)
                                                     : picture.GetPixel(x, y);
                ASSERT_EQ(applied.GetPixel(x, y), want) << "round " << round << " at " << x << "," << y;
            }
    }
}

// The mask plane: alpha at least half is opaque, a key colour is
// transparent too, a picture without either is opaque, beyond it transparent.
TEST(PictureMask, AlphaKeyColourAndBeyond) {
    PixelSurface picture(3, 1, 0x000000);
    picture.SetPixelV(1, 0, 0xFF00FF);
    EXPECT_EQ(MaskFromPicture(picture, 4, 1, {}).bits, (std::vector<uint8_t>{1, 1, 1, 0}));
    EXPECT_EQ(MaskFromPicture(picture, 3, 1, {0xFF00FF}).bits, (std::vector<uint8_t>{1, 0, 1}));
    picture.NoteAlpha(0, 0, 127);
    picture.NoteAlpha(2, 0, 128);
    EXPECT_EQ(MaskFromPicture(picture, 3, 1, {}).bits, (std::vector<uint8_t>{0, 1, 1}));
    EXPECT_EQ(MaskFromPicture(picture, 3, 1, {0xFF00FF}).bits, (std::vector<uint8_t>{0, 0, 1}));
    // A new size drops the alpha with the pixels.
    picture.Resize(3, 1);
    EXPECT_FALSE(picture.HasAlpha());
}

// Four greys: the darkness (the code, bit 0 plane 0) changes exactly at the
// threshold and 255 either side of it, from colours and from codes alike.
TEST(PicturePlanes, GreyLevelsSplitAtTheThresholdAnd255EitherSide) {
    struct Case { int threshold; std::vector<int> sums; std::vector<int> codes; };
    const Case cases[] = {
        // t - 256, t - 255, t - 1, t, t + 254, t + 255, black, white
        {383, {127, 128, 382, 383, 637, 638, 0, 765}, {3, 2, 2, 1, 1, 0, 3, 0}},
        {256, {0, 1, 255, 256, 510, 511, 0, 765}, {3, 2, 2, 1, 1, 0, 3, 0}},
        {500, {244, 245, 499, 500, 754, 755, 0, 765}, {3, 2, 2, 1, 1, 0, 3, 0}},
    };
    for (const Case& c : cases) {
        const PixelSurface picture = Levels({c.sums});
        const PictureBitsRule rule{c.threshold, Dither::None};
        ResolvedOptions options;
        options.size = FixClipsTexts("8", "1");
        const std::vector<BitImage> planes = PicturePlanes(picture, options, rule, PlaneMode::Grey4);
        ASSERT_EQ(planes.size(), 2u);
        std::vector<int> fromColours;
        for (int x = 0; x < 8; ++x) fromColours.push_back(planes[0].At(x, 0) | planes[1].At(x, 0) << 1);
        EXPECT_EQ(fromColours, c.codes) << c.threshold;
        uint8_t coded[8] = {};
        PlaneCoder coder(rule, PlaneMode::Grey4);
        coder(picture.Pixels().data(), coded, 8);
        EXPECT_EQ(std::vector<int>(coded, coded + 8), c.codes) << c.threshold;
    }
}

// A picture decoded straight to a code a pixel gives the same planes, byte
// for byte, as the picture of colours: every plane mode, inverted or not,
// a sprite larger than the picture (white around it) and smaller, in cells.
TEST(PicturePlanes, CodesGiveWhatColoursGive) {
    std::mt19937 random(19);
    PixelSurface picture(21, 13);
    const ColorRef inks[] = {kWhite, kBlack, kRed, kYellow, kGrey80, kGrey7F, 0x00404040, 0x00C0C0C0, 0x000080FF};
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            picture.SetPixelV(x, y, random() % 3 == 0 ? static_cast<ColorRef>(random() & 0xFFFFFF) : inks[random() % 9]);
    for (PlaneMode mode : {PlaneMode::Grey4, PlaneMode::Gb2bpp, PlaneMode::BlackRed, PlaneMode::BlackYellow})
        for (int threshold : {383, 700})  // at 700 white is a light grey
            for (bool inverted : {false, true})
                for (const char* size : {"32x24", "16x8"}) {
                    const PictureBitsRule rule{threshold, Dither::None};
                    ASSERT_TRUE(PlanesPerPixel(rule, mode));
                    ResolvedOptions options;
                    const std::string_view text(size);
                    options.size = FixClipsTexts(text.substr(0, 2), text.substr(3));
                    options.inversion = inverted ? Inversion::Inverted : Inversion::None;
                    if (mode == PlaneMode::Gb2bpp) options.layout.cellWidth = options.layout.cellHeight = 8;
                    BitImage codes(picture.Width(), picture.Height());
                    PlaneCoder coder(rule, mode);
                    for (int y = 0; y < picture.Height(); ++y)
                        coder(picture.Pixels().data() + static_cast<size_t>(y) * picture.Width(),
                              codes.bits.data() + static_cast<size_t>(y) * codes.width, codes.width);
                    const Result<EncodedSprite> fromCodes = EncodeCodedPlanes(codes, options, rule, mode);
                    const Result<EncodedSprite> fromColours = EncodePicturePlanes(picture, options, rule, mode);
                    ASSERT_TRUE(fromCodes && fromColours);
                    EXPECT_EQ(fromCodes->Bytes(), fromColours->Bytes())
                        << static_cast<int>(mode) << " " << threshold << " " << inverted << " " << size;
                }
    // Dithered grey levels depend on neighbours: no code a pixel.
    EXPECT_FALSE(PlanesPerPixel({383, Dither::FloydSteinberg}, PlaneMode::Grey4));
    EXPECT_TRUE(PlanesPerPixel({383, Dither::FloydSteinberg}, PlaneMode::BlackRed));
}

namespace {
// A picture from rows of characters: '#' black, '.' white, 'r' red, ' ' fully
// transparent (white as the decoders store it), 'h' black at half alpha.
PixelSurface Drawn(std::initializer_list<const char*> rows) {
    const int w = static_cast<int>(std::strlen(*rows.begin())), h = static_cast<int>(rows.size());
    PixelSurface picture(w, h);
    int y = 0;
    for (const char* row : rows) {
        for (int x = 0; x < w; ++x) {
            const char c = row[x];
            picture.SetPixelV(x, y, c == '#' ? kBlack : c == 'r' ? kRed : c == 'h' ? CompositeOnWhite(0, 0, 0, 128) : kWhite);
            if (c == ' ') picture.NoteAlpha(x, y, 0);
            if (c == 'h') picture.NoteAlpha(x, y, 128);
        }
        ++y;
    }
    return picture;
}

// The fitted picture's pixels as characters: '#' dark, '.' light by the
// window's rule, '-' where no picture lies (alpha 0).
std::vector<std::string> Rows(const PixelSurface& fitted) {
    std::vector<std::string> rows;
    for (int y = 0; y < fitted.Height(); ++y) {
        std::string row;
        for (int x = 0; x < fitted.Width(); ++x)
            row += fitted.Alpha(x, y) == 0 ? '-' : PixelToBit(fitted.GetPixel(x, y)) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}
}  // namespace

TEST(PictureFit, ScalesPlacesAndLaysOverTheBackground) {
    const PixelSurface halves = Drawn({"##..", "##.."});  // 4 x 2: left half black
    struct Case {
        const char* name;
        PixelSurface picture;
        int width, height;
        PictureFit fit;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"as it is: cropped, the rest bare", halves, 3, 3, {}, {"##.", "##.", "---"}},
        {"keeping proportions: as wide as the sprite", halves, 8, 8, {FitMode::Keep},
         {"####....", "####....", "####....", "####....", "--------", "--------", "--------", "--------"}},
        {"keeping proportions, centred", halves, 8, 8, {FitMode::Keep, true},
         {"--------", "--------", "####....", "####....", "####....", "####....", "--------", "--------"}},
        {"keeping proportions: as high as the sprite, centred", halves, 10, 1, {FitMode::Keep, true},
         {"----#.----"}},
        {"stretched", halves, 2, 3, {FitMode::Stretch}, {"#.", "#.", "#."}},
        {"shrunk: averages, a lone dark pixel fades", Drawn({"#..", "..."}), 1, 1, {FitMode::Stretch}, {"."}},
        {"shrunk: averages, mostly dark stays dark", Drawn({"##.", "##."}), 1, 1, {FitMode::Stretch}, {"#"}},
        {"centred: the middle of a wider picture", Drawn({"#.#.#"}), 3, 1, {FitMode::None, true}, {".#."}},
        {"centred: a smaller picture in the middle", Drawn({"#"}), 3, 3, {FitMode::None, true},
         {"---", "-#-", "---"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Rows(FitPicture(c.picture, c.width, c.height, c.fit)), c.rows);
    }
}

TEST(PictureFit, ColoursAndTransparency) {
    // The same size, no background: every pixel exactly as it was, alpha too.
    const PixelSurface picture = Drawn({"#r h."});
    const PixelSurface same = FitPicture(picture, 5, 1, {});
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(same.GetPixel(x, 0), picture.GetPixel(x, 0)) << x;
        EXPECT_EQ(same.Alpha(x, 0), picture.Alpha(x, 0)) << x;
    }
    // A background shows through transparency in proportion, and around the picture.
    PictureFit blue;
    blue.background = 0x0000FF;
    const PixelSurface over = FitPicture(picture, 6, 1, blue);
    EXPECT_EQ(over.GetPixel(0, 0), kBlack);
    EXPECT_EQ(over.GetPixel(1, 0), kRed);
    EXPECT_EQ(over.GetPixel(2, 0), 0x00FF0000u);  // fully transparent: the background (0x00BBGGRR)
    EXPECT_EQ(over.GetPixel(3, 0), 0x007F0000u);  // black at half alpha over blue
    EXPECT_EQ(over.GetPixel(4, 0), kWhite);
    EXPECT_EQ(over.GetPixel(5, 0), 0x00FF0000u);  // beyond the picture
    EXPECT_EQ(over.Alpha(3, 0), 128);
    EXPECT_EQ(over.Alpha(5, 0), 0);
    // Averaging weighs colours by alpha: a transparent neighbour adds no white.
    PictureFit black;
    black.background = 0x000000;
    black.mode = FitMode::Stretch;
    const PixelSurface merged = FitPicture(Drawn({"r "}), 1, 1, black);
    EXPECT_EQ(merged.GetPixel(0, 0), 0x00000080u);  // half red over black
    EXPECT_EQ(merged.Alpha(0, 0), 128);
}

TEST(PictureFit, WindowSessionFitsAgainAtEachSize) {
    // The window's session keeps the picture: each new size fits it afresh.
    SpriteSession session;
    session.Import(Drawn({"##..", "##.."}));
    PictureFit keep;
    keep.mode = FitMode::Keep;
    session.SetPictureFit(keep);
    ResolvedOptions options;
    for (auto [w, h, expected] : {std::tuple{8, 4, ByteString{0xF0, 0xF0, 0xF0, 0xF0}}, {4, 2, ByteString{0xC0, 0xC0}}}) {
        options.size = FixClipsTexts(std::to_string(w), std::to_string(h));
        ASSERT_TRUE(session.Compose(options));
        EXPECT_EQ(Scan(session.Canvas(), 8, h), expected) << w << "x" << h;
    }
}
