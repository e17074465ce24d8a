// Times a 95-character font (32-126) at 16 pixels per em, from the font
// file's bytes to the written font, beside FreeType alone loading the same
// face and rendering the same glyphs in 1 bit, in the same run. Prints the
// ratio of each conversion to FreeType alone (target: at most 2x).
#include <benchmark/benchmark.h>

#include "ratio_reporter.h"

#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "font_formats.h"
#include "font_render.h"

using namespace bitloom;

namespace {

struct Font {
    const char* name;
    const char* path;
};
const Font kFonts[] = {{"DejaVuSansMono", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"},
                       {"LiberationSans", "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"}};

const std::string& Bytes(int font) {
    static std::map<int, std::string> bytes;
    if (!bytes.count(font)) {
        std::ifstream in(kFonts[font].path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        bytes[font] = s.str();
    }
    return bytes[font];
}

// FreeType alone: a library, the face from memory, the size, each glyph loaded and rendered.
void FreeTypeAlone(benchmark::State& state) {
    const std::string& bytes = Bytes(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        FT_Library lib;
        FT_Face face;
        FT_Init_FreeType(&lib);
        FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(bytes.data()), static_cast<FT_Long>(bytes.size()), 0,
                           &face);
        FT_Set_Pixel_Sizes(face, 0, 16);
        long ink = 0;
        for (FT_ULong c = 32; c <= 126; ++c) {
            FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO);
            ink += face->glyph->bitmap.rows;
        }
        benchmark::DoNotOptimize(ink);
        FT_Done_Face(face);
        FT_Done_FreeType(lib);
    }
}

// The conversion: rendered glyphs (trimmed to their ink), then the format's text.
template <int Format>
void Conversion(benchmark::State& state) {
    const std::string& bytes = Bytes(static_cast<int>(state.range(0)));
    FontOptions options;
    options.pixelSize = 16;
    for (auto _ : state) {
        auto rendered = RenderFont(bytes, options);
        const GlyphFont& font = rendered->font;
        FontText text = std::string();
        if (Format == 0) text = WriteGfxFont(font, "font", "\n");
        if (Format == 1) text = WriteU8g2Font(font, "font", "\n");
        if (Format == 2) text = WriteBdf(font, "font");
        benchmark::DoNotOptimize(text->data());
    }
}
void ToGfxFont(benchmark::State& state) { Conversion<0>(state); }
void ToU8g2(benchmark::State& state) { Conversion<1>(state); }
void ToBdf(benchmark::State& state) { Conversion<2>(state); }

BENCHMARK(FreeTypeAlone)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ToGfxFont)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ToU8g2)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ToBdf)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::cout << "\n95 characters at 16 px against FreeType alone (target: at most 2x):\n";
    for (int font = 0; font < 2; ++font) {
        const std::string arg = "/" + std::to_string(font);
        const auto base = reporter.times.find("FreeTypeAlone" + arg);
        if (base == reporter.times.end()) continue;
        for (const char* name : {"ToGfxFont", "ToU8g2", "ToBdf"})
            if (const auto it = reporter.times.find(name + arg); it != reporter.times.end())
                std::cout << "  " << kFonts[font].name << " " << name << ": " << it->second / base->second << "x\n";
    }
    return 0;
}
