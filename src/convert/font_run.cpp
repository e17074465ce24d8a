/*
 * Turns the bytes of a font into text or into pictures of its glyphs. ConvertFontBytes renders
 * once, collects notes on missing and clipped characters, then hands the glyphs to WriteFont; its
 * result carries the rendering along with the text. FontSampleSheet renders the same bytes once
 * per hinting mode and stacks the lines in one image. FontGlyphGrid renders nothing: it takes a
 * finished GlyphFont and lays its glyphs out in ruled cells, each labelled with its code by
 * DrawHex. No state is kept between calls.
 */
#include "font_run.h"

#include <algorithm>

#include "char_set.h"
#include "output_limit.h"

namespace bitloom {
namespace {

// The first 20 characters by code, with the printable ASCII ones shown when asked.
std::string MissingList(const std::vector<char32_t>& missing, bool shown = false) {
    std::string text;
    // The list stops at 20 names so that a note stays short: 23 characters give 20 names and " and
    // 3 more".
    for (size_t i = 0; i < missing.size() && i < 20; ++i) {
        const char32_t c = missing[i];
        text += (i ? ", " : "") + CodePointName(c);
        if (shown && c > 32 && c < 127) text += std::string(" '") + static_cast<char>(c) + "'";
    }
    if (missing.size() > 20) text += " and " + std::to_string(missing.size() - 20) + " more";
    return text;
}

// Four lines, one per rendering, each naming itself in the font's own glyphs.
}  // namespace

Result<BitImage> FontSampleSheet(std::string_view bytes, FontOptions options, const PictureBitsRule& bits,
                                 const std::string& text) {
    std::u32string chars;
    size_t at = 0;
    if (!DecodeUtf8(text, chars, at)) return Error{"--sample: the text is not UTF-8", true};
    // The order here is the order of the lines down the sheet.
    const std::pair<Hinting, const char*> modes[] = {
        {Hinting::Native, "native: "}, {Hinting::Auto, "auto: "}, {Hinting::None, "none: "}, {Hinting::Grey, "grey: "}};
    // Every line is measured before any is drawn: a long text at a large size
    // would take gigabytes.
    std::vector<std::pair<RenderedFont, std::u32string>> rendered;
    int64_t width = 0, height = 0;
    for (const auto& [hinting, name] : modes) {
        std::u32string line(name, name + std::char_traits<char>::length(name));
        line += chars;
        options.hinting = hinting;
        // The caller's character set is replaced by the line's own, mode name included, so the
        // label can be drawn in the font too.
        options.chars = CharSet(line.begin(), line.end());
        options.box = GlyphBox::Proportional;
        options.fallbackGiven = false;
        options.grey = bits;
        auto font = RenderFont(bytes, options);
        // One mode that fails to render ends the whole sheet; no partial sheet is returned.
        if (!font) return font.error();
        const auto [lineWidth, lineHeight] = TextExtent(font->font, line);
        // Lines are stacked, so the sheet takes the widest line's width and the sum of the
        // heights.
        width = std::max(width, lineWidth);
        height += lineHeight;
        // The moves come last because TextExtent still reads both the font and the line.
        rendered.emplace_back(std::move(*font), std::move(line));
    }
    // The sides are tested first, so the product is formed only for sides up to 65535 and fits in
    // 64 bits. The limits themselves pass: 8192 x 4096 is exactly 32 << 20 pixels.
    if (width > kMaxSampleSide || height > kMaxSampleSide || width * height > kMaxSamplePixels)
        return Error{"--sample: the sample sheet would be " + std::to_string(width) + " x " + std::to_string(height) +
                         " pixels, more than the " + std::to_string(kMaxSampleSide) + " pixels a side and " +
                         std::to_string(kMaxSamplePixels >> 20) +
                         " million pixels a sheet may take; use a shorter text or a smaller --font-size",
                     true};
    std::vector<BitImage> lines;
    for (const auto& [font, line] : rendered) lines.push_back(DrawText(font.font, line));
    BitImage sheet(width, height);
    int y0 = 0;
    for (const BitImage& line : lines) {
        for (int y = 0; y < line.height; ++y)
            for (int x = 0; x < line.width; ++x) sheet.Set(x, y0 + y, line.At(x, y));
        y0 += line.height;
    }
    return sheet;
}

FontConversion ConvertFontBytes(std::string_view bytes, const ConvertOptions& options, const std::string& path) {
    FontConversion out;
    // Moves out into the return value, so notes and a rendering gathered before the failure still
    // reach the caller. out must not be used after a call, hence each call is returned at once.
    auto fail = [&](bool usage, std::string error) {
        out.error = Error{std::move(error), usage};
        return std::move(out);
    };
    const FontRequest& command = options.font;
    // Grey rendering is made 1-bit by the picture's rule, the one threshold of the options.
    FontOptions render = command.options;
    // This overrides any grey rule in the font's own options.
    render.grey = options.bits;
    auto rendered = RenderFont(bytes, render);
    if (const Error* error = rendered ? nullptr : &rendered.error())
        return fail(error->usage, path + ": " + error->message);
    out.rendered = std::move(*rendered);
    const RenderedFont& result = *out.rendered;
    if (!result.missing.empty())
        out.notes.push_back(path + ": " + std::to_string(result.missing.size()) + " character" +
                            (result.missing.size() == 1 ? "" : "s") + " not in the font" +
                            (command.options.fallbackGiven ? " (drawn as " + CodePointName(command.options.fallback) + ")"
                                                           : std::string(" (left out)")) +
                            ": " + MissingList(result.missing));
    if (result.clipped > 0)
        out.notes.push_back(path + ": " + std::to_string(result.clipped) + " glyph" +
                            (result.clipped == 1 ? " reaches" : "s reach") + " past the cell and " +
                            (result.clipped == 1 ? "is" : "are") + " clipped: " + MissingList(result.clippedChars));
    if (!result.fitNote.empty()) out.notes.push_back(path + ": " + result.fitNote);

    const std::string name = options.label.empty() ? IdentifierFromPath(path) : options.label;
    if (command.format == FontFormat::GlyphTables) {
        // Each glyph is a sprite of its own: bound the text before any is made.
        uint64_t bound = 0;
        // The total is tested after each glyph, so the loop ends at the first one to pass the
        // limit. Glyphs without pixels add nothing.
        for (const Glyph& g : result.font.glyphs) {
            if (g.bits.width == 0 || g.bits.height == 0) continue;
            const ResolvedOptions at =
                options.At(std::to_string(std::min(g.bits.width, 999)), std::to_string(std::min(g.bits.height, 999)));
            bound += OutputBytesBound(at, name.size() + 5) + 128;
            if (bound > kMaxOutputBytes)
                return fail(true, "the glyph tables could take more than " + std::to_string(kMaxOutputBytes >> 20) +
                                            " MB, more than one run may write; use larger cells, fewer characters or "
                                            "a smaller --font-size");
        }
    }
    FontText written = WriteFont(result.font, command.format, options.resolved, name);
    // A writer's failure is reported as the options' fault, whatever its own usage flag says.
    if (!written) return fail(true, written.error().message);
    out.text = std::move(*written);
    return out;
}

namespace {

// Hex digits of 3 x 5 pixels, a row of three bits each, the top row first.
constexpr uint16_t kHexDigits[16] = {
    0x7B6F, 0x2C97, 0x73E7, 0x72CF, 0x5BC9, 0x79CF, 0x79EF, 0x7249,
    0x7BEF, 0x7BCF, 0x2BED, 0x6BAE, 0x7927, 0x6B6E, 0x79A7, 0x79A4,
};

// Draws the lowest digits of value, highest first and padded with zeros: 0x41 with 4 digits gives
// 0041. Digits start 4 pixels apart, 3 for the shape and 1 for the gap. Bit 14 of a shape is its
// top left pixel and bit 0 its bottom right.
void DrawHex(BitImage& image, int x, int y, unsigned value, int digits) {
    for (int d = 0; d < digits; ++d) {
        const uint16_t rows = kHexDigits[(value >> (4 * (digits - 1 - d))) & 0xF];
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 3; ++col)
                if ((rows >> (14 - row * 3 - col)) & 1) image.Set(x + d * 4 + col, y + row, 1);
    }
}

}  // namespace

// Measures first, since all cells share one size: the first loop finds the furthest reach of the
// glyphs on each side of the pen and baseline, and the last one draws with it.
BitImage FontGlyphGrid(const GlyphFont& font) {
    constexpr int kColumns = 16, kLabel = 7;  // a label's rows: 5 and a gap above and below
    int digits = 4, left = 0, right = 1, top = std::max(font.ascent, 1), bottom = font.descent;
    for (const Glyph& g : font.glyphs) {
        // One long code widens all labels: 5 digits above 0xFFFF, 6 above 0xFFFFF.
        if (g.code > 0xFFFF) digits = std::max(digits, g.code > 0xFFFFF ? 6 : 5);
        if (g.bits.width > 0) left = std::min(left, g.left), right = std::max(right, g.left + g.bits.width);
        right = std::max(right, g.advance);
        top = std::max(top, g.top), bottom = std::max(bottom, g.bits.height - g.top);
    }
    // The 3 extra columns are the ruled line and a blank on each side. With a 15 pixel label as
    // the widest content, the line is at 0, the content at 2 to 16, and the next line at 18.
    const int cellWidth = std::max(right - left, digits * 4 - 1) + 3, cellHeight = kLabel + top + bottom + 2;
    const int count = static_cast<int>(font.glyphs.size());
    // 20 glyphs take 16 columns and 2 rows, 5 take 5 columns and 1 row, and an empty font still
    // gets one blank cell.
    const int columns = std::min(kColumns, std::max(count, 1)), rows = std::max((count + kColumns - 1) / kColumns, 1);
    // The extra pixel each way holds the closing lines at the right and bottom.
    BitImage image(columns * cellWidth + 1, rows * cellHeight + 1);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (x % cellWidth == 0 || y % cellHeight == 0) image.Set(x, y, 1);
    for (int i = 0; i < count; ++i) {
        const Glyph& g = font.glyphs[static_cast<size_t>(i)];
        const int x0 = (i % kColumns) * cellWidth, y0 = (i / kColumns) * cellHeight;
        DrawHex(image, x0 + 2, y0 + 2, static_cast<unsigned>(g.code), digits);
        // Subtracting left keeps glyphs that start before the pen inside the cell: with left at -2
        // the pen is at x0 + 4, and such a glyph starts at x0 + 2.
        const int penX = x0 + 2 - left, baseline = y0 + kLabel + 1 + top;
        for (int y = 0; y < g.bits.height; ++y)
            for (int x = 0; x < g.bits.width; ++x)
                if (g.bits.At(x, y)) image.Set(penX + g.left + x, baseline - g.top + y, 1);
    }
    return image;
}

}  // namespace bitloom
