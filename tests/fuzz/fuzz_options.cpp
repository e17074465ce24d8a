// Any command line: the parser either gives options that every later stage
// accepts, or one line that names the problem.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "command_line.h"
#include "convert_options.h"

using namespace bitloom;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Arguments are separated by NUL bytes.
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size && args.size() < 64; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back() += static_cast<char>(data[i]);
    }
    const ParseOutcome parsed = ParseConvertOptions(args);
    if (!parsed.options) {
        if (parsed.error.empty() || parsed.error.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    const ConvertOptions& options = *parsed.options;
    if (options.help || options.version) return 0;
    if (options.inputs.empty() && options.font.path.empty()) std::abort();  // a font is converted in place of pictures
    const LayoutOptions& target = options.Layout();
    if (target.align < 1 || target.align > 4096 || (target.Cells() && (target.cellWidth < 1 || target.cellHeight < 1)))
        std::abort();
    if (!IsEquateFormat(target.equate)) std::abort();
    for (const std::string& input : options.inputs)
        if (!options.NameOf(input).empty() && !IsIdentifier(options.NameOf(input))) std::abort();
    return 0;
}
