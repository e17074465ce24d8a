/*
 * Prints typed options back as the words of a command line. CommandLineWords() walks the options
 * in the order they were given and takes each value either from the text recorded for it or from
 * ValueOf(), which reads the typed field back into the option's own wording. CommandLineText()
 * then quotes each word with ShellQuote() and joins them. ValueOf() mirrors the setters of the
 * option table, so a change to how an option is stored there has to be matched here.
 */
#include "command_words.h"

#include <cctype>
#include <map>
#include <string_view>

#include "option_names.h"

namespace bitloom {
namespace {

// The option's value word of index.
std::string Word(const char* name, int index) {
    // The name must be one the option table holds, as the result is used without a null test. The
    // enum's values must follow the order of the option's words; at() throws for an index past
    // them.
    const OptionSpec* spec = FindOption(name);
    return spec->choices.at(static_cast<size_t>(index));
}

std::string Size(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

// RRGGBB of the surface's 0x00BBGGRR.
std::string MaskColour(uint32_t key) {
    static const char* const kHex = "0123456789ABCDEF";
    // Undoes the swap made when the colour was set: key 0x0080FF gives 0xFF8000, printed as
    // FF8000.
    const uint32_t rgb = ((key & 0xFF) << 16) | (key & 0xFF00) | ((key >> 16) & 0xFF);
    std::string text;
    // Starting at bit 20 gives six digits with leading zeros, the length the option insists on.
    for (int shift = 20; shift >= 0; shift -= 4) text += kHex[(rgb >> shift) & 0xF];
    return text;
}

// The value of the option name (without "--") as the typed options hold it;
// occurrence counts the repeatable ones (--chars, --chars-from).
std::string ValueOf(const OptionState& state, std::string_view name, size_t occurrence) {
    const ConvertOptions& o = state.options;
    const ResolvedOptions& r = o.resolved;
    const LayoutOptions& l = r.layout;
    const FontRequest& f = o.font;
    if (name == "output") return o.outputPath;
    if (name == "size") return o.widthText + "x" + o.heightText;
    if (name == "fit") return Word("fit", static_cast<int>(o.fit.mode));
    if (name == "background") {
        static const char* const kHex = "0123456789ABCDEF";
        std::string text;
        // The background is stored as RRGGBB, unlike the mask key, so its digits are printed
        // without a swap.
        for (int shift = 20; shift >= 0; shift -= 4) text += kHex[(o.fit.background >> shift) & 0xF];
        return text;
    }
    if (name == "padding") return Word("padding", static_cast<int>(r.padding));
    if (name == "byte-order") return Word("byte-order", static_cast<int>(l.byteOrder));
    if (name == "bit-order") return Word("bit-order", static_cast<int>(l.bitOrder));
    if (name == "c-image") return Word("c-image", static_cast<int>(l.cImage));
    // --compress names the codecs after --rle's: its values start at GbaLz77.
    if (name == "compress") return Word("compress", static_cast<int>(r.compression) - static_cast<int>(Compression::GbaLz77));
    if (name == "radix") {
        // Options hold just the notation, so the radix is found as the one whose first notation it
        // is. A notation that is no radix's first falls back to radix 0.
        for (int radix = 0; radix < static_cast<int>(RadixList().size()); ++radix)
            if (ResolveNotation(radix, 0) == r.notation) return Word("radix", radix);
        return Word("radix", 0);
    }
    if (name == "notation") return std::string(NotationSample(r.notation));
    if (name == "prefix") return o.prefixText;
    if (name == "wrap") return o.wrapText;
    if (name == "threshold") return std::to_string(o.bits.threshold);
    if (name == "dither") return Word("dither", static_cast<int>(o.bits.dither));
    if (name == "frames") {
        // A range from 0 to the default end is what "all" sets. One frame prints as N, and the
        // rest as N-M.
        if (o.frames.first == 0 && o.frames.last == FrameRange{}.last) return "all";
        if (o.frames.first == o.frames.last) return std::to_string(o.frames.first);
        return std::to_string(o.frames.first) + "-" + std::to_string(o.frames.last);
    }
    if (name == "planes") return Word("planes", static_cast<int>(o.planes));
    if (name == "rotate") return Word("rotate", static_cast<int>(l.rotation));
    if (name == "flip") return Word("flip", static_cast<int>(l.flip));
    if (name == "cell") return Size(l.cellWidth, l.cellHeight);
    if (name == "align") return std::to_string(l.align);
    if (name == "mask-colour") return o.maskRule.key ? MaskColour(*o.maskRule.key) : std::string();
    if (name == "mask-interleave") return Word("mask-interleave", static_cast<int>(l.maskInterleave));
    if (name == "mask-polarity") return Word("mask-polarity", l.maskOneTransparent ? 1 : 0);
    if (name == "preshift") return std::to_string(l.preshift);
    if (name == "label") return o.label;
    if (name == "equate") return l.equate;
    if (name == "format") {
        // --format fills one of two fields. A format found among the font formats goes first;
        // otherwise the text format is printed.
        for (const FontFormatEntry& entry : FontFormats())
            if (entry.format == f.format) return entry.value;
        return Word("format", static_cast<int>(l.format));  // the text formats come first among the values
    }
    if (name == "c-attribute") return l.cAttribute;
    if (name == "line-end") return Word("line-end", static_cast<int>(l.lineEnd));
    if (name == "target") return state.target;
    if (name == "font") return f.path;
    // 0 is how the setter stores "native".
    if (name == "font-size") return f.options.pixelSize == 0 ? "native" : std::to_string(f.options.pixelSize);
    if (name == "font-face") return std::to_string(f.options.faceIndex);
    if (name == "hinting") return Word("hinting", static_cast<int>(f.options.hinting));
    // Each --chars takes the next recorded text; past the last one the value is empty.
    if (name == "chars") return occurrence < f.charSpecs.size() ? f.charSpecs[occurrence] : std::string();
    if (name == "chars-from") return occurrence < f.charsFrom.size() ? f.charsFrom[occurrence] : std::string();
    if (name == "fallback") return f.fallbackText;
    if (name == "font-box") {
        if (f.options.box == GlyphBox::Cell) return Size(f.options.cellWidth, f.options.cellHeight);
        return f.options.box == GlyphBox::Monospace ? "monospace" : "proportional";
    }
    if (name == "font-fit") return Word("font-fit", static_cast<int>(f.options.fit));
    if (name == "sample") return f.sample;
    return {};
}

}  // namespace

std::vector<std::string> CommandLineWords(const OptionState& state) {
    std::vector<std::string> words{"bitloom-convert"};
    // Counts how often each option was printed so far, which is the occurrence ValueOf() asks for.
    std::map<std::string, size_t, std::less<>> seen;
    for (const std::string& given : state.order) {
        // Entries carry their two dashes, while the option table is searched without them.
        const std::string_view name = std::string_view(given).substr(2);
        const OptionSpec* spec = FindOption(name);
        if (!spec) continue;
        words.push_back(given);
        // An option that takes no value is one word.
        if (!spec->valueName) continue;
        // A value set as text is shown as written, even one the option refuses.
        const auto written = state.written.find(given);
        const bool repeatable = name == "chars" || name == "chars-from";
        // The record of written texts has one entry per option, so a repeated --chars would print
        // its last value each time; those come from their lists instead.
        words.push_back(written != state.written.end() && !repeatable ? written->second : ValueOf(state, name, seen[given]));
        ++seen[given];
    }
    const auto& inputs = state.options.inputs;
    bool dashed = false;
    // A lone "-" for standard input begins with a dash as well and brings in the "--".
    for (const std::string& input : inputs) dashed = dashed || (!input.empty() && input[0] == '-');
    if (dashed) words.push_back("--");
    words.insert(words.end(), inputs.begin(), inputs.end());
    return words;
}

std::string ShellQuote(const std::string& word) {
    // An empty word must be quoted, or the shell would drop it.
    bool plain = !word.empty();
    // The cast matters: isalnum is undefined for negative values, which bytes of UTF-8 text can
    // be. Characters not listed here, spaces among them, lead to quoting.
    for (char c : word)
        plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || std::string_view("_-./=:,+%@").find(c) != std::string_view::npos);
    if (plain) return word;
    std::string quoted = "'";
    // No escape works inside single quotes, so a quote closes them, adds \' and opens them again:
    // it's becomes 'it'\''s'.
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string CommandLineText(const OptionState& state) {
    std::string text;
    // A space goes before each word but the first. Quoting leaves no word empty, so the test on
    // text holds.
    for (const std::string& word : CommandLineWords(state)) text += (text.empty() ? "" : " ") + ShellQuote(word);
    return text;
}

}  // namespace bitloom
