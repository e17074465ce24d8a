#pragma once
// The typed options of a conversion: a generation's (the same
// ResolvedOptions, layout included, that the window's controls resolve to),
// the inputs and output, the bit rule, frames, planes and the font's.
#include <optional>
#include <string>
#include <vector>

#include "font_formats.h"
#include "font_render.h"
#include "frames.h"
#include "picture_bits.h"
#include "planes.h"
#include "picture_mask.h"
#include "resolved_options.h"
#include "target_output.h"
#include "tile_map.h"

namespace bitloom {

// --font and its options: a font converted in place of pictures.
struct FontRequest {
    std::string path;                    // empty: pictures
    FontOptions options;                 // chars from --chars; --chars-from files are read at conversion;
                                         // grey is left alone: the run renders with ConvertOptions::bits
    bool boxGiven = false;
    FontFormat format = FontFormat::GlyphTables;
    std::vector<std::string> charsFrom;
    std::vector<std::string> charSpecs;  // each --chars as given
    std::string fallbackText;            // --fallback as given
    bool sampleGiven = false;
    std::string sample;                  // --sample TEXT
    bool sampleGrid = false;             // --sample-grid: every glyph with its code, as a PNG
};

// --unique-tiles and --tilemap: the cells kept once each, and the map that places them.
struct TileOptions {
    bool unique = false;       // --unique-tiles
    bool flips = false;        // --unique-tiles flips: mirrored cells share a tile
    bool map = false;          // --tilemap: the map written after the tiles
    TileMapForm form = TileMapForm::Bytes;
    int base = 0;              // --tilemap-base: the first tile's index in the map
    std::string mapFile;       // --tilemap-file: where binary output's map goes (and --reverse reads it)
    bool Used() const { return unique || map; }
};

struct ConvertOptions {
    // Every option of the generation but the size, which is read from the size
    // texts when the picture is known (both empty: the picture's size, as a paste).
    ResolvedOptions resolved;
    std::string widthText;
    std::string heightText;
    // The texts the row prefix and the wrap were given as (a window shows them back).
    std::string prefixText = "<t>.db<t>";
    std::string wrapText = "12";
    bool sizeGiven = false;
    bool reverse = false;
    std::vector<std::string> inputs;  // "-" is standard input
    std::string outputPath;        // empty is standard output
    bool help = false;
    bool version = false;

    PictureBitsRule bits;
    bool bitsGiven = false;        // --threshold or --dither
    bool framesGiven = false;      // --frames: the frames as cells; else the first frame alone
    FrameRange frames;
    PlaneMode planes = PlaneMode::None;  // --planes: the colours as several 1-bit planes
    MaskRule maskRule;             // --mask-colour; read when the layout has a mask
    PictureFit fit;                // --fit, --centre, --background: the picture made to the sprite's size
    // --preset NAME and --preset-file FILE: the user's preset, read by the
    // front end (ApplyUserPreset) before the options are finished.
    std::string presetName;
    std::string presetFile;
    std::string label;
    FontRequest font;
    TileOptions tiles;

    const LayoutOptions& Layout() const { return resolved.layout; }
    TextFormat Format() const { return resolved.layout.format; }
    // The typed options at the size the texts give: as the size fields read them.
    ResolvedOptions At(const std::string& width, const std::string& height) const;
    // The name each input is written under: --label, else the file's name
    // when the format names its data (C, XBM, several inputs), else none.
    std::string NameOf(const std::string& input) const;
};

// The usage text, from the option table.
const char* ConvertUsage();

}  // namespace bitloom
