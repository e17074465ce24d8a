#include "png_fast.h"

#include <libdeflate.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(BITLOOM_UNPAETH_PIXELS)
#include <arm_neon.h>
#endif

#include <cstring>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>


namespace bitloom {
namespace {

// Bytes left uninitialised (they are written before they are read), as
// make_unique_for_overwrite gives them where the C++ library has it.
std::unique_ptr<unsigned char[]> Uninitialised(size_t size) { return std::unique_ptr<unsigned char[]>(new unsigned char[size]); }

constexpr size_t kMaxRawBytes = 64u << 20;  // the rows read, inflated; larger ones stream through libpng

uint32_t Be32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

inline int Paeth(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    const int ab = pb < pa ? b : a;
    const int mab = pb < pa ? pb : pa;
    return pc < mab ? c : ab;
}

}  // namespace

void UnpaethBytes(unsigned char* row, const unsigned char* prior, size_t rowBytes, size_t bpp) {
    for (size_t i = 0; i < std::min(bpp, rowBytes); ++i) row[i] = static_cast<unsigned char>(row[i] + prior[i]);
    for (size_t i = bpp; i < rowBytes; ++i)
        row[i] = static_cast<unsigned char>(row[i] + Paeth(row[i - bpp], prior[i], prior[i - bpp]));
}

#if defined(__SSE2__)
// Paeth for 3- and 4-byte pixels, one pixel per step in 16-bit lanes: the
// filter that most encoders pick for photos, and the slowest one bytewise.
void UnpaethPixels(unsigned char* row, const unsigned char* prior, size_t rowBytes, size_t bpp) {
    const __m128i zero = _mm_setzero_si128();
    auto load = [bpp](const unsigned char* p) {
        uint32_t v = 0;
        std::memcpy(&v, p, bpp);
        return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(v)), _mm_setzero_si128());
    };
    __m128i a = zero, c = zero;
    for (size_t i = 0; i + bpp <= rowBytes; i += bpp) {
        const __m128i b = load(prior + i);
        const __m128i x = load(row + i);
        const __m128i p = _mm_sub_epi16(b, c), q = _mm_sub_epi16(a, c);
        const __m128i pq = _mm_add_epi16(p, q);
        const __m128i pa = _mm_max_epi16(p, _mm_sub_epi16(zero, p));
        const __m128i pb = _mm_max_epi16(q, _mm_sub_epi16(zero, q));
        const __m128i pc = _mm_max_epi16(pq, _mm_sub_epi16(zero, pq));
        const __m128i useB = _mm_cmplt_epi16(pb, pa);
        const __m128i ab = _mm_or_si128(_mm_and_si128(useB, b), _mm_andnot_si128(useB, a));
        const __m128i mab = _mm_min_epi16(pa, pb);
        const __m128i useC = _mm_cmplt_epi16(pc, mab);
        const __m128i predictor = _mm_or_si128(_mm_and_si128(useC, c), _mm_andnot_si128(useC, ab));
        a = _mm_and_si128(_mm_add_epi16(x, predictor), _mm_set1_epi16(0xFF));
        const uint32_t out = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(a, zero)));
        std::memcpy(row + i, &out, bpp);
        c = b;
    }
}
#elif defined(BITLOOM_UNPAETH_PIXELS)
namespace {

// The same with NEON (every arm64 processor has it), one pixel per step in
// four 16-bit lanes; the pixel's size fixed, so that its loads and stores
// are single instructions rather than calls.
template <size_t Bpp>
void UnpaethNeon(unsigned char* row, const unsigned char* prior, size_t rowBytes) {
    auto load = [](const unsigned char* p) {
        uint32_t v = 0;
        std::memcpy(&v, p, Bpp);
        return vreinterpret_s16_u16(vget_low_u16(vmovl_u8(vreinterpret_u8_u32(vdup_n_u32(v)))));
    };
    const int16x4_t low = vdup_n_s16(0xFF);
    int16x4_t a = vdup_n_s16(0), c = a;
    for (size_t i = 0; i + Bpp <= rowBytes; i += Bpp) {
        const int16x4_t b = load(prior + i);
        const int16x4_t x = load(row + i);
        const int16x4_t p = vsub_s16(b, c), q = vsub_s16(a, c);
        const int16x4_t pa = vabs_s16(p), pb = vabs_s16(q), pc = vabs_s16(vadd_s16(p, q));
        const int16x4_t ab = vbsl_s16(vclt_s16(pb, pa), b, a);
        const int16x4_t predictor = vbsl_s16(vclt_s16(pc, vmin_s16(pa, pb)), c, ab);
        a = vand_s16(vadd_s16(x, predictor), low);
        const uint8x8_t bytes = vmovn_u16(vcombine_u16(vreinterpret_u16_s16(a), vdup_n_u16(0)));
        const uint32_t out = vget_lane_u32(vreinterpret_u32_u8(bytes), 0);
        std::memcpy(row + i, &out, Bpp);
        c = b;
    }
}

}  // namespace

void UnpaethPixels(unsigned char* row, const unsigned char* prior, size_t rowBytes, size_t bpp) {
    switch (bpp) {
        case 3: return UnpaethNeon<3>(row, prior, rowBytes);
        case 4: return UnpaethNeon<4>(row, prior, rowBytes);
        default: return UnpaethBytes(row, prior, rowBytes, bpp);
    }
}
#endif

namespace {

// Sub and Average carry the pixel to their left: held in registers (one
// per byte of a pixel) rather than read back from the row just written,
// which would wait for each store to reach the load.
template <size_t Bpp, bool Average>
void UnleftFixed(unsigned char* row, const unsigned char* prior, size_t rowBytes) {
    unsigned left[Bpp] = {};
    size_t i = 0;
    for (; i + Bpp <= rowBytes; i += Bpp)
        for (size_t k = 0; k < Bpp; ++k) {
            left[k] = (row[i + k] + (Average ? (left[k] + prior[i + k]) >> 1 : left[k])) & 0xFFu;
            row[i + k] = static_cast<unsigned char>(left[k]);
        }
    for (size_t k = 0; i + k < rowBytes; ++k)
        row[i + k] = static_cast<unsigned char>(row[i + k] + (Average ? (left[k] + prior[i + k]) >> 1 : left[k]));
}

// Sub (prior null) or Average on one row.
void Unleft(unsigned char* row, const unsigned char* prior, size_t rowBytes, size_t bpp) {
    switch (prior ? bpp : bpp + 16) {
        case 1: return UnleftFixed<1, true>(row, prior, rowBytes);
        case 2: return UnleftFixed<2, true>(row, prior, rowBytes);
        case 3: return UnleftFixed<3, true>(row, prior, rowBytes);
        case 4: return UnleftFixed<4, true>(row, prior, rowBytes);
        case 6: return UnleftFixed<6, true>(row, prior, rowBytes);
        case 8: return UnleftFixed<8, true>(row, prior, rowBytes);
        case 17: return UnleftFixed<1, false>(row, prior, rowBytes);
        case 18: return UnleftFixed<2, false>(row, prior, rowBytes);
        case 19: return UnleftFixed<3, false>(row, prior, rowBytes);
        case 20: return UnleftFixed<4, false>(row, prior, rowBytes);
        case 22: return UnleftFixed<6, false>(row, prior, rowBytes);
        case 24: return UnleftFixed<8, false>(row, prior, rowBytes);
        default: break;
    }
    for (size_t i = 0; i < rowBytes; ++i) {
        const unsigned left = i >= bpp ? row[i - bpp] : 0;
        row[i] = static_cast<unsigned char>(row[i] + (prior ? (left + prior[i]) >> 1 : left));
    }
}

// Undoes one row's filter in place on its first rowBytes; prior: the row
// above, unfiltered, or null for the first. False for an unknown filter type.
bool UnfilterRow(int filter, unsigned char* row, const unsigned char* prior, size_t rowBytes, size_t bpp) {
    switch (filter) {
        case 0: return true;
        case 1: Unleft(row, nullptr, rowBytes, bpp); return true;
        case 2:
            if (prior)
                for (size_t i = 0; i < rowBytes; ++i) row[i] = static_cast<unsigned char>(row[i] + prior[i]);
            return true;
        case 3:
            if (prior) {
                Unleft(row, prior, rowBytes, bpp);
                return true;
            }
            // Average on the first row: half the left pixel.
            for (size_t i = bpp; i < rowBytes; ++i) row[i] = static_cast<unsigned char>(row[i] + (row[i - bpp] >> 1));
            return true;
        case 4:
            if (!prior) {  // Paeth on the first row is Sub
                Unleft(row, nullptr, rowBytes, bpp);
                return true;
            }
#if defined(BITLOOM_UNPAETH_PIXELS)
            if ((bpp == 3 || bpp == 4) && rowBytes % bpp == 0) {
                UnpaethPixels(row, prior, rowBytes, bpp);
                return true;
            }
#endif
            UnpaethBytes(row, prior, rowBytes, bpp);
            return true;
        default: return false;
    }
}

}  // namespace

std::string CheckPngChunks(std::string_view bytes, bool animation) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t ancillary = 0;
    for (size_t pos = 8; pos + 8 <= bytes.size();) {
        const uint32_t length = Be32(data + pos);
        const unsigned char* type = data + pos + 4;
        const bool idat = std::memcmp(type, "IDAT", 4) == 0 || (animation && std::memcmp(type, "fdAT", 4) == 0);
        if (length > bytes.size() - pos - 8 || bytes.size() - pos - 8 - length < 4)
            return "truncated (a chunk declares more bytes than the file holds)";
        if (!idat && length > (8u << 20)) return "a chunk of " + std::to_string(length) + " bytes";
        // Text, profiles and the like are never read, but a file may not hide
        // more of them than the program takes for pixels.
        if ((type[0] & 0x20) && !idat) {
            ancillary += length;
            if (ancillary > kMaxAncillaryBytes) return "more than 16 MB of ancillary chunks";
        }
        // Every CRC, also of the rows past those a reader needs: a file is whole or refused.
        if (libdeflate_crc32(0, type, static_cast<size_t>(length) + 4) != Be32(type + 4 + length))
            return std::string(reinterpret_cast<const char*>(type), 4) + ": CRC error";
        if (std::memcmp(type, "IEND", 4) == 0) break;
        pos += 12 + static_cast<size_t>(length);
    }
    return {};
}

namespace {

// What IHDR says, when this path takes it: non-interlaced, a known depth for
// its colour type, each side and the whole within the program's limits.
struct Header {
    uint32_t width = 0, height = 0;
    int depth = 0, colourType = 0, channels = 0;
    size_t rowBytes = 0;  // one row's samples, without its filter byte
};

std::optional<Header> ReadHeader(std::string_view bytes) {
    if (bytes.size() < 8 + 8 + 13 + 4) return std::nullopt;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (Be32(data + 8) != 13 || std::memcmp(data + 12, "IHDR", 4) != 0) return std::nullopt;
    const unsigned char* body = data + 16;
    Header h;
    h.width = Be32(body);
    h.height = Be32(body + 4);
    h.depth = body[8];
    h.colourType = body[9];
    if (body[10] != 0 || body[11] != 0 || body[12] != 0) return std::nullopt;  // interlaced or unknown
    switch (h.colourType) {
        case 0: h.channels = 1; break;
        case 2: h.channels = 3; break;
        case 3: h.channels = 1; break;
        case 4: h.channels = 2; break;
        case 6: h.channels = 4; break;
        default: return std::nullopt;
    }
    const int depth = h.depth, colourType = h.colourType;
    const bool depthOk = depth == 8 || depth == 16 ? colourType != 3 || depth == 8
                                                   : (depth == 1 || depth == 2 || depth == 4) && (colourType == 0 || colourType == 3);
    if (!depthOk || !CheckDimensions(h.width, h.height).empty()) return std::nullopt;
    h.rowBytes = (static_cast<size_t>(h.width) * h.channels * h.depth + 7) / 8;
    return h;
}

// libdeflate inflates in one call, with no way to stop at a given byte. To
// stop after the rows a sprite reads, it gets room for them plus this margin
// and its "insufficient space" is taken as "those rows are out": it writes
// in order and fails only on a literal, a match (at most 258 bytes) or a
// stored block (under 64 KiB) that would pass the end, and a stream cut
// short decodes at most a few bytes of zero bits first, far less than this.
constexpr size_t kInflateMargin = 1u << 17;

inline int Level16(const unsigned char* p) { return Round16To8((p[0] << 8) | p[1]); }

// A picture this path takes, its rows read inflated (each a filter byte,
// then the samples), to be unfiltered in order.
struct InflatedPng {
    Header header;
    std::array<uint32_t, 256> palette{};  // 0xAARRGGBB
    size_t paletteSize = 0;
    bool haveKey = false;
    uint16_t key[3] = {0, 0, 0};
    std::unique_ptr<unsigned char[]> raw;
    size_t lineBytes = 0;
    size_t usedBytes = 0;  // of each row: those of the columns read (filters look left and up only)
    size_t bpp = 1;        // bytes a filter looks left, at least 1
    int width = 0, height = 0;  // the part read

    const unsigned char* Row(int y) const { return raw.get() + static_cast<size_t>(y) * lineBytes + 1; }
    // Unfilters row y, the rows above it done first (so row by row, while
    // each is in the cache); false for an unknown filter type.
    bool Unfilter(int y) {
        unsigned char* line = raw.get() + static_cast<size_t>(y) * lineBytes;
        return UnfilterRow(line[0], line + 1, y > 0 ? line + 1 - lineBytes : nullptr, usedBytes, bpp);
    }
};

// Walks the chunks once: each chunk's CRC and limits (as CheckPngChunks),
// what this path takes of it, and the compressed data gathered as it passes
// (while it is still in the cache), up to wanted bytes. window, when given,
// is told of each chunk passed.
std::optional<InflatedPng> Inflate(std::string_view bytes, ReadArea area, InputWindow* window) {
    // The header decides first, before anything is walked or gathered.
    const std::optional<Header> header = ReadHeader(bytes);
    if (!header) return std::nullopt;
    InflatedPng png;
    png.header = *header;
    const uint32_t height = header->height;
    const int depth = header->depth, colourType = header->colourType, channels = header->channels;
    const size_t rowBytes = header->rowBytes, lineBytes = rowBytes + 1;
    const size_t rows = std::min<size_t>(height, static_cast<size_t>(std::max(area.height, 1)));
    if (lineBytes > kMaxRawBytes / rows) return std::nullopt;  // larger rows stream through libpng
    const bool whole = rows == height;

    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    // The compressed bytes the rows read are likely to need (more are
    // gathered later when that was too little): all for the whole picture.
    const size_t wanted = whole ? size : std::min(size, size / height * rows * 5 / 4 + (64u << 10));
    // Several IDATs are copied into one block (never more than the input
    // holds; only what is copied is touched); one is read where it lies.
    std::unique_ptr<unsigned char[]> gathered;
    const unsigned char* firstIdatBody = nullptr;
    size_t firstIdatLength = 0, gatheredBytes = 0, idatBytes = 0, idatChunks = 0, lastGathered = 0;
    size_t ancillary = 0;
    bool ended = false;
    // Anything out of the ordinary is left to libpng, which decides: chunks
    // out of order or repeated, unknown critical chunks, odd lengths, a bad CRC.
    bool seenPalette = false, seenKey = false, inData = false, afterData = false;
    size_t pos = 8;
    for (; !ended && pos + 8 <= size; pos += 12 + static_cast<size_t>(Be32(data + pos))) {
        const uint32_t length = Be32(data + pos);
        const unsigned char* type = data + pos + 4;
        if (length > size - pos - 8 || size - pos - 8 - length < 4) return std::nullopt;
        const unsigned char* body = data + pos + 8;
        for (int i = 0; i < 4; ++i)
            if (!((type[i] >= 'A' && type[i] <= 'Z') || (type[i] >= 'a' && type[i] <= 'z'))) return std::nullopt;
        const std::string_view name(reinterpret_cast<const char*>(type), 4);
        const bool idat = name == "IDAT";
        if (!idat && length > (8u << 20)) return std::nullopt;
        if (type[0] & 0x20) {
            ancillary += length;
            if (ancillary > kMaxAncillaryBytes) return std::nullopt;
        }
        if (libdeflate_crc32(0, type, static_cast<size_t>(length) + 4) != Be32(type + 4 + length)) return std::nullopt;
        if ((pos == 8) != (name == "IHDR")) return std::nullopt;
        if (inData && !idat) {
            inData = false;
            afterData = true;
        }
        if (name == "IHDR") {
            // Read above.
        } else if (name == "PLTE") {
            if (seenPalette || seenKey || inData || afterData || (colourType != 2 && colourType != 3 && colourType != 6) ||
                length == 0 || length % 3 != 0 || length > 768)
                return std::nullopt;
            seenPalette = true;
            png.paletteSize = length / 3;
            for (size_t i = 0; i < png.paletteSize; ++i)
                png.palette[i] = 0xFF000000u | (uint32_t{body[i * 3]} << 16) | (uint32_t{body[i * 3 + 1]} << 8) | body[i * 3 + 2];
        } else if (name == "tRNS") {
            if (seenKey || inData || afterData) return std::nullopt;
            seenKey = true;
            if (colourType == 3) {
                if (!seenPalette || length > png.paletteSize) return std::nullopt;
                for (size_t i = 0; i < length; ++i)
                    png.palette[i] = (png.palette[i] & 0x00FFFFFFu) | (uint32_t{body[i]} << 24);
            } else if (colourType == 0 && length == 2) {
                png.haveKey = true;
                png.key[0] = static_cast<uint16_t>((body[0] << 8) | body[1]);
            } else if (colourType == 2 && length == 6) {
                png.haveKey = true;
                for (int c = 0; c < 3; ++c) png.key[c] = static_cast<uint16_t>((body[c * 2] << 8) | body[c * 2 + 1]);
            } else {
                return std::nullopt;
            }
        } else if (idat) {
            if (afterData || (colourType == 3 && !seenPalette)) return std::nullopt;
            inData = true;
            if (++idatChunks == 1) {
                firstIdatBody = body;
                firstIdatLength = length;
            } else if ((gathered ? gatheredBytes : firstIdatLength) < wanted) {
                if (!gathered) {
                    gathered = Uninitialised(size);  // more than all IDATs
                    std::memcpy(gathered.get(), firstIdatBody, firstIdatLength);
                    gatheredBytes = firstIdatLength;
                }
                std::memcpy(gathered.get() + gatheredBytes, body, length);
                gatheredBytes += length;
                lastGathered = idatChunks;
            }
            idatBytes += length;
        } else if (name == "IEND") {
            ended = true;
        } else if (type[0] >= 'A' && type[0] <= 'Z') {
            return std::nullopt;  // an unknown critical chunk
        }
        if (window) window->Passed(pos + 12 + static_cast<size_t>(length));
    }
    if (!ended || idatBytes == 0) return std::nullopt;
    // libpng compares a key below 16 bits masked to the depth: so does this.
    if (depth < 16)
        for (uint16_t& k : png.key) k = static_cast<uint16_t>(k & ((1 << depth) - 1));

    // More of the compressed data, when the rows read need it: the chunks
    // after the last one copied (the first, when none was), copied on.
    size_t copyPos = 0;
    auto gatherTo = [&](size_t upTo) {
        if (!gathered) {
            gathered = Uninitialised(idatBytes);
            std::memcpy(gathered.get(), firstIdatBody, firstIdatLength);
            gatheredBytes = firstIdatLength;
            lastGathered = 1;
        }
        if (copyPos == 0) {
            copyPos = static_cast<size_t>(firstIdatBody - data) - 8;
            for (size_t skipped = 0; skipped < lastGathered; ++skipped) copyPos += 12 + static_cast<size_t>(Be32(data + copyPos));
        }
        // The IDATs follow each other: past the bytes copied, there is another.
        while (gatheredBytes < upTo) {
            const uint32_t length = Be32(data + copyPos);
            std::memcpy(gathered.get() + gatheredBytes, data + copyPos + 8, length);
            gatheredBytes += length;
            copyPos += 12 + static_cast<size_t>(length);
        }
    };

    // Only the rows read are inflated: all of them (the zlib checksum then
    // checked too), or those rows and the margin, from as much compressed
    // data as they are likely to need (more when that was too little).
    const size_t needed = lineBytes * rows;
    const size_t room = whole ? needed : needed + kInflateMargin;
    png.raw = Uninitialised(room);
    std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> inflater(
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    if (!inflater) return std::nullopt;
    for (size_t input = gathered ? gatheredBytes : firstIdatLength;;) {
        size_t produced = 0;
        const libdeflate_result result = libdeflate_zlib_decompress(
            inflater.get(), gathered ? gathered.get() : firstIdatBody, input, png.raw.get(), room, &produced);
        if (whole ? result == LIBDEFLATE_SUCCESS && produced == needed
                  : result == LIBDEFLATE_INSUFFICIENT_SPACE || (result == LIBDEFLATE_SUCCESS && produced >= needed))
            break;
        if (input == idatBytes) return std::nullopt;
        gatherTo(std::min(idatBytes, input * 2));
        input = gatheredBytes;
    }

    png.width = static_cast<int>(std::min<long long>(header->width, std::max(area.width, 1)));
    png.height = static_cast<int>(rows);
    png.lineBytes = lineBytes;
    png.bpp = std::max<size_t>(1, static_cast<size_t>(channels) * depth / 8);
    png.usedBytes = std::min(rowBytes, (static_cast<size_t>(png.width) * channels * depth + 7) / 8);
    return png;
}

// Row y's first png.width pixels as colours (transparency composited onto
// white); noteAlpha(x, alpha) for each pixel that is not opaque. False for a
// palette index past the palette.
template <class NoteAlpha>
bool ConvertRow(const InflatedPng& png, int y, ColorRef* out, NoteAlpha&& noteAlpha) {
    const int w = png.width, depth = png.header.depth, colourType = png.header.colourType;
    const int channels = png.header.channels;
    const unsigned char* row = png.Row(y);
    // The common forms get loops of their own.
    if (depth == 8 && colourType == 0 && !png.haveKey) {
        for (int x = 0; x < w; ++x) out[x] = row[x] * 0x010101u;
        return true;
    }
    if (depth == 1 && colourType == 0 && !png.haveKey) {
        for (int x = 0; x < w; ++x) out[x] = (row[x >> 3] >> (7 - (x & 7)) & 1) * 0xFFFFFFu;
        return true;
    }
    if (depth == 8 && colourType == 2 && !png.haveKey) {
        for (int x = 0; x < w; ++x, row += 3) out[x] = row[0] | (row[1] << 8) | (row[2] << 16);
        return true;
    }
    if (depth == 8 && colourType == 6) {
        for (int x = 0; x < w; ++x, row += 4) {
            if (row[3] == 255) {
                out[x] = static_cast<ColorRef>(row[0] | (row[1] << 8) | (row[2] << 16));
                continue;
            }
            out[x] = CompositeOnWhite(row[0], row[1], row[2], row[3]);
            noteAlpha(x, row[3]);
        }
        return true;
    }
    if (depth == 16 && colourType == 2 && !png.haveKey) {
        for (int x = 0; x < w; ++x, row += 6)
            out[x] = static_cast<ColorRef>(Level16(row) | (Level16(row + 2) << 8) | (Level16(row + 4) << 16));
        return true;
    }
    if (depth == 16 && colourType == 6) {
        for (int x = 0; x < w; ++x, row += 8) {
            const int r = Level16(row), g = Level16(row + 2), b = Level16(row + 4), a = Level16(row + 6);
            if (a == 255) {
                out[x] = static_cast<ColorRef>(r | (g << 8) | (b << 16));
                continue;
            }
            out[x] = CompositeOnWhite(r, g, b, a);
            noteAlpha(x, static_cast<uint8_t>(a));
        }
        return true;
    }
    const int maxSample = (1 << depth) - 1;
    const bool haveKey = png.haveKey;
    const uint16_t* key = png.key;
    for (int x = 0; x < w; ++x) {
        int r, g, b, a = 255;
        if (depth == 8 && colourType == 2) {
            const unsigned char* p = row + x * 3;
            r = p[0], g = p[1], b = p[2];
            if (haveKey && r == key[0] && g == key[1] && b == key[2]) a = 0;
        } else if (depth == 16) {
            const unsigned char* p = row + static_cast<size_t>(x) * channels * 2;
            auto sample16 = [p](int c) { return (p[c * 2] << 8) | p[c * 2 + 1]; };
            if (colourType == 0 || colourType == 4) {
                r = g = b = Level16(p);
                if (colourType == 4) a = Level16(p + 2);
                if (haveKey && colourType == 0 && sample16(0) == key[0]) a = 0;
            } else {
                r = Level16(p), g = Level16(p + 2), b = Level16(p + 4);
                if (colourType == 6) a = Level16(p + 6);
                if (haveKey && colourType == 2 && sample16(0) == key[0] && sample16(1) == key[1] && sample16(2) == key[2])
                    a = 0;
            }
        } else if (colourType == 4) {
            r = g = b = row[x * 2];
            a = row[x * 2 + 1];
        } else {
            // Grey or palette at 1, 2, 4 or 8 bits.
            const size_t bit = static_cast<size_t>(x) * depth;
            const int sample = (row[bit / 8] >> (8 - depth - bit % 8)) & maxSample;
            if (colourType == 3) {
                if (static_cast<size_t>(sample) >= png.paletteSize) return false;
                const uint32_t c = png.palette[sample];
                r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF, a = c >> 24;
            } else {
                r = g = b = sample * 255 / maxSample;
                if (haveKey && sample == key[0]) a = 0;
            }
        }
        if (a == 255) {
            out[x] = static_cast<ColorRef>(r | (g << 8) | (b << 16));
        } else {
            out[x] = CompositeOnWhite(r, g, b, a);
            noteAlpha(x, static_cast<uint8_t>(a));
        }
    }
    return true;
}

}  // namespace

std::optional<PixelSurface> DecodePngFast(std::string_view bytes, ReadArea area, InputWindow* window) {
    std::optional<InflatedPng> png = Inflate(bytes, area, window);
    if (!png) return std::nullopt;
    PixelSurface surface = AreaSurface(png->header.width, png->header.height, area);
    for (int y = 0; y < png->height; ++y)
        if (!png->Unfilter(y) ||
            !ConvertRow(*png, y, surface.Row(y), [&surface, y](int x, uint8_t alpha) { surface.NoteAlpha(x, y, alpha); }))
            return std::nullopt;
    return surface;
}

std::optional<BitImage> DecodePngFastMapped(std::string_view bytes, ReadArea area, const RowMap& map,
                                            InputWindow* window) {
    std::optional<InflatedPng> png = Inflate(bytes, area, window);
    if (!png) return std::nullopt;
    BitImage mapped(png->width, png->height);
    // Each row's colours in a row of scratch (it stays in the cache), then mapped.
    std::vector<ColorRef> colours(static_cast<size_t>(png->width));
    for (int y = 0; y < png->height; ++y) {
        if (!png->Unfilter(y) || !ConvertRow(*png, y, colours.data(), [](int, uint8_t) {})) return std::nullopt;
        map(colours.data(), mapped.bits.data() + static_cast<size_t>(y) * png->width, png->width);
    }
    return mapped;
}

void RowToBits(const ColorRef* colours, uint8_t* out, int count) {
    for (int x = 0; x < count; ++x) out[x] = static_cast<uint8_t>(PixelToBit(colours[x]));
}

std::optional<BitImage> DecodePngFastBits(std::string_view bytes, ReadArea area, InputWindow* window) {
    return DecodePngFastMapped(bytes, area, RowToBits, window);
}

}  // namespace bitloom
