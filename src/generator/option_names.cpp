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

const std::vector<std::string>& NotationList(int radix) {
    static const std::vector<std::string> binary{"%01010101", "01010101b", "0b01010101"};
    static const std::vector<std::string> hexadecimal{"$FF", "0FFh", "0xFF"};
    static const std::vector<std::string> decimal{"123"};
    static const std::vector<std::string> none;
    switch (radix) {
        case kRadixBinary: return binary;
        case kRadixHexadecimal: return hexadecimal;
        case kRadixDecimal: return decimal;
        default: return none;
    }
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
