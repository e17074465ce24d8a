#include "numeric_reading.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace bitloom {
namespace {

bool IsSkipped(char c) { return c == ' ' || c == '\t' || c == '\n'; }

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

// The C library's decimal point in the locale in force ("." unless a program
// set LC_NUMERIC, as a Qt program does for the user's).
std::string DecimalPoint() {
    const char* point = std::localeconv()->decimal_point;
    return point && *point ? point : ".";
}

// A canonical decimal ("12.5", "3e-7") read correctly rounded, whatever the
// locale; out of range where the value is too large or too small for a
// double (a result of 0 or infinity from nonzero digits). strtod rather than
// from_chars: not every C++ library has the floating-point from_chars.
double ReadCanonical(std::string canon, bool& outOfRange) {
    if (const std::string point = DecimalPoint(); point != ".")
        if (const size_t at = canon.find('.'); at != std::string::npos) canon.replace(at, 1, point);
    errno = 0;
    const double value = std::strtod(canon.c_str(), nullptr);
    outOfRange = errno == ERANGE && (value == 0.0 || std::isinf(value));
    return value;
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

    // Collect the longest prefix of the decimal form into a canonical string,
    // read whatever the locale (a Qt program runs with the user's LC_NUMERIC).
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
    bool outOfRange = false;
    double value = ReadCanonical(canon, outOfRange);
    // Too large or too small: decide by the exponent's sign.
    if (outOfRange) value = canon.find("e-") != std::string::npos ? 0.0 : HUGE_VAL;
    value = Saturate(value);
    return negative ? -value : value;
}

std::string NumberToText(double value) {
    if (value == 0.0) return "0";
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return std::to_string(static_cast<long long>(value));
    // As to_chars' general form at 15 digits: printf's %.15G, its point made "."
    // whatever the locale, infinity and NaN in lower case.
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buf[64];
    const int length = std::snprintf(buf, sizeof buf, "%.15G", value);
    std::string text(buf, static_cast<size_t>(std::max(length, 0)));
    if (const std::string point = DecimalPoint(); point != ".")
        if (const size_t at = text.find(point); at != std::string::npos) text.replace(at, point.size(), ".");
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
