// Any font file bytes with any rendering options: the font front end either
// gives glyphs that every format writer takes or refuses (one line), and
// every glyph is as its box mode shapes it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "font_formats.h"
#include "font_render.h"

using namespace bitloom;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    FontOptions options;
    options.pixelSize = data[0] & 0x80 ? 0 : 4 + (data[0] & 0x1F);  // native, or 4 to 35 pixels
    options.hinting = static_cast<Hinting>((data[0] >> 5) & 3);
    options.box = static_cast<GlyphBox>(data[1] % 3);
    options.cellWidth = 1 + (data[1] >> 4), options.cellHeight = 1 + (data[1] >> 2) % 17;
    for (char32_t c : {U' ', U'A', U'g', U'@', U'\u00e9', U'\u0100', U'\u20ac'}) options.chars.insert(c);
    const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);
    auto rendered = RenderFont(bytes, options);
    if (!rendered) {
        const Error* error = &rendered.error();
        if (error->message.empty() || error->message.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    const GlyphFont& font = rendered->font;
    for (const Glyph& g : font.glyphs) {
        if (g.bits.bits.size() != static_cast<size_t>(g.bits.width) * g.bits.height) std::abort();
        // Metrics past any glyph's size are refused as damage (offsets also
        // move by the blank edge cut from a bitmap of up to that size).
        if (g.advance > 4 * kMaxPixelSize || g.advance < -4 * kMaxPixelSize) std::abort();
        for (int offset : {g.left, g.top})
            if (offset > 8 * kMaxPixelSize || offset < -8 * kMaxPixelSize) std::abort();
        if (options.box == GlyphBox::Cell && (g.bits.width != options.cellWidth || g.bits.height != options.cellHeight))
            std::abort();
    }
    ResolvedOptions table;
    table.layout.lineEnd = LineEnd::Lf;
    for (const FontText& text : {WriteGfxFont(font, "f", "\n"), WriteU8g2Font(font, "f", "\n"), WriteBdf(font, "f"),
                                 WritePsf2(font), WriteGlyphTables(font, table, "f")})
        if (text ? text->empty() : text.error().message.empty() || text.error().message.find('\n') != std::string::npos)
            std::abort();
    return 0;
}
