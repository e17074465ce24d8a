/*
 * Decides whether a text format can be written in a notation and compression, and carries changes
 * between the two windows by that one test. An empty refusal means allowed, so both window
 * functions use only whether the text is empty. In one direction the main window's options win and
 * the format gives way; in the other the format wins and the options give way.
 */
#include "option_rules.h"

#include <algorithm>

#include "option_names.h"

namespace bitloom {
namespace {

// C reads the notations the notation table ranks for it.
bool IsCNotation(Notation n) {
    for (const NotationEntry& entry : NotationTable())
        if (entry.notation == n) return entry.cRank > 0;
    return false;
}

// Selects the notation in the main window's "Radix:" and "Num Format:" lists.
void SelectNotation(Notation n, OutputOptions& main) {
    for (const NotationEntry& entry : NotationTable()) {
        if (entry.notation != n) continue;
        // The radix goes first: main.notation is an index into the list of that radix, so the two
        // must change together.
        main.radix = static_cast<int>(entry.radix);
        const std::vector<std::string>& list = NotationList(main.radix);
        main.notation = static_cast<int>(std::find(list.begin(), list.end(), entry.sample) - list.begin());
    }
}

Compression CompressionOf(const OutputOptions& main) { return main.rle == 1 ? Compression::Rle : Compression::None; }

}  // namespace

std::string TextFormatRefusal(TextFormat format, Notation notation, Compression compression) {
    if (format == TextFormat::C && !IsCNotation(notation)) {
        std::vector<const NotationEntry*> readByC;
        for (const NotationEntry& entry : NotationTable())
            if (entry.cRank > 0) readByC.push_back(&entry);
        std::sort(readByC.begin(), readByC.end(), [](auto* a, auto* b) { return a->cRank < b->cRank; });
        std::string samples;
        for (const NotationEntry* entry : readByC) samples += (samples.empty() ? "" : ", ") + std::string(entry->sample);
        return "--notation: '" + std::string(NotationSample(notation)) + "' is not one C reads; use one of: " + samples;
    }
    if (format == TextFormat::Xbm) {
        // Tested before the notation, so when both are wrong the message names --rle.
        if (compression == Compression::Rle) return "--format: 'xbm' takes no --rle";
        if (notation != Notation::PrefixHex) return "--format: 'xbm' takes only --notation 0xFF";
    }
    return {};
}

void FollowMainWindow(TargetChoice& choice, const OutputOptions& main) {
    // Changed, the choice is the user's preset no more.
    struct Unnamed {
        TargetChoice& choice;
        const TargetChoice before;
        // Runs on leaving the function, after the last step that may change the choice, and
        // compares with the copy taken at the start.
        ~Unnamed() {
            if (!(choice == before)) choice.userPreset.clear();
        }
    } unnamed{choice, choice};
    if (main.byteOrder == 0) choice.layout.byteOrder = ByteOrder::Horizontal;
    if (main.byteOrder == 1) choice.layout.byteOrder = ByteOrder::Vertical;
    if (!choice.custom) {
        const TargetEntry& entry = Targets()[choice.target];
        const bool byteOrderKept = !entry.namesByteOrder || choice.layout.byteOrder == entry.layout.byteOrder;
        // A negative entry value means the target leaves this open. Otherwise only zero or
        // non-zero counts: an entry of 1 with main.invert 0 gives false == true, so the choice
        // becomes custom.
        const bool invertKept = entry.invert < 0 || (main.invert == 0) == (entry.invert == 0);
        const bool paddingKept = entry.padding < 0 || (main.padding == 0) == (entry.padding == 0);
        if (!byteOrderKept || !invertKept || !paddingKept) choice.custom = true;
    }
    if (!TextFormatRefusal(choice.layout.format, ResolveNotation(main.radix, main.notation), CompressionOf(main)).empty()) {
        // A listing is never refused, so this fallback always settles the conflict.
        choice.layout.format = TextFormat::Listing;
        choice.custom = true;
    }
}

bool ApplyToMainWindow(const TargetChoice& choice, OutputOptions& main) {
    const OutputOptions before = main;
    // The main window's list holds horizontal and vertical; other packings show no entry.
    main.byteOrder = choice.layout.byteOrder == ByteOrder::Horizontal ? 0 : choice.layout.byteOrder == ByteOrder::Vertical ? 1 : -1;
    // 0xFF is one every text format takes; compression is what XBM refuses.
    const TextFormat format = choice.layout.format;
    // Each call passes a harmless value for the other option, so a refusal here can only concern
    // the notation, and the next only the compression.
    if (!TextFormatRefusal(format, ResolveNotation(main.radix, main.notation), Compression::None).empty())
        SelectNotation(Notation::PrefixHex, main);
    if (!TextFormatRefusal(format, Notation::PrefixHex, CompressionOf(main)).empty()) main.rle = 0;
    if (choice.layout.format != TextFormat::Listing && main.rowPrefix != "    " &&
        (main.rowPrefix.find('.') != std::string::npos || main.rowPrefix == RowPrefixList()[2]))
        main.rowPrefix = "    ";  // an assembler directive has no place in C text
    // Compares just the fields written above; a new one set here must be added.
    return main.byteOrder != before.byteOrder || main.radix != before.radix || main.notation != before.notation ||
           main.rowPrefix != before.rowPrefix || main.rle != before.rle;
}

}  // namespace bitloom
