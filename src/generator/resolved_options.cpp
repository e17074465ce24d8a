#include "resolved_options.h"

#include "numeric_reading.h"

namespace bitloom {

std::string ExpandRowPrefix(std::string_view prefix) {
    std::string out;
    out.reserve(prefix.size());
    for (std::size_t i = 0; i < prefix.size();) {
        if (prefix.compare(i, 3, "<t>") == 0) {
            out.push_back('\t');
            i += 3;
        } else {
            out.push_back(prefix[i++]);
        }
    }
    return out;
}

Radix ResolveRadix(int radix) {
    switch (radix) {
        case 0: return Radix::Binary;
        case 1: return Radix::Hexadecimal;
        case 2: return Radix::Decimal;
        default: return Radix::None;
    }
}

Notation ResolveNotation(int radix, int notation) {
    switch (ResolveRadix(radix)) {
        case Radix::Binary:
            if (notation == 0) return Notation::PercentBinary;
            if (notation == 1) return Notation::SuffixBinary;
            if (notation == 2) return Notation::PrefixBinary;
            return Notation::BareBinary;
        case Radix::Hexadecimal:
            if (notation == 0) return Notation::DollarHex;
            if (notation == 1) return Notation::SuffixHex;
            if (notation == 2) return Notation::PrefixHex;
            return Notation::BareHex;
        case Radix::Decimal:
            return Notation::Decimal;
        case Radix::None:
            break;
    }
    return Notation::None;
}

ResolvedOptions ResolveOptions(const OutputOptions& options) {
    ResolvedOptions r;
    r.size = FixClipsTexts(options.widthText, options.heightText);
    r.inversion = options.invert == 0 ? Inversion::None : Inversion::Inverted;
    r.padding = options.padding == 0 ? Padding::White : Padding::Black;
    r.byteOrder = options.byteOrder == 0 ? ByteOrder::Horizontal : ByteOrder::Vertical;
    r.compression = options.rle == 1 ? Compression::Rle : Compression::None;
    r.radix = ResolveRadix(options.radix);
    r.notation = ResolveNotation(options.radix, options.notation);
    r.rowPrefix = ExpandRowPrefix(options.rowPrefix);
    r.wrap = ReadNumber(options.wrapText);
    return r;
}

}  // namespace bitloom
