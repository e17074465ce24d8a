// bitloom-convert: the window's conversion from a command line.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <unistd.h>

#include "convert_options.h"
#include "generator.h"
#include "image_file.h"
#include "picture.h"

using namespace bitloom;

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

int Fail(int status, const std::string& message) {
    std::cerr << "bitloom-convert: " << message << '\n';
    return status;
}

bool ReadAll(const std::string& path, std::string& bytes) {
    if (path == "-") {
        std::ostringstream buffer;
        buffer << std::cin.rdbuf();
        bytes = buffer.str();
        return !std::cin.bad();
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

// Writes all or nothing: a file is only replaced once the whole text is written.
bool WriteAll(const std::string& path, const std::string& bytes, std::string& reason) {
    if (path.empty()) {
        std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        std::cout.flush();
        if (!std::cout) reason = "cannot write to standard output";
        return static_cast<bool>(std::cout);
    }
    const std::string temporary = path + ".bitloom-tmp-" + std::to_string(getpid());
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        file.close();
        if (!file) {
            std::remove(temporary.c_str());
            reason = "cannot write the file";
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        reason = "cannot write the file";
        return false;
    }
    return true;
}

int Reverse(const ConvertOptions& options, const std::string& input) {
    ByteString bytes;
    if (options.format == OutputFormat::Binary) {
        bytes.assign(input.begin(), input.end());
    } else {
        auto parsed = ParseListing(input, options.output);
        if (auto* error = std::get_if<ListingError>(&parsed)) {
            if (error->line == 0) return Fail(kExitFailure, options.input + ": " + error->reason);
            return Fail(kExitFailure, options.input + ": line " + std::to_string(error->line) + ": '" + error->element +
                                          "': " + error->reason);
        }
        bytes = std::get<ByteString>(parsed);
    }
    if (options.output.rle == 1) {
        auto decoded = RleDecode(bytes);
        if (!decoded) return Fail(kExitFailure, options.input + ": the compressed data ends inside a run item");
        bytes = std::move(*decoded);
    }
    const SpriteSize size = FixClipsTexts(options.output.widthText, options.output.heightText);
    const std::vector<uint8_t> bits =
        UnpackBits(bytes, size.paddedWidth, size.height, ByteOrderFromIndex(options.output.byteOrder));
    if (bits.empty())
        return Fail(kExitFailure, options.input + ": the data holds " + std::to_string(bytes.size()) + " bytes; a " +
                                      size.widthText + " x " + size.heightText + " sprite needs " +
                                      std::to_string(size.paddedWidth / 8 * size.height));
    std::string reason;
    if (!WriteAll(options.outputPath, EncodeBitsAsPng(bits, size.paddedWidth, size.height), reason))
        return Fail(kExitFailure, (options.outputPath.empty() ? "-" : options.outputPath) + ": " + reason);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const ParseOutcome parsed = ParseConvertOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.options) return Fail(kExitUsage, parsed.error);
    const ConvertOptions& options = *parsed.options;
    if (options.help) {
        std::cout << ConvertUsage();
        return 0;
    }
    if (options.version) {
        std::cout << "bitloom-convert 1.0\n";
        return 0;
    }

    std::string input;
    if (!ReadAll(options.input, input)) return Fail(kExitFailure, options.input + ": cannot read the file");
    if (options.reverse) return Reverse(options, input);

    auto decoded = DecodePicture(input);
    if (auto* reason = std::get_if<std::string>(&decoded)) return Fail(kExitFailure, options.input + ": " + *reason);
    PackingState state;
    const GenerationResult result = ConvertPicture(std::move(std::get<PixelSurface>(decoded)), options.output, state);
    const std::string output = options.format == OutputFormat::Listing
                                   ? result.listing
                                   : std::string(state.strPicData.begin(), state.strPicData.end());
    std::string reason;
    if (!WriteAll(options.outputPath, output, reason))
        return Fail(kExitFailure, (options.outputPath.empty() ? "-" : options.outputPath) + ": " + reason);
    return 0;
}
