#pragma once
// The converter's file input and output.
#include <cstddef>
#include <string>
#include <string_view>

#include "image_file.h"

namespace bitloom {


// The input's bytes: a file is mapped (prefaulted in one call, which is much
// cheaper than copying a large picture), standard input ("-") is read.
// Neither may pass kMaxInputBytes.
class InputBytes {
public:
    InputBytes() = default;
    InputBytes(const InputBytes&) = delete;
    InputBytes& operator=(const InputBytes&) = delete;
    ~InputBytes() { Release(); }

    // An empty text, or why the input cannot be read. With sniff, a file is
    // only read whole once its first bytes say it is a picture.
    std::string Open(const std::string& path, bool (*sniff)(std::string_view head) = nullptr);
    std::string_view View() const { return view_; }
    void Release();

private:
    void* map_ = nullptr;     // the file, or the pages that standard input was read into
    size_t size_ = 0;
    std::string_view view_;
};

// Writes all or nothing to path (empty or "-": standard output). A regular
// file is replaced atomically once the whole text is written and keeps its
// permissions; a symbolic link is followed and stays a link; a FIFO, a device
// or anything else that is not a regular file is written directly. On
// failure, reason says why.
bool WriteAll(const std::string& path, const std::string& bytes, std::string& reason);

// For a large input, grows the heap once with transparent huge pages.
void PrepareLargeHeap(size_t inputBytes);

}  // namespace bitloom
