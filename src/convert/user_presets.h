#pragma once
// The user's own presets: a custom choice of the Target window saved under a
// name. A preset file holds the choice as the window remembers it, one
// "key=value" a line ('#' starts a comment line), in a folder beside the
// user's settings; the converter takes one by name (--preset NAME) or by
// file (--preset-file FILE) and fills from it what its arguments leave.
#include <string>
#include <string_view>
#include <vector>

#include "option_table.h"
#include "result.h"
#include "target_choice.h"

namespace bitloom {

// The most bytes a preset file may hold: what the window writes is under 1 KB.
inline constexpr size_t kMaxPresetFileBytes = 64 * 1024;

// The folder of the user's presets: "Bitloom/presets" in the folder the
// user's settings live in ($XDG_CONFIG_HOME, else $HOME/.config); empty when
// neither is set. Either argument may be null or empty.
std::string UserPresetFolder(const char* xdgConfigHome, const char* home);
// A name that is a file name everywhere and a word in a shell: 1 to 40
// letters, digits, '-', '_' and '.', not beginning with '-' or '.'.
bool IsUsablePresetName(std::string_view name);
// The file of the preset name in folder.
std::string UserPresetPath(const std::string& folder, std::string_view name);
// The names of the preset files in a folder's listing (file names), sorted.
std::vector<std::string> UserPresetNames(const std::vector<std::string>& fileNames);

// A choice as a preset file's text (made custom), and back; the error says
// what is not a preset.
std::string PresetFileText(const TargetChoice& choice);
Result<TargetChoice> ReadPresetText(std::string_view text);

// Fills state with the preset's options that the arguments did not give, as
// if given; an error, or "".
std::string ApplyUserPreset(OptionState& state, const TargetChoice& preset);

// The command line of a choice that is the user's preset (userPreset set):
// "--preset NAME", then the options of the choice with the main window's
// that the preset does not give alike, then the picture. The converter,
// given it, writes the choice's text. Where the preset would give an option
// that the choice has not, every option is spelt out instead.
std::string UserPresetCommandLine(const TargetChoice& choice, const OutputOptions& main,
                                  const std::string& picture = "PICTURE");

}  // namespace bitloom
