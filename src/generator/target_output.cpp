/*
 * Writes an encoded sprite as an assembler listing, a C header, a MicroPython module, an XBM
 * picture or raw bytes. WriteText picks the writer by format; the C and MicroPython files are
 * built as a head, one block per sprite and a tail, in that order, because the tail refers to the
 * names the blocks define. Listings and C arrays share AppendDataLines for their data lines. Much
 * of the rest is sizing room in advance, and LineBlock depends on those sizes being true upper
 * bounds. The name helpers turn paths and free text into identifiers.
 */
#include "target_output.h"

#include "output_parts.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <initializer_list>
#include <optional>

#include "comment_art.h"
#include "element_text.h"
#include "listing_layout.h"
#include "mask_plane.h"
#include "preset_text.h"
#include "preshift.h"
#include "rle.h"

namespace bitloom {
namespace {


// name with every run of characters outside [A-Za-z0-9] made one "_" and
// none at either end: no "__" anywhere, no "_" first.
std::string CleanName(std::string_view name) {
    std::string clean;
    // An underscore counts as a separator too, so "my--sprite_ 1" becomes "my_sprite_1". The ASCII
    // test keeps out letters that a locale might add.
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x80 && std::isalnum(u))
            clean += c;
        else if (!clean.empty() && clean.back() != '_')
            clean += '_';
    }
    if (!clean.empty() && clean.back() == '_') clean.pop_back();
    return clean;
}

// A number's digits without an allocation.
struct Decimal {
    // The view points into this object, so it must not outlive it. A temporary lasts to the end of
    // the full expression, which is enough for a call such as AppendPieces(text,
    // {Decimal(k).View()}). The 24 characters hold the 20 digits of the largest 64-bit number.
    explicit Decimal(size_t value) { size = static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits); }
    std::string_view View() const { return {digits, size}; }
    char digits[24];
    size_t size;
};

// Appends the pieces without the temporaries that + makes; a line per cell
// of a sprite of many tiny cells is mostly this.
void AppendPieces(std::string& text, std::initializer_list<std::string_view> pieces) {
    for (std::string_view piece : pieces) text.append(piece);
}

// Lines of pieces and numbers written through a pointer into room made once
// (no append per piece), for the block of lines a C text has per cell.
class LineBlock {
public:
    // Room for lines lines of at most lineChars characters each.
    LineBlock(std::string& text, size_t lines, size_t lineChars) : text_(text) {
        // The text grows to the worst case at once, and p_ then points into its buffer. Nothing
        // else may touch the text while the block lives: an append would land behind the unused
        // room, or move the buffer away from p_.
        const size_t start = text.size();
        text.resize(start + lines * lineChars);
        p_ = text.data() + start;
    }
    // A copy would hold its own p_ into the same text, and the two destructors would each cut it
    // at a different place.
    LineBlock(const LineBlock&) = delete;
    LineBlock& operator=(const LineBlock&) = delete;
    // Cuts off the room that was not used. The text is complete only after this, so the callers
    // close a scope around the block before they append more.
    ~LineBlock() { text_.resize(static_cast<size_t>(p_ - text_.data())); }
    void Put(std::string_view piece) {
        // No bounds test here: the lineChars given to the constructor must cover the longest line,
        // so a piece added to a line has to be added to that sum as well.
        std::memcpy(p_, piece.data(), piece.size());
        p_ += piece.size();
    }
    void Put(size_t number) { p_ = std::to_chars(p_, p_ + 20, number).ptr; }

private:
    std::string& text_;
    char* p_;
};

// Room for the lines of a sprite's text other than its data: a few before
// it, and per cell a label or size line and a table line.
size_t TextAroundCells(const EncodedSprite& sprite, const std::string& name) {
    // Used only for reserve, so a low estimate costs a reallocation and nothing else. AppendCArray
    // doubles it, as its cells have both a size line and a table line.
    return 8 * (name.size() + 48) + sprite.cells.size() * (name.size() + 48);
}

LineStyle Style(const ResolvedOptions& options, bool commaAfterEach) {
    LineStyle style;
    style.lineEnd = options.layout.LineEndText();
    // A listing passes false and C passes true, where the comma after the last element is allowed
    // too.
    style.commaAfterEach = commaAfterEach;
    style.endLastLine = true;
    return style;
}

// Sprite bytes and mask bytes alternate in the cells.
bool BytePairs(const LayoutOptions& layout) { return layout.mask && layout.maskInterleave == MaskInterleave::Byte; }

// Appends the header as a row of 2, then each cell (of the mask's own array
// when maskArray) with its own row length; before() appends what goes before cell k.
template <class BeforeCell>
void AppendDataLines(std::string& text, const EncodedSprite& sprite, const ResolvedOptions& options,
                     bool commaAfterEach, BeforeCell&& before, bool maskArray = false) {
    LineStyle style = Style(options, commaAfterEach);
    style.endLastLine = !sprite.openEnd;
    const LayoutOptions& layout = options.layout;
    // Bytes in turn: each plane's (one without planes), then the mask's.
    const int parts = !maskArray && BytePairs(layout) ? sprite.planes + 1 : 1;
    const ByteTexts& texts = ByteTextsOf(options.notation);
    // The text around the data lines per cell (labels, sizes, table lines)
    // is reserved by the caller, so a sprite of many cells grows the text once.
    text.reserve(text.size() + LinesBound(sprite.Size(), texts, options.rowPrefix, style) + 16);
    // The size header is two numbers, not pixels: it gets no art.
    if (!sprite.header.empty() && !maskArray)
        AppendLines(text, sprite.header.data(), sprite.header.size(), 2, texts, options.rowPrefix, options.wrap, style);
    // The mask's own array takes its cells from maskCells, and the tests on maskArray above leave
    // out the size header and the byte pairs for it.
    const CellList& cells = maskArray ? sprite.maskCells : sprite.cells;
    // A 16-pixel row in horizontal order is 2 bytes; with one plane and a mask byte after each
    // sprite byte, parts is 2 and the row becomes 4 elements, so a line still shows one row of
    // pixels.
    const int32_t packedRow = CellRowLength(layout.byteOrder, sprite.width, sprite.height) * parts;
    for (size_t k = 0; k < cells.size(); ++k) {
        // Runs before the cell's data is appended, which is how a listing gets its label in front
        // of the bytes it names.
        before(k);
        const CellBytes cell = cells[k];
        // Compressed bytes no longer fall into pixel rows, so the whole cell counts as one row and
        // options.wrap is left to break it.
        const int32_t rowLength = options.compression != Compression::None ? static_cast<int32_t>(cell.size()) : packedRow;
        if (layout.commentArt)
            text += LayoutLinesWithArt(cell, rowLength, options.notation, options.rowPrefix, options.wrap, style, layout,
                                       parts);
        else
            AppendLines(text, cell.data(), cell.size(), rowLength, texts, options.rowPrefix, options.wrap, style);
    }
}

}  // namespace

std::optional<EquateParts> SplitEquate(std::string_view format) {
    // Plain characters go to the part that is current, and each conversion moves on to the next
    // part. "%s equ %d" gives an empty before, " equ " as between and an empty after.
    EquateParts parts;
    std::string* part = &parts.before;
    std::string seen;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            *part += format[i];
            continue;
        }
        // A lone percent sign at the end has nothing to convert and refuses the format.
        if (++i >= format.size()) return std::nullopt;
        const char conversion = format[i];
        if (conversion == '%') {
            *part += '%';
        } else if (conversion == 's' || conversion == 'd') {
            seen += conversion;
            part = seen == "s" ? &parts.between : &parts.after;
            // The order is fixed: %s for the name, then %d for the value. "%d %s" fails at its
            // first conversion and a second %d at the third.
            if (seen != "s" && seen != "sd") return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    // Catches formats that stop early, such as one with %s alone or with no conversion at all.
    if (seen != "sd") return std::nullopt;
    return parts;
}

std::string WriteListing(const EncodedSprite& sprite, const ResolvedOptions& options, const std::string& name) {
    const std::string end(options.layout.LineEndText());
    std::string text;
    text.reserve(TextAroundCells(sprite, name) + LinesBound(sprite.Size(), ByteTextsOf(options.notation), options.rowPrefix,
                                                            Style(options, false)));
    // Without a name there is nothing to hang an equate or label on, so the listing is data lines
    // only.
    if (!name.empty()) {
        text += FormatEquate(options.layout.equate, name + "_WIDTH", sprite.width) + end;
        text += FormatEquate(options.layout.equate, name + "_HEIGHT", sprite.height) + end;
        if (sprite.cellCount > 0) text += FormatEquate(options.layout.equate, name + "_CELLS", sprite.cellCount) + end;
        text += FormatEquate(options.layout.equate, name + "_SIZE", static_cast<long long>(sprite.MainSize())) + end;
        if (!sprite.maskCells.empty())
            text += FormatEquate(options.layout.equate, name + "_mask_SIZE", static_cast<long long>(sprite.MaskSize())) + end;
        text += name + ":" + end;
    }
    // Built once outside the callback, since a sprite can have thousands of cells. With the name
    // "ship" cell 2 is labelled "ship_2:".
    const std::string labelHead = name + "_", labelTail = ":" + end;
    AppendDataLines(text, sprite, options, false, [&](size_t k) {
        if (!name.empty() && sprite.cellCount > 0) AppendPieces(text, {labelHead, Decimal(k).View(), labelTail});
    });
    // The mask follows all of the sprite's data, under labels of its own such as "ship_mask:" and
    // "ship_mask_2:".
    if (!sprite.maskCells.empty()) {
        if (!name.empty()) text += name + "_mask:" + end;
        AppendDataLines(
            text, sprite, options, false,
            [&](size_t k) {
                if (!name.empty() && sprite.cellCount > 0) AppendPieces(text, {name, "_mask_", Decimal(k).View(), ":", end});
            },
            true);
    }
    return text;
}

std::string WriteCArray(const EncodedSprite& sprite, const ResolvedOptions& options, const std::string& name) {
    std::string text;
    AppendCArray(text, sprite, options, name);
    return text;
}

namespace {

// The library's descriptor of the array as an image: its format, size and bytes.
void AppendImageDescriptor(std::string& text, const EncodedSprite& sprite, const ResolvedOptions& options,
                           const std::string& name) {
    const LayoutOptions& l = options.layout;
    // None writes nothing, so AppendCArray can call this for every sprite.
    if (l.cImage == CImage::None) return;
    const std::string end(l.LineEndText());
    const std::string storage = l.cStatic ? "static const " : "const ";
    const std::string w = std::to_string(sprite.width), h = std::to_string(sprite.height);
    // The two LVGL generations differ in type name, format constant and header fields, so each
    // gets its own opening; the fields after it are shared.
    if (l.cImage == CImage::Lvgl8Alpha) {
        text += storage + "lv_img_dsc_t " + name + "_dsc = {" + end;
        text += "    .header.cf = LV_IMG_CF_ALPHA_1BIT," + end;
        text += "    .header.always_zero = 0," + end;
        text += "    .header.reserved = 0," + end;
    } else {
        text += storage + "lv_image_dsc_t " + name + "_dsc = {" + end;
        text += "    .header.magic = LV_IMAGE_HEADER_MAGIC," + end;
        text += "    .header.cf = LV_COLOR_FORMAT_A1," + end;
        text += "    .header.flags = 0," + end;
    }
    text += "    .header.w = " + w + "," + end;
    text += "    .header.h = " + h + "," + end;
    // The stride is the bytes of one row, rounded up: 10 pixels take 2.
    if (l.cImage == CImage::Lvgl9A1) text += "    .header.stride = " + std::to_string((sprite.width + 7) / 8) + "," + end;
    text += "    .data_size = " + std::to_string(sprite.MainSize()) + "," + end;
    // Refers to the array by name, so the descriptor has to come after the array in the file.
    text += "    .data = " + name + "," + end;
    text += "};" + end;
}

}  // namespace

void AppendCArray(std::string& text, const EncodedSprite& sprite, const ResolvedOptions& options, const std::string& name) {
    const std::string end(options.layout.LineEndText());
    // The same number goes into the _SIZE macro and the array's bounds, so the two cannot drift
    // apart.
    const std::string size = std::to_string(sprite.MainSize());
    const std::string storage = options.layout.cStatic ? "static const unsigned char " : "const unsigned char ";
    const std::string attribute = options.layout.cAttribute.empty() ? "" : " " + options.layout.cAttribute;
    text.reserve(text.size() + 2 * TextAroundCells(sprite, name) + attribute.size() +
                 LinesBound(sprite.Size(), ByteTextsOf(options.notation), options.rowPrefix, Style(options, true)));
    text += "#define " + name + "_WIDTH " + std::to_string(sprite.width) + end;
    text += "#define " + name + "_HEIGHT " + std::to_string(sprite.height) + end;
    if (sprite.cellCount > 0) {
        text += "#define " + name + "_CELLS " + std::to_string(sprite.cellCount) + end;
        const std::string head = "#define " + name + "_", middle = "_SIZE ";
        // A cell's number and size have no more digits than the count of cells and the whole size.
        LineBlock lines(text, sprite.cells.size(),
                        head.size() + middle.size() + end.size() + Decimal(sprite.cells.size()).size +
                            Decimal(sprite.Size()).size);
        // Writes lines such as "#define ship_0_SIZE 32". Each cell states its own size, since
        // compressed cells need not be equally long.
        for (size_t k = 0; k < sprite.cells.size(); ++k) {
            lines.Put(head);
            lines.Put(k);
            lines.Put(middle);
            lines.Put(sprite.cells[k].size());
            lines.Put(end);
        }
    }
    text += "#define " + name + "_SIZE " + size + end;
    if (!sprite.maskCells.empty()) text += "#define " + name + "_mask_SIZE " + std::to_string(sprite.MaskSize()) + end;
    text += storage + name + "[" + size + "]" + attribute + " = {" + end;
    // The callback is empty because an array initialiser has no labels; the _cells table below
    // does that work for C.
    AppendDataLines(text, sprite, options, true, [](size_t) {});
    text += "};" + end;
    if (!sprite.maskCells.empty()) {
        // The mask's own array, cell for cell as the sprite's (without a size header).
        text += storage + name + "_mask[" + std::to_string(sprite.MaskSize()) + "]" + attribute + " = {" + end;
        AppendDataLines(text, sprite, options, true, [](size_t) {}, true);
        text += "};" + end;
    }
    if (sprite.cellCount > 0) {
        // Where each cell starts in the array (after the size header).
        text += storage + "*const " + name + "_cells[" + std::to_string(sprite.cells.size()) + "]" + attribute + " = {" + end;
        {
            // With a 2-byte header and cells of 8 bytes the entries are "ship + 2", "ship + 10"
            // and so on. This relies on the cells lying in the array in order with no gap. The
            // inner scope ends the LineBlock before the closing line is appended.
            size_t offset = sprite.header.size();
            const std::string head = "    " + name + " + ", tail = "," + end;
            LineBlock lines(text, sprite.cells.size(), head.size() + tail.size() + Decimal(sprite.Size()).size);
            for (const CellBytes cell : sprite.cells) {
                lines.Put(head);
                lines.Put(offset);
                lines.Put(tail);
                offset += cell.size();
            }
        }
        text += "};" + end;
    }
    // Last, because it needs the array's name to be declared.
    AppendImageDescriptor(text, sprite, options, name);
}

std::string WriteXbm(const EncodedSprite& sprite, const ResolvedOptions& options, const std::string& name) {
    const std::string end(options.layout.LineEndText());
    const ByteString bytes = sprite.Bytes();
    std::string text;
    // The lower-case endings _width, _height and _bits are what XBM readers look for, unlike the
    // upper-case ones in the other formats.
    text += "#define " + name + "_width " + std::to_string(sprite.width) + end;
    text += "#define " + name + "_height " + std::to_string(sprite.height) + end;
    // X11 and image readers take only "static unsigned char"; an attribute
    // such as PROGMEM needs const, and then the file is C for a program.
    if (options.layout.cAttribute.empty())
        text += "static unsigned char " + name + "_bits[] = {" + end;
    else
        text += "static const unsigned char " + name + "_bits[] " + options.layout.cAttribute + " = {" + end;
    // Always 0x notation, whatever options.notation says, since the file has to be valid C.
    const ByteTexts& hex = ByteTextsOf(Notation::PrefixHex);
    // Each byte takes at most 6 characters, as in "0x3C, ", and the line end is counted for every
    // byte though it comes once in 12.
    text.reserve(text.size() + bytes.size() * (6 + end.size()) + 8);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i % 12 == 0) text += "   ";
        text.append(hex.texts[bytes[i]].chars, hex.texts[bytes[i]].size);
        // The comma goes between bytes only: the twelfth of a line gets a line break after it, and
        // the last byte of all gets nothing.
        if (i + 1 < bytes.size()) text += i % 12 == 11 ? "," + end : ", ";
    }
    text += "};" + end;
    return text;
}

std::string WriteMicroPython(const EncodedSprite& sprite, const ResolvedOptions& options, const std::string& name) {
    static const char kHex[] = "0123456789abcdef";
    const std::string end(options.layout.LineEndText());
    const ByteString bytes = sprite.Bytes();
    std::string text;
    text += name + "_WIDTH = " + std::to_string(sprite.width) + end;
    text += name + "_HEIGHT = " + std::to_string(sprite.height) + end;
    // Needs framebuf to be imported, which MicroPythonFileHead does at the top of the file.
    text += name + "_FORMAT = framebuf." + std::string(FramebufFormat(options.layout)) + end;
    // Inside the brackets Python joins neighbouring b'' literals into one bytes object, so the
    // data can be spread over lines.
    text += name + " = (" + end;
    // One line per packed row (or band), at most 16 bytes.
    const size_t row = static_cast<size_t>(CellRowLength(options.layout.byteOrder, sprite.width, sprite.height));
    // A row of 2 bytes gives lines of 2, and a row of 40 gives lines of 16. The inner max keeps
    // the step above 0 for a sprite without a width or height, where the loop would otherwise not
    // advance.
    const size_t perLine = std::min<size_t>(16, std::max<size_t>(1, row));
    for (size_t i = 0; i < bytes.size(); i += perLine) {
        std::vector<std::string> art;
        if (options.layout.commentArt && i % std::max<size_t>(1, row) == 0)
            art = RowArt(bytes.data() + i, std::min(std::max<size_t>(1, row), bytes.size() - i), options.layout, 1);
        // Art of several lines stands as comments above the bytes; a single line goes behind them,
        // as added further down.
        if (art.size() > 1)
            for (const std::string& line : art) text += "    # " + line + end;
        text += "    b'";
        // The inner min stops the last line at the end of the data when it is shorter than
        // perLine.
        for (size_t j = i; j < std::min(bytes.size(), i + perLine); ++j) {
            text += "\\x";
            text += kHex[bytes[j] >> 4];
            text += kHex[bytes[j] & 15];
        }
        text += "'" + (art.size() == 1 ? " # " + art.front() : std::string()) + end;
    }
    // Empty brackets alone would be a tuple in Python, so an empty literal keeps the value a bytes
    // object.
    if (bytes.empty()) text += "    b''" + end;
    text += ")" + end;
    return text;
}

std::string IncludeGuard(std::string_view name) {
    // CleanName leaves no leading or double underscore, forms that C and C++ reserve. "ship-2"
    // gives "SHIP_2_H".
    std::string guard = CleanName(name);
    for (char& c : guard) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // An identifier cannot start with a digit: "8x8" becomes "X8X8_H", and a name with nothing
    // usable in it becomes "X_H".
    if (guard.empty() || std::isdigit(static_cast<unsigned char>(guard.front()))) guard.insert(guard.begin(), 'X');
    return guard + "_H";
}

CTableNames TableNames(std::string_view name) {
    std::string base = CleanName(name);
    if (base.empty())
        base = "sprite";
    else if (std::isdigit(static_cast<unsigned char>(base.front())))
        base.insert(0, "sprite_");
    // The base keeps its case in both names: "ship" gives ship_sprites and ship_SPRITE_COUNT, and
    // "8x8" gives sprite_8x8_sprites.
    return {base + "_sprites", base + "_SPRITE_COUNT"};
}

std::string CFileBase(std::string_view outputPath, std::string_view firstName) {
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is kept.
    std::string_view base = outputPath.substr(outputPath.find_last_of('/') + 1);
    // Cuts at the first dot, so "out/ship.v2.h" gives "ship"; PlainIdentifierFromPath cuts at the
    // last one. A name such as ".h" leaves nothing and falls back to firstName.
    base = base.substr(0, base.find('.'));
    if (outputPath == "-" || base.empty()) return std::string(firstName);
    return std::string(base);
}

std::string CFileHead(const ResolvedOptions& options, const std::string& base) {
    const std::string end(options.layout.LineEndText());
    // The base may still hold characters an identifier cannot; IncludeGuard cleans it here and
    // TableNames does so in the tail.
    const std::string guard = IncludeGuard(base);
    // Opens the #ifndef that CFileTail closes, so the two always go together.
    std::string text = "#ifndef " + guard + end + "#define " + guard + end;
    if (!options.layout.cInclude.empty()) text += "#include <" + options.layout.cInclude + ">" + end;
    // The descriptor types and constants that AppendImageDescriptor uses are declared there.
    if (options.layout.cImage != CImage::None) text += "#include \"lvgl.h\"" + end;
    return text;
}

std::string CFileTail(const std::vector<std::string>& names, const ResolvedOptions& options, const std::string& base) {
    const std::string end(options.layout.LineEndText());
    std::string text;
    // A single sprite needs no table. With more, the entries stand in the order of names, so an
    // index into the table is the sprite's place in the file.
    if (names.size() > 1) {
        const CTableNames table = TableNames(base);
        const std::string storage = options.layout.cStatic ? "static const unsigned char " : "const unsigned char ";
        const std::string attribute = options.layout.cAttribute.empty() ? "" : " " + options.layout.cAttribute;
        text += "#define " + table.count + " " + std::to_string(names.size()) + end;
        text += storage + "*const " + table.sprites + "[" + std::to_string(names.size()) + "]" + attribute + " = {" + end;
        for (const std::string& name : names) text += "    " + name + "," + end;
        text += "};" + end;
    }
    text += "#endif" + end;
    return text;
}

std::string WriteCFile(const std::vector<NamedSprite>& sprites, const ResolvedOptions& options, const std::string& base) {
    std::string text = CFileHead(options, base);
    std::vector<std::string> names;
    for (const NamedSprite& s : sprites) {
        AppendCArray(text, s.sprite, options, s.name);
        // Collected as the arrays are written, so the tail's table lists the same names in the
        // same order.
        names.push_back(s.name);
    }
    text += CFileTail(names, options, base);
    return text;
}

std::string MicroPythonFileHead(const ResolvedOptions& options) {
    return "import framebuf" + std::string(options.layout.LineEndText());
}

std::string MicroPythonFileTail(const std::vector<std::string>& names, const ResolvedOptions& options) {
    std::string text;
    if (names.size() > 1) {
        text += "bitloom_sprites = (";
        // The comma after the last name is allowed in a Python tuple. These are references, so the
        // blocks above must have defined every name.
        for (const std::string& name : names) text += name + ", ";
        text += ")" + std::string(options.layout.LineEndText());
    }
    return text;
}

std::string WriteMicroPythonFile(const std::vector<NamedSprite>& sprites, const ResolvedOptions& options) {
    std::string text = MicroPythonFileHead(options);
    std::vector<std::string> names;
    for (const NamedSprite& s : sprites) {
        text += WriteMicroPython(s.sprite, options, s.name);
        names.push_back(s.name);
    }
    text += MicroPythonFileTail(names, options);
    return text;
}

std::string WriteText(const EncodedSprite& sprite, const ResolvedOptions& options, const std::string& name) {
    switch (options.layout.format) {
        case TextFormat::Listing: return WriteListing(sprite, options, name);
        // The name doubles as the file's base here, so the guard comes from the sprite: "ship" is
        // guarded by SHIP_H.
        case TextFormat::C: return WriteCFile({{name, sprite}}, options, name);
        case TextFormat::MicroPython: return WriteMicroPythonFile({{name, sprite}}, options);
        case TextFormat::Xbm: return WriteXbm(sprite, options, name);
        case TextFormat::Binary: break;
    }
    // Made straight from the sprite's parts: a copy of its bytes between would
    // hold a large output three times.
    std::string text;
    text.reserve(sprite.Size());
    // Header, cells, then the mask's own cells: the order the bytes have in the output. The string
    // is only a container here and may hold zero bytes, so its size must be used and not a
    // terminator.
    text.append(sprite.header.begin(), sprite.header.end());
    text.append(sprite.cells.Bytes().begin(), sprite.cells.Bytes().end());
    text.append(sprite.maskCells.Bytes().begin(), sprite.maskCells.Bytes().end());
    return text;
}

std::string FormatEquate(std::string_view format, std::string_view name, long long value) {
    const auto parts = SplitEquate(format);
    // A format that SplitEquate refuses gives empty text and no error; IsEquateFormat tells
    // beforehand.
    if (!parts) return {};
    // The name is put between parts already split, so a percent sign in it is not read as a
    // conversion.
    return parts->before + std::string(name) + parts->between + std::to_string(value) + parts->after;
}

bool IsEquateFormat(std::string_view format) { return SplitEquate(format).has_value(); }

bool IsIdentifier(std::string_view name) {
    // Tests the form only. Reserved words pass here, and IsUsableLabel asks NameRefusal about
    // those.
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name.front()))) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80) && c != '_')
            return false;
    return true;
}

std::string IdentifierFromPath(std::string_view path) { return MangleName(PlainIdentifierFromPath(path)); }

std::string PlainIdentifierFromPath(std::string_view path) {
    if (path == "-") return "sprite";
    const size_t slash = path.find_last_of('/');
    std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = base.find_last_of('.');
    // Only the last extension goes: "art/ship.v2.bmp" gives "ship_v2". A dot in first place starts
    // a name and no extension, so ".hidden" is kept and becomes "_hidden".
    if (dot != std::string_view::npos && dot > 0) base = base.substr(0, dot);
    // Works byte by byte, so a letter outside ASCII gives one underscore for each of its UTF-8
    // bytes. Unlike in CleanName, runs are not merged.
    std::string name;
    for (char c : base)
        name += (static_cast<unsigned char>(c) < 0x80 && std::isalnum(static_cast<unsigned char>(c))) || c == '_' ? c : '_';
    // "8ball.bmp" becomes "_8ball", and a path that ends in a slash gives "_", so the result is
    // never empty.
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name.front()))) name.insert(name.begin(), '_');
    return name;
}

}  // namespace bitloom
