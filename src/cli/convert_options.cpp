#include "convert_options.h"

#include <functional>
#include <map>

#include "option_names.h"

namespace bitloom {
namespace {

std::string Join(const std::vector<std::string>& values) {
    std::string out;
    for (const auto& v : values) out += (out.empty() ? "" : ", ") + v;
    return out;
}

// Looks a value up in a table of names; the error lists the accepted ones.
bool Choose(const std::string& option, const std::string& value, const std::vector<std::string>& names, int& index,
            std::string& error) {
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == value) {
            index = static_cast<int>(i);
            return true;
        }
    error = option + ": '" + value + "' is not one of: " + Join(names);
    return false;
}

}  // namespace

const char* ConvertUsage() {
    return "Usage: bitloom-convert [options] IMAGE\n"
           "Turns a picture into monochrome sprite data as assembler source lines.\n"
           "\n"
           "  -o, --output FILE          write to FILE instead of standard output\n"
           "  --size WxH                 sprite size, read and clamped like the size fields\n"
           "                             (default: the picture's size limited to 240 x 128)\n"
           "  --invert                   invert the picture (not the padding)\n"
           "  --padding white|black      colour that widens rows to a multiple of 8 (white)\n"
           "  --byte-order horizontal|vertical   (horizontal)\n"
           "  --rle                      run-length compress the bytes\n"
           "  --radix binary|hexadecimal|decimal  radix with its first notation (binary)\n"
           "  --notation SAMPLE          radix and notation by sample:\n"
           "                             %01010101 01010101b 0b01010101 $FF 0FFh 0xFF 123\n"
           "  --prefix TEXT              row prefix, <t> stands for TAB (<t>.db<t>)\n"
           "  --wrap TEXT                maximum elements per line (12)\n"
           "  --format listing|binary    the listing text, or the data bytes themselves\n"
           "  --reverse                  read a listing (or data bytes) made with the same\n"
           "                             options and --size, and write the picture as PNG\n"
           "  -h, --help                 show this help\n"
           "  --version                  show the version\n"
           "IMAGE may be PNG, BMP, GIF, JPEG or PBM/PGM/PPM; - reads standard input.\n";
}

ParseOutcome ParseConvertOptions(const std::vector<std::string>& args) {
    ConvertOptions options;
    options.output.widthText.clear();
    options.output.heightText.clear();
    ParseOutcome outcome;
    std::string& error = outcome.error;
    std::vector<std::string> positional;

    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::string value;
        bool hasInlineValue = false;
        if (arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos) {
            value = arg.substr(arg.find('=') + 1);
            arg = arg.substr(0, arg.find('='));
            hasInlineValue = true;
        }
        auto needValue = [&]() -> bool {
            if (hasInlineValue) return true;
            if (i + 1 >= args.size()) {
                error = arg + ": needs a value";
                return false;
            }
            value = args[++i];
            return true;
        };
        auto noValue = [&]() -> bool {
            if (hasInlineValue) {
                error = arg + ": takes no value";
                return false;
            }
            return true;
        };
        int index = 0;
        if (arg == "-h" || arg == "--help") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "-o" || arg == "--output") {
            if (!needValue()) return outcome;
            if (value.empty()) { error = arg + ": needs a file name"; return outcome; }
            options.outputPath = value;
        } else if (arg == "--size") {
            if (!needValue()) return outcome;
            const size_t x = value.find_first_of("xX");
            if (x == std::string::npos) {
                error = "--size: '" + value + "' is not WxH, for example 16x8";
                return outcome;
            }
            options.output.widthText = value.substr(0, x);
            options.output.heightText = value.substr(x + 1);
            options.sizeGiven = true;
        } else if (arg == "--invert") {
            if (!noValue()) return outcome;
            options.output.invert = 1;
        } else if (arg == "--rle") {
            if (!noValue()) return outcome;
            options.output.rle = 1;
        } else if (arg == "--reverse") {
            if (!noValue()) return outcome;
            options.reverse = true;
        } else if (arg == "--padding") {
            if (!needValue() || !Choose(arg, value, CommandLineValues(PaddingList()), index, error)) return outcome;
            options.output.padding = index;
        } else if (arg == "--byte-order") {
            if (!needValue() || !Choose(arg, value, CommandLineValues(ByteOrderList()), index, error)) return outcome;
            options.output.byteOrder = index;
        } else if (arg == "--radix") {
            if (!needValue() || !Choose(arg, value, CommandLineValues(RadixList()), index, error)) return outcome;
            options.output.radix = index;
            options.output.notation = 0;
        } else if (arg == "--notation") {
            if (!needValue()) return outcome;
            bool found = false;
            std::vector<std::string> samples;
            for (int radix = 0; radix < static_cast<int>(RadixList().size()); ++radix) {
                const auto& entries = NotationList(radix);
                for (size_t n = 0; n < entries.size(); ++n) {
                    samples.push_back(entries[n]);
                    if (entries[n] == value) {
                        options.output.radix = radix;
                        options.output.notation = static_cast<int>(n);
                        found = true;
                    }
                }
            }
            if (!found) {
                error = "--notation: '" + value + "' is not one of: " + Join(samples);
                return outcome;
            }
        } else if (arg == "--prefix") {
            if (!needValue()) return outcome;
            options.output.rowPrefix = value;
        } else if (arg == "--wrap") {
            if (!needValue()) return outcome;
            options.output.wrapText = value;
        } else if (arg == "--format") {
            if (!needValue() || !Choose(arg, value, {"listing", "binary"}, index, error)) return outcome;
            options.format = index == 0 ? OutputFormat::Listing : OutputFormat::Binary;
        } else if (arg == "-" || arg.empty() || arg[0] != '-') {
            positional.push_back(arg);
        } else if (arg == "--") {
            positional.insert(positional.end(), args.begin() + static_cast<long>(i) + 1, args.end());
            break;
        } else {
            error = arg + ": unknown option (see --help)";
            return outcome;
        }
    }
    if (options.help || options.version) {
        outcome.options = options;
        return outcome;
    }
    if (positional.size() != 1) {
        error = positional.empty() ? "IMAGE: no input given (a file name, or - for standard input)"
                                   : "IMAGE: only one input may be given, got " + std::to_string(positional.size());
        return outcome;
    }
    if (options.reverse && !options.sizeGiven) {
        error = "--reverse: needs --size WxH, the sprite size the data was made at";
        return outcome;
    }
    options.input = positional.front();
    outcome.options = options;
    return outcome;
}

}  // namespace bitloom
