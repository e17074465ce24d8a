#include "file_io.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <memory>
#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "picture_end.h"

namespace bitloom {
namespace {

std::string Reason(const char* what) { return std::string(what) + " (" + std::strerror(errno) + ")"; }

bool WriteFd(int fd, std::string_view bytes) {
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

Result<Done> InputBytes::Open(const std::string& path, bool (*sniff)(std::string_view head)) {
    (void)Release();
    if (path != "-") return file_.Open(path, sniff);
    // Read into pages reserved for the largest input: only those filled
    // are taken, and nothing is copied as the input grows.
    void* pages = mmap(nullptr, kMaxInputBytes + 1, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                       -1, 0);
    if (pages == MAP_FAILED) return Error{Reason("cannot read standard input")};
    pages_ = pages;
    size_ = kMaxInputBytes + 1;
    char* buffer = static_cast<char*>(pages);
    size_t filled = 0;
    PictureEnd pictureEnd;
    while (filled <= kMaxInputBytes) {
        const ssize_t n = read(STDIN_FILENO, buffer + filled, std::min<size_t>(1u << 16, kMaxInputBytes + 1 - filled));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Fail(Reason("cannot read standard input"));
        if (n == 0) break;
        // Once the first bytes are there, a stream that is no picture is not read on.
        if (sniff && filled < 16 && filled + static_cast<size_t>(n) >= 16 && !sniff(std::string_view(buffer, 16)))
            return Fail(UnknownFormatMessage());
        filled += static_cast<size_t>(n);
        // A picture is read to its end, not to the end of the stream.
        if (const size_t end = sniff ? pictureEnd.Find(std::string_view(buffer, filled)) : 0) {
            filled = end;
            break;
        }
    }
    if (filled > kMaxInputBytes) return Fail(InputTooLargeReason());
    if (sniff && filled > 0 && filled < 16 && !sniff(std::string_view(buffer, filled))) return Fail(UnknownFormatMessage());
    view_ = std::string_view(buffer, filled);
    return Done{};
}

Error InputBytes::Fail(std::string reason) {
    (void)Release();
    return Error{std::move(reason)};
}

Result<Done> InputBytes::Release() {
    if (pages_) munmap(pages_, size_);
    pages_ = nullptr;
    size_ = 0;
    view_ = {};
    return file_.Release();
}

namespace {

// The hidden file being written, for the signal handler to remove: a
// signal that ends the program must not leave it behind. Only a file system
// that refuses an unnamed file needs this, and SIGKILL still defeats it.
char gTemporary[PATH_MAX + 64];
constexpr int kEndingSignals[] = {SIGTERM, SIGINT,    SIGHUP,  SIGQUIT, SIGXFSZ, SIGXCPU,
                                  SIGUSR1, SIGUSR2,   SIGALRM, SIGVTALRM, SIGPROF};

extern "C" void RemoveTemporaryAndEnd(int signal) {
    if (gTemporary[0]) unlink(gTemporary);
    // The handler was reset on entry: the signal, raised again, takes its
    // usual effect once this handler returns.
    raise(signal);
}

// Removes the temporary file if one of kEndingSignals arrives, from
// construction to destruction; signals that were ignored stay ignored (nohup).
class TemporaryGuard {
public:
    TemporaryGuard() {
        sigemptyset(&endingSet_);
        for (int signal : kEndingSignals) sigaddset(&endingSet_, signal);
        struct sigaction action {};
        action.sa_handler = RemoveTemporaryAndEnd;
        action.sa_flags = SA_RESETHAND;
        sigfillset(&action.sa_mask);
        for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
            sigaction(kEndingSignals[i], nullptr, &previous_[i]);
            if (previous_[i].sa_handler != SIG_IGN) sigaction(kEndingSignals[i], &action, nullptr);
        }
    }
    ~TemporaryGuard() {
        Block();
        gTemporary[0] = '\0';
        for (size_t i = 0; i < std::size(kEndingSignals); ++i) sigaction(kEndingSignals[i], &previous_[i], nullptr);
        Unblock();
    }
    // Between Block and Unblock the name changes without a handler seeing half of it.
    void Block() { sigprocmask(SIG_BLOCK, &endingSet_, &saved_); }
    void Unblock() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
    static void Name(const std::string& path) {
        const size_t n = std::min(path.size(), sizeof gTemporary - 1);
        std::memcpy(gTemporary, path.data(), n);
        gTemporary[n] = '\0';
    }

private:
    sigset_t endingSet_{}, saved_{};
    struct sigaction previous_[std::size(kEndingSignals)] {};
};

// What path names after following symbolic links, even to a file that does
// not exist yet; the folders on the way are left to the system.
std::string FollowLinks(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        std::string link(PATH_MAX, '\0');
        const ssize_t n = readlink(path.c_str(), link.data(), link.size());
        if (n <= 0 || static_cast<size_t>(n) >= link.size()) return path;
        link.resize(static_cast<size_t>(n));
        const size_t slash = path.find_last_of('/');
        path = link.front() == '/' || slash == std::string::npos ? link : path.substr(0, slash + 1) + link;
    }
    return path;  // a loop: opening it says so
}

}  // namespace

OutputFile::~OutputFile() { Abandon(); }

Result<Done> OutputFile::Open(const std::string& path) {
    Abandon();
    if (path.empty() || path == "-") {
        kind_ = Kind::StandardOutput;
        return Done{};
    }
    // Through a link to what it names, which may not exist yet; the link itself stays.
    target_ = FollowLinks(path);
    struct stat info {};
    const bool exists = stat(target_.c_str(), &info) == 0;
    // A loop of links, or a folder on the way that is not one, is refused as
    // the shell's redirection refuses it; only a missing file is made.
    if (!exists && errno != ENOENT) return Error{Reason("cannot open for writing")};
    if (exists && !S_ISREG(info.st_mode)) {
        // A FIFO, a terminal or a device takes the bytes as they come.
        fd_ = open(target_.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd_ < 0) return Error{Reason("cannot open for writing")};
        kind_ = Kind::Direct;
        return Done{};
    }
    // Replacing the file by a rename needs only the folder's permission; the
    // file's own is asked as writing into it would ask it.
    if (exists && faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) return Error{Reason("cannot open for writing")};
    const size_t slash = target_.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : target_.substr(0, slash + 1);
    // An unnamed file in the target's folder, linked in at Commit: no signal,
    // not even SIGKILL, can leave a part-written file behind.
    // (Linked in through /proc, which a chroot may lack.)
    fd_ = access("/proc/self/fd", X_OK) == 0 ? open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600) : -1;
    if (fd_ >= 0) {
        temporary_.clear();
    } else if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL || errno == ENOENT) {
        // A file system without unnamed files: a hidden name, removed by the
        // ending signals' handlers.
        temporary_ = folder + (slash == std::string::npos ? "/" : "") + ".bitloom-convert-XXXXXX";
        auto guard = std::make_shared<TemporaryGuard>();
        guard->Block();
        fd_ = mkstemp(temporary_.data());
        if (fd_ >= 0) TemporaryGuard::Name(temporary_);
        guard->Unblock();
        if (fd_ >= 0) guard_ = std::move(guard);
    }
    if (fd_ < 0) return Error{Reason("cannot write a file beside it")};
    // A replaced file keeps its permissions; a new one gets the usual ones.
    mode_ = info.st_mode & 07777;
    if (!exists) {
        const mode_t mask = umask(0);
        umask(mask);
        mode_ = 0666 & ~mask;
    }
    kind_ = Kind::Temporary;
    return Done{};
}

Result<Done> OutputFile::Write(std::string_view bytes) {
    switch (kind_) {
        case Kind::None: return Error{};
        case Kind::StandardOutput:
            std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            if (!std::cout) return Error{"cannot write to standard output"};
            return Done{};
        case Kind::Direct:
            if (WriteFd(fd_, bytes)) return Done{};
            return Error{Reason("cannot write")};
        case Kind::Temporary:
            if (WriteFd(fd_, bytes)) return Done{};
            return Error{Reason("cannot write the file")};
    }
    return Error{};
}

Result<Done> OutputFile::Commit() {
    const Kind kind = kind_;
    kind_ = Kind::None;
    if (kind == Kind::StandardOutput) {
        std::cout.flush();
        if (!std::cout) return Error{"cannot write to standard output"};
        return Done{};
    }
    if (kind == Kind::Direct) {
        close(fd_);
        fd_ = -1;
        return Done{};
    }
    if (kind != Kind::Temporary) return Error{};
    std::string reason;
    bool ok = fchmod(fd_, mode_) == 0;
    if (!ok) reason = Reason("cannot write the file");
    if (temporary_.empty()) {
        // Linked while still open: the open descriptor is what names it.
        Result<Done> linked = ok ? LinkUnnamed() : Result<Done>(Error{reason});
        close(fd_);
        fd_ = -1;
        return linked;
    }
    if (close(fd_) != 0 && ok) {
        ok = false;
        reason = Reason("cannot write the file");
    }
    fd_ = -1;
    auto* guard = static_cast<TemporaryGuard*>(guard_.get());
    guard->Block();
    if (ok && rename(temporary_.c_str(), target_.c_str()) != 0) {
        ok = false;
        reason = Reason("cannot replace the file");
    }
    if (!ok) unlink(temporary_.c_str());
    gTemporary[0] = '\0';
    guard->Unblock();
    guard_.reset();
    if (!ok) return Error{reason};
    return Done{};
}

// The unnamed file takes the target's name: a new file is linked in at once;
// an existing one is replaced by a rename from a hidden link, made and renamed
// with every signal held back, so that only SIGKILL in those two calls could
// leave the hidden link.
Result<Done> OutputFile::LinkUnnamed() {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) == 0) return Done{};
    if (errno != EEXIST) return Error{Reason("cannot write the file")};
    const size_t slash = target_.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "./" : target_.substr(0, slash + 1);
    sigset_t all, saved;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &saved);
    std::string reason;
    bool ok = false;
    for (int attempt = 0; attempt < 100 && !ok; ++attempt) {
        const std::string hidden = folder + ".bitloom-convert-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, hidden.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST) continue;
            reason = Reason("cannot write the file");
            break;
        }
        ok = rename(hidden.c_str(), target_.c_str()) == 0;
        if (!ok) {
            reason = Reason("cannot replace the file");
            unlink(hidden.c_str());
            break;
        }
    }
    if (!ok && reason.empty()) reason = "cannot replace the file (no hidden name is free)";
    sigprocmask(SIG_SETMASK, &saved, nullptr);
    if (!ok) return Error{reason};
    return Done{};
}

void OutputFile::Abandon() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (kind_ == Kind::Temporary && !temporary_.empty()) {
        auto* guard = static_cast<TemporaryGuard*>(guard_.get());
        guard->Block();
        unlink(temporary_.c_str());
        gTemporary[0] = '\0';
        guard->Unblock();
    }
    guard_.reset();
    kind_ = Kind::None;
}

Result<Done> WriteAll(const std::string& path, const std::string& bytes) {
    OutputFile file;
    if (Result<Done> opened = file.Open(path); !opened) return opened;
    if (Result<Done> written = file.Write(bytes); !written) return written;
    return file.Commit();
}

void* gHeapSpacer = nullptr;

size_t HeapHugePage(size_t pageSize, size_t hugePageSize) {
    return pageSize == 4096 && hugePageSize == (2u << 20) ? hugePageSize : 0;
}

namespace {

// The kernel's transparent huge page, or 0 where it has none.
size_t TransparentHugePageSize() {
    const int fd = open("/sys/kernel/mm/transparent_hugepage/hpage_pmd_size", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char text[32] = {};
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    return n > 0 ? static_cast<size_t>(std::strtoull(text, nullptr, 10)) : 0;
}

}  // namespace

// The decoder's, the canvas's and the text's megabytes then fault in 2 MB
// at a time instead of 4 KB: a fault costs so much that this halves the run
// of a 1000 x 840 picture, even one compressed to a few kilobytes. A small
// picture keeps small pages: its first huge page would cost more than it saves.
void PrepareLargeHeap(size_t inputBytes, uint64_t declaredPixels) {
    if (inputBytes < (512u << 10) && declaredPixels < (256u << 10)) return;
    const size_t smallPage = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    static const size_t hugePage = TransparentHugePageSize();  // once a run, whatever the inputs
    const uintptr_t pageSize = HeapHugePage(smallPage, hugePage);
    if (pageSize == 0) return;
    const size_t room = 128u << 20;
    mallopt(M_TOP_PAD, static_cast<int>(room));
    void* probe = std::malloc(1u << 20);  // served from the heap, which grows by the pad
    if (!probe) return;
    // Past the probe and the header that growing the heap wrote after it: a
    // huge page's region of which a page is already touched stays in small pages.
    const uintptr_t start =
        (reinterpret_cast<uintptr_t>(probe) + (1u << 20) + smallPage + pageSize - 1) & ~(pageSize - 1);
    const uintptr_t end = reinterpret_cast<uintptr_t>(sbrk(0));
    if (end <= start) {
        std::free(probe);
        return;
    }
    madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
    // The heap below the first huge page boundary stays in small pages: it is
    // taken by a block kept to the end, so that the large buffers start at
    // the boundary (on a 1000 x 999 picture, 250 faults fewer). Once a run.
    const size_t below = start - reinterpret_cast<uintptr_t>(probe);
    std::free(probe);
    if (below > smallPage && !gHeapSpacer) gHeapSpacer = std::malloc(below - 64);
}

}  // namespace bitloom
