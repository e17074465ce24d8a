#pragma once
// The rules between options that the converter checks and the windows
// follow: which notation and compression a text format can be written in, and
// where the Target window's choice and the main window's options overlap,
// each window's change carried into the other.
#include <string>

#include "output_options.h"
#include "target_choice.h"

namespace bitloom {

// Why the text format cannot be written in that notation or compression, in
// the options' words (as the converter refuses it); empty when it can.
std::string TextFormatRefusal(TextFormat format, Notation notation, Compression compression);

// The overlap rule, after the main window's options changed (by the user):
// the byte order list sets horizontal or vertical packing (an empty list
// keeps pages); a value the chosen target names but no longer holds makes
// the choice "Custom (from ...)"; a notation the text format cannot take
// returns the format to a listing (TextFormatRefusal says which).
void FollowMainWindow(TargetChoice& choice, const OutputOptions& main);
// After the layout changed in the Target window: the main window shows the
// same byte order (no entry for pages), and the notation, compression and
// row prefix the format needs. Returns true when main changed.
bool ApplyToMainWindow(const TargetChoice& choice, OutputOptions& main);

}  // namespace bitloom
