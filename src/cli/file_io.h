#pragma once
// The converter's file input and output.
#include <cstddef>
#include <string>
#include <string_view>

namespace bitloom {

// The input's bytes: a file is mapped (prefaulted in one call, which is much
// cheaper than copying a large picture), standard input ("-") is read.
class InputBytes {
public:
    InputBytes() = default;
    InputBytes(const InputBytes&) = delete;
    InputBytes& operator=(const InputBytes&) = delete;
    ~InputBytes() { Release(); }

    // False when the file cannot be opened, is not a regular file or cannot be read.
    bool Open(const std::string& path);
    std::string_view View() const { return view_; }
    void Release();

private:
    std::string owned_;
    void* map_ = nullptr;
    size_t size_ = 0;
    std::string_view view_;
};

// Writes all or nothing to path (empty: standard output): a file is only
// replaced once the whole text is written. On failure, reason says why.
bool WriteAll(const std::string& path, const std::string& bytes, std::string& reason);

// For a large input, grows the heap once with transparent huge pages.
void PrepareLargeHeap(size_t inputBytes);

}  // namespace bitloom
