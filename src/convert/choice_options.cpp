/*
 * Turns a choice made in the windows into the same OptionState that parsing a command line would
 * give, and from it the refusal text or the command line. SetChoiceOptions() compares the choice
 * with what the preset, or else the default layout, already implies, and sets the differences,
 * each typed value together with a Give() under the option's name. The order of its steps is
 * therefore the order of the printed options. ChoiceRefusal() runs FinishOptions() on such a
 * state, while ChoiceCommandLine() prints one as it stands.
 */
#include "choice_options.h"

#include "command_words.h"
#include "numeric_reading.h"
#include "option_names.h"
#include "preset_text.h"
#include "one_line.h"
#include "user_presets.h"

namespace bitloom {

// Values go straight into the typed options without the parser's checks, so a bad combination
// shows up only when FinishOptions() runs. For a font (ChoicePart::Layout) the size, label and
// picture steps are skipped.
void SetChoiceOptions(OptionState& state, const TargetChoice& choice, const OutputOptions& main, ChoicePart part,
                      const std::string& picture) {
    ConvertOptions& o = state.options;
    ResolvedOptions& r = o.resolved;
    LayoutOptions& layout = r.layout;
    const TargetEntry& entry = Targets()[static_cast<size_t>(choice.target)];
    const bool preset = entry.preset && !choice.custom;
    // With a preset, what it names goes by its name; every other option is spelt out.
    const LayoutOptions& l = choice.layout;
    // Default layout, against which the choice is compared when no preset stands behind it.
    const LayoutOptions plain;
    if (preset) {
        state.target = entry.key;
        state.Give("--target");
    }
    // A negative padding or invert in the entry means the preset leaves it open; 0 or more means
    // the preset decides it and the main window's setting is not passed.
    const bool presetNamesPadding = preset && entry.padding >= 0;
    const bool presetNamesInvert = preset && entry.invert >= 0;
    if (part == ChoicePart::Picture) {
        o.widthText = main.widthText;
        o.heightText = main.heightText;
        o.sizeGiven = true;
        state.Give("--size");
    }
    if (main.invert != 0 && !presetNamesInvert) {
        r.inversion = Inversion::Inverted;
        state.Give("--invert");
    }
    if (main.padding != 0 && !presetNamesPadding) {
        r.padding = Padding::Black;
        state.Give("--padding");
    }
    const PictureBitsRule windowRule;
    // Bayer4 sets a threshold for each pixel and CheckRules() refuses --threshold beside it, so
    // the threshold is dropped there even when it differs from the default.
    if (choice.bits.threshold != windowRule.threshold && choice.bits.dither != Dither::Bayer4) {
        o.bits.threshold = choice.bits.threshold;
        o.bitsGiven = true;
        state.Give("--threshold");
    }
    if (choice.bits.dither != Dither::None) {
        o.bits.dither = choice.bits.dither;
        o.bitsGiven = true;
        state.Give("--dither");
    }
    if (choice.fit.mode != FitMode::None) {
        o.fit.mode = choice.fit.mode;
        state.Give("--fit");
    }
    if (choice.fit.centre) {
        o.fit.centre = true;
        state.Give("--centre");
    }
    // Negative stands for no colour chosen; 0 is black and must be passed.
    if (choice.fit.background >= 0) {
        o.fit.background = choice.fit.background;
        state.Give("--background");
    }
    const bool xbm = l.format == TextFormat::Xbm;
    // An X BitMap has one fixed layout, which CheckRules() fills in itself, and it refuses cells,
    // alignment and a size header.
    if (!xbm) {
        const LayoutOptions& presetLayout = entry.layout;
        const ByteOrder implied = preset ? presetLayout.byteOrder : plain.byteOrder;
        if (l.byteOrder != implied) {
            layout.byteOrder = l.byteOrder;
            state.Give("--byte-order");
        }
        const BitOrder impliedBits = preset ? presetLayout.bitOrder : plain.bitOrder;
        if (l.bitOrder != impliedBits) {
            layout.bitOrder = l.bitOrder;
            state.Give("--bit-order");
        }
        const bool cellsImplied = preset && presetLayout.Cells();
        // Both dimensions must match the preset's cell for it to be left out: 8x16 under an 8x8
        // preset is spelt out.
        if (l.Cells() && !(cellsImplied && l.cellWidth == presetLayout.cellWidth && l.cellHeight == presetLayout.cellHeight)) {
            layout.cellWidth = l.cellWidth;
            layout.cellHeight = l.cellHeight;
            state.Give("--cell");
        }
        if (l.align > 1 && !(preset && presetLayout.align == l.align)) {
            layout.align = l.align;
            state.Give("--align");
        }
        if (l.sizeHeader && !(preset && presetLayout.sizeHeader)) {
            layout.sizeHeader = true;
            state.Give("--size-header");
        }
    }
    if (choice.frames) {
        o.framesGiven = true;
        // A negative last frame stands for all frames, which is the default FrameRange.
        o.frames = choice.frameLast < 0 ? FrameRange{} : FrameRange{choice.frameFirst, choice.frameLast};
        state.Give("--frames");
    }
    // A choice of no planes under a preset that has them is passed too, since FinishOptions()
    // would otherwise fill in the preset's.
    if (choice.planes != (preset ? entry.planes : PlaneMode::None)) {
        o.planes = choice.planes;
        state.Give("--planes");
    }
    // Options the converter refuses together are set all the same: the window refuses them alike.
    const bool presetMask = preset && entry.layout.mask;
    if (l.mask && !presetMask) {
        layout.mask = true;
        state.Give("--mask");
    }
    if (l.mask && choice.maskKey >= 0) {
        // 0xRRGGBB to the surface's 0x00BBGGRR.
        const uint32_t rgb = static_cast<uint32_t>(choice.maskKey);
        // Red and blue change places and green stays: 0xFF8000 becomes 0x0080FF.
        o.maskRule.key = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
        state.Give("--mask-colour");
    }
    const MaskInterleave impliedInterleave = presetMask ? entry.layout.maskInterleave : plain.maskInterleave;
    if (l.mask && l.maskInterleave != impliedInterleave) {
        layout.maskInterleave = l.maskInterleave;
        state.Give("--mask-interleave");
    }
    if (l.mask && l.maskOneTransparent) {
        layout.maskOneTransparent = true;
        state.Give("--mask-polarity");
    }
    if (l.preshift > 1) {
        layout.preshift = l.preshift;
        state.Give("--preshift");
    }
    if (l.commentArt) {
        layout.commentArt = true;
        state.Give("--comment-art");
    }
    if (l.rotation != Rotation::None) {
        layout.rotation = l.rotation;
        state.Give("--rotate");
    }
    if (l.flip != (preset ? entry.layout.flip : Flip::None)) {
        layout.flip = l.flip;
        state.Give("--flip");
    }
    if (main.rle == 1) {
        r.compression = Compression::Rle;
        state.Give("--rle");
    }
    const auto& notations = NotationList(main.radix);
    // An index outside the radix's list, such as a negative one, passes no notation at all.
    const bool listed = main.notation >= 0 && main.notation < static_cast<int>(notations.size());
    const bool defaultNotation = main.radix == kRadixBinary && main.notation == 0;
    // The first binary notation goes unsaid in a listing alone. For C it must be spelt out, or
    // CheckRules() would put C's preferred notation in its place.
    if (listed && !xbm && !(defaultNotation && l.format == TextFormat::Listing)) {
        r.notation = ResolveNotation(main.radix, main.notation);
        state.Give("--notation");
    }
    // The text a preset implies for its consumer is spelt out where the window's differs.
    const PresetText implied = preset ? PresetTextDefaults(entry.key, l.format) : PresetText{};
    // The default prefix is spelt out as well when the format is no listing, where CheckRules()
    // may set another, or when the preset would bring its own.
    if (!xbm && (main.rowPrefix != "<t>.db<t>" || l.format != TextFormat::Listing ||
                 (!implied.rowPrefix.empty() && ExpandRowPrefix(main.rowPrefix) != implied.rowPrefix))) {
        o.prefixText = main.rowPrefix;
        r.rowPrefix = ExpandRowPrefix(main.rowPrefix);
        state.Give("--prefix");
    }
    // Compared as text, so the converter reads exactly what was typed in the window.
    if (main.wrapText != "12") {
        o.wrapText = main.wrapText;
        r.wrap = ReadNumber(main.wrapText);
        state.Give("--wrap");
    }
    if (part == ChoicePart::Picture) {
        // A choice that yields no name passes no label, and NameOf() then names the data.
        if (const std::string name = DataName(choice); !name.empty()) {
            o.label = name;
            state.Give("--label");
        }
    }
    // The second test covers a default equate under a preset that implies another one: unsaid, the
    // preset's would win.
    if (l.equate != plain.equate || (!implied.equate.empty() && l.equate != implied.equate)) {
        layout.equate = l.equate;
        state.Give("--equate");
    }
    if (l.format == TextFormat::C || xbm) {
        layout.format = l.format;
        state.Give("--format");
    }
    if (l.format == TextFormat::C && l.cImage != (preset ? entry.layout.cImage : CImage::None)) {
        layout.cImage = l.cImage;
        state.Give("--c-image");
    }
    if (l.format == TextFormat::C && l.cAttribute != implied.cAttribute) {
        layout.cAttribute = l.cAttribute;
        state.Give("--c-attribute");
    }
    if (l.lineEnd == LineEnd::Lf) {
        layout.lineEnd = LineEnd::Lf;
        state.Give("--line-end");
    }
    if (part == ChoicePart::Picture) o.inputs.push_back(picture);
}

// Starts from an empty state, so the result depends on the arguments alone.
OptionState ChoiceOptions(const TargetChoice& choice, const OutputOptions& main, const std::string& picture) {
    OptionState state;
    SetChoiceOptions(state, choice, main, ChoicePart::Picture, picture);
    return state;
}

// FinishOptions() changes the state it checks, so it works on one made for the purpose. The
// placeholder picture keeps the rule that asks for an input from firing.
std::string ChoiceRefusal(const TargetChoice& choice, const OutputOptions& main) {
    OptionState state = ChoiceOptions(choice, main);
    return OneLine(FinishOptions(state));
}

std::string ChoiceCommandLine(const TargetChoice& choice, const OutputOptions& main) {
    // A choice made from a user's own preset has a printer of its own.
    if (!choice.userPreset.empty()) return UserPresetCommandLine(choice, main);
    return CommandLineText(ChoiceOptions(choice, main));
}

}  // namespace bitloom
