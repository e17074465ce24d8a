#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#include <gif_lib.h>

#include <sys/resource.h>

#include <random>
#include <span>

#include "image_file.h"
#include "decoders.h"
#include "png_fast.h"
#include "frames.h"
#include "file_io.h"

using namespace bitloom;

namespace {
// The part of a picture the window reads: the canvas, 1000 x 999.
constexpr ReadArea kCanvas{1000, 999};
Decoded Decode(std::string_view bytes) { return DecodePicture(bytes, kCanvas); }
}  // namespace

TEST(DecodePicture, PnmFormsAndBrokenFiles) {
    struct Case { std::string bytes; int width; std::vector<ColorRef> pixels; };
    const Case cases[] = {
        {"P1 3 1 1 0 1", 3, {0, 0xFFFFFF, 0}},
        {"P1\n3 1\n101", 3, {0, 0xFFFFFF, 0}},
        {"P2 2 1 15 0 15", 2, {0, 0xFFFFFF}},
        {"P3 1 1 255 255 0 0", 1, {0x0000FF}},
        {std::string("P4 3 1\n\xA0", 8), 3, {0, 0xFFFFFF, 0}},
        {std::string("P5 2 1 65535\n\x00\x00\xff\xff", 17), 2, {0, 0xFFFFFF}},
        {std::string("P6 1 1 255\n\x01\x02\x03", 14), 1, {0x030201}},
        // A comment right after the last number, ended by LF or by CR alone.
        {std::string("P5 2 1 255#c\n\x00\xff", 15), 2, {0, 0xFFFFFF}},
        {std::string("P4 3 1#c\r\xA0", 10), 3, {0, 0xFFFFFF, 0}},
        {"P2 # a comment\r2 1 15 0 15", 2, {0, 0xFFFFFF}},
    };
    for (const auto& c : cases) {
        auto decoded = Decode(c.bytes);
        ASSERT_TRUE(decoded.has_value()) << c.bytes << ": " << decoded.error().message;
        const PixelSurface& s = *decoded;
        ASSERT_EQ(s.Width(), c.width);
        for (int x = 0; x < c.width; ++x) EXPECT_EQ(s.GetPixel(x, 0), c.pixels[x]) << c.bytes << " x " << x;
    }
    for (const std::string bad : {"", "P1 3", "P5 2 1 255\n\x01", "P2 0 0 255", "\x89PNG\r\n\x1a\n broken", "P6 100000 100000 255\n"})
        EXPECT_FALSE(Decode(bad).has_value()) << bad;
}

namespace {

std::string Be32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

std::string Chunk(const std::string& type, const std::string& body) {
    const std::string typed = type + body;
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
    return Be32(static_cast<uint32_t>(body.size())) + typed + Be32(static_cast<uint32_t>(crc));
}

// A PNG of the given header and filtered rows (each row starts with its filter byte).
std::string Png(uint32_t width, uint32_t height, int depth, int colourType, const std::string& rows,
                const std::vector<std::string>& before = {}, int interlace = 0) {
    std::string ihdr = Be32(width) + Be32(height);
    ihdr += {static_cast<char>(depth), static_cast<char>(colourType), 0, 0, static_cast<char>(interlace)};
    uLongf size = compressBound(static_cast<uLong>(rows.size()));
    std::string z(size, '\0');
    compress2(reinterpret_cast<Bytef*>(z.data()), &size, reinterpret_cast<const Bytef*>(rows.data()),
              static_cast<uLong>(rows.size()), 9);
    z.resize(size);
    std::string png = "\x89PNG\r\n\x1a\n" + Chunk("IHDR", ihdr);
    for (const std::string& chunk : before) png += chunk;
    return png + Chunk("IDAT", z) + Chunk("IEND", "");
}

std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

std::vector<ColorRef> PixelsOf(const Decoded& decoded) {
    if (!decoded.has_value()) return {};
    return decoded->Pixels();
}

}  // namespace

// Both PNG paths read every form alike: transparency keys (also past the
// sample range, which libpng masks to the depth), palettes with alpha, and
// 16-bit samples rounded to the nearest level.
TEST(DecodePng, FastPathAndLibpngAgree) {
    struct Case { const char* name; std::string png; std::vector<ColorRef> pixels; };
    const Case cases[] = {
        {"grey key in range", Png(2, 1, 8, 0, Bytes({0, 44, 45}), {Chunk("tRNS", Bytes({0, 44}))}), {0xFFFFFF, 0x2D2D2D}},
        {"grey key past 8 bits, masked", Png(2, 1, 8, 0, Bytes({0, 44, 45}), {Chunk("tRNS", Bytes({1, 44}))}),
         {0xFFFFFF, 0x2D2D2D}},
        {"2-bit grey key past the range", Png(4, 1, 2, 0, Bytes({0, 0x1B}), {Chunk("tRNS", Bytes({0, 5}))}),
         {0x000000, 0xFFFFFF, 0xAAAAAA, 0xFFFFFF}},
        {"RGB key past 8 bits", Png(1, 1, 8, 2, Bytes({0, 10, 20, 30}), {Chunk("tRNS", Bytes({1, 10, 0, 20, 0, 30}))}),
         {0xFFFFFF}},
        {"palette with alpha", Png(2, 1, 8, 3, Bytes({0, 0, 1}), {Chunk("PLTE", Bytes({0, 0, 0, 255, 0, 0})), Chunk("tRNS", Bytes({0}))}),
         {0xFFFFFF, 0x0000FF}},
        // (0xFF00, 0, 0x8000) is (254, 0, 128): R + G + B = 382, dark; the high bytes would give 383.
        {"16-bit colour near the threshold", Png(1, 1, 16, 2, Bytes({0, 0xFF, 0x00, 0, 0, 0x80, 0x00})), {0x8000FE}},
        {"16-bit grey and alpha", Png(1, 1, 16, 4, Bytes({0, 0x00, 0xC0, 0xFF, 0xFF})), {0x010101}},
        // Left 100 + up 200 passes a byte: the average is 150, not (300 & 255) / 2.
        {"Average filter past 255", Png(2, 2, 8, 0, Bytes({0, 200, 200, 3, 0, 0})),
         {0xC8C8C8, 0xC8C8C8, 0x646464, 0x969696}},
    };
    for (const Case& c : cases) {
        auto fast = DecodePngFast(c.png, kCanvas);
        ASSERT_TRUE(fast.has_value()) << c.name;
        EXPECT_EQ(fast->Pixels(), c.pixels) << c.name;
        EXPECT_EQ(PixelsOf(DecodePngLibpng(c.png, kCanvas)), c.pixels) << c.name << " (libpng)";
        // Straight to bits: the colour rule on the same pixels.
        const DecodedBits bits = DecodePictureBits(c.png, kCanvas);
        ASSERT_TRUE(bits.has_value()) << c.name;
        std::vector<uint8_t> expected;
        for (ColorRef pixel : c.pixels) expected.push_back(static_cast<uint8_t>(PixelToBit(pixel)));
        EXPECT_EQ(bits->bits, expected) << c.name;
    }
}

TEST(DecodePng, CorruptFilesAreRefusedByBothPaths) {
    const std::string good = Png(2, 2, 8, 0, Bytes({0, 1, 2, 0, 3, 4}));
    ASSERT_TRUE(Decode(good).has_value());
    auto flipped = [&](size_t at) {
        std::string bad = good;
        bad[at] = static_cast<char>(bad[at] ^ 0x01);
        return bad;
    };
    const size_t idat = good.find("IDAT");
    struct Case { const char* name; std::string png; const char* reason; };
    const Case cases[] = {
        {"a pixel byte flipped (IDAT CRC)", flipped(idat + 8), "cannot decode the PNG picture"},
        {"the height changed (IHDR CRC)", flipped(8 + 8 + 7), "cannot decode the PNG picture"},
        {"palette index past the palette", Png(2, 1, 8, 3, Bytes({0, 0, 2}), {Chunk("PLTE", Bytes({0, 0, 0, 9, 9, 9}))}),
         "cannot decode the PNG picture (a colour index past the palette)"},
        {"a text chunk that declares 2 GB", good.substr(0, 33) + Be32(0x7FFFFFF0) + "tEXtKey" + std::string(8, 'x'),
         "cannot decode the PNG picture"},
        {"no IDAT", good.substr(0, 33) + Chunk("IEND", ""), "cannot decode the PNG picture"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(DecodePngFast(c.png, kCanvas).has_value()) << c.name;
        const auto decoded = Decode(c.png);
        ASSERT_FALSE(decoded.has_value()) << c.name;
        EXPECT_EQ(decoded.error().message.rfind(c.reason, 0), 0u) << c.name << ": " << decoded.error().message;
    }
    // The zlib checksum: a stream whose Adler-32 is wrong, with a correct CRC.
    std::string rows = Bytes({0, 1, 2, 0, 3, 4});
    uLongf size = compressBound(6);
    std::string z(size, '\0');
    compress2(reinterpret_cast<Bytef*>(z.data()), &size, reinterpret_cast<const Bytef*>(rows.data()), 6, 9);
    z.resize(size);
    z.back() = static_cast<char>(z.back() ^ 0x55);
    const std::string badAdler = "\x89PNG\r\n\x1a\n" + good.substr(8, 25) + Chunk("IDAT", z) + Chunk("IEND", "");
    EXPECT_FALSE(DecodePngFast(badAdler, kCanvas).has_value());
    EXPECT_FALSE(Decode(badAdler).has_value());
}

// Files made to hurt: each gives one clear reason, without a crash, a hang
// or a large allocation.
TEST(DecodePicture, HostileFilesGiveAReason) {
    struct Case { const char* name; std::string bytes; const char* reason; };
    const std::string gifHeader = "GIF89a";
    const Case cases[] = {
        {"PNM of 3333333333 x 3333333333", "P4 3333333333 3333333333\n", "picture too large"},
        {"PNM of 2^32 x 2^32", "P5 4294967296 4294967296 255\n", "picture too large"},
        {"PNM of 0 x 5", "P5 0 5 255\n", "the picture has no pixels (0 x 5)"},
        {"PNM cut short", "P5 4 4 255\n\x01\x02", "truncated PNM data"},
        {"GIF of 0 x 0", gifHeader + Bytes({0, 0, 0, 0, 0, 0, 0}) + ";", "the picture has no pixels (0 x 0)"},
        {"GIF with no image", gifHeader + Bytes({1, 0, 1, 0, 0, 0, 0}) + ";", "the GIF holds no picture"},
        {"GIF cut inside its image", gifHeader + Bytes({1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255}) + "," +
                                         Bytes({0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2}),
         "cannot decode the GIF picture"},
        {"9-byte JPEG", Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49}), "cannot decode the JPEG picture ("},
        {"BMP with its pixels missing",
         "BM" + Bytes({70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0, 1, 0, 24, 0}) +
             std::string(24, '\0'),
         "truncated BMP data"},
        {"BMP index past its palette",
         "BM" + Bytes({0, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 8, 0, 0, 0, 0, 0}) +
             std::string(12, '\0') + Bytes({2, 0, 0, 0}) + std::string(4, '\0') + Bytes({0, 0, 0, 0, 255, 255, 255, 0}) +
             Bytes({5, 0, 0, 0}),
         "cannot decode the BMP picture (colour index 5 past the palette)"},
        {"Radiance HDR", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X 2\n\x02\x02", "not a picture in a known format"},
        {"TGA", Bytes({0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0, 1, 2, 3}), "not a picture in a known format"},
    };
    for (const Case& c : cases) {
        const auto decoded = Decode(c.bytes);
        ASSERT_FALSE(decoded.has_value()) << c.name;
        EXPECT_EQ(decoded.error().message.rfind(c.reason, 0), 0u) << c.name << ": " << decoded.error().message;
    }
}

#if defined(BITLOOM_UNPAETH_PIXELS)
// The vector Paeth (SSE2 or NEON) gives the bytes of the plain one on random rows.
TEST(DecodePng, PaethPathsAgreeOnRandomRows) {
    std::mt19937 rng(3);
    for (size_t bpp : {3u, 4u})
        for (int trial = 0; trial < 200; ++trial) {
            const size_t bytes = bpp * (1 + rng() % 40);
            std::vector<unsigned char> prior(bytes), row(bytes);
            for (auto& b : prior) b = static_cast<unsigned char>(rng());
            for (auto& b : row) b = static_cast<unsigned char>(rng());
            std::vector<unsigned char> plain = row, simd = row;
            UnpaethBytes(plain.data(), prior.data(), bytes, bpp);
            UnpaethPixels(simd.data(), prior.data(), bytes, bpp);
            ASSERT_EQ(plain, simd) << "bpp " << bpp << " trial " << trial;
        }
}
#endif

// Random rows under random filters (the first row too), for every pixel
// size the filters step by: the fast path's pixels, alpha and bits are libpng's.
TEST(DecodePng, EveryFilterAtEveryPixelSizeAgreesWithLibpng) {
    std::mt19937 rng(11);
    struct Form { int depth, colourType, bitsPerPixel; };
    for (const Form f : {Form{1, 0, 1}, Form{2, 0, 2}, Form{4, 0, 4}, Form{8, 0, 8}, Form{8, 4, 16}, Form{8, 2, 24},
                         Form{8, 6, 32}, Form{16, 0, 16}, Form{16, 4, 32}, Form{16, 2, 48}, Form{16, 6, 64}})
        for (int trial = 0; trial < 20; ++trial) {
            const int width = 1 + static_cast<int>(rng() % 17), height = 1 + static_cast<int>(rng() % 9);
            std::string rows;
            for (int y = 0; y < height; ++y) {
                rows += static_cast<char>(rng() % 5);
                for (int i = 0; i < (width * f.bitsPerPixel + 7) / 8; ++i) rows += static_cast<char>(rng());
            }
            const std::string png = Png(static_cast<uint32_t>(width), static_cast<uint32_t>(height), f.depth, f.colourType, rows);
            const auto fast = DecodePngFast(png, kCanvas);
            ASSERT_TRUE(fast.has_value()) << f.depth << "-bit type " << f.colourType;
            const Decoded slow = DecodePngLibpng(png, kCanvas);
            ASSERT_TRUE(slow.has_value());
            const PixelSurface& expected = *slow;
            ASSERT_EQ(fast->Pixels(), expected.Pixels()) << f.depth << "-bit type " << f.colourType << " trial " << trial;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) ASSERT_EQ(fast->Alpha(x, y), expected.Alpha(x, y));
            const std::optional<BitImage> bits = DecodePngFastBits(png, kCanvas);
            ASSERT_TRUE(bits.has_value());
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) ASSERT_EQ(bits->At(x, y), PixelToBit(expected.GetPixel(x, y)));
        }
}

// The multiply-and-shift rounding of 16-bit samples gives the division's
// level for every one of the 65,536 values.
TEST(DecodePng, SixteenBitRoundingIsExactForEveryValue) {
    for (unsigned v = 0; v <= 0xFFFF; ++v) ASSERT_EQ(Round16To8(v), static_cast<int>((v * 255 + 32767) / 65535)) << v;
}

namespace {

// Filtered rows of a width x height picture in 8-bit grey: the first `noisy`
// rows random under all five filters, the rest flat (so that they compress
// to almost nothing).
std::string MixedGreyRows(int width, int height, int noisy, unsigned seed) {
    std::mt19937 rng(seed);
    std::string rows;
    for (int y = 0; y < height; ++y) {
        rows += static_cast<char>(y < noisy ? rng() % 5 : 0);
        for (int x = 0; x < width; ++x) rows += static_cast<char>(y < noisy ? rng() : 0x80);
    }
    return rows;
}

// A PNG whose zlib stream (at the given level; 0 writes stored blocks) is
// split into IDAT chunks of `split` bytes.
std::string SplitPng(int width, int height, const std::string& rows, int level, size_t split) {
    uLongf size = compressBound(static_cast<uLong>(rows.size()));
    std::string z(size, '\0');
    compress2(reinterpret_cast<Bytef*>(z.data()), &size, reinterpret_cast<const Bytef*>(rows.data()),
              static_cast<uLong>(rows.size()), level);
    z.resize(size);
    const std::string whole = Png(static_cast<uint32_t>(width), static_cast<uint32_t>(height), 8, 0, rows);
    std::string png = whole.substr(0, 33);
    for (size_t at = 0; at < z.size(); at += split) png += Chunk("IDAT", z.substr(at, split));
    return png + Chunk("IEND", "");
}

}  // namespace

// The fast path reads only the rows and columns of the area, stopping its
// inflating after the last row: the same pixels as libpng, whether the rows
// end inside a stored block or a compressed one, in one IDAT or many, and
// when the compressed data they need is far more than their share (a noisy
// top above flat rows).
TEST(DecodePng, FastPathReadsOnlyTheAreaAsLibpngDoes) {
    struct Form { const char* name; int width, height, noisy, level; size_t split; };
    const Form forms[] = {
        {"stored blocks, one IDAT", 700, 400, 400, 0, 1u << 30},
        {"stored blocks, small IDATs", 700, 400, 400, 0, 1000},
        {"compressed, 32 KB IDATs", 300, 900, 900, 6, 32768},
        {"noisy top, flat rest", 2000, 3000, 200, 9, 8192},
        {"a first IDAT of more than the rows' share", 1000, 1000, 1000, 1, 100000},
    };
    for (const Form& f : forms) {
        const std::string png = SplitPng(f.width, f.height, MixedGreyRows(f.width, f.height, f.noisy, 5), f.level, f.split);
        for (const ReadArea area : {ReadArea{1, 1}, ReadArea{37, 66}, ReadArea{999, 199}, ReadArea{1000, 999}}) {
            const auto fast = DecodePngFast(png, area);
            ASSERT_TRUE(fast.has_value()) << f.name << " " << area.width << " x " << area.height;
            const auto slow = DecodePngLibpng(png, area);
            ASSERT_TRUE(slow.has_value()) << f.name;
            EXPECT_EQ(fast->Width(), slow->Width()) << f.name;
            EXPECT_EQ(fast->Pixels(), slow->Pixels()) << f.name << " " << area.width << " x " << area.height;
            const std::optional<BitImage> bits = DecodePngFastBits(png, area);
            ASSERT_TRUE(bits.has_value()) << f.name;
            ASSERT_EQ(bits->width * bits->height, static_cast<int>(fast->Pixels().size())) << f.name;
            for (size_t i = 0; i < bits->bits.size(); ++i)
                ASSERT_EQ(bits->bits[i], PixelToBit(fast->Pixels()[i])) << f.name << " pixel " << i;
        }
    }
}

namespace {

// CPU seconds (user + system) this process has used so far.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The filtered rows of an all-black 8-bit grey picture, in Adam7 passes when interlaced.
std::string BlackGreyRows(int width, int height, bool interlaced) {
    static const int kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                      {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    std::string rows;
    for (const auto& p : interlaced ? kPasses : std::span(kPasses).first(0)) {
        const int w = (width - p[0] + p[2] - 1) / p[2], h = (height - p[1] + p[3] - 1) / p[3];
        if (w > 0) rows += std::string(static_cast<size_t>(h) * (w + 1), '\0');
    }
    return interlaced ? rows : std::string(static_cast<size_t>(height) * (width + 1), '\0');
}

std::string Deflated(const std::string& raw) {
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string z(size, '\0');
    compress2(reinterpret_cast<Bytef*>(z.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
              static_cast<uLong>(raw.size()), 9);
    z.resize(size);
    return z;
}

}  // namespace

// Ancillary data is walked over, never inflated or kept: 1100 text chunks
// that each inflate to 1 MB cost nothing (they took seconds and gigabytes),
// and more than 16 MB of ancillary chunks in all is refused.
TEST(DecodePng, AncillaryDataIsBoundedInAll) {
    const std::string bomb = Chunk("zTXt", std::string("Comment\0\0", 9) + Deflated(std::string(1 << 20, ' ')));
    for (bool interlaced : {false, true}) {
        std::vector<std::string> chunks(1100, bomb);
        const std::string png = Png(16, 16, 8, 0, BlackGreyRows(16, 16, interlaced), chunks, interlaced ? 1 : 0);
        const double before = CpuSeconds();
        const auto decoded = Decode(png);
        EXPECT_LT(CpuSeconds() - before, 1.0) << "interlaced " << interlaced;
        ASSERT_TRUE(decoded.has_value()) << decoded.error().message;
        EXPECT_EQ(decoded->Pixels(), std::vector<ColorRef>(256, 0));
    }
    const std::string text = Chunk("tEXt", "Comment" + std::string(1, '\0') + std::string(6 << 20, 'x'));
    const auto decoded = Decode(Png(1, 1, 8, 0, Bytes({0, 0}), {text, text, text}));
    ASSERT_FALSE(decoded.has_value());
    EXPECT_EQ(decoded.error().message, "cannot decode the PNG picture (more than 16 MB of ancillary chunks)");
}

// A CRC is checked in every chunk, also in the IDAT chunks past the rows
// that are read, by either path.
TEST(DecodePng, EveryCrcIsCheckedWhateverRowsAreRead) {
    const std::string z = Deflated(BlackGreyRows(4, 300, false));
    std::string png = Png(4, 300, 8, 0, BlackGreyRows(4, 300, false));
    const size_t idat = png.find("IDAT") - 4;
    const size_t half = z.size() / 2;
    png = png.substr(0, idat) + Chunk("IDAT", z.substr(0, half)) + Chunk("IDAT", z.substr(half)) + Chunk("IEND", "");
    const size_t lastCrc = png.rfind("IEND") - 8;
    for (int rows : {1, 300}) {
        ASSERT_TRUE(DecodePicture(png, {4, rows}).has_value());
        std::string bad = png;
        bad[lastCrc] = static_cast<char>(bad[lastCrc] ^ 0x40);
        const auto decoded = DecodePicture(bad, {4, rows});
        ASSERT_FALSE(decoded.has_value()) << rows << " rows";
        EXPECT_EQ(decoded.error().message, "cannot decode the PNG picture (IDAT: CRC error)");
    }
}

namespace {

// A JPEG of a width x height colour gradient, baseline or progressive.
std::string Jpeg(int width, int height, bool progressive) {
    jpeg_compress_struct c{};
    jpeg_error_mgr errors{};
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = static_cast<JDIMENSION>(width);
    c.image_height = static_cast<JDIMENSION>(height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    if (progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(static_cast<size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            row[x * 3] = static_cast<JSAMPLE>(x * 255 / width);
            row[x * 3 + 1] = static_cast<JSAMPLE>(y * 255 / height);
            row[x * 3 + 2] = static_cast<JSAMPLE>((x + y) % 256);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    std::string jpeg(reinterpret_cast<char*>(out), size);
    jpeg_destroy_compress(&c);
    free(out);
    return jpeg;
}

std::string ReasonOf(const Decoded& decoded) {
    return !decoded.has_value() ? decoded.error().message : "";
}

}  // namespace

// What an untrusted JPEG may cost is bounded: a progressive one declaring
// 8000 x 8000 is refused before its coefficients are allocated, and one with
// its last scan repeated past the scan limit is refused; a baseline one is
// read only in the columns and rows the area needs.
TEST(DecodeJpeg, MemoryAndScansAreBounded) {
    std::string huge = Jpeg(64, 64, true);
    const size_t sof = huge.find("\xFF\xC2");
    ASSERT_NE(sof, std::string::npos);
    huge.replace(sof + 5, 4, Bytes({0x1F, 0x40, 0x1F, 0x40}));  // 8000 x 8000
    EXPECT_EQ(ReasonOf(Decode(huge)).rfind("picture too large: a JPEG of 8000 x 8000", 0), 0u) << ReasonOf(Decode(huge));

    const std::string progressive = Jpeg(64, 48, true);
    const size_t lastScan = progressive.rfind("\xFF\xDA");
    std::string repeated = progressive.substr(0, progressive.size() - 2);
    for (int i = 0; i < 120; ++i) repeated += progressive.substr(lastScan, progressive.size() - 2 - lastScan);
    EXPECT_EQ(ReasonOf(Decode(repeated + "\xFF\xD9")), "cannot decode the JPEG picture (more than 100 scans)");

    // 4000 x 16000 baseline: 64 million pixels, read as 24 x 8.
    const double before = CpuSeconds();
    const auto top = DecodePicture(Jpeg(4000, 16, false), {24, 8});
    EXPECT_LT(CpuSeconds() - before, 1.0);
    ASSERT_TRUE(top.has_value()) << ReasonOf(top);
    EXPECT_EQ(top->Width(), 24);
    EXPECT_EQ(top->Height(), 8);
}

// Data that ends early or a scan cut short is an error, not grey; a file
// missing only its EOI marker is read, with the pixels of the whole file.
TEST(DecodeJpeg, CutFilesAreRefusedWhereThePixelsAreNotWhole) {
    for (bool progressive : {false, true}) {
        const std::string whole = Jpeg(64, 48, progressive);
        const auto expected = Decode(whole);
        ASSERT_TRUE(expected.has_value()) << ReasonOf(expected);
        const auto withoutEoi = Decode(whole.substr(0, whole.size() - 2));
        ASSERT_TRUE(withoutEoi.has_value()) << ReasonOf(withoutEoi);
        EXPECT_EQ(withoutEoi->Pixels(), expected->Pixels());
        const std::string cutShort = whole.substr(0, whole.size() - 30);
        EXPECT_EQ(ReasonOf(Decode(cutShort)), "cannot decode the JPEG picture (the data ends early or a scan is cut short)")
            << "progressive " << progressive;
        // A marker in the middle of the first scan's data: a premature end of its segment.
        std::string marked = whole;
        const size_t data = whole.find("\xFF\xDA") + 2 + ((uint8_t(whole[whole.find("\xFF\xDA") + 2]) << 8) | uint8_t(whole[whole.find("\xFF\xDA") + 3]));
        marked.replace(data + 4, 2, "\xFF\xD0");
        EXPECT_NE(ReasonOf(Decode(marked)), "") << "progressive " << progressive;
    }
    // A progressive file that ends between two scans lacks the later scans' bits.
    const std::string progressive = Jpeg(64, 48, true);
    EXPECT_NE(ReasonOf(Decode(progressive.substr(0, progressive.rfind("\xFF\xDA")))), "");
}

namespace {

std::string Le32(uint32_t v) { return Bytes({int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF), int(v >> 24)}); }

// A BMP with an info header of headerSize bytes (40, 52, 56 or 108), its bit
// masks inside the header when it has room for them, else after it.
std::string Bmp(uint32_t headerSize, int width, int height, int bpp, uint32_t compression, const std::vector<uint32_t>& masks,
                const std::vector<uint32_t>& palette, const std::string& pixels) {
    std::string info = Le32(headerSize) + Le32(uint32_t(width)) + Le32(uint32_t(height)) + Bytes({1, 0, bpp, 0}) +
                       Le32(compression) + Le32(uint32_t(pixels.size())) + Le32(2835) + Le32(2835) +
                       Le32(uint32_t(palette.size())) + Le32(0);
    std::string maskBytes;
    for (uint32_t m : masks) maskBytes += Le32(m);
    if (headerSize > 40) info += (maskBytes + std::string(headerSize, '\0')).substr(0, headerSize - 40);
    else info += maskBytes;
    for (uint32_t c : palette) info += Le32(c);
    const uint32_t offset = uint32_t(14 + info.size());
    return "BM" + Le32(offset + uint32_t(pixels.size())) + Le32(0) + Le32(offset) + info + pixels;
}

}  // namespace

// Every BMP form that common tools write: run-length codes (RLE8 and RLE4,
// with runs, literal stretches, line ends and jumps), bit fields of 5-5-5,
// 5-6-5, 1-5-5-5 with alpha and 10-10-10, in 40-, 52- and 56-byte headers.
TEST(DecodeBmp, RunLengthCodesAndBitFields) {
    const std::vector<uint32_t> palette{0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00};  // BGRx: black, white, blue, green
    struct Case { const char* name; std::string bmp; std::vector<ColorRef> pixels; };
    const Case cases[] = {
        // 4 x 2, bottom row first: runs of 3 whites and a black, a line end; a jump, then a run of 2 blues.
        {"RLE8", Bmp(40, 4, 2, 8, 1, {}, palette, Bytes({3, 1, 1, 0, 0, 0, 0, 2, 1, 0, 2, 2, 0, 1})),
         {0x000000, 0xFF0000, 0xFF0000, 0x000000, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0x000000}},
        // RLE4: a run alternating the two nibbles, then a literal of 3 pixels (padded to 2 bytes).
        {"RLE4", Bmp(40, 5, 1, 4, 2, {}, palette, Bytes({2, 0x12, 0, 3, 0x30, 0x10, 0, 1})),
         {0xFFFFFF, 0xFF0000, 0x00FF00, 0x000000, 0xFFFFFF}},
        {"16-bit 5-5-5 by default", Bmp(40, 2, 1, 16, 0, {}, {}, Bytes({0x1F, 0x00, 0x00, 0x7C})), {0xFF0000, 0x0000FF}},
        {"16-bit 5-6-5 bit fields", Bmp(40, 2, 1, 16, 3, {0xF800, 0x07E0, 0x001F}, {}, Bytes({0xE0, 0x07, 0x10, 0x00})),
         {0x00FF00, 0x840000}},
        {"16-bit 1-5-5-5 with alpha, 56-byte header", Bmp(56, 2, 1, 16, 3, {0x7C00, 0x03E0, 0x001F, 0x8000}, {},
                                                        Bytes({0x00, 0x80, 0x00, 0x00})),
         {0x000000, 0xFFFFFF}},
        {"32-bit 10-10-10, 52-byte header", Bmp(52, 1, 1, 32, 3, {0x3FF00000, 0x000FFC00, 0x000003FF}, {}, Le32(0x3FF00200)),
         {0x8000FF}},
        {"32-bit bit fields of 32 bits", Bmp(40, 1, 1, 32, 3, {0xFFFFFFFF, 0, 0}, {}, Le32(0xFFFFFFFF)), {0x0000FF}},
    };
    for (const Case& c : cases) {
        const auto decoded = Decode(c.bmp);
        ASSERT_TRUE(decoded.has_value()) << c.name << ": " << ReasonOf(decoded);
        EXPECT_EQ(decoded->Pixels(), c.pixels) << c.name;
    }
    // Codes that end before the picture does, and an index past the palette.
    EXPECT_EQ(ReasonOf(Decode(Bmp(40, 4, 2, 8, 1, {}, palette, Bytes({3, 1, 0, 0})))),
              "truncated BMP data (the run-length codes end early)");
    EXPECT_EQ(ReasonOf(Decode(Bmp(40, 4, 1, 8, 1, {}, palette, Bytes({3, 9, 0, 1})))),
              "cannot decode the BMP picture (a colour index past the palette)");
}

namespace {

// A GIF of one frame of indices (rows of frameWidth) on a screen, black and white in its table.
std::string Gif(int screenWidth, int screenHeight, int frameWidth, int frameHeight, const std::vector<GifPixelType>& indices) {
    std::string gif;
    int error = 0;
    GifFileType* file = EGifOpen(&gif, [](GifFileType* g, const GifByteType* data, int length) {
        static_cast<std::string*>(g->UserData)->append(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
        return length;
    }, &error);
    GifColorType colours[2] = {{0, 0, 0}, {255, 255, 255}};
    ColorMapObject* map = GifMakeMapObject(2, colours);
    EGifSetGifVersion(file, true);
    EGifPutScreenDesc(file, screenWidth, screenHeight, 1, 0, map);
    EGifPutImageDesc(file, 0, 0, frameWidth, frameHeight, false, nullptr);
    std::vector<GifPixelType> line(indices);
    for (int y = 0; y < frameHeight; ++y) EGifPutLine(file, line.data() + y * frameWidth, frameWidth);
    EGifCloseFile(file, &error);
    GifFreeMapObject(map);
    return gif;
}

}  // namespace

// A frame larger than its screen, or on a screen of 0 x 0, is read whole.
TEST(DecodeGif, FramesOutsideTheScreenAreRead) {
    const std::vector<GifPixelType> frame{0, 1, 1, 0, 1, 0};  // 3 x 2
    for (auto [screenWidth, screenHeight] : {std::pair{3, 2}, std::pair{2, 1}, std::pair{0, 0}}) {
        const auto decoded = Decode(Gif(screenWidth, screenHeight, 3, 2, frame));
        ASSERT_TRUE(decoded.has_value()) << screenWidth << ": " << ReasonOf(decoded);
        EXPECT_EQ(decoded->Width(), 3);
        EXPECT_EQ(decoded->Pixels(),
                  (std::vector<ColorRef>{0, 0xFFFFFF, 0xFFFFFF, 0, 0xFFFFFF, 0}));
    }
}

// A PNG that libpng refuses to write is an error, never an empty "success".
TEST(EncodePng, AFailureIsAnErrorAndASuccessIsAPng) {
    const Result<std::string> refused = EncodeBitsAsPng({}, 0, 1);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message.find("0 x 1"), std::string::npos) << refused.error().message;
    const Result<std::string> written = EncodeBitsAsPng({1, 0}, 2, 1);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->substr(1, 3), "PNG");
}

// The alpha reaches the surface beside the composited colours, from both PNG
// paths alike; an opaque picture keeps none.
TEST(DecodePng, AlphaIsHandedThrough) {
    std::vector<uint8_t> opaque{1, 0, 1};
    const Result<std::string> written = EncodeBitsAsPng({1, 1, 0}, 3, 1, &opaque);
    ASSERT_TRUE(written);
    struct Case { const char* name; std::string png; std::vector<int> alpha; };
    const Case cases[] = {
        {"grey and alpha, written", *written, {255, 0, 255}},
        {"grey key", Png(2, 1, 8, 0, Bytes({0, 44, 45}), {Chunk("tRNS", Bytes({0, 44}))}), {0, 255}},
        {"palette with alpha", Png(2, 1, 8, 3, Bytes({0, 0, 1}), {Chunk("PLTE", Bytes({0, 0, 0, 255, 0, 0})), Chunk("tRNS", Bytes({100}))}),
         {100, 255}},
        {"16-bit grey and alpha", Png(1, 1, 16, 4, Bytes({0, 0x00, 0xC0, 0x80, 0x00})), {128}},
        {"16-bit colour and alpha", Png(2, 1, 16, 6, Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 9, 0, 9, 0, 0xFF, 0xFF})),
         {0, 255}},
        {"opaque", Png(2, 1, 8, 0, Bytes({0, 44, 45})), {}},
    };
    for (const Case& c : cases) {
        auto fast = DecodePngFast(c.png, kCanvas);
        ASSERT_TRUE(fast.has_value()) << c.name;
        const Decoded slow = DecodePngLibpng(c.png, kCanvas);
        ASSERT_TRUE(slow.has_value()) << c.name;
        for (const PixelSurface* surface : {static_cast<const PixelSurface*>(&*fast), &*slow}) {
            EXPECT_EQ(surface->HasAlpha(), !c.alpha.empty()) << c.name;
            for (size_t x = 0; x < c.alpha.size(); ++x)
                EXPECT_EQ(surface->Alpha(static_cast<int>(x), 0), c.alpha[x]) << c.name << " x " << x;
        }
    }
}

namespace {

// An APNG of 8-bit RGBA frames: the first the default image (a frame of
// the whole canvas), each later one at (x, y) with its blend operation.
struct ApngFrame {
    uint32_t x, y, width, height;
    int blend;
    std::string rgba;  // rows of R, G, B, A
    int delayNum = 1, delayDen = 10;
};
std::string Apng(uint32_t width, uint32_t height, const std::vector<ApngFrame>& frames) {
    auto rows = [](const ApngFrame& f) {
        std::string raw;
        for (uint32_t y = 0; y < f.height; ++y) raw += '\0' + f.rgba.substr(y * f.width * 4, f.width * 4);
        return Deflated(raw);
    };
    std::string ihdr = Be32(width) + Be32(height) + Bytes({8, 6, 0, 0, 0});
    std::string png = "\x89PNG\r\n\x1a\n" + Chunk("IHDR", ihdr) + Chunk("acTL", Be32(static_cast<uint32_t>(frames.size())) + Be32(0));
    uint32_t sequence = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        const ApngFrame& f = frames[i];
        png += Chunk("fcTL", Be32(sequence++) + Be32(f.width) + Be32(f.height) + Be32(f.x) + Be32(f.y) +
                                 Bytes({f.delayNum >> 8, f.delayNum & 255, f.delayDen >> 8, f.delayDen & 255, 0, f.blend}));
        png += i == 0 ? Chunk("IDAT", rows(f)) : Chunk("fdAT", Be32(sequence++) + rows(f));
    }
    return png + Chunk("IEND", "");
}

}  // namespace

// OVER with partial alpha is the straight OVER of colours and alphas, seen on
// white: worked out here in floating point from the straight samples.
TEST(DecodeApng, OverMixesPartialAlphaAsStraightOver) {
    struct Pixel { int r, g, b, a; };
    const Pixel below[] = {{0, 0, 0, 128}, {255, 0, 0, 255}, {40, 200, 90, 30}, {0, 0, 0, 0}};
    const Pixel above[] = {{0, 0, 255, 128}, {0, 0, 0, 0}, {250, 10, 60, 200}, {90, 90, 90, 77}};
    std::string first, second;
    for (const Pixel& p : below) first += Bytes({p.r, p.g, p.b, p.a});
    for (const Pixel& p : above) second += Bytes({p.r, p.g, p.b, p.a});
    const std::string apng = Apng(4, 1, {{0, 0, 4, 1, 0, first}, {0, 0, 4, 1, 1, second}});
    const DecodedFrames decoded = DecodeFrames(apng, kCanvas, FrameRange{});
    ASSERT_TRUE(decoded.has_value()) << decoded.error().message;
    const auto& frames = *decoded;
    ASSERT_EQ(frames.size(), 2u);
    for (int x = 0; x < 4; ++x) {
        const Pixel& d = below[x];
        const Pixel& s = above[x];
        const double as = s.a / 255.0, ad = d.a / 255.0, a = as + ad * (1 - as);
        const int cs[] = {s.r, s.g, s.b}, cd[] = {d.r, d.g, d.b};
        for (int c = 0; c < 3; ++c) {
            const double straight = a > 0 ? (cs[c] * as + cd[c] * ad * (1 - as)) / a : 0;
            const double onWhite = straight * a + 255 * (1 - a);
            const int got = static_cast<int>((frames[1].GetPixel(x, 0) >> (8 * c)) & 0xFF);
            EXPECT_NEAR(got, onWhite, 1.0) << "x " << x << " channel " << c;
        }
        EXPECT_NEAR(frames[1].Alpha(x, 0), a * 255, 1.0) << "x " << x;
        // The first frame is its own pixels, as a single PNG of them reads.
        EXPECT_EQ(frames[0].GetPixel(x, 0), CompositeOnWhite(d.r, d.g, d.b, d.a)) << "x " << x;
        EXPECT_EQ(frames[0].Alpha(x, 0), d.a) << "x " << x;
    }
    // Without --frames the default image alone, a single PNG's reading.
    const Decoded still = Decode(apng);
    ASSERT_TRUE(still.has_value());
    EXPECT_EQ(still->Pixels(), frames[0].Pixels());
}

// Each frame's delay as the file gives it, in milliseconds, for the frames kept.
TEST(DecodeFrames, DelaysAsTheFileGivesThem) {
    // A 1 x 1 GIF: frames of 20/100 s, of none given, and without a control block.
    const std::string image = Bytes({0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0});
    auto control = [](int hundredths) { return Bytes({0x21, 0xF9, 4, 0, hundredths & 255, hundredths >> 8, 0, 0}); };
    const std::string gif = "GIF89a" + Bytes({1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255}) + control(20) + image +
                            control(0) + image + image + ";";
    const std::string pixel = Bytes({0, 0, 0, 255});
    const std::string apng = Apng(1, 1, {{0, 0, 1, 1, 0, pixel, 1, 10}, {0, 0, 1, 1, 0, pixel, 3, 0},
                                         {0, 0, 1, 1, 0, pixel, 1, 3}, {0, 0, 1, 1, 0, pixel, 0, 0}});
    struct Case {
        const char* name;
        std::string bytes;
        FrameRange range;
        std::vector<int> delays;
    };
    const Case cases[] = {
        {"GIF", gif, {}, {200, 0, 0}},
        {"GIF from frame 1", gif, {1, 1}, {0}},
        {"APNG: 1/10 s, 3/100 s (denominator 0), 1/3 s, none", apng, {}, {100, 30, 333, 0}},
        {"APNG frames 2-3", apng, {2, 3}, {333, 0}},
        {"several PNM pictures: no delays", "P1 1 1 1 P1 1 1 0", {}, {}},
    };
    for (const Case& c : cases) {
        std::vector<int> delays;
        const DecodedFrames decoded = DecodeFrames(c.bytes, kCanvas, c.range, &delays);
        ASSERT_TRUE(decoded.has_value()) << c.name << ": " << decoded.error().message;
        EXPECT_EQ(delays, c.delays) << c.name;
    }
}

// The header's size, read before anything is decoded, decides the converter's
// heap: a wrong reading costs time, not output, so only the forms matter.
TEST(DeclaredPixels, ReadsEachHeaderForm) {
    const std::string bmpInfo = Bytes({'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0,
                                       0xE8, 3, 0, 0, 0x18, 0xFC, 0xFF, 0xFF});  // 1000 x -1000: top-down
    const std::string bmpCore = Bytes({'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 26, 0, 0, 0, 12, 0, 0, 0, 0, 2, 0x2C, 1});
    const struct {
        const char* name;
        std::string head;
        uint64_t pixels;
    } cases[] = {
        {"PNG", Png(70000, 3, 1, 0, ""), 210000},
        {"PNG cut in its header", Png(70000, 3, 1, 0, "").substr(0, 23), 0},
        {"GIF", std::string("GIF89a") + Bytes({0x10, 0x27, 0x20, 0x03}), 8000000},
        {"BMP, top-down", bmpInfo, 1000000},
        {"BMP, core header", bmpCore, 512 * 300},
        {"PBM: not read", "P4 4000 4000\n", 0},
        {"nothing", "", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(DeclaredPixels(c.head), c.pixels) << c.name;
}

// A large picture's heap grows in huge pages only where they are 2 MB: on a
// kernel of 16 KB or 64 KB pages (a Raspberry Pi 5's) they are 32 or 512 MB.
TEST(LargeHeap, HugePagesOnlyWhereTheyAre2MB) {
    const struct {
        const char* name;
        size_t page, huge, used;
    } cases[] = {
        {"4 KB pages, 2 MB huge pages", 4096, 2u << 20, 2u << 20},
        {"16 KB pages, 32 MB huge pages", 16384, 32u << 20, 0},
        {"64 KB pages, 512 MB huge pages", 65536, 512u << 20, 0},
        {"no transparent huge pages", 4096, 0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(HeapHugePage(c.page, c.huge), c.used) << c.name;
}
