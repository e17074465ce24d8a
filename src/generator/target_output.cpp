#include "target_output.h"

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
        const size_t start = text.size();
        text.resize(start + lines * lineChars);
        p_ = text.data() + start;
    }
    LineBlock(const LineBlock&) = delete;
    LineBlock& operator=(const LineBlock&) = delete;
    ~LineBlock() { text_.resize(static_cast<size_t>(p_ - text_.data())); }
    void Put(std::string_view piece) {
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
    return 8 * (name.size() + 48) + sprite.cells.size() * (name.size() + 48);
}

std::string Dimensions(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

size_t AlignmentPadding(size_t size, int align) {
    return align > 1 ? (static_cast<size_t>(align) - size % align) % align : 0;
}

LineStyle Style(const ResolvedOptions& options, bool commaAfterEach) {
    LineStyle style;
    style.lineEnd = options.layout.LineEndText();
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
    const CellList& cells = maskArray ? sprite.maskCells : sprite.cells;
    const int32_t packedRow = CellRowLength(layout.byteOrder, sprite.width, sprite.height) * parts;
    for (size_t k = 0; k < cells.size(); ++k) {
        before(k);
        const CellBytes cell = cells[k];
        const int32_t rowLength = options.compression == Compression::Rle ? static_cast<int32_t>(cell.size()) : packedRow;
        if (layout.commentArt)
            text += LayoutLinesWithArt(cell, rowLength, options.notation, options.rowPrefix, options.wrap, style, layout,
                                       parts);
        else
            AppendLines(text, cell.data(), cell.size(), rowLength, texts, options.rowPrefix, options.wrap, style);
    }
}

// An equate format as its three literal parts: before %s, between %s and
// %d, after %d (each %% already a percent sign); nullopt when it is no
// equate format.
struct EquateParts {
    std::string before, between, after;
};

std::optional<EquateParts> SplitEquate(std::string_view format) {
    EquateParts parts;
    std::string* part = &parts.before;
    std::string seen;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            *part += format[i];
            continue;
        }
        if (++i >= format.size()) return std::nullopt;
        const char conversion = format[i];
        if (conversion == '%') {
            *part += '%';
        } else if (conversion == 's' || conversion == 'd') {
            seen += conversion;
            part = seen == "s" ? &parts.between : &parts.after;
            if (seen != "s" && seen != "sd") return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    if (seen != "sd") return std::nullopt;
    return parts;
}

// A line that FormatEquate(format, name, some value) gives.
bool IsEquateLine(std::string_view line, std::string_view format, std::string_view name) {
    const auto parts = SplitEquate(format);
    if (!parts) return false;
    const std::string head = parts->before + std::string(name) + parts->between;
    if (line.size() < head.size() + parts->after.size() || line.substr(0, head.size()) != head ||
        line.substr(line.size() - parts->after.size()) != parts->after)
        return false;
    std::string_view value = line.substr(head.size(), line.size() - head.size() - parts->after.size());
    if (!value.empty() && value.front() == '-') value.remove_prefix(1);
    if (value.empty()) return false;
    for (char c : value)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// A label line that WriteListing writes for name.
bool IsLabelLine(std::string_view line, const ResolvedOptions& options, const std::string& name) {
    const bool maskArray = options.layout.mask && options.layout.maskInterleave == MaskInterleave::None;
    for (const std::string& base : {name, name + "_mask"}) {
        if (base != name && !maskArray) break;
        if (line == base + ":") return true;
        if (line.size() > base.size() + 2 && line.substr(0, base.size() + 1) == base + "_" && line.back() == ':') {
            const std::string_view k = line.substr(base.size() + 1, line.size() - base.size() - 2);
            bool digits = !k.empty();
            for (char c : k) digits = digits && std::isdigit(static_cast<unsigned char>(c));
            if (digits) return true;
        }
    }
    for (const char* suffix : {"_WIDTH", "_HEIGHT", "_CELLS", "_SIZE"})
        if (IsEquateLine(line, options.layout.equate, name + suffix)) return true;
    if (maskArray && IsEquateLine(line, options.layout.equate, name + "_mask_SIZE")) return true;
    return false;
}

// The names of the byte arrays a C text defines (lines "... NAME[N] ... = {";
// tables of pointers, "*const", are not byte arrays).
std::vector<std::string> CArrayNames(std::string_view text) {
    std::vector<std::string> names;
    for (size_t at = text.find("= {"); at != std::string_view::npos; at = text.find("= {", at + 3)) {
        const size_t lineStart = text.rfind('\n', at) == std::string_view::npos ? 0 : text.rfind('\n', at) + 1;
        const std::string_view head = text.substr(lineStart, at - lineStart);
        const size_t bracket = head.find('[');
        if (head.find('*') != std::string_view::npos || bracket == std::string_view::npos) continue;
        size_t nameStart = bracket;
        while (nameStart > 0 && (std::isalnum(static_cast<unsigned char>(head[nameStart - 1])) || head[nameStart - 1] == '_'))
            --nameStart;
        names.emplace_back(head.substr(nameStart, bracket - nameStart));
    }
    return names;
}

}  // namespace

size_t EncodedSprite::MainSize() const { return header.size() + cells.Bytes().size(); }

size_t EncodedSprite::MaskSize() const { return maskCells.Bytes().size(); }

size_t EncodedSprite::Size() const { return MainSize() + MaskSize(); }

ByteString EncodedSprite::Bytes() const {
    ByteString bytes;
    bytes.reserve(Size());
    bytes.insert(bytes.end(), header.begin(), header.end());
    bytes.insert(bytes.end(), cells.Bytes().begin(), cells.Bytes().end());
    bytes.insert(bytes.end(), maskCells.Bytes().begin(), maskCells.Bytes().end());
    return bytes;
}

Result<CellShape> ShapeOf(int spriteWidth, int spriteHeight, const ResolvedOptions& options) {
    const bool turned = options.layout.rotation == Rotation::Quarter || options.layout.rotation == Rotation::ThreeQuarters;
    CellShape shape{turned ? spriteHeight : spriteWidth, turned ? spriteWidth : spriteHeight, 0, 0, 1};
    shape.width = options.layout.Cells() ? options.layout.cellWidth : shape.transformedWidth;
    shape.height = options.layout.Cells() ? options.layout.cellHeight : shape.transformedHeight;
    if (shape.transformedWidth % shape.width != 0 || shape.transformedHeight % shape.height != 0)
        return Error{"--cell: '" + Dimensions(shape.width, shape.height) + "' does not divide the " +
               Dimensions(shape.transformedWidth, shape.transformedHeight) +
               " sprite into whole cells (its width and height must be multiples of the cell's)"};
    shape.count = (shape.transformedWidth / shape.width) * (shape.transformedHeight / shape.height);
    const int copyWidth = shape.width + std::max(options.layout.preshift, 1) - 1;
    if (options.layout.sizeHeader && (copyWidth > 255 || shape.height > 255))
        return Error{"--size-header: '" + Dimensions(copyWidth, shape.height) + "'" +
                     (copyWidth != shape.width ? " (the width of each shifted copy)" : "") +
                     " does not fit: each dimension must be at most 255"};
    return shape;
}

EncodedSprite StartSprite(const CellShape& shape, const ResolvedOptions& options) {
    const int copies = std::max(options.layout.preshift, 1);
    EncodedSprite encoded;
    encoded.width = shape.width + copies - 1;
    encoded.height = shape.height;
    encoded.cellCount = options.layout.Cells() || copies > 1 ? shape.count * copies : 0;
    if (options.layout.sizeHeader)
        encoded.header = {static_cast<uint8_t>(encoded.width), static_cast<uint8_t>(shape.height)};
    encoded.cells.Reserve(static_cast<size_t>(shape.count) * copies);
    if (options.layout.mask && options.layout.maskInterleave == MaskInterleave::None)
        encoded.maskCells.Reserve(static_cast<size_t>(shape.count) * copies);
    return encoded;
}

void AddCell(EncodedSprite& sprite, ByteString packed, const ResolvedOptions& options) {
    if (options.compression == Compression::Rle) packed = RleCompress(packed);
    packed.resize(packed.size() + AlignmentPadding(packed.size(), options.layout.align), 0);
    sprite.cells.Add(std::move(packed));
}

void EndCell(CellList& cells, size_t start, const ResolvedOptions& options) {
    ByteString& block = cells.Block();
    if (options.compression == Compression::Rle) {
        const ByteString compressed = RleCompress(ByteString(block.begin() + static_cast<std::ptrdiff_t>(start), block.end()));
        block.resize(start);
        block.insert(block.end(), compressed.begin(), compressed.end());
    }
    const size_t size = block.size() - start;
    block.resize(block.size() + AlignmentPadding(size, options.layout.align), 0);
    cells.End();
}

void RelayoutHeld(EncodedSprite& held, const ResolvedOptions& options) {
    if (!options.layout.KeepsShape() || !held.header.empty() || held.cells.size() != 1) return;
    held.width = options.size.width;
    held.height = options.size.height;
    held.openEnd = true;
}

Result<EncodedSprite> EncodeSprite(const BitImage& sprite, const ResolvedOptions& options, const BitImage* mask) {
    return EncodeBits(sprite.width, sprite.height, sprite.width, [&sprite](int x, int y) { return sprite.At(x, y); },
                      options, {}, mask);
}

std::string WriteListing(const EncodedSprite& sprite, const ResolvedOptions& options, const std::string& name) {
    const std::string end(options.layout.LineEndText());
    std::string text;
    text.reserve(TextAroundCells(sprite, name) + LinesBound(sprite.Size(), ByteTextsOf(options.notation), options.rowPrefix,
                                                            Style(options, false)));
    if (!name.empty()) {
        text += FormatEquate(options.layout.equate, name + "_WIDTH", sprite.width) + end;
        text += FormatEquate(options.layout.equate, name + "_HEIGHT", sprite.height) + end;
        if (sprite.cellCount > 0) text += FormatEquate(options.layout.equate, name + "_CELLS", sprite.cellCount) + end;
        text += FormatEquate(options.layout.equate, name + "_SIZE", static_cast<long long>(sprite.MainSize())) + end;
        if (!sprite.maskCells.empty())
            text += FormatEquate(options.layout.equate, name + "_mask_SIZE", static_cast<long long>(sprite.MaskSize())) + end;
        text += name + ":" + end;
    }
    const std::string labelHead = name + "_", labelTail = ":" + end;
    AppendDataLines(text, sprite, options, false, [&](size_t k) {
        if (!name.empty() && sprite.cellCount > 0) AppendPieces(text, {labelHead, Decimal(k).View(), labelTail});
    });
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

void AppendCArray(std::string& text, const EncodedSprite& sprite, const ResolvedOptions& options, const std::string& name) {
    const std::string end(options.layout.LineEndText());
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
}

std::string WriteXbm(const EncodedSprite& sprite, const ResolvedOptions& options, const std::string& name) {
    const std::string end(options.layout.LineEndText());
    const ByteString bytes = sprite.Bytes();
    std::string text;
    text += "#define " + name + "_width " + std::to_string(sprite.width) + end;
    text += "#define " + name + "_height " + std::to_string(sprite.height) + end;
    // X11 and image readers take only "static unsigned char"; an attribute
    // such as PROGMEM needs const, and then the file is C for a program.
    if (options.layout.cAttribute.empty())
        text += "static unsigned char " + name + "_bits[] = {" + end;
    else
        text += "static const unsigned char " + name + "_bits[] " + options.layout.cAttribute + " = {" + end;
    const ByteTexts& hex = ByteTextsOf(Notation::PrefixHex);
    text.reserve(text.size() + bytes.size() * (6 + end.size()) + 8);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i % 12 == 0) text += "   ";
        text.append(hex.texts[bytes[i]].chars, hex.texts[bytes[i]].size);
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
    text += name + "_FORMAT = framebuf." + std::string(FramebufFormat(options.layout)) + end;
    text += name + " = (" + end;
    // One line per packed row (or band), at most 16 bytes.
    const size_t row = static_cast<size_t>(CellRowLength(options.layout.byteOrder, sprite.width, sprite.height));
    const size_t perLine = std::min<size_t>(16, std::max<size_t>(1, row));
    for (size_t i = 0; i < bytes.size(); i += perLine) {
        std::vector<std::string> art;
        if (options.layout.commentArt && i % std::max<size_t>(1, row) == 0)
            art = RowArt(bytes.data() + i, std::min(std::max<size_t>(1, row), bytes.size() - i), options.layout, 1);
        if (art.size() > 1)
            for (const std::string& line : art) text += "    # " + line + end;
        text += "    b'";
        for (size_t j = i; j < std::min(bytes.size(), i + perLine); ++j) {
            text += "\\x";
            text += kHex[bytes[j] >> 4];
            text += kHex[bytes[j] & 15];
        }
        text += "'" + (art.size() == 1 ? " # " + art.front() : std::string()) + end;
    }
    if (bytes.empty()) text += "    b''" + end;
    text += ")" + end;
    return text;
}

std::string IncludeGuard(std::string_view name) {
    std::string guard = CleanName(name);
    for (char& c : guard) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (guard.empty() || std::isdigit(static_cast<unsigned char>(guard.front()))) guard.insert(guard.begin(), 'X');
    return guard + "_H";
}

CTableNames TableNames(std::string_view name) {
    std::string base = CleanName(name);
    if (base.empty())
        base = "sprite";
    else if (std::isdigit(static_cast<unsigned char>(base.front())))
        base.insert(0, "sprite_");
    return {base + "_sprites", base + "_SPRITE_COUNT"};
}

std::string CFileBase(std::string_view outputPath, std::string_view firstName) {
    std::string_view base = outputPath.substr(outputPath.find_last_of('/') + 1);
    base = base.substr(0, base.find('.'));
    if (outputPath == "-" || base.empty()) return std::string(firstName);
    return std::string(base);
}

std::string CFileHead(const ResolvedOptions& options, const std::string& base) {
    const std::string end(options.layout.LineEndText());
    const std::string guard = IncludeGuard(base);
    std::string text = "#ifndef " + guard + end + "#define " + guard + end;
    if (!options.layout.cInclude.empty()) text += "#include <" + options.layout.cInclude + ">" + end;
    return text;
}

std::string CFileTail(const std::vector<std::string>& names, const ResolvedOptions& options, const std::string& base) {
    const std::string end(options.layout.LineEndText());
    std::string text;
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
        case TextFormat::C: return WriteCFile({{name, sprite}}, options, name);
        case TextFormat::MicroPython: return WriteMicroPythonFile({{name, sprite}}, options);
        case TextFormat::Xbm: return WriteXbm(sprite, options, name);
        case TextFormat::Binary: break;
    }
    const ByteString bytes = sprite.Bytes();
    return std::string(bytes.begin(), bytes.end());
}

std::string FormatEquate(std::string_view format, std::string_view name, long long value) {
    const auto parts = SplitEquate(format);
    if (!parts) return {};
    return parts->before + std::string(name) + parts->between + std::to_string(value) + parts->after;
}

bool IsEquateFormat(std::string_view format) { return SplitEquate(format).has_value(); }

bool IsIdentifier(std::string_view name) {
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
    if (dot != std::string_view::npos && dot > 0) base = base.substr(0, dot);
    std::string name;
    for (char c : base)
        name += (static_cast<unsigned char>(c) < 0x80 && std::isalnum(static_cast<unsigned char>(c))) || c == '_' ? c : '_';
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name.front()))) name.insert(name.begin(), '_');
    return name;
}

Result<BitImage> DecodeSprite(std::string_view input, const ResolvedOptions& options,
                                                 const std::string& name) {
    Result<DecodedSprite> decoded = DecodeSpriteAndMask(input, options, name);
    if (!decoded) return decoded.error();
    return std::move(decoded->bits);
}

namespace {

// The body of the C array that begins at the first "= {" from at: its lines
// between that line and "};", and where it ends; nullopt when there is none.
std::optional<std::pair<std::string_view, size_t>> CArrayBody(std::string_view input, size_t at) {
    const size_t open = input.find("= {", at);
    const size_t start = open == std::string_view::npos ? input.size() : input.find('\n', open);
    const size_t close = start == std::string_view::npos ? std::string_view::npos : input.find("\n};", start);
    if (open == std::string_view::npos || start == std::string_view::npos || close == std::string_view::npos)
        return std::nullopt;
    return std::make_pair(input.substr(start + 1, close - start), close + 3);
}

}  // namespace

Result<ByteString> ReadDataBytes(std::string_view input, const ResolvedOptions& options, const std::string& name) {
    const LayoutOptions& layout = options.layout;
    const bool maskArray = layout.mask && layout.maskInterleave == MaskInterleave::None;
    std::string stripped;
    if (layout.commentArt && !CommentMarker(layout.format).empty()) {
        stripped = StripCommentArt(input, CommentMarker(layout.format));
        input = stripped;
    }
    ByteString bytes;
    if (layout.format == TextFormat::Binary) {
        bytes.assign(input.begin(), input.end());
    } else {
        DataLineRules rules;
        std::string cBodies;
        if (layout.format == TextFormat::C) {
            // The data is the first array's body (and the mask's array after
            // it): guard, defines and tables around them are not.
            rules.commaAfterEach = true;
            const auto body = CArrayBody(input, 0);
            if (!body) return Error{"no C array (a line ending in '= {' and a line '};') in the input"};
            // Several inputs' header holds one array each (tables of pointers
            // aside, and a mask's own array after its sprite's): one picture is read back.
            const std::vector<std::string> arrays = CArrayNames(input);
            const size_t expected = maskArray && arrays.size() >= 2 && arrays[1] == arrays[0] + "_mask" ? 2 : 1;
            if (arrays.size() > expected)
                return Error{"the C holds " + std::to_string(arrays.size()) + " arrays ('" + QuoteExcerpt(arrays[0]) +
                             "', '" + QuoteExcerpt(arrays[1]) + "'" + (arrays.size() > 2 ? ", ..." : "") +
                             "), the output of several inputs; --reverse reads one picture's output"};
            cBodies = std::string(body->first);
            if (maskArray) {
                const auto maskBody = CArrayBody(input, body->second);
                if (!maskBody) return Error{"no mask array after the C array (--mask-interleave none)"};
                cBodies += std::string(maskBody->first);
            }
            input = cBodies;
        } else if (!name.empty()) {
            rules.isOtherLine = [&](std::string_view line) { return IsLabelLine(line, options, name); };
        }
        auto parsed = ParseDataLines(input, options.notation, options.rowPrefix, rules);
        if (auto* error = std::get_if<ListingError>(&parsed)) {
            if (error->line == 0) return Error{error->reason};
            return Error{"line " + std::to_string(error->line) + ": '" + QuoteExcerpt(error->element) +
                         "': " + error->reason};
        }
        bytes = std::move(std::get<ByteString>(parsed));
    }
    return bytes;
}

namespace {

// The bytes read back as frames of the sprite's cells (frames 0: as many
// whole frames as the data holds), the frames stacked top to bottom; each
// cell holds planeCount planes (in turn by packed row when byRow).
Result<DecodedSprite> DecodeBytes(const ByteString& bytes, const ResolvedOptions& options, int frames, int planeCount,
                                  bool byRow) {
    const Result<CellShape> shaped = ShapeOf(options.size.width, options.size.height, options);
    if (!shaped) return shaped.error();
    const CellShape& shape = *shaped;
    const LayoutOptions& layout = options.layout;
    const bool maskArray = layout.mask && layout.maskInterleave == MaskInterleave::None;
    const bool interleaved = layout.mask && !maskArray;

    const int copies = std::max(layout.preshift, 1);
    const int copyWidth = shape.width + copies - 1;
    const int frameCells = shape.count * copies;
    const size_t packed = PackedSize(copyWidth, shape.height, layout.byteOrder);
    const size_t planeParts = static_cast<size_t>(std::max(planeCount, 1));
    const size_t combined = (interleaved ? planeParts + 1 : planeParts) * packed;
    const size_t header = layout.sizeHeader ? 2 : 0;
    const size_t frameBytes =
        static_cast<size_t>(frameCells) * (combined + AlignmentPadding(combined, layout.align)) +
        (maskArray ? static_cast<size_t>(frameCells) * (packed + AlignmentPadding(packed, layout.align)) : 0);
    if (frames == 0) {
        // Compressed frames have no fixed size: refused before this is reached.
        if (bytes.size() <= header || (bytes.size() - header) % frameBytes != 0)
            return Error{"the data holds " + std::to_string(bytes.size()) + " bytes, not whole frames of " +
                         std::to_string(frameBytes) + " bytes each" + (header ? " after a 2-byte size header" : "")};
        frames = static_cast<int>((bytes.size() - header) / frameBytes);
    }
    const int cellCount = frameCells * frames;
    const size_t needed = header + static_cast<size_t>(frames) * frameBytes;
    auto sizeError = [&] {
        return Error{"the data holds " + std::to_string(bytes.size()) + " bytes; a " + options.size.widthText + " x " +
               options.size.heightText + " sprite needs " +
               (options.compression == Compression::Rle ? "data that decodes to " : "") + std::to_string(needed)};
    };
    size_t pos = 0;
    if (layout.sizeHeader) {
        if (bytes.size() < 2) return sizeError();
        if (bytes[0] != copyWidth || bytes[1] != shape.height)
            return Error{"the size header says " + Dimensions(bytes[0], bytes[1]) + "; the options give " +
                         Dimensions(copyWidth, shape.height)};
        pos = 2;
    }
    // One cell's bytes of the given size, decompressed, alignment skipped.
    auto takeCell = [&](int k, size_t size, ByteString& cell) -> std::optional<Error> {
        if (options.compression == Compression::Rle) {
            // An item may not run past the cell.
            switch (RleDecodeUpTo(bytes, pos, size, cell)) {
                case RleStop::Filled: return std::nullopt;
                case RleStop::StreamEnd: return sizeError();
                case RleStop::Truncated: return Error{"the compressed data ends inside a run item"};
                case RleStop::Overrun:
                    return Error{"cell " + std::to_string(k) + ": a run item goes past the cell's " +
                                 std::to_string(size) + " bytes"};
            }
        }
        const size_t take = size + AlignmentPadding(size, layout.align);
        if (bytes.size() - pos < take) return sizeError();
        cell.assign(bytes.begin() + static_cast<std::ptrdiff_t>(pos), bytes.begin() + static_cast<std::ptrdiff_t>(pos + size));
        pos += take;
        return std::nullopt;
    };
    const int32_t rowLength = CellRowLength(layout.byteOrder, copyWidth, shape.height);
    const size_t row = static_cast<size_t>(std::max<int32_t>(rowLength, 1));
    std::vector<std::vector<ByteString>> planeBytes(planeParts, std::vector<ByteString>(static_cast<size_t>(cellCount)));
    std::vector<ByteString> maskBytes;
    if (layout.mask) maskBytes.resize(static_cast<size_t>(cellCount));
    for (int k = 0; k < cellCount; ++k) {
        ByteString cell;
        if (auto error = takeCell(k, combined, cell)) return *error;
        std::vector<ByteString> parts;
        if (interleaved && layout.maskInterleave != MaskInterleave::Cell) {
            // A byte (packed row) of each plane in turn, then the mask's.
            parts = SplitParts(cell, planeParts + 1, layout.maskInterleave == MaskInterleave::Byte ? 1 : row);
            maskBytes[static_cast<size_t>(k)] = std::move(parts.back());
            parts.pop_back();
        } else {
            if (interleaved) {
                const auto planesEnd = cell.begin() + static_cast<std::ptrdiff_t>(planeParts * packed);
                maskBytes[static_cast<size_t>(k)].assign(planesEnd, cell.end());
                cell.erase(planesEnd, cell.end());
            }
            parts = SplitParts(cell, planeParts, byRow ? row : packed);
        }
        for (size_t p = 0; p < planeParts; ++p) planeBytes[p][static_cast<size_t>(k)] = std::move(parts[p]);
    }
    for (int k = 0; maskArray && k < cellCount; ++k)
        if (auto error = takeCell(k, packed, maskBytes[static_cast<size_t>(k)])) return *error;
    if (pos != bytes.size()) return sizeError();

    const uint8_t paddingBit = options.padding == Padding::Black ? 1 : 0;
    // The cells back from their copies, then put together and turned back.
    auto rebuildFrame = [&](std::vector<ByteString>& cellBytes, bool isMask, int frame) -> Result<BitImage> {
        std::vector<BitImage> cells;
        for (int k = 0; k < shape.count; ++k) {
            std::vector<BitImage> copyImages;
            for (int c = 0; c < copies; ++c) {
                ByteString& data = cellBytes[static_cast<size_t>(frame * frameCells + k * copies + c)];
                if (isMask && layout.maskOneTransparent)
                    for (uint8_t& b : data) b = static_cast<uint8_t>(~b);
                copyImages.push_back(UnpackCell(data, copyWidth, shape.height, layout.byteOrder, layout.bitOrder));
            }
            if (copies == 1) {
                cells.push_back(std::move(copyImages.front()));
                continue;
            }
            std::optional<BitImage> cell = UnshiftCopies(copyImages, shape.width, isMask ? 0 : paddingBit);
            if (!cell)
                return Error{std::string(isMask ? "the mask of cell " : "cell ") + std::to_string(k) +
                             ": its copies are not the first one shifted by 1 to " + std::to_string(copies - 1) +
                             " pixels (--preshift " + std::to_string(copies) + ")"};
            cells.push_back(std::move(*cell));
        }
        const BitImage transformed = JoinCells(cells, shape.transformedWidth / shape.width);
        return UntransformBits(transformed, layout.rotation, layout.flip);
    };
    auto rebuild = [&](std::vector<ByteString>& cellBytes, bool isMask) -> Result<BitImage> {
        BitImage stacked;
        for (int frame = 0; frame < frames; ++frame) {
            Result<BitImage> one = rebuildFrame(cellBytes, isMask, frame);
            if (!one) return frames == 1 ? one.error() : Error{"frame " + std::to_string(frame) + ": " + one.error().message};
            if (frames == 1) return one;
            stacked.width = one->width;
            stacked.bits.insert(stacked.bits.end(), one->bits.begin(), one->bits.end());
            stacked.height += one->height;
        }
        return stacked;
    };
    DecodedSprite decoded;
    for (size_t p = 0; p < planeParts; ++p) {
        Result<BitImage> plane = rebuild(planeBytes[p], false);
        if (!plane) return plane.error();
        if (planeCount > 1) decoded.planes.push_back(*plane);
        if (p == 0) decoded.bits = std::move(*plane);
    }
    if (layout.mask) {
        Result<BitImage> mask = rebuild(maskBytes, true);
        if (!mask) return mask.error();
        decoded.mask = std::move(*mask);
    }
    return decoded;
}

}  // namespace

Result<DecodedSprite> DecodeSpriteAndMask(std::string_view input, const ResolvedOptions& options,
                                          const std::string& name) {
    Result<ByteString> bytes = ReadDataBytes(input, options, name);
    if (!bytes) return bytes.error();
    return DecodeBytes(*bytes, options, 1, 1, false);
}

Result<DecodedSprite> DecodeFramesAndMasks(std::string_view input, const ResolvedOptions& options,
                                           const std::string& name) {
    Result<ByteString> bytes = ReadDataBytes(input, options, name);
    if (!bytes) return bytes.error();
    return DecodeBytes(*bytes, options, 0, 1, false);
}

Result<DecodedSprite> DecodePlanesAndMask(std::string_view input, const ResolvedOptions& options,
                                          const std::string& name, int planeCount, bool byRow, bool frames) {
    Result<ByteString> bytes = ReadDataBytes(input, options, name);
    if (!bytes) return bytes.error();
    return DecodeBytes(*bytes, options, frames ? 0 : 1, planeCount, byRow);
}

}  // namespace bitloom
