/*
 * Holds the converter's option table, the presets and the rules between options. Each row of the
 * table pairs an option with a function that writes its value into OptionState and returns an
 * error text, empty on success. A value passes through ApplyOption(), which matches it against the
 * row's words before calling that function. Once everything is set, FinishOptions() lets the
 * preset fill the gaps and then runs CheckRules(). The rules look at the typed values and also at
 * the records of what was given and what the preset filled; they settle values that depend on
 * several options, so the options are ready for use only after that.
 */
#include "option_table.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <map>
#include <set>

#include "char_set.h"
#include "image_file.h"
#include "numeric_reading.h"
#include "option_names.h"
#include "option_rules.h"
#include "preset_text.h"
#include "target_choice.h"
#include "target_output.h"
#include "user_presets.h"

namespace bitloom {
namespace {

// The separator goes in once out has text, so a list of one value has none and an empty list gives
// an empty text.
std::string Join(const std::vector<std::string>& values, const char* separator = ", ") {
    std::string out;
    for (const auto& v : values) out += (out.empty() ? "" : separator) + v;
    return out;
}


// Error text for the number options; first and last must be the limits that the caller passed to
// WholeIn().
std::string NotWhole(const std::string& option, const std::string& value, int first, int last) {
    return option + ": '" + value + "' is not a whole number from " + std::to_string(first) + " to " +
           std::to_string(last);
}

// A preset: the options its row stands for, as if given on the command line.
struct Target {
    std::string name;
    std::vector<std::string> args;  // pairs of option and value; a value of "" for an option that takes none
    // Shown in the help on the line below the preset's arguments.
    std::string serves;
};

// Lists what differs from the defaults, so that FinishOptions() can apply a preset as if it had
// been typed. Every insert adds an option and a value together; the readers step through the list
// two at a time and a lone entry would shift all that follow. The words come from the same lists
// the option table checks against.
std::vector<std::string> PresetArgs(const TargetEntry& entry) {
    const LayoutOptions& l = entry.layout;
    std::vector<std::string> args;
    if (entry.planes != PlaneMode::None) args.insert(args.end(), {"--planes", PlaneWords()[static_cast<size_t>(entry.planes)]});
    // 0 and negative both add nothing here, because no argument turns inversion off. The
    // difference between them matters to the window's choice, not to the arguments.
    if (entry.invert > 0) args.insert(args.end(), {"--invert", ""});
    if (entry.padding > 0) args.insert(args.end(), {"--padding", "black"});
    if (l.Cells()) args.insert(args.end(), {"--cell", std::to_string(l.cellWidth) + "x" + std::to_string(l.cellHeight)});
    // Whole rows with bit 0 leftmost name their byte order with it: that pair is the X BitMap layout.
    if (l.byteOrder != ByteOrder::Horizontal || (l.bitOrder == BitOrder::LsbFirst && !l.Cells()))
        args.insert(args.end(), {"--byte-order", ByteOrderWords()[static_cast<size_t>(l.byteOrder)]});
    // Msb is the default and goes unsaid.
    if (l.bitOrder == BitOrder::LsbFirst) args.insert(args.end(), {"--bit-order", "lsb"});
    if (l.format == TextFormat::C) args.insert(args.end(), {"--format", "c"});
    if (l.cImage != CImage::None) args.insert(args.end(), {"--c-image", CImageWords()[static_cast<size_t>(l.cImage)]});
    if (l.flip != Flip::None) args.insert(args.end(), {"--flip", FlipWords()[static_cast<size_t>(l.flip)]});
    if (l.align > 1) args.insert(args.end(), {"--align", std::to_string(l.align)});
    if (l.sizeHeader) args.insert(args.end(), {"--size-header", ""});
    if (l.mask) args.insert(args.end(), {"--mask", ""});
    // Compared with a default-made layout rather than a named value, so it stays right if the
    // default changes.
    if (l.mask && l.maskInterleave != LayoutOptions{}.maskInterleave)
        args.insert(args.end(), {"--mask-interleave", MaskInterleaveWords()[static_cast<size_t>(l.maskInterleave)]});
    return args;
}

// The presets in the order of their places.
const std::vector<Target>& Presets() {
    // Built on first use and kept for the whole run, so references and pointers into it stay
    // valid. The rows point into the target table while they are sorted.
    static const std::vector<Target> presets = [] {
        std::vector<const TargetEntry*> rows;
        for (const TargetEntry& entry : bitloom::Targets())
            if (entry.preset > 0) rows.push_back(&entry);
        // Places should differ: std::sort leaves rows with equal places in no particular order,
        // and the help shows this order.
        std::sort(rows.begin(), rows.end(), [](auto* a, auto* b) { return a->preset < b->preset; });
        std::vector<Target> out;
        for (const TargetEntry* entry : rows) out.push_back({entry->key, PresetArgs(*entry), entry->serves});
        return out;
    }();
    return presets;
}

// These names are the words --target accepts, so a value that passed ApplyOption() is the name of
// a preset.
std::vector<std::string> TargetNames() {
    std::vector<std::string> names;
    for (const Target& t : Presets()) names.push_back(t.name);
    return names;
}

// --format: the text formats in TextFormat's order, then the font formats.
constexpr const char* kTextFormatValues[] = {"listing", "binary", "c", "xbm", "micropython"};
// The order carries meaning: --format turns the index of the word into a TextFormat or, past
// those, into a row of FontFormats().
std::vector<std::string> FormatValues() {
    std::vector<std::string> values(std::begin(kTextFormatValues), std::end(kTextFormatValues));
    for (const FontFormatEntry& entry : FontFormats()) values.push_back(entry.value);
    return values;
}

// One sample for each row of the notation table, in its order, as --notation uses the index of the
// sample as the row.
std::vector<std::string> NotationSamples() {
    std::vector<std::string> samples;
    for (const NotationEntry& entry : NotationTable()) samples.push_back(entry.sample);
    return samples;
}

// Splits at the first x or X and keeps both sides as text; At() turns them into numbers later.
// "16X8" gives "16" and "8". Only a missing x is refused here, so "16x" passes with an empty
// height.
std::string SizeText(OptionState& s, const std::string& value) {
    const size_t x = value.find_first_of("xX");
    if (x == std::string::npos) return "--size: '" + value + "' is not WxH, for example 16x8";
    s.options.widthText = value.substr(0, x);
    s.options.heightText = value.substr(x + 1);
    s.options.sizeGiven = true;
    return {};
}

// Unlike the sprite size, a cell is checked at once and strictly. Both sides must be whole numbers
// before either is stored, so a refused value leaves the layout as it was.
std::string CellSize(OptionState& s, const std::string& value) {
    const size_t x = value.find_first_of("xX");
    const auto w = x == std::string::npos ? std::nullopt : WholeIn(value.substr(0, x), 1, 999);
    // Without the test for npos, x + 1 would wrap round to 0 and the whole text would be read as
    // the height.
    const auto h = x == std::string::npos ? std::nullopt : WholeIn(value.substr(x + 1), 1, 999);
    if (!w || !h) return "--cell: '" + value + "' is not WxH with whole numbers from 1 to 999, for example 8x8";
    s.options.resolved.layout.cellWidth = *w;
    s.options.resolved.layout.cellHeight = *h;
    return {};
}

std::string FrameRangeText(OptionState& s, const std::string& value) {
    // Set before the value is checked; a refused value still ends in an error text.
    s.options.framesGiven = true;
    if (value == "all") {
        s.options.frames = FrameRange{};
        return {};
    }
    const size_t dash = value.find('-');
    // Without a dash, substr() takes the whole text and last repeats first: "3" gives frames 3 to
    // 3, "0-3" gives 0 to 3. "3-1" is refused because the range runs backwards.
    const auto first = WholeIn(value.substr(0, dash), 0, kMaxFrames - 1);
    const auto last = dash == std::string::npos ? first : WholeIn(value.substr(dash + 1), 0, kMaxFrames - 1);
    if (!first || !last || *last < *first)
        return "--frames: '" + value + "' is not all, N or N-M with whole numbers N <= M from 0 to " +
               std::to_string(kMaxFrames - 1) + ", for example 0-3";
    s.options.frames = FrameRange{*first, *last};
    return {};
}

// An option without a value that turns one flag on.
Apply SetsFlag(bool LayoutOptions::*flag) {
    // The member pointer is captured by value, so the returned function depends on nothing local.
    // It sets the flag and can't fail, hence the empty text.
    return [flag](OptionState& s, const std::string&, int) {
        s.options.resolved.layout.*flag = true;
        return std::string();
    };
}
Apply SetsFlag(bool ConvertOptions::*flag) {
    return [flag](OptionState& s, const std::string&, int) {
        s.options.*flag = true;
        return std::string();
    };
}

// One row for each option: name, short letter or 0, value name or null, accepted words, help text
// and setter. The setter gets the value and the index of the matched word, which several rows cast
// straight to an enum, so those word lists must stay in the enum's order. Rows are printed in this
// order by the help.
const std::vector<OptionSpec>& Specs() {
    static const std::vector<OptionSpec> specs{
        {"output", 'o', "FILE", {}, "write to FILE instead of standard output",
         [](OptionState& s, const std::string& v, int) {
             s.options.outputPath = v;
             return std::string();
         }},
        {"size", 0, "WxH", {},
         "sprite size, read and clamped like the size fields\n(default: the picture's size limited to 240 x 128)",
         [](OptionState& s, const std::string& v, int) { return SizeText(s, v); }},
        {"fit", 0, "MODE", FitWords(),
         "the picture scaled to the sprite size keeping its\nproportions, or stretched to it (none: cropped)",
         [](OptionState& s, const std::string&, int c) {
             // The index stands for the enum value; it can't be -1, as a row with words is reached
             // after a match.
             s.options.fit.mode = static_cast<FitMode>(c);
             return std::string();
         }},
        {"centre", 0, nullptr, {}, "the picture in the middle of the sprite, not at\nits top-left corner",
         [](OptionState& s, const std::string&, int) {
             s.options.fit.centre = true;
             return std::string();
         }},
        {"background", 0, "RRGGBB", {},
         "the colour under transparent pixels and around a\npicture that leaves the sprite bare (FFFFFF)",
         [](OptionState& s, const std::string& v, int) -> std::string {
             unsigned value = 0;
             // from_chars stops at the first character that is no hex digit, so the length and the
             // end are both checked. "0x12AB" has six characters but reading stops at the x, and
             // "FFF" is too short.
             const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value, 16);
             if (v.size() != 6 || ec != std::errc() || end != v.data() + v.size())
                 return "--background: '" + v + "' is not a colour RRGGBB in hexadecimal, for example 000000";
             // Kept as RRGGBB, without the swap that --mask-colour makes.
             s.options.fit.background = static_cast<int>(value);
             return {};
         }},
        {"invert", 0, nullptr, {}, "invert the picture (not the padding)",
         [](OptionState& s, const std::string&, int) {
             s.options.resolved.inversion = Inversion::Inverted;
             return std::string();
         }},
        {"padding", 0, "COLOUR", CommandLineValues(PaddingList()), "colour that widens rows to a multiple of 8 (white)",
         [](OptionState& s, const std::string&, int c) {
             s.options.resolved.padding = static_cast<Padding>(c);
             return std::string();
         }},
        {"byte-order", 0, "ORDER", ByteOrderWords(),
         "(horizontal); page: eight pixels of a\ncolumn to a byte, 8-row bands top to bottom",
         [](OptionState& s, const std::string&, int c) {
             s.options.resolved.layout.byteOrder = static_cast<ByteOrder>(c);
             return std::string();
         }},
        {"bit-order", 0, "ORDER", BitOrderWords(), "which bit takes a byte's first pixel (msb)",
         [](OptionState& s, const std::string&, int c) {
             s.options.resolved.layout.bitOrder = static_cast<BitOrder>(c);
             return std::string();
         }},
        {"rle", 0, nullptr, {}, "run-length compress the bytes",
         [](OptionState& s, const std::string&, int) {
             // Shares its field with --compress, where the later of the two would win;
             // CheckRules() refuses the pair by looking at what was given.
             s.options.resolved.compression = Compression::Rle;
             return std::string();
         }},
        {"compress", 0, "CODEC", {"gba-lz77", "gba-rle", "lz4"},
         "compress each cell for its target's decoder: the GBA\nBIOS's LZ77 (0x10) or run-length (0x30) stream, or\nan LZ4 block",
         [](OptionState& s, const std::string&, int c) {
             // Mapped one by one, since the words leave out the enum's other values: index 0 is
             // not the first Compression.
             s.options.resolved.compression =
                 c == 0 ? Compression::GbaLz77 : c == 1 ? Compression::GbaRle : Compression::Lz4;
             return std::string();
         }},
        {"unique-tiles", 0, "MODE", {"exact", "flips"},
         "keep each cell once: equal cells, or with flips also\ncells that are a kept one mirrored (maps with flip\nbits: --tilemap gba or sms)",
         [](OptionState& s, const std::string&, int c) {
             // Both modes drop equal cells; "flips" adds the mirrored ones and needs a map that
             // can record them, which CheckTileRules() looks after.
             s.options.tiles.unique = true;
             s.options.tiles.flips = c == 1;
             return std::string();
         }},
        {"tilemap", 0, "FORM", {"bytes", "gba", "sms"},
         "write the map of the cells' tiles after them: a byte\nan entry, or 16-bit entries with flip bits as GBA\n(bits 10, 11) or SMS (bits 9, 10) backgrounds take",
         [](OptionState& s, const std::string&, int c) {
             s.options.tiles.map = true;
             // The words' order decides the form: bytes, then gba, then sms.
             s.options.tiles.form = c == 0 ? TileMapForm::Bytes : c == 1 ? TileMapForm::Gba : TileMapForm::Sms;
             return std::string();
         }},
        {"tilemap-base", 0, "N", {}, "the map's index of the first tile (0)",
         [](OptionState& s, const std::string& v, int) -> std::string {
             // The widest range any form is offered here. CheckTileRules() compares the base with
             // the limit of the form in use, which may come later among the arguments.
             const auto n = WholeIn(v, 0, 1023);
             if (!n) return NotWhole("--tilemap-base", v, 0, 1023);
             s.options.tiles.base = *n;
             return {};
         }},
        {"tilemap-file", 0, "FILE", {}, "with --format binary: write the map to FILE\n(with --reverse: read it from FILE)",
         [](OptionState& s, const std::string& v, int) {
             // An empty name is refused here because the rules take an empty mapFile to mean that
             // none was given.
             if (v.empty()) return std::string("--tilemap-file: needs a file name");
             s.options.tiles.mapFile = v;
             return std::string();
         }},
        {"radix", 0, "RADIX", CommandLineValues(RadixList()), "radix with its first notation (binary)",
         [](OptionState& s, const std::string&, int c) {
             // Shares its field with --notation, so of the two the one applied last decides.
             s.options.resolved.notation = ResolveNotation(c, 0);
             return std::string();
         }},
        {"notation", 0, "SAMPLE", NotationSamples(), "radix and notation by sample",
         [](OptionState& s, const std::string&, int c) {
             // The index is valid as a row because the accepted samples were listed from this same
             // table.
             s.options.resolved.notation = NotationTable()[static_cast<size_t>(c)].notation;
             return std::string();
         }},
        {"prefix", 0, "TEXT", {}, "row prefix, <t> stands for TAB (<t>.db<t>)",
         [](OptionState& s, const std::string& v, int) {
             // The text as typed is kept beside the expanded one, so that a printed command line
             // shows <t> and not a TAB.
             s.options.prefixText = v;
             s.options.resolved.rowPrefix = ExpandRowPrefix(v);
             return std::string();
         }},
        {"wrap", 0, "TEXT", {}, "maximum elements per line (12)",
         [](OptionState& s, const std::string& v, int) {
             // Again both forms are kept, the text for printing and the number for the output.
             // ReadNumber() has no error path here, so this option refuses nothing.
             s.options.wrapText = v;
             s.options.resolved.wrap = ReadNumber(v);
             return std::string();
         }},
        {"threshold", 0, "T", {}, "dark when R + G + B is below T, 1 to 765 (383)",
         [](OptionState& s, const std::string& v, int) -> std::string {
             // 765 is 3 x 255, the sum for white. At T = 765 everything but pure white is dark,
             // and at T = 1 pure black alone is.
             const auto t = WholeIn(v, 1, 765);
             if (!t) return NotWhole("--threshold", v, 1, 765);
             s.options.bits.threshold = *t;
             // Records that the rule for turning colours into bits was chosen and is not the
             // default; --dither sets it as well.
             s.options.bitsGiven = true;
             return {};
         }},
        {"dither", 0, "METHOD", DitherWords(), "(none)",
         [](OptionState& s, const std::string&, int c) {
             s.options.bits.dither = static_cast<Dither>(c);
             s.options.bitsGiven = true;
             return std::string();
         }},
        {"frames", 0, "all|N-M", {},
         "each frame of an animated GIF or APNG (or of\nseveral PBM/PGM/PPM pictures in one file) a\ncell, as a viewer shows it; frames count from\n0 (default: the first frame alone)",
         [](OptionState& s, const std::string& v, int) { return FrameRangeText(s, v); }},
        {"planes", 0, "MODE", PlaneWords(),
         "the colours as two 1-bit planes: four grey\nlevels (plane of the low bit, then the high\nbit; gb-2bpp: a row of each in turn), or the\nblack pixels, then the red (yellow) ones (none)",
         [](OptionState& s, const std::string&, int c) {
             s.options.planes = static_cast<PlaneMode>(c);
             return std::string();
         }},
        {"rotate", 0, "DEGREES", RotationWords(), "turn the sprite clockwise (0)",
         [](OptionState& s, const std::string&, int c) {
             s.options.resolved.layout.rotation = static_cast<Rotation>(c);
             return std::string();
         }},
        {"flip", 0, "AXES", FlipWords(), "mirror it after the turn (none)",
         [](OptionState& s, const std::string&, int c) {
             s.options.resolved.layout.flip = static_cast<Flip>(c);
             return std::string();
         }},
        {"cell", 0, "WxH", {}, "cut it into cells, left to right, top to bottom",
         [](OptionState& s, const std::string& v, int) { return CellSize(s, v); }},
        {"align", 0, "N", {}, "pad each cell's data with zeros to a multiple of N",
         [](OptionState& s, const std::string& v, int) -> std::string {
             const auto n = WholeIn(v, 1, 4096);
             if (!n) return NotWhole("--align", v, 1, 4096);
             s.options.resolved.layout.align = *n;
             return {};
         }},
        {"size-header", 0, nullptr, {}, "width and height as two bytes before the data",
         SetsFlag(&LayoutOptions::sizeHeader)},
        {"mask", 0, nullptr, {}, "a mask plane beside the bits, from transparency\n(opaque where alpha is at least half) or\n--mask-colour; packed in the same layout",
         SetsFlag(&LayoutOptions::mask)},
        {"mask-colour", 0, "RRGGBB", {}, "the mask's transparent colour, in place of alpha",
         [](OptionState& s, const std::string& v, int) -> std::string {
             // Read as strictly as --background: six hex digits, all of them used.
             unsigned value = 0;
             const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value, 16);
             if (v.size() != 6 || ec != std::errc() || end != v.data() + v.size())
                 return "--mask-colour: '" + v + "' is not a colour RRGGBB in hexadecimal, for example FF00FF";
             // RRGGBB to the surface's 0x00BBGGRR.
             s.options.maskRule.key = ((value >> 16) & 0xFF) | (value & 0xFF00) | ((value & 0xFF) << 16);
             return {};
         }},
        {"mask-interleave", 0, "WHERE", MaskInterleaveWords(),
         "the mask after each byte, packed row or cell, or\nnone: an array of its own, NAME_mask (none)",
         [](OptionState& s, const std::string&, int c) {
             s.options.resolved.layout.maskInterleave = static_cast<MaskInterleave>(c);
             return std::string();
         }},
        {"mask-polarity", 0, "ONE", {"opaque", "transparent"}, "what a 1 mask bit is (opaque)",
         [](OptionState& s, const std::string&, int c) {
             // Index 1 is "transparent", so the default polarity, opaque, is false.
             s.options.resolved.layout.maskOneTransparent = c == 1;
             return std::string();
         }},
        {"preshift", 0, "N", {}, "N copies of each cell, shifted right by 0 to N-1\npixels, each N-1 pixels wider (1 to 8)",
         [](OptionState& s, const std::string& v, int) -> std::string {
             const auto n = WholeIn(v, 1, 8);
             if (!n) return NotWhole("--preshift", v, 1, 8);
             s.options.resolved.layout.preshift = *n;
             return {};
         }},
        {"comment-art", 0, nullptr, {}, "each packed row drawn (# for 1) in a comment\nbeside it: ; in listings, // in C, # in MicroPython",
         SetsFlag(&LayoutOptions::commentArt)},
        {"label", 0, "NAME", {}, "equates NAME_WIDTH, NAME_HEIGHT, NAME_CELLS,\nNAME_SIZE and the label NAME: before the data",
         [](OptionState& s, const std::string& v, int) -> std::string {
             // Checks the form of the name alone. Reserved words depend on who reads the output,
             // and --format may still follow.
             if (!IsIdentifier(v))
                 return "--label: '" + v + "' is not a C identifier (letters, digits and _, not a digit first)";
             s.options.label = v;  // the names its reader refuses are checked with the rules, once the format is known
             return {};
         }},
        {"equate", 0, "FORMAT", {}, "equate lines (%s = %d)",
         [](OptionState& s, const std::string& v, int) -> std::string {
             // Checked at once, so that a format with missing, extra or swapped placeholders is
             // never stored.
             if (!IsEquateFormat(v))
                 return "--equate: '" + v + "' needs exactly one %s (the name) and then one %d (the value); "
                        "%% for a percent sign";
             s.options.resolved.layout.equate = v;
             return {};
         }},
        {"format", 0, "FORMAT", FormatValues(),
         "listing text, data bytes, a C header, an\nX BitMap file or a MicroPython bytes literal\n(listing); with --font also an Adafruit GFX\nGFXfont, a u8g2 font, BDF, PSF2 or an LVGL\nfont",
         [](OptionState& s, const std::string&, int c) {
             // With five text formats, index 0 to 4 is a TextFormat and index 5 is the first row
             // of FontFormats(). A font format leaves the text format untouched, so both fields
             // can hold a value at once.
             const int textFormats = static_cast<int>(std::size(kTextFormatValues));
             if (c < textFormats) s.options.resolved.layout.format = static_cast<TextFormat>(c);
             else s.options.font.format = FontFormats()[static_cast<size_t>(c - textFormats)].format;
             return std::string();
         }},
        {"c-attribute", 0, "TEXT", {}, "after the C array's name, e.g. PROGMEM (C and\nX BitMap, which then is const)",
         [](OptionState& s, const std::string& v, int) -> std::string {
             // The cast keeps bytes of 0x80 and above, as in UTF-8 text, from counting as negative
             // and thus as control characters. A line break is refused since it would split the
             // declaration.
             for (char c : v)
                 if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                     return "--c-attribute: '" + v + "' holds a control character; the attribute is one line of text";
             s.options.resolved.layout.cAttribute = v;
             return {};
         }},
        {"c-image", 0, "WHAT", CImageWords(),
         "an image descriptor after each C array: LVGL 8's\nlv_img_dsc_t (ALPHA_1BIT) or LVGL 9's\nlv_image_dsc_t (A1), NAME_dsc (none)",
         [](OptionState& s, const std::string&, int c) {
             s.options.resolved.layout.cImage = static_cast<CImage>(c);
             return std::string();
         }},
        {"c-static", 0, nullptr, {}, "C arrays and tables are static (one copy per\nsource file that includes the header)",
         SetsFlag(&LayoutOptions::cStatic)},
        {"line-end", 0, "END", LineEndWords(), "(crlf)",
         [](OptionState& s, const std::string&, int c) {
             s.options.resolved.layout.lineEnd = static_cast<LineEnd>(c);
             return std::string();
         }},
        {"target", 0, "NAME", TargetNames(), "a preset; options given as well win:",
         [](OptionState& s, const std::string& v, int) {
             // Recorded and nothing more. The preset's options are applied in FinishOptions(), so
             // it makes no difference whether --target stands before or after the options that
             // override it.
             s.target = v;
             return std::string();
         }},
        {"preset", 0, "NAME", {}, "one of your own presets, saved in the Target window;\noptions given as well win",
         [](OptionState& s, const std::string& v, int) -> std::string {
             // The name's form is checked and stored; the preset itself is not read by this
             // setter.
             if (!IsUsablePresetName(v))
                 return "--preset: '" + v + "' is not a preset's name (letters, digits, -, _ and ., up to 40)";
             s.options.presetName = v;
             return {};
         }},
        {"preset-file", 0, "FILE", {}, "the same from a preset file",
         [](OptionState& s, const std::string& v, int) -> std::string {
             if (v.empty()) return "--preset-file: needs a file name";
             s.options.presetFile = v;
             return {};
         }},
        {"reverse", 0, nullptr, {},
         "read data made with the same options and --size,\nand write the sprite it encodes as a PNG",
         SetsFlag(&ConvertOptions::reverse)},
        {"font", 0, "FILE", {}, "convert a font (TrueType, OpenType, WOFF, BDF, PCF)\nin place of pictures",
         [](OptionState& s, const std::string& v, int) {
             if (v.empty()) return std::string("--font: needs a file name");
             s.options.font.path = v;
             return std::string();
         }},
        {"font-size", 0, "PX", {}, "pixels per em (16); native: a bitmap font's own size",
         [](OptionState& s, const std::string& v, int) {
             // "native" yields no number and is let through by name; it is stored as 0, which no
             // number can give since they start at 1.
             const auto size = WholeIn(v, 1, kMaxPixelSize);
             if (!size && v != "native")
                 return "--font-size: '" + v + "' is not a whole number of pixels from 1 to " +
                        std::to_string(kMaxPixelSize) + ", or native";
             s.options.font.options.pixelSize = size ? *size : 0;
             return std::string();
         }},
        {"font-face", 0, "N", {}, "which face of a font collection (.ttc), from 0 (0)",
         [](OptionState& s, const std::string& v, int) {
             const auto face = WholeIn(v, 0, kMaxFontFace);
             if (!face)
                 return "--font-face: '" + v + "' is not a whole number from 0 to " + std::to_string(kMaxFontFace);
             s.options.font.options.faceIndex = *face;
             return std::string();
         }},
        {"hinting", 0, "MODE", {"native", "auto", "none", "grey"},
         "the font's own hinting for 1 bit, FreeType's\nauto-hinter, none, or grey made 1-bit by\n--threshold or "
         "--dither (native)",
         [](OptionState& s, const std::string&, int c) {
             s.options.font.options.hinting = static_cast<Hinting>(c);
             return std::string();
         }},
        {"chars", 0, "SET", {},
         "characters, repeatable (32-126): 32-126,\n0x400-0x4FF, U+20AC, 65, !0x7F (left out),\n0x80=U+20AC (placed at a code), all, or text:CHARACTERS",
         [](OptionState& s, const std::string& v, int) {
             // Kept as typed, in order, for printing the command line again. The parsed characters
             // add up across repeated --chars.
             s.options.font.charSpecs.push_back(v);
             if (v == "all") {
                 // A flag rather than a set of characters, as the set depends on the font. It does
                 // not clear what other --chars added.
                 s.options.font.options.allChars = true;
                 return std::string();
             }
             // A spec may add characters, take them out or place them at other codes, hence the
             // set and the remap table. An error gets the option's name put before it.
             const std::string error = AddCharSpec(v, s.options.font.options.chars, &s.options.font.options.remap);
             return error.empty() ? error : "--chars: " + error;
         }},
        {"chars-from", 0, "FILE", {}, "every character a UTF-8 file uses, repeatable",
         [](OptionState& s, const std::string& v, int) {
             // The file is not opened here; only its name is recorded.
             s.options.font.charsFrom.push_back(v);
             return std::string();
         }},
        {"fallback", 0, "CHAR", {},
         "the glyph for characters the font lacks (else\nthey are left out); they are named on standard error",
         [](OptionState& s, const std::string& v, int) {
             std::u32string chars;
             size_t at = 0;
             CharSet one;
             // One character is taken literally first and a code second: "6" is the glyph of the
             // digit 6, while "63" is two characters, so it is read as the code of '?'. A spec
             // that names several characters is refused by the size test.
             if (DecodeUtf8(v, chars, at) && chars.size() == 1) s.options.font.options.fallback = chars[0];
             else if (AddCharSpec(v, one).empty() && one.size() == 1) s.options.font.options.fallback = *one.begin();
             else return "--fallback: '" + v + "' is not one character, or its code (63, 0x3F, U+003F)";
             // A flag of its own tells a chosen fallback from the default value.
             s.options.font.options.fallbackGiven = true;
             s.options.font.fallbackText = v;
             return std::string();
         }},
        {"font-box", 0, "BOX", {},
         "proportional (glyphs trimmed to their ink),\nmonospace (one cell: the widest advance), or\ncells of WxH "
         "(8x8, 8x16); proportional for the\nfont formats, monospace for PSF2 and glyph tables",
         [](OptionState& s, const std::string& v, int) {
             FontOptions& f = s.options.font.options;
             // Just a small x divides the two numbers here. Neither of the two words contains one,
             // so they leave w and h empty and are matched by name.
             const size_t x = v.find('x');
             const auto w = x == std::string::npos ? std::nullopt : WholeIn(v.substr(0, x), 1, 255);
             const auto h = x == std::string::npos ? std::nullopt : WholeIn(v.substr(x + 1), 1, 255);
             if (v == "proportional") f.box = GlyphBox::Proportional;
             else if (v == "monospace") f.box = GlyphBox::Monospace;
             else if (w && h) f.box = GlyphBox::Cell, f.cellWidth = *w, f.cellHeight = *h;
             else return "--font-box: '" + v + "' is not one of: proportional, monospace, or a cell size WxH (1 to 255 each)";
             // Tells CheckFontRules() to keep this box and not to choose one by the format.
             s.options.font.boxGiven = true;
             return std::string();
         }},
        {"font-fit", 0, "MODE", {"clip", "baseline", "shrink"},
         "glyphs that reach past their cell: clipped and\nnamed, the baseline moved so their ink fits, or\nthe "
         "size lowered until all fit (WxH cells)\n(clip)",
         [](OptionState& s, const std::string&, int c) {
             s.options.font.options.fit = static_cast<GlyphFit>(c);
             return std::string();
         }},
        {"sample", 0, "TEXT", {}, "write a PNG of TEXT in each --hinting instead",
         [](OptionState& s, const std::string& v, int) {
             // The flag is needed because the text may be empty and still have been given.
             s.options.font.sampleGiven = true;
             s.options.font.sample = v;
             return std::string();
         }},
        {"sample-grid", 0, nullptr, {}, "write a PNG of every chosen glyph with its\ncode in hex instead",
         [](OptionState& s, const std::string&, int) {
             s.options.font.sampleGrid = true;
             return std::string();
         }},
        {"help", 'h', nullptr, {}, "show this help",
         SetsFlag(&ConvertOptions::help)},
        {"version", 0, nullptr, {}, "show the version",
         SetsFlag(&ConvertOptions::version)},
    };
    return specs;
}

// Checks the value against the option's values and applies it.
std::string ApplyOption(OptionState& state, const OptionSpec& spec, const std::string& value) {
    // Stays -1 for an option without a word list, whose setter reads the value itself.
    int choice = -1;
    if (!spec.choices.empty()) {
        // An exact match, capitals included: "Listing" is not "listing". The refusal lists every
        // accepted word.
        const auto found = std::find(spec.choices.begin(), spec.choices.end(), value);
        if (found == spec.choices.end())
            return "--" + std::string(spec.name) + ": '" + value + "' is not one of: " + Join(spec.choices);
        choice = static_cast<int>(found - spec.choices.begin());
    }
    return spec.apply(state, value, choice);
}

const OptionSpec* FindSpec(std::string_view longName) {
    // A plain search by the name without dashes. The pointer leads into the static table and stays
    // valid; an unknown name gives null.
    for (const OptionSpec& spec : Specs())
        if (longName == spec.name) return &spec;
    return nullptr;
}

// The rules between options, once every option (the preset's included) is in.
// The rules of a font conversion: its options need --font, and --font takes no pictures.
std::string CheckFontRules(OptionState& state) {
    // Besides refusing, this settles the glyph box. It returns early when there is no font, after
    // making sure that no font option was given without one.
    FontRequest& font = state.options.font;
    if (font.path.empty()) {
        for (const char* name : {"--font-size", "--font-face", "--hinting", "--chars", "--chars-from", "--fallback", "--font-box", "--font-fit", "--sample", "--sample-grid"})
            if (state.given.count(name)) return std::string(name) + ": needs --font FILE";
        // Anything but GlyphTables means that --format named a font format, which has no meaning
        // without a font.
        if (font.format != FontFormat::GlyphTables) return "--format: fonts only, with --font FILE";
        return {};
    }
    if (!state.options.inputs.empty()) return "--font: converts the font alone; give no pictures with it";
    if (font.sampleGiven && font.sampleGrid) return "--sample-grid: writes one PNG; give it or --sample, not both";
    if (state.options.framesGiven) return "--frames: reads pictures, not fonts";
    if (state.options.reverse) return "--reverse: reads pictures back, not fonts";
    // GlyphTables is the case where the text format decides how the glyphs are written, so the
    // text formats are checked here and the font formats are not.
    if (font.format == FontFormat::GlyphTables && state.options.Format() == TextFormat::Xbm)
        return "--format: xbm holds one picture; a font takes listing, c, binary or micropython (a font module)";
    // An option the output cannot honour is a usage error naming both, not
    // an option silently dropped. The font formats hold glyphs in their own
    // layout; glyph tables are drawn in one plane.
    if (font.format == FontFormat::GlyphTables) {
        if (state.given.count("--planes")) return "--planes: not with --font (glyph tables are drawn in one plane)";
    } else {
        std::string formatName;
        // Finds the word the user typed for this format, for use in the message.
        for (const FontFormatEntry& entry : FontFormats())
            if (entry.format == font.format) formatName = entry.value;
        for (const char* name : {"--mask", "--planes", "--preshift", "--comment-art", "--rle", "--cell", "--size-header",
                                 "--rotate", "--flip"})
            if (state.given.count(name))
                return std::string(name) + ": not with --format " + formatName +
                       ", a font format that lays out its glyphs itself";
    }
    // The default box depends on the format, so it can't be chosen before all options are in. PSF2
    // and glyph tables get one cell for all glyphs, the others trimmed glyphs.
    if (!font.boxGiven)
        font.options.box = font.format == FontFormat::Psf2 || font.format == FontFormat::GlyphTables
                               ? GlyphBox::Monospace
                               : GlyphBox::Proportional;
    // Comes after the default is filled in, and so can fail just for a box that was asked for.
    if (font.format == FontFormat::Psf2 && font.options.box == GlyphBox::Proportional)
        return "--font-box: psf2 takes glyphs of one size: monospace or a cell size";
    // A fit changes how glyphs meet their cell: proportional glyphs have
    // none, and a monospace cell grows and shrinks with the size.
    if (font.options.fit != GlyphFit::Clip && font.options.box == GlyphBox::Proportional)
        return "--font-fit: proportional glyphs are never clipped; it takes --font-box monospace or a cell size WxH";
    // Lowering the size helps with a fixed cell alone. By this point proportional glyphs have been
    // refused for every fit but clip.
    if (font.options.fit == GlyphFit::Shrink && font.options.box != GlyphBox::Cell)
        return "--font-fit: shrink takes a cell size (--font-box WxH); a monospace cell shrinks with the glyphs";
    // Size 0 stands for native, from which there is no step down.
    if (font.options.fit == GlyphFit::Shrink && font.options.pixelSize == 0)
        return "--font-fit: shrink needs a --font-size in pixels; a bitmap font's native size has no smaller one";
    return {};
}

// Who reads the label: the C compiler for the C font formats, no one for
// BDF's family name and PSF2; else the text format's reader.
NameReader LabelReader(const ConvertOptions& options) {
    // With a font, its format decides first; glyph tables leave the switch and are treated like
    // pictures, by their text format.
    if (!options.font.path.empty()) {
        switch (options.font.format) {
            case FontFormat::GfxFont:
            case FontFormat::U8g2:
            case FontFormat::Lvgl: return NameReader::C;
            case FontFormat::Bdf:
            case FontFormat::Psf2: return NameReader::None;
            case FontFormat::GlyphTables: break;
        }
    }
    return ReaderOf(options.Format());
}

// --unique-tiles and --tilemap: whole cells of one picture, as a console's map places them.
std::string CheckTileRules(const OptionState& state) {
    const ConvertOptions& options = state.options;
    const TileOptions& tiles = options.tiles;
    const LayoutOptions& layout = options.Layout();
    // Looks at typed arguments and not at the preset's, so a message names an option the user can
    // see.
    auto given = [&](const char* name) { return state.given.count(name) > 0; };
    // Must come before the early return below, which would let a base or a file without a map pass
    // unnoticed.
    if (!tiles.map)
        for (const char* name : {"--tilemap-base", "--tilemap-file"})
            if (given(name)) return std::string(name) + ": needs --tilemap";
    // Everything after this concerns runs that keep tiles once or write a map; others are left
    // alone.
    if (!tiles.Used()) return {};
    // With both options on, messages name --unique-tiles.
    const std::string option = tiles.unique ? "--unique-tiles" : "--tilemap";
    if (!options.font.path.empty()) return option + ": pictures only, not --font";
    // The cell may come from the arguments or from the preset, which has been merged into the
    // layout by now.
    if (!layout.Cells()) return option + ": needs tiles: --cell WxH or a tile --target";
    if (layout.rotation != Rotation::None || layout.flip != Flip::None)
        return option + ": not with --rotate or --flip (the map places the cells as the picture has them)";
    // Tested on the layout's values, so a mask or header that a preset brings is refused too.
    if (layout.mask || layout.preshift > 1 || options.framesGiven || layout.sizeHeader)
        return option + ": not with --mask, --preshift, --frames or --size-header";
    if (layout.commentArt) return option + ": not with --comment-art";
    if (layout.format == TextFormat::Xbm || layout.format == TextFormat::MicroPython)
        return option + ": listings, C and binary only";
    if (options.inputs.size() > 1) return option + ": one input, got " + std::to_string(options.inputs.size());
    // The DMG Game Boy's and the NES's background maps hold a tile number and nothing else.
    const bool noFlips = state.target == "gb-1bpp" || state.target == "gb-2bpp" || state.target == "nes-chr" ||
                         state.target == "nes-chr-1bpp";
    // Has a meaning only where noFlips holds, as any other target also falls to the second text.
    // rfind() at position 0 tests for the prefix.
    const std::string console = state.target.rfind("gb-", 0) == 0 ? "the Game Boy's (DMG) background map"
                                                                  : "the NES background's name table";
    if (noFlips && tiles.flips)
        return "--unique-tiles: 'flips' not with --target " + state.target + ": " + console +
               " has no flip bits; use --unique-tiles exact";
    // Checked apart from the flips above: with exact tiles a 16-bit map would still not suit these
    // targets.
    if (noFlips && tiles.map && tiles.form != TileMapForm::Bytes)
        return "--tilemap: not '" + std::string(tiles.form == TileMapForm::Gba ? "gba" : "sms") + "' with --target " +
               state.target + ": " + console + " takes a byte an entry (--tilemap bytes)";
    // So "flips" passes with --tilemap gba or sms, and is refused with bytes or with no map, where
    // a mirrored tile could not be told from the kept one.
    if (tiles.flips && !(tiles.map && tiles.form != TileMapForm::Bytes))
        return "--unique-tiles: 'flips' needs a map with flip bits to place the mirrored tiles: --tilemap gba or sms";
    // Tests the first index alone, since the number of tiles is not known from the options.
    if (tiles.map && tiles.base > MaxTileIndex(tiles.form))
        return "--tilemap-base: " + std::to_string(tiles.base) + " is past the map's largest index, " +
               std::to_string(MaxTileIndex(tiles.form));
    // Raw bytes have no label to mark where the map would begin. The next rule is its counterpart:
    // a text output carries the map itself and takes no file.
    if (tiles.map && layout.format == TextFormat::Binary && tiles.mapFile.empty())
        return "--tilemap: with --format binary the map goes to a file of its own: give --tilemap-file FILE";
    if (!tiles.mapFile.empty() && layout.format != TextFormat::Binary)
        return "--tilemap-file: with --format binary only (text holds the map after the tiles)";
    // Dropped cells can be put back in their places only by the map.
    if (options.reverse && !tiles.map) return "--reverse: unique tiles need their map to be read back: give --tilemap";
    if (options.reverse && options.resolved.compression != Compression::None)
        return "--reverse: tiles and map read back uncompressed only";
    return {};
}

// Returns the first broken rule's text, or empty. The order matters: the font rules come first as
// they decide what the other options apply to, and the C, X BitMap and MicroPython parts precede
// the checks on names. It also writes to the options, filling in the C notation and prefix and the
// fixed X BitMap layout.
std::string CheckRules(OptionState& state) {
    ConvertOptions& options = state.options;
    ResolvedOptions& r = options.resolved;
    LayoutOptions& layout = r.layout;
    auto given = [&](const char* name) { return state.given.count(name) > 0; };
    if (const std::string error = CheckFontRules(state); !error.empty()) return error;
    // Follows the font rules because the reader of the label depends on the font format as well as
    // on the text format. An empty label means that none was given.
    if (!options.label.empty())
        if (const std::string refusal = NameRefusal(options.label, LabelReader(options)); !refusal.empty())
            return "--label: '" + options.label + "' " + refusal + ", choose another";
    // PresetArgs() lists neither option, so the arguments alone can have set a notation.
    const bool notationGiven = given("--notation") || given("--radix");
    // Every compressed form has no fixed size: the rules of --rle hold for --compress too.
    if (given("--rle") && given("--compress")) return "--compress: not with --rle (one compression at a time)";
    // Despite its name this is true for any compression, not just run-length.
    const bool rle = r.compression != Compression::None;
    // The option to name in messages: --rle for its own codec, --compress for the rest.
    const std::string codec = r.compression == Compression::Rle ? "--rle" : "--compress";
    if (given("--compress") && !state.options.font.path.empty()) return "--compress: pictures only, not --font";
    if (given("--preset") && given("--preset-file")) return "--preset-file: not with --preset (one preset at a time)";
    for (const char* name : {"--fit", "--centre", "--background"}) {
        if (given(name) && !state.options.font.path.empty()) return std::string(name) + ": pictures only, not --font";
        if (given(name) && options.reverse) return std::string(name) + ": not with --reverse (it reads data back as it was made)";
    }
    // The default threshold does no harm here, so the rule asks whether one was given and not what
    // it is.
    if (options.bits.dither == Dither::Bayer4 && given("--threshold"))
        return "--threshold: not with --dither bayer4, whose matrix sets the threshold of each pixel";
    // Goes by the layout's value, so an alignment from the preset clashes with compression as one
    // from the arguments does.
    if (rle && layout.align > 1) return "--align: not with " + codec + " (compressed data has no fixed size to align)";
    if (rle && layout.sizeHeader) return "--size-header: not with " + codec;
    // Looks at the merged layout: with a preset that has a mask, the mask options are fine without
    // --mask.
    if (!layout.mask)
        for (const char* name : {"--mask-colour", "--mask-interleave", "--mask-polarity"})
            if (given(name)) return std::string(name) + ": needs --mask";
    if (layout.commentArt && rle) return "--comment-art: not with " + codec + " (compressed bytes have no rows to draw)";
    if (layout.commentArt && (layout.format == TextFormat::Binary || layout.format == TextFormat::Xbm))
        return std::string("--comment-art: no comment fits in ") +
               (layout.format == TextFormat::Binary ? "data bytes (--format binary)"
                                                    : "an X BitMap (its readers take no comments)");
    if (layout.format == TextFormat::C) {
        // Notations that C can read, best first; a cRank of 0 or less marks one that it can't. At
        // least one row must have a rank, as front() is used below.
        std::vector<const NotationEntry*> readByC;
        for (const NotationEntry& entry : NotationTable())
            if (entry.cRank > 0) readByC.push_back(&entry);
        std::sort(readByC.begin(), readByC.end(), [](auto* a, auto* b) { return a->cRank < b->cRank; });
        const auto cReads = [&](Notation n) {
            return std::any_of(readByC.begin(), readByC.end(), [&](auto* e) { return e->notation == n; });
        };
        if (!notationGiven) {
            // The lowest rank is the default for C, in place of the listing's default.
            r.notation = readByC.front()->notation;
        } else if (given("--radix") && !given("--notation") && !cReads(r.notation)) {
            // The radix's form that C reads (0b01010101 for binary: C23, GCC, sdcc).
            for (const NotationEntry& entry : NotationTable())
                if (entry.notation == r.notation)
                    for (const NotationEntry* c : readByC)
                        if (c->radix == entry.radix) {
                            // Replaces a radix's first notation by the best-ranked one of the same
                            // radix that C reads. This applies to --radix alone; a notation picked
                            // by --notation is refused instead of changed.
                            r.notation = c->notation;
                            break;
                        }
        } else if (std::string refused = TextFormatRefusal(TextFormat::C, r.notation, r.compression); !refused.empty()) {
            return refused;
        }
        // Four spaces also replace a row prefix that a preset has put in before, such as an
        // assembler directive. Just --prefix keeps its own text.
        if (!given("--prefix")) r.rowPrefix = "    ";
    }
    // A preset's layout counts as given: xbm and micropython refuse one they cannot hold, naming it.
    const auto fromPreset = [&](const char* a, const char* b = nullptr) {
        // For an option the preset filled in, builds a note such as " (--target NAME gives --cell
        // 8x8)", so the user learns where an option they did not type came from. Entries are
        // pairs, hence the step of two; t.name in the loop's condition skips the other presets.
        for (const char* name : {a, b})
            if (name && state.preset.count(name))
                for (const Target& t : Presets())
                    for (size_t i = 0; t.name == state.target && i + 1 < t.args.size(); i += 2)
                        if (t.args[i] == name)
                            return " (--target " + state.target + " gives " + name +
                                   (t.args[i + 1].empty() ? "" : " " + t.args[i + 1]) + ")";
        // Empty when the option was typed or left at its default, so it can be added to any
        // message.
        return std::string();
    };
    // Separates a stated value from a default. The default byte and bit order need not fit the
    // format and must not be refused for it.
    const auto set = [&](const char* name) { return given(name) || state.preset.count(name) > 0; };
    // Comes before the format's own rules, so that an image descriptor from a preset is named as
    // the cause.
    if (layout.cImage != CImage::None && layout.format != TextFormat::C)
        return "--c-image: needs --format c" + fromPreset("--c-image");
    if (layout.format == TextFormat::Xbm) {
        const std::string refused = "--format: 'xbm' takes ";
        if (layout.Cells()) return refused + "no --cell" + fromPreset("--cell");
        if (options.framesGiven) return refused + "no --frames (one picture)";
        if (options.planes != PlaneMode::None) return refused + "no --planes" + fromPreset("--planes");
        // Run-length data has its own wording from the shared refusal text; the other codecs get
        // the general one on the next line.
        if (r.compression == Compression::Rle) return TextFormatRefusal(TextFormat::Xbm, Notation::PrefixHex, r.compression);
        if (rle) return refused + "no " + codec;
        if (layout.align > 1 || layout.sizeHeader)
            return refused + "no --align or --size-header" + fromPreset("--align", "--size-header");
        if (layout.mask || layout.preshift > 1)
            return refused + "no --mask or --preshift (one bitmap a file)" + fromPreset("--mask");
        // Only a stated order is refused. One that nobody set is simply replaced below.
        if (set("--byte-order") && layout.byteOrder != ByteOrder::Horizontal)
            return refused + "only --byte-order horizontal" + fromPreset("--byte-order");
        if (set("--bit-order") && layout.bitOrder != BitOrder::LsbFirst)
            return refused + "only --bit-order lsb" + fromPreset("--bit-order");
        // Passes PrefixHex when given, as it is the one notation the format uses.
        if (notationGiven && r.notation != Notation::PrefixHex)
            return TextFormatRefusal(TextFormat::Xbm, r.notation, Compression::None);
        if (options.inputs.size() > 1) return refused + "one input, got " + std::to_string(options.inputs.size());
        if (options.reverse) return refused + "no --reverse (image readers read X BitMaps)";
        // The one layout an X BitMap has, set after all refusals so that nothing stated is
        // overridden in silence.
        layout.byteOrder = ByteOrder::Horizontal;
        layout.bitOrder = BitOrder::LsbFirst;
        r.notation = Notation::PrefixHex;
    }
    if (layout.format == TextFormat::MicroPython) {
        const std::string refused = "--format: 'micropython' takes ";
        if (layout.Cells()) return refused + "no --cell" + fromPreset("--cell");
        if (options.framesGiven) return refused + "no --frames (one picture)";
        if (options.planes != PlaneMode::None) return refused + "no --planes" + fromPreset("--planes");
        if (rle) return refused + "no " + codec;
        if (layout.align > 1 || layout.sizeHeader)
            return refused + "no --align or --size-header" + fromPreset("--align", "--size-header");
        if (layout.mask || layout.preshift > 1)
            return refused + "no --mask or --preshift (framebuf reads one plane of one size)" + fromPreset("--mask");
        // FramebufFormat() gives an empty text for a layout with no matching framebuf format. The
        // orders are not changed to fit, unlike for X BitMap, so the default order has to pass as
        // well.
        if (FramebufFormat(layout).empty())
            return refused + "the layouts framebuf reads: --byte-order horizontal (MONO_HLSB, with --bit-order lsb "
                             "MONO_HMSB) or --byte-order page --bit-order lsb (MONO_VLSB)" +
                   fromPreset("--byte-order", "--bit-order");
        if (options.reverse) return refused + "no --reverse";
    }
    // Runs once the format's own rules have passed, so a cell in an X BitMap is reported as a
    // problem of the format.
    if (const std::string error = CheckTileRules(state); !error.empty()) return error;
    // The reader finds each frame by its fixed size, and compressed frames differ in length.
    if (options.reverse && options.framesGiven && rle)
        return "--reverse: frames compressed with " + codec + " have no fixed size to read them back by";
    // Dithering spreads grey levels, so it goes with the two grey modes. --dither none is let
    // through, as it changes nothing.
    if (options.planes != PlaneMode::None && given("--dither") && options.bits.dither != Dither::None &&
        options.planes != PlaneMode::Grey4 && options.planes != PlaneMode::Gb2bpp)
        return "--dither: grey levels only; black-red and black-yellow take each pixel's nearest colour";
    if (options.reverse && options.inputs.size() > 1)
        return "IMAGE: --reverse takes one input, got " + std::to_string(options.inputs.size());
    // The data does not say how wide its rows are: the same 16 bytes could be 16x8 or 8x16.
    if (options.reverse && !options.sizeGiven) return "--reverse: needs --size WxH, the sprite size the data was made at";
    // With one label for several inputs, NameOf() would give them all the same name.
    if (!options.label.empty() && options.inputs.size() > 1)
        return "--label: names one input; with several, each is named after its file";
    // Binary output holds no names, and NameOf() gives an empty one for it, which would make any
    // two inputs clash.
    if (layout.format != TextFormat::Binary && options.inputs.size() > 1) {
        // Each input's name once, and which input has it (names sort together with those they begin).
        std::vector<std::string> names;
        // Maps a name to the place of its input. Being sorted, it also serves the search by prefix
        // below.
        std::map<std::string, size_t> inputOf;
        names.reserve(options.inputs.size());
        for (size_t i = 0; i < options.inputs.size(); ++i) {
            names.push_back(options.NameOf(options.inputs[i]));
            // emplace() leaves an existing entry alone and reports false, which means an earlier
            // input has the name.
            if (!inputOf.emplace(names.back(), i).second)
                return "IMAGE: two inputs have the name '" + names.back() + "'; rename one of them";
        }
        // Each name's equates, cell labels and cell tables begin with "NAME_": no other input's name may.
        // Of the names that do, the first input's is named, as a walk over every pair would find it.
        for (size_t a = 0; a < names.size(); ++a) {
            // With inputs cat and cat_WIDTH, the second one's label would equal the width equate
            // of the first.
            const std::string prefix = names[a] + "_";
            // The number of names stands for nothing found.
            size_t b = names.size();
            // All names beginning with the prefix stand side by side from lower_bound() on, so the
            // walk ends at the first that doesn't. This avoids comparing every pair of names. The
            // smallest input index is kept, since the map's order is by name and not by input.
            for (auto it = inputOf.lower_bound(prefix); it != inputOf.end() && it->first.rfind(prefix, 0) == 0; ++it)
                b = std::min(b, it->second);
            if (b < names.size())
                return "IMAGE: the name '" + names[b] + "' of " + options.inputs[b] + " begins with '" + prefix +
                       "', which the labels of " + options.inputs[a] + " use; rename one of them";
        }
    }
    if (layout.format == TextFormat::C && !options.inputs.empty()) {
        // The guard and the table of sprites are named after the output file: no sprite may take their names.
        const std::string base = CFileBase(options.outputPath, options.NameOf(options.inputs.front()));
        const CTableNames table = TableNames(base);
        for (const std::string& input : options.inputs) {
            const std::string name = options.NameOf(input);
            // The include guard is compared for any number of inputs. The table's two names count
            // with several inputs alone.
            if (name == IncludeGuard(base) || (options.inputs.size() > 1 && (name == table.sprites || name == table.count)))
                return "IMAGE: the name '" + name + "' of " + input +
                       " is one the C file gives its include guard or its table of sprites; rename it or choose another -o";
        }
    }
    return {};
}


}  // namespace

const std::vector<OptionSpec>& OptionTable() { return Specs(); }

const OptionSpec* FindOption(std::string_view longName) { return FindSpec(longName); }

// Applies a value without recording it as given. A preset's value may therefore still replace it
// in FinishOptions(), unless the caller calls Give() as well.
std::string ApplyOptionValue(OptionState& state, const OptionSpec& spec, const std::string& value) {
    return ApplyOption(state, spec, value);
}

std::string SetOptionText(OptionState& state, std::string_view name, const std::string& value) {
    const OptionSpec* spec = FindSpec(name);
    if (!spec) return "--" + std::string(name) + ": unknown option (see --help)";
    // Recorded before the value is checked, so a refused text can still be printed as it was
    // written. An unknown name returns above and leaves the state untouched.
    state.Give("--" + std::string(name));
    state.written["--" + std::string(name)] = value;
    return ApplyOption(state, *spec, value);
}

// To be called once, after the last option is set. Fills in the preset, then its texts, then
// checks the rules; a returned text that is not empty means the options must not be used.
std::string FinishOptions(OptionState& state) {
    ConvertOptions& options = state.options;
    // The preset fills only what the arguments did not give.
    for (const Target& t : Presets()) {
        if (state.target != t.name) continue;
        for (size_t i = 0; i + 1 < t.args.size(); i += 2) {
            // This is what lets a given option win over the preset, wherever it stood.
            if (state.given.count(t.args[i])) continue;
            // Noted so that the rules can tell a preset's option from a typed one and name it in
            // their messages.
            state.preset.insert(t.args[i]);
            // The value goes through the same check as a typed one. Every option in PresetArgs()
            // must have a row in the table, as the pointer is used without a test.
            const std::string error = ApplyOption(state, *FindSpec(std::string_view(t.args[i]).substr(2)), t.args[i + 1]);
            if (!error.empty()) return error;
        }
        // The text its consumer needs, where the arguments give none.
        LayoutOptions& layout = options.resolved.layout;
        // Read after the preset's arguments are in, because one of them may have set the format
        // that these texts depend on.
        const PresetText text = PresetTextDefaults(t.name, layout.format);
        // An empty text means the preset has no wish, and the default stays.
        if (!text.rowPrefix.empty() && !state.given.count("--prefix")) options.resolved.rowPrefix = text.rowPrefix;
        if (!text.equate.empty() && !state.given.count("--equate")) layout.equate = text.equate;
        if (!text.cAttribute.empty() && !state.given.count("--c-attribute")) layout.cAttribute = text.cAttribute;
        // The include goes with an attribute that needs it, given or implied.
        if (!text.cInclude.empty()) layout.cInclude = std::string(IncludeForAttribute(layout.cAttribute));
    }
    // Help and version need no input and no valid combination of options, so they leave before the
    // rules.
    if (options.help || options.version) return {};
    // A font counts as the input; CheckFontRules() refuses pictures beside it.
    if (options.inputs.empty() && options.font.path.empty())
        return "IMAGE: no input given (a file name, or - for standard input)";
    return CheckRules(state);
}

ResolvedOptions ConvertOptions::At(const std::string& width, const std::string& height) const {
    // Works on a copy, so one set of options can serve several sizes in turn.
    ResolvedOptions at = resolved;
    at.size = FixClipsTexts(width, height);
    return at;
}

std::string ConvertOptions::NameOf(const std::string& input) const {
    // A label wins for every format, binary included. Otherwise C, X BitMap and MicroPython name
    // the data after the input's file, and a listing does so with several inputs alone: one
    // picture in a listing stays without labels.
    if (!label.empty()) return label;
    const TextFormat format = Format();
    if (format == TextFormat::C || format == TextFormat::Xbm || format == TextFormat::MicroPython ||
        (format == TextFormat::Listing && inputs.size() > 1))
        return IdentifierFromPath(input);
    return {};
}

// The text is built once, from the option table, and kept in a static string, which is why the
// returned pointer stays valid.
const char* ConvertUsage() {
    static const std::string usage = [] {
        // The column where help texts begin, counted from 0.
        constexpr size_t kHelpColumn = 29;
        std::string text =
            "Usage: bitloom-convert [options] IMAGE...\n"
            "       bitloom-convert --font FONT [options]\n"
            "Turns pictures into monochrome sprite data as assembler source lines, C arrays,\n"
            "X BitMaps or raw bytes, and fonts into glyph data for 1-bit display libraries.\n"
            "\n";
        for (const OptionSpec& spec : Specs()) {
            std::string lead = "  ";
            // Added for options with a short letter, such as "-o, ".
            if (spec.shortName) lead += std::string("-") + spec.shortName + ", ";
            lead += "--" + std::string(spec.name);
            // Short lists of values are spelled out; longer ones have their own lines.
            const std::string values = Join(spec.choices, "|");
            // The accepted words stand in for the value's name if they fit in 40 characters when
            // joined; otherwise the name is shown.
            if (spec.valueName) lead += " " + (values.empty() || values.size() > 40 ? spec.valueName : values);
            // A lead of up to 27 characters is filled up to the help column: "  --rle" has 7 and
            // gets 22 spaces. A longer one is followed by three spaces, and its help starts
            // further right.
            text += lead + (lead.size() + 1 < kHelpColumn ? std::string(kHelpColumn - lead.size(), ' ') : "   ");
            // A line break in a help text is followed by spaces up to the help column, so later
            // lines stand under the first.
            for (const char* c = spec.help; *c; ++c)
                text += *c == '\n' ? "\n" + std::string(kHelpColumn, ' ') : std::string(1, *c);
            text += "\n";
            // The samples are too long for the option's own line and get one below it.
            if (std::string_view(spec.name) == "notation")
                text += std::string(kHelpColumn, ' ') + Join(NotationSamples(), " ") + "\n";
            if (std::string_view(spec.name) == "target")
                for (const Target& t : Presets()) {
                    std::string args;
                    // Skips the empty values that stand for options without one, so no double
                    // spaces appear.
                    for (const std::string& a : t.args)
                        if (!a.empty()) args += (args.empty() ? "" : " ") + a;
                    // Names must have at most 12 characters. The subtraction is unsigned, so a
                    // longer name would wrap to a huge count and std::string would throw.
                    text += "      " + std::string(t.name) + std::string(12 - std::string(t.name).size(), ' ') + args +
                            "\n" + "                  " + t.serves + "\n";
                }
        }
        text += "IMAGE may be " + PictureFormatNames(" or ") + "; - reads standard input.\n"
                "Several IMAGEs go into one output, each named after its file.\n";
        return text;
    }();
    return usage.c_str();
}

}  // namespace bitloom
