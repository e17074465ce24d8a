#include "font_render.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <sys/resource.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_MODULE_H
#include FT_BDF_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_GZIP_H
#include FT_LZW_H

#include "canvas_composition.h"
#include "font_encodings.h"
#include "pixel_surface.h"

namespace bitloom {
namespace {

// A glyph bitmap larger than this in either direction is no glyph a 1-bit
// display can take, whatever the font claims.
constexpr long kMaxGlyphSide = 4 * kMaxPixelSize;

// FreeType's allocations, counted against kMaxFontHeap: a hostile font makes
// an allocation fail, which FreeType reports as an error like any other.
struct Pool {
    size_t used = 0;
};
constexpr size_t kHeader = alignof(std::max_align_t);

void* PoolAlloc(FT_Memory memory, long size) {
    auto* pool = static_cast<Pool*>(memory->user);
    if (size <= 0 || pool->used + static_cast<size_t>(size) > kMaxFontHeap) return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size) + kHeader));
    if (!block) return nullptr;
    std::memcpy(block, &size, sizeof size);
    pool->used += static_cast<size_t>(size);
    return block + kHeader;
}

void PoolFree(FT_Memory memory, void* pointer) {
    if (!pointer) return;
    auto* block = static_cast<unsigned char*>(pointer) - kHeader;
    long size;
    std::memcpy(&size, block, sizeof size);
    static_cast<Pool*>(memory->user)->used -= static_cast<size_t>(size);
    std::free(block);
}

void* PoolRealloc(FT_Memory memory, long, long newSize, void* pointer) {
    void* fresh = PoolAlloc(memory, newSize);
    if (!fresh || !pointer) return fresh;
    long oldSize;
    std::memcpy(&oldSize, static_cast<unsigned char*>(pointer) - kHeader, sizeof oldSize);
    std::memcpy(fresh, pointer, static_cast<size_t>(std::min(oldSize, newSize)));
    PoolFree(memory, pointer);
    return fresh;
}

// The kind of font a file says it is by its first bytes, or empty: one that
// says so and still cannot be read is damaged, not some other kind of file.
std::string_view FontKindOf(std::string_view bytes) {
    using namespace std::string_view_literals;
    static constexpr std::pair<std::string_view, std::string_view> kKinds[] = {
        {"\0\1\0\0"sv, "TrueType"}, {"true"sv, "TrueType"},        {"OTTO"sv, "OpenType"},
        {"ttcf"sv, "TrueType collection"}, {"wOFF"sv, "WOFF"},         {"wOF2"sv, "WOFF2"},
        {"STARTFONT"sv, "BDF"},        {"\1fcp"sv, "PCF"},
    };
    for (const auto& [signature, kind] : kKinds)
        if (bytes.substr(0, signature.size()) == signature) return kind;
    return {};
}

// One FreeType library with its bounded pool, and one face of it.
class Face {
public:
    Face() {
        memory_.user = &pool_;
        memory_.alloc = PoolAlloc;
        memory_.free = PoolFree;
        memory_.realloc = PoolRealloc;
        if (FT_New_Library(&memory_, &library_) != 0) library_ = nullptr;
        else FT_Add_Default_Modules(library_);
    }
    ~Face() {
        if (face_) FT_Done_Face(face_);
        if (library_) FT_Done_Library(library_);
    }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    std::string Open(std::string_view bytes, int faceIndex = 0) {
        if (bytes.size() > kMaxFontBytes)
            return "the font file is larger than " + std::to_string(kMaxFontBytes >> 20) + " MB";
        if (!library_) return "out of memory";
        if (std::string error = Inflate(bytes); !error.empty()) return error;
        if (!inflated_.empty()) bytes = inflated_;
        if (faceIndex > 0) {
            // Count the faces first, so that a face past them is named as such.
            FT_Face probe = nullptr;
            if (FT_New_Memory_Face(library_, reinterpret_cast<const FT_Byte*>(bytes.data()),
                                   static_cast<FT_Long>(bytes.size()), -1, &probe) == 0) {
                const long faces = probe->num_faces;
                FT_Done_Face(probe);
                if (faceIndex >= faces) {
                    faceError_ = true;
                    return "--font-face " + std::to_string(faceIndex) + ": the file holds " + std::to_string(faces) +
                           (faces == 1 ? " face (0)" : " faces (0 to " + std::to_string(faces - 1) + ")");
                }
            }
        }
        if (FT_New_Memory_Face(library_, reinterpret_cast<const FT_Byte*>(bytes.data()),
                               static_cast<FT_Long>(bytes.size()), faceIndex, &face_) != 0) {
            face_ = nullptr;
            if (const std::string_view kind = FontKindOf(bytes); !kind.empty())
                return std::string("a damaged ") + std::string(kind) + " font (cut short or corrupted): FreeType cannot read it";
            return "not a font that FreeType reads (TrueType, OpenType, WOFF, BDF, PCF)";
        }
        return {};
    }

    // Makes CharIndex speak Unicode: FreeType reads an X11 font's codes as
    // Unicode only when it declares ISO 10646 or Latin-1; any other declared
    // set is mapped through its table here. A font that declares none keeps
    // its first character map, as before.
    std::string SelectCharmap() {
        if (face_->charmap && face_->charmap->encoding == FT_ENCODING_UNICODE) return {};
        const char* encoding = nullptr;
        const char* registry = nullptr;
        if (FT_Get_BDF_Charset_ID(face_, &encoding, &registry) == 0 && encoding && registry && *registry) {
            const std::optional<ByteCharset> set = ByteCharsetOf(registry, encoding);
            if (!set)
                return std::string("the font's characters are in the character set ") + registry + "-" + encoding +
                       ", which has no mapping to Unicode here";
            if (face_->num_charmaps > 0) FT_Set_Charmap(face_, face_->charmaps[0]);
            mapped_ = true;
            for (size_t code = 0; code < set->size(); ++code)
                if ((*set)[code] != 0 || code == 0) fromUnicode_.emplace((*set)[code], static_cast<FT_ULong>(code));
            return {};
        }
        if (!face_->charmap && face_->num_charmaps > 0) FT_Set_Charmap(face_, face_->charmaps[0]);
        return {};
    }

    // Every character the font has, in ascending order; false when there
    // are more than kMaxFontChars.
    bool AllChars(CharSet& chars) const {
        if (mapped_) {
            for (const auto& [c, code] : fromUnicode_)
                if (c >= 32 && FT_Get_Char_Index(face_, code) != 0) chars.insert(c);
            return chars.size() <= kMaxFontChars;
        }
        if (!face_->charmap) return true;
        FT_UInt index = 0;
        for (FT_ULong c = FT_Get_First_Char(face_, &index); index != 0; c = FT_Get_Next_Char(face_, c, &index)) {
            // Controls draw nothing, and no code past Unicode's is a character.
            if (c >= 32 && (c < 127 || c >= 160) && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF))
                chars.insert(static_cast<char32_t>(c));
            if (chars.size() > kMaxFontChars) return false;
        }
        return true;
    }

    // The glyph index of a Unicode character; 0 when the font lacks it.
    FT_UInt CharIndex(char32_t c) const {
        if (!mapped_) return FT_Get_Char_Index(face_, c);
        const auto it = fromUnicode_.find(c);
        return it == fromUnicode_.end() ? 0 : FT_Get_Char_Index(face_, it->second);
    }
    bool FaceError() const { return faceError_; }  // the options asked for a face the file lacks
    FT_Face operator->() const { return face_; }
    FT_Face get() const { return face_; }

private:
    // A compressed (gzip or LZW) bitmap font, inflated once into inflated_.
    // FreeType would read it through a stream that inflates from the start
    // again on every step back, once per glyph. Read in one forward pass, no
    // further than the font bound.
    std::string Inflate(std::string_view bytes) {
        const bool gzip = bytes.size() >= 2 && bytes[0] == '\x1f' && bytes[1] == '\x8b';
        const bool lzw = bytes.size() >= 2 && bytes[0] == '\x1f' && bytes[1] == '\x9d';
        if (!gzip && !lzw) return {};
        FT_StreamRec source{};
        source.base = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data()));
        source.size = bytes.size();
        source.memory = &memory_;
        FT_StreamRec stream{};
        stream.memory = &memory_;
        if ((gzip ? FT_Stream_OpenGzip(&stream, &source) : FT_Stream_OpenLZW(&stream, &source)) != 0)
            return "not a font that FreeType reads (TrueType, OpenType, WOFF, BDF, PCF)";
        std::string text;
        constexpr size_t kStep = 1u << 20;
        // Room for the most it may take, never moved: only the pages written are used.
        text.reserve(kMaxFontBytes + kStep);
        while (text.size() <= kMaxFontBytes) {
            const size_t at = text.size();
            text.resize(at + kStep);
            const unsigned long got =
                stream.read ? stream.read(&stream, at, reinterpret_cast<unsigned char*>(text.data() + at), kStep)
                : at < stream.size ? std::min<unsigned long>(kStep, stream.size - at)
                                   : 0;
            if (!stream.read && got > 0) std::memcpy(text.data() + at, stream.base + at, got);
            text.resize(at + got);
            if (got == 0) break;
        }
        if (stream.close) stream.close(&stream);
        if (text.size() > kMaxFontBytes)
            return "the font inflates to more than " + std::to_string(kMaxFontBytes >> 20) + " MB";
        if (text.empty()) return "not a font that FreeType reads (TrueType, OpenType, WOFF, BDF, PCF)";
        inflated_ = std::move(text);
        return {};
    }

    std::string inflated_;  // before face_: FreeType reads it until the face is done
    Pool pool_;
    FT_MemoryRec_ memory_{};
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    bool mapped_ = false;
    bool faceError_ = false;
    std::map<char32_t, FT_ULong> fromUnicode_;
};

std::vector<int> StrikeSizes(FT_Face face) {
    std::vector<int> sizes;
    for (int i = 0; i < face->num_fixed_sizes; ++i) {
        const FT_Bitmap_Size& s = face->available_sizes[i];
        sizes.push_back(s.y_ppem > 0 ? static_cast<int>((s.y_ppem + 32) >> 6) : s.height);
    }
    return sizes;
}

std::string JoinSizes(const std::vector<int>& sizes) {
    std::string text;
    for (int s : sizes) text += (text.empty() ? "" : ", ") + std::to_string(s);
    return text;
}

std::string SetSize(FT_Face face, int pixelSize) {
    const std::vector<int> strikes = StrikeSizes(face);
    if (pixelSize == 0) {
        if (strikes.empty()) return "the font has no native sizes (outlines only): give --font-size PX";
        if (strikes.size() > 1) return "the font has the native sizes " + JoinSizes(strikes) + ": give one with --font-size";
        return FT_Select_Size(face, 0) == 0 ? "" : "the font's native size cannot be selected";
    }
    for (size_t i = 0; i < strikes.size(); ++i)
        if (strikes[i] == pixelSize)
            return FT_Select_Size(face, static_cast<FT_Int>(i)) == 0 ? "" : "the font's native size cannot be selected";
    if (!FT_IS_SCALABLE(face) || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0)
        return "the font has no size of " + std::to_string(pixelSize) + " pixels" +
               (strikes.empty() ? std::string() : "; its native sizes are " + JoinSizes(strikes));
    return {};
}

// The slot's bitmap as bits: mono as it is, grey through the picture rule.
BitImage SlotBits(FT_Library library, const FT_Bitmap& bitmap, bool grey, const PictureBitsRule& rule) {
    const int w = static_cast<int>(bitmap.width), h = static_cast<int>(bitmap.rows);
    BitImage bits(w, h);
    if (w == 0 || h == 0) return bits;
    // A damaged bitmap font can give a glyph a size and no pixels: it stays blank.
    const size_t rowBytes = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (static_cast<size_t>(w) + 7) / 8
                            : bitmap.pixel_mode == FT_PIXEL_MODE_GRAY ? static_cast<size_t>(w)
                                                                      : 1;
    if (!bitmap.buffer || static_cast<size_t>(bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch) < rowBytes) return bits;
    auto rowAt = [&](const FT_Bitmap& b, int y) {
        return b.pitch >= 0 ? b.buffer + static_cast<ptrdiff_t>(y) * b.pitch
                            : b.buffer + static_cast<ptrdiff_t>(b.rows - 1 - y) * -b.pitch;
    };
    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
        for (int y = 0; y < h; ++y) {
            const unsigned char* row = rowAt(bitmap, y);
            for (int x = 0; x < w; ++x) bits.Set(x, y, (row[x >> 3] >> (7 - (x & 7))) & 1);
        }
        return bits;
    }
    FT_Bitmap converted;
    FT_Bitmap_Init(&converted);
    const FT_Bitmap* grey8 = &bitmap;
    int levels = bitmap.num_grays;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
        if (FT_Bitmap_Convert(library, &bitmap, &converted, 1) != 0) return bits;
        grey8 = &converted;
        levels = converted.num_grays;
    }
    const int top = std::max(levels - 1, 1);
    PixelSurface surface(w, h);
    for (int y = 0; y < h; ++y) {
        const unsigned char* row = rowAt(*grey8, y);
        for (int x = 0; x < w; ++x) {
            const unsigned light = 255 - std::min<unsigned>(row[x], top) * 255 / top;
            surface.SetPixelV(x, y, light | light << 8 | light << 16);
        }
    }
    FT_Bitmap_Done(library, &converted);
    PictureBitsRule r = rule;
    if (!grey) r = PictureBitsRule{};  // a grey strike of a bitmap font: the plain threshold
    ApplyPictureBits(surface, w, h, r);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) bits.Set(x, y, surface.GetPixel(x, y) == kBlack ? 1 : 0);
    return bits;
}

// Cuts the bits to their ink, moving the offsets with them.
void TrimToInk(Glyph& glyph) {
    const BitImage& b = glyph.bits;
    int x0 = b.width, x1 = -1, y0 = b.height, y1 = -1;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            if (b.At(x, y)) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    if (x1 < 0) {
        glyph.bits = BitImage();
        glyph.left = glyph.top = 0;
        return;
    }
    BitImage ink(x1 - x0 + 1, y1 - y0 + 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) ink.Set(x - x0, y - y0, b.At(x, y));
    glyph.left += x0;
    glyph.top -= y0;
    glyph.bits = std::move(ink);
}

// Draws the glyph into a cell with its pen position at penX and the baseline
// at row baseline; true when ink fell outside.
bool PlaceInCell(Glyph& glyph, int width, int height, int penX, int baseline) {
    BitImage cell(width, height);
    bool clipped = false;
    for (int y = 0; y < glyph.bits.height; ++y)
        for (int x = 0; x < glyph.bits.width; ++x) {
            if (!glyph.bits.At(x, y)) continue;
            const int cx = penX + glyph.left + x, cy = baseline - glyph.top + y;
            if (cx < 0 || cy < 0 || cx >= width || cy >= height) clipped = true;
            else cell.Set(cx, cy, 1);
        }
    glyph.bits = std::move(cell);
    glyph.left = 0;  // the cell is the glyph: its left edge is the pen position
    glyph.top = baseline;
    return clipped;
}

// A name record's text as UTF-8: UTF-16 (big-endian) on the Unicode and
// Windows platforms, ASCII from the others; controls dropped but line ends.
std::string NameText(const FT_SfntName& name) {
    std::string text;
    const bool wide = name.platform_id == TT_PLATFORM_MICROSOFT || name.platform_id == TT_PLATFORM_APPLE_UNICODE;
    for (FT_UInt i = 0; i < name.string_len;) {
        char32_t c;
        if (wide) {
            if (i + 1 >= name.string_len) break;
            c = static_cast<char32_t>(name.string[i] << 8 | name.string[i + 1]);
            i += 2;
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < name.string_len) {
                const char32_t low = static_cast<char32_t>(name.string[i] << 8 | name.string[i + 1]);
                if (low >= 0xDC00 && low <= 0xDFFF) c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00), i += 2;
            }
            if (c >= 0xD800 && c <= 0xDFFF) continue;
        } else {
            c = name.string[i++];
            if (c > 126) continue;
        }
        if (c == '\n' || c >= 32) text += c == '\n' ? std::string("\n") : EncodeUtf8(c);
    }
    return text;
}

// The text of an OpenType name record, the US English Windows one first.
std::string SfntName(FT_Face face, FT_UShort id) {
    std::string found;
    int rank = 0;
    const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < count && i < 4096; ++i) {
        FT_SfntName name;
        if (FT_Get_Sfnt_Name(face, i, &name) != 0 || name.name_id != id) continue;
        const int r = name.platform_id == TT_PLATFORM_MICROSOFT ? (name.language_id == 0x409 ? 3 : 2) : 1;
        if (r > rank) rank = r, found = NameText(name);
    }
    return found;
}

std::string BdfAtom(FT_Face face, const char* property) {
    BDF_PropertyRec value;
    if (FT_Get_BDF_Property(face, property, &value) != 0 || value.type != BDF_PROPERTY_TYPE_ATOM || !value.u.atom)
        return {};
    std::string text;
    for (const char* c = value.u.atom; *c; ++c)
        if (static_cast<unsigned char>(*c) >= 32 || *c == '\n') text += *c;
    return text;
}

// Who made the font and under what terms, from its name records or its BDF
// properties: a few lines, each cut to a sane length.
void ReadProvenance(FT_Face face, GlyphFont& font) {
    constexpr size_t kMaxLines = 8, kMaxLine = 400;
    font.bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    font.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    std::string notice, foundry;
    if (FT_IS_SFNT(face)) {
        notice = SfntName(face, TT_NAME_ID_COPYRIGHT);
        // The licence's address when it has one: its description can run to pages.
        std::string licence = SfntName(face, TT_NAME_ID_LICENSE_URL);
        if (licence.empty()) licence = SfntName(face, TT_NAME_ID_LICENSE).substr(0, kMaxLine);
        if (!licence.empty()) notice += "\n" + licence;
        foundry = SfntName(face, TT_NAME_ID_MANUFACTURER);
    } else {
        notice = BdfAtom(face, "COPYRIGHT");
        const std::string more = BdfAtom(face, "NOTICE");
        if (!more.empty()) notice += "\n" + more;
        foundry = BdfAtom(face, "FOUNDRY");
    }
    for (size_t at = 0; at < notice.size() && font.notice.size() < kMaxLines;) {
        size_t end = notice.find('\n', at);
        if (end == std::string::npos) end = notice.size();
        std::string line = notice.substr(at, end - at);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        while (!line.empty() && line.front() == ' ') line.erase(0, 1);
        if (line.size() > kMaxLine) {
            line.resize(kMaxLine);
            while (!line.empty() && (static_cast<unsigned char>(line.back()) & 0xC0) == 0x80) line.pop_back();
            if (!line.empty() && static_cast<unsigned char>(line.back()) >= 0xC0) line.pop_back();
        }
        if (!line.empty()) font.notice.push_back(line);
        at = end + 1;
    }
    for (char c : foundry.substr(0, 64))
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '.')
            font.foundry += c;
    while (!font.foundry.empty() && font.foundry.back() == ' ') font.foundry.pop_back();
}

// The CPU time this thread has used, in milliseconds: the window renders on
// a worker thread, the converter on its only one.
long long ThreadCpuMs() {
    struct rusage usage {};
    if (getrusage(RUSAGE_THREAD, &usage) != 0) return 0;
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000LL +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

int32_t LoadFlags(Hinting hinting) {
    switch (hinting) {
        case Hinting::Native: return FT_LOAD_TARGET_MONO;
        case Hinting::Auto: return FT_LOAD_FORCE_AUTOHINT | FT_LOAD_TARGET_MONO;
        case Hinting::None: return FT_LOAD_NO_HINTING | FT_LOAD_TARGET_MONO;
        case Hinting::Grey: return FT_LOAD_TARGET_NORMAL;
    }
    return FT_LOAD_DEFAULT;
}

}  // namespace

std::vector<int> NativeSizes(std::string_view fontBytes) {
    Face face;
    if (!face.Open(fontBytes).empty()) return {};
    return StrikeSizes(face.get());
}

namespace {

// One rendering at options' size; the CPU bound counts from startMs, so a
// fit that renders several sizes is bounded as one rendering is.
Result<RenderedFont> RenderAt(std::string_view fontBytes, const FontOptions& options, long long startMs) {
    Face face;
    if (std::string error = face.Open(fontBytes, options.faceIndex); !error.empty())
        return Error{error, face.FaceError()};
    if (std::string error = face.SelectCharmap(); !error.empty()) return Error{error};
    if (options.pixelSize < 0 || options.pixelSize > kMaxPixelSize)
        return Error{"the size must be from 1 to " + std::to_string(kMaxPixelSize) + " pixels", true};
    if (std::string error = SetSize(face.get(), options.pixelSize); !error.empty()) return Error{error, true};

    CharSet chars = options.chars;
    if (options.allChars && !face.AllChars(chars))
        return Error{"the font has more than " + std::to_string(kMaxFontChars) +
                         " characters: choose some with --chars ranges in place of all",
                     true};
    if (chars.empty())
        for (char32_t c = 32; c <= 126; ++c) chars.insert(c);
    RenderedFont result;
    GlyphFont& font = result.font;
    const FT_Size_Metrics& metrics = face->size->metrics;
    font.pixelSize = static_cast<int>(metrics.y_ppem);
    font.ascent = static_cast<int>((metrics.ascender + 63) >> 6);
    font.descent = static_cast<int>((-metrics.descender + 63) >> 6);
    font.lineHeight = std::max(static_cast<int>((metrics.height + 32) >> 6), font.ascent + font.descent);
    font.box = options.box;
    if (face->family_name) font.family = face->family_name;
    ReadProvenance(face.get(), font);

    FT_UInt fallbackIndex = 0;
    if (options.fallbackGiven) {
        fallbackIndex = face.CharIndex(options.fallback);
        if (fallbackIndex == 0)
            return Error{"the fallback character " + CodePointName(options.fallback) + " is not in the font", true};
        font.defaultChar = options.fallback;
    }
    const int32_t flags = LoadFlags(options.hinting);
    const FT_Render_Mode mode = options.hinting == Hinting::Grey ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO;
    FT_Library library = face->glyph->library;
    size_t pixels = 0;
    const Error tooMany{"the glyphs would take more than " + std::to_string(kMaxGlyphPixels >> 20) +
                                " million pixels: choose fewer characters or a smaller size",
                            true};
    size_t drawn = 0;
    // The cells' share of the pixel bound grows with every glyph drawn: a set
    // past it is refused then, not after drawing the rest.
    const size_t cellHeight = options.box == GlyphBox::Monospace ? std::max(font.ascent + font.descent, 1)
                              : options.box == GlyphBox::Cell    ? std::max(options.cellHeight, 0)
                                                                 : 0;
    int cellWidth = options.box == GlyphBox::Monospace ? 1 : std::max(options.cellWidth, 0);
    for (char32_t c : chars) {
        if (options.stop && options.stop->load(std::memory_order_relaxed)) return Error{"stopped"};
        if (ThreadCpuMs() - startMs > kMaxFontCpuMs)
            return Error{"drawing the glyphs took more than " + std::to_string(kMaxFontCpuMs / 1000) +
                         " s of CPU time (" + std::to_string(drawn) + " of " + std::to_string(chars.size()) +
                         " drawn, stopped at " + CodePointName(c) + "): a font this slow to draw is refused"};
        ++drawn;
        // A remapped code takes its character's glyph.
        const auto remapped = options.remap.find(c);
        const char32_t source = remapped == options.remap.end() ? c : remapped->second;
        FT_UInt index = face.CharIndex(source);
        if (index == 0) {
            result.missing.push_back(source);
            if (!options.fallbackGiven) continue;
            index = fallbackIndex;
        }
        if (FT_Load_Glyph(face.get(), index, flags) != 0)
            return Error{"the glyph of " + CodePointName(c) + " cannot be loaded (a damaged font)"};
        FT_GlyphSlot slot = face->glyph;
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE &&
            (slot->outline.n_points > kMaxGlyphPoints || slot->outline.n_contours > kMaxGlyphContours))
            return Error{"the glyph of " + CodePointName(c) + " has " + std::to_string(slot->outline.n_points) +
                         " points in " + std::to_string(slot->outline.n_contours) + " contours, more than the " +
                         std::to_string(kMaxGlyphPoints) + " points and " + std::to_string(kMaxGlyphContours) +
                         " contours a glyph may have here"};
        // A bitmap font's metrics are read as written: an advance or offset
        // past any glyph's size is damage, not a size to choose.
        const long advance = (slot->advance.x + 32) >> 6;
        if (advance > kMaxGlyphSide || advance < -kMaxGlyphSide || slot->bitmap_left > kMaxGlyphSide ||
            slot->bitmap_left < -kMaxGlyphSide || slot->bitmap_top > kMaxGlyphSide || slot->bitmap_top < -kMaxGlyphSide)
            return Error{"the glyph of " + CodePointName(c) + " has an advance or offset out of all proportion (a damaged font)"};
        if (slot->format != FT_GLYPH_FORMAT_BITMAP) {
            if ((slot->metrics.width >> 6) > kMaxGlyphSide || (slot->metrics.height >> 6) > kMaxGlyphSide)
                return Error{"the glyph of " + CodePointName(c) + " is out of all proportion (a damaged font)"};
            if (FT_Render_Glyph(slot, mode) != 0)
                return Error{"the glyph of " + CodePointName(c) + " cannot be rendered (a damaged font)"};
        }
        if (slot->bitmap.width > kMaxGlyphSide || slot->bitmap.rows > kMaxGlyphSide)
            return Error{"the glyph of " + CodePointName(c) + " is out of all proportion (a damaged font)"};
        Glyph glyph;
        glyph.code = c;
        glyph.bits = SlotBits(library, slot->bitmap, options.hinting == Hinting::Grey, options.grey);
        glyph.left = slot->bitmap_left;
        glyph.top = slot->bitmap_top;
        glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        TrimToInk(glyph);
        pixels += glyph.bits.bits.size();
        if (pixels > kMaxGlyphPixels) return tooMany;
        if (options.box == GlyphBox::Monospace) cellWidth = std::max(cellWidth, glyph.advance);
        font.glyphs.push_back(std::move(glyph));
        if (static_cast<size_t>(cellWidth) * cellHeight * font.glyphs.size() > kMaxGlyphPixels) return tooMany;
    }
    if (options.box == GlyphBox::Proportional) return result;

    int width = options.cellWidth, height = options.cellHeight;
    int baseline = font.ascent;
    if (options.box == GlyphBox::Monospace) {
        width = 1;
        for (const Glyph& g : font.glyphs) width = std::max(width, g.advance);
        height = std::max(font.ascent + font.descent, 1);
    } else {
        // The font's line box centred in the cell.
        baseline = font.ascent + (height - font.ascent - font.descent) / 2;
    }
    if (static_cast<size_t>(width) * static_cast<size_t>(height) * font.glyphs.size() > kMaxGlyphPixels) return tooMany;
    if (options.fit == GlyphFit::Baseline) {
        // The rows the ink takes above and below the baseline, over all glyphs.
        int above = 0, below = 0;
        for (const Glyph& g : font.glyphs) {
            if (g.bits.width == 0 || g.bits.height == 0) continue;
            above = std::max(above, g.top), below = std::max(below, g.bits.height - g.top);
        }
        if (above + below > height) {
            result.fitNote = "--font-fit baseline: the glyphs' ink takes " + std::to_string(above + below) +
                             " rows, more than the cell's " + std::to_string(height) + "; no baseline holds it";
        } else if (const int moved = std::clamp(baseline, above, height - below); moved != baseline) {
            result.fitNote = "--font-fit baseline: the baseline moved from row " + std::to_string(baseline) +
                             " to row " + std::to_string(moved) + " of the cell";
            baseline = moved;
        }
    }
    for (Glyph& g : font.glyphs) {
        const int penX = options.box == GlyphBox::Cell ? (width - g.advance) / 2 : 0;
        if (PlaceInCell(g, width, height, penX, baseline)) {
            ++result.clipped;
            result.clippedChars.push_back(g.code);
        }
        g.advance = width;
    }
    return result;
}

}  // namespace

Result<RenderedFont> RenderFont(std::string_view fontBytes, const FontOptions& options) {
    // FreeType bounds its hinting programs' loops but not their length, so
    // the run as a whole is bounded by its CPU time.
    const long long startMs = ThreadCpuMs();
    Result<RenderedFont> full = RenderAt(fontBytes, options, startMs);
    if (!full || options.fit != GlyphFit::Shrink || options.box != GlyphBox::Cell || full->clipped == 0 ||
        options.pixelSize <= 1)
        return full;
    // The largest size below the asked one whose glyphs all fit. Sizes are
    // tried one by one downwards: hinting makes fitting no steady function of
    // the size (a small size may clip where a larger one fits), and the CPU
    // bound covers every size tried.
    std::optional<RenderedFont> best;
    for (int size = options.pixelSize - 1; size >= 1 && !best; --size) {
        FontOptions at = options;
        at.pixelSize = size;
        Result<RenderedFont> tried = RenderAt(fontBytes, at, startMs);
        if (!tried) return tried;
        if (tried->clipped == 0) best = std::move(*tried);
    }
    const std::string cell = std::to_string(options.cellWidth) + "x" + std::to_string(options.cellHeight);
    if (!best) {
        full->fitNote = "--font-fit shrink: no size from 1 to " + std::to_string(options.pixelSize - 1) +
                        " fits every glyph in the " + cell + " cell; drawn at " + std::to_string(options.pixelSize) +
                        " px and clipped";
        return full;
    }
    best->fitNote = "--font-fit shrink: drawn at " + std::to_string(best->font.pixelSize) + " px in place of " +
                    std::to_string(options.pixelSize) + ", the largest size whose glyphs all fit the " + cell +
                    " cell";
    return std::move(*best);
}

std::pair<int64_t, int64_t> TextExtent(const GlyphFont& font, const std::u32string& text) {
    int64_t width = 0;
    for (char32_t c : text)
        for (const Glyph& g : font.glyphs)
            if (g.code == c) width += g.advance;
    const int64_t height = std::max(font.lineHeight, font.ascent + font.descent);
    return {std::max<int64_t>(width + 2 * kTextMargin, 0), height + 2 * kTextMargin};
}

BitImage DrawText(const GlyphFont& font, const std::u32string& text) {
    constexpr int kMargin = kTextMargin;
    const auto [width, height] = TextExtent(font, text);
    BitImage image(static_cast<int>(width), static_cast<int>(height));
    int pen = kMargin;
    const int baseline = kMargin + font.ascent;
    for (char32_t c : text) {
        const auto it = std::find_if(font.glyphs.begin(), font.glyphs.end(), [c](const Glyph& g) { return g.code == c; });
        if (it == font.glyphs.end()) continue;
        for (int y = 0; y < it->bits.height; ++y)
            for (int x = 0; x < it->bits.width; ++x) {
                const int px = pen + it->left + x, py = baseline - it->top + y;
                if (it->bits.At(x, y) && px >= 0 && py >= 0 && px < image.width && py < image.height) image.Set(px, py, 1);
            }
        pen += it->advance;
    }
    return image;
}

}  // namespace bitloom
