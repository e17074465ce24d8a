#pragma once
// Font files to 1-bit glyphs through FreeType. A font file is untrusted
// input: FreeType allocates from a bounded pool, and every error is one line.
#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <string_view>
#include <variant>
#include <vector>

#include "char_set.h"
#include "glyph_font.h"
#include "result.h"
#include "picture_bits.h"

namespace bitloom {

// native: the font's hinting for a monochrome target; auto: FreeType's
// auto-hinter; none: unhinted; grey: anti-aliased, then made 1-bit by the
// picture threshold or dithering.
enum class Hinting { Native, Auto, None, Grey };

// The most bytes a font file may hold, and the most FreeType may allocate
// for one (both well within the converter's 256 MB).
inline constexpr size_t kMaxFontBytes = 64u << 20;
inline constexpr size_t kMaxFontHeap = 160u << 20;
inline constexpr int kMaxPixelSize = 1000;
// The most pixels all glyphs together may take (one byte each while held).
inline constexpr size_t kMaxGlyphPixels = 64u << 20;
// A glyph outline's most points and contours (a large CJK glyph has a few
// hundred), and the CPU time one rendering of a character set may take: a
// hinting program may be long, and it runs once for every glyph.
inline constexpr int kMaxGlyphPoints = 10000;
inline constexpr int kMaxGlyphContours = 2000;
inline constexpr long long kMaxFontCpuMs = 3000;

// The most faces a collection may name (OpenType's face count is 16-bit).
inline constexpr int kMaxFontFace = 65535;

// What is done with glyphs whose ink reaches past their cell: clipped (and
// named), the baseline moved within the cell so that their ink fits, or the
// size lowered until every glyph fits (cells of a given size only).
enum class GlyphFit { Clip, Baseline, Shrink };

struct FontOptions {
    int pixelSize = 16;        // pixels per em; 0: the font's native size
    int faceIndex = 0;         // the face of a collection (.ttc), from 0
    Hinting hinting = Hinting::Native;
    PictureBitsRule grey;      // how grey rendering becomes 1-bit
    CharSet chars;             // empty: 32-126 (unless allChars)
    CharRemap remap;           // codes of chars drawn with another character's glyph
    bool allChars = false;     // every character the font has, besides chars
    bool fallbackGiven = false;
    char32_t fallback = 0;     // drawn for the characters the font lacks
    GlyphBox box = GlyphBox::Proportional;
    int cellWidth = 0, cellHeight = 0;  // for GlyphBox::Cell
    GlyphFit fit = GlyphFit::Clip;      // for GlyphBox::Monospace and Cell
    // Set (by another thread) when the result is no longer wanted: the
    // rendering stops at the next glyph with an error. Not an option.
    const std::atomic<bool>* stop = nullptr;
};

struct RenderedFont {
    GlyphFont font;
    std::vector<char32_t> missing;  // asked for but not in the font (drawn as the fallback when given)
    int clipped = 0;                // glyphs whose ink reached past their cell
    std::vector<char32_t> clippedChars;  // their characters, in code order
    std::string fitNote;            // what the fit changed, or why it could not; empty when nothing
};

// The font's native (bitmap strike) sizes in pixels per em; empty for a
// font with outlines only, or when the bytes are no font.
std::vector<int> NativeSizes(std::string_view fontBytes);

// Renders the chosen characters; or why not: the file cannot be read or is
// damaged, or (usage) the options ask for what the font does not have.
Result<RenderedFont> RenderFont(std::string_view fontBytes, const FontOptions& options);

// A text drawn on one line with the rendered glyphs (their advances, no
// kerning), with a margin of 2 pixels; characters without a glyph are skipped.
// TextExtent: its width and height, worked out without drawing.
inline constexpr int kTextMargin = 2;
std::pair<int64_t, int64_t> TextExtent(const GlyphFont& font, const std::u32string& text);
BitImage DrawText(const GlyphFont& font, const std::u32string& text);

}  // namespace bitloom
