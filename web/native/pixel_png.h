#pragma once
// RGBA pixels (8 bits a channel, not premultiplied) as a PNG of colour type
// 6 in stored deflate blocks: the browser's pixels handed to our PNG reader.
#include <cstdint>
#include <string>

namespace bitloom {

std::string RgbaAsStoredPng(const uint8_t* rgba, int width, int height);

}  // namespace bitloom
