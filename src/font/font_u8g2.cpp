// u8g2's run-length coded font format.
#include "font_formats.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "char_set.h"
#include "element_text.h"
#include "font_writing.h"
#include "listing_layout.h"

namespace bitloom {
namespace {

// The library's bit reader takes fields of at most 8 bits.
constexpr int kMaxFieldBits = 8;
// Glyphs from U+0100 on per entry of the lookup table.
constexpr size_t kLookupBlock = 100;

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
                      ") does not fit the header's signed bytes (at most 127); " + Smaller(font));
    const int bw = UnsignedWidth(maxW), bh = UnsignedWidth(maxH), bx = SignedWidth(minX, maxX),
              by = SignedWidth(minY, maxY), bd = SignedWidth(minD, maxD);
    // The library reads each field within two bytes: no field may pass 8 bits.
    for (const auto& [field, width] : {std::pair{"x offset", bx}, {"y offset", by}, {"advance", bd}, {"width", bw},
                                       {"height", bh}})
        if (width > kMaxFieldBits)
            return Refuse(std::string("u8g2: the glyphs' ") + field + " takes " + std::to_string(width) +
                          " bits, and the library reads at most 8; " + Smaller(font));

    // The run widths that make the bitmaps smallest.
    std::vector<std::vector<Run>> raw;
    for (const Glyph& g : font.glyphs) raw.push_back(RawRuns(g.bits));
    int m0 = 2, m1 = 2;
    size_t best = SIZE_MAX;
    std::vector<Run> runs;
    for (int a = 2; a <= kMaxFieldBits; ++a)
        for (int b = 2; b <= kMaxFieldBits; ++b) {
            size_t total = 0;
            for (const std::vector<Run>& r : raw) total += (CappedRunBits(r, a, b) + 7) / 8;
            if (total < best) best = total, m0 = a, m1 = b;
        }

    ByteString narrow, wide;  // glyphs below U+0100, and from it on
    std::vector<size_t> wideStarts;  // where each glyph from U+0100 on starts in wide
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
        if (isWide) wideStarts.push_back(wide.size()), out.push_back(static_cast<uint8_t>(g.code >> 8));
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
    // The lookup table of the glyphs from U+0100 on: an entry for each block
    // of kLookupBlock glyphs, so that a lookup walks one block, not all. Each
    // entry holds the jump to its block's first glyph (from the table's
    // start for the first, from the block before for the others) and the
    // last code of its block; the last entry covers every code up to 0xFFFF.
    const size_t blocks = std::max<size_t>(1, (wideStarts.size() + kLookupBlock - 1) / kLookupBlock);
    size_t previousStart = 0;
    for (size_t b = 0; b < blocks; ++b) {
        const size_t start = wideStarts.empty() ? 0 : wideStarts[b * kLookupBlock];
        const size_t jump = b == 0 ? 4 * blocks : start - previousStart;
        previousStart = start;
        const size_t lastIndex = std::min(wideStarts.size(), (b + 1) * kLookupBlock) - 1;
        const unsigned last = b + 1 == blocks ? 0xFFFF : (wide[wideStarts[lastIndex]] << 8 | wide[wideStarts[lastIndex] + 1]);
        for (size_t v : {jump >> 8, jump, size_t{last} >> 8, size_t{last}}) data.push_back(static_cast<uint8_t>(v));
    }
    data.insert(data.end(), wide.begin(), wide.end());
    data.push_back(0), data.push_back(0);  // a code of 0 ends them

    std::string text;
    text += "/* " + name + ": " + (font.family.empty() ? std::string("a font") : font.family) + ", " +
            std::to_string(font.pixelSize) + " pixels per em, " + std::to_string(font.glyphs.size()) +
            " glyphs, in u8g2's font format */" + end;
    text += NoticeComment(font, end);
    // The library's section when its header came first; else program memory
    // on AVR, where u8g2 reads fonts from it. The stand-in is undefined
    // again, so the library's header may still follow.
    text += "#if defined(U8G2_FONT_SECTION)" + end + "#define BITLOOM_U8G2_SECTION(name) U8G2_FONT_SECTION(name)" + end +
            "#elif defined(__AVR__)" + end + "#include <avr/pgmspace.h>" + end +
            "#define BITLOOM_U8G2_SECTION(name) PROGMEM" + end + "#else" + end + "#define BITLOOM_U8G2_SECTION(name)" +
            end + "#endif" + end;
    text += "const uint8_t " + name + "[" + std::to_string(data.size()) + "] BITLOOM_U8G2_SECTION(\"" + name +
            "\") = {" + end + CBytes(data, end) + "};" + end + "#undef BITLOOM_U8G2_SECTION" + end;
    return text;
}

}  // namespace bitloom
