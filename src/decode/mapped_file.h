#pragma once
// A file named by the user, read as untrusted input: mapped, not copied, so
// that only the pages a reader touches are read in, and guarded so that
// another program cutting the file short while we read it spoils the bytes
// (zeros where the file ended) but cannot stop the program. The converter
// and the window read their files through it alike.
#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>

#include "decoder.h"
#include "result.h"

namespace bitloom {

class MappedFile : public InputWindow {
public:
    MappedFile() = default;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile() { (void)Release(); }

    // The error says why the file cannot be read, in one line: it cannot be
    // opened, it is no regular file (a FIFO or a device is never opened), it
    // holds more than kMaxInputBytes, or, with sniff, its first bytes are
    // not a picture's (asked before its size, and an empty file says so).
    // One file is mapped at a time in the whole program.
    Result<Done> Open(const std::string& path, bool (*sniff)(std::string_view head) = nullptr);
    std::string_view View() const { return view_; }
    // Lets the bytes go. The error says why what View gave cannot be
    // trusted: the file changed while it was being read.
    Result<Done> Release();
    // A large file is mapped a window at a time as a reader passes through
    // it: the pages ahead are read in, those behind dropped (read again from
    // the file if a reader goes back).
    void Passed(size_t offset) override;

private:
    Error Fail(std::string reason);

    void* map_ = nullptr;
    size_t size_ = 0;
    std::string_view view_;
    size_t populated_ = 0;  // pages before this offset are read in
    size_t dropped_ = 0;    // and those before this one dropped again
    int fd_ = -1;           // the file, to see at the end whether it changed
    long long fileSize_ = 0;
    struct timespec fileTime_ {};
};

// Why a file of this many bytes is too large to read ("the input holds more
// than 240 MB, ..."), for readers that hold input some other way.
std::string InputTooLargeReason();

}  // namespace bitloom
