// Character sets, rendering, box modes, errors, and every glyph of real
// fonts written as BDF and read back by FreeType against FreeType's own
// 1-bit rendering.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "font_formats.h"
#include "font_preview.h"
#include "font_render.h"

using namespace bitloom;

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A font of three glyphs at 8 pixels: 'A' (4 x 5), '!' (1 x 5) and U+0100 (3 x 1, below the baseline).
const std::string kTinyBdf =
    "STARTFONT 2.1\nFONT -test-tiny-medium-r-normal--8-80-75-75-p-50-iso10646-1\nSIZE 8 75 75\n"
    "FONTBOUNDINGBOX 5 8 0 -2\nSTARTPROPERTIES 3\nPIXEL_SIZE 8\nFONT_ASCENT 6\nFONT_DESCENT 2\nENDPROPERTIES\n"
    "CHARS 3\n"
    "STARTCHAR A\nENCODING 65\nSWIDTH 625 0\nDWIDTH 5 0\nBBX 4 5 0 0\nBITMAP\n60\n90\nF0\n90\n90\nENDCHAR\n"
    "STARTCHAR exclam\nENCODING 33\nSWIDTH 375 0\nDWIDTH 3 0\nBBX 1 5 1 0\nBITMAP\n80\n80\n80\n00\n80\nENDCHAR\n"
    "STARTCHAR Amacron\nENCODING 256\nSWIDTH 625 0\nDWIDTH 4 0\nBBX 3 1 0 -2\nBITMAP\nE0\nENDCHAR\n"
    "ENDFONT\n";

std::string Rows(const BitImage& b) {
    std::string s;
    for (int y = 0; y < b.height; ++y) {
        for (int x = 0; x < b.width; ++x) s += b.At(x, y) ? '#' : '.';
        s += '/';
    }
    return s;
}

FontOptions Chars(std::initializer_list<char32_t> chars, int size = 8) {
    FontOptions o;
    o.pixelSize = size;
    o.chars = CharSet(chars);
    return o;
}

const Glyph* Find(const GlyphFont& font, char32_t c) {
    for (const Glyph& g : font.glyphs)
        if (g.code == c) return &g;
    return nullptr;
}

}  // namespace

TEST(CharSet, SpecsAndErrors) {
    struct Case {
        std::vector<std::string> specs;
        std::set<char32_t> expected;  // empty: an error is expected
    };
    const std::vector<Case> cases{
        {{"65-67"}, {'A', 'B', 'C'}},
        {{"0x41,U+42,67"}, {'A', 'B', 'C'}},
        {{"text:BAB", "0x41-0x41"}, {'A', 'B'}},
        {{"text:\xC3\xA9\xE2\x82\xAC\n"}, {0xE9, 0x20AC}},  // controls are dropped
        {{"0xD7FF-0xE000"}, {0xD7FF, 0xE000}},               // surrogates are no characters
        {{"67-65"}, {}},
        {{"A-Z"}, {}},
        {{""}, {}},
        {{"0x110000"}, {}},
        {{"0-0x10FFFF"}, {}},
        {{"text:\xC3"}, {}},
        {{"text:\xC0\xAF"}, {}},  // overlong
        {{"text:\xED\xA0\x80"}, {}},  // a surrogate
    };
    for (const Case& c : cases) {
        CharSet set;
        std::string error;
        for (const std::string& spec : c.specs)
            if (error.empty()) error = AddCharSpec(spec, set);
        if (c.expected.empty()) {
            EXPECT_FALSE(error.empty()) << c.specs.front();
        } else {
            EXPECT_EQ(error, "") << c.specs.front();
            EXPECT_EQ(std::set<char32_t>(set.begin(), set.end()), c.expected) << c.specs.front();
        }
    }
}

TEST(RenderFont, BitmapFontGlyphsExactly) {
    auto rendered = RenderFont(kTinyBdf, Chars({'A', '!', 0x100, 'z'}));
    ASSERT_TRUE(rendered.has_value()) << rendered.error().message;
    const RenderedFont& r = *rendered;
    EXPECT_EQ(r.missing, std::vector<char32_t>{'z'});
    EXPECT_EQ(r.font.ascent, 6);
    EXPECT_EQ(r.font.descent, 2);
    ASSERT_EQ(r.font.glyphs.size(), 3u);
    EXPECT_EQ(r.font.glyphs[0].code, U'!');  // ascending
    const Glyph* a = Find(r.font, 'A');
    EXPECT_EQ(Rows(a->bits), ".##./#..#/####/#..#/#..#/");
    EXPECT_EQ(a->left, 0);
    EXPECT_EQ(a->top, 5);
    EXPECT_EQ(a->advance, 5);
    const Glyph* bang = Find(r.font, '!');
    EXPECT_EQ(Rows(bang->bits), "#/#/#/./#/");
    EXPECT_EQ(bang->left, 1);
    const Glyph* macron = Find(r.font, 0x100);
    EXPECT_EQ(macron->top, -1);  // its one row lies 2 below the baseline
}

// No characters asked for: space to tilde, each glyph of the font or named missing.
TEST(RenderFont, WithoutCharsTakesSpaceToTilde) {
    auto rendered = RenderFont(kTinyBdf, Chars({}));
    ASSERT_TRUE(rendered.has_value()) << rendered.error().message;
    const RenderedFont& r = *rendered;
    std::vector<char32_t> codes;
    for (const Glyph& g : r.font.glyphs) codes.push_back(g.code);
    EXPECT_EQ(codes, (std::vector<char32_t>{'!', 'A'}));  // U+0100 is in the font, not in the set
    std::set<char32_t> asked(r.missing.begin(), r.missing.end());
    asked.insert(codes.begin(), codes.end());
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(*asked.begin(), U' ');
    EXPECT_EQ(*asked.rbegin(), U'~');
    EXPECT_EQ(asked.size(), 95u);  // and every one between
}

TEST(RenderFont, BoxModesAndFallback) {
    FontOptions o = Chars({'A', '!', 'z'});
    o.fallbackGiven = true;
    o.fallback = '!';
    o.box = GlyphBox::Monospace;
    auto rendered = RenderFont(kTinyBdf, o);
    ASSERT_TRUE(rendered.has_value());
    const RenderedFont& mono = *rendered;
    EXPECT_EQ(mono.missing, std::vector<char32_t>{'z'});
    ASSERT_EQ(mono.font.glyphs.size(), 3u);
    for (const Glyph& g : mono.font.glyphs) {
        EXPECT_EQ(g.bits.width, 5);   // the widest advance
        EXPECT_EQ(g.bits.height, 8);  // ascent + descent
        EXPECT_EQ(g.top, 6);
        EXPECT_EQ(g.advance, 5);
    }
    EXPECT_EQ(Rows(Find(mono.font, 'z')->bits), Rows(Find(mono.font, '!')->bits));
    EXPECT_EQ(Rows(Find(mono.font, '!')->bits), "...../.#.../.#.../.#.../...../.#.../...../...../");

    o.box = GlyphBox::Cell;
    o.cellWidth = 6;
    o.cellHeight = 6;  // two rows short of the line: one comes off the top and bottom each
    o.fallbackGiven = false;
    rendered = RenderFont(kTinyBdf, o);
    ASSERT_TRUE(rendered.has_value());
    const RenderedFont& cell = *rendered;
    EXPECT_EQ(Rows(Find(cell.font, 'A')->bits), ".##.../#..#../####../#..#../#..#../....../");
    EXPECT_EQ(Find(cell.font, 'A')->top, 5);
    EXPECT_EQ(cell.clipped, 0);
    EXPECT_EQ(Find(cell.font, 'A')->advance, 6);

    // A cell too short for the glyphs: each one clipped is named, in code order.
    o.cellHeight = 3;
    rendered = RenderFont(kTinyBdf, o);
    ASSERT_TRUE(rendered.has_value());
    EXPECT_GT(rendered->clipped, 0);
    EXPECT_EQ(rendered->clippedChars.size(), static_cast<size_t>(rendered->clipped));
    EXPECT_TRUE(std::is_sorted(rendered->clippedChars.begin(), rendered->clippedChars.end()));
    EXPECT_NE(std::find(rendered->clippedChars.begin(), rendered->clippedChars.end(), U'A'), rendered->clippedChars.end());
}

TEST(RenderFont, Errors) {
    const std::string dejavu = ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    ASSERT_FALSE(dejavu.empty());
    struct Case {
        std::string bytes;
        FontOptions options;
        std::string error;
    };
    FontOptions native = Chars({'A'}, 0);
    FontOptions fallback = Chars({'A'});
    fallback.fallbackGiven = true;
    fallback.fallback = 'q';
    const std::vector<Case> cases{
        {"not a font at all", Chars({'A'}), "not a font that FreeType reads"},
        {dejavu.substr(0, 3000), Chars({'A'}), "not a font that FreeType reads"},
        {std::string(kMaxFontBytes + 1, '\0'), Chars({'A'}), "larger than 64 MB"},
        {kTinyBdf, Chars({'A'}, 9), "no size of 9 pixels; its native sizes are 8"},
        {dejavu, native, "no native sizes"},
        {kTinyBdf, fallback, "fallback character U+0071 is not in the font"},
    };
    for (const Case& c : cases) {
        auto rendered = RenderFont(c.bytes, c.options);
        ASSERT_TRUE(!rendered.has_value()) << c.error;
        EXPECT_NE(rendered.error().message.find(c.error), std::string::npos)
            << rendered.error().message;
    }
    // Truncations and damage anywhere in a real font: an error or glyphs, never a crash.
    for (size_t cut : {100u, 20000u, 200000u}) {
        std::string damaged = dejavu;
        for (size_t i = cut; i < std::min(damaged.size(), cut + 4000); i += 7) damaged[i] = static_cast<char>(0xFF);
        (void)RenderFont(damaged, Chars({'A', 'g', '@'}, 16));
        (void)RenderFont(dejavu.substr(0, cut), Chars({'A', 'g', '@'}, 16));
    }
}

TEST(RenderFont, HintingModesDiffer) {
    const std::string liberation = ReadFile("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
    std::map<Hinting, std::string> looks;
    for (Hinting h : {Hinting::Native, Hinting::Auto, Hinting::None, Hinting::Grey}) {
        FontOptions o = Chars({'a', 'e', 'g', 'W'}, 13);
        o.hinting = h;
        auto rendered = RenderFont(liberation, o);
        ASSERT_TRUE(rendered.has_value());
        for (const Glyph& g : rendered->font.glyphs) looks[h] += Rows(g.bits) + "|";
        EXPECT_NE(looks[h].find('#'), std::string::npos);
    }
    EXPECT_NE(looks[Hinting::Native], looks[Hinting::None]);
    EXPECT_NE(looks[Hinting::Grey], looks[Hinting::None]);
    // Grey's threshold decides: a lower one takes fewer pixels.
    FontOptions light = Chars({'a', 'e', 'g', 'W'}, 13);
    light.hinting = Hinting::Grey;
    light.grey.threshold = 100;
    std::string lightLooks;
    const auto lightFont = RenderFont(liberation, light);
    for (const Glyph& g : lightFont->font.glyphs) lightLooks += Rows(g.bits) + "|";
    EXPECT_LT(std::count(lightLooks.begin(), lightLooks.end(), '#'),
              std::count(looks[Hinting::Grey].begin(), looks[Hinting::Grey].end(), '#'));
}

namespace {

// Ink pixels relative to the pen position (y up), and the advance: what a
// glyph draws, whatever box its bitmap has.
struct Drawn {
    std::set<std::pair<int, int>> ink;
    long advance;
    bool operator==(const Drawn&) const = default;
};

std::map<char32_t, Drawn> FreeTypeMono(const std::string& bytes, int size, const std::set<char32_t>& chars) {
    std::map<char32_t, Drawn> out;
    FT_Library lib;
    FT_Init_FreeType(&lib);
    FT_Face face;
    EXPECT_EQ(FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(bytes.data()), static_cast<FT_Long>(bytes.size()),
                                 0, &face),
              0);
    if (FT_IS_SCALABLE(face)) FT_Set_Pixel_Sizes(face, 0, size);
    else FT_Select_Size(face, 0);
    for (char32_t c : chars) {
        if (FT_Get_Char_Index(face, c) == 0) continue;
        EXPECT_EQ(FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO), 0);
        const FT_Bitmap& b = face->glyph->bitmap;
        Drawn d{{}, (face->glyph->advance.x + 32) >> 6};
        for (unsigned y = 0; y < b.rows; ++y)
            for (unsigned x = 0; x < b.width; ++x) {
                const unsigned char byte = b.buffer[y * b.pitch + (x >> 3)];
                const bool on = b.pixel_mode == FT_PIXEL_MODE_MONO ? (byte >> (7 - (x & 7))) & 1 : b.buffer[y * b.pitch + x] > 127;
                if (on) d.ink.insert({face->glyph->bitmap_left + static_cast<int>(x), face->glyph->bitmap_top - static_cast<int>(y)});
            }
        out[c] = d;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return out;
}

}  // namespace

TEST(BdfRoundTrip, EveryGlyphAsFreeTypeRendersIt) {
    struct Case {
        std::string path;
        int size;
    };
    for (const Case& c : {Case{"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", 16},
                          Case{"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", 16},
                          Case{"/usr/share/fonts/X11/misc/6x13.pcf.gz", 13}}) {
        const std::string source = ReadFile(c.path);
        ASSERT_FALSE(source.empty()) << c.path;
        FontOptions o;
        o.pixelSize = c.size;
        for (char32_t ch = 32; ch <= 126; ++ch) o.chars.insert(ch);
        for (char32_t ch = 0xA0; ch <= 0x17F; ++ch) o.chars.insert(ch);
        auto rendered = RenderFont(source, o);
        ASSERT_TRUE(rendered.has_value()) << c.path;
        const GlyphFont& font = rendered->font;
        const FontText bdf = WriteBdf(font, "roundtrip");
        ASSERT_TRUE(bdf.has_value());
        const std::set<char32_t> chars(o.chars.begin(), o.chars.end());
        const auto expected = FreeTypeMono(source, c.size, chars);
        const auto back = FreeTypeMono(*bdf, c.size, chars);
        EXPECT_EQ(back.size(), expected.size()) << c.path;
        EXPECT_GT(expected.size(), 150u) << c.path;
        int differing = 0;
        for (const auto& [ch, drawn] : expected) {
            const auto it = back.find(ch);
            if (it == back.end() || !(it->second == drawn)) ++differing;
        }
        EXPECT_EQ(differing, 0) << c.path;
    }
}

TEST(FontFormats, OverflowsAreRefusedWithTheField) {
    const std::string dejavu = ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    auto rendered = RenderFont(dejavu, Chars({'M', 'W'}, 300));
    ASSERT_TRUE(rendered.has_value());
    const GlyphFont& big = rendered->font;
    EXPECT_NE(WriteGfxFont(big, "big", "\n").error().message.find("8-bit yAdvance"), std::string::npos);
    EXPECT_NE(WriteU8g2Font(big, "big", "\n").error().message.find("bounding box"), std::string::npos);
    GlyphFont wide = big;
    wide.lineHeight = 200;
    EXPECT_NE(WriteGfxFont(wide, "big", "\n").error().message.find("signed 8-bit yOffset"), std::string::npos);
    wide.glyphs.front().bits = BitImage(256, 1);
    EXPECT_NE(WriteGfxFont(wide, "big", "\n").error().message.find("8-bit width"), std::string::npos);

    GlyphFont astral = (*RenderFont(kTinyBdf, Chars({'A'}))).font;
    astral.glyphs.back().code = 0x1F600;
    EXPECT_NE(WriteGfxFont(astral, "f", "\n").error().message.find("past U+FFFF"), std::string::npos);
    EXPECT_NE(WriteU8g2Font(astral, "f", "\n").error().message.find("past U+FFFF"), std::string::npos);

    // A 100 x 100 checkerboard takes far more than u8g2's 255 bytes per glyph.
    GlyphFont checker = astral;
    checker.glyphs.back().code = 'A';
    checker.glyphs.back().bits = BitImage(100, 100);
    for (int i = 0; i < 100 * 100; ++i) checker.glyphs.back().bits.bits[i] = (i + i / 100) & 1;
    EXPECT_NE(WriteU8g2Font(checker, "f", "\n").error().message.find("8-bit jump"), std::string::npos);

    GlyphFont proportional = (*RenderFont(kTinyBdf, Chars({'A', '!'}))).font;
    EXPECT_NE(WritePsf2(proportional).error().message.find("one size"), std::string::npos);
}

// The window's preview reads the glyphs back from the bytes each format
// writes: through every layout the text must come back as rendered, and a
// fault in the written data must show.
TEST(FontPreview, ReadBackEqualsTheRenderingThroughEveryLayout) {
    const std::string dejavu = ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    const std::u32string text = U"Ag!{ j";
    FontOptions options = Chars({'A', 'g', '!', '{', ' ', 'j'}, 16);
    options.box = GlyphBox::Cell, options.cellWidth = 8, options.cellHeight = 16;
    auto rendered = RenderFont(dejavu, options);
    ASSERT_TRUE(rendered.has_value());
    const GlyphFont& font = rendered->font;
    const BitImage expected = DrawText(font, text);
    ASSERT_GT(std::count(expected.bits.begin(), expected.bits.end(), 1), 40);

    std::vector<ResolvedOptions> layouts(7);
    layouts[1].layout.byteOrder = ByteOrder::Page, layouts[1].layout.bitOrder = BitOrder::LsbFirst;
    layouts[2].layout.byteOrder = ByteOrder::Vertical, layouts[2].layout.rotation = Rotation::Quarter;
    layouts[3].layout.cellWidth = 8, layouts[3].layout.cellHeight = 8, layouts[3].layout.flip = Flip::Both;
    layouts[4].compression = Compression::Rle;
    layouts[5].layout.align = 4, layouts[5].layout.sizeHeader = true, layouts[5].padding = Padding::Black;
    layouts[6].layout.format = TextFormat::C;
    for (size_t i = 0; i < layouts.size(); ++i) {
        const FontPreview preview = PreviewFont(font, FontFormat::GlyphTables, layouts[i], text);
        EXPECT_TRUE(preview.readBack);
        EXPECT_EQ(preview.error, "") << i;
        EXPECT_EQ(Rows(preview.image), Rows(expected)) << "layout " << i;
    }
    for (FontFormat format : {FontFormat::GfxFont, FontFormat::Psf2}) {
        const FontPreview preview = PreviewFont(font, format, ResolvedOptions{}, text);
        EXPECT_TRUE(preview.readBack);
        EXPECT_EQ(Rows(preview.image), Rows(expected)) << static_cast<int>(format);
    }

    // Proportional glyphs with their offsets, as GFXfont keeps them.
    options.box = GlyphBox::Proportional;
    const GlyphFont proportional = (*RenderFont(dejavu, options)).font;
    EXPECT_EQ(Rows(PreviewFont(proportional, FontFormat::GfxFont, ResolvedOptions{}, text).image),
              Rows(DrawText(proportional, text)));
    // A format that cannot hold the font says why and draws nothing.
    const FontPreview refused = PreviewFont(proportional, FontFormat::Psf2, ResolvedOptions{}, text);
    EXPECT_NE(refused.error.find("one size"), std::string::npos);
    EXPECT_EQ(std::count(refused.image.bits.begin(), refused.image.bits.end(), 1), 0);
    // Cells that do not divide the glyphs: the encoder's refusal, named by character.
    ResolvedOptions odd;
    odd.layout.cellWidth = 3, odd.layout.cellHeight = 3;
    EXPECT_NE(PreviewFont(font, FontFormat::GlyphTables, odd, text).error.find("U+0020"), std::string::npos);
}
