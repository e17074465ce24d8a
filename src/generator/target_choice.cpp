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

// C reads the notations the notation table ranks for it.
bool IsCNotation(Notation n) {
    for (const NotationEntry& entry : NotationTable())
        if (entry.notation == n) return entry.cRank > 0;
    return false;
}

// Selects the notation in the main window's "Radix:" and "Num Format:" lists.
void SelectNotation(Notation n, OutputOptions& main) {
    for (const NotationEntry& entry : NotationTable()) {
        if (entry.notation != n) continue;
        main.radix = static_cast<int>(entry.radix);
        const std::vector<std::string>& list = NotationList(main.radix);
        main.notation = static_cast<int>(std::find(list.begin(), list.end(), entry.sample) - list.begin());
    }
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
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
                     -1, false, "display.drawBitmap(x, y, $n, $w, $h, SSD1306_WHITE);", PlaneMode::None, "", "", "",
                     "PROGMEM"});
        t.push_back({"xbm-bits", 4, "XBM bits: drawXBitmap, u8g2 drawXBMP, MicroPython MONO_HMSB", "Displays",
                     "Rows of 8 pixels to a byte, leftmost in bit 0, as X BitMaps store them",
                     Layout(P::Horizontal, B::LsbFirst), true, -1, -1, false, "u8g2.drawXBMP(x, y, $w, $h, $n);",
                     PlaneMode::None, "XBM bit order, u8g2 drawXBMP, Adafruit GFX drawXBitmap", "", "", "PROGMEM"});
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
                     "const BUP bup = { $b, 1, 4, 0 };\nBitUnPack($n, &tile_mem[4][0], &bup);", PlaneMode::None,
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

namespace {



}  // namespace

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

StoredChoice StoreChoice(const TargetChoice& choice) {
    StoredChoice stored{{"target", Targets()[choice.target].key}, {"custom", choice.custom ? "true" : "false"}};
    if (!choice.custom) return stored;
    const LayoutOptions& l = choice.layout;
    stored["byteOrder"] = ByteOrderWords()[static_cast<size_t>(l.byteOrder)];
    stored["bitOrder"] = BitOrderWords()[static_cast<size_t>(l.bitOrder)];
    stored["rotate"] = RotationWords()[static_cast<size_t>(l.rotation)];
    stored["flip"] = FlipWords()[static_cast<size_t>(l.flip)];
    stored["cell"] = l.Cells() ? std::to_string(l.cellWidth) + "x" + std::to_string(l.cellHeight) : "none";
    stored["align"] = std::to_string(l.align);
    stored["sizeHeader"] = l.sizeHeader ? "true" : "false";
    stored["label"] = choice.label;
    stored["equate"] = l.equate;
    stored["format"] = l.format == TextFormat::C ? "c" : l.format == TextFormat::Xbm ? "xbm" : "listing";
    stored["cAttribute"] = l.cAttribute;
    stored["lineEnd"] = LineEndWords()[static_cast<size_t>(l.lineEnd)];
    stored["threshold"] = std::to_string(choice.bits.threshold);
    stored["dither"] = DitherWords()[static_cast<size_t>(choice.bits.dither)];
    stored["planes"] = PlaneWords()[static_cast<size_t>(choice.planes)];
    stored["mask"] = l.mask ? "true" : "false";
    stored["maskColour"] = choice.maskKey < 0 ? "none" : MaskColourText(choice.maskKey);
    stored["maskInterleave"] = MaskInterleaveWords()[static_cast<size_t>(l.maskInterleave)];
    stored["maskPolarity"] = l.maskOneTransparent ? "transparent" : "opaque";
    stored["preshift"] = std::to_string(l.preshift);
    stored["commentArt"] = l.commentArt ? "true" : "false";
    stored["frames"] = choice.frames ? FramesText(choice) : "none";
    return stored;
}

TargetChoice RestoreChoice(const StoredChoice& stored) {
    auto value = [&stored](const char* name) -> const std::string* {
        const auto at = stored.find(name);
        return at == stored.end() ? nullptr : &at->second;
    };
    // One of words, by its index; or nothing.
    auto word = [&value](const char* name, const std::vector<std::string>& words) -> std::optional<int> {
        const std::string* text = value(name);
        for (size_t i = 0; text && i < words.size(); ++i)
            if (*text == words[i]) return static_cast<int>(i);
        return std::nullopt;
    };
    auto flag = [&word](const char* name) { return word(name, {"false", "true"}); };
    TargetChoice choice;
    const std::string* key = value("target");
    const int index = key ? TargetIndex(*key) : -1;
    if (index < 0) return choice;
    choice.target = index;
    choice.layout = Targets()[index].layout;
    choice.planes = Targets()[index].planes;
    if (flag("custom").value_or(0) == 0) return choice;
    choice.custom = true;
    LayoutOptions& l = choice.layout;
    if (auto v = word("byteOrder", ByteOrderWords())) l.byteOrder = static_cast<ByteOrder>(*v);
    if (auto v = word("bitOrder", BitOrderWords())) l.bitOrder = static_cast<BitOrder>(*v);
    if (auto v = word("rotate", RotationWords())) l.rotation = static_cast<Rotation>(*v);
    if (auto v = word("flip", FlipWords())) l.flip = static_cast<Flip>(*v);
    if (const std::string* cell = value("cell")) {
        const size_t x = cell->find('x');
        const auto w = x == std::string::npos ? std::nullopt : WholeIn(cell->substr(0, x), 1, 999);
        const auto h = x == std::string::npos ? std::nullopt : WholeIn(cell->substr(x + 1), 1, 999);
        if (*cell == "none") l.cellWidth = l.cellHeight = 0;
        else if (w && h) l.cellWidth = *w, l.cellHeight = *h;
    }
    if (const std::string* align = value("align"))
        if (auto v = WholeIn(*align, 1, 4096)) l.align = *v;
    if (auto v = flag("sizeHeader")) l.sizeHeader = *v == 1;
    if (const std::string* label = value("label"); label && IsUsableLabel(*label)) choice.label = *label;
    if (const std::string* equate = value("equate"); equate && IsEquateFormat(*equate)) l.equate = *equate;
    if (auto v = word("format", {"listing", "c", "xbm"})) l.format = *v == 1 ? TextFormat::C : *v == 2 ? TextFormat::Xbm : TextFormat::Listing;
    if (const std::string* attribute = value("cAttribute"); attribute && IsUsableCAttribute(*attribute))
        l.cAttribute = *attribute;
    if (auto v = word("lineEnd", LineEndWords())) l.lineEnd = static_cast<LineEnd>(*v);
    if (const std::string* threshold = value("threshold"))
        if (auto v = WholeIn(*threshold, 1, 765)) choice.bits.threshold = *v;
    if (auto v = word("dither", DitherWords())) choice.bits.dither = static_cast<Dither>(*v);
    // Bayer's matrix sets every pixel's threshold: no other is in effect with it.
    if (choice.bits.dither == Dither::Bayer4) choice.bits.threshold = PictureBitsRule{}.threshold;
    if (auto v = word("planes", PlaneWords())) choice.planes = static_cast<PlaneMode>(*v);
    if (auto v = flag("mask")) l.mask = *v == 1;
    if (const std::string* key = value("maskColour"))
        if (auto v = ReadMaskColour(*key)) choice.maskKey = *v;
    if (auto v = word("maskInterleave", MaskInterleaveWords())) l.maskInterleave = static_cast<MaskInterleave>(*v);
    if (auto v = word("maskPolarity", {"opaque", "transparent"})) l.maskOneTransparent = *v == 1;
    if (const std::string* preshift = value("preshift"))
        if (auto v = WholeIn(*preshift, 1, 8)) l.preshift = *v;
    if (auto v = flag("commentArt")) l.commentArt = *v == 1;
    if (const std::string* frames = value("frames")) {
        TargetChoice read = choice;
        if (*frames != "none" && ReadFramesText(*frames, read)) choice = read;
    }
    return choice;
}

void FollowMainWindow(TargetChoice& choice, const OutputOptions& main) {
    if (main.byteOrder == 0) choice.layout.byteOrder = ByteOrder::Horizontal;
    if (main.byteOrder == 1) choice.layout.byteOrder = ByteOrder::Vertical;
    if (!choice.custom) {
        const TargetEntry& entry = Targets()[choice.target];
        const bool byteOrderKept = !entry.namesByteOrder || choice.layout.byteOrder == entry.layout.byteOrder;
        const bool invertKept = entry.invert < 0 || (main.invert == 0) == (entry.invert == 0);
        const bool paddingKept = entry.padding < 0 || (main.padding == 0) == (entry.padding == 0);
        if (!byteOrderKept || !invertKept || !paddingKept) choice.custom = true;
    }
    const Notation notation = ResolveNotation(main.radix, main.notation);
    if ((choice.layout.format == TextFormat::C && !IsCNotation(notation)) ||
        (choice.layout.format == TextFormat::Xbm && (notation != Notation::PrefixHex || main.rle == 1))) {
        choice.layout.format = TextFormat::Listing;
        choice.custom = true;
    }
}

bool ApplyToMainWindow(const TargetChoice& choice, OutputOptions& main) {
    const OutputOptions before = main;
    main.byteOrder = choice.layout.byteOrder == ByteOrder::Page ? -1 : choice.layout.byteOrder == ByteOrder::Vertical ? 1 : 0;
    const Notation notation = ResolveNotation(main.radix, main.notation);
    const bool needsHex = choice.layout.format == TextFormat::Xbm && notation != Notation::PrefixHex;
    const bool needsC = choice.layout.format == TextFormat::C && !IsCNotation(notation);
    if (needsHex || needsC) {
        SelectNotation(Notation::PrefixHex, main);
    }
    if (choice.layout.format == TextFormat::Xbm) main.rle = 0;
    if (choice.layout.format != TextFormat::Listing && main.rowPrefix != "    " &&
        (main.rowPrefix.find('.') != std::string::npos || main.rowPrefix == RowPrefixList()[2]))
        main.rowPrefix = "    ";  // an assembler directive has no place in C text
    return main.byteOrder != before.byteOrder || main.radix != before.radix || main.notation != before.notation ||
           main.rowPrefix != before.rowPrefix || main.rle != before.rle;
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

std::string RefusedCombination(const ResolvedOptions& target) {
    if (target.compression != Compression::Rle) return {};
    // Compressed data has no fixed size to align or to announce.
    if (target.layout.align > 1) return "Alignment does not go with RLE: compressed data has no fixed size to align.";
    if (target.layout.sizeHeader) return "A size header does not go with RLE.";
    return {};
}

std::string DataName(const TargetChoice& choice) {
    if (!choice.label.empty()) return choice.label;
    return choice.layout.format == TextFormat::Listing ? std::string() : "sprite";
}

std::string ChoiceTitle(const TargetChoice& choice) {
    const std::string& name = Targets()[choice.target].name;
    return choice.custom ? "Custom (from " + name + ")" : name;
}

std::string SettingsInWords(const TargetChoice& choice, const OutputOptions& main) {
    const LayoutOptions& l = choice.layout;
    std::vector<std::string> words;
    static const char* const kDithers[] = {"", "Floyd-Steinberg dithering", "Atkinson dithering", "Bayer 4 x 4 dithering"};
    if (choice.bits.dither != Dither::None) words.push_back(kDithers[static_cast<int>(choice.bits.dither)]);
    if (choice.bits.dither != Dither::Bayer4 && choice.bits.threshold != PictureBitsRule{}.threshold)
        words.push_back("threshold " + std::to_string(choice.bits.threshold));
    if (choice.frames)
        words.push_back(choice.frameLast < 0 ? "every frame a cell"
                        : choice.frameLast == choice.frameFirst ? "frame " + std::to_string(choice.frameFirst)
                        : "frames " + std::to_string(choice.frameFirst) + " to " + std::to_string(choice.frameLast) + " as cells");
    static const char* const kPlanes[] = {"", "four greys in two planes (low bit, then high bit)",
                                          "four greys, a row of each plane in turn",
                                          "a black plane, then a red plane", "a black plane, then a yellow plane"};
    if (choice.planes != PlaneMode::None) words.push_back(kPlanes[static_cast<int>(choice.planes)]);
    if (l.Cells()) words.push_back("cells of " + std::to_string(l.cellWidth) + " x " + std::to_string(l.cellHeight));
    if (l.preshift > 1) words.push_back(std::to_string(l.preshift) + " copies shifted right by 0 to " + std::to_string(l.preshift - 1));
    const bool lsb = l.bitOrder == BitOrder::LsbFirst;
    switch (l.byteOrder) {
        case ByteOrder::Page: words.push_back("pages of 8 rows"); words.push_back(lsb ? "bit 0 on top" : "bit 7 on top"); break;
        case ByteOrder::Vertical: words.push_back("8-pixel strips down"); words.push_back(lsb ? "bit 0 leftmost" : "bit 7 leftmost"); break;
        case ByteOrder::Horizontal: words.push_back("rows of 8 pixels"); words.push_back(lsb ? "bit 0 leftmost" : "bit 7 leftmost"); break;
    }
    if (main.invert != 0) words.push_back("inverted");
    if (main.padding != 0) words.push_back("black padding");
    static const char* const kTurns[] = {"", "turned 90", "turned 180", "turned 270"};
    static const char* const kFlips[] = {"", "mirrored", "upside down", "mirrored and upside down"};
    if (l.rotation != Rotation::None) words.push_back(kTurns[static_cast<int>(l.rotation)]);
    if (l.flip != Flip::None) words.push_back(kFlips[static_cast<int>(l.flip)]);
    if (main.rle == 1) words.push_back("run-length compressed");
    if (l.align > 1) words.push_back("each padded to " + std::to_string(l.align) + " bytes");
    if (l.sizeHeader) words.push_back("size header");
    if (l.mask) {
        static const char* const kWhere[] = {"after each byte", "after each row", "after each cell", "in an array of its own"};
        std::string mask = std::string("mask ") + kWhere[static_cast<int>(l.maskInterleave)] + " (1 " +
                           (l.maskOneTransparent ? "transparent" : "opaque");
        mask += choice.maskKey >= 0 ? ", #" + MaskColourText(choice.maskKey) + " transparent)" : ")";
        words.push_back(mask);
    }
    if (l.commentArt) words.push_back("rows drawn in comments");
    if (!choice.label.empty()) words.push_back("label " + choice.label);
    if (l.format == TextFormat::C) words.push_back("C array" + (l.cAttribute.empty() ? "" : " " + l.cAttribute));
    if (l.format == TextFormat::Xbm) words.push_back("X BitMap");
    if (l.lineEnd == LineEnd::Lf) words.push_back("LF line ends");
    std::string text;
    for (const std::string& w : words) text += (text.empty() ? "" : ", ") + w;
    return text;
}

namespace {

// True when the bytes of a choice lie where the target's library reads them:
// the same packing, cells, alignment, header, planes and mask, and no copies.
bool ReadsAsTheTarget(const TargetChoice& choice) {
    const TargetEntry& own = Targets()[static_cast<size_t>(choice.target)];
    const TargetEntry chosen = ChosenEntry(choice);
    const LayoutOptions &a = chosen.layout, &b = own.layout;
    return a.byteOrder == b.byteOrder && a.bitOrder == b.bitOrder && a.cellWidth == b.cellWidth &&
           a.cellHeight == b.cellHeight && a.align == b.align && a.sizeHeader == b.sizeHeader && a.mask == b.mask &&
           (!a.mask || (a.maskInterleave == b.maskInterleave && a.maskOneTransparent == b.maskOneTransparent)) &&
           a.preshift == b.preshift && chosen.planes == own.planes;
}

}  // namespace

std::string DrawingCall(const TargetChoice& choice, const ResolvedOptions& resolved) {
    const TargetEntry& entry = Targets()[choice.target];
    if (entry.drawCall.empty()) return {};
    // A custom layout the library does not read (a mask moved, shifted copies, other planes ...) gets no call.
    if (choice.custom && !ReadsAsTheTarget(choice)) return {};
    const std::string name = choice.label.empty() ? "sprite" : choice.label;
    const LayoutOptions& l = choice.layout;
    const int w = resolved.size.width, h = resolved.size.height;
    const int cells = l.Cells() && w % l.cellWidth == 0 && h % l.cellHeight == 0
                          ? (w / l.cellWidth) * (h / l.cellHeight) : 0;
    // A tile count the call cannot take (cells that do not divide, more than its 8 bits hold) gives no call.
    if (entry.drawCall.find("$c") != std::string::npos && (cells < 1 || cells > 255)) return {};
    std::string call = entry.drawCall;
    call = Replace(call, "$n", name);
    call = Replace(call, "$w", std::to_string(w));
    call = Replace(call, "$h", std::to_string(h));
    call = Replace(call, "$p", std::to_string(resolved.size.paddedWidth));
    call = Replace(call, "$c", std::to_string(cells));
    call = Replace(call, "$b", std::to_string(PackedSize(w, h, ByteOrder::Horizontal)));
    call = Replace(call, "$g", l.format == TextFormat::C && l.cAttribute == "PROGMEM" ? "true" : "false");
    return call;
}

namespace {

// Where a target's layout puts each pixel's bit of each of its parts: its
// planes (one, or the two of colours or grey levels), then its mask. With
// shifted copies, the first copy of each cell (the sprite drawn at x = 0).
class LayoutReader {
public:
    LayoutReader(const ByteString& data, int width, int height, const TargetEntry& target)
        : data_(data), l_(target.layout), paper_(target.oneIsWhite ? 0xFF : 0x00) {
        cw_ = l_.Cells() ? l_.cellWidth : width;
        ch_ = l_.Cells() ? l_.cellHeight : height;
        valid_ = width > 0 && height > 0 && width % cw_ == 0 && height % ch_ == 0;
        if (!valid_) return;
        copies_ = static_cast<size_t>(std::max(1, l_.preshift));
        const int copyWidth = cw_ + static_cast<int>(copies_) - 1;
        copyWidth_ = static_cast<size_t>(copyWidth);
        packed_ = PackedSize(copyWidth, ch_, l_.byteOrder);
        row_ = static_cast<size_t>(std::max(1, CellRowLength(l_.byteOrder, copyWidth, ch_)));
        planes_ = static_cast<size_t>(PlaneCount(target.planes));
        byRow_ = PlanesByRow(target.planes);
        maskApart_ = l_.mask && l_.maskInterleave == MaskInterleave::None;
        const size_t content = (planes_ + (l_.mask && !maskApart_ ? 1 : 0)) * packed_;
        const size_t align = static_cast<size_t>(std::max(1, l_.align));
        stride_ = (content + align - 1) / align * align;
        maskStride_ = (packed_ + align - 1) / align * align;
        header_ = l_.sizeHeader ? 2 : 0;
        columns_ = width / cw_;
        cellCount_ = static_cast<size_t>(columns_) * static_cast<size_t>(height / ch_) * copies_;
        rowBytes_ = static_cast<size_t>((copyWidth + 7) / 8);
    }
    bool Valid() const { return valid_; }
    size_t Planes() const { return planes_; }

    // The bit of part 0 (the sprite, or the low or black plane), part 1 (the
    // other plane) and, after the planes, the mask.
    uint8_t Bit(int x, int y, size_t part) const {
        const int cx = x % cw_, cy = y % ch_;
        const size_t cell =
            (static_cast<size_t>(y / ch_) * static_cast<size_t>(columns_) + static_cast<size_t>(x / cw_)) * copies_;
        size_t byte = 0;
        int bit = 0;  // the pixel's place among its byte's eight
        switch (l_.byteOrder) {
            case ByteOrder::Horizontal: byte = static_cast<size_t>(cy) * rowBytes_ + static_cast<size_t>(cx / 8); bit = cx % 8; break;
            case ByteOrder::Vertical: byte = static_cast<size_t>(cx / 8) * static_cast<size_t>(ch_) + static_cast<size_t>(cy); bit = cx % 8; break;
            case ByteOrder::Page: byte = static_cast<size_t>(cy / 8) * copyWidth_ + static_cast<size_t>(cx); bit = cy % 8; break;
        }
        size_t at = header_ + cell * stride_;
        const bool isMask = part == planes_;
        const size_t parts = planes_ + 1;  // the parts a byte or row interleave takes in turn
        if (isMask && maskApart_) at = header_ + cellCount_ * stride_ + cell * maskStride_ + byte;  // its own array, after the cells
        else if (l_.mask && l_.maskInterleave == MaskInterleave::Byte) at += parts * byte + part;
        else if (l_.mask && l_.maskInterleave == MaskInterleave::Row) at += (byte / row_) * parts * row_ + part * row_ + byte % row_;
        else if (byRow_ && !isMask) at += (byte / row_) * planes_ * row_ + part * row_ + byte % row_;
        else at += part * packed_ + byte;  // whole planes, then (after each cell) the mask
        // Bytes the data lacks (a plane of colour, say) show the paper, not ink.
        const uint8_t value = at < data_.size() ? data_[at] : isMask ? 0 : paper_;
        const uint8_t mask = l_.bitOrder == BitOrder::MsbFirst ? static_cast<uint8_t>(0x80 >> bit) : static_cast<uint8_t>(1 << bit);
        return (value & mask) ? 1 : 0;
    }

private:
    const ByteString& data_;
    const LayoutOptions& l_;
    uint8_t paper_ = 0;
    int cw_ = 1, ch_ = 1, columns_ = 1;
    bool valid_ = false, byRow_ = false, maskApart_ = false;
    size_t packed_ = 0, row_ = 1, stride_ = 0, maskStride_ = 0, header_ = 0, cellCount_ = 0, rowBytes_ = 1;
    size_t planes_ = 1, copies_ = 1, copyWidth_ = 1;
};

// Each out pixel read from the sprite's pixel nearest to it, so a small picture of a large sprite costs only its own pixels.
template <class Read>
void ForEachOutPixel(int width, int height, int outWidth, int outHeight, Read&& read) {
    for (int oy = 0; oy < outHeight; ++oy) {
        const int y = static_cast<int>(static_cast<long long>(oy) * height / outHeight);
        for (int ox = 0; ox < outWidth; ++ox)
            read(ox, oy, static_cast<int>(static_cast<long long>(ox) * width / outWidth), y);
    }
}

}  // namespace

bool ReadsAtSize(int width, int height, const TargetEntry& target) {
    const ByteString none;
    return LayoutReader(none, width, height, target).Valid();
}

BitImage ReadUnderLayout(const ByteString& data, int width, int height, const TargetEntry& target, int outWidth,
                         int outHeight) {
    if (outWidth <= 0 || outHeight <= 0) outWidth = width, outHeight = height;
    BitImage image(outWidth, outHeight);
    const LayoutReader reader(data, width, height, target);
    if (!reader.Valid()) return image;
    const uint8_t light = target.oneIsWhite ? 1 : 0;
    ForEachOutPixel(width, height, outWidth, outHeight, [&](int ox, int oy, int x, int y) {
        image.Set(ox, oy, static_cast<uint8_t>(reader.Bit(x, y, 0) ^ light));
    });
    return image;
}

TargetEntry ChosenEntry(const TargetChoice& choice) {
    TargetEntry entry = Targets()[static_cast<size_t>(choice.target)];
    entry.name = ChoiceTitle(choice);
    ResolvedOptions options;
    entry.layout = EffectiveTarget(choice, options).layout;
    entry.planes = choice.planes;
    return entry;
}

std::vector<Shade> ReadShadesUnderLayout(const ByteString& data, int width, int height, const TargetEntry& target,
                                         int outWidth, int outHeight) {
    if (outWidth <= 0 || outHeight <= 0) outWidth = width, outHeight = height;
    std::vector<Shade> shades(static_cast<size_t>(std::max(0, outWidth)) * std::max(0, outHeight), Shade::White);
    const LayoutReader reader(data, width, height, target);
    if (!reader.Valid()) return shades;
    const uint8_t light = target.oneIsWhite ? 1 : 0;
    const PlaneMode planes = target.planes;
    ForEachOutPixel(width, height, outWidth, outHeight, [&](int ox, int oy, int x, int y) {
        const uint8_t a = reader.Bit(x, y, 0) ^ light;
        Shade shade = a ? Shade::Black : Shade::White;
        if (planes == PlaneMode::Grey4 || planes == PlaneMode::Gb2bpp) {
            static constexpr Shade kLevels[] = {Shade::White, Shade::LightGrey, Shade::DarkGrey, Shade::Black};
            shade = kLevels[a | ((reader.Bit(x, y, 1) ^ light) << 1)];
        } else if (planes != PlaneMode::None) {
            if (!a && (reader.Bit(x, y, 1) ^ light)) shade = planes == PlaneMode::BlackRed ? Shade::Red : Shade::Yellow;
        }
        // The mask comes after the planes, and hides whatever they show.
        if (target.layout.mask && reader.Bit(x, y, reader.Planes()) == (target.layout.maskOneTransparent ? 1 : 0))
            shade = Shade::Clear;
        shades[static_cast<size_t>(oy) * outWidth + ox] = shade;
    });
    return shades;
}

}  // namespace bitloom
