#include "listing_read.h"

#include <unordered_map>

#include "element_text.h"

namespace bitloom {

std::string QuoteExcerpt(std::string_view text) {
    constexpr size_t kLongest = 32;
    std::string out;
    for (size_t i = 0; i < text.size() && i < kLongest; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20 || c >= 0x7F || c == '\\') {
            static const char kHex[] = "0123456789ABCDEF";
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    if (text.size() > kLongest) out += "...";
    return out;
}

namespace {

// What did not parse, on which line (counted from 1), quoted.
Error LineError(int line, std::string_view text, const char* reason) {
    return Error{"line " + std::to_string(line) + ": '" + QuoteExcerpt(text) + "': " + reason};
}

}  // namespace

Result<ByteString> ParseListing(std::string_view text, const ResolvedOptions& options) {
    return ParseDataLines(text, options.notation, options.rowPrefix, {});
}

Result<ByteString> ParseDataLines(std::string_view text, Notation notation, std::string_view prefix,
                                  const DataLineRules& rules) {
    std::unordered_map<std::string, uint8_t> values;
    for (int v = 0; v < 256; ++v) {
        std::string element = ByteToText(static_cast<int16_t>(v), notation);
        if (element.empty() || !values.emplace(element, static_cast<uint8_t>(v)).second)
            return Error{"the radix and notation do not give every byte its own text"};
    }
    ByteString bytes;
    int lineNumber = 0;
    size_t start = 0;
    while (start < text.size()) {
        ++lineNumber;
        size_t end = text.find('\n', start);
        const bool lastLine = end == std::string_view::npos;
        std::string_view line = text.substr(start, lastLine ? std::string_view::npos : end - start);
        start = lastLine ? text.size() : end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || (rules.isOtherLine && rules.isOtherLine(line))) continue;
        if (line.substr(0, prefix.size()) != prefix)
            return LineError(lineNumber, line, "the line does not begin with the row prefix");
        line.remove_prefix(prefix.size());
        // A listing laid out at another size may end on a ","; a C array's every line does.
        if (rules.commaAfterEach) {
            if (line.empty() || line.back() != ',')
                return LineError(lineNumber, line, "the line does not end with \",\"");
            line.remove_suffix(1);
        } else if (start >= text.size() && !line.empty() && line.back() == ',') {
            line.remove_suffix(1);
        }
        size_t pos = 0;
        while (true) {
            const size_t comma = line.find(',', pos);
            const std::string_view element = line.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
            const auto found = values.find(std::string(element));
            if (found == values.end())
                return LineError(lineNumber, element, "not a value in the chosen notation");
            bytes.push_back(found->second);
            if (comma == std::string_view::npos) break;
            pos = comma + 1;
        }
    }
    return bytes;
}

}  // namespace bitloom
