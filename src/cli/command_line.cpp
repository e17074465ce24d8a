#include "command_line.h"

#include <getopt.h>

#include <cstdlib>

#include "file_io.h"
#include "one_line.h"
#include "option_table.h"
#include "user_presets.h"

namespace bitloom {
namespace {

// --preset NAME or --preset-file FILE read, and what the arguments leave
// filled from it; an error, or "".
std::string ReadUserPreset(OptionState& state) {
    const ConvertOptions& options = state.options;
    if (options.presetName.empty() && options.presetFile.empty()) return {};
    if (!options.presetName.empty() && !options.presetFile.empty())
        return "--preset-file: not with --preset (one preset at a time)";
    std::string path = options.presetFile, named = "--preset-file";
    if (!options.presetName.empty()) {
        const std::string folder = UserPresetFolder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
        if (folder.empty()) return "--preset: no folder of presets (neither XDG_CONFIG_HOME nor HOME is set)";
        path = UserPresetPath(folder, options.presetName);
        named = "--preset " + options.presetName;
    }
    InputBytes file;
    if (const Result<Done> opened = file.Open(path); !opened) return named + ": " + path + ": " + opened.error().message;
    if (file.View().size() > kMaxPresetFileBytes)
        return named + ": " + path + ": larger than " + std::to_string(kMaxPresetFileBytes >> 10) + " KB, not a preset";
    const Result<TargetChoice> preset = ReadPresetText(file.View());
    (void)file.Release();
    if (!preset) return named + ": " + path + ": " + preset.error().message;
    return ApplyUserPreset(state, *preset);
}

// The arguments in the library's form: each option once, from the table.
struct GetoptTable {
    std::vector<option> longOptions;
    std::string shortOptions;
};

const GetoptTable& Getopt() {
    static const GetoptTable table = [] {
        GetoptTable t;
        // "-": non-options come back in order as code 1; ":": a missing value is ':'.
        t.shortOptions = "-:";
        const auto& specs = OptionTable();
        for (size_t i = 0; i < specs.size(); ++i) {
            const int argument = specs[i].valueName ? required_argument : no_argument;
            t.longOptions.push_back({specs[i].name, argument, nullptr, 256 + static_cast<int>(i)});
            if (specs[i].shortName) {
                t.shortOptions += specs[i].shortName;
                if (specs[i].valueName) t.shortOptions += ':';
            }
        }
        t.longOptions.push_back({nullptr, 0, nullptr, 0});
        return t;
    }();
    return table;
}

std::string Parse(const std::vector<std::string>& args, ConvertOptions& result) {
    OptionState state;
    ConvertOptions& options = state.options;
    std::vector<std::string> words{"bitloom-convert"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());
    const GetoptTable& table = Getopt();
    const auto& specs = OptionTable();

    optind = 0;  // a fresh scan (glibc re-initialises on 0)
    opterr = 0;
    for (;;) {
        const int before = optind == 0 ? 1 : optind;
        const int code = getopt_long(argc, argv.data(), table.shortOptions.c_str(), table.longOptions.data(), nullptr);
        if (code == -1) break;
        // The word the library read: an option with its value inline or in the next word.
        const std::string word = before < argc ? words[static_cast<size_t>(before)] : std::string();
        const std::string spelled = word.substr(0, word.find('='));
        if (code == 1) {
            options.inputs.push_back(optarg);
            continue;
        }
        if (code == ':') return spelled + ": needs a value";
        if (code == '?') {
            const bool isLong = word.rfind("--", 0) == 0;
            if (isLong && optopt != 0 && word.find('=') != std::string::npos) return spelled + ": takes no value";
            return spelled + ": unknown option (see --help)";
        }
        const OptionSpec* spec = nullptr;
        if (code >= 256) {
            spec = &specs[static_cast<size_t>(code - 256)];
            // The library takes unambiguous abbreviations; only whole names are options here.
            if (spelled != "--" + std::string(spec->name)) return spelled + ": unknown option (see --help)";
        } else {
            for (const OptionSpec& s : specs)
                if (s.shortName == code) spec = &s;
        }
        if (!spec) return spelled + ": unknown option (see --help)";
        if (spec->shortName == 'o' && *optarg == '\0') return spelled + ": needs a file name";
        state.Give("--" + std::string(spec->name));
        if (const std::string error = ApplyOptionValue(state, *spec, spec->valueName ? optarg : ""); !error.empty())
            return error;
    }
    for (int i = optind; i < argc; ++i) options.inputs.push_back(words[static_cast<size_t>(i)]);
    if (const std::string error = ReadUserPreset(state); !error.empty()) return error;

    if (const std::string error = FinishOptions(state); !error.empty()) return error;
    result = options;
    return {};
}

}  // namespace

ParseOutcome ParseConvertOptions(const std::vector<std::string>& commandLine) {
    ParseOutcome outcome;
    ConvertOptions options;
    outcome.error = Parse(commandLine, options);
    if (outcome.error.empty()) {
        outcome.options = std::move(options);
        return outcome;
    }
    // The message quotes what was typed: it stays one printable line.
    outcome.error = OneLine(outcome.error);
    return outcome;
}

}  // namespace bitloom
