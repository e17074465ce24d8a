#pragma once
// The rules where the Target window's choice and the main window's options
// overlap: each window's change carried into the other.
#include "output_options.h"
#include "target_choice.h"

namespace bitloom {

// The overlap rule, after the main window's options changed (by the user):
// the byte order list sets horizontal or vertical packing (an empty list
// keeps pages); a value the chosen target names but no longer holds makes
// the choice "Custom (from ...)"; a notation the text format cannot take
// returns the format to a listing.
void FollowMainWindow(TargetChoice& choice, const OutputOptions& main);
// After the layout changed in the Target window: the main window shows the
// same byte order (no entry for pages), and the notation and row prefix the
// format needs. Returns true when main changed.
bool ApplyToMainWindow(const TargetChoice& choice, OutputOptions& main);

}  // namespace bitloom
