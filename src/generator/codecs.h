#pragma once
// Compressed forms that the targets' own code decodes: the Game Boy Advance
// BIOS's LZ77 (type 0x10, LZ77UnCompVram/Wram) and run-length (type 0x30,
// RLUnCompVram/Wram) streams, and LZ4 blocks. Each encoder is written from the
// format's description; each decoder reads one stream and reports where it
// ended, so that streams can follow one another.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace bitloom {

enum class Codec { GbaLz77, GbaRle, Lz4Block };

// GBA streams: a 4-byte header (type, then the decoded size in 24 bits,
// little-endian), the items, zero bytes up to a multiple of 4. LZ77 copies
// reach back at least 2 bytes, as the VRAM decoder (16-bit writes) needs.
// Sizes of 16 MB and more do not fit the header: nothing is encoded then.
// LZ4: one block of sequences, the last 5 bytes literals.
std::vector<uint8_t> Compress(Codec codec, const std::vector<uint8_t>& input);

// Decodes one stream from stream at pos until out holds size bytes (GBA: the
// header's size must be size); pos moves past it (GBA: past its padding).
// False when the stream is damaged, ends early or decodes to another size.
bool DecompressAt(Codec codec, const std::vector<uint8_t>& stream, size_t& pos, size_t size, std::vector<uint8_t>& out);

}  // namespace bitloom
