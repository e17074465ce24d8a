#pragma once
// Sprite data pasted as text, back to bytes: a listing in any of the window's
// notations (mixed too, separated by commas or blanks, with labels, equates
// and comments), a C array or an X BitMap, or a hex dump of bare pairs. Every
// value is read or the reading fails naming the first one it could not read.
// The size the text states for its picture (an XBM's _width and _height, the
// NAME_WIDTH and NAME_HEIGHT lines or #defines Bitloom writes) comes with it.
#include <string>
#include <string_view>

#include "byte_string.h"
#include "result.h"

namespace bitloom {

struct PastedData {
    ByteString bytes;
    std::string format;  // "listing", "C array", "XBM", "hex dump"
    // The stated size, 0 x 0 when the text states none (or one out of 1 to 999).
    int width = 0, height = 0;
    // The first array's bytes only, when a C text holds several (a mask's, the cells' pointers).
    bool moreArrays = false;
};

Result<PastedData> ReadPastedData(std::string_view text);

// The size a size header states (its first two bytes, as an Arduboy sprite's),
// when the bytes after them are whole frames of exactly that size in vertical
// pages (with or without a mask beside each byte): else 0 x 0.
struct HeaderSize {
    int width = 0, height = 0;
};
HeaderSize SizeFromHeader(const ByteString& bytes);

// What pasted data is shown at: the size the data states, else (a C array
// only: a short listing fits a header too often) the one its size header
// states, else 0 x 0 (the size asked for stands); and the line that says so,
// "Showing: pasted listing, 6 bytes, 24 x 2 as its _WIDTH and _HEIGHT state".
struct PastedShowing {
    int width = 0, height = 0;
    std::string text;
};
PastedShowing ShowPasted(const PastedData& pasted);

}  // namespace bitloom
