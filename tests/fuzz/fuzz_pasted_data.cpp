// Pasted sprite data (any text from the clipboard) read back to bytes never
// faults, keeps every value a byte and takes no more bytes than characters;
// the bytes it gives are read under every target's layout. And a listing of
// random bytes in any notation the window writes reads back to those bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "element_text.h"
#include "fuzz_input.h"
#include "pasted_data.h"
#include "target_choice.h"

using namespace bitloom;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto pasted = ReadPastedData(text)) {
        if (pasted->bytes.empty() || pasted->bytes.size() > size) std::abort();
        if (pasted->format != "listing" && pasted->format != "C array" && pasted->format != "XBM" &&
            pasted->format != "hex dump")
            std::abort();
        if (pasted->width < 0 || pasted->width > 999 || pasted->height < 0 || pasted->height > 999) std::abort();
        const int width = 1 + data[0] % 40, height = 1 + data[size - 1] % 40;
        for (const TargetEntry& target : Targets()) {
            const BitImage bits = ReadUnderLayout(pasted->bytes, width, height, target, 7, 5);
            if (bits.width != 7 || bits.height != 5) std::abort();
        }
    }

    // The same bytes as a listing the window writes, in one notation with one row prefix.
    FuzzInput in{data, size};
    static const Notation kNotations[] = {Notation::PercentBinary, Notation::SuffixBinary, Notation::PrefixBinary,
                                          Notation::DollarHex,     Notation::SuffixHex,    Notation::PrefixHex,
                                          Notation::Decimal};
    static const char* const kPrefixes[] = {"\t.db\t", "\t.byte\t", "\tdc.b\t", "    "};
    const Notation notation = kNotations[in.Next() % 7];
    const std::string prefix = kPrefixes[in.Next() % 4];
    const int wrap = 1 + in.Next() % 12;
    ByteString bytes;
    std::string listing;
    while (in.pos < in.size) {
        std::string line = prefix;
        for (int i = 0; i < wrap && in.pos < in.size; ++i) {
            bytes.push_back(in.Next());
            line += (i ? "," : "") + ByteToText(bytes.back(), notation);
        }
        listing += line + "\r\n";
    }
    const auto back = ReadPastedData(listing);
    if (bytes.empty() ? back.has_value() : (!back || back->bytes != bytes || back->format != "listing")) std::abort();
    return 0;
}
