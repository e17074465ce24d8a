#include "pasted_data.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <vector>

#include "listing_read.h"

namespace bitloom {
namespace {

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// The text without its comments (/* */, //, and ; to the line's end), each comment a blank.
std::string WithoutComments(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "/*") == 0) {
            const size_t end = text.find("*/", i + 2);
            // Its line ends stay, so that line numbers keep counting.
            const std::string_view inside = text.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
            out += ' ';
            out.append(static_cast<size_t>(std::count(inside.begin(), inside.end(), '\n')), '\n');
            if (end == std::string_view::npos) break;
            i = end + 1;
        } else if (text.compare(i, 2, "//") == 0 || text[i] == ';') {
            const size_t end = text.find('\n', i);
            if (end == std::string_view::npos) break;
            out += ' ';
            i = end - 1;
        } else {
            out += text[i];
        }
    }
    return out;
}

struct Token {
    std::string_view text;
    int line;
};

// The words of a text, split at commas and blanks, with their line numbers.
std::vector<Token> Words(std::string_view text, int firstLine) {
    std::vector<Token> words;
    int line = firstLine;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '\n') ++line;
        if (text[i] == ',' || IsSpace(text[i])) {
            ++i;
            continue;
        }
        const size_t start = i;
        while (i < text.size() && text[i] != ',' && !IsSpace(text[i])) ++i;
        words.push_back({text.substr(start, i - start), line});
    }
    return words;
}

// A value in any of the window's notations and C's (hex in either case);
// bare is the radix of a value with neither prefix nor suffix. nullopt with
// why: not a number, or over 255.
std::optional<unsigned> ReadValue(std::string_view t, int bare, std::string& why) {
    int base = bare;
    auto strip = [&](size_t front, size_t back, int b) {
        t = t.substr(front, t.size() - front - back);
        base = b;
    };
    why = "not a number";
    if (t.empty()) return std::nullopt;
    if (t[0] == '$') strip(1, 0, 16);
    else if (t[0] == '%') strip(1, 0, 2);
    else if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) strip(2, 0, 16);
    // Before 0b: the suffix form of $B0 to $BF begins with it too (0B0h).
    else if (t.back() == 'h' || t.back() == 'H') strip(0, 1, 16);
    else if (bare != 16 && t.size() > 2 && t[0] == '0' && (t[1] == 'b' || t[1] == 'B')) strip(2, 0, 2);
    else if (bare != 16 && t.size() > 1 && (t.back() == 'b' || t.back() == 'B')) strip(0, 1, 2);
    if (t.empty()) return std::nullopt;
    unsigned long long value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value, base);
    if (ec == std::errc::result_out_of_range || (ec == std::errc() && end == t.data() + t.size() && value > 255)) {
        why = "over 255";
        return std::nullopt;
    }
    if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
    return static_cast<unsigned>(value);
}

// A word that names rather than counts: a directive (.db, dc.b, DEFB) or a label.
bool IsWordOfName(std::string_view word) {
    return !word.empty() && (IsLetter(word[0]) || word[0] == '.' || word[0] == '!' || word[0] == '_');
}

// A line that defines a name (an equate or a #define) rather than holding data.
bool IsDefinition(std::string_view line) {
    if (line.find('=') != std::string_view::npos) return true;
    for (const Token& word : Words(line, 0)) {
        const std::string lower = Lower(word.text);
        if (lower == "equ" || lower == ".equ" || lower == "set" || lower == ".set" || lower == "#define" ||
            lower == ".define" || lower == "=")
            return true;
    }
    return false;
}

// Takes a stated width or height from a definition line: a name ending in
// _width or _height (either case) and the line's last whole number.
void ReadStatedSize(std::string_view definition, int& width, int& height) {
    std::string line(definition);
    std::replace(line.begin(), line.end(), '=', ' ');
    std::string name;
    std::optional<long> number;
    for (const Token& word : Words(line, 0)) {
        std::string_view text = word.text;
        while (!text.empty() && (text.back() == ':' || text.back() == '=')) text.remove_suffix(1);
        const std::string lower = Lower(text);
        const auto ends = [&](std::string_view tail) {
            return lower.size() > tail.size() && lower.compare(lower.size() - tail.size(), tail.size(), tail) == 0;
        };
        if (name.empty() && (ends("_width") || ends("_height"))) name = lower;
        long value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec == std::errc() && end == text.data() + text.size()) number = value;
    }
    if (name.empty() || !number || *number < 1 || *number > 999) return;
    (name.back() == 'h' ? width : height) = static_cast<int>(*number);
}

Error CannotRead(const Token& word, const std::string& why) {
    return Error{"cannot read \"" + QuoteExcerpt(word.text) + "\" on line " + std::to_string(word.line) + " (" + why + ")"};
}

// Whole lines of a text, without their CR.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// Bare pairs of hex digits, separated by blanks only: a hex dump. Each
// line's first word of a text of several lines is a directive instead when
// it is the same on every line.
bool IsHexDump(std::string_view text) {
    if (text.find(',') != std::string_view::npos) return false;
    bool letter = false;
    for (const Token& word : Words(text, 1)) {
        if (word.text.size() != 2 || !IsHexDigit(word.text[0]) || !IsHexDigit(word.text[1])) return false;
        letter = letter || IsLetter(word.text[0]) || IsLetter(word.text[1]);
    }
    if (!letter) return false;
    std::optional<std::string_view> first;
    int lines = 0;
    for (std::string_view line : Lines(text)) {
        const std::vector<Token> words = Words(line, 0);
        if (words.empty()) continue;
        ++lines;
        if (!first) first = words.front().text;
        else if (*first != words.front().text) return true;
    }
    return lines < 2 || (!IsLetter((*first)[0]) && !IsLetter((*first)[1]));
}

}  // namespace

Result<PastedData> ReadPastedData(std::string_view original) {
    const std::string text = WithoutComments(original);
    PastedData data;
    std::optional<Token> refused;
    std::string why;
    auto take = [&](const Token& word, int bare) {
        const auto value = ReadValue(word.text, bare, why);
        if (!value) {
            refused = word;
            return false;
        }
        data.bytes.push_back(static_cast<uint8_t>(*value));
        return true;
    };

    const size_t open = text.find('{');
    if (open != std::string::npos) {
        // A C array or an XBM: the values between the first braces; the
        // #defines before them may state the size.
        data.format = text.find("_bits[]") != std::string::npos ? "XBM" : "C array";
        const size_t close = text.find('}', open);
        for (std::string_view line : Lines(std::string_view(text).substr(0, open)))
            if (IsDefinition(line)) ReadStatedSize(line, data.width, data.height);
        const int firstLine = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(open), '\n'));
        const std::string_view inside = std::string_view(text).substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
        for (const Token& word : Words(inside, firstLine))
            if (!take(word, 10)) return CannotRead(*refused, why);
        if (close == std::string::npos) return Error{"the array has no closing brace"};
        data.moreArrays = text.find('{', close) != std::string::npos;
    } else if (IsHexDump(text)) {
        data.format = "hex dump";
        for (const Token& word : Words(text, 1))
            if (!take(word, 16)) return CannotRead(*refused, why);
    } else {
        data.format = "listing";
        int number = 0;
        for (std::string_view line : Lines(text)) {
            ++number;
            if (IsDefinition(line)) {
                ReadStatedSize(line, data.width, data.height);
                continue;
            }
            if (!line.empty() && line.front() == '#') continue;  // a preprocessor line
            bool values = false;
            for (const Token& word : Words(line, number)) {
                // The row prefix and labels before the first value: words that name.
                if (!values && IsWordOfName(word.text)) continue;
                values = true;
                if (!take(word, 10)) return CannotRead(*refused, why);
            }
        }
    }
    if (data.bytes.empty()) return Error{"no listing, C array or XBM data"};
    if (data.width == 0 || data.height == 0) data.width = data.height = 0;
    return data;
}

HeaderSize SizeFromHeader(const ByteString& bytes) {
    if (bytes.size() < 3 || bytes[0] == 0 || bytes[1] == 0) return {};
    const size_t frame = static_cast<size_t>(bytes[0]) * ((bytes[1] + 7) / 8);
    const size_t rest = bytes.size() - 2;
    if (rest % frame != 0) return {};
    return {bytes[0], bytes[1]};
}

PastedShowing ShowPasted(const PastedData& pasted) {
    PastedShowing shown{pasted.width, pasted.height, {}};
    std::string stated = pasted.format == "XBM" ? "as its _width and _height state" : "as its _WIDTH and _HEIGHT state";
    if (shown.width == 0 && pasted.format == "C array") {
        const HeaderSize header = SizeFromHeader(pasted.bytes);
        shown.width = header.width;
        shown.height = header.height;
        stated = "as its first two bytes state";
    }
    shown.text = "Showing: pasted " + pasted.format + ", " + std::to_string(pasted.bytes.size()) + " bytes";
    if (shown.width > 0)
        shown.text += ", " + std::to_string(shown.width) + " x " + std::to_string(shown.height) + " " + stated;
    if (pasted.moreArrays) shown.text += " (the first array)";
    return shown;
}

}  // namespace bitloom
