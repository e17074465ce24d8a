/*
 * Packs bytes into three stream formats, the GBA BIOS's LZ77 and run-length ones and the LZ4
 * block, and unpacks them again. Both LZ encoders walk the input once, asking a MatchFinder for an
 * earlier copy and then adding the places they pass. The decoders append to the caller's output
 * and move its read position on, so several streams can be read one after another. The caller must
 * know each decoded size: the GBA headers are checked against it, and an LZ4 block, which has no
 * header, ends when it is reached.
 */
#include "codecs.h"

#include <algorithm>
#include <utility>

namespace bitloom {
namespace {

// The largest size the header's three bytes can hold; the GBA encoders return an empty vector for
// longer input.
constexpr size_t kGbaMaxSize = 0xFFFFFF;

// The size goes out low byte first: 300 (0x12C) becomes 2C 01 00.
void GbaHeader(std::vector<uint8_t>& out, uint8_t type, size_t size) {
    out.push_back(type);
    out.push_back(static_cast<uint8_t>(size));
    out.push_back(static_cast<uint8_t>(size >> 8));
    out.push_back(static_cast<uint8_t>(size >> 16));
}

void PadTo4(std::vector<uint8_t>& out, size_t start) {
    while ((out.size() - start) % 4) out.push_back(0);
}

// The longest earlier match for in[at..]: distances 2..4096, lengths 3..18.
// A hash of three bytes leads to chains of earlier places, newest first.
class MatchFinder {
public:
    // Keeps a reference to the input, which must outlive the finder and stay unchanged. The limits
    // are the caller's: LZ77 uses those named above, LZ4 a window of 65535, distances from 1 and
    // lengths from 4.
    MatchFinder(const std::vector<uint8_t>& in, size_t window, size_t minDistance, size_t minLength, size_t maxLength)
        : in_(in), window_(window), minDistance_(minDistance), minLength_(minLength), maxLength_(maxLength),
          head_(kBuckets, kNone), previous_(in.size(), kNone) {}

    // Places before `at` are added as the encoder passes them.
    void Add(size_t at) {
        // The last two places have no three bytes to hash and are left out. Places must be added
        // in ascending order, since Longest relies on chains that run from near to far.
        if (at + 3 > in_.size()) return;
        const size_t h = Hash(at);
        previous_[at] = head_[h];
        head_[h] = at;
    }

    // Length (0 when none of minLength) and distance of the longest match.
    std::pair<size_t, size_t> Longest(size_t at, size_t limit) const {
        size_t bestLength = 0, bestDistance = 0;
        if (at + 3 > in_.size()) return {0, 0};
        // The limit is the end a match may not pass. It must not lie before the place itself, or
        // the subtraction would wrap.
        const size_t most = std::min(maxLength_, limit - at);
        int steps = 256;  // a bound on the work per place; the code stays valid, only less tight
        for (size_t from = head_[Hash(at)]; from != kNone && steps-- > 0; from = previous_[from]) {
            const size_t distance = at - from;
            // Everything further down the chain is older still, so the search can stop here; a
            // place that is too near is only skipped, as older ones may be far enough away.
            if (distance > window_) break;
            if (distance < minDistance_) continue;
            // The bytes are compared in full, so two different triples sharing a bucket do no
            // harm. The copy may run past the current place into the bytes it is itself producing,
            // which is how a long run becomes one match.
            size_t length = 0;
            while (length < most && in_[from + length] == in_[at + length]) ++length;
            // Strictly longer, so of equal matches the nearest wins.
            if (length > bestLength) {
                bestLength = length;
                bestDistance = distance;
                if (length == most) break;
            }
        }
        if (bestLength < minLength_) return {0, 0};
        return {bestLength, bestDistance};
    }

private:
    static constexpr size_t kBuckets = 1 << 14;
    static constexpr size_t kNone = static_cast<size_t>(-1);
    size_t Hash(size_t at) const {
        const uint32_t v = in_[at] | (in_[at + 1] << 8) | (in_[at + 2] << 16);
        // The product wraps at 32 bits, and its top 14 bits pick one of the 1 << 14 buckets.
        return (v * 2654435761u) >> 18 & (kBuckets - 1);
    }
    const std::vector<uint8_t>& in_;
    size_t window_, minDistance_, minLength_, maxLength_;
    std::vector<size_t> head_, previous_;
};

std::vector<uint8_t> GbaLz77(const std::vector<uint8_t>& in) {
    std::vector<uint8_t> out;
    if (in.size() > kGbaMaxSize) return out;
    GbaHeader(out, 0x10, in.size());
    // Distances start at 2 because the BIOS call that unpacks into video memory writes 16 bits at
    // a time and cannot yet read back the byte just before.
    MatchFinder finder(in, 4096, 2, 3, 18);
    size_t at = 0;
    while (at < in.size()) {
        // The flag byte is reserved before its up to eight items and filled in as they are chosen.
        // It is kept as an index because growing the vector may move its storage.
        const size_t flagAt = out.size();
        out.push_back(0);
        for (int item = 0; item < 8 && at < in.size(); ++item) {
            const auto [length, distance] = finder.Longest(at, in.size());
            if (length) {
                out[flagAt] |= static_cast<uint8_t>(0x80 >> item);
                // Length 5 at distance 300 gives 2 and 299 (0x12B), so the bytes 21 2B. The length
                // limit of 18 and the window of 4096 make both fit their 4 and 12 bits.
                out.push_back(static_cast<uint8_t>((length - 3) << 4 | (distance - 1) >> 8));
                out.push_back(static_cast<uint8_t>(distance - 1));
                // Places inside the match are added too, so that later matches can start there.
                for (size_t i = 0; i < length; ++i) finder.Add(at + i);
                at += length;
            } else {
                out.push_back(in[at]);
                finder.Add(at++);
            }
        }
    }
    PadTo4(out, 0);
    return out;
}

std::vector<uint8_t> GbaRle(const std::vector<uint8_t>& in) {
    std::vector<uint8_t> out;
    if (in.size() > kGbaMaxSize) return out;
    GbaHeader(out, 0x30, in.size());
    size_t at = 0, literalStart = 0;
    auto flushLiterals = [&](size_t end) {
        while (literalStart < end) {
            // A literal block holds 1 to 128 bytes and stores the count less one, which leaves the
            // top bit clear to tell it from a run.
            const size_t n = std::min<size_t>(128, end - literalStart);
            out.push_back(static_cast<uint8_t>(n - 1));
            out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(literalStart),
                       in.begin() + static_cast<std::ptrdiff_t>(literalStart + n));
            literalStart += n;
        }
    };
    while (at < in.size()) {
        size_t run = 1;
        while (at + run < in.size() && run < 130 && in[at + run] == in[at]) ++run;
        // Shorter repeats stay among the pending literals, as a run block takes two bytes itself.
        // The cap of 130 keeps run - 3 within 7 bits: five equal bytes give 0x82 and the byte.
        if (run >= 3) {
            // The literals before the run must go out first to keep the order of the data.
            flushLiterals(at);
            out.push_back(static_cast<uint8_t>(0x80 | (run - 3)));
            out.push_back(in[at]);
            at += run;
            literalStart = at;
        } else {
            at += run;
        }
    }
    flushLiterals(in.size());
    PadTo4(out, 0);
    return out;
}

// Writes 300 as 255, 45 and 255 as 255, 0: the closing byte below 255 is needed even when it is 0,
// as the reader stops on it.
void Lz4Length(std::vector<uint8_t>& out, size_t rest) {
    for (; rest >= 255; rest -= 255) out.push_back(255);
    out.push_back(static_cast<uint8_t>(rest));
}

std::vector<uint8_t> Lz4(const std::vector<uint8_t>& in) {
    std::vector<uint8_t> out;
    // A match starts at least 12 bytes before the end and ends at least 5 before it.
    const size_t matchLimit = in.size() >= 5 ? in.size() - 5 : 0;
    // With 12 bytes or fewer this is 0, no match is looked for, and the whole input becomes one
    // run of literals.
    const size_t lastMatchStart = in.size() >= 12 ? in.size() - 12 : 0;
    MatchFinder finder(in, 65535, 1, 4, static_cast<size_t>(-1) / 2);
    size_t at = 0, literalStart = 0;
    // Writes the pending literals and the match after them; a length of 0 marks the last sequence,
    // which has no match.
    auto sequence = [&](size_t literalEnd, size_t length, size_t distance) {
        const size_t literals = literalEnd - literalStart;
        const size_t matchCode = length ? length - 4 : 0;
        // The token holds the literal count above and the match length less 4 below, with 15
        // meaning that more bytes follow. Twenty literals and a match of 6 give 0xF2, then 5 for
        // the rest of the literals.
        out.push_back(static_cast<uint8_t>(std::min<size_t>(literals, 15) << 4 | std::min<size_t>(matchCode, 15)));
        if (literals >= 15) Lz4Length(out, literals - 15);
        out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(literalStart),
                   in.begin() + static_cast<std::ptrdiff_t>(literalEnd));
        if (!length) return;
        out.push_back(static_cast<uint8_t>(distance));
        out.push_back(static_cast<uint8_t>(distance >> 8));
        if (matchCode >= 15) Lz4Length(out, matchCode - 15);
    };
    while (at < in.size()) {
        if (at < lastMatchStart) {
            const auto [length, distance] = finder.Longest(at, matchLimit);
            if (length) {
                sequence(at, length, distance);
                for (size_t i = 0; i < length; ++i) finder.Add(at + i);
                at += length;
                literalStart = at;
                continue;
            }
        }
        finder.Add(at++);
    }
    // Written even when no literals are left; empty input gives a single zero token.
    sequence(in.size(), 0, 0);
    return out;
}

bool GbaHeaderAt(const std::vector<uint8_t>& s, size_t& pos, uint8_t type, size_t size) {
    // The position must not be past the end, or the subtraction would wrap; DecompressAt checks
    // that before any decoder runs.
    if (s.size() - pos < 4 || s[pos] != type) return false;
    const size_t declared = s[pos + 1] | s[pos + 2] << 8 | static_cast<size_t>(s[pos + 3]) << 16;
    pos += 4;
    return declared == size;
}

bool SkipPadding(const std::vector<uint8_t>& s, size_t& pos, size_t start) {
    // Padding is counted from the stream's own start: 7 bytes read from position 8 move the
    // position to 16.
    const size_t end = start + (pos - start + 3) / 4 * 4;
    // The BIOS reads only what it needs; a stream cut inside its padding still decodes.
    pos = std::min(end, s.size());
    return true;
}

bool DecodeGbaLz77(const std::vector<uint8_t>& s, size_t& pos, size_t size, std::vector<uint8_t>& out) {
    const size_t start = pos, base = out.size();
    if (!GbaHeaderAt(s, pos, 0x10, size)) return false;
    while (out.size() - base < size) {
        if (pos >= s.size()) return false;
        const uint8_t flags = s[pos++];
        for (int item = 0; item < 8 && out.size() - base < size; ++item) {
            if (!(flags & (0x80 >> item))) {
                if (pos >= s.size()) return false;
                out.push_back(s[pos++]);
                continue;
            }
            if (s.size() - pos < 2) return false;
            const size_t length = (s[pos] >> 4) + 3, distance = ((s[pos] & 0xF) << 8 | s[pos + 1]) + 1;
            pos += 2;
            // A distance may reach back only into this stream's own output, not into what the
            // caller already had in the vector, and a match may not pass the expected size.
            if (distance > out.size() - base || out.size() - base + length > size) return false;
            // Copied byte by byte because source and target may overlap: the output grows with
            // each step, so distance 2 repeats the last two bytes.
            for (size_t i = 0; i < length; ++i) out.push_back(out[out.size() - distance]);
        }
    }
    return SkipPadding(s, pos, start);
}

bool DecodeGbaRle(const std::vector<uint8_t>& s, size_t& pos, size_t size, std::vector<uint8_t>& out) {
    const size_t start = pos, base = out.size();
    if (!GbaHeaderAt(s, pos, 0x30, size)) return false;
    while (out.size() - base < size) {
        if (pos >= s.size()) return false;
        const uint8_t flag = s[pos++];
        if (flag & 0x80) {
            const size_t n = (flag & 0x7F) + 3;
            if (pos >= s.size() || out.size() - base + n > size) return false;
            out.insert(out.end(), n, s[pos++]);
        } else {
            const size_t n = (flag & 0x7F) + 1;
            if (s.size() - pos < n || out.size() - base + n > size) return false;
            out.insert(out.end(), s.begin() + static_cast<std::ptrdiff_t>(pos), s.begin() + static_cast<std::ptrdiff_t>(pos + n));
            pos += n;
        }
    }
    return SkipPadding(s, pos, start);
}

// Adds to the 15 already taken from the token: bytes 255 and 45 make 315.
bool ReadLz4Length(const std::vector<uint8_t>& s, size_t& pos, size_t& length) {
    for (;;) {
        if (pos >= s.size()) return false;
        const uint8_t b = s[pos++];
        length += b;
        if (b != 255) return true;
    }
}

bool DecodeLz4(const std::vector<uint8_t>& s, size_t& pos, size_t size, std::vector<uint8_t>& out) {
    const size_t base = out.size();
    for (;;) {
        if (pos >= s.size()) return false;
        const uint8_t token = s[pos++];
        size_t literals = token >> 4;
        if (literals == 15 && !ReadLz4Length(s, pos, literals)) return false;
        if (s.size() - pos < literals || out.size() - base + literals > size) return false;
        out.insert(out.end(), s.begin() + static_cast<std::ptrdiff_t>(pos), s.begin() + static_cast<std::ptrdiff_t>(pos + literals));
        pos += literals;
        // The last sequence has no match: the block ends where the data does.
        if (out.size() - base == size) return true;
        if (s.size() - pos < 2) return false;
        const size_t distance = s[pos] | s[pos + 1] << 8;
        pos += 2;
        size_t length = token & 0xF;
        if (length == 15 && !ReadLz4Length(s, pos, length)) return false;
        // Undoes the 4 the encoder took off, once any extra length bytes are in.
        length += 4;
        if (distance == 0 || distance > out.size() - base || out.size() - base + length > size) return false;
        for (size_t i = 0; i < length; ++i) out.push_back(out[out.size() - distance]);
    }
}

}  // namespace

// An empty result means failure, since even empty input gives a GBA header or an LZ4 token.
std::vector<uint8_t> Compress(Codec codec, const std::vector<uint8_t>& input) {
    switch (codec) {
        case Codec::GbaLz77: return GbaLz77(input);
        case Codec::GbaRle: return GbaRle(input);
        case Codec::Lz4Block: return Lz4(input);
    }
    return {};
}

// After a false result the position may have moved and the output may hold part of the data, so
// the caller must not go on from either.
bool DecompressAt(Codec codec, const std::vector<uint8_t>& stream, size_t& pos, size_t size, std::vector<uint8_t>& out) {
    if (pos > stream.size()) return false;
    switch (codec) {
        case Codec::GbaLz77: return DecodeGbaLz77(stream, pos, size, out);
        case Codec::GbaRle: return DecodeGbaRle(stream, pos, size, out);
        case Codec::Lz4Block: return DecodeLz4(stream, pos, size, out);
    }
    return false;
}

}  // namespace bitloom
