/*
 * Holds the table of selectable font formats and hands a font to the writer of the chosen one,
 * with the line end taken from the options' layout where the writer needs it.
 */
#include "font_formats.h"

namespace bitloom {

std::span<const FontFormatEntry> FontFormats() {
    // Static, so the returned span stays valid after the call.
    static constexpr FontFormatEntry kFormats[] = {
        {FontFormat::GfxFont, "gfxfont", "Adafruit GFX (GFXfont)"},
        {FontFormat::U8g2, "u8g2", "u8g2"},
        {FontFormat::Bdf, "bdf", "BDF"},
        {FontFormat::Psf2, "psf2", "PSF2 (Linux console)"},
        {FontFormat::Lvgl, "lvgl", "LVGL 8 and 9 (lv_font_t)"},
    };
    return kFormats;
}

FontText WriteFont(const GlyphFont& font, FontFormat format, const ResolvedOptions& options, const std::string& name) {
    const std::string lineEnd(options.layout.LineEndText());
    switch (format) {
        case FontFormat::GfxFont: return WriteGfxFont(font, name, lineEnd);
        case FontFormat::U8g2: return WriteU8g2Font(font, name, lineEnd);
        case FontFormat::Bdf: return WriteBdf(font, name);
        case FontFormat::Psf2: return WritePsf2(font);
        case FontFormat::Lvgl: return WriteLvglFont(font, name, lineEnd);
        case FontFormat::GlyphTables: break;
    }
    // Reached for GlyphTables alone. MicroPython has to be picked out first, because
    // WriteGlyphTables refuses that layout.
    if (options.layout.format == TextFormat::MicroPython) return WriteMicroPythonFont(font, name, lineEnd);
    return WriteGlyphTables(font, options, name);
}

}  // namespace bitloom
