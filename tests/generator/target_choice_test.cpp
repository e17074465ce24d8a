#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "generator.h"
#include "target_choice.h"
#include "target_test_support.h"

using namespace bitloom;

TEST(TargetTable, FirstIsTheWindowsOwnAndPresetsNameTheConvertersTargets) {
    ASSERT_FALSE(Targets().empty());
    EXPECT_EQ(Targets()[0].key, "window");
    const TargetChoice firstStart;
    EXPECT_FALSE(UsesLayoutStages(firstStart));
    for (const char* preset : {"ssd1306", "arduboy", "xbm-bits", "gb-1bpp", "gba-1bpp", "c64-sprite", "epaper",
                               "arduboy-mask", "gb-2bpp", "epaper-3c"})
        EXPECT_TRUE(Targets()[Index(preset)].preset) << preset;
    for (const TargetEntry& entry : Targets()) {
        EXPECT_FALSE(entry.name.empty());
        EXPECT_FALSE(entry.group.empty());
        EXPECT_EQ(entry.legend.find('\n'), std::string::npos) << entry.key;
    }
}

TEST(TargetTable, SettingsInWords) {
    struct Case { const char* key; const char* words; };
    const Case cases[] = {
        {"window", "rows of 8 pixels, bit 7 leftmost"},
        {"ssd1306", "pages of 8 rows, bit 0 on top"},
        {"arduboy", "pages of 8 rows, bit 0 on top, size header"},
        {"xbm-bits", "rows of 8 pixels, bit 0 leftmost"},
        {"gb-1bpp", "cells of 8 x 8, rows of 8 pixels, bit 7 leftmost"},
        {"c64-sprite", "cells of 24 x 21, rows of 8 pixels, bit 7 leftmost, each padded to 64 bytes"},
        {"epaper", "rows of 8 pixels, bit 7 leftmost, inverted, black padding"},
        {"arduboy-mask", "pages of 8 rows, bit 0 on top, size header, mask after each byte (1 opaque)"},
        {"gb-2bpp", "four greys, a row of each plane in turn, cells of 8 x 8, rows of 8 pixels, bit 7 leftmost"},
        {"epaper-3c", "a black plane, then a red plane, rows of 8 pixels, bit 7 leftmost, inverted, black padding"},
    };
    for (const Case& c : cases) {
        OutputOptions main = Main();
        const TargetChoice choice = ChooseTarget(Index(c.key), main);
        EXPECT_EQ(SettingsInWords(choice, main), c.words) << c.key;
    }
}

TEST(TargetTable, DrawingCallsFilledWithNameAndSize) {
    struct Case { const char* key; const char* label; const char* size; const char* call; };
    const Case cases[] = {
        {"adafruit-gfx", "ship", "12x10", "display.drawBitmap(x, y, ship, 12, 10, SSD1306_WHITE);"},
        {"xbm-bits", "ship", "12x10", "u8g2.drawXBMP(x, y, 12, 10, ship);"},
        {"arduboy", "ship", "12x10", "Sprites::drawOverwrite(x, y, ship, 0);"},
        {"ssd1306", "", "12x10", "framebuf.FrameBuffer(bytearray(sprite), 12, 10, framebuf.MONO_VLSB)"},
        {"gb-1bpp", "font", "16x24", "set_bkg_1bpp_data(0, 6, font);"},
        {"gb-2bpp", "font", "16x24", "set_bkg_data(0, 6, font);"},
        {"arduboy-mask", "ship", "12x10", "Sprites::drawPlusMask(x, y, ship, 0);"},
        {"epaper-3c", "logo", "12x10", "display.drawImage(logo, logo + 20, x, y, 16, 10, false, false, false);"},
        {"window", "", "12x10", ""},
    };
    for (const Case& c : cases) {
        std::string size = c.size;
        OutputOptions main = Main(size.substr(0, size.find('x')).c_str(), size.substr(size.find('x') + 1).c_str());
        TargetChoice choice = ChooseTarget(Index(c.key), main);
        choice.label = c.label;
        EXPECT_EQ(DrawingCall(choice, ResolveOptions(main)), c.call) << c.key;
    }
}

// A custom layout keeps its target's call while its bytes lie where the
// library reads them (a label, C text, a key colour, a turn), and has none
// once they do not (a mask moved or added, shifted copies, other planes).
TEST(TargetTable, CustomLayoutsKeepTheCallOnlyWhereTheLibraryReadsThem) {
    struct Case { const char* key; std::function<void(TargetChoice&)> edit; bool keeps; };
    const Case cases[] = {
        {"arduboy-mask", [](TargetChoice& c) { c.maskKey = 0xFF00FF; }, true},
        {"arduboy-mask", [](TargetChoice& c) { c.layout.format = TextFormat::C; }, true},
        {"ssd1306", [](TargetChoice& c) { c.layout.rotation = Rotation::Half; }, true},
        {"arduboy-mask", [](TargetChoice& c) { c.layout.maskInterleave = MaskInterleave::Row; }, false},
        {"arduboy-mask", [](TargetChoice& c) { c.layout.preshift = 3; }, false},
        {"arduboy", [](TargetChoice& c) { c.layout.mask = true; }, false},
        {"epaper-3c", [](TargetChoice& c) { c.layout.mask = true, c.layout.maskInterleave = MaskInterleave::Row; }, false},
        {"epaper-3c", [](TargetChoice& c) { c.planes = PlaneMode::BlackYellow; }, false},
        {"gb-2bpp", [](TargetChoice& c) { c.planes = PlaneMode::Grey4; }, false},
        {"adafruit-gfx", [](TargetChoice& c) { c.layout.format = TextFormat::Xbm; }, false},
        {"gb-1bpp", [](TargetChoice& c) { c.layout.align = 16; }, false},
    };
    for (const Case& c : cases) {
        OutputOptions main = Main("16", "16");
        TargetChoice choice = ChooseTarget(Index(c.key), main);
        c.edit(choice);
        choice = MakeCustom(choice);
        EXPECT_EQ(!DrawingCall(choice, ResolveOptions(main)).empty(), c.keeps) << c.key;
    }
}

TEST(TargetSettings, TheRuleInWords) {
    // How the picture becomes black and white, in words; no threshold beside Bayer's matrix.
    struct Rule { PictureBitsRule bits; const char* words; };
    const Rule rules[] = {
        {{300, Dither::None}, "threshold 300, "},
        {{383, Dither::FloydSteinberg}, "Floyd-Steinberg dithering, "},
        {{420, Dither::Atkinson}, "Atkinson dithering, threshold 420, "},
        {{300, Dither::Bayer4}, "Bayer 4 x 4 dithering, "},
    };
    for (const Rule& r : rules) {
        OutputOptions plain = Main();
        TargetChoice custom = MakeCustom(ChooseTarget(0, plain));
        custom.bits = r.bits;
        EXPECT_EQ(SettingsInWords(custom, plain), std::string(r.words) + "rows of 8 pixels, bit 7 leftmost");
    }
}

TEST(TargetSettings, EveryChoiceComesBackAsItWasStored) {
    std::vector<TargetChoice> choices{TargetChoice{}};
    for (size_t i = 0; i < Targets().size(); ++i) {
        OutputOptions main = Main();
        choices.push_back(ChooseTarget(static_cast<int>(i), main));
    }
    OutputOptions main = Main();
    TargetChoice custom = MakeCustom(ChooseTarget(Index("gb-1bpp"), main));
    LayoutOptions& l = custom.layout;
    l.byteOrder = ByteOrder::Page;
    l.bitOrder = BitOrder::LsbFirst;
    l.rotation = Rotation::ThreeQuarters;
    l.flip = Flip::Both;
    l.cellWidth = 16;
    l.cellHeight = 24;
    l.align = 64;
    l.sizeHeader = true;
    l.format = TextFormat::C;
    l.equate = "%s equ %d";
    l.cAttribute = "PROGMEM";
    l.lineEnd = LineEnd::Lf;
    custom.label = "ship";
    custom.bits = {420, Dither::Atkinson};
    choices.push_back(custom);
    custom.layout.format = TextFormat::Xbm;
    custom.bits = {383, Dither::Bayer4};
    custom.layout.cellWidth = custom.layout.cellHeight = 0;
    choices.push_back(custom);
    TargetChoice stages = MakeCustom(ChooseTarget(Index("arduboy-mask"), main));
    stages.maskKey = 0xFF00FF;
    stages.layout.maskInterleave = MaskInterleave::Row;
    stages.layout.maskOneTransparent = true;
    stages.layout.preshift = 8;
    stages.layout.commentArt = true;
    choices.push_back(stages);
    stages.layout.mask = false;
    stages.planes = PlaneMode::BlackYellow;
    stages.frames = true;
    stages.frameFirst = 2;
    stages.frameLast = 7;
    choices.push_back(stages);
    stages.frameFirst = 0;
    stages.frameLast = -1;
    choices.push_back(stages);
    for (const TargetChoice& choice : choices)
        EXPECT_EQ(RestoreChoice(StoreChoice(choice)), choice) << ChoiceTitle(choice);
    EXPECT_EQ(RestoreChoice({}), TargetChoice{}) << "nothing stored: the window's own layout";
}

TEST(TargetSettings, StaleOrHostileValuesFallBackToTheDefaults) {
    OutputOptions main = Main();
    const TargetChoice ssd = ChooseTarget(Index("ssd1306"), main);
    StoredChoice good = StoreChoice(MakeCustom(ssd));
    EXPECT_EQ(RestoreChoice({{"target", "no-such-display"}, {"custom", "true"}, {"format", "c"}}), TargetChoice{});
    EXPECT_EQ(RestoreChoice({{"target", ""}}), TargetChoice{});
    EXPECT_EQ(RestoreChoice({{"target", "ssd1306"}, {"custom", "maybe"}, {"bitOrder", "msb"}}), ssd)
        << "not custom: only the target counts";
    // One bad value at a time: that value is the target's own, the rest as stored.
    struct Case { const char* key; const char* value; };
    const Case cases[] = {
        {"byteOrder", "diagonal"}, {"bitOrder", ""},        {"rotate", "45"},         {"flip", "HV"},
        {"cell", "0x8"},           {"cell", "8x1000"},      {"cell", "8x"},           {"cell", "-8x8"},
        {"align", "0"},            {"align", "4097"},       {"align", "64 "},         {"align", "99999999999999999999"},
        {"sizeHeader", "1"},       {"label", "int"},        {"label", "9lives"},      {"label", "a b"},
        {"equate", "%d %s"},       {"equate", "%s %n %d"},  {"format", "binary"},     {"cAttribute", "PROG\nMEM"},
        {"cAttribute", "a\tb"},   {"lineEnd", "cr"},       {"threshold", "0"},       {"threshold", "766"},
        {"threshold", "3e2"},      {"dither", "random"},    {"planes", "grey"},       {"mask", "yes"},
        {"maskColour", "F0F"},     {"maskColour", "GG00FF"}, {"maskInterleave", "word"}, {"maskPolarity", "1"},
        {"preshift", "0"},         {"preshift", "9"},       {"commentArt", "on"},     {"frames", "3-1"},
        {"frames", "-1"},          {"frames", "0-10000"},
    };
    const TargetChoice custom = MakeCustom(ssd);
    for (const Case& c : cases) {
        StoredChoice stored = good;
        stored[c.key] = c.value;
        EXPECT_EQ(RestoreChoice(stored), custom) << c.key << "=" << c.value;
    }
    StoredChoice bayer = good;
    bayer["dither"] = "bayer4";
    bayer["threshold"] = "200";
    EXPECT_EQ(RestoreChoice(bayer).bits, (PictureBitsRule{383, Dither::Bayer4})) << "no threshold beside the matrix";
}

// The bytes each target writes, read under every layout: exactly the layouts
// that read the same way give the sprite back.
TEST(TargetThumbnails, OnlyTheChosenLayoutGivesTheSpriteBack) {
    std::mt19937 random(17);
    BitImage sprite(24, 168);  // whole 8 x 8 tiles and whole 24 x 21 sprites
    for (uint8_t& bit : sprite.bits) bit = static_cast<uint8_t>(random() & 1);
    auto sameReading = [](const TargetEntry& a, const TargetEntry& b) {
        const LayoutOptions &x = a.layout, &y = b.layout;
        return x.byteOrder == y.byteOrder && x.bitOrder == y.bitOrder && x.cellWidth == y.cellWidth &&
               x.cellHeight == y.cellHeight && x.align == y.align && x.sizeHeader == y.sizeHeader &&
               a.oneIsWhite == b.oneIsWhite && x.mask == y.mask && x.maskInterleave == y.maskInterleave &&
               PlanesByRow(a.planes) == PlanesByRow(b.planes) &&
               // A second plane after the first moves nothing of it unless cells follow.
               (PlaneCount(a.planes) == PlaneCount(b.planes) || !x.Cells());
    };
    for (const TargetEntry& chosen : Targets()) {
        OutputOptions main = Main("24", "168");
        const TargetChoice choice = ChooseTarget(TargetIndex(chosen.key), main);
        BitImage composed = sprite;
        if (main.invert) for (uint8_t& bit : composed.bits) bit ^= 1;
        // A planes target's first plane holds the sprite; the second is all paper (all ink, for grey levels).
        BitImage second = chosen.planes == PlaneMode::Grey4 || chosen.planes == PlaneMode::Gb2bpp
                              ? composed : BitImage(24, 168, main.invert ? 1 : 0);
        auto encoded = chosen.planes == PlaneMode::None
                           ? EncodeSprite(composed, EffectiveTarget(choice, ResolveOptions(main)))
                           : EncodePlanes({composed, second}, PlanesByRow(chosen.planes),
                                          EffectiveTarget(choice, ResolveOptions(main)));
        ASSERT_TRUE(encoded.has_value()) << chosen.key;
        const ByteString bytes = encoded->Bytes();
        for (const TargetEntry& reader : Targets()) {
            const bool back = ReadUnderLayout(bytes, 24, 168, reader) == sprite;
            EXPECT_EQ(back, sameReading(chosen, reader)) << chosen.key << " read as " << reader.key;
        }
        // A small picture of the sprite samples the same pixels.
        const BitImage small = ReadUnderLayout(bytes, 24, 168, chosen, 12, 42);
        EXPECT_EQ(small.At(5, 20), sprite.At(10, 80));
    }
}

// Grey levels, a panel's colours and a mask read back where each target's
// layout puts them: the encoder's bytes give back the shades they were made from.
TEST(TargetThumbnails, PlanesAndMasksShowTheirShades) {
    std::mt19937 random(21);
    const int w = 16, h = 16;
    std::vector<Shade> expected(w * h);
    BitImage low(w, h), high(w, h), mask(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            low.Set(x, y, random() & 1);
            high.Set(x, y, random() & 1);
            mask.Set(x, y, random() & 1);
        }
    auto options = [&](const char* key) {
        OutputOptions main = Main("16", "16");
        return EffectiveTarget(ChooseTarget(Index(key), main), ResolveOptions(main));
    };
    {
        auto encoded = EncodePlanes({low, high}, true, options("gb-2bpp"));
        ASSERT_TRUE(encoded.has_value());
        const Shade levels[] = {Shade::White, Shade::LightGrey, Shade::DarkGrey, Shade::Black};
        for (int i = 0; i < w * h; ++i) expected[i] = levels[low.bits[i] | (high.bits[i] << 1)];
        EXPECT_EQ(ReadShadesUnderLayout(encoded->Bytes(), w, h, Targets()[Index("gb-2bpp")]), expected);
    }
    {
        // Black and red, written inverted (0 is ink) as the panels take them; no pixel is both.
        BitImage black = low, red = high;
        for (int i = 0; i < w * h; ++i) {
            red.bits[i] &= static_cast<uint8_t>(!black.bits[i]);
            expected[i] = black.bits[i] ? Shade::Black : red.bits[i] ? Shade::Red : Shade::White;
            black.bits[i] ^= 1;
            red.bits[i] ^= 1;
        }
        auto encoded = EncodePlanes({black, red}, false, options("epaper-3c"));
        ASSERT_TRUE(encoded.has_value());
        EXPECT_EQ(ReadShadesUnderLayout(encoded->Bytes(), w, h, Targets()[Index("epaper-3c")]), expected);
    }
    for (const MaskInterleave where : {MaskInterleave::Byte, MaskInterleave::Row, MaskInterleave::Cell, MaskInterleave::None}) {
        TargetEntry entry = Targets()[Index("arduboy-mask")];
        entry.layout.maskInterleave = where;
        OutputOptions main = Main("16", "16");
        ResolvedOptions resolved = EffectiveTarget(ChooseTarget(Index("arduboy-mask"), main), ResolveOptions(main));
        resolved.layout.maskInterleave = where;
        auto encoded = EncodeSprite(low, resolved, &mask);
        ASSERT_TRUE(encoded.has_value());
        for (int i = 0; i < w * h; ++i) expected[i] = !mask.bits[i] ? Shade::Clear : low.bits[i] ? Shade::Black : Shade::White;
        EXPECT_EQ(ReadShadesUnderLayout(encoded->Bytes(), w, h, entry), expected) << static_cast<int>(where);
    }
}

TEST(TargetPaste, EveryFormatIsRecognised) {
    struct Case { std::string text; std::string format; ByteString bytes; };
    const Case cases[] = {
        {"\t.db\t$3F,$FF\r\n\t.db\t$00,$80\r\n", "listing", {0x3F, 0xFF, 0x00, 0x80}},
        {"  dc.b 0FFh,01h\n", "listing", {0xFF, 0x01}},
        {"\t.db\t0B0h,0BFh,0b1011\n", "listing", {0xB0, 0xBF, 0x0B}},
        {"\t.byte\t%00000001,%10000000\n", "listing", {0x01, 0x80}},
        {"ship_WIDTH = 8\nship:\n\t.db\t1,2,255\n", "listing", {1, 2, 255}},
        {"const unsigned char ship[3] PROGMEM = {\n    0x01,0xfe,0b00000011,\n};\n", "C array", {1, 0xFE, 3}},
        {"#define s_width 8\n#define s_height 2\nstatic unsigned char s_bits[] = {\n   0x0c, 0x1e};\n", "XBM", {0x0C, 0x1E}},
    };
    for (const Case& c : cases) {
        const auto pasted = ReadPastedData(c.text);
        ASSERT_TRUE(pasted.has_value()) << c.text;
        EXPECT_EQ(pasted->format, c.format) << c.text;
        EXPECT_EQ(pasted->bytes, c.bytes) << c.text;
    }
    for (const char* garbage : {"", "hello world", "\t.db\t$3F,$1FF\n", "{ 0x01, zz }"})
        EXPECT_FALSE(ReadPastedData(garbage).has_value()) << garbage;
}
