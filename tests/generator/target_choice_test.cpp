#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "generator.h"
#include "pasted_data.h"
#include "target_choice.h"
#include "target_layout.h"
#include "target_test_support.h"

using namespace bitloom;

TEST(TargetTable, FirstIsTheWindowsOwnAndPresetsNameTheConvertersTargets) {
    ASSERT_FALSE(Targets().empty());
    EXPECT_EQ(Targets()[0].key, "window");
    const TargetChoice firstStart;
    EXPECT_FALSE(UsesLayoutStages(firstStart));
    for (const char* preset : {"ssd1306", "arduboy", "xbm-bits", "gb-1bpp", "gba-1bpp", "c64-sprite", "epaper",
                               "arduboy-mask", "gb-2bpp", "epaper-3c", "nes-chr", "nes-chr-1bpp", "msx-sprite",
                               "msx-sprite8", "atari2600", "zx-sprite", "lvgl8", "lvgl9", "apple2-hires", "zx-screen"})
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
        {"nes-chr", "four greys in two planes (low bit, then high bit), cells of 8 x 8, rows of 8 pixels, bit 7 leftmost"},
        {"nes-chr-1bpp", "cells of 8 x 8, rows of 8 pixels, bit 7 leftmost, each padded to 16 bytes"},
        {"msx-sprite", "cells of 16 x 16, 8-pixel strips down, bit 7 leftmost"},
        {"atari2600", "8-pixel strips down, bit 7 leftmost, upside down"},
        {"zx-sprite", "rows of 8 pixels, bit 7 leftmost"},
        {"lvgl9", "rows of 8 pixels, bit 7 leftmost, C array, LVGL 9 image descriptor (A1)"},
        {"apple2-hires", "rows of 7 pixels, bit 7 clear, bit 0 leftmost"},
        {"zx-screen", "the ZX Spectrum screen, then its attributes, bit 7 leftmost"},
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
        {"nes-chr", "tiles", "16x8", "PPU.vram.address = 0x00;\nPPU.vram.address = 0x00;\nfor (i = 0; i < 2 * 16; ++i) PPU.vram.data = tiles[i];"},
        {"msx-sprite", "ship", "32x16", "\tld hl,ship\n\tld de,0x3800\n\tld bc,64\n\tcall 0x005c"},
        {"atari2600", "ship", "8x10", "\tldy #10-1\nship_draw\tsta WSYNC\n\tlda ship,y\n\tsta GRP0\n\tdey\n\tbpl ship_draw"},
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
    auto sameReading = [](const TargetEntry& a, const TargetEntry& b) {
        const LayoutOptions &x = a.layout, &y = b.layout;
        // The bytes from one cell's start to the next: its planes (and mask) padded to the alignment.
        auto stride = [](const TargetEntry& e) {
            const LayoutOptions& l = e.layout;
            const size_t parts = PlaneCount(e.planes) + (l.mask && l.maskInterleave != MaskInterleave::None ? 1 : 0);
            const size_t content = parts * PackedSize(l.cellWidth, l.cellHeight, l.byteOrder);
            return (content + l.align - 1) / l.align * l.align;
        };
        return x.byteOrder == y.byteOrder && x.bitOrder == y.bitOrder && x.cellWidth == y.cellWidth &&
               x.cellHeight == y.cellHeight && x.sizeHeader == y.sizeHeader &&
               a.oneIsWhite == b.oneIsWhite && a.rowsBottomUp == b.rowsBottomUp && x.mask == y.mask && x.maskInterleave == y.maskInterleave &&
               PlanesByRow(a.planes) == PlanesByRow(b.planes) &&
               // A second plane or padding after the first moves nothing of it unless cells follow.
               (!x.Cells() || stride(a) == stride(b));
    };
    for (const TargetEntry& chosen : Targets()) {
        if (chosen.layout.byteOrder == ByteOrder::ZxScreen) continue;  // 256 x 192 at most: its own test below
        // Whole 8 x 8 tiles and 24 x 21 sprites, or whole 16 x 16 sprites; a size header holds at most 255.
        const int w = 48, h = chosen.layout.cellHeight == 16 ? 160 : 168;
        BitImage sprite(w, h);
        for (uint8_t& bit : sprite.bits) bit = static_cast<uint8_t>(random() & 1);
        OutputOptions main = Main(std::to_string(w).c_str(), std::to_string(h).c_str());
        const TargetChoice choice = ChooseTarget(TargetIndex(chosen.key), main);
        BitImage composed = sprite;
        if (main.invert) for (uint8_t& bit : composed.bits) bit ^= 1;
        // A planes target's first plane holds the sprite; the second is all paper (all ink, for grey levels).
        BitImage second = chosen.planes == PlaneMode::Grey4 || chosen.planes == PlaneMode::Gb2bpp
                              ? composed : BitImage(w, h, main.invert ? 1 : 0);
        auto encoded = chosen.planes == PlaneMode::None
                           ? EncodeSprite(composed, EffectiveTarget(choice, ResolveOptions(main)))
                           : EncodePlanes({composed, second}, PlanesByRow(chosen.planes),
                                          EffectiveTarget(choice, ResolveOptions(main)));
        ASSERT_TRUE(encoded.has_value()) << chosen.key;
        const ByteString bytes = encoded->Bytes();
        for (const TargetEntry& reader : Targets()) {
            const bool back = ReadUnderLayout(bytes, w, h, reader) == sprite;
            EXPECT_EQ(back, sameReading(chosen, reader)) << chosen.key << " read as " << reader.key;
        }
        // A small picture of the sprite samples the same pixels.
        const BitImage small = ReadUnderLayout(bytes, w, h, chosen, w / 2, h / 4);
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

// Bytes the data lacks show the paper, as an empty buffer does on the panel
// (a black-only buffer under the three-colour layout has no red); a size its
// cells do not divide is known as unreadable.
TEST(TargetThumbnails, MissingBytesShowThePaperAndUnreadableSizesAreKnown) {
    const TargetEntry& threeColour = Targets()[Index("epaper-3c")];
    // 16 x 1: the black plane only, its first 8 pixels ink (0 is ink).
    const std::vector<Shade> shades = ReadShadesUnderLayout({0x00, 0xFF}, 16, 1, threeColour);
    for (int x = 0; x < 16; ++x) EXPECT_EQ(shades[x], x < 8 ? Shade::Black : Shade::White) << x;
    const BitImage half = ReadUnderLayout({0x00}, 16, 1, Targets()[Index("epaper")]);
    for (int x = 0; x < 16; ++x) EXPECT_EQ(half.At(x, 0), x < 8 ? 1 : 0) << x;
    const BitImage plain = ReadUnderLayout({0xFF}, 16, 1, Targets()[0]);
    for (int x = 0; x < 16; ++x) EXPECT_EQ(plain.At(x, 0), x < 8 ? 1 : 0) << x;
    const TargetEntry& c64 = Targets()[Index("c64-sprite")];
    EXPECT_TRUE(ReadsAtSize(24, 21, c64));
    EXPECT_TRUE(ReadsAtSize(48, 42, c64));
    EXPECT_FALSE(ReadsAtSize(30, 20, c64));
    EXPECT_FALSE(ReadsAtSize(32, 24, c64));
    EXPECT_TRUE(ReadsAtSize(30, 20, Targets()[0]));
    EXPECT_FALSE(ReadsAtSize(0, 20, Targets()[0]));
}

// Pasted texts as a reader would read them: every value, in any notation and
// with any separators, or a message naming the first value that could not be
// read; and the size the text states.
TEST(TargetPaste, PastedTextsAreReadWholeOrRefusedByTheirFirstBadValue) {
    struct Case {
        std::string name, text;
        ByteString bytes;  // empty: refused
        std::string format;  // or the message when refused
        int width = 0, height = 0;
        bool moreArrays = false;
    };
    const ByteString sixteen = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const Case cases[] = {
        {"dollar hex, blanks", "$01 $02 $03 $04", {1, 2, 3, 4}, "listing"},
        {"C hex, blanks", "0x01 0x02 0x03 0x04", {1, 2, 3, 4}, "listing"},
        {"mixed notations", "0x01, $02, 0x03, $04", {1, 2, 3, 4}, "listing"},
        {"hex dump", "01 02 03 04 FF", {1, 2, 3, 4, 255}, "hex dump"},
        {"hex dump of lines", "3c 42\n81 ff\n", {0x3C, 0x42, 0x81, 0xFF}, "hex dump"},
        {"bare decimal without letters", "10 20 30", {10, 20, 30}, "listing"},
        {"a directive on every line is no hex dump", "db 10\ndb 20\n", {10, 20}, "listing"},
        {"over 255", "0x1,0x2,0x300,0x4", {}, "cannot read \"0x300\" on line 1 (over 255)"},
        {"decimal over 255 on line 2", "\t.db\t1\r\n\t.db\t2,256\r\n", {}, "cannot read \"256\" on line 2 (over 255)"},
        {"a huge number", "\t.db\t99999999999999999999999", {}, "cannot read \"99999999999999999999999\" on line 1 (over 255)"},
        {"a word among the values", "\t.db\t1,2,x3\n", {}, "cannot read \"x3\" on line 1 (not a number)"},
        {"the window's notations", "\t.db\t$3F,$FF\r\n\t.db\t%00000001,0B0h,0BFh,0b1011,00000011b\r\n", {0x3F, 0xFF, 1, 0xB0, 0xBF, 0x0B, 3}, "listing"},
        {"mixed separators", "\t.db\t$01, %00000010 3,0x04\r\n  dc.b 05h\r\n", {1, 2, 3, 4, 5}, "listing"},
        {"comments and comment art", "; ship\n\t.db\t$3C ; ..####..\n\t.db\t$42 ; .#....#.\n", {0x3C, 0x42}, "listing"},
        {"a label and directive without colon", "ship db 1, 2, 3\n", {1, 2, 3}, "listing"},
        {"own listing with labels and equates", "ship_WIDTH = 16\r\nship_HEIGHT = 2\r\nship_SIZE = 4\r\nship:\r\n\t.db\t$FF,$00\r\n\t.db\t$0F,$F0\r\n", {0xFF, 0, 0x0F, 0xF0}, "listing", 16, 2},
        {"equates in another form", "ship_WIDTH equ 8\nship_HEIGHT equ 1\n\tdc.b 0FFh\n", {0xFF}, "listing", 8, 1},
        {"cells with their labels", "s_WIDTH = 8\ns_HEIGHT = 16\ns_CELLS = 2\ns:\ns_0:\n\t.db\t1\ns_1:\n\t.db\t2\n", {1, 2}, "listing", 8, 16},
        {"C array with comments", "const uint8_t s[] PROGMEM = {\n  0x01, /* one,\n two */ 0x02, // 0x99\n  0b00000011 // three\n};\n", {1, 2, 3}, "C array"},
        {"own C with its defines and a mask", "#define ship_WIDTH 12\n#define ship_HEIGHT 1\n#define ship_SIZE 2\nconst unsigned char ship[2] = {\n    0xFF,0xF0,\n};\nconst unsigned char ship_mask[2] = {\n    0x0F,0x00,\n};\n", {0xFF, 0xF0}, "C array", 12, 1, true},
        {"XBM", "#define arrow_width 16\n#define arrow_height 8\nstatic unsigned char arrow_bits[] = {\n   0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c,\n   0x0d, 0x0e, 0x0f, 0x10};\n", sixteen, "XBM", 16, 8},
        {"Arduboy array with its size header", "const unsigned char PROGMEM ship[] = {\n  8, 8,\n  1, 2, 3, 4, 5, 6, 7, 8,\n};\n", {8, 8, 1, 2, 3, 4, 5, 6, 7, 8}, "C array"},
        {"a value in a C array over 255", "const unsigned char s[] = { 0x01, 0x100 };", {}, "cannot read \"0x100\" on line 1 (over 255)"},
        {"a C array without its closing brace", "const unsigned char s[] = { 1, 2", {}, "the array has no closing brace"},
        {"a stated size out of range", "s_width = 1000\ns_height = 8\n\t.db\t1\n", {1}, "listing"},
        {"nothing", "", {}, "no listing, C array or XBM data"},
        {"words only", "hello world", {}, "no listing, C array or XBM data"},
    };
    for (const Case& c : cases) {
        const auto pasted = ReadPastedData(c.text);
        if (c.bytes.empty()) {
            ASSERT_FALSE(pasted.has_value()) << c.name;
            EXPECT_EQ(pasted.error().message, c.format) << c.name;
            continue;
        }
        ASSERT_TRUE(pasted.has_value()) << c.name << ": " << pasted.error().message;
        EXPECT_EQ(pasted->bytes, c.bytes) << c.name;
        EXPECT_EQ(pasted->format, c.format) << c.name;
        EXPECT_EQ(pasted->width, c.width) << c.name;
        EXPECT_EQ(pasted->height, c.height) << c.name;
        EXPECT_EQ(pasted->moreArrays, c.moreArrays) << c.name;
    }
}

// A size header states the size when the bytes after it are whole frames of that size.
TEST(TargetPaste, SizeHeaderStatesTheSizeOnlyWhenTheBytesFit) {
    struct Case { ByteString bytes; int width, height; };
    const Case cases[] = {
        {{8, 8, 1, 2, 3, 4, 5, 6, 7, 8}, 8, 8},
        {{4, 12, 1, 2, 3, 4, 5, 6, 7, 8}, 4, 12},  // two pages of 4 columns
        {{2, 8, 1, 2, 3, 4, 5, 6}, 2, 8},          // three frames
        {{8, 8, 1, 2, 3}, 0, 0},
        {{0, 8, 1, 2}, 0, 0},
        {{8, 8}, 0, 0},
    };
    for (const Case& c : cases) {
        const HeaderSize size = SizeFromHeader(c.bytes);
        EXPECT_EQ(size.width, c.width) << c.bytes.size();
        EXPECT_EQ(size.height, c.height) << c.bytes.size();
    }
}

// Each console's own reading of its bytes, written from its hardware's
// documentation: the shade of pixel (x, y) of a width x height picture, or
// -1 where the bytes are not as the hardware wants them (plane 1 not zero).
namespace {

using Decoder = std::function<int(const ByteString&, int w, int h, int x, int y)>;

int BitAt(const ByteString& b, size_t at, int bit) { return at < b.size() ? (b[at] >> bit) & 1 : -2; }

// NES pattern table: 16 bytes a tile (tiles left to right, then down), eight
// rows of plane 0, then eight of plane 1; bit 7 is the leftmost pixel.
int NesTile(const ByteString& b, int w, int, int x, int y) {
    const size_t tile = static_cast<size_t>(y / 8) * (w / 8) + x / 8;
    return BitAt(b, tile * 16 + y % 8, 7 - x % 8) | BitAt(b, tile * 16 + 8 + y % 8, 7 - x % 8) << 1;
}
// MSX 16 x 16 pattern: 32 bytes, quadrants top left, bottom left, top right, bottom right, 8 rows each.
int Msx16(const ByteString& b, int w, int, int x, int y) {
    const size_t sprite = static_cast<size_t>(y / 16) * (w / 16) + x / 16;
    const int qx = x % 16 / 8, qy = y % 16 / 8;
    return BitAt(b, sprite * 32 + (qx * 2 + qy) * 8 + y % 8, 7 - x % 8);
}
int Msx8(const ByteString& b, int w, int, int x, int y) {
    return BitAt(b, (static_cast<size_t>(y / 8) * (w / 8) + x / 8) * 8 + y % 8, 7 - x % 8);
}
// Atari 2600 player: GRP0 takes a byte a line, bit 7 leftmost; the kernel
// reads index h-1 on the top line down to 0. Wider: one such column per 8 pixels.
int Atari(const ByteString& b, int, int h, int x, int y) {
    return BitAt(b, static_cast<size_t>(x / 8) * h + (h - 1 - y), 7 - x % 8);
}
// ZX Spectrum sprite rows: (w + 7) / 8 bytes a row, top row first, bit 7 leftmost.
int ZxRows(const ByteString& b, int w, int, int x, int y) {
    return BitAt(b, static_cast<size_t>(y) * ((w + 7) / 8) + x / 8, 7 - x % 8);
}

// Apple II hi-res: (w + 6) / 7 bytes a row, seven pixels each, the leftmost in
// bit 0; bit 7 picks the palette and must be 0 here.
int AppleRows(const ByteString& b, int w, int, int x, int y) {
    const size_t at = static_cast<size_t>(y) * ((w + 6) / 7) + x / 7;
    return BitAt(b, at, 7) != 0 ? -1 : BitAt(b, at, x % 7);
}
// ZX Spectrum screen memory (offsets from 16384): line y's byte x / 8 lies at
// (y / 64) * 2048 + (y % 8) * 256 + (y / 8 % 8) * 32 + x / 8; 6912 bytes in
// all, the last 768 the attributes, here all black ink on white paper (56).
int ZxScreen(const ByteString& b, int, int, int x, int y) {
    if (b.size() != 6912) return -1;
    for (size_t i = 6144; i < 6912; ++i)
        if (b[i] != 56) return -1;
    return BitAt(b, static_cast<size_t>(y / 64 * 2048 + y % 8 * 256 + y / 8 % 8 * 32 + x / 8), 7 - x % 8);
}

}  // namespace

TEST(ConsolePresets, BytesAreWhatTheHardwareReads) {
    struct Case { const char* key; int w, h; Decoder decode; bool grey; size_t bytes; };
    const Case cases[] = {
        {"nes-chr", 24, 16, NesTile, true, 96},
        {"nes-chr-1bpp", 24, 16, NesTile, false, 96},  // plane 1 all zero: shades 0 and 1 only
        {"msx-sprite", 32, 32, Msx16, false, 128},
        {"msx-sprite8", 24, 16, Msx8, false, 48},
        {"atari2600", 13, 11, Atari, false, 22},
        {"atari2600", 7, 5, Atari, false, 5},
        {"zx-sprite", 13, 11, ZxRows, false, 22},
        {"zx-sprite", 21, 3, ZxRows, false, 9},
        {"lvgl8", 13, 11, ZxRows, false, 22},  // LVGL's 1-bit rows: stride (w + 7) / 8, bit 7 leftmost
        {"lvgl9", 9, 2, ZxRows, false, 4},
        {"apple2-hires", 13, 11, AppleRows, false, 22},
        {"apple2-hires", 20, 3, AppleRows, false, 9},
        {"zx-screen", 13, 11, ZxScreen, false, 6912},
        {"zx-screen", 256, 192, ZxScreen, false, 6912},
    };
    std::mt19937 random(37);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
        BitImage low(c.w, c.h), high(c.w, c.h);
        for (uint8_t& bit : low.bits) bit = static_cast<uint8_t>(random() & 1);
        for (uint8_t& bit : high.bits) bit = static_cast<uint8_t>(random() & 1);
        OutputOptions main = Main(std::to_string(c.w).c_str(), std::to_string(c.h).c_str());
        const TargetChoice choice = ChooseTarget(Index(c.key), main);
        const ResolvedOptions options = EffectiveTarget(choice, ResolveOptions(main));
        auto encoded = c.grey ? EncodePlanes({low, high}, false, options) : EncodeSprite(low, options);
        ASSERT_TRUE(encoded.has_value());
        const ByteString bytes = encoded->Bytes();
        EXPECT_EQ(bytes.size(), c.bytes) << "every byte the hardware reads, and no more";
        const TargetEntry& entry = Targets()[Index(c.key)];
        const std::vector<Shade> shades = ReadShadesUnderLayout(bytes, c.w, c.h, entry);
        const BitImage thumbnail = ReadUnderLayout(bytes, c.w, c.h, entry);
        static const Shade kLevels[] = {Shade::White, Shade::LightGrey, Shade::DarkGrey, Shade::Black};
        int wrong = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const int want = low.At(x, y) | (c.grey ? high.At(x, y) << 1 : 0);
                const int got = c.decode(bytes, c.w, c.h, x, y);
                const Shade shade = shades[static_cast<size_t>(y) * c.w + x];
                if (got != want || shade != kLevels[c.grey ? want : want * 3] || thumbnail.At(x, y) != low.At(x, y))
                    ++wrong;
            }
        EXPECT_EQ(wrong, 0) << "pixels the hardware, the thumbnail or its shades draw otherwise";
        // The padding of a row's last byte is paper.
        if (c.w % 8) {
            for (int y = 0; y < c.h; ++y) EXPECT_EQ(c.decode(bytes, c.w, c.h, c.w, y), 0);
        }
    }
}
