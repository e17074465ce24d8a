/*
 * Draws a text from the glyphs as they come back out of a written format. PreviewFont gathers the
 * distinct characters of the text, lets the reader for the format fill a second GlyphFont with
 * them, and gives that to DrawText. The readers take the bitmaps from the encoded bytes and turn
 * each format's offsets back into the left, top and advance that Glyph uses, except where the
 * format stores none. A format without a reader is drawn from the rendered glyphs, and a failed
 * reading leaves an error and an empty line.
 */
#include "font_preview.h"

#include <algorithm>
#include <set>

#include "font_render.h"
#include "sprite_size.h"
#include "target_output.h"

namespace bitloom {
namespace {

// A binary search, so the glyphs must be in ascending code order. Null when the font lacks the
// character; otherwise a pointer into the font's own glyphs, good only while they stay unchanged.
const Glyph* Find(const GlyphFont& font, char32_t c) {
    const auto it = std::lower_bound(font.glyphs.begin(), font.glyphs.end(), c,
                                     [](const Glyph& g, char32_t code) { return g.code < code; });
    return it != font.glyphs.end() && it->code == c ? &*it : nullptr;
}

// Each glyph of the text encoded through the layout, as the glyph tables
// hold it, and decoded back from those bytes.
Result<Done> ReadGlyphTables(const GlyphFont& font, const ResolvedOptions& options, const std::set<char32_t>& used,
                             GlyphFont& out) {
    for (char32_t c : used) {
        const Glyph* g = Find(font, c);
        if (!g) continue;
        // The copy keeps the code, offsets and advance of the rendered glyph; only its bits go
        // through the encoding and back.
        Glyph back = *g;
        // A glyph without pixels, such as a space, has nothing to encode and passes through with
        // its advance.
        if (g->bits.width > 0 && g->bits.height > 0) {
            // Cleared first, so a glyph over 999 pixels on a side, which is not encoded, shows as
            // a gap of its advance rather than as its rendered picture.
            back.bits = BitImage();
            if (g->bits.width <= 999 && g->bits.height <= 999) {
                const Result<EncodedSprite> encoded = EncodeSprite(g->bits, options);
                if (!encoded) return Error{CodePointName(c) + ": " + encoded.error().message};
                const ByteString bytes = encoded->Bytes();
                ResolvedOptions raw = options;
                // The decoder is given the raw bytes, not the text that options may ask for, so
                // the format is changed in a copy. The size is passed along as well, from the
                // glyph itself.
                raw.layout.format = TextFormat::Binary;
                raw.size = FixClipsTexts(std::to_string(g->bits.width), std::to_string(g->bits.height));
                const Result<BitImage> decoded =
                    DecodeSprite(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), raw, "");
                if (!decoded) return Error{CodePointName(c) + ": " + decoded.error().message};
                back.bits = *decoded;
            }
        }
        out.glyphs.push_back(std::move(back));
    }
    return Done{};
}

// The glyphs as Adafruit GFX's drawChar reads them: the entry at c - first,
// its width x height bits from bitmapOffset on, most significant bit first.
Result<Done> ReadGfxFont(const GlyphFont& font, const std::set<char32_t>& used, GlyphFont& out) {
    const Result<GfxFontData> built = BuildGfxFont(font);
    if (!built) return built.error();
    const GfxFontData& data = *built;
    for (char32_t c : used) {
        // Keeps c - first within the table; below first the unsigned difference would wrap to a
        // huge index.
        if (c < data.first || c > data.last) continue;
        const GfxGlyphEntry& e = data.glyphs[c - data.first];
        Glyph g;
        g.code = c;
        g.bits = BitImage(e.width, e.height);
        // From a byte offset to a bit position. It then counts on through the rows without
        // stopping at byte ends: in a glyph 5 pixels wide, the second row starts at bit 5 of the
        // first byte.
        size_t bit = static_cast<size_t>(e.bitmapOffset) * 8;
        for (int y = 0; y < e.height; ++y)
            for (int x = 0; x < e.width; ++x, ++bit)
                if (bit / 8 < data.bitmaps.size() && (data.bitmaps[bit / 8] & (0x80 >> (bit % 8)))) g.bits.Set(x, y, 1);
        g.left = e.xOffset;
        // GFXfont counts down from the baseline to the box's top, Glyph counts up: -7 becomes 7.
        g.top = -e.yOffset;
        g.advance = e.xAdvance;
        out.glyphs.push_back(std::move(g));
    }
    return Done{};
}

// The glyphs as LVGL finds them: the character maps give the glyph id, the
// entry its box (its bottom ofs_y above the baseline) and continuous bits.
Result<Done> ReadLvgl(const GlyphFont& font, const std::set<char32_t>& used, GlyphFont& out) {
    const Result<LvglFontData> built = BuildLvglFont(font);
    if (!built) return built.error();
    const LvglFontData& data = *built;
    for (char32_t c : used) {
        unsigned id = 0;
        for (const LvglCharMap& map : data.maps) {
            // The first test must come first, as the subtraction is unsigned and would wrap for a
            // code below the range.
            if (c < map.rangeStart || c - map.rangeStart >= map.rangeLength) continue;
            if (map.offsets.empty()) id = map.glyphIdStart + (c - map.rangeStart);
            // In a plain run the list is empty, the search ends at once and the id set above
            // stands. In a sparse map the place in the list gives the id: offsets 0, 5, 9 with a
            // first id of 1 put offset 5 at id 2. A code between the listed ones leaves id at 0
            // and the next map is tried.
            const auto at = std::lower_bound(map.offsets.begin(), map.offsets.end(), c - map.rangeStart);
            if (at != map.offsets.end() && *at == c - map.rangeStart)
                id = map.glyphIdStart + static_cast<unsigned>(at - map.offsets.begin());
            if (id) break;
        }
        if (id == 0 || id >= data.glyphs.size()) continue;
        const LvglGlyphEntry& e = data.glyphs[id];
        Glyph g;
        g.code = c;
        g.bits = BitImage(e.width, e.height);
        size_t bit = static_cast<size_t>(e.bitmapIndex) * 8;
        for (int y = 0; y < e.height; ++y)
            for (int x = 0; x < e.width; ++x, ++bit)
                if (bit / 8 < data.bitmaps.size() && (data.bitmaps[bit / 8] & (0x80 >> (bit % 8)))) g.bits.Set(x, y, 1);
        g.left = e.xOffset;
        // Undoes the yOffset of BuildLvglFont: -2 with a height of 9 gives top 7 again.
        g.top = e.yOffset + e.height;
        g.advance = e.advance;
        out.glyphs.push_back(std::move(g));
    }
    return Done{};
}

// Takes the highest byte first and shifts the others in below it: 00 02 00 00 gives 512. The cast
// stops a signed char from spreading its sign over the upper bits. All four bytes from at must
// exist.
uint32_t Le32(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[at + i]);
    return v;
}

// The glyphs as the console finds them: the Unicode table maps each
// character to a glyph index; glyphs are rows of whole bytes, cells stacked
// from the top of the line.
Result<Done> ReadPsf2(const GlyphFont& font, const std::set<char32_t>& used, GlyphFont& out) {
    const FontText written = WritePsf2(font);
    if (!written) return written.error();
    const std::string& b = *written;
    // The fields stand where WritePsf2 puts them: header size at 8, glyph count at 16, bytes per
    // glyph at 20, height at 24, width at 28.
    const uint32_t header = Le32(b, 8), count = Le32(b, 16), charSize = Le32(b, 20), height = Le32(b, 24),
                   width = Le32(b, 28);
    const size_t rowBytes = (width + 7) / 8;
    // The Unicode table starts after the last glyph: 256 glyphs of 8x16 take 16 bytes each, so it
    // begins at 32 + 4096 = 4128.
    size_t at = header + static_cast<size_t>(count) * charSize;
    std::vector<std::pair<char32_t, uint32_t>> table;
    for (uint32_t index = 0; index < count && at < b.size(); ++index) {
        // The byte FF occurs nowhere in UTF-8, so it can end each glyph's entry. An unused
        // position holds the FF alone and adds no character, but still counts as an index.
        size_t end = b.find('\xFF', at);
        if (end == std::string::npos) end = b.size();
        std::u32string chars;
        size_t bad = 0;
        if (DecodeUtf8(std::string_view(b).substr(at, end - at), chars, bad))
            for (char32_t c : chars) table.emplace_back(c, index);
        at = end + 1;
    }
    // PSF2 has no field for the baseline, so the top of the first rendered glyph serves for all of
    // them.
    const int top = font.glyphs.empty() ? 0 : font.glyphs.front().top;
    for (char32_t c : used) {
        const auto it = std::find_if(table.begin(), table.end(), [c](const auto& entry) { return entry.first == c; });
        if (it == table.end()) continue;
        Glyph g;
        g.code = c;
        g.bits = BitImage(static_cast<int>(width), static_cast<int>(height));
        const size_t base = header + static_cast<size_t>(it->second) * charSize;
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                if (static_cast<uint8_t>(b[base + y * rowBytes + x / 8]) & (0x80 >> (x % 8)))
                    g.bits.Set(static_cast<int>(x), static_cast<int>(y), 1);
        g.top = top;
        g.advance = static_cast<int>(width);
        out.glyphs.push_back(std::move(g));
    }
    return Done{};
}

}  // namespace

FontPreview PreviewFont(const GlyphFont& font, FontFormat format, const ResolvedOptions& options,
                        const std::u32string& text) {
    FontPreview preview;
    const std::set<char32_t> used(text.begin(), text.end());
    // The copy brings the ascent, descent and line height, which DrawText needs for the baseline
    // and the picture's size; the glyphs are then replaced by those read back.
    GlyphFont back = font;
    back.glyphs.clear();
    preview.readBack = true;
    Result<Done> read = Done{};
    switch (format) {
        case FontFormat::GlyphTables: read = ReadGlyphTables(font, options, used, back); break;
        case FontFormat::GfxFont: read = ReadGfxFont(font, used, back); break;
        case FontFormat::Psf2: read = ReadPsf2(font, used, back); break;
        case FontFormat::Lvgl: read = ReadLvgl(font, used, back); break;
        default:
            // No reader of this format here: the rendered glyphs stand for what it holds.
            preview.readBack = false;
            for (char32_t c : used)
                if (const Glyph* g = Find(font, c)) back.glyphs.push_back(*g);
            break;
    }
    // Glyphs read before the failure are dropped too, so that a half-read font does not pass for a
    // picture of the text.
    if (!read) {
        preview.error = read.error().message;
        back.glyphs.clear();
    }
    // The whole text goes in, not the set: a repeated letter is drawn each time from its one
    // glyph.
    preview.image = DrawText(back, text);
    return preview;
}

}  // namespace bitloom
