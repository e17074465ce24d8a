// The targets' compressed forms: round trips over inputs that reach each
// format's limits, the GBA streams read by decoders written here from the
// BIOS's description (GBATEK), and damaged streams refused.
#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "codecs.h"

using namespace bitloom;
using Bytes = std::vector<uint8_t>;

namespace {

// The BIOS's LZ77UnCompVram: a flag byte, MSB first, 1 a copy of (b0 >> 4) + 3
// bytes from (b0 & 15) << 8 | b1) + 1 back; it writes halfwords, so a copy
// from 1 back would read the byte it has not yet written: refused here.
std::optional<Bytes> BiosLz77Vram(const Bytes& s) {
    if (s.size() < 4 || s[0] != 0x10) return std::nullopt;
    const size_t size = s[1] | s[2] << 8 | s[3] << 16;
    Bytes out;
    size_t at = 4;
    while (out.size() < size) {
        if (at >= s.size()) return std::nullopt;
        const uint8_t flags = s[at++];
        for (int bit = 7; bit >= 0 && out.size() < size; --bit) {
            if (!(flags >> bit & 1)) {
                if (at >= s.size()) return std::nullopt;
                out.push_back(s[at++]);
                continue;
            }
            if (at + 2 > s.size()) return std::nullopt;
            const size_t n = (s[at] >> 4) + 3, back = ((s[at] & 15) << 8 | s[at + 1]) + 1;
            at += 2;
            if (back < 2 || back > out.size()) return std::nullopt;
            for (size_t i = 0; i < n && out.size() < size; ++i) out.push_back(out[out.size() - back]);
        }
    }
    return out;
}

// RLUnCompVram: a flag byte, bit 7 set: (flag & 127) + 3 copies of the next
// byte; clear: the next (flag & 127) + 1 bytes.
std::optional<Bytes> BiosRle(const Bytes& s) {
    if (s.size() < 4 || s[0] != 0x30) return std::nullopt;
    const size_t size = s[1] | s[2] << 8 | s[3] << 16;
    Bytes out;
    size_t at = 4;
    while (out.size() < size) {
        if (at >= s.size()) return std::nullopt;
        const uint8_t flag = s[at++];
        const size_t n = flag & 0x80 ? (flag & 0x7F) + 3 : (flag & 0x7F) + 1;
        for (size_t i = 0; i < n; ++i) {
            if (at >= s.size()) return std::nullopt;
            out.push_back(s[flag & 0x80 ? at : at + i]);
        }
        at += flag & 0x80 ? 1 : n;
    }
    if (out.size() != size) return std::nullopt;
    return out;
}

Bytes Inputs(int which) {
    std::mt19937 random(static_cast<unsigned>(which));
    Bytes b;
    switch (which) {
        case 0: break;                                           // empty
        case 1: b = {0x42}; break;                               // one byte
        case 2: b.assign(130, 7); break;                         // the longest GBA run
        case 3: b.assign(131, 7); break;                         // one more
        case 4: for (int i = 0; i < 300; ++i) b.push_back(static_cast<uint8_t>(i * 7)); break;  // no repeats
        case 5: b.assign(70000, 0); break;                       // long LZ4 lengths
        case 6:
            for (int i = 0; i < 5000; ++i) b.push_back(static_cast<uint8_t>(random() & 3));  // short matches
            break;
        case 7:  // a tile set: 8 x 8 tiles, some repeated far apart
            for (int t = 0; t < 600; ++t)
                for (int r = 0; r < 8; ++r) b.push_back(static_cast<uint8_t>((t % 37) * 11 + r));
            break;
        case 8: for (int i = 0; i < 20; ++i) b.push_back(static_cast<uint8_t>(random())); break;
    }
    return b;
}

}  // namespace

TEST(Codecs, RoundTripsAndTheBiosReadsTheGbaStreams) {
    for (int which = 0; which <= 8; ++which) {
        const Bytes input = Inputs(which);
        for (const Codec codec : {Codec::GbaLz77, Codec::GbaRle, Codec::Lz4Block}) {
            SCOPED_TRACE("input " + std::to_string(which) + ", codec " + std::to_string(static_cast<int>(codec)));
            const Bytes packed = Compress(codec, input);
            // Two streams one after the other: each decoder stops where its stream ends.
            Bytes twice = packed;
            twice.insert(twice.end(), packed.begin(), packed.end());
            size_t pos = 0;
            Bytes out;
            ASSERT_TRUE(DecompressAt(codec, twice, pos, input.size(), out));
            EXPECT_EQ(pos, packed.size());
            ASSERT_TRUE(DecompressAt(codec, twice, pos, input.size(), out));
            EXPECT_EQ(pos, twice.size());
            Bytes expected = input;
            expected.insert(expected.end(), input.begin(), input.end());
            EXPECT_EQ(out, expected);
            if (codec != Codec::Lz4Block) {
                EXPECT_EQ(packed.size() % 4, 0u) << "the BIOS wants the next data aligned";
            }
            if (codec == Codec::GbaLz77) {
                EXPECT_EQ(BiosLz77Vram(packed), std::optional<Bytes>(input));
            }
            if (codec == Codec::GbaRle) {
                EXPECT_EQ(BiosRle(packed), std::optional<Bytes>(input));
            }
        }
    }
    // Repetition pays: a run of zeros shrinks to a few per cent.
    EXPECT_LT(Compress(Codec::GbaLz77, Inputs(5)).size(), 70000u / 8 + 64);
    EXPECT_LT(Compress(Codec::Lz4Block, Inputs(5)).size(), 400u);
    EXPECT_LT(Compress(Codec::GbaRle, Inputs(5)).size(), 70000u / 128 * 2 + 64);
}

TEST(Codecs, DamagedStreamsAreRefused) {
    const Bytes input = Inputs(7);
    for (const Codec codec : {Codec::GbaLz77, Codec::GbaRle, Codec::Lz4Block}) {
        const Bytes packed = Compress(codec, input);
        SCOPED_TRACE(static_cast<int>(codec));
        Bytes out;
        size_t pos = 0;
        EXPECT_FALSE(DecompressAt(codec, packed, pos, input.size() + 1, out)) << "another size than the stream holds";
        // Cut before its last item (a GBA stream's padding may go: the BIOS never reads it).
        const Bytes cut(packed.begin(), packed.end() - (codec == Codec::Lz4Block ? 1 : 8));
        out.clear(), pos = 0;
        EXPECT_FALSE(DecompressAt(codec, cut, pos, input.size(), out));
        pos = packed.size() + 1;
        EXPECT_FALSE(DecompressAt(codec, packed, pos, input.size(), out)) << "a place past the end";
    }
    // A copy from before the start.
    Bytes out;
    size_t pos = 0;
    EXPECT_FALSE(DecompressAt(Codec::GbaLz77, Bytes{0x10, 3, 0, 0, 0x80, 0x00, 0x05}, pos, 3, out));
    pos = 0;
    EXPECT_FALSE(DecompressAt(Codec::Lz4Block, Bytes{0x10, 'a', 0x02, 0x00}, pos, 5, out));
    pos = 0;
    EXPECT_FALSE(DecompressAt(Codec::GbaRle, Bytes{0x20, 3, 0, 0, 0x80, 1}, pos, 3, out)) << "not the RLE type";
}
