// bitloom-convert: the window's conversion from a command line.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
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

// The input's bytes: a file is mapped (prefaulted in one call, which is much
// cheaper than copying a large picture), standard input is read.
class InputBytes {
public:
    bool Open(const std::string& path) {
        if (path == "-") {
            std::ostringstream buffer;
            buffer << std::cin.rdbuf();
            owned_ = buffer.str();
            view_ = owned_;
            return !std::cin.bad();
        }
        const int fd = open(path.c_str(), O_RDONLY);
        if (fd < 0) return false;
        struct stat info {};
        if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            close(fd);
            return false;
        }
        size_ = static_cast<size_t>(info.st_size);
        if (size_ > 0) {
            map_ = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
            if (map_ == MAP_FAILED) {
                map_ = nullptr;
                close(fd);
                return false;
            }
            view_ = std::string_view(static_cast<const char*>(map_), size_);
        }
        close(fd);
        return true;
    }
    std::string_view View() const { return view_; }
    void Release() {
        if (map_) munmap(map_, size_);
        map_ = nullptr;
        std::string().swap(owned_);
        view_ = {};
    }
    ~InputBytes() { Release(); }

private:
    std::string owned_;
    void* map_ = nullptr;
    size_t size_ = 0;
    std::string_view view_;
};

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

// For a large picture, grow the heap once and ask for transparent huge pages
// on it: the decoder's and the canvas's megabytes then fault in 2 MB at a
// time instead of 4 KB, which saves a fifth of the run.
void PrepareLargeHeap(size_t inputBytes) {
    if (inputBytes < (512u << 10)) return;
    const size_t room = 128u << 20;
    mallopt(M_TOP_PAD, static_cast<int>(room));
    void* probe = std::malloc(1u << 20);  // served from the heap, which grows by the pad
    if (!probe) return;
    const uintptr_t pageSize = 2u << 20;
    const uintptr_t start = (reinterpret_cast<uintptr_t>(probe) + pageSize - 1) & ~(pageSize - 1);
    const uintptr_t end = reinterpret_cast<uintptr_t>(sbrk(0));
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
    std::free(probe);
}

int Reverse(const ConvertOptions& options, std::string_view input) {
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
    // Keep freed blocks in the heap: the decoder's buffers are reused for the
    // canvas, which saves thousands of page faults on a large picture.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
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

    InputBytes input;
    if (!input.Open(options.input)) return Fail(kExitFailure, options.input + ": cannot read the file");
    if (options.reverse) return Reverse(options, input.View());
    PrepareLargeHeap(input.View().size());

    // Rows below the sprite never reach the data: the decoder may stop there.
    int rowsNeeded = kImportMaxHeight;
    if (options.sizeGiven) rowsNeeded = FixClipsTexts(options.output.widthText, options.output.heightText).height;
    auto decoded = DecodePicture(input.View(), std::max(rowsNeeded, kImportMaxHeight));
    input.Release();
    if (auto* reason = std::get_if<std::string>(&decoded)) return Fail(kExitFailure, options.input + ": " + *reason);
    PackingState state;
    GenerationResult result = ConvertPicture(std::move(std::get<PixelSurface>(decoded)), options.output, state);
    const std::string output = options.format == OutputFormat::Listing
                                   ? std::move(result.listing)
                                   : std::string(state.strPicData.begin(), state.strPicData.end());
    std::string reason;
    if (!WriteAll(options.outputPath, output, reason))
        return Fail(kExitFailure, (options.outputPath.empty() ? "-" : options.outputPath) + ": " + reason);
    return 0;
}
