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

    const SpriteSize sprite = FixClipsTexts(text, text);
    if (sprite.width < 1 || sprite.width > 999 || sprite.height != sprite.width) std::abort();
    if (sprite.paddedWidth % 8 != 0 || sprite.paddedWidth < sprite.width || sprite.paddedWidth - sprite.width > 7) std::abort();
    // What is written back reads back as itself.
    if (FixClipsTexts(sprite.widthText, sprite.heightText).widthText != sprite.widthText) std::abort();
    if (sprite.widthText != std::to_string(sprite.width)) std::abort();

    // The wrap rewrite is a fixed point: rewriting the rewritten text changes nothing.
    const std::string rewritten = NumberToText(value);
    if (NumberToText(ReadNumber(rewritten)) != rewritten) std::abort();
    return 0;
}
