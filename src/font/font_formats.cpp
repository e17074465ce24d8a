#include "font_formats.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "char_set.h"
#include "element_text.h"
#include "listing_layout.h"

namespace bitloom {
namespace {

FontText Refuse(std::string error) { return FontText{{}, std::move(error)}; }

std::string Hex2(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value & 0xFF);
    return text;
}

// A comment naming the character; printable ASCII shows itself, except the
// backslash, which would continue a // comment onto the next line.
std::string CharComment(char32_t c) {
    std::string text = CodePointName(c);
    if (c > 32 && c < 127 && c != '\\') text += std::string(" '") + static_cast<char>(c) + "'";
    return text;
}

// Bytes as C initialiser lines of twelve.
std::string CBytes(const ByteString& bytes, const std::string& end) {
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i % 12 == 0) text += "  ";
        text += Hex2(bytes[i]);
        text += i + 1 == bytes.size() ? end : (i % 12 == 11 ? "," + end : ", ");
    }
    return text;
}

// Rows of bits from the top-left, packed continuously, most significant bit
// first, the last byte padded with zeros.
ByteString PackContinuous(const BitImage& bits) {
    ByteString out((bits.bits.size() + 7) / 8, 0);
    for (size_t i = 0; i < bits.bits.size(); ++i)
        if (bits.bits[i]) out[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
    return out;
}

int Bottom(const Glyph& g) { return g.top - g.bits.height; }

// u8g2's bit stream: each value's bits from the least significant on, into
// each byte from its least significant bit on.
class BitWriter {
public:
    void Put(unsigned value, int count) {
        for (int i = 0; i < count; ++i) {
            if (bit_ == 0) bytes_.push_back(0);
            if ((value >> i) & 1) bytes_.back() |= static_cast<uint8_t>(1 << bit_);
            bit_ = (bit_ + 1) & 7;
        }
    }
    void PutSigned(int value, int count) { Put(static_cast<unsigned>(value + (1 << (count - 1))), count); }
    const ByteString& Bytes() const { return bytes_; }

private:
    ByteString bytes_;
    int bit_ = 0;
};

int UnsignedWidth(int maxValue) {
    int n = 1;
    while ((1 << n) <= maxValue) ++n;
    return n;
}

int SignedWidth(int lowest, int highest) {
    int n = 1;
    while (lowest < -(1 << (n - 1)) || highest > (1 << (n - 1)) - 1) ++n;
    return n;
}

struct Run {
    int zeros, ones;
    bool operator==(const Run&) const = default;
};

// The bitmap as alternating runs: zeros, then ones, each pair of any length.
std::vector<Run> RawRuns(const BitImage& bits) {
    std::vector<Run> runs;
    const std::vector<uint8_t>& s = bits.bits;
    for (size_t i = 0; i < s.size();) {
        Run run{0, 0};
        while (i < s.size() && !s[i]) ++run.zeros, ++i;
        while (i < s.size() && s[i]) ++run.ones, ++i;
        runs.push_back(run);
    }
    return runs;
}

// The runs cut to what fields of m0 and m1 bits hold: a long zero run goes
// out as full runs with no ones, a long one run as full runs after no zeros.
void CapRuns(const std::vector<Run>& raw, int m0, int m1, std::vector<Run>& runs) {
    runs.clear();
    const int max0 = (1 << m0) - 1, max1 = (1 << m1) - 1;
    for (Run run : raw) {
        for (; run.zeros > max0; run.zeros -= max0) runs.push_back({max0, 0});
        Run first{run.zeros, std::min(run.ones, max1)};
        runs.push_back(first);
        for (run.ones -= first.ones; run.ones > 0; run.ones -= std::min(run.ones, max1))
            runs.push_back({0, std::min(run.ones, max1)});
    }
}

// The bits the runs take once cut to fields of m0 and m1 bits (as CapRuns
// cuts them): each group of equal pairs is the pair, a 1 per repetition and
// a closing 0. Counted without making the runs, as the size search tries 64
// pairs of widths on every glyph.
size_t CappedRunBits(const std::vector<Run>& raw, int m0, int m1) {
    const int max0 = (1 << m0) - 1, max1 = (1 << m1) - 1;
    size_t bits = 0;
    Run previous{-1, -1};
    auto emit = [&](Run run, int count) {  // count equal pairs in a row
        if (count <= 0) return;
        bits += (run == previous ? 1 : m0 + m1 + 1) + static_cast<size_t>(count - 1);
        previous = run;
    };
    for (Run run : raw) {
        const int fullZeros = run.zeros > max0 ? (run.zeros - 1) / max0 : 0;
        emit({max0, 0}, fullZeros);
        const int ones = std::min(run.ones, max1);
        emit({run.zeros - fullZeros * max0, ones}, 1);
        const int rest = run.ones - ones;
        emit({0, max1}, rest / max1);
        emit({0, rest % max1}, rest % max1 > 0 ? 1 : 0);
    }
    return bits;
}

void PutRuns(BitWriter& out, const std::vector<Run>& runs, int m0, int m1) {
    for (size_t i = 0; i < runs.size();) {
        out.Put(runs[i].zeros, m0);
        out.Put(runs[i].ones, m1);
        size_t j = i + 1;
        while (j < runs.size() && runs[j] == runs[i]) out.Put(1, 1), ++j;
        out.Put(0, 1);
        i = j;
    }
}

}  // namespace

GfxFontData BuildGfxFont(const GlyphFont& font) {
    GfxFontData data;
    auto refuse = [&](std::string error) {
        data.error = std::move(error);
        return data;
    };
    if (font.glyphs.empty()) return refuse("gfxfont: no glyphs to write");
    const char32_t first = font.glyphs.front().code, last = font.glyphs.back().code;
    if (last > 0xFFFF)
        return refuse("gfxfont: " + CodePointName(last) + " is past U+FFFF, which GFXfont's 16-bit last holds");
    if (font.lineHeight > 255)
        return refuse("gfxfont: the line height " + std::to_string(font.lineHeight) +
                      " does not fit GFXfont's 8-bit yAdvance (at most 255)");
    data.first = first, data.last = last, data.yAdvance = font.lineHeight;
    size_t next = 0;
    for (char32_t c = first; c <= last; ++c) {
        const Glyph* g = next < font.glyphs.size() && font.glyphs[next].code == c ? &font.glyphs[next++] : nullptr;
        if (data.bitmaps.size() > 0xFFFF)
            return refuse("gfxfont: the bitmaps pass 65535 bytes at " + CodePointName(c) +
                          ", beyond GFXglyph's 16-bit bitmapOffset; split the characters over several fonts with --chars");
        GfxGlyphEntry entry;
        entry.bitmapOffset = static_cast<unsigned>(data.bitmaps.size());
        if (g) {
            entry.width = g->bits.width, entry.height = g->bits.height, entry.xAdvance = g->advance;
            entry.xOffset = g->left, entry.yOffset = -g->top;
            const int w = entry.width, h = entry.height, adv = entry.xAdvance, xo = entry.xOffset, yo = entry.yOffset;
            const char* field = w > 255 ? "width" : h > 255 ? "height" : adv > 255 || adv < 0 ? "xAdvance" : nullptr;
            if (field)
                return refuse("gfxfont: " + CodePointName(c) + " does not fit GFXglyph's 8-bit " + field +
                              " (at most 255); choose a smaller --font-size");
            field = xo < -128 || xo > 127 ? "xOffset" : yo < -128 || yo > 127 ? "yOffset" : nullptr;
            if (field)
                return refuse("gfxfont: " + CodePointName(c) + " does not fit GFXglyph's signed 8-bit " + field +
                              " (-128 to 127); choose a smaller --font-size");
            const ByteString packed = PackContinuous(g->bits);
            data.bitmaps.insert(data.bitmaps.end(), packed.begin(), packed.end());
        }
        data.glyphs.push_back(entry);
    }
    if (data.bitmaps.empty()) data.bitmaps.push_back(0);  // C has no empty arrays
    return data;
}

FontText WriteGfxFont(const GlyphFont& font, const std::string& name, const std::string& end) {
    const GfxFontData data = BuildGfxFont(font);
    if (!data.error.empty()) return Refuse(data.error);
    std::string glyphLines;
    for (size_t i = 0; i < data.glyphs.size(); ++i) {
        const GfxGlyphEntry& e = data.glyphs[i];
        const char32_t c = data.first + static_cast<char32_t>(i);
        char line[96];
        std::snprintf(line, sizeof line, "  { %5u, %3d, %3d, %3d, %4d, %4d }%s // ", e.bitmapOffset, e.width, e.height,
                      e.xAdvance, e.xOffset, e.yOffset, c == data.last ? " " : ",");
        glyphLines += line + CharComment(c) + end;
    }
    std::string text;
    text += "// " + name + ": " + (font.family.empty() ? std::string("a font") : font.family) + ", " +
            std::to_string(font.pixelSize) + " pixels per em, " + std::to_string(font.glyphs.size()) +
            " glyphs, for Adafruit GFX" + end;
    text += "const uint8_t " + name + "Bitmaps[] PROGMEM = {" + end + CBytes(data.bitmaps, end) + "};" + end + end;
    text += "const GFXglyph " + name + "Glyphs[] PROGMEM = {" + end + glyphLines + "};" + end + end;
    char tail[96];
    std::snprintf(tail, sizeof tail, "0x%02X, 0x%02X, %d};", static_cast<unsigned>(data.first),
                  static_cast<unsigned>(data.last), data.yAdvance);
    text += "const GFXfont " + name + " PROGMEM = {(uint8_t *)" + name + "Bitmaps, (GFXglyph *)" + name + "Glyphs, " +
            tail + end;
    return FontText{text, {}};
}

FontText WriteU8g2Font(const GlyphFont& font, const std::string& name, const std::string& end) {
    if (font.glyphs.empty()) return Refuse("u8g2: no glyphs to write");
    if (font.glyphs.back().code > 0xFFFF)
        return Refuse("u8g2: " + CodePointName(font.glyphs.back().code) +
                      " is past U+FFFF, which the format's 16-bit codes cannot hold");
    // Field widths from the extremes, and the bounding box of every glyph.
    int maxW = 0, maxH = 0, minX = INT_MAX, maxX = INT_MIN, minY = INT_MAX, maxY = INT_MIN, minD = INT_MAX,
        maxD = INT_MIN;
    int boxLeft = INT_MAX, boxRight = INT_MIN, boxBottom = INT_MAX, boxTop = INT_MIN;
    for (const Glyph& g : font.glyphs) {
        maxW = std::max(maxW, g.bits.width), maxH = std::max(maxH, g.bits.height);
        minX = std::min(minX, g.left), maxX = std::max(maxX, g.left);
        minY = std::min(minY, Bottom(g)), maxY = std::max(maxY, Bottom(g));
        minD = std::min(minD, g.advance), maxD = std::max(maxD, g.advance);
        if (g.bits.width > 0) {
            boxLeft = std::min(boxLeft, g.left), boxRight = std::max(boxRight, g.left + g.bits.width);
            boxBottom = std::min(boxBottom, Bottom(g)), boxTop = std::max(boxTop, g.top);
        }
    }
    if (boxLeft == INT_MAX) boxLeft = boxRight = boxBottom = boxTop = 0;
    const int bbW = boxRight - boxLeft, bbH = boxTop - boxBottom;
    if (bbW > 127 || bbH > 127 || boxLeft < -128 || boxBottom < -128 || boxLeft > 127 || boxBottom > 127)
        return Refuse("u8g2: the font's bounding box (" + std::to_string(bbW) + "x" + std::to_string(bbH) +
                      ") does not fit the header's signed bytes (at most 127); choose a smaller --font-size");
    const int bw = UnsignedWidth(maxW), bh = UnsignedWidth(maxH), bx = SignedWidth(minX, maxX),
              by = SignedWidth(minY, maxY), bd = SignedWidth(minD, maxD);

    // The run widths that make the bitmaps smallest.
    std::vector<std::vector<Run>> raw;
    for (const Glyph& g : font.glyphs) raw.push_back(RawRuns(g.bits));
    int m0 = 2, m1 = 2;
    size_t best = SIZE_MAX;
    std::vector<Run> runs;
    for (int a = 2; a <= 9; ++a)
        for (int b = 2; b <= 9; ++b) {
            size_t total = 0;
            for (const std::vector<Run>& r : raw) total += (CappedRunBits(r, a, b) + 7) / 8;
            if (total < best) best = total, m0 = a, m1 = b;
        }

    ByteString narrow, wide;  // glyphs below U+0100, and from it on
    int posA = -1, posLowerA = -1;
    for (const Glyph& g : font.glyphs) {
        BitWriter bits;
        bits.Put(g.bits.width, bw);
        bits.Put(g.bits.height, bh);
        bits.PutSigned(g.left, bx);
        bits.PutSigned(Bottom(g), by);
        bits.PutSigned(g.advance, bd);
        if (g.bits.width > 0 && g.bits.height > 0) {
            CapRuns(RawRuns(g.bits), m0, m1, runs);
            PutRuns(bits, runs, m0, m1);
        }
        const bool isWide = g.code >= 0x100;
        const size_t size = bits.Bytes().size() + (isWide ? 3 : 2);
        if (size > 255)
            return Refuse("u8g2: " + CodePointName(g.code) + " takes " + std::to_string(size) +
                          " bytes, beyond the format's 8-bit jump to the next glyph (at most 255); choose a smaller "
                          "--font-size");
        ByteString& out = isWide ? wide : narrow;
        if (!isWide && posA < 0 && g.code >= 'A') posA = static_cast<int>(narrow.size());
        if (!isWide && posLowerA < 0 && g.code >= 'a') posLowerA = static_cast<int>(narrow.size());
        if (isWide) out.push_back(static_cast<uint8_t>(g.code >> 8));
        out.push_back(static_cast<uint8_t>(g.code));
        out.push_back(static_cast<uint8_t>(size));
        out.insert(out.end(), bits.Bytes().begin(), bits.Bytes().end());
    }
    const int endOfNarrow = static_cast<int>(narrow.size());
    if (posA < 0) posA = endOfNarrow;
    if (posLowerA < 0) posLowerA = endOfNarrow;
    narrow.push_back(0), narrow.push_back(0);  // the end of the glyphs below U+0100: a jump of 0
    const size_t unicodeStart = narrow.size();
    if (unicodeStart > 0xFFFF)
        return Refuse("u8g2: the glyphs below U+0100 take " + std::to_string(unicodeStart) +
                      " bytes, beyond the header's 16-bit offsets; split the characters with --chars");

    auto signedByte = [](int v) { return static_cast<uint8_t>(static_cast<int8_t>(std::clamp(v, -128, 127))); };
    auto metric = [&](char32_t c, bool ascent, int otherwise) {
        for (const Glyph& g : font.glyphs)
            if (g.code == c) return ascent ? g.top : Bottom(g);
        return otherwise;
    };
    ByteString data;
    data.push_back(static_cast<uint8_t>(std::min<size_t>(font.glyphs.size(), 255)));
    data.push_back(font.box == GlyphBox::Proportional ? 0 : 2);
    for (int v : {m0, m1, bw, bh, bx, by, bd}) data.push_back(static_cast<uint8_t>(v));
    data.push_back(static_cast<uint8_t>(bbW));
    data.push_back(static_cast<uint8_t>(bbH));
    data.push_back(signedByte(boxLeft));
    data.push_back(signedByte(boxBottom));
    data.push_back(signedByte(metric('A', true, font.ascent)));
    data.push_back(signedByte(metric('g', false, -font.descent)));
    data.push_back(signedByte(metric('(', true, font.ascent)));
    data.push_back(signedByte(metric('(', false, -font.descent)));
    for (size_t v : {static_cast<size_t>(posA), static_cast<size_t>(posLowerA), unicodeStart}) {
        data.push_back(static_cast<uint8_t>(v >> 8));
        data.push_back(static_cast<uint8_t>(v));
    }
    data.insert(data.end(), narrow.begin(), narrow.end());
    // The lookup table of the glyphs from U+0100 on: one entry, covering all,
    // whose jump leads past itself to the first of them.
    for (uint8_t v : {0x00, 0x04, 0xFF, 0xFF}) data.push_back(v);
    data.insert(data.end(), wide.begin(), wide.end());
    data.push_back(0), data.push_back(0);  // a code of 0 ends them

    std::string text;
    text += "/* " + name + ": " + (font.family.empty() ? std::string("a font") : font.family) + ", " +
            std::to_string(font.pixelSize) + " pixels per em, " + std::to_string(font.glyphs.size()) +
            " glyphs, in u8g2's font format */" + end;
    text += "#ifndef U8G2_FONT_SECTION" + end + "#define U8G2_FONT_SECTION(name)" + end + "#endif" + end;
    text += "const uint8_t " + name + "[" + std::to_string(data.size()) + "] U8G2_FONT_SECTION(\"" + name +
            "\") = {" + end + CBytes(data, end) + "};" + end;
    return FontText{text, {}};
}

FontText WriteBdf(const GlyphFont& font, const std::string& name) {
    if (font.glyphs.empty()) return Refuse("bdf: no glyphs to write");
    int left = INT_MAX, right = INT_MIN, bottom = INT_MAX, top = INT_MIN;
    for (const Glyph& g : font.glyphs)
        if (g.bits.width > 0) {
            left = std::min(left, g.left), right = std::max(right, g.left + g.bits.width);
            bottom = std::min(bottom, Bottom(g)), top = std::max(top, g.top);
        }
    if (left == INT_MAX) left = right = bottom = top = 0;
    const int px = std::max(font.pixelSize, 1);
    const std::string spacing = font.box == GlyphBox::Proportional ? "P" : "C";
    int ascent = font.ascent, descent = font.descent;
    if (font.box == GlyphBox::Cell && !font.glyphs.empty()) {
        ascent = font.glyphs.front().top;
        descent = font.glyphs.front().bits.height - ascent;
    }
    std::string family = name;
    std::string t;
    t += "STARTFONT 2.1\n";
    t += "FONT -Bitloom-" + family + "-Medium-R-Normal--" + std::to_string(px) + "-" + std::to_string(px * 10) +
         "-72-72-" + spacing + "-0-ISO10646-1\n";
    t += "SIZE " + std::to_string(px) + " 72 72\n";
    t += "FONTBOUNDINGBOX " + std::to_string(right - left) + " " + std::to_string(top - bottom) + " " +
         std::to_string(left) + " " + std::to_string(bottom) + "\n";
    t += "STARTPROPERTIES " + std::to_string(font.defaultChar ? 11 : 10) + "\n";
    t += "FAMILY_NAME \"" + family + "\"\n";
    t += "PIXEL_SIZE " + std::to_string(px) + "\n";
    t += "POINT_SIZE " + std::to_string(px * 10) + "\n";
    t += "RESOLUTION_X 72\nRESOLUTION_Y 72\n";
    t += "SPACING \"" + spacing + "\"\n";
    t += "FONT_ASCENT " + std::to_string(ascent) + "\n";
    t += "FONT_DESCENT " + std::to_string(descent) + "\n";
    t += "CHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\n";  // the codes are Unicode
    if (font.defaultChar) t += "DEFAULT_CHAR " + std::to_string(static_cast<unsigned>(font.defaultChar)) + "\n";
    t += "ENDPROPERTIES\n";
    t += "CHARS " + std::to_string(font.glyphs.size()) + "\n";
    for (const Glyph& g : font.glyphs) {
        char head[64];
        std::snprintf(head, sizeof head, "STARTCHAR uni%04X\n", static_cast<unsigned>(g.code));
        t += head;
        t += "ENCODING " + std::to_string(static_cast<unsigned>(g.code)) + "\n";
        t += "SWIDTH " + std::to_string((g.advance * 1000 + px / 2) / px) + " 0\n";
        t += "DWIDTH " + std::to_string(g.advance) + " 0\n";
        t += "BBX " + std::to_string(g.bits.width) + " " + std::to_string(g.bits.height) + " " +
             std::to_string(g.bits.width ? g.left : 0) + " " + std::to_string(g.bits.width ? Bottom(g) : 0) + "\n";
        t += "BITMAP\n";
        const int rowBytes = (g.bits.width + 7) / 8;
        for (int y = 0; y < g.bits.height; ++y) {
            for (int b = 0; b < rowBytes; ++b) {
                unsigned byte = 0;
                for (int k = 0; k < 8; ++k) {
                    const int x = b * 8 + k;
                    if (x < g.bits.width && g.bits.At(x, y)) byte |= 0x80u >> k;
                }
                char hex[4];
                std::snprintf(hex, sizeof hex, "%02X", byte);
                t += hex;
            }
            t += "\n";
        }
        t += "ENDCHAR\n";
    }
    t += "ENDFONT\n";
    return FontText{t, {}};
}

FontText WritePsf2(const GlyphFont& font) {
    if (font.glyphs.empty()) return Refuse("psf2: no glyphs to write");
    const int w = font.glyphs.front().bits.width, h = font.glyphs.front().bits.height;
    for (const Glyph& g : font.glyphs)
        if (g.bits.width != w || g.bits.height != h)
            return Refuse("psf2: every glyph must be one size: use --font-box monospace or a cell size");
    const int rowBytes = (w + 7) / 8;
    // The console fills erased cells with the glyph at position 32, and
    // setfont warns when it is not blank: characters below 256 stand at their
    // own codes (the positions between them blank, without Unicode entries),
    // the others follow from 256.
    std::vector<const Glyph*> slots(256, nullptr);
    for (const Glyph& g : font.glyphs) {
        if (g.code < 256) slots[g.code] = &g;
        else slots.push_back(&g);
    }
    ByteString out;
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    for (uint8_t m : {0x72, 0xB5, 0x4A, 0x86}) out.push_back(m);
    put32(0);                                   // version
    put32(32);                                  // header size
    put32(1);                                   // flags: a Unicode table follows
    put32(static_cast<uint32_t>(slots.size()));
    put32(static_cast<uint32_t>(rowBytes * h));  // bytes per glyph
    put32(static_cast<uint32_t>(h));
    put32(static_cast<uint32_t>(w));
    for (const Glyph* g : slots)
        for (int y = 0; y < h; ++y)
            for (int b = 0; b < rowBytes; ++b) {
                uint8_t byte = 0;
                for (int k = 0; k < 8; ++k)
                    if (g && b * 8 + k < w && g->bits.At(b * 8 + k, y)) byte |= static_cast<uint8_t>(0x80 >> k);
                out.push_back(byte);
            }
    for (const Glyph* g : slots) {
        if (g) {
            const std::string utf8 = EncodeUtf8(g->code);
            out.insert(out.end(), utf8.begin(), utf8.end());
        }
        out.push_back(0xFF);
    }
    return FontText{std::string(out.begin(), out.end()), {}};
}

FontText WriteGlyphTables(const GlyphFont& font, const ResolvedOptions& options, const std::string& name) {
    if (options.layout.format == TextFormat::Xbm || options.layout.format == TextFormat::MicroPython)
        return Refuse("--format: xbm and micropython hold one picture; a font takes listing, c or binary");
    if (font.glyphs.empty()) return Refuse("no glyphs to write");
    const std::string end(options.layout.LineEndText());
    const ResolvedOptions& base = options;
    std::string glyphText;
    ByteString all, table;
    for (const Glyph& g : font.glyphs) {
        // A glyph without ink (a space, proportional) has no data, only its table entry.
        EncodedSprite sprite;
        if (g.bits.width > 0 && g.bits.height > 0) {
            Result<EncodedSprite> encoded = EncodeSprite(g.bits, options);
            if (!encoded) return Refuse(CodePointName(g.code) + ": " + encoded.error().message);
            sprite = std::move(*encoded);
        }
        const size_t offset = all.size();
        if (offset > 0xFFFF)
            return Refuse("the glyph data pass 65535 bytes at " + CodePointName(g.code) +
                          ", beyond the glyph table's 16-bit offsets; split the characters with --chars");
        for (int v : {g.bits.width, g.bits.height, g.left, g.top, g.advance})
            if (v < -128 || v > 255)
                return Refuse(CodePointName(g.code) + " does not fit the glyph table's bytes; choose a smaller --font-size");
        for (int v : {g.bits.width, g.bits.height, g.left, g.top, g.advance}) table.push_back(static_cast<uint8_t>(v));
        table.push_back(static_cast<uint8_t>(offset));
        table.push_back(static_cast<uint8_t>(offset >> 8));
        const ByteString bytes = sprite.Bytes();
        all.insert(all.end(), bytes.begin(), bytes.end());
        char label[32];
        std::snprintf(label, sizeof label, "_%04X", static_cast<unsigned>(g.code));
        if (options.layout.format == TextFormat::C) {
            glyphText += "    /* " + name + label + ": " + CharComment(g.code) + " */" + end;
            LineStyle style;
            style.lineEnd = end;
            style.commaAfterEach = true;
            style.endLastLine = true;
            if (!bytes.empty()) {
                const int32_t rowLength = base.compression == Compression::Rle
                                              ? static_cast<int32_t>(bytes.size())
                                              : CellRowLength(options.layout.byteOrder, sprite.width, sprite.height);
                glyphText += LayoutLines(bytes, rowLength, base.notation, base.rowPrefix, base.wrap, style);
            }
        } else if (options.layout.format == TextFormat::Listing) {
            glyphText += name + label + ":" + end;
            if (!sprite.cells.empty()) glyphText += WriteListing(sprite, options, "");
        }
    }
    if (options.layout.format == TextFormat::Binary) return FontText{std::string(all.begin(), all.end()), {}};

    LineStyle style;
    style.lineEnd = end;
    style.commaAfterEach = options.layout.format == TextFormat::C;
    style.endLastLine = true;
    const std::string tableText = LayoutLines(table, 7, base.notation, base.rowPrefix, base.wrap, style);
    const long long count = static_cast<long long>(font.glyphs.size());
    std::string text;
    if (options.layout.format == TextFormat::C) {
        text += "#define " + name + "_COUNT " + std::to_string(count) + end;
        text += "#define " + name + "_LINE_HEIGHT " + std::to_string(font.lineHeight) + end;
        text += "#define " + name + "_ASCENT " + std::to_string(font.ascent) + end;
        text += "#define " + name + "_SIZE " + std::to_string(all.size()) + end;
        const std::string attribute = options.layout.cAttribute.empty() ? "" : " " + options.layout.cAttribute;
        if (all.empty()) all.push_back(0), glyphText += "    0x00," + end;  // C has no empty arrays
        text += "const unsigned char " + name + "[" + std::to_string(all.size()) + "]" + attribute + " = {" + end +
                glyphText + "};" + end;
        text += "/* per glyph: width, height, left, top (signed), advance, data offset (low, high) */" + end;
        text += "const unsigned char " + name + "_glyphs[" + std::to_string(table.size()) + "]" + attribute +
                " = {" + end + tableText + "};" + end;
        return FontText{text, {}};
    }
    text += FormatEquate(options.layout.equate, name + "_COUNT", count) + end;
    text += FormatEquate(options.layout.equate, name + "_LINE_HEIGHT", font.lineHeight) + end;
    text += FormatEquate(options.layout.equate, name + "_ASCENT", font.ascent) + end;
    text += FormatEquate(options.layout.equate, name + "_SIZE", static_cast<long long>(all.size())) + end;
    text += name + ":" + end + glyphText;
    text += name + "_glyphs:" + end + tableText;
    return FontText{text, {}};
}

FontText WriteFont(const GlyphFont& font, FontFormat format, const ResolvedOptions& options, const std::string& name) {
    const std::string lineEnd(options.layout.LineEndText());
    switch (format) {
        case FontFormat::GfxFont: return WriteGfxFont(font, name, lineEnd);
        case FontFormat::U8g2: return WriteU8g2Font(font, name, lineEnd);
        case FontFormat::Bdf: return WriteBdf(font, name);
        case FontFormat::Psf2: return WritePsf2(font);
        case FontFormat::GlyphTables: break;
    }
    return WriteGlyphTables(font, options, name);
}

}  // namespace bitloom
