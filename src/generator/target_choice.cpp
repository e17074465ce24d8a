#include "target_choice.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "element_text.h"
#include "numeric_reading.h"
#include "option_names.h"
#include "preset_text.h"

namespace bitloom {
namespace {

LayoutOptions Layout(ByteOrder byteOrder, BitOrder bitOrder, int cellWidth = 0, int cellHeight = 0, int align = 1,
                     bool sizeHeader = false) {
    LayoutOptions layout;
    layout.byteOrder = byteOrder;
    layout.bitOrder = bitOrder;
    layout.cellWidth = cellWidth;
    layout.cellHeight = cellHeight;
    layout.align = align;
    layout.sizeHeader = sizeHeader;
    return layout;
}

}  // namespace

const std::vector<TargetEntry>& Targets() {
    using P = ByteOrder;
    using B = BitOrder;
    static const std::vector<TargetEntry> targets = [] {
        std::vector<TargetEntry> t;
        TargetEntry window{"window", 0, "Bitloom listing", "Assembler",
                           "Rows of 8 pixels to a byte, leftmost in bit 7, in the main window's byte order",
                           Layout(P::Horizontal, B::MsbFirst), false, -1, -1, false, ""};
        t.push_back(window);
        t.push_back({"ssd1306", 1, "SSD1306 / SH1106 / PCD8544 pages, MicroPython MONO_VLSB", "Displays",
                     "The controller's memory: columns of 8 pixels to a byte, bit 0 on top, in pages of 8 rows",
                     Layout(P::Page, B::LsbFirst), true, -1, -1, false,
                     "framebuf.FrameBuffer(bytearray($n), $w, $h, framebuf.MONO_VLSB)", PlaneMode::None,
                     "SSD1306, SH1106 and PCD8544 OLED/LCD controllers, MicroPython MONO_VLSB", "", "", ""});
        t.push_back({"adafruit-gfx", 0, "Adafruit GFX drawBitmap, MicroPython MONO_HLSB", "Displays",
                     "Rows of 8 pixels to a byte, leftmost in bit 7", Layout(P::Horizontal, B::MsbFirst), true, -1,
                     -1, false, "display.drawBitmap(x, y, $n, $w, $h, SSD1306_WHITE);"});
        t.push_back({"xbm-bits", 4, "XBM bits: drawXBitmap, u8g2 drawXBM, MicroPython MONO_HMSB", "Displays",
                     "Rows of 8 pixels to a byte, leftmost in bit 0, as X BitMaps store them",
                     Layout(P::Horizontal, B::LsbFirst), true, -1, -1, false, "u8g2.drawXBMP(x, y, $w, $h, $n);",
                     PlaneMode::None, "XBM bit order, u8g2 drawXBM, Adafruit GFX drawXBitmap", "", "", ""});
        t.push_back({"epaper", 8, "E-paper panels (1 is white)", "Displays",
                     "Rows of 8 pixels to a byte, leftmost in bit 7; dark pixels are 0, the padding is white",
                     Layout(P::Horizontal, B::MsbFirst), true, 1, 1, true,
                     "display.drawImage($n, x, y, $p, $h, false, false, $g);", PlaneMode::None,
                     "e-paper panels that take 1 as white", "", "", ""});
        t.push_back({"epaper-3c", 10, "Three-colour e-paper: black and red", "Displays",
                     "The black buffer, then the red one: rows of 8 pixels to a byte, leftmost in bit 7; ink is 0",
                     Layout(P::Horizontal, B::MsbFirst), true, 1, 1, true,
                     "display.drawImage($n, $n + $b, x, y, $p, $h, false, false, $g);", PlaneMode::BlackRed,
                     "three-colour e-paper: black plane, red plane, 0 is ink", "", "", ""});
        t.push_back({"arduboy", 2, "Arduboy sprites", "Consoles",
                     "Width and height, then columns of 8 pixels to a byte, bit 0 on top, in pages of 8 rows",
                     Layout(P::Page, B::LsbFirst, 0, 0, 1, true), true, -1, -1, false,
                     "Sprites::drawOverwrite(x, y, $n, 0);", PlaneMode::None,
                     "Arduboy sprites (width and height first)", "", "", "PROGMEM"});
        {
            LayoutOptions plusMask = Layout(P::Page, B::LsbFirst, 0, 0, 1, true);
            plusMask.mask = true;
            plusMask.maskInterleave = MaskInterleave::Byte;
            t.push_back({"arduboy-mask", 3, "Arduboy sprites with a mask", "Consoles",
                         "Sprites drawn over the background: each image byte, then its mask byte (1 shows the pixel)",
                         plusMask, true, -1, -1, false, "Sprites::drawPlusMask(x, y, $n, 0);", PlaneMode::None,
                     "Arduboy Sprites::drawPlusMask: image byte, then mask byte", "", "", "PROGMEM"});
        }
        t.push_back({"gb-1bpp", 5, "Game Boy 1bpp tiles", "Consoles",
                     "8 x 8 tiles left to right, then down; a byte a row, leftmost in bit 7",
                     Layout(P::Horizontal, B::MsbFirst, 8, 8), true, -1, -1, false,
                     "set_bkg_1bpp_data(0, $c, $n);", PlaneMode::None,
                     "Game Boy 1bpp 8 x 8 tiles and fonts", "\tdb\t", "DEF %s EQU %d", ""});
        t.push_back({"gb-2bpp", 9, "Game Boy 2bpp tiles (four greys)", "Consoles",
                     "8 x 8 tiles in four greys; per row the byte of the low bits, then of the high bits",
                     Layout(P::Horizontal, B::MsbFirst, 8, 8), true, -1, -1, false, "set_bkg_data(0, $c, $n);",
                     PlaneMode::Gb2bpp,
                     "Game Boy 2bpp 8 x 8 tiles, four greys (low, high byte a row)", "\tdb\t", "DEF %s EQU %d", ""});
        t.push_back({"gba-1bpp", 6, "Game Boy Advance 1bpp tiles", "Consoles",
                     "8 x 8 tiles left to right, then down; a byte a row, leftmost in bit 0",
                     Layout(P::Horizontal, B::LsbFirst, 8, 8), true, -1, -1, false,
                     "BitUnPack($n, &tile_mem[4][0], &(BUP){ $b, 1, 4, 0 });", PlaneMode::None,
                     "Game Boy Advance 1bpp tiles", "", "", ""});
        t.push_back({"c64-sprite", 7, "Commodore 64 hardware sprites", "Consoles",
                     "24 x 21 sprites, 3 bytes a row, leftmost in bit 7, each padded to 64 bytes",
                     Layout(P::Horizontal, B::MsbFirst, 24, 21, 64), true, -1, -1, false,
                     "\tlda #<($n/64)\n\tsta $07F8", PlaneMode::None,
                     "Commodore 64 hardware sprites, 64 bytes each", "\t.byte\t", "", ""});
        return t;
    }();
    return targets;
}

int TargetIndex(const std::string& key) {
    for (size_t i = 0; i < Targets().size(); ++i)
        if (Targets()[i].key == key) return static_cast<int>(i);
    return -1;
}

bool TargetChoice::operator==(const TargetChoice& other) const {
    return target == other.target && custom == other.custom && label == other.label && layout == other.layout &&
           bits == other.bits && planes == other.planes && maskKey == other.maskKey && frames == other.frames &&
           frameFirst == other.frameFirst && frameLast == other.frameLast;
}

TargetChoice ChooseTarget(int index, OutputOptions& main, const TargetChoice* previous) {
    if (previous && !previous->custom) {
        const TargetEntry& before = Targets()[previous->target];
        if (before.invert >= 0 && main.invert == before.invert) main.invert = 0;
        if (before.padding >= 0 && main.padding == before.padding) main.padding = 0;
    }
    TargetChoice choice;
    if (index < 0 || index >= static_cast<int>(Targets().size())) index = 0;
    const TargetEntry& entry = Targets()[index];
    choice.target = index;
    choice.layout = entry.layout;
    choice.planes = entry.planes;
    if (entry.namesByteOrder)
        main.byteOrder = entry.layout.byteOrder == ByteOrder::Page ? -1 : entry.layout.byteOrder == ByteOrder::Vertical;
    else if (main.byteOrder == 1)
        choice.layout.byteOrder = ByteOrder::Vertical;
    else
        main.byteOrder = 0;  // leaving pages: the window's own order is horizontal
    if (entry.invert >= 0) main.invert = entry.invert;
    if (entry.padding >= 0) main.padding = entry.padding;
    return choice;
}

TargetChoice MakeCustom(TargetChoice choice) {
    choice.custom = true;
    return choice;
}

bool IsUsableLabel(std::string_view label) {
    return label.empty() || (IsIdentifier(label) && ReservedNameReason(label).empty());
}

bool IsUsableCAttribute(std::string_view attribute) {
    for (char c : attribute)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

std::string MaskColourText(int rgb) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string text;
    for (int shift = 20; shift >= 0; shift -= 4) text += kHex[(rgb >> shift) & 0xF];
    return text;
}

std::optional<int> ReadMaskColour(std::string_view text) {
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (text.size() != 6 || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return static_cast<int>(value);
}

std::string FramesText(const TargetChoice& choice) {
    if (choice.frameLast < 0) return "all";
    if (choice.frameLast == choice.frameFirst) return std::to_string(choice.frameFirst);
    return std::to_string(choice.frameFirst) + "-" + std::to_string(choice.frameLast);
}

bool ReadFramesText(std::string_view text, TargetChoice& choice) {
    if (text == "all") {
        choice.frames = true;
        choice.frameFirst = 0;
        choice.frameLast = -1;
        return true;
    }
    const size_t dash = text.find('-');
    const auto first = WholeIn(std::string(text.substr(0, dash)), 0, kMaxFrameIndex);
    const auto last = dash == std::string_view::npos ? first : WholeIn(std::string(text.substr(dash + 1)), 0, kMaxFrameIndex);
    if (!first || !last || *last < *first) return false;
    choice.frames = true;
    choice.frameFirst = *first;
    choice.frameLast = *last;
    return true;
}

bool UsesLayoutStages(const TargetChoice& choice) {
    // The window's own generation takes either of its byte orders, as the converter's does.
    LayoutOptions window;
    window.byteOrder = choice.layout.byteOrder == ByteOrder::Vertical ? ByteOrder::Vertical : ByteOrder::Horizontal;
    return !choice.label.empty() || !(choice.layout == window) || choice.planes != PlaneMode::None || choice.frames;
}

ResolvedOptions EffectiveTarget(const TargetChoice& choice, const ResolvedOptions& resolved) {
    ResolvedOptions target = resolved;
    LayoutOptions& layout = target.layout;
    layout = choice.layout;
    if (layout.format == TextFormat::Xbm) {
        layout.byteOrder = ByteOrder::Horizontal;
        layout.bitOrder = BitOrder::LsbFirst;
        layout.cellWidth = layout.cellHeight = 0;
        layout.align = 1;
        layout.sizeHeader = false;
    }
    return target;
}

std::string DataName(const TargetChoice& choice) {
    if (!choice.label.empty()) return choice.label;
    return choice.layout.format == TextFormat::Listing ? std::string() : "sprite";
}

std::string ChoiceTitle(const TargetChoice& choice) {
    const std::string& name = Targets()[choice.target].name;
    return choice.custom ? "Custom (from " + name + ")" : name;
}

namespace {

// One element in any of the window's notations and C's (hex in either case).
std::optional<uint8_t> ReadElement(std::string_view t) {
    int base = 10;
    auto strip = [&](size_t front, size_t back, int b) {
        t = t.substr(front, t.size() - front - back);
        base = b;
    };
    if (t.empty()) return std::nullopt;
    if (t[0] == '$') strip(1, 0, 16);
    else if (t[0] == '%') strip(1, 0, 2);
    else if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) strip(2, 0, 16);
    // Before 0b: the suffix form of $B0 to $BF begins with it too (0B0h).
    else if (t.back() == 'h' || t.back() == 'H') strip(0, 1, 16);
    else if (t.size() > 2 && t[0] == '0' && (t[1] == 'b' || t[1] == 'B')) strip(2, 0, 2);
    else if (t.size() > 1 && (t.back() == 'b' || t.back() == 'B')) strip(0, 1, 2);
    if (t.empty()) return std::nullopt;
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value, base);
    if (ec != std::errc() || end != t.data() + t.size() || value > 255) return std::nullopt;
    return static_cast<uint8_t>(value);
}

bool AppendElements(std::string_view list, ByteString& bytes) {
    size_t start = 0;
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string_view::npos) comma = list.size();
        std::string_view item = list.substr(start, comma - start);
        while (!item.empty() && std::isspace(static_cast<unsigned char>(item.front()))) item.remove_prefix(1);
        while (!item.empty() && std::isspace(static_cast<unsigned char>(item.back()))) item.remove_suffix(1);
        if (!item.empty()) {
            const auto value = ReadElement(item);
            if (!value) return false;
            bytes.push_back(*value);
        }
        start = comma + 1;
    }
    return true;
}

}  // namespace

std::optional<PastedData> ReadPastedData(std::string_view text) {
    PastedData data;
    const size_t open = text.find('{');
    if (open != std::string_view::npos) {
        const size_t close = text.find('}', open);
        data.format = text.find("_bits[]") != std::string_view::npos ? "XBM" : "C array";
        if (close == std::string_view::npos || !AppendElements(text.substr(open + 1, close - open - 1), data.bytes))
            return std::nullopt;
    } else {
        data.format = "listing";
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            std::string_view line = text.substr(start, end - start);
            start = end + 1;
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            // The row prefix ends at the last blank before the elements.
            const size_t blank = line.find_last_of(" \t");
            std::string_view elements = blank == std::string_view::npos ? line : line.substr(blank + 1);
            if (elements.empty()) continue;
            if (line.back() == ':' || line.find('=') != std::string_view::npos) continue;  // labels and equates
            if (!AppendElements(elements, data.bytes)) return std::nullopt;
        }
    }
    if (data.bytes.empty()) return std::nullopt;
    return data;
}

}  // namespace bitloom
