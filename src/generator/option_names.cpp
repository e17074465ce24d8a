#include "option_names.h"

#include <cctype>

namespace bitloom {

const std::vector<std::string>& InvertList() {
    static const std::vector<std::string> entries{"No", "Yes"};
    return entries;
}
const std::vector<std::string>& PaddingList() {
    static const std::vector<std::string> entries{"White", "Black"};
    return entries;
}
const std::vector<std::string>& ByteOrderList() {
    static const std::vector<std::string> entries{"Horizontal", "Vertical"};
    return entries;
}
const std::vector<std::string>& RleList() {
    static const std::vector<std::string> entries{"No", "Yes"};
    return entries;
}
const std::vector<std::string>& RadixList() {
    static const std::vector<std::string> entries{"Binary", "Hexadecimal", "Decimal"};
    return entries;
}
const std::vector<std::string>& RowPrefixList() {
    static const std::vector<std::string> entries{"<t>.db<t>", "<t>.byte<t>", "<t>dc.b<t>"};
    return entries;
}

const std::vector<NotationEntry>& NotationTable() {
    static const std::vector<NotationEntry> table{
        {Notation::PercentBinary, Radix::Binary, "%01010101", 0},
        {Notation::SuffixBinary, Radix::Binary, "01010101b", 0},
        {Notation::PrefixBinary, Radix::Binary, "0b01010101", 3},
        {Notation::DollarHex, Radix::Hexadecimal, "$FF", 0},
        {Notation::SuffixHex, Radix::Hexadecimal, "0FFh", 0},
        {Notation::PrefixHex, Radix::Hexadecimal, "0xFF", 1},
        {Notation::Decimal, Radix::Decimal, "123", 2},
    };
    return table;
}

std::string_view NotationSample(Notation notation) {
    for (const NotationEntry& entry : NotationTable())
        if (entry.notation == notation) return entry.sample;
    return {};
}

const std::vector<std::string>& NotationList(int radix) {
    static const std::vector<std::vector<std::string>> lists = [] {
        std::vector<std::vector<std::string>> byRadix(RadixList().size());
        for (const NotationEntry& entry : NotationTable())
            byRadix[static_cast<size_t>(entry.radix)].push_back(entry.sample);
        return byRadix;
    }();
    static const std::vector<std::string> none;
    return radix >= 0 && radix < static_cast<int>(lists.size()) ? lists[static_cast<size_t>(radix)] : none;
}

const std::vector<std::string>& ByteOrderWords() {
    static const std::vector<std::string> words{"horizontal", "vertical", "page", "apple-hires", "zx-screen"};
    return words;
}
const std::vector<std::string>& BitOrderWords() {
    static const std::vector<std::string> words{"msb", "lsb"};
    return words;
}
const std::vector<std::string>& RotationWords() {
    static const std::vector<std::string> words{"0", "90", "180", "270"};
    return words;
}
const std::vector<std::string>& FlipWords() {
    static const std::vector<std::string> words{"none", "h", "v", "hv"};
    return words;
}
const std::vector<std::string>& DitherWords() {
    static const std::vector<std::string> words{"none", "floyd-steinberg", "atkinson", "bayer4"};
    return words;
}
const std::vector<std::string>& FitWords() {
    static const std::vector<std::string> words{"none", "keep", "stretch"};
    return words;
}
const std::vector<std::string>& LineEndWords() {
    static const std::vector<std::string> words{"crlf", "lf"};
    return words;
}
const std::vector<std::string>& PlaneWords() {
    static const std::vector<std::string> words{"none", "grey4", "gb-2bpp", "black-red", "black-yellow"};
    return words;
}
const std::vector<std::string>& CImageWords() {
    static const std::vector<std::string> words{"none", "lvgl8-alpha1", "lvgl9-a1"};
    return words;
}

const std::vector<std::string>& MaskInterleaveWords() {
    static const std::vector<std::string> words{"byte", "row", "cell", "none"};
    return words;
}

std::vector<std::string> CommandLineValues(const std::vector<std::string>& entries) {
    std::vector<std::string> values = entries;
    for (std::string& value : values)
        for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return values;
}

NotationRefill RefillNotation(int oldIndex, int radix) {
    NotationRefill refill;
    refill.entries = NotationList(radix);
    const int last = static_cast<int>(refill.entries.size()) - 1;
    refill.index = oldIndex > last ? last : oldIndex;
    return refill;
}

}  // namespace bitloom
