// The Linux console's PSF2.
#include "font_formats.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "char_set.h"
#include "element_text.h"
#include "font_writing.h"
#include "listing_layout.h"

namespace bitloom {
namespace {

constexpr size_t kMaxConsoleGlyphs = 512;
constexpr int kMaxConsoleRows = 32;

}  // namespace

FontText WritePsf2(const GlyphFont& font) {
    if (font.glyphs.empty()) return Refuse("psf2: no glyphs to write");
    const int w = font.glyphs.front().bits.width, h = font.glyphs.front().bits.height;
    for (const Glyph& g : font.glyphs)
        if (g.bits.width != w || g.bits.height != h)
            return Refuse("psf2: every glyph must be one size: use --font-box monospace or a cell size");
    if (h > kMaxConsoleRows)
        return Refuse("psf2: the glyphs are " + std::to_string(w) + "x" + std::to_string(h) +
                      " pixels, and the console takes at most " + std::to_string(kMaxConsoleRows) +
                      " rows; " + Smaller(font));
    const int rowBytes = (w + 7) / 8;
    // The console fills erased cells with the glyph at position 32, and
    // setfont warns when it is not blank: characters below 256 stand at their
    // own codes (the positions between them blank, without Unicode entries),
    // the others follow from 256.
    std::vector<const Glyph*> slots(256, nullptr);
    for (const Glyph& g : font.glyphs) {
        if (g.code < 256) slots[g.code] = &g;
        else slots.push_back(&g);
    }
    if (slots.size() > kMaxConsoleGlyphs)
        return Refuse("psf2: " + std::to_string(slots.size()) + " glyph positions (256 for the codes below 256, then " +
                      std::to_string(slots.size() - 256) + " more), and the console takes at most " +
                      std::to_string(kMaxConsoleGlyphs) + "; choose fewer characters with --chars");
    // The console loads 256 or 512 glyphs, nothing between.
    if (slots.size() > 256) slots.resize(kMaxConsoleGlyphs, nullptr);
    ByteString out;
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    for (uint8_t m : {0x72, 0xB5, 0x4A, 0x86}) out.push_back(m);
    put32(0);                                   // version
    put32(32);                                  // header size
    put32(1);                                   // flags: a Unicode table follows
    put32(static_cast<uint32_t>(slots.size()));
    put32(static_cast<uint32_t>(rowBytes * h));  // bytes per glyph
    put32(static_cast<uint32_t>(h));
    put32(static_cast<uint32_t>(w));
    for (const Glyph* g : slots)
        for (int y = 0; y < h; ++y)
            for (int b = 0; b < rowBytes; ++b) {
                uint8_t byte = 0;
                for (int k = 0; k < 8; ++k)
                    if (g && b * 8 + k < w && g->bits.At(b * 8 + k, y)) byte |= static_cast<uint8_t>(0x80 >> k);
                out.push_back(byte);
            }
    for (const Glyph* g : slots) {
        if (g) {
            const std::string utf8 = EncodeUtf8(g->code);
            out.insert(out.end(), utf8.begin(), utf8.end());
        }
        out.push_back(0xFF);
    }
    return std::string(out.begin(), out.end());
}

}  // namespace bitloom
