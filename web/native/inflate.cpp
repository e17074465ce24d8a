// Inflate (RFC 1950/1951) for the page's build: canonical Huffman codes read
// through a 10-bit table, longer codes bit by bit. Every read is bounded by
// the input and every write by the output; nothing is allocated but the state.
#include "libdeflate.h"

#include <array>
#include <cstring>
#include <new>

// An empty handle: each call keeps its working state in a local Inflater, so nothing carries over
// from one call to the next.
struct libdeflate_decompressor {};

namespace {

constexpr int kFastBits = 10;
constexpr int kMaxBits = 15;

// One code set in two forms: fast answers short codes in a single lookup, while count and symbol
// describe the whole set for the bit by bit search in Inflater::Decode.
struct Huffman {
    // fast[bits]: symbol << 4 | length for a code of up to kFastBits bits, 0: longer.
    std::array<uint16_t, 1u << kFastBits> fast{};
    // Number of codes of each length; together with the order of symbol this is enough to recover
    // every canonical code.
    std::array<uint16_t, kMaxBits + 1> count{};
    // Symbols in code order: by length first, then by value.
    std::array<uint16_t, 320> symbol{};

    // False for an over-subscribed set or an incomplete one with more than one code.
    bool Build(const uint8_t* lengths, int n) {
        // lengths[i] is the code length of symbol i and must not exceed kMaxBits. After a false
        // return the tables may be half rebuilt and must not be used for decoding.
        count.fill(0);
        for (int i = 0; i < n; ++i) ++count[lengths[i]];
        // Length 0 marks an unused symbol, which must not count as a code.
        count[0] = 0;
        // left is the number of codes still free at the current length. Lengths 2, 1, 2 give 2 - 1
        // = 1, then 2 - 2 = 0: a complete set. Below zero, more codes are claimed than exist.
        int left = 1;
        for (int len = 1; len <= kMaxBits; ++len) {
            left = (left << 1) - count[len];
            if (left < 0) return false;
        }
        // offset[len] is where the symbols of that length start. Lengths 2, 1, 2 give offset[1] =
        // 0 and offset[2] = 1, so symbol becomes 1, 0, 2.
        std::array<uint16_t, kMaxBits + 2> offset{};
        for (int len = 1; len <= kMaxBits; ++len) offset[len + 1] = offset[len] + count[len];
        const int used = offset[kMaxBits + 1];
        // An empty set passes too, as a block without matches needs no distance codes; decoding
        // with it yields -1.
        if (left > 0 && used > 1) return false;
        for (int i = 0; i < n; ++i)
            if (lengths[i]) symbol[offset[lengths[i]]++] = static_cast<uint16_t>(i);
        fast.fill(0);
        // Canonical codes in order, each entered reversed (deflate sends codes
        // from their top bit, the bit reader takes the low bit first).
        int code = 0, index = 0;
        for (int len = 1; len <= kFastBits; ++len) {
            for (int k = 0; k < count[len]; ++k, ++code, ++index) {
                int reversed = 0;
                // Code 110 of length 3 becomes 011, which is 3.
                for (int b = 0; b < len; ++b) reversed |= ((code >> b) & 1) << (len - 1 - b);
                // The bits above the code belong to whatever follows, so every index with these
                // low bits gets the entry: for 3 and length 3 that is 3, 11, 19 and so on, 128
                // slots in all.
                for (int fill = reversed; fill < (1 << kFastBits); fill += 1 << len)
                    fast[fill] = static_cast<uint16_t>(symbol[index] << 4 | len);
            }
            // The first code of the next length is the one after the last code here, with a zero
            // bit appended.
            code <<= 1;
        }
        return true;
    }
};

// Decodes one deflate stream from a borrowed input into a borrowed output. The output doubles as
// the history that matches copy from, so it must stay intact until Run returns.
class Inflater {
public:
    Inflater(const uint8_t* in, size_t inBytes, uint8_t* out, size_t outAvail)
        : in_(in), inEnd_(in + inBytes), out_(out), outAvail_(outAvail) {}

    libdeflate_result Run() {
        bool last = false;
        while (!last) {
            uint32_t header;
            if (!Bits(3, header)) return LIBDEFLATE_BAD_DATA;
            // Bit 0 marks the last block and the two bits above it give the type: header 5 (binary
            // 101) is a last block of type 2, dynamic.
            last = header & 1;
            libdeflate_result r;
            switch (header >> 1) {
                case 0: r = Stored(); break;
                case 1: r = Fixed(); break;
                case 2: r = Dynamic(); break;
                default: return LIBDEFLATE_BAD_DATA;
            }
            if (r != LIBDEFLATE_SUCCESS) return r;
        }
        return LIBDEFLATE_SUCCESS;
    }
    // Also meaningful after a failed Run: it counts the bytes written before the error.
    size_t Produced() const { return pos_; }
    // The input after the last whole byte of the deflate data.
    const uint8_t* Rest() const { return in_ - held_ / 8; }

private:
    // Takes n bits, low bit first, loading bytes only as needed. With n = 0 it yields 0 and
    // touches no input, which the length and distance codes without extra bits rely on. On failure
    // value is not set.
    bool Bits(int n, uint32_t& value) {
        while (held_ < n) {
            if (in_ == inEnd_) return false;
            buffer_ |= static_cast<uint64_t>(*in_++) << held_;
            held_ += 8;
        }
        value = static_cast<uint32_t>(buffer_ & ((1ull << n) - 1));
        buffer_ >>= n;
        held_ -= n;
        return true;
    }
    void Refill() {
        // Up to 56 held bits leave room for another whole byte in the 64-bit buffer. This may read
        // beyond the deflate data, so Stored and Rest step back over the unused whole bytes.
        while (held_ <= 56 && in_ != inEnd_) {
            buffer_ |= static_cast<uint64_t>(*in_++) << held_;
            held_ += 8;
        }
    }
    // The next symbol, or -1 when the input ends or no code matches.
    int Decode(const Huffman& h) {
        Refill();
        const uint16_t entry = h.fast[buffer_ & ((1u << kFastBits) - 1)];
        // Near the end of the input the missing high bits read as zeros and could seem to match a
        // code; an entry counts only if all its bits are really held.
        if (entry && (entry & 15) <= held_) {
            buffer_ >>= entry & 15;
            held_ -= entry & 15;
            return entry >> 4;
        }
        // Bit by bit, the canonical way: code, first code and index per length.
        int code = 0, first = 0, index = 0;
        for (int len = 1; len <= kMaxBits; ++len) {
            if (held_ == 0) return -1;
            code |= static_cast<int>(buffer_ & 1);
            buffer_ >>= 1;
            --held_;
            const int count = h.count[len];
            // Codes of one length are consecutive from first. With symbol 1, 0, 2 from lengths 2,
            // 1, 2, the bits 1, 1 fail at length 1; at length 2 code is 3, first is 2 and index is
            // 1, which selects symbol[2] = 2.
            if (code - count < first) return h.symbol[index + (code - first)];
            index += count;
            first = (first + count) << 1;
            code <<= 1;
        }
        return -1;
    }

    libdeflate_result Stored() {
        // Stored data starts on a byte boundary. With 29 bits held, 5 are dropped and in_ then
        // moves back 3 bytes.
        buffer_ >>= held_ % 8;
        held_ -= held_ % 8;
        in_ -= held_ / 8;  // give back the whole bytes held
        buffer_ = 0;
        held_ = 0;
        if (inEnd_ - in_ < 4) return LIBDEFLATE_BAD_DATA;
        const size_t length = in_[0] | in_[1] << 8;
        // The length is followed by its complement, so 0x0005 must come with 0xFFFA.
        if ((length ^ (in_[2] | in_[3] << 8)) != 0xFFFF) return LIBDEFLATE_BAD_DATA;
        in_ += 4;
        if (static_cast<size_t>(inEnd_ - in_) < length) return LIBDEFLATE_BAD_DATA;
        // pos_ never exceeds outAvail_, so the subtraction cannot wrap.
        if (length > outAvail_ - pos_) return LIBDEFLATE_INSUFFICIENT_SPACE;
        std::memcpy(out_ + pos_, in_, length);
        pos_ += length;
        in_ += length;
        return LIBDEFLATE_SUCCESS;
    }

    // Symbols 286 and 287 and distances 30 and 31 get lengths only to make both sets complete, so
    // Build cannot fail here; Codes rejects them if they turn up in the data.
    libdeflate_result Fixed() {
        uint8_t lengths[288 + 32];
        for (int i = 0; i < 144; ++i) lengths[i] = 8;
        for (int i = 144; i < 256; ++i) lengths[i] = 9;
        for (int i = 256; i < 280; ++i) lengths[i] = 7;
        for (int i = 280; i < 288; ++i) lengths[i] = 8;
        for (int i = 0; i < 32; ++i) lengths[288 + i] = 5;
        litlen_.Build(lengths, 288);
        distance_.Build(lengths + 288, 32);
        return Codes();
    }

    libdeflate_result Dynamic() {
        // The code length lengths arrive in this order; those not sent stay 0, that is, unused.
        static constexpr uint8_t kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
        uint32_t nlen, ndist, ncode;
        if (!Bits(5, nlen) || !Bits(5, ndist) || !Bits(4, ncode)) return LIBDEFLATE_BAD_DATA;
        nlen += 257;
        ndist += 1;
        ncode += 4;
        if (nlen > 286 || ndist > 30) return LIBDEFLATE_BAD_DATA;
        uint8_t lengths[320] = {};
        for (uint32_t i = 0; i < ncode; ++i) {
            uint32_t len;
            if (!Bits(3, len)) return LIBDEFLATE_BAD_DATA;
            lengths[kOrder[i]] = static_cast<uint8_t>(len);
        }
        Huffman lencode;
        if (!lencode.Build(lengths, 19)) return LIBDEFLATE_BAD_DATA;
        std::memset(lengths, 0, sizeof lengths);
        // Literal and distance lengths form one sequence, so a repeat may run across the border
        // between them.
        for (uint32_t i = 0; i < nlen + ndist;) {
            const int symbol = Decode(lencode);
            if (symbol < 0) return LIBDEFLATE_BAD_DATA;
            if (symbol < 16) {
                lengths[i++] = static_cast<uint8_t>(symbol);
                continue;
            }
            uint32_t repeat, value = 0;
            // 16 repeats the previous length 3 to 6 times and so needs one before it; 17 writes 3
            // to 10 zeros, and 18 writes 11 to 138.
            if (symbol == 16) {
                if (i == 0 || !Bits(2, repeat)) return LIBDEFLATE_BAD_DATA;
                value = lengths[i - 1];
                repeat += 3;
            } else if (symbol == 17) {
                if (!Bits(3, repeat)) return LIBDEFLATE_BAD_DATA;
                repeat += 3;
            } else {
                if (!Bits(7, repeat)) return LIBDEFLATE_BAD_DATA;
                repeat += 11;
            }
            // Keeps the writes inside lengths too, as nlen + ndist is at most 316.
            if (i + repeat > nlen + ndist) return LIBDEFLATE_BAD_DATA;
            while (repeat--) lengths[i++] = static_cast<uint8_t>(value);
        }
        if (lengths[256] == 0) return LIBDEFLATE_BAD_DATA;  // no end of block
        if (!litlen_.Build(lengths, static_cast<int>(nlen))) return LIBDEFLATE_BAD_DATA;
        if (!distance_.Build(lengths + nlen, static_cast<int>(ndist))) return LIBDEFLATE_BAD_DATA;
        return Codes();
    }

    // Decodes literals and matches with the current litlen_ and distance_ until symbol 256, so
    // both must be built first.
    libdeflate_result Codes() {
        static constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                     31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
        static constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                     2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        static constexpr uint16_t kDistBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                                   33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                                   1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
        static constexpr uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                                   6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
        while (true) {
            const int symbol = Decode(litlen_);
            if (symbol < 0) return LIBDEFLATE_BAD_DATA;
            if (symbol < 256) {
                if (pos_ == outAvail_) return LIBDEFLATE_INSUFFICIENT_SPACE;
                out_[pos_++] = static_cast<uint8_t>(symbol);
                continue;
            }
            if (symbol == 256) return LIBDEFLATE_SUCCESS;
            if (symbol > 285) return LIBDEFLATE_BAD_DATA;
            uint32_t extra;
            if (!Bits(kLengthExtra[symbol - 257], extra)) return LIBDEFLATE_BAD_DATA;
            // Symbol 266 has base 13 and one extra bit, giving length 13 or 14.
            const size_t length = kLengthBase[symbol - 257] + extra;
            const int d = Decode(distance_);
            if (d < 0 || d > 29) return LIBDEFLATE_BAD_DATA;
            if (!Bits(kDistExtra[d], extra)) return LIBDEFLATE_BAD_DATA;
            const size_t distance = kDistBase[d] + extra;
            // A match cannot reach back before the first output byte.
            if (distance > pos_) return LIBDEFLATE_BAD_DATA;
            if (length > outAvail_ - pos_) return LIBDEFLATE_INSUFFICIENT_SPACE;
            uint8_t* to = out_ + pos_;
            const uint8_t* from = to - distance;
            if (distance >= length) {
                std::memcpy(to, from, length);
            } else {
                // Must go forward byte by byte, since it reads bytes it has just written: distance
                // 1 and length 4 after an "a" append "aaaa". memcpy does not allow such overlap.
                for (size_t k = 0; k < length; ++k) to[k] = from[k];  // overlapping: a run
            }
            pos_ += length;
        }
    }

    const uint8_t* in_;
    const uint8_t* inEnd_;
    uint8_t* out_;
    size_t outAvail_;
    size_t pos_ = 0;
    // The low held_ bits are the next input, lowest first; the bits above them are kept zero so
    // that new bytes can be ORed in.
    uint64_t buffer_ = 0;
    int held_ = 0;
    Huffman litlen_, distance_;
};

uint32_t Adler32(const uint8_t* p, size_t n) {
    uint32_t a = 1, b = 0;
    while (n > 0) {
        const size_t chunk = n < 5552 ? n : 5552;  // the most before the sums may pass 2^32
        for (size_t i = 0; i < chunk; ++i) {
            a += p[i];
            b += a;
        }
        // Reducing once per chunk instead of per byte gives the same result with far fewer
        // divisions.
        a %= 65521;
        b %= 65521;
        p += chunk;
        n -= chunk;
    }
    return b << 16 | a;
}

}  // namespace

// Returns null rather than throwing when memory runs out.
libdeflate_decompressor* libdeflate_alloc_decompressor() { return new (std::nothrow) libdeflate_decompressor; }
void libdeflate_free_decompressor(libdeflate_decompressor* decompressor) { delete decompressor; }

libdeflate_result libdeflate_zlib_decompress(libdeflate_decompressor*, const void* in, size_t inBytes, void* out,
                                             size_t outAvail, size_t* actualOut) {
    const auto* bytes = static_cast<const uint8_t*>(in);
    if (inBytes < 2 + 4) return LIBDEFLATE_BAD_DATA;
    const unsigned cmf = bytes[0], flg = bytes[1];
    // Requires method 8, a window of at most 32 KB, a header divisible by 31 and no preset
    // dictionary. 0x78 0x9C passes: 30876 = 31 * 996.
    if ((cmf & 15) != 8 || (cmf >> 4) > 7 || (cmf << 8 | flg) % 31 != 0 || (flg & 0x20)) return LIBDEFLATE_BAD_DATA;
    // The end of the deflate data is unknown until it is decoded, so the Inflater is given the
    // checksum bytes as well and Rest finds them afterwards.
    Inflater inflater(bytes + 2, inBytes - 2, static_cast<uint8_t*>(out), outAvail);
    const libdeflate_result result = inflater.Run();
    if (result != LIBDEFLATE_SUCCESS) {
        if (actualOut) *actualOut = inflater.Produced();
        return result;
    }
    const uint8_t* rest = inflater.Rest();
    if (bytes + inBytes - rest < 4) return LIBDEFLATE_BAD_DATA;
    // The Adler-32 trailer is stored high byte first, unlike the lengths inside deflate.
    const uint32_t stored = static_cast<uint32_t>(rest[0]) << 24 | rest[1] << 16 | rest[2] << 8 | rest[3];
    if (Adler32(static_cast<const uint8_t*>(out), inflater.Produced()) != stored) return LIBDEFLATE_BAD_DATA;
    // Without actualOut the caller cannot learn the size, so anything but a full output is
    // reported as short.
    if (actualOut) *actualOut = inflater.Produced();
    else if (inflater.Produced() != outAvail) return LIBDEFLATE_SHORT_OUTPUT;
    return LIBDEFLATE_SUCCESS;
}

uint32_t libdeflate_crc32(uint32_t crc, const void* buffer, size_t length) {
    // Built once, on the first call; t[n] is the effect of shifting byte n through the reflected
    // CRC-32 polynomial.
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    const auto* p = static_cast<const uint8_t*>(buffer);
    // Inverting on entry and exit lets a caller start with 0 and pass each result back in to
    // continue over the next piece.
    crc = ~crc;
    for (size_t i = 0; i < length; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}
