#pragma once
// The one rule by which every typed number is read: the leading number of the
// text (blanks, tabs and line feeds ignored anywhere), 0 when there is none.
// Accepts sign, digits, one '.', an E/D exponent, or &H hex / &O octal.
// The result is always finite (overflow saturates at +-DBL_MAX).
#include <optional>
#include <string>
#include <string_view>

namespace bitloom {

double ReadNumber(std::string_view text);

// The decimal text of a number as the wrap field is rewritten: no plus sign,
// no point for whole numbers, "0.5" rather than ".5".
std::string NumberToText(double value);

// What the wrap field shows once its typed text is applied: the number read
// from it, in NumberToText's form ("007" -> "7", ".5" -> "0.5", "abc" -> "0").
std::string WrapFieldText(std::string_view typed);

// A strict whole number, as option values are read: the whole text plain
// decimal digits (a leading '-' allowed), within [low, high]; nothing otherwise.
std::optional<int> WholeIn(std::string_view text, int low, int high);

}  // namespace bitloom
