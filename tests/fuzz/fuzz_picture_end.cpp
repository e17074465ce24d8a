// The end-of-picture scanner that standard input is read through: fed any
// bytes in pieces of any size, it reads only what it is given, finds the
// same end as when given everything at once, and where it finds one, the
// picture's decoder reads the bytes up to there as it reads the whole input
// (the same pixels, or a refusal both ways).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "image_file.h"
#include "picture_end.h"
#include "picture_import.h"

using namespace bitloom;

namespace {

// The scanner's answer for bytes[0, given), from a buffer of exactly that
// size, so that the sanitizer sees any read past it.
size_t FindIn(PictureEnd& scanner, std::string_view bytes, size_t given) {
    const std::unique_ptr<char[]> exact(new char[given]);
    std::memcpy(exact.get(), bytes.data(), given);
    const size_t end = scanner.Find(std::string_view(exact.get(), given));
    if (end > given) std::abort();
    return end;
}

bool SameOutcome(const Decoded& a, const Decoded& b) {
    const auto* x = (a ? &*a : nullptr);
    const auto* y = (b ? &*b : nullptr);
    if (!x || !y) return !x && !y;
    return x->Width() == y->Width() && x->Height() == y->Height() && x->Pixels() == y->Pixels();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte: the size of the pieces the stream arrives in.
    const size_t piece = 1 + data[0] % 64;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if (bytes.empty()) return 0;

    PictureEnd whole;
    const size_t end = FindIn(whole, bytes, bytes.size());
    PictureEnd pieces;
    size_t found = 0;
    for (size_t given = std::min(piece, bytes.size());; given = std::min(given + piece, bytes.size())) {
        found = FindIn(pieces, bytes, given);
        if (found != 0 || given == bytes.size()) break;
    }
    if (found != end) std::abort();
    if (end == 0) return 0;  // read to the stream's end: the decoder sees all of it

    const ReadArea area{kCanvasWidth, kCanvasHeight};
    if (!SameOutcome(DecodePicture(bytes.substr(0, end), area), DecodePicture(bytes, area))) std::abort();
    return 0;
}
