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
        main.radix = static_cast<int>(entry.radix);
        const std::vector<std::string>& list = NotationList(main.radix);
        main.notation = static_cast<int>(std::find(list.begin(), list.end(), entry.sample) - list.begin());
    }
}

}  // namespace

void FollowMainWindow(TargetChoice& choice, const OutputOptions& main) {
    if (main.byteOrder == 0) choice.layout.byteOrder = ByteOrder::Horizontal;
    if (main.byteOrder == 1) choice.layout.byteOrder = ByteOrder::Vertical;
    if (!choice.custom) {
        const TargetEntry& entry = Targets()[choice.target];
        const bool byteOrderKept = !entry.namesByteOrder || choice.layout.byteOrder == entry.layout.byteOrder;
        const bool invertKept = entry.invert < 0 || (main.invert == 0) == (entry.invert == 0);
        const bool paddingKept = entry.padding < 0 || (main.padding == 0) == (entry.padding == 0);
        if (!byteOrderKept || !invertKept || !paddingKept) choice.custom = true;
    }
    const Notation notation = ResolveNotation(main.radix, main.notation);
    if ((choice.layout.format == TextFormat::C && !IsCNotation(notation)) ||
        (choice.layout.format == TextFormat::Xbm && (notation != Notation::PrefixHex || main.rle == 1))) {
        choice.layout.format = TextFormat::Listing;
        choice.custom = true;
    }
}

bool ApplyToMainWindow(const TargetChoice& choice, OutputOptions& main) {
    const OutputOptions before = main;
    main.byteOrder = choice.layout.byteOrder == ByteOrder::Page ? -1 : choice.layout.byteOrder == ByteOrder::Vertical ? 1 : 0;
    const Notation notation = ResolveNotation(main.radix, main.notation);
    const bool needsHex = choice.layout.format == TextFormat::Xbm && notation != Notation::PrefixHex;
    const bool needsC = choice.layout.format == TextFormat::C && !IsCNotation(notation);
    if (needsHex || needsC) {
        SelectNotation(Notation::PrefixHex, main);
    }
    if (choice.layout.format == TextFormat::Xbm) main.rle = 0;
    if (choice.layout.format != TextFormat::Listing && main.rowPrefix != "    " &&
        (main.rowPrefix.find('.') != std::string::npos || main.rowPrefix == RowPrefixList()[2]))
        main.rowPrefix = "    ";  // an assembler directive has no place in C text
    return main.byteOrder != before.byteOrder || main.radix != before.radix || main.notation != before.notation ||
           main.rowPrefix != before.rowPrefix || main.rle != before.rle;
}

}  // namespace bitloom
