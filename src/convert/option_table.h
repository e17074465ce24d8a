#pragma once
// The one option table: every conversion option's name, its values in words,
// its help and what it sets in the typed options; the presets, and the rules
// between options. A front end that reads options as words goes through it.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "convert_options.h"

namespace bitloom {

// The options being set, and which were given and which the preset gave.
struct OptionState {
    ConvertOptions options;
    std::set<std::string> given;     // "--name" of every option set (by the arguments, or a window)
    std::vector<std::string> order;  // the same in the order set, a repeated option as often as set
    std::set<std::string> preset;    // "--name" of every option the preset gave
    std::string target;              // --target: the preset that fills what was not set
    std::map<std::string, std::string> written;  // values set as text (SetOptionText), as written
    // Records the option "--name" as set; its value goes into options.
    void Give(const std::string& name) {
        given.insert(name);
        order.push_back(name);
    }
};

// Applies one option's value (choice: its index among the option's values,
// -1 when it has none); returns an error, or "" when the value is taken.
using Apply = std::function<std::string(OptionState& state, const std::string& value, int choice)>;

// One option: its spelling, its values and what it sets.
struct OptionSpec {
    const char* name;          // the long name, without "--"
    char shortName;            // 0: none
    const char* valueName;     // nullptr: takes no value; else shown in the usage (unless choices)
    std::vector<std::string> choices;  // the accepted values; empty: any (checked by apply)
    const char* help;          // the usage text; "\n" starts an indented line
    Apply apply;
};

// Every option, in the order --help lists them.
const std::vector<OptionSpec>& OptionTable();
// The option of that long name (without "--"), or nullptr.
const OptionSpec* FindOption(std::string_view longName);
// Checks the value against the option's values and applies it; an error
// naming the option and the accepted values, or "" when taken.
std::string ApplyOptionValue(OptionState& state, const OptionSpec& spec, const std::string& value);
// Sets the option name (without "--") from its value as the user wrote it,
// as Give and ApplyOptionValue do: for values that are text (characters, a
// label, a file).
std::string SetOptionText(OptionState& state, std::string_view name, const std::string& value);
// Once every given option is applied: the preset fills what was not given,
// then the rules between options are checked; an error, or "".
std::string FinishOptions(OptionState& state);

}  // namespace bitloom
