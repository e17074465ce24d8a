#pragma once
// The converter's file input and output.
#include <cstddef>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>

#include "decoder.h"
#include "image_file.h"
#include "mapped_file.h"
#include "one_line.h"
#include "picture_run.h"

namespace bitloom {

// The input's bytes. A file is a MappedFile. Standard input ("-") is read, a
// picture only to its end, so a stream that goes on after it converts at
// once. Neither may pass kMaxInputBytes.
class InputBytes : public PictureInput {
public:
    InputBytes() = default;
    InputBytes(const InputBytes&) = delete;
    InputBytes& operator=(const InputBytes&) = delete;
    ~InputBytes() { (void)Release(); }

    // The error says why the input cannot be read. With sniff, the input is
    // a picture: it is only read whole once its first bytes say so.
    Result<Done> Open(const std::string& path, bool (*sniff)(std::string_view head) = nullptr);
    std::string_view View() const override { return file_.View().data() ? file_.View() : view_; }
    // Lets the bytes go. The error says why what View gave cannot be
    // trusted: the file changed while it was being read.
    Result<Done> Release() override;
    // See MappedFile::Passed; standard input's pages are all kept.
    void Passed(size_t offset) override { file_.Passed(offset); }

private:
    Error Fail(std::string reason);

    MappedFile file_;
    void* pages_ = nullptr;  // the pages that standard input was read into
    size_t size_ = 0;
    std::string_view view_;
};

// Text written to path as it is made (empty or "-": standard output, which
// takes it at once). A regular file is written into an unnamed file in its
// folder (a hidden name only where the file system has no unnamed files) and
// replaces it only at Commit, so a failure or any signal before then leaves it
// as it was; a loop of links is refused; a FIFO, a device or anything else that is not a regular file is
// written directly. Otherwise as WriteAll.
class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();  // without Commit: the hidden file is removed

    Result<Done> Open(const std::string& path);
    Result<Done> Write(std::string_view bytes);
    Result<Done> Commit();
    // Stops writing; the hidden file, if any, is removed.
    void Abandon();

private:
    Result<Done> LinkUnnamed();

    enum class Kind { None, StandardOutput, Direct, Temporary };
    Kind kind_ = Kind::None;
    int fd_ = -1;
    std::string target_, temporary_;  // temporary_: empty for an unnamed file
    unsigned mode_ = 0;
    std::shared_ptr<void> guard_;  // the signal handlers that remove the hidden file
};

// Writes all or nothing to path (empty or "-": standard output). A regular
// file is replaced atomically once the whole text is written and keeps its
// permissions, if we may write it; a symbolic link is followed, even to a
// file still to be made, and stays a link; a FIFO, a device or anything else
// that is not a regular file is written directly. A signal that ends the
// program meanwhile leaves no hidden file behind. The error says why it failed.
Result<Done> WriteAll(const std::string& path, const std::string& bytes);

// For a large input or a large picture (declaredPixels: as its header
// says), grows the heap once with transparent huge pages, where they are
// 2 MB (HeapHugePage of the running kernel's page sizes).
void PrepareLargeHeap(size_t inputBytes, uint64_t declaredPixels);

// The huge page to grow the heap in, given the kernel's page and transparent
// huge page sizes (0 for none): the huge page where pages are 4 KB and it is
// 2 MB (x86-64, and arm64 kernels built for 4 KB pages); else 0, small pages.
// On 16 KB pages (a Raspberry Pi 5's kernel) a huge page is 32 MB, on 64 KB
// pages 512 MB: zeroing the first one would take longer than the faults it
// saves on a picture's few megabytes, which small pages of that size already
// make 4 or 16 times fewer.
size_t HeapHugePage(size_t pageSize, size_t hugePageSize);

}  // namespace bitloom
