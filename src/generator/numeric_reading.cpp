#include "numeric_reading.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace bitloom {
namespace {

bool IsSkipped(char c) { return c == ' ' || c == '\t' || c == '\n'; }

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

double Saturate(double v) {
    if (std::isnan(v)) return 0.0;
    if (v > DBL_MAX) return DBL_MAX;
    if (v < -DBL_MAX) return -DBL_MAX;
    return v;
}

double ReadRadix(const std::string& s, size_t pos, int radix) {
    double value = 0.0;
    for (; pos < s.size() && DigitValue(s[pos]) < radix; ++pos)
        value = value * radix + DigitValue(s[pos]);
    return Saturate(value);
}

}  // namespace

double ReadNumber(std::string_view text) {
    std::string s;
    s.reserve(text.size());
    for (char c : text)
        if (!IsSkipped(c)) s.push_back(c);

    if (s.size() >= 2 && s[0] == '&') {
        if (s[1] == 'H' || s[1] == 'h') return ReadRadix(s, 2, 16);
        if (s[1] == 'O' || s[1] == 'o') return ReadRadix(s, 2, 8);
        return 0.0;
    }

    // Collect the longest prefix of the decimal form into a canonical string
    // for from_chars, which is locale-independent (a Qt program runs with the
    // user's LC_NUMERIC, so strtod would misread the point).
    size_t pos = 0;
    bool negative = false;
    if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) negative = s[pos++] == '-';
    std::string canon;
    bool sawDigit = false;
    bool sawPoint = false;
    for (; pos < s.size(); ++pos) {
        char c = s[pos];
        if (c >= '0' && c <= '9') {
            canon.push_back(c);
            sawDigit = true;
        } else if (c == '.' && !sawPoint) {
            canon.push_back(c);
            sawPoint = true;
        } else {
            break;
        }
    }
    if (!sawDigit) return 0.0;
    if (pos < s.size() && (s[pos] == 'e' || s[pos] == 'E' || s[pos] == 'd' || s[pos] == 'D')) {
        size_t p = pos + 1;
        std::string exponent = "e";
        if (p < s.size() && (s[p] == '+' || s[p] == '-')) exponent.push_back(s[p++]);
        size_t digitsStart = p;
        while (p < s.size() && s[p] >= '0' && s[p] <= '9') exponent.push_back(s[p++]);
        if (p > digitsStart) canon += exponent;
    }
    if (canon.front() == '.') canon.insert(canon.begin(), '0');
    double value = 0.0;
    auto [end, ec] = std::from_chars(canon.data(), canon.data() + canon.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Too large or too small: decide by the exponent's sign.
        value = canon.find("e-") != std::string::npos ? 0.0 : HUGE_VAL;
    }
    (void)end;
    value = Saturate(value);
    return negative ? -value : value;
}

std::string NumberToText(double value) {
    if (value == 0.0) return "0";
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return std::to_string(static_cast<long long>(value));
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    (void)ec;
    std::string text(buf, end);
    for (char& c : text)
        if (c == 'e') c = 'E';
    return text;
}

std::string WrapFieldText(std::string_view typed) { return NumberToText(ReadNumber(typed)); }

std::optional<int> WholeIn(std::string_view text, int low, int high) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

}  // namespace bitloom
