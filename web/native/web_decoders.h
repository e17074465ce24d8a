#pragma once
// What the page's build has in place of the decoders that need libraries it
// does not carry (libpng, libjpeg, giflib, FreeType): those pictures are
// decoded by the browser, and the decoders here say so with this text.
#include <string_view>

namespace bitloom {

inline constexpr std::string_view kBrowserDecodes = "decoded by the browser";

}  // namespace bitloom
