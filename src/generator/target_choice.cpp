/*
 * Decides what a chosen target does to the options around it, and turns single settings into the
 * converter's words and back. ChooseTarget first takes out of the main window's options what the
 * previous target had put there, then writes in what the new table entry names, so the previous
 * choice has to be handed in for the undo to happen. The resulting TargetChoice is a plain value:
 * UsesLayoutStages tells which generation it needs, and EffectiveTarget lays its layout over the
 * resolved options. The text readers report bad input through their return value.
 */
#include "target_choice.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "element_text.h"
#include "numeric_reading.h"
#include "option_names.h"
#include "preset_text.h"

namespace bitloom {

// The fields are named one by one, so a new field has to be added here too, or choices that differ
// only in it compare equal.
bool TargetChoice::operator==(const TargetChoice& other) const {
    return target == other.target && custom == other.custom && label == other.label && layout == other.layout &&
           bits == other.bits && fit == other.fit && userPreset == other.userPreset && planes == other.planes && maskKey == other.maskKey && frames == other.frames &&
           frameFirst == other.frameFirst && frameLast == other.frameLast;
}

TargetChoice ChooseTarget(int index, OutputOptions& main, const TargetChoice* previous) {
    if (index < 0 || index >= static_cast<int>(Targets().size())) index = 0;
    // Nothing is undone when the previous choice is custom: its values count as the user's own.
    if (previous && !previous->custom) {
        const TargetEntry& before = Targets()[previous->target];
        // A negative entry value means the target leaves that option alone. The option goes back
        // to 0 only while it still holds what the target set, so a value the user changed since
        // then survives.
        if (before.invert >= 0 && main.invert == before.invert) main.invert = 0;
        if (before.padding >= 0 && main.padding == before.padding) main.padding = 0;
        // Leaving C text for a listing: the notation and row prefix it set, where they still hold, go back too.
        if (before.layout.format != TextFormat::Listing && Targets()[index].layout.format == TextFormat::Listing) {
            const OutputOptions defaults;
            if (ResolveNotation(main.radix, main.notation) == Notation::PrefixHex) {
                main.radix = defaults.radix;
                main.notation = defaults.notation;
            }
            // Only the exact four spaces are taken back; a prefix the user typed stays.
            if (main.rowPrefix == "    ") main.rowPrefix = defaults.rowPrefix;
        }
    }
    TargetChoice choice;
    const TargetEntry& entry = Targets()[index];
    choice.target = index;
    choice.layout = entry.layout;
    choice.planes = entry.planes;
    // In main.byteOrder 0 is horizontal, 1 is vertical and -1 stands for an order outside those
    // two. An entry that names no order follows the window instead: 1 makes the layout vertical,
    // while a -1 left by a page target becomes 0.
    if (entry.namesByteOrder)
        main.byteOrder = entry.layout.byteOrder == ByteOrder::Horizontal ? 0 : entry.layout.byteOrder == ByteOrder::Vertical ? 1 : -1;
    else if (main.byteOrder == 1)
        choice.layout.byteOrder = ByteOrder::Vertical;
    else
        main.byteOrder = 0;  // leaving pages: the window's own order is horizontal
    // This has to come after the undo above: when both targets name the same value it is first
    // cleared to 0 and then set again here.
    if (entry.invert >= 0) main.invert = entry.invert;
    if (entry.padding >= 0) main.padding = entry.padding;
    return choice;
}

TargetChoice MakeCustom(TargetChoice choice) {
    choice.custom = true;
    return choice;
}

bool IsUsableLabel(std::string_view label, TextFormat format) {
    return label.empty() || (IsIdentifier(label) && NameRefusal(label, ReaderOf(format)).empty());
}

bool IsUsableCAttribute(std::string_view attribute) {
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative and count
    // as a control character. Tabs are refused along with line breaks.
    for (char c : attribute)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

std::string MaskColourText(int rgb) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string text;
    // Six digits from the top one down keep leading zeros, so 0x00FF80 gives "00FF80". The -1 that
    // means no mask colour would come out as "FFFFFF", so it has to be tested for before the call.
    for (int shift = 20; shift >= 0; shift -= 4) text += kHex[(rgb >> shift) & 0xF];
    return text;
}

std::optional<int> ReadMaskColour(std::string_view text) {
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    // The length test refuses short forms such as "FFF", and the end test refuses "12345G", where
    // reading stops at the G. Six digits are at most 0xFFFFFF, which fits an int.
    if (text.size() != 6 || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return static_cast<int>(value);
}

std::string FramesText(const TargetChoice& choice) {
    // A negative frameLast alone decides "all"; frameFirst is not looked at.
    if (choice.frameLast < 0) return "all";
    if (choice.frameLast == choice.frameFirst) return std::to_string(choice.frameFirst);
    return std::to_string(choice.frameFirst) + "-" + std::to_string(choice.frameLast);
}

bool ReadFramesText(std::string_view text, TargetChoice& choice) {
    if (text == "all") {
        choice.frames = true;
        choice.frameFirst = 0;
        choice.frameLast = -1;
        return true;
    }
    const size_t dash = text.find('-');
    // Without a dash substr takes the whole text, so "5" gives first and last 5, while "3-7" gives
    // 3 and 7. A backward range such as "7-3" is refused. The choice is written only after these
    // tests, so a refused text leaves it as it was.
    const auto first = WholeIn(std::string(text.substr(0, dash)), 0, kMaxFrameIndex);
    const auto last = dash == std::string_view::npos ? first : WholeIn(std::string(text.substr(dash + 1)), 0, kMaxFrameIndex);
    if (!first || !last || *last < *first) return false;
    choice.frames = true;
    choice.frameFirst = *first;
    choice.frameLast = *last;
    return true;
}

bool UsesLayoutStages(const TargetChoice& choice) {
    // The window's own generation takes either of its byte orders, as the converter's does.
    LayoutOptions window;
    // A page layout is compared with a horizontal window and so differs, which sends it to the
    // layout stages. The picture rule, the fit and the mask colour have no say here.
    window.byteOrder = choice.layout.byteOrder == ByteOrder::Vertical ? ByteOrder::Vertical : ByteOrder::Horizontal;
    return !choice.label.empty() || !(choice.layout == window) || choice.planes != PlaneMode::None || choice.frames;
}

ResolvedOptions EffectiveTarget(const TargetChoice& choice, const ResolvedOptions& resolved) {
    ResolvedOptions target = resolved;
    LayoutOptions& layout = target.layout;
    layout = choice.layout;
    if (layout.format != TextFormat::C) layout.cImage = CImage::None;  // a descriptor goes with C text only
    // An XBM's layout is fixed, so whatever the choice holds is overridden: WriteXbm states only a
    // width and a height, and has no place to describe cells, row alignment or a size header.
    if (layout.format == TextFormat::Xbm) {
        layout.byteOrder = ByteOrder::Horizontal;
        layout.bitOrder = BitOrder::LsbFirst;
        layout.cellWidth = layout.cellHeight = 0;
        layout.align = 1;
        layout.sizeHeader = false;
    }
    return target;
}

std::string DataName(const TargetChoice& choice) {
    if (!choice.label.empty()) return choice.label;
    // Every format but the listing gets "sprite", MicroPython and binary included.
    return choice.layout.format == TextFormat::Listing ? std::string() : "sprite";
}

std::string ChoiceTitle(const TargetChoice& choice) {
    // The index is used unchecked; ChooseTarget gives one inside the table.
    const std::string& name = Targets()[choice.target].name;
    return choice.custom ? "Custom (from " + name + ")" : name;
}

}  // namespace bitloom
