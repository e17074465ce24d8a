#include "mapped_file.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "image_file.h"

namespace bitloom {
namespace {

std::string Reason(const char* what) { return std::string(what) + " (" + std::strerror(errno) + ")"; }

const char* const kChanged = "the file changed while it was being read";

// Files up to this size are mapped and read in at once; larger ones a window at a time.
constexpr size_t kMappedWindow = 16u << 20;

// The one mapped file, for the bus error handler. Another program may cut
// the file short while we read it: its pages past the new end then fault.
char* gMapped = nullptr;
size_t gMappedSpan = 0;  // whole pages
size_t gPageSize = 4096;
volatile sig_atomic_t gMappedCut = 0;
struct sigaction gPreviousBusHandler {};

// A fault in the mapped file puts zero pages in place of what the file lost
// and marks the input spoilt, so the reader runs on and the caller reports
// it. Any other bus error is handled as before once the access repeats.
extern "C" void OnBusError(int, siginfo_t* info, void*) {
    char* at = static_cast<char*>(info->si_addr);
    if (gMapped && at >= gMapped && at < gMapped + gMappedSpan) {
        const size_t offset = static_cast<size_t>(at - gMapped) / gPageSize * gPageSize;
        if (mmap(gMapped + offset, gMappedSpan - offset, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) !=
            MAP_FAILED) {
            gMappedCut = 1;
            return;
        }
    }
    sigaction(SIGBUS, &gPreviousBusHandler, nullptr);
}

}  // namespace

std::string InputTooLargeReason() { return "the input holds more than 240 MB, the most one input may take"; }

Result<Done> MappedFile::Open(const std::string& path, bool (*sniff)(std::string_view head)) {
    (void)Release();
    // Asked before opening: opening a FIFO waits for a writer, and opening a
    // device may act on it.
    struct stat named {};
    if (stat(path.c_str(), &named) != 0) return Error{Reason("cannot open the file")};
    if (!S_ISREG(named.st_mode)) return Error{"cannot read the file (not a regular file)"};
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return Error{Reason("cannot open the file")};
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return Error{"cannot read the file (not a regular file)"};
    }
    const size_t size = static_cast<size_t>(info.st_size);
    if (sniff) {
        char head[16] = {};
        const ssize_t n = pread(fd, head, sizeof head, 0);
        if (n < 0 || !sniff(std::string_view(head, static_cast<size_t>(n)))) {
            close(fd);
            return Error{n == 0 ? "empty file" : UnknownFormatMessage()};
        }
    }
    if (size > kMaxInputBytes) {
        close(fd);
        return Error{InputTooLargeReason()};
    }
    fd_ = fd;
    fileSize_ = info.st_size;
    fileTime_ = info.st_mtim;
    if (size == 0) return Done{};
    // Mapped and prefaulted in one call: much cheaper than copying a large
    // picture. The bus error handler guards the pages while they are ours.
    if (gMapped) return Fail("cannot read the file (another input is open)");
    // A large file is read in a window at a time (see Passed).
    const bool whole = size <= kMappedWindow;
    void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | (whole ? MAP_POPULATE : 0), fd, 0);
    if (map == MAP_FAILED) return Fail(Reason("cannot read the file"));
    map_ = map;
    size_ = size;
    populated_ = whole ? size : 0;
    dropped_ = 0;
    gMappedCut = 0;
    gPageSize = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    gMappedSpan = (size + gPageSize - 1) / gPageSize * gPageSize;
    gMapped = static_cast<char*>(map);
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &gPreviousBusHandler);
    view_ = std::string_view(static_cast<const char*>(map), size);
    if (!whole) Passed(0);
    return Done{};
}

void MappedFile::Passed(size_t offset) {
    if (fd_ < 0 || !map_ || offset > size_) return;
    char* base = static_cast<char*>(map_);
    // Ahead: the next window read in at once, much cheaper than a fault a page.
    if (populated_ < size_ && offset + kMappedWindow / 2 >= populated_) {
        const size_t end = std::min(size_, offset + kMappedWindow);
        madvise(base + populated_, end - populated_, MADV_POPULATE_READ);  // on failure, pages fault in as read
        populated_ = (end + gPageSize - 1) / gPageSize * gPageSize;
    }
    // Behind: the file's pages, never written, can be read again from it.
    const size_t behind = offset / gPageSize * gPageSize;
    if (behind >= dropped_ + kMappedWindow / 4) {
        madvise(base + dropped_, behind - dropped_, MADV_DONTNEED);
        dropped_ = behind;
    }
}

Error MappedFile::Fail(std::string reason) {
    (void)Release();
    return Error{std::move(reason)};
}

Result<Done> MappedFile::Release() {
    bool changed = false;
    if (map_ && map_ == gMapped) {
        gMapped = nullptr;
        sigaction(SIGBUS, &gPreviousBusHandler, nullptr);
        changed = gMappedCut != 0;
    }
    if (map_) munmap(map_, size_);
    if (fd_ >= 0) {
        // Written to while we read it: what we hold may be neither the old
        // picture nor the new one.
        struct stat info {};
        changed = changed || fstat(fd_, &info) != 0 || info.st_size != fileSize_ ||
                  info.st_mtim.tv_sec != fileTime_.tv_sec || info.st_mtim.tv_nsec != fileTime_.tv_nsec;
        close(fd_);
    }
    map_ = nullptr;
    size_ = 0;
    populated_ = dropped_ = 0;
    fd_ = -1;
    view_ = {};
    if (changed) return Error{kChanged};
    return Done{};
}

}  // namespace bitloom
