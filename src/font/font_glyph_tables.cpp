// Glyph tables through the picture formats' layouts.
#include "font_formats.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "char_set.h"
#include "element_text.h"
#include "font_writing.h"
#include "listing_layout.h"

namespace bitloom {

// One pass over the glyphs fills three things side by side: all, the encoded data; table, seven
// bytes per glyph; and glyphText, the data as source text. What follows the loop only arranges
// them for the chosen layout, so an offset in the table is right only if the text holds the glyphs
// in the same order as all.
FontText WriteGlyphTables(const GlyphFont& font, const ResolvedOptions& options, const std::string& name) {
    if (options.layout.format == TextFormat::Xbm || options.layout.format == TextFormat::MicroPython)
        return Refuse("--format: xbm holds one picture; a font takes listing, c, binary or micropython (a font module)");
    if (font.glyphs.empty()) return Refuse("no glyphs to write");
    const std::string end(options.layout.LineEndText());
    const ResolvedOptions& base = options;
    std::string glyphText;
    ByteString all, table;
    for (const Glyph& g : font.glyphs) {
        // A glyph without ink (a space, proportional) has no data, only its table entry.
        EncodedSprite sprite;
        if (g.bits.width > 0 && g.bits.height > 0) {
            Result<EncodedSprite> encoded = EncodeSprite(g.bits, options);
            // The glyph's code is put before the encoder's message, which by itself would not tell
            // which character failed.
            if (!encoded) return Refuse(CodePointName(g.code) + ": " + encoded.error().message);
            sprite = std::move(*encoded);
        }
        // Where this glyph's data will start. A glyph without ink adds nothing, so the next one
        // gets the same offset.
        const size_t offset = all.size();
        if (offset > 0xFFFF)
            return Refuse("the glyph data pass 65535 bytes at " + CodePointName(g.code) +
                          ", beyond the glyph table's 16-bit offsets; split the characters with --chars");
        for (int v : {g.bits.width, g.bits.height, g.left, g.top, g.advance})
            if (v < -128 || v > 255)
                return Refuse(CodePointName(g.code) + " does not fit the glyph table's bytes; " + Smaller(font));
        for (int v : {g.bits.width, g.bits.height, g.left, g.top, g.advance}) table.push_back(static_cast<uint8_t>(v));
        // Low byte first: offset 300 is stored as 2C 01.
        table.push_back(static_cast<uint8_t>(offset));
        table.push_back(static_cast<uint8_t>(offset >> 8));
        const ByteString bytes = sprite.Bytes();
        all.insert(all.end(), bytes.begin(), bytes.end());
        char label[32];
        std::snprintf(label, sizeof label, "_%04X", static_cast<unsigned>(g.code));
        // Binary takes neither branch and leaves glyphText empty.
        if (options.layout.format == TextFormat::C) {
            glyphText += "    /* " + name + label + ": " + CharComment(g.code) + " */" + end;
            LineStyle style;
            style.lineEnd = end;
            // All glyphs share one array, so a glyph's last byte needs its comma too; the one
            // after the final glyph is allowed in C.
            style.commaAfterEach = true;
            style.endLastLine = true;
            if (!bytes.empty()) {
                // Run-length coded data have no fixed row length, so the glyph's whole data count
                // as one row. Otherwise the length follows from the byte order and the sprite's
                // size.
                const int32_t rowLength = base.compression == Compression::Rle
                                              ? static_cast<int32_t>(bytes.size())
                                              : CellRowLength(options.layout.byteOrder, sprite.width, sprite.height);
                glyphText += LayoutLines(bytes, rowLength, base.notation, base.rowPrefix, base.wrap, style);
            }
        } else if (options.layout.format == TextFormat::Listing) {
            // Written for glyphs without ink as well, so every character has its label; such a
            // label shares the address of whatever comes next.
            glyphText += name + label + ":" + end;
            if (!sprite.cells.empty()) glyphText += WriteListing(sprite, options, "");
        }
    }
    // The table is dropped here, yet its range checks have already run, so binary output is
    // refused for the same oversized glyphs as the text layouts.
    if (options.layout.format == TextFormat::Binary) return std::string(all.begin(), all.end());

    LineStyle style;
    style.lineEnd = end;
    style.commaAfterEach = options.layout.format == TextFormat::C;
    style.endLastLine = true;
    // Seven bytes are one glyph's entry: five measures and the two offset bytes.
    const std::string tableText = LayoutLines(table, 7, base.notation, base.rowPrefix, base.wrap, style);
    const long long count = static_cast<long long>(font.glyphs.size());
    // The source's notice in the format's own comments ("; " for every assembler).
    std::string text = NoticeComment(font, end, options.layout.format == TextFormat::C ? "// " : "; ");
    if (options.layout.format == TextFormat::C) {
        text += "#define " + name + "_COUNT " + std::to_string(count) + end;
        text += "#define " + name + "_LINE_HEIGHT " + std::to_string(font.lineHeight) + end;
        text += "#define " + name + "_ASCENT " + std::to_string(font.ascent) + end;
        // Written before the filler byte is added below, so a font without any ink states a size
        // of 0 although its array has one element.
        text += "#define " + name + "_SIZE " + std::to_string(all.size()) + end;
        const std::string attribute = options.layout.cAttribute.empty() ? "" : " " + options.layout.cAttribute;
        if (all.empty()) all.push_back(0), glyphText += "    0x00," + end;  // C has no empty arrays
        text += "const unsigned char " + name + "[" + std::to_string(all.size()) + "]" + attribute + " = {" + end +
                glyphText + "};" + end;
        text += "/* per glyph: width, height, left, top (signed), advance, data offset (low, high) */" + end;
        text += "const unsigned char " + name + "_glyphs[" + std::to_string(table.size()) + "]" + attribute +
                " = {" + end + tableText + "};" + end;
        return text;
    }
    text += FormatEquate(options.layout.equate, name + "_COUNT", count) + end;
    text += FormatEquate(options.layout.equate, name + "_LINE_HEIGHT", font.lineHeight) + end;
    text += FormatEquate(options.layout.equate, name + "_ASCENT", font.ascent) + end;
    text += FormatEquate(options.layout.equate, name + "_SIZE", static_cast<long long>(all.size())) + end;
    // The font's own label stands directly before the first glyph's data, making it the base to
    // which the table's offsets are added.
    text += name + ":" + end + glyphText;
    text += name + "_glyphs:" + end + tableText;
    return text;
}

}  // namespace bitloom
