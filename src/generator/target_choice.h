#pragma once
// The Target window's decisions: the choice held with the main window's options,
// the rule where the two windows overlap, the settings in words, the drawing
// call, the converter's command line that writes the same text, and reading
// bytes under every target's layout. Standard library only.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bit_image.h"
#include "output_options.h"
#include "picture_rule.h"
#include "planes.h"
#include "target_output.h"
#include "target_table.h"

namespace bitloom {

// The choice: a target, or custom options that started from one.
struct TargetChoice {
    int target = 0;          // index into Targets()
    bool custom = false;     // "Custom (from ...)": layout is the user's own
    LayoutOptions layout;    // in effect; the default is the window's own layout
    std::string label;       // --label; empty: none (C and XBM text then name the data "sprite")
    PictureBitsRule bits;    // how the picture becomes black and white; the default is the window's rule
    PictureFit fit;          // --fit, --centre, --background; the default leaves the picture as it is
    std::string userPreset;  // the user's own preset the choice is, by name; empty: none
    PlaneMode planes = PlaneMode::None;  // --planes
    int maskKey = -1;        // --mask-colour as 0xRRGGBB; -1: transparency alone
    bool frames = false;     // --frames: an animation's frames as cells
    int frameFirst = 0;      // the frames chosen, counted from 0
    int frameLast = -1;      // inclusive; -1: to the last (with frameFirst 0: all)
    bool operator==(const TargetChoice& other) const;
};

// What a choice and the main window's options mean together. The main
// window's values a target names are written into main; layout.byteOrder
// follows the main window's byte order where the target leaves it. Values
// the previous target named (and still hold) go back to the window's
// defaults when the new one leaves them.
TargetChoice ChooseTarget(int index, OutputOptions& main, const TargetChoice* previous = nullptr);
// The same choice made custom, keeping every option in effect.
TargetChoice MakeCustom(TargetChoice choice);

// The choice as remembered between runs, as names and texts (the converter's
// words), and back. A preset choice keeps only its target's name. Reading
// back, a missing, unknown or out-of-range value falls back to what the
// target the choice started from has; an unknown target to the window's own
// layout, which is also what nothing stored gives.
using StoredChoice = std::map<std::string, std::string>;
StoredChoice StoreChoice(const TargetChoice& choice);
TargetChoice RestoreChoice(const StoredChoice& stored);
// A label the converter's --label takes for a text in that format: empty, or
// an identifier the format's reader takes (a listing's: every assembler's).
bool IsUsableLabel(std::string_view label, TextFormat format = TextFormat::Listing);
// A C attribute the converter's --c-attribute takes: one line, no control characters.
bool IsUsableCAttribute(std::string_view attribute);
// --mask-colour's RRGGBB (upper-case hex) and back; nullopt when not six hex digits.
std::string MaskColourText(int rgb);
std::optional<int> ReadMaskColour(std::string_view text);
// --frames' all, N or N-M (frames counted from 0, at most kMaxFrameIndex), and back.
inline constexpr int kMaxFrameIndex = 9'999;
std::string FramesText(const TargetChoice& choice);
bool ReadFramesText(std::string_view text, TargetChoice& choice);

// True when the choice needs the converter's layout stages; false: the
// window's own generation, exactly as without a Target window.
bool UsesLayoutStages(const TargetChoice& choice);

// The options of one generation: layout and the resolved main window options.
ResolvedOptions EffectiveTarget(const TargetChoice& choice, const ResolvedOptions& resolved);
// The name the data goes under: the label, or "sprite" where the text needs
// one (C, XBM); empty for a listing without label.
std::string DataName(const TargetChoice& choice);

// "SSD1306 / ...", or "Custom (from SSD1306 / ...)".
std::string ChoiceTitle(const TargetChoice& choice);
// The settings in words, e.g. "pages of 8 rows, bit 0 on top, size header".
std::string SettingsInWords(const TargetChoice& choice, const OutputOptions& main);
// The chosen target's drawing call filled in with the name and size, one
// statement a line (\n between them); empty where the target has none, or
// the choice is custom and its bytes lie elsewhere than its library reads
// them (packing, cells, alignment, header, planes, mask, shifted copies).
std::string DrawingCall(const TargetChoice& choice, const ResolvedOptions& resolved);

// Bytes as a target's library draws them: data read under that layout at
// width x height (bytes past the data read as the target's paper; cells
// that do not divide the size leave the picture empty), 1 dark, a
// light-is-one target's 1 bits light; with shifted copies, the first copy
// of each cell.
// With an out size, only the pixels nearest to an out x out picture's are read.
BitImage ReadUnderLayout(const ByteString& data, int width, int height, const TargetEntry& target,
                         int outWidth = 0, int outHeight = 0);

// Whether a target's layout reads a sprite of this size (its cells divide it).
bool ReadsAtSize(int width, int height, const TargetEntry& target);

// The chosen layout as a target's entry, to read bytes under it: the layout
// and planes in effect (a custom choice's own, shifted copies and mask
// included), drawn as the target it started from draws (its polarity), named
// by ChoiceTitle.
TargetEntry ChosenEntry(const TargetChoice& choice);

// What a target's library shows at each pixel: its ink or paper, a grey
// level, a panel's red or yellow, or the background through a mask.
enum class Shade : uint8_t { White, Black, LightGrey, DarkGrey, Red, Yellow, Clear };
// Bytes as a target's library draws them, as ReadUnderLayout reads them, with
// the target's planes (grey levels or colours) and mask (Clear where it hides
// the pixel) read where its layout puts them.
std::vector<Shade> ReadShadesUnderLayout(const ByteString& data, int width, int height, const TargetEntry& target,
                                         int outWidth = 0, int outHeight = 0);

}  // namespace bitloom
