/* The floor for bitloom-convert's default output: only the work no converter
 * can skip (map the file, inflate, unfilter, threshold, pack, format the
 * listing, write), for non-interlaced 8- or 16-bit grey, grey + alpha, RGB or
 * RGBA PNGs at least as large as the sprite. No CRC checks, no limits, no
 * options: a yardstick, not a tool. Its output is byte for byte the
 * converter's `--size WxH PICTURE` (compare_converters.sh checks it).
 * Usage: floor_convert WIDTH HEIGHT PICTURE.png */
#include <fcntl.h>
#include <libdeflate.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

static uint32_t be32(const unsigned char* p) {
    return ((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | p[3];
}

static int fail(const char* why) {
    fprintf(stderr, "floor_convert: %s\n", why);
    return 1;
}

static inline int paeth(int a, int b, int c) {
    const int pa = abs(b - c), pb = abs(a - c), pc = abs(a + b - 2 * c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

/* Every buffer comes from one arena in 2 MB pages, as the converter's heap
 * does: a few faults instead of thousands. */
static unsigned char* arena;
static size_t arenaUsed;
static void* take(size_t bytes) {
    void* p = arena + arenaUsed;
    arenaUsed += (bytes + 63) & ~(size_t)63;
    return p;
}

static inline int level16(const unsigned char* p) { return (int)((((unsigned)p[0] << 8 | p[1]) * 255 + 32895) >> 16); }
static inline int over(int c, int alpha) { return (c * alpha + 255 * (255 - alpha) + 127) / 255; }

int main(int argc, char** argv) {
    if (argc != 4) return fail("usage: floor_convert WIDTH HEIGHT PICTURE.png");
    const size_t w = (size_t)atoi(argv[1]), h = (size_t)atoi(argv[2]);
    const int fd = open(argv[3], O_RDONLY);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || st.st_size < 33) return fail("cannot read the picture");
    const size_t size = (size_t)st.st_size;
    const unsigned char* png = mmap(NULL, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (png == MAP_FAILED) return fail("cannot map the picture");
    const uint32_t width = be32(png + 16), height = be32(png + 20);
    const int depth = png[24], colour = png[25];
    const int channels = colour == 0 ? 1 : colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 0;
    if (!channels || (depth != 8 && depth != 16) || png[28] || w == 0 || h == 0 || w > width || h > height)
        return fail("not a picture this floor reads");

    const size_t arenaBytes = (size_t)1 << 30;
    arena = mmap(NULL, arenaBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (arena == MAP_FAILED) return fail("no memory");
    arena = (unsigned char*)(((uintptr_t)arena + (2u << 20) - 1) & ~(uintptr_t)((2u << 20) - 1));
    madvise(arena, arenaBytes - (2u << 20), MADV_HUGEPAGE);

    /* The IDAT chunks gathered into one block. */
    size_t zBytes = 0;
    for (size_t pos = 8; pos + 12 <= size; pos += 12 + be32(png + pos))
        if (!memcmp(png + pos + 4, "IDAT", 4)) zBytes += be32(png + pos);
    unsigned char* z = take(zBytes);
    size_t at = 0;
    for (size_t pos = 8; pos + 12 <= size; pos += 12 + be32(png + pos))
        if (!memcmp(png + pos + 4, "IDAT", 4)) {
            memcpy(z + at, png + pos + 8, be32(png + pos));
            at += be32(png + pos);
        }

    /* The rows read, inflated (room for more; running out of it is fine). */
    const size_t bpp = (size_t)channels * depth / 8, rowBytes = width * bpp, line = rowBytes + 1;
    const size_t room = line * h + (1u << 17);
    unsigned char* raw = take(room);
    struct libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    size_t produced = 0;
    const enum libdeflate_result r = libdeflate_zlib_decompress(d, z, zBytes, raw, room, &produced);
    if (r != LIBDEFLATE_INSUFFICIENT_SPACE && !(r == LIBDEFLATE_SUCCESS && produced >= line * h))
        return fail("bad compressed data");

    /* Unfilter the columns read, threshold, pack eight pixels to a byte. */
    const size_t used = w * bpp, rowOut = (w + 7) / 8;
    unsigned char* bits = take(h * rowOut); /* fresh pages: zero */
    for (size_t y = 0; y < h; ++y) {
        unsigned char* row = raw + y * line + 1;
        const unsigned char* up = y ? row - line : NULL;
        switch (row[-1]) {
            case 0: break;
            case 1: for (size_t i = bpp; i < used; ++i) row[i] += row[i - bpp]; break;
            case 2: if (up) for (size_t i = 0; i < used; ++i) row[i] += up[i]; break;
            case 3:
                for (size_t i = 0; i < used; ++i)
                    row[i] += ((i >= bpp ? row[i - bpp] : 0) + (up ? up[i] : 0)) >> 1;
                break;
            case 4:
                for (size_t i = 0; i < used; ++i)
                    row[i] += paeth(i >= bpp ? row[i - bpp] : 0, up ? up[i] : 0, up && i >= bpp ? up[i - bpp] : 0);
                break;
            default: return fail("bad filter");
        }
        unsigned char* out = bits + y * rowOut;
        for (size_t x = 0; x < w; ++x) {
            const unsigned char* p = row + x * bpp;
            int sum;
            if (depth == 8 && channels == 3) {
                sum = p[0] + p[1] + p[2];
            } else if (depth == 16 && channels == 3) {
                sum = level16(p) + level16(p + 2) + level16(p + 4);
            } else if (channels <= 2) {
                const int grey = depth == 8 ? p[0] : level16(p);
                const int alpha = channels == 1 ? 255 : depth == 8 ? p[1] : level16(p + 2);
                sum = 3 * (alpha == 255 ? grey : over(grey, alpha));
            } else {
                const int step = depth / 8;
                int c[4];
                for (int k = 0; k < 4; ++k) c[k] = step == 2 ? level16(p + 2 * k) : p[k];
                sum = c[3] == 255 ? c[0] + c[1] + c[2] : over(c[0], c[3]) + over(c[1], c[3]) + over(c[2], c[3]);
            }
            out[x / 8] |= (unsigned char)((sum < 383) << (7 - x % 8));
        }
    }

    /* The default listing: "\t.db\t", up to 12 values "%01010101" a line, CR LF. */
    char text[256][9];
    for (int b = 0; b < 256; ++b) {
        text[b][0] = '%';
        for (int i = 0; i < 8; ++i) text[b][1 + i] = (char)('0' + ((b >> (7 - i)) & 1));
    }
    const size_t lines = h * ((rowOut + 11) / 12);
    char* listing = take(h * rowOut * 10 + lines * 7);
    char* o = listing;
    for (size_t y = 0; y < h; ++y)
        for (size_t i = 0; i < rowOut; ++i) {
            if (i % 12 == 0) memcpy(o, "\t.db\t", 5), o += 5;
            memcpy(o, text[bits[y * rowOut + i]], 9);
            o += 9;
            if (i % 12 == 11 || i + 1 == rowOut) *o++ = '\r', *o++ = '\n';
            else *o++ = ',';
        }
    for (const char* p = listing; p < o;) {
        const ssize_t n = write(1, p, (size_t)(o - p));
        if (n <= 0) return fail("cannot write");
        p += n;
    }
    return 0;
}
