#include "file_io.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bitloom {

bool InputBytes::Open(const std::string& path) {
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

void InputBytes::Release() {
    if (map_) munmap(map_, size_);
    map_ = nullptr;
    std::string().swap(owned_);
    view_ = {};
}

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
