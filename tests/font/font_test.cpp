// Character sets, rendering, box modes, errors, and every glyph of real
// fonts written as BDF and read back by FreeType against FreeType's own
// 1-bit rendering.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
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
        {dejavu.substr(0, 3000), Chars({'A'}), "a damaged TrueType font (cut short or corrupted)"},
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
    EXPECT_NE(WriteGfxFont(astral, "f", "\n").error().message.find("past 0xFF"), std::string::npos);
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

// LVGL finds a glyph through its character maps: every code of the set must
// lead to its own glyph id, and no other code to any; each field past its
// width is refused by name.
TEST(FontFormats, LvglMapsAndLimits) {
    auto fontOf = [](std::vector<char32_t> codes) {
        GlyphFont font;
        for (char32_t c : codes) {
            Glyph g;
            g.code = c, g.bits = BitImage(1, 1), g.advance = 2, g.top = 1;
            font.glyphs.push_back(g);
        }
        return font;
    };
    auto idOf = [](const LvglFontData& data, char32_t c) -> unsigned {
        for (const LvglCharMap& map : data.maps) {
            if (c < map.rangeStart || c - map.rangeStart >= map.rangeLength) continue;
            if (map.offsets.empty()) return map.glyphIdStart + (c - map.rangeStart);
            for (size_t k = 0; k < map.offsets.size(); ++k)
                if (map.offsets[k] == c - map.rangeStart) return map.glyphIdStart + static_cast<unsigned>(k);
        }
        return 0;
    };
    struct Case {
        const char* what;
        std::vector<char32_t> codes;
    };
    std::vector<char32_t> runs, scattered;
    for (char32_t c = 32; c < 127; ++c) runs.push_back(c);
    for (char32_t c : {0xA0u, 0xA2u, 0xA3u, 0x20ACu, 0x20ADu, 0x1F600u}) runs.push_back(c);
    for (char32_t c = 0x20; c < 0x30000; c += 0x9000) scattered.push_back(c);  // two to a 16-bit span
    const std::vector<Case> cases{{"a long run and short ones", runs}, {"codes far apart", scattered}, {"one", {'A'}}};
    for (const Case& c : cases) {
        const Result<LvglFontData> data = BuildLvglFont(fontOf(c.codes));
        ASSERT_TRUE(data.has_value()) << c.what;
        EXPECT_EQ(data->glyphs.size(), c.codes.size() + 1) << c.what;  // id 0 is no glyph
        EXPECT_EQ(data->glyphs.front().width, 0) << c.what;
        for (const LvglCharMap& map : data->maps) {
            EXPECT_LE(map.rangeLength, 0xFFFFu) << c.what;
            for (size_t k = 1; k < map.offsets.size(); ++k) EXPECT_LT(map.offsets[k - 1], map.offsets[k]) << c.what;
        }
        std::set<char32_t> held(c.codes.begin(), c.codes.end());
        for (size_t i = 0; i < c.codes.size(); ++i) {
            EXPECT_EQ(idOf(*data, c.codes[i]), i + 1) << c.what << " " << CodePointName(c.codes[i]);
            for (char32_t near : {c.codes[i] - 1, c.codes[i] + 1}) {
                if (held.count(near)) continue;
                EXPECT_EQ(idOf(*data, near), 0u) << c.what << " " << CodePointName(near);
            }
        }
    }
    // The font in the text holds the same maps and the glyphs' box bottoms.
    GlyphFont g = fontOf({'A'});
    g.glyphs[0].bits = BitImage(3, 5), g.glyphs[0].top = 4, g.glyphs[0].left = -1;
    const FontText text = WriteLvglFont(g, "f", "\n");
    ASSERT_TRUE(text.has_value());
    EXPECT_NE(text->find("{.bitmap_index = 0, .adv_w = 32, .box_w = 3, .box_h = 5, .ofs_x = -1, .ofs_y = -1}"),
              std::string::npos) << *text;
    EXPECT_NE(text->find(".range_start = 65, .range_length = 1, .glyph_id_start = 1"), std::string::npos) << *text;

    struct Refusal {
        const char* what;
        std::function<void(GlyphFont&)> change;
        std::string error;
    };
    const std::vector<Refusal> refusals{
        {"wide", [](GlyphFont& f) { f.glyphs[0].bits = BitImage(256, 1); }, "8-bit box_w"},
        {"tall", [](GlyphFont& f) { f.glyphs[0].bits = BitImage(1, 256); }, "8-bit box_h"},
        {"advance", [](GlyphFont& f) { f.glyphs[0].advance = 256; }, "adv_w"},
        {"left", [](GlyphFont& f) { f.glyphs[0].left = -129; }, "signed 8-bit ofs_x"},
        {"high", [](GlyphFont& f) { f.glyphs[0].top = 200; }, "signed 8-bit ofs_y"},
        {"maps", [](GlyphFont& f) {
             f.glyphs.clear();
             for (char32_t c = 0; c < 600; ++c) {
                 Glyph glyph;
                 glyph.code = c * 0x10001;  // each its own 16-bit span
                 f.glyphs.push_back(glyph);
             }
         }, "more than 511 character maps"},
    };
    for (const Refusal& r : refusals) {
        GlyphFont f = fontOf({'A'});
        r.change(f);
        const FontText refused = WriteLvglFont(f, "f", "\n");
        ASSERT_FALSE(refused.has_value()) << r.what;
        EXPECT_NE(refused.error().message.find(r.error), std::string::npos) << r.what << ": " << refused.error().message;
    }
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
    for (FontFormat format : {FontFormat::GfxFont, FontFormat::Psf2, FontFormat::Lvgl}) {
        const FontPreview preview = PreviewFont(font, format, ResolvedOptions{}, text);
        EXPECT_TRUE(preview.readBack);
        EXPECT_EQ(Rows(preview.image), Rows(expected)) << static_cast<int>(format);
    }

    // Proportional glyphs with their offsets, as GFXfont keeps them.
    options.box = GlyphBox::Proportional;
    const GlyphFont proportional = (*RenderFont(dejavu, options)).font;
    for (FontFormat format : {FontFormat::GfxFont, FontFormat::Lvgl})
        EXPECT_EQ(Rows(PreviewFont(proportional, format, ResolvedOptions{}, text).image),
                  Rows(DrawText(proportional, text))) << static_cast<int>(format);
    // A format that cannot hold the font says why and draws nothing.
    const FontPreview refused = PreviewFont(proportional, FontFormat::Psf2, ResolvedOptions{}, text);
    EXPECT_NE(refused.error.find("one size"), std::string::npos);
    EXPECT_EQ(std::count(refused.image.bits.begin(), refused.image.bits.end(), 1), 0);
    // Cells that do not divide the glyphs: the encoder's refusal, named by character.
    ResolvedOptions odd;
    odd.layout.cellWidth = 3, odd.layout.cellHeight = 3;
    EXPECT_NE(PreviewFont(font, FontFormat::GlyphTables, odd, text).error.find("U+0020"), std::string::npos);
}

namespace {

// Every glyph of a font, keyed by its Unicode character, as Rows plus the
// offsets and advance.
std::map<char32_t, std::string> GlyphsByChar(const std::string& bytes, const CharSet& chars) {
    FontOptions o;
    o.pixelSize = 0;
    o.chars = chars;
    std::map<char32_t, std::string> out;
    auto rendered = RenderFont(bytes, o);
    if (!rendered.has_value()) return out;
    for (const Glyph& g : rendered->font.glyphs)
        out[g.code] = Rows(g.bits) + " " + std::to_string(g.left) + "," + std::to_string(g.top) + "," +
                      std::to_string(g.advance);
    return out;
}

}  // namespace

// X11 fonts in the legacy character sets: --chars asks by Unicode character,
// so each glyph must come out under the character its code stands for, the
// very glyph the same family's Unicode font draws for it.
TEST(RenderFont, X11CharsetsSpeakUnicode) {
    const std::string dir = "/usr/share/fonts/X11/misc/";
    struct Case {
        std::string font, unicodeFont;
        std::vector<char32_t> present, absent;  // by Unicode character
    };
    const std::vector<Case> cases{
        {"6x13-ISO8859-15.pcf.gz", "6x13.pcf.gz", {0x20AC, 0x0160, 0x0178, 'A'}, {0xA4, 0xA6, 0x0430}},
        {"10x20-KOI8-R.pcf.gz", "10x20.pcf.gz", {0x0430, 0x0410, 0x2500, 0x044F}, {0xE1, 0xC1}},
        {"6x13-KOI8-R.pcf.gz", "6x13.pcf.gz", {0x0451, 0x2248}, {0xA3}},
        {"6x13-ISO8859-2.pcf.gz", "6x13.pcf.gz", {0x0104, 0x0155, 0x02D9}, {0xA1, 0xC0}},
        {"6x13-ISO8859-5.pcf.gz", "6x13.pcf.gz", {0x0401, 0x2116}, {0xC0}},
        {"6x13-ISO8859-7.pcf.gz", "6x13.pcf.gz", {0x03A9, 0x03C9}, {0xD9}},
        {"6x13-ISO8859-1.pcf.gz", "6x13.pcf.gz", {0xA4, 0xE9}, {0x20AC}},
    };
    CharSet all;
    for (char32_t c = 32; c < 0x2600; ++c) all.insert(c);
    const auto unicode = GlyphsByChar(ReadFile(dir + "6x13.pcf.gz"), all);
    const auto unicodeLarge = GlyphsByChar(ReadFile(dir + "10x20.pcf.gz"), all);
    ASSERT_GT(unicode.size(), 1000u);
    for (const Case& c : cases) {
        const std::string bytes = ReadFile(dir + c.font);
        ASSERT_FALSE(bytes.empty()) << c.font;
        const auto glyphs = GlyphsByChar(bytes, all);
        EXPECT_GT(glyphs.size(), 180u) << c.font;
        for (char32_t ch : c.present) EXPECT_TRUE(glyphs.count(ch)) << c.font << " " << CodePointName(ch);
        for (char32_t ch : c.absent) EXPECT_FALSE(glyphs.count(ch)) << c.font << " " << CodePointName(ch);
        const auto& reference = c.unicodeFont == "6x13.pcf.gz" ? unicode : unicodeLarge;
        int differing = 0;
        for (const auto& [ch, looks] : glyphs) {
            const auto it = reference.find(ch);
            if (it == reference.end() || it->second != looks) ++differing;
        }
        EXPECT_EQ(differing, 0) << c.font;
    }

    // A declared set with no known mapping is named, not read as Unicode.
    std::string symbols = kTinyBdf;
    symbols.replace(symbols.find("STARTPROPERTIES 3"), 17, "STARTPROPERTIES 5");
    symbols.replace(symbols.find("ENDPROPERTIES"), 13,
                    "CHARSET_REGISTRY \"FontSpecific\"\nCHARSET_ENCODING \"0\"\nENDPROPERTIES");
    auto refused = RenderFont(symbols, Chars({'A'}));
    ASSERT_FALSE(refused.has_value());
    EXPECT_NE(refused.error().message.find("FontSpecific-0"), std::string::npos) << refused.error().message;
}

namespace {

// The bytes of the one C array in a written font.
std::vector<unsigned> ArrayBytes(const std::string& text) {
    std::vector<unsigned> bytes;
    for (size_t at = text.find("= {"); (at = text.find("0x", at)) != std::string::npos; at += 2)
        bytes.push_back(static_cast<unsigned>(std::stoul(text.substr(at + 2, 2), nullptr, 16)));
    return bytes;
}

CharSet Range(char32_t first, char32_t last, CharSet set = {}) {
    for (char32_t c = first; c <= last; ++c) set.insert(c);
    return set;
}

}  // namespace

// What each consumer cannot take is refused by name, or written within its
// limits: Adafruit GFX's byte-wide codes, u8g2's 8-bit fields and block
// lookup, the console's 256/512 glyphs of at most 32 rows.
TEST(FontFormats, ConsumersLimits) {
    const std::string mono = ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    struct Case {
        const char* what;
        int size;
        CharSet chars;
        GlyphBox box;
        FontFormat format;
        std::string error;  // empty: written
    };
    const CharSet ascii = Range(32, 126);
    const std::vector<Case> cases{
        {"gfxfont past 0xFF", 8, Range(0xA0, 0x17F, ascii), GlyphBox::Proportional, FontFormat::GfxFont, "U+0100 is past 0xFF"},
        {"gfxfont euro", 8, Range(0x20AC, 0x20AC, ascii), GlyphBox::Proportional, FontFormat::GfxFont, "U+20AC is past 0xFF"},
        {"gfxfont Latin-1", 8, Range(0xA0, 0xFF, ascii), GlyphBox::Proportional, FontFormat::GfxFont, ""},
        {"psf2 33 rows", 28, ascii, GlyphBox::Monospace, FontFormat::Psf2, "at most 32 rows"},
        {"psf2 32 rows", 25, ascii, GlyphBox::Monospace, FontFormat::Psf2, ""},
        {"psf2 past 512", 8, Range(0x100, 0x2FF, ascii), GlyphBox::Monospace, FontFormat::Psf2, "at most 512"},
        {"psf2 384 padded", 8, Range(0x100, 0x17F, ascii), GlyphBox::Monospace, FontFormat::Psf2, ""},
    };
    for (const Case& c : cases) {
        FontOptions o;
        o.pixelSize = c.size;
        o.chars = c.chars;
        o.box = c.box;
        auto rendered = RenderFont(mono, o);
        ASSERT_TRUE(rendered.has_value()) << c.what;
        const FontText text = WriteFont(rendered->font, c.format, ResolvedOptions{}, "f");
        if (c.error.empty()) {
            EXPECT_TRUE(text.has_value()) << c.what << ": " << text.error().message;
        } else {
            ASSERT_FALSE(text.has_value()) << c.what;
            EXPECT_NE(text.error().message.find(c.error), std::string::npos) << c.what << ": " << text.error().message;
        }
    }

    // The console loads 256 or 512 glyphs: 384 positions are padded to 512.
    FontOptions o;
    o.pixelSize = 8;
    o.chars = Range(0x100, 0x17F, ascii);
    o.box = GlyphBox::Monospace;
    const FontText psf = WritePsf2((*RenderFont(mono, o)).font);
    ASSERT_TRUE(psf.has_value());
    EXPECT_EQ(static_cast<unsigned char>((*psf)[16]) | static_cast<unsigned char>((*psf)[17]) << 8, 512);

    // Where the cell sets the glyphs' size, the advice is a smaller cell.
    o.pixelSize = 16;
    o.chars = ascii;
    o.box = GlyphBox::Cell, o.cellWidth = 200, o.cellHeight = 20;
    const FontText wideCells = WriteU8g2Font((*RenderFont(mono, o)).font, "f", "\n");
    ASSERT_FALSE(wideCells.has_value());
    EXPECT_NE(wideCells.error().message.find("choose a smaller --font-box"), std::string::npos) << wideCells.error().message;

    // u8g2: a 100 x 100 cell once made the run search take 9-bit fields.
    o.pixelSize = 16;
    o.chars = ascii;
    o.box = GlyphBox::Cell, o.cellWidth = 100, o.cellHeight = 100;
    FontText u8g2 = WriteU8g2Font((*RenderFont(mono, o)).font, "f", "\n");
    ASSERT_TRUE(u8g2.has_value());
    std::vector<unsigned> bytes = ArrayBytes(*u8g2);
    for (int field = 2; field <= 8; ++field) EXPECT_LE(bytes.at(field), 8u) << "field " << field;

    // u8g2: one lookup entry per 100 glyphs from U+0100 on, each naming its block's last code.
    o.box = GlyphBox::Proportional;
    o.chars = Range(0x100, 0x24F, ascii);  // 336 glyphs from U+0100
    const GlyphFont wide = (*RenderFont(mono, o)).font;
    std::vector<unsigned> blockEnds;  // the 100th, 200th, ... glyph from U+0100 on, then the end
    size_t n = 0;
    for (const Glyph& g : wide.glyphs)
        if (g.code >= 0x100 && ++n % 100 == 0) blockEnds.push_back(g.code);
    blockEnds.push_back(0xFFFF);
    ASSERT_EQ(blockEnds.size(), 4u);
    u8g2 = WriteU8g2Font(wide, "f", "\n");
    ASSERT_TRUE(u8g2.has_value());
    bytes = ArrayBytes(*u8g2);
    const size_t table = 23 + (bytes.at(21) << 8 | bytes.at(22));
    std::vector<unsigned> lasts;
    for (size_t at = table; lasts.empty() || lasts.back() != 0xFFFF; at += 4) lasts.push_back(bytes.at(at + 2) << 8 | bytes.at(at + 3));
    EXPECT_EQ(lasts, blockEnds);
    // The library's section is used when its header defined it, and no stand-in stays defined.
    EXPECT_EQ(u8g2->find("#define U8G2_FONT_SECTION"), std::string::npos);
    EXPECT_NE(u8g2->find("#if defined(U8G2_FONT_SECTION)"), std::string::npos);
}

// --chars-from takes a person's text: its byte-order mark and controls, C1
// included, are no characters to draw.
TEST(CharSet, TextDropsMarkAndControls) {
    struct Case {
        std::string text;
        std::set<char32_t> expected;
    };
    const std::vector<Case> cases{
        {"\xEF\xBB\xBF" "Ab\n", {'A', 'b'}},
        {"A\xC2\x85" "B\xC2\x9F\xC2\xA0", {'A', 'B', 0xA0}},
        {"\xEF\xBB\xBF\r\n\t", {}},
        {"a\xEF\xBB\xBF", {'a', 0xFEFF}},  // inside the text it is a character like any other
    };
    for (const Case& c : cases) {
        CharSet set;
        EXPECT_EQ(AddCharsOfText(c.text, set), "");
        EXPECT_EQ(std::set<char32_t>(set.begin(), set.end()), c.expected) << c.text;
    }
}

// A glyph cut by its cell is named, so the user sees which ones to fix.
TEST(RenderFont, ClippedGlyphsAreNamed) {
    FontOptions o;
    o.pixelSize = 8;
    for (char32_t c = 32; c <= 126; ++c) o.chars.insert(c);
    o.box = GlyphBox::Cell, o.cellWidth = 8, o.cellHeight = 8;
    auto rendered = RenderFont(ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"), o);
    ASSERT_TRUE(rendered.has_value());
    EXPECT_EQ(rendered->clippedChars, (std::vector<char32_t>{'_', 'g', 'j', 'p', 'q', 'y'}));
}

// A fit is chosen, never silent: the baseline moved or the size lowered is
// said, and where neither can hold the glyphs they stay clipped and named.
TEST(RenderFont, FitMovesTheBaselineOrShrinks) {
    const std::string mono = ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    struct Case {
        const char* what;
        int width, height;
        GlyphFit fit;
        int size;            // the size drawn
        size_t clipped;      // glyphs still clipped
        std::string note;    // in the fit's note; empty: none
    };
    const std::vector<Case> cases{
        {"clip", 8, 10, GlyphFit::Clip, 10, 10, ""},
        {"baseline moved", 8, 10, GlyphFit::Baseline, 10, 0, "the baseline moved from row 9 to row 8"},
        {"baseline, ink too tall", 8, 8, GlyphFit::Baseline, 10, 20, "takes 10 rows, more than the cell's 8"},
        {"baseline already fits", 8, 12, GlyphFit::Baseline, 10, 0, ""},
        {"shrink", 8, 8, GlyphFit::Shrink, 6, 0, "drawn at 6 px in place of 10"},
        // 5 px clips where 8 and 9 fit: the largest fitting size is found.
        {"shrink past a smaller clipping size", 6, 12, GlyphFit::Shrink, 9, 0, "drawn at 9 px in place of 10"},
        {"shrink, nothing fits", 1, 1, GlyphFit::Shrink, 10, 94, "no size from 1 to 9 fits"},
    };
    for (const Case& c : cases) {
        FontOptions o;
        o.pixelSize = 10;
        o.box = GlyphBox::Cell, o.cellWidth = c.width, o.cellHeight = c.height;
        o.fit = c.fit;
        auto rendered = RenderFont(mono, o);
        ASSERT_TRUE(rendered.has_value()) << c.what;
        EXPECT_EQ(rendered->font.pixelSize, c.size) << c.what;
        EXPECT_EQ(rendered->clippedChars.size(), c.clipped) << c.what;
        if (c.note.empty()) EXPECT_EQ(rendered->fitNote, "") << c.what;
        else EXPECT_NE(rendered->fitNote.find(c.note), std::string::npos) << c.what << ": " << rendered->fitNote;
        // Every glyph is drawn into a cell of the size given.
        for (const Glyph& g : rendered->font.glyphs) EXPECT_EQ(g.bits.width * g.bits.height, c.width * c.height);
    }
}

// What BDF readers and font menus show of the source: its weight and slant,
// its spacing, its average width, its foundry and copyright, and a default
// character only where its glyph is written.
TEST(FontFormats, BdfCarriesTheSourcesMetadata) {
    struct Case {
        std::string path;
        int size;
        GlyphBox box;
        char32_t fallback;
        std::vector<std::string> expected, absent;
    };
    const std::vector<Case> cases{
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 16, GlyphBox::Proportional, 0,
         {"-Bold-R-", "WEIGHT_NAME \"Bold\"", "SPACING \"P\"", "COPYRIGHT \"Copyright (c) 2003 by Bitstream",
          "COMMENT Copyright (c) 2003 by Bitstream"},
         {"AVERAGE_WIDTH 0\n", "-0-ISO10646"}},
        {"/usr/share/fonts/truetype/liberation2/LiberationMono-Italic.ttf", 16, GlyphBox::Proportional, 0,
         {"-Medium-I-", "SPACING \"M\"", "AVERAGE_WIDTH 100\n", "FOUNDRY \"", "COPYRIGHT \""}, {}},
        {"/usr/share/fonts/X11/misc/6x13.pcf.gz", 0, GlyphBox::Proportional, 0,
         {"FONT -Misc-f-Medium-R-Normal--13-130-72-72-C-60-", "FOUNDRY \"Misc\"", "COPYRIGHT \"Public domain"}, {}},
        {"/usr/share/fonts/X11/misc/6x13.pcf.gz", 0, GlyphBox::Proportional, '?', {}, {"DEFAULT_CHAR"}},
    };
    for (const Case& c : cases) {
        const std::string source = ReadFile(c.path);
        ASSERT_FALSE(source.empty()) << c.path;
        FontOptions o;
        o.pixelSize = c.size;
        o.chars = CharSet{'A', 'g', 'M', 0xE9};
        o.box = c.box;
        if (c.fallback) o.fallbackGiven = true, o.fallback = c.fallback;
        auto rendered = RenderFont(source, o);
        ASSERT_TRUE(rendered.has_value()) << c.path;
        const FontText bdf = WriteBdf(rendered->font, "f");
        ASSERT_TRUE(bdf.has_value());
        for (const std::string& e : c.expected) EXPECT_NE(bdf->find(e), std::string::npos) << c.path << ": " << e;
        for (const std::string& a : c.absent) EXPECT_EQ(bdf->find(a), std::string::npos) << c.path << ": " << a;
        // Every C format carries the notice too.
        const FontText gfx = WriteGfxFont(rendered->font, "f", "\n");
        if (!rendered->font.notice.empty() && gfx.has_value()) {
            EXPECT_NE(gfx->find("// " + rendered->font.notice.front()), std::string::npos) << c.path;
        }
    }
}

// What font users ask of a character set: a character placed at a code an
// 8-bit library prints, ranges with holes, and every glyph the font has.
TEST(RenderFont, RemapLeaveOutAndEveryGlyph) {
    CharSet set;
    CharRemap remap;
    ASSERT_EQ(AddCharSpec("32-126,!0x61-0x7A", set, &remap), "");
    ASSERT_EQ(AddCharSpec("0x80=U+20AC,0x81=U+20AC,!0x81", set, &remap), "");
    EXPECT_EQ(set.size(), 95u - 26u + 1u);
    EXPECT_FALSE(set.count('a'));
    EXPECT_EQ(remap, (CharRemap{{0x80, 0x20AC}}));
    EXPECT_NE(AddCharSpec("0x80=U+20AC", set), "");  // nowhere to note it
    EXPECT_NE(AddCharSpec("0x80=", set, &remap), "");
    EXPECT_NE(AddCharSpec("!0x80=U+20AC", set, &remap), "");

    FontOptions o = Chars({'A'});
    ASSERT_EQ(AddCharSpec("0x80=U+0100,0x81=U+0101", o.chars, &o.remap), "");
    auto rendered = RenderFont(kTinyBdf, o);
    ASSERT_TRUE(rendered.has_value());
    EXPECT_EQ(rendered->missing, std::vector<char32_t>{0x101});  // named by the character the font lacks
    const Glyph* placed = Find(rendered->font, 0x80);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(Rows(placed->bits), "###/");
    EXPECT_EQ(placed->top, -1);
    EXPECT_EQ(Find(rendered->font, 0x100), nullptr);

    FontOptions all = Chars({});
    all.allChars = true;
    rendered = RenderFont(kTinyBdf, all);
    ASSERT_TRUE(rendered.has_value());
    std::vector<char32_t> codes;
    for (const Glyph& g : rendered->font.glyphs) codes.push_back(g.code);
    EXPECT_EQ(codes, (std::vector<char32_t>{'!', 'A', 0x100}));
    // Through a font's own character set: its characters, not its byte codes.
    all.pixelSize = 0;
    rendered = RenderFont(ReadFile("/usr/share/fonts/X11/misc/6x13-ISO8859-15.pcf.gz"), all);
    ASSERT_TRUE(rendered.has_value());
    EXPECT_NE(Find(rendered->font, 0x20AC), nullptr);
    EXPECT_EQ(Find(rendered->font, 0xA4), nullptr);
}

// A collection's faces are each reachable, and one it lacks is named with the count it has.
TEST(RenderFont, FaceOfACollection) {
    const std::string ttc = ReadFile("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc");
    ASSERT_FALSE(ttc.empty());
    struct Case {
        int face;
        std::string family, error;
    };
    for (const Case& c : {Case{0, "WenQuanYi Micro Hei", ""}, Case{1, "WenQuanYi Micro Hei Mono", ""},
                          Case{2, "", "--font-face 2: the file holds 2 faces (0 to 1)"}}) {
        FontOptions o = Chars({'A', 0x4E2D}, 16);
        o.faceIndex = c.face;
        auto rendered = RenderFont(ttc, o);
        if (c.error.empty()) {
            ASSERT_TRUE(rendered.has_value()) << c.face;
            EXPECT_EQ(rendered->font.family, c.family);
            EXPECT_EQ(rendered->font.glyphs.size(), 2u);
        } else {
            ASSERT_FALSE(rendered.has_value());
            EXPECT_EQ(rendered.error().message, c.error);
            EXPECT_TRUE(rendered.error().usage);
        }
    }
}
