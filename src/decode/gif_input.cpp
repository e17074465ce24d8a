/*
 * Feeds a GIF held in memory to giflib through a read callback and turns giflib's error codes into
 * one-line messages.
 */
#include "gif_input.h"

#include <algorithm>
#include <cstring>

namespace bitloom {

// The callback finds this object through UserData, so it must stay at one address, and the viewed
// bytes must outlive it.
GifInput::GifInput(std::string_view bytes) : bytes_(bytes) {
    gif_ = DGifOpen(this, [](GifFileType* g, GifByteType* out, int length) -> int {
        auto* self = static_cast<GifInput*>(g->UserData);
        // Never more than is left: with 5 bytes remaining, a request for 8 gives 5.
        const size_t n = std::min<size_t>(static_cast<size_t>(std::max(length, 0)), self->bytes_.size() - self->pos_);
        std::memcpy(out, self->bytes_.data() + self->pos_, n);
        self->pos_ += n;
        return static_cast<int>(n);
    }, &openError_);
}

GifInput::~GifInput() {
    if (gif_) DGifCloseFile(gif_, nullptr);
}

std::string GifInput::OpenFailure() const {
    return "cannot decode the GIF picture (" + std::string(GifErrorString(openError_)) + ")";
}

std::string GifInput::Failure(const char* what) const {
    const char* reason = GifErrorString(gif_->Error);
    return "cannot decode the GIF picture (" + std::string(reason ? reason : what) + ")";
}

}  // namespace bitloom
