/*
 * Saves a target choice as preset text and reads it back, works out where presets lie and what
 * they are called, and joins a preset with command-line options. PresetOptions is the common
 * ground of the last part: it expresses a preset as pairs of option and value. ApplyUserPreset
 * fills in the pairs that the arguments left out, and UserPresetCommandLine drops the pairs that
 * the preset will fill in, so the two must keep using the same list.
 */
#include "user_presets.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "choice_options.h"
#include "command_words.h"
#include "option_rules.h"

namespace bitloom {
namespace {

constexpr std::string_view kExtension = ".preset";
constexpr size_t kMaxNameLength = 40;

// The options of words (no program name, no inputs): each "--name" with its value, if it takes one.
std::vector<std::pair<std::string, std::string>> Options(const std::vector<std::string>& words) {
    std::vector<std::pair<std::string, std::string>> options;
    for (size_t i = 0; i < words.size(); ++i) {
        const OptionSpec* spec = words[i].rfind("--", 0) == 0 ? FindOption(std::string_view(words[i]).substr(2)) : nullptr;
        if (!spec) continue;
        // Taking the value moves i past it, so a value that itself begins with "--" is not read as
        // an option.
        std::string value = spec->valueName && i + 1 < words.size() ? words[++i] : std::string();
        // Once a value is taken, i stands on it and the option's name is one word back.
        options.emplace_back(words[i - (spec->valueName ? 1 : 0)], std::move(value));
    }
    return options;
}

// The options a preset gives, as the window would give them with the main
// window's options the preset's layout needs.
std::vector<std::pair<std::string, std::string>> PresetOptions(const TargetChoice& preset) {
    // Starts from default window options, so the result depends on the preset alone and not on
    // what the main window shows at the time.
    OutputOptions main;
    ApplyToMainWindow(preset, main);
    OptionState state;
    SetChoiceOptions(state, preset, main, ChoicePart::Layout);
    std::vector<std::string> words = CommandLineWords(state);
    words.erase(words.begin());  // the program's name
    return Options(words);
}

}  // namespace

std::string UserPresetFolder(const char* xdgConfigHome, const char* home) {
    // As the settings' own folder is found: an XDG folder must be absolute to count.
    if (xdgConfigHome && xdgConfigHome[0] == '/') return std::string(xdgConfigHome) + "/Bitloom/presets";
    // With home "/home/u" this gives "/home/u/.config/Bitloom/presets"; a relative XDG value also
    // ends up here.
    if (home && home[0]) return std::string(home) + "/.config/Bitloom/presets";
    return {};
}

bool IsUsablePresetName(std::string_view name) {
    // A leading '-' would read as an option after --preset, and refusing a leading '.' rules out
    // "." and "..".
    if (name.empty() || name.size() > kMaxNameLength || name[0] == '-' || name[0] == '.') return false;
    // A slash is not accepted, so the name stays a single part of the path that UserPresetPath
    // builds. The cast is needed because isalnum is undefined for negative char values.
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
    });
}

std::string UserPresetPath(const std::string& folder, std::string_view name) {
    return folder + "/" + std::string(name) + std::string(kExtension);
}

std::vector<std::string> UserPresetNames(const std::vector<std::string>& fileNames) {
    std::vector<std::string> names;
    for (const std::string& file : fileNames) {
        // A file called just ".preset" has no name left and is skipped; the size test also keeps
        // the subtraction after it from wrapping.
        if (file.size() <= kExtension.size() || file.compare(file.size() - kExtension.size(), kExtension.size(), kExtension) != 0)
            continue;
        std::string name = file.substr(0, file.size() - kExtension.size());
        if (IsUsablePresetName(name)) names.push_back(std::move(name));
    }
    // Sorted by character value, so "Zed" comes before "alpha".
    std::sort(names.begin(), names.end());
    return names;
}

std::string PresetFileText(const TargetChoice& choice) {
    // Works on a copy: the file must describe the settings themselves, not point to a saved preset
    // by name.
    TargetChoice custom = choice;
    custom.custom = true;
    custom.userPreset.clear();
    std::string text = "# A Bitloom preset: the Target window's custom settings, one a line\n";
    for (const auto& [key, value] : StoreChoice(custom)) text += key + "=" + value + "\n";
    return text;
}

Result<TargetChoice> ReadPresetText(std::string_view text) {
    StoredChoice stored;
    size_t lineNumber = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Blank and comment lines count too, so the number in an error matches what an editor
        // shows.
        ++lineNumber;
        // Accepts files with Windows line ends.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line[0] == '#') continue;
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos || equals == 0)
            return Error{"line " + std::to_string(lineNumber) + " is not key=value"};
        // Splits at the first '=', so a value may contain more of them. Spaces are kept, which
        // makes "target =x" a key other than "target", and a repeated key takes its last value.
        stored[std::string(line.substr(0, equals))] = std::string(line.substr(equals + 1));
    }
    const auto target = stored.find("target");
    if (target == stored.end() || TargetIndex(target->second) < 0)
        return Error{"names no target the converter knows (target=...)"};
    return RestoreChoice(stored);
}

std::string ApplyUserPreset(OptionState& state, const TargetChoice& preset) {
    for (const auto& [name, value] : PresetOptions(preset)) {
        // What the user typed wins over the preset.
        if (state.given.count(name)) continue;
        state.Give(name);
        // The lookup finds a spec, since PresetOptions only returns names that FindOption knew. On
        // an error the options applied before it stay in state.
        if (const std::string error = ApplyOptionValue(state, *FindOption(std::string_view(name).substr(2)), value);
            !error.empty())
            return error;
    }
    return {};
}

std::string UserPresetCommandLine(const TargetChoice& choice, const OutputOptions& main, const std::string& picture) {
    OptionState state = ChoiceOptions(choice, main, picture);
    // The pictures are set aside so that the words made from state hold options only; the clear is
    // needed because a moved-from vector has no specified content.
    const std::vector<std::string> inputs = std::move(state.options.inputs);
    state.options.inputs.clear();
    std::vector<std::string> words = CommandLineWords(state);
    words.erase(words.begin());
    const auto own = Options(words);
    const auto preset = PresetOptions(choice);
    const auto named = [&own](const std::string& name) {
        return std::any_of(own.begin(), own.end(), [&name](const auto& option) { return option.first == name; });
    };
    // --preset would bring in an option that this choice lacks, and leaving it off the line would
    // not stop that, so the full command is written with the pictures put back.
    for (const auto& option : preset)
        if (!named(option.first)) {
            state.options.inputs = inputs;
            return CommandLineText(state);
        }
    std::string text = "bitloom-convert --preset " + ShellQuote(choice.userPreset);
    for (const auto& option : own) {
        // Left out only if name and value both match. Where the preset has 8 and the choice 16,
        // the option is written with 16, which ApplyUserPreset then leaves alone.
        if (std::find(preset.begin(), preset.end(), option) != preset.end()) continue;
        text += " " + option.first;
        // Goes by whether the option takes a value, not by whether the text is empty, so an empty
        // value is still written.
        if (FindOption(std::string_view(option.first).substr(2))->valueName) text += " " + ShellQuote(option.second);
    }
    bool dashed = false;
    // Quoting does not help with a picture named "-ship.png", as the shell removes the quotes; one
    // "--" before the first picture ends the options for all of them.
    for (const std::string& input : inputs) dashed = dashed || (!input.empty() && input[0] == '-');
    if (dashed) text += " --";
    for (const std::string& input : inputs) text += " " + ShellQuote(input);
    return text;
}

}  // namespace bitloom
