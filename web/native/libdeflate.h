#pragma once
// The part of libdeflate's interface the PNG reader uses, for the page's
// build, which has no libdeflate: zlib streams inflated by inflate.cpp (ours)
// with the same results, and the PNG CRC.
#include <cstddef>
#include <cstdint>

enum libdeflate_result {
    LIBDEFLATE_SUCCESS = 0,
    LIBDEFLATE_BAD_DATA = 1,
    LIBDEFLATE_SHORT_OUTPUT = 2,
    LIBDEFLATE_INSUFFICIENT_SPACE = 3,
};

struct libdeflate_decompressor;

libdeflate_decompressor* libdeflate_alloc_decompressor();
void libdeflate_free_decompressor(libdeflate_decompressor* decompressor);

// Inflates one zlib stream (header, deflate data, Adler-32 checked) into out;
// bytes after the stream are ignored. With actualOut, the stream may fill
// less than outAvail (its size goes there); without, it must fill it exactly.
// INSUFFICIENT_SPACE when the data would pass outAvail (out then holds what
// came before), BAD_DATA for anything malformed or cut short.
libdeflate_result libdeflate_zlib_decompress(libdeflate_decompressor* decompressor, const void* in, size_t inBytes,
                                             void* out, size_t outAvail, size_t* actualOut);

uint32_t libdeflate_crc32(uint32_t crc, const void* buffer, size_t length);
