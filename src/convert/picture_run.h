#pragma once
// The conversion of pictures: each input's bytes decoded, sized, bounded,
// encoded and made into its text, one input after another into one output.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "byte_string.h"
#include "convert_options.h"
#include "decoder.h"
#include "result.h"

namespace bitloom {

// A picture's bytes as a front end holds them (a mapped file, a buffer).
class PictureInput : public InputWindow {
public:
    virtual std::string_view View() const = 0;
    // Lets the bytes go; the error says why what View gave cannot be trusted
    // (the file changed while it was read).
    virtual Result<Done> Release() = 0;

protected:
    ~PictureInput() = default;
};

// How a picture's bytes are decoded, chosen once from the typed options:
// straight to bits (no mask: the threshold or dithering applied row by row),
// straight to a code of its planes a pixel (planes alone, each pixel giving
// its own), as frames of colours (frames, or planes from the colours), or as
// one picture of colours (a mask). Each gives the same output the last would.
enum class DecodeRoute { Bits, CodedPlanes, Frames, Colours };
DecodeRoute DecodeRouteOf(const ConvertOptions& options);

// What --tilemap made of the last input: the map's bytes (each entry in the
// form asked for) and its size in cells.
struct TileRun {
    ByteString mapBytes;
    int columns = 0, rows = 0;
};

// The name of the map's array or label written after the tiles named name.
inline std::string TileMapName(const std::string& name) { return name.empty() ? "tilemap" : name + "_map"; }

// One run over options.inputs, in order: Head, each input's Convert, Tail
// make the output. The run counts what the inputs take against
// kMaxOutputBytes. options must outlive the run.
class PictureRun {
public:
    explicit PictureRun(const ConvertOptions& options);
    // Lines for the user before the run: inputs named otherwise than their
    // files, because a consumer refuses the file's name.
    std::vector<std::string> Notes() const;
    // What goes before the first input's text (C, MicroPython: the file's head).
    std::string Head() const;
    // One input's text (C and MicroPython: its sprite's part of the file).
    // The error names the input; usage marks what the options ask for (too
    // much output, a layout the sprite cannot take), else the input is at fault.
    Result<std::string> Convert(const std::string& path, PictureInput& input);
    // What goes after the last input's text (C, MicroPython: the table of sprites).
    std::string Tail() const;
    // After Convert with --compress: the input's bytes before and after, e.g.
    // "128 bytes, lz4 57 bytes (45 %)"; else empty.
    const std::string& CompressionReport() const { return report_; }
    // Asked before Convert: each converted input's data bytes are kept
    // (header, cells, then the mask's cells), for a viewer to read back.
    void KeepBytes() { keepBytes_ = true; }
    const ByteString& Bytes() const { return bytes_; }
    // After Convert with --tilemap: the map of the input's cells.
    const TileRun& Tiles() const { return tiles_; }

private:
    std::string Base() const;
    const ConvertOptions& options_;
    uint64_t accounted_ = 0;          // the output so far as the bound counts it
    std::vector<std::string> names_;  // the inputs converted so far
    std::string report_;
    bool keepBytes_ = false;
    ByteString bytes_;
    TileRun tiles_;
};

}  // namespace bitloom
