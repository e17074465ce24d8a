#pragma once
// The Target window's choice with the main window's options as the typed
// options of a conversion, set as the converter's arguments would set them:
// a preset's name where the choice is one, every other option spelt out.
#include <string>

#include "option_table.h"
#include "output_options.h"
#include "target_choice.h"

namespace bitloom {

// What of the choice goes into the options: all of it, for the picture
// given; or the layout alone, for a font (no size, label or picture).
enum class ChoicePart { Picture, Layout };

// Sets the options of the choice into state, after what it holds.
void SetChoiceOptions(OptionState& state, const TargetChoice& choice, const OutputOptions& main,
                      ChoicePart part = ChoicePart::Picture, const std::string& picture = "PICTURE");
// The options of the choice for the picture, in the order the command line gives them.
OptionState ChoiceOptions(const TargetChoice& choice, const OutputOptions& main, const std::string& picture = "PICTURE");
// Why the converter refuses the choice (one line, in its options' words), or empty.
std::string ChoiceRefusal(const TargetChoice& choice, const OutputOptions& main);
// The converter's command line that writes the same text as the choice, as one line for a shell.
std::string ChoiceCommandLine(const TargetChoice& choice, const OutputOptions& main);

}  // namespace bitloom
