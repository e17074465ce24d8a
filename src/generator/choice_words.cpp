// The Target window's choice in words: the settings line and the drawing call.
#include "target_choice.h"

namespace bitloom {
namespace {

// The search resumes after the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, as it would match at every place and
// the loop would not end.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

// Collects one phrase per setting and joins them at the end, so the order of the blocks is the
// order of the words in the line. Most settings add a phrase only when they differ from the plain
// case; the byte and bit order are named for each layout in the switch.
std::string SettingsInWords(const TargetChoice& choice, const OutputOptions& main) {
    const LayoutOptions& l = choice.layout;
    std::vector<std::string> words;
    // The phrase tables in this function are indexed by the number of an enum value, so their
    // entries must stay in the order of the enum. The empty first entry holds the place of None,
    // which the condition before the lookup keeps out.
    static const char* const kDithers[] = {"", "Floyd-Steinberg dithering", "Atkinson dithering", "Bayer 4 x 4 dithering"};
    if (choice.bits.dither != Dither::None) words.push_back(kDithers[static_cast<int>(choice.bits.dither)]);
    // The threshold is named only when it differs from the default rule's, and not with Bayer
    // dithering.
    if (choice.bits.dither != Dither::Bayer4 && choice.bits.threshold != PictureBitsRule{}.threshold)
        words.push_back("threshold " + std::to_string(choice.bits.threshold));
    // A negative last frame stands for every frame, so it is tested before the comparison with the
    // first one.
    if (choice.frames)
        words.push_back(choice.frameLast < 0 ? "every frame a cell"
                        : choice.frameLast == choice.frameFirst ? "frame " + std::to_string(choice.frameFirst)
                        : "frames " + std::to_string(choice.frameFirst) + " to " + std::to_string(choice.frameLast) + " as cells");
    static const char* const kPlanes[] = {"", "four greys in two planes (low bit, then high bit)",
                                          "four greys, a row of each plane in turn",
                                          "a black plane, then a red plane", "a black plane, then a yellow plane"};
    if (choice.planes != PlaneMode::None) words.push_back(kPlanes[static_cast<int>(choice.planes)]);
    if (l.Cells()) words.push_back("cells of " + std::to_string(l.cellWidth) + " x " + std::to_string(l.cellHeight));
    // With 8 copies this reads "8 copies shifted right by 0 to 7".
    if (l.preshift > 1) words.push_back(std::to_string(l.preshift) + " copies shifted right by 0 to " + std::to_string(l.preshift - 1));
    // The same bit order needs different words per layout: a page byte stands upright, so its bits
    // are named from the top, while the others are named from the left. In rows of 7 pixels bit 7
    // holds no pixel, so the leftmost is bit 6 when the order is not least significant first.
    const bool lsb = l.bitOrder == BitOrder::LsbFirst;
    switch (l.byteOrder) {
        case ByteOrder::Page: words.push_back("pages of 8 rows"); words.push_back(lsb ? "bit 0 on top" : "bit 7 on top"); break;
        case ByteOrder::Vertical: words.push_back("8-pixel strips down"); words.push_back(lsb ? "bit 0 leftmost" : "bit 7 leftmost"); break;
        case ByteOrder::Horizontal: words.push_back("rows of 8 pixels"); words.push_back(lsb ? "bit 0 leftmost" : "bit 7 leftmost"); break;
        case ByteOrder::AppleHires: words.push_back("rows of 7 pixels, bit 7 clear"); words.push_back(lsb ? "bit 0 leftmost" : "bit 6 leftmost"); break;
        case ByteOrder::ZxScreen: words.push_back("the ZX Spectrum screen, then its attributes"); words.push_back(lsb ? "bit 0 leftmost" : "bit 7 leftmost"); break;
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
        // Closes the bracket opened above on both paths; a negative key means no transparent
        // colour was chosen, and the text stops after the meaning of a 1 bit.
        mask += choice.maskKey >= 0 ? ", #" + MaskColourText(choice.maskKey) + " transparent)" : ")";
        words.push_back(mask);
    }
    if (l.commentArt) words.push_back("rows drawn in comments");
    if (!choice.label.empty()) words.push_back("label " + choice.label);
    if (l.format == TextFormat::C) words.push_back("C array" + (l.cAttribute.empty() ? "" : " " + l.cAttribute));
    static const char* const kImages[] = {"", "LVGL 8 image descriptor (ALPHA_1BIT)", "LVGL 9 image descriptor (A1)"};
    // The image descriptor is tied to the C format, so a descriptor left selected under another
    // format is not named.
    if (l.format == TextFormat::C && l.cImage != CImage::None) words.push_back(kImages[static_cast<int>(l.cImage)]);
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
    // The target serves as a direct index into the table, so it must be that of an existing entry.
    const TargetEntry& own = Targets()[static_cast<size_t>(choice.target)];
    const TargetEntry chosen = ChosenEntry(choice);
    const LayoutOptions &a = chosen.layout, &b = own.layout;
    // Where the mask lies and what its 1 bits mean count only when there is a mask; testing one
    // side is enough, as both were just found equal. Settings not compared here, such as rotation,
    // flip or the text format, do not cost the choice its drawing call.
    return a.byteOrder == b.byteOrder && a.bitOrder == b.bitOrder && a.cellWidth == b.cellWidth &&
           a.cellHeight == b.cellHeight && a.align == b.align && a.sizeHeader == b.sizeHeader && a.mask == b.mask &&
           (!a.mask || (a.maskInterleave == b.maskInterleave && a.maskOneTransparent == b.maskOneTransparent)) &&
           a.preshift == b.preshift && chosen.planes == own.planes;
}

}  // namespace

// Fills the target's call template by replacing its "$" markers one after another. An empty result
// means there is no call to show: the target has no template, a custom layout differs from what
// the library reads, or the tile count does not fit.
std::string DrawingCall(const TargetChoice& choice, const ResolvedOptions& resolved) {
    const TargetEntry& entry = Targets()[choice.target];
    if (entry.drawCall.empty()) return {};
    // A custom layout the library does not read (a mask moved, shifted copies, other planes ...) gets no call.
    if (choice.custom && !ReadsAsTheTarget(choice)) return {};
    const std::string name = choice.label.empty() ? "sprite" : choice.label;
    const LayoutOptions& l = choice.layout;
    const int w = resolved.size.width, h = resolved.size.height;
    // The number of whole cells in the picture: 32 x 16 pixels in cells of 8 x 8 give 4 * 2 = 8.
    // It stays 0 without cells or when a side does not divide evenly, which the check below turns
    // into no call if the template asks for a count.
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
    // This size is worked out for horizontal rows whatever byte order was chosen, unlike the row
    // length below, which follows the layout.
    call = Replace(call, "$b", std::to_string(PackedSize(w, h, ByteOrder::Horizontal)));
    call = Replace(call, "$r", std::to_string(CellRowLength(l.byteOrder, w, h)));
    // True only for C output whose attribute is exactly PROGMEM; any other attribute text gives
    // false.
    call = Replace(call, "$g", l.format == TextFormat::C && l.cAttribute == "PROGMEM" ? "true" : "false");
    return call;
}

}  // namespace bitloom
