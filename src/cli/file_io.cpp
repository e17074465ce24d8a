#include "file_io.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bitloom {
namespace {

std::string Reason(const char* what) { return std::string(what) + " (" + std::strerror(errno) + ")"; }

std::string LimitReason() { return "the input holds more than 240 MB, the most one input may take"; }

bool WriteFd(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::string InputBytes::Open(const std::string& path, bool (*sniff)(std::string_view head)) {
    if (path == "-") {
        // Read into pages reserved for the largest input: only those filled
        // are taken, and nothing is copied as the input grows.
        void* pages = mmap(nullptr, kMaxInputBytes + 1, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                           -1, 0);
        if (pages == MAP_FAILED) return Reason("cannot read standard input");
        map_ = pages;
        size_ = kMaxInputBytes + 1;
        char* buffer = static_cast<char*>(pages);
        size_t filled = 0;
        while (filled <= kMaxInputBytes) {
            const ssize_t n = read(STDIN_FILENO, buffer + filled, std::min<size_t>(1u << 16, kMaxInputBytes + 1 - filled));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                Release();
                return Reason("cannot read standard input");
            }
            if (n == 0) break;
            // Once the first bytes are there, a stream that is no picture is not read on.
            if (sniff && filled < 16 && filled + static_cast<size_t>(n) >= 16 && !sniff(std::string_view(buffer, 16))) {
                Release();
                return "not a picture in a known format (PNG, BMP, GIF, JPEG, PBM/PGM/PPM)";
            }
            filled += static_cast<size_t>(n);
        }
        if (filled > kMaxInputBytes) {
            Release();
            return LimitReason();
        }
        if (sniff && filled > 0 && filled < 16 && !sniff(std::string_view(buffer, filled))) {
            Release();
            return "not a picture in a known format (PNG, BMP, GIF, JPEG, PBM/PGM/PPM)";
        }
        view_ = std::string_view(buffer, filled);
        return {};
    }
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Reason("cannot open the file");
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return "cannot read the file (not a regular file)";
    }
    size_ = static_cast<size_t>(info.st_size);
    if (sniff) {
        char head[16] = {};
        const ssize_t n = pread(fd, head, sizeof head, 0);
        if (n < 0 || !sniff(std::string_view(head, static_cast<size_t>(n)))) {
            close(fd);
            size_ = 0;
            return n == 0 ? "empty file" : "not a picture in a known format (PNG, BMP, GIF, JPEG, PBM/PGM/PPM)";
        }
    }
    if (size_ > kMaxInputBytes) {
        close(fd);
        size_ = 0;
        return LimitReason();
    }
    if (size_ > 0) {
        map_ = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (map_ == MAP_FAILED) {
            map_ = nullptr;
            close(fd);
            return Reason("cannot read the file");
        }
        view_ = std::string_view(static_cast<const char*>(map_), size_);
    }
    close(fd);
    return {};
}

void InputBytes::Release() {
    if (map_) munmap(map_, size_);
    map_ = nullptr;
    size_ = 0;
    view_ = {};
}

bool WriteAll(const std::string& path, const std::string& bytes, std::string& reason) {
    if (path.empty() || path == "-") {
        std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        std::cout.flush();
        if (!std::cout) reason = "cannot write to standard output";
        return static_cast<bool>(std::cout);
    }
    // Through a link to what it names; the link itself stays.
    std::string target = path;
    if (char resolved[PATH_MAX]; realpath(path.c_str(), resolved)) target = resolved;
    struct stat info {};
    const bool exists = stat(target.c_str(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode)) {
        // A FIFO, a terminal or a device takes the bytes as they come.
        const int fd = open(target.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) {
            reason = Reason("cannot open for writing");
            return false;
        }
        const bool ok = WriteFd(fd, bytes);
        if (!ok) reason = Reason("cannot write");
        close(fd);
        return ok;
    }
    const size_t slash = target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    std::string temporary = folder + (slash == std::string::npos ? "/" : "") + ".bitloom-convert-XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        reason = Reason("cannot write a file beside it");
        return false;
    }
    // A replaced file keeps its permissions; a new one gets the usual ones.
    mode_t mode = info.st_mode & 07777;
    if (!exists) {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = WriteFd(fd, bytes) && fchmod(fd, mode) == 0;
    if (!ok) reason = Reason("cannot write the file");
    if (close(fd) != 0 && ok) {
        ok = false;
        reason = Reason("cannot write the file");
    }
    if (ok && rename(temporary.c_str(), target.c_str()) != 0) {
        ok = false;
        reason = Reason("cannot replace the file");
    }
    if (!ok) unlink(temporary.c_str());
    return ok;
}

// The decoder's and the canvas's megabytes then fault in 2 MB at a time
// instead of 4 KB, which saves a fifth of the run on a large picture.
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

}  // namespace bitloom
