#pragma once
// A GIF held in memory, opened for giflib's reader and closed when the holder
// goes; both GIF readers open their input through it.
#include <gif_lib.h>

#include <string>
#include <string_view>

namespace bitloom {

class GifInput {
public:
    explicit GifInput(std::string_view bytes);
    ~GifInput();
    GifInput(const GifInput&) = delete;
    GifInput& operator=(const GifInput&) = delete;

    // Null when the file could not be opened; OpenFailure() then says why.
    GifFileType* File() const { return gif_; }
    std::string OpenFailure() const;
    // The one-line failure after a call on File() failed: giflib's reason,
    // else what.
    std::string Failure(const char* what) const;

private:
    std::string_view bytes_;
    size_t pos_ = 0;
    int openError_ = 0;
    GifFileType* gif_ = nullptr;
};

}  // namespace bitloom
