// The numeric reading and the size rule on any text: results stay in range,
// agree with a plain reference reading, and the rewrites are fixed points.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "generator.h"

using namespace bitloom;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const double value = ReadNumber(text);
    if (!std::isfinite(value)) std::abort();

    // Reference: with blanks removed, a plain decimal prefix reads as strtod's
    // value of that prefix (locale "C"; no hex, no D exponent).
    std::string compact;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n') compact.push_back(c);
    if (!compact.empty() && compact.find_first_of("dD&") == std::string::npos &&
        compact.find_first_not_of("0123456789+-.eE") == std::string::npos && compact.size() < 40) {
        char* end = nullptr;
        const double reference = std::strtod(compact.c_str(), &end);
        if (end == compact.c_str() + compact.size() && std::isfinite(reference) && reference != value) std::abort();
    }

    const SpriteSize size = FixClipsTexts(text, text);
    if (size.width < 1 || size.width > 999 || size.height != size.width) std::abort();
    if (size.paddedWidth % 8 != 0 || size.paddedWidth < size.width || size.paddedWidth - size.width > 7) std::abort();
    // What is written back reads back as itself.
    if (FixClipsTexts(size.widthText, size.heightText).widthText != size.widthText) std::abort();
    if (size.widthText != std::to_string(size.width)) std::abort();

    // The wrap rewrite is a fixed point: rewriting the rewritten text changes nothing.
    const std::string rewritten = NumberToText(value);
    if (NumberToText(ReadNumber(rewritten)) != rewritten) std::abort();
    return 0;
}
