#pragma once
// Where a picture arriving in pieces ends, so that standard input is read no
// further than the picture: PNG to IEND, JPEG to EOI, GIF to its trailer, BMP
// to its declared size, PNM to its last sample. It only reads the bytes it is
// given; a stream it cannot follow is read to its end.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "decoder.h"
#include "image_file.h"

namespace bitloom {

// One stream's scanner: each call resumes the walk where the last one stopped.
class PictureEnd {
public:
    // bytes: everything read so far. The picture's length once bytes hold it
    // whole, else 0.
    size_t Find(std::string_view bytes) {
        if (done_) return 0;
        if (format_ == Format::Unknown && !Start(bytes)) return 0;
        switch (format_) {
            case Format::Png: return Png(bytes);
            case Format::Jpeg: return Jpeg(bytes);
            case Format::Gif: return Gif(bytes);
            case Format::Bmp: return Bmp(bytes);
            case Format::Pnm: return Pnm(bytes);
            case Format::Unknown: break;
        }
        return 0;
    }

private:
    enum class Format { Unknown, Png, Jpeg, Gif, Bmp, Pnm };

    static uint32_t Be32(std::string_view b, size_t at) {
        return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) << 24 |
               static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16 |
               static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8 | static_cast<unsigned char>(b[at + 3]);
    }
    static uint32_t Le(std::string_view b, size_t at, int count) {
        uint32_t value = 0;
        for (int i = count - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(b[at + i]);
        return value;
    }
    size_t GiveUp() {
        done_ = true;
        return 0;
    }
    // The end, once the bytes reach it.
    static size_t At(std::string_view bytes, size_t end) { return bytes.size() >= end ? end : 0; }

    bool Start(std::string_view b) {
        if (b.size() < 8) return false;
        // The format table's signatures say which walk the stream takes.
        const PictureFormat* format = FormatOf(b);
        const std::string_view name = format ? format->name : std::string_view();
        if (name == "PNG") {
            format_ = Format::Png;
            pos_ = 8;
        } else if (name == "JPEG") {
            format_ = Format::Jpeg;
            pos_ = 2;
        } else if (name == "GIF") {
            format_ = Format::Gif;
        } else if (name == "BMP") {
            format_ = Format::Bmp;
        } else if (name == "PBM/PGM/PPM") {
            format_ = Format::Pnm;
            pos_ = 2;
        } else {
            done_ = true;
            return false;
        }
        return true;
    }

    // Chunks: length, type, data, CRC; IEND is the last.
    size_t Png(std::string_view b) {
        while (pos_ + 8 <= b.size()) {
            const uint32_t length = Be32(b, pos_);
            if (length > 0x7FFFFFFFu) return GiveUp();
            const size_t end = pos_ + 12 + length;
            if (b.substr(pos_ + 4, 4) == "IEND") return At(b, end);
            pos_ = end;
        }
        return 0;
    }

    // Segments with a length, standalone markers, and entropy-coded data after
    // each SOS, in which 0xFF is followed by 0 or a restart marker.
    size_t Jpeg(std::string_view b) {
        while (pos_ < b.size()) {
            if (inScan_) {
                const void* ff = std::memchr(b.data() + pos_, 0xFF, b.size() - pos_);
                if (!ff) {
                    pos_ = b.size();
                    return 0;
                }
                pos_ = static_cast<size_t>(static_cast<const char*>(ff) - b.data());
                if (pos_ + 1 >= b.size()) return 0;
                const auto next = static_cast<unsigned char>(b[pos_ + 1]);
                if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
                    pos_ += 2;
                    continue;
                }
                if (next == 0xFF) {
                    ++pos_;
                    continue;
                }
                inScan_ = false;
            }
            if (static_cast<unsigned char>(b[pos_]) != 0xFF) return GiveUp();
            if (pos_ + 1 >= b.size()) return 0;
            const auto marker = static_cast<unsigned char>(b[pos_ + 1]);
            if (marker == 0xFF) {  // fill
                ++pos_;
                continue;
            }
            if (marker == 0xD9) return pos_ + 2;
            if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
                pos_ += 2;
                continue;
            }
            if (pos_ + 4 > b.size()) return 0;
            const size_t length = static_cast<size_t>(static_cast<unsigned char>(b[pos_ + 2])) << 8 |
                                  static_cast<unsigned char>(b[pos_ + 3]);
            if (length < 2) return GiveUp();
            pos_ += 2 + length;
            if (marker == 0xDA) inScan_ = true;
        }
        return 0;
    }

    // Header, screen, colour table, then extensions and images (each data in
    // sub-blocks ended by an empty one) up to the trailer.
    size_t Gif(std::string_view b) {
        if (pos_ == 0) {
            if (b.size() < 13) return 0;
            const auto flags = static_cast<unsigned char>(b[10]);
            pos_ = 13 + ((flags & 0x80) ? 3u << ((flags & 7) + 1) : 0);
        }
        while (pos_ < b.size()) {
            if (inBlocks_) {
                const auto size = static_cast<unsigned char>(b[pos_]);
                pos_ += 1 + size;
                if (size == 0) inBlocks_ = false;
                continue;
            }
            const auto kind = static_cast<unsigned char>(b[pos_]);
            if (kind == 0x3B) return pos_ + 1;
            if (kind == 0x21) {
                pos_ += 2;  // introducer and label
            } else if (kind == 0x2C) {
                if (pos_ + 10 > b.size()) return 0;
                const auto flags = static_cast<unsigned char>(b[pos_ + 9]);
                pos_ += 10 + ((flags & 0x80) ? 3u << ((flags & 7) + 1) : 0) + 1;  // descriptor, table, code size
            } else {
                return GiveUp();
            }
            inBlocks_ = true;
        }
        return 0;
    }

    // The largest of the file size the header declares, where its pixels end,
    // and where the header, its masks and its palette end (which a damaged
    // file may put past its pixels).
    size_t Bmp(std::string_view b) {
        if (b.size() < 18 || b.size() < (Le(b, 14, 4) == 12 ? 26u : 54u)) return 0;
        const uint64_t declared = Le(b, 2, 4), dataOffset = Le(b, 10, 4), headerSize = Le(b, 14, 4);
        uint64_t pixelEnd = dataOffset, tableEnd = 14 + headerSize;
        if (headerSize == 12) {
            const uint64_t width = Le(b, 18, 2), height = Le(b, 20, 2), bits = Le(b, 24, 2);
            pixelEnd += (width * bits + 31) / 32 * 4 * height;
            if (bits <= 8) tableEnd += 3 * (uint64_t{1} << bits);
        } else if (headerSize >= 40) {
            const auto width = static_cast<int32_t>(Le(b, 18, 4)), height = static_cast<int32_t>(Le(b, 22, 4));
            const uint64_t bits = Le(b, 28, 2), compression = Le(b, 30, 4), imageSize = Le(b, 34, 4);
            const uint64_t w = static_cast<uint64_t>(std::abs(static_cast<int64_t>(width)));
            const uint64_t h = static_cast<uint64_t>(std::abs(static_cast<int64_t>(height)));
            const bool uncompressed = compression == 0 || compression == 3 || compression == 6;
            const uint64_t rowBytes = (w * bits + 31) / 32 * 4, most = uint64_t{1} << 40;
            if (compression == 1 || compression == 2) {
                // The decoder follows the codes, whatever size the header gives them.
                if (dataOffset > kMaxInputBytes) return GiveUp();
                const size_t codesEnd = RleCodesEnd(b, static_cast<size_t>(dataOffset), compression == 1, h);
                if (codesEnd == 0) return 0;
                pixelEnd = codesEnd;
            } else {
                pixelEnd += !uncompressed ? imageSize : h != 0 && rowBytes > most / h ? most : rowBytes * h;
            }
            if (compression == 3) tableEnd = std::max<uint64_t>(tableEnd, 14 + 40 + (headerSize >= 56 ? 16 : 12));
            if (bits <= 8) {
                const uint64_t colours = Le(b, 46, 4);
                tableEnd += 4 * (colours == 0 || colours > (uint64_t{1} << bits) ? uint64_t{1} << bits : colours);
            }
        } else {
            return GiveUp();
        }
        const uint64_t end = std::max({declared, pixelEnd, tableEnd});
        // Read on: the input limit refuses too much, the decoder too little.
        if (end > kMaxInputBytes) return GiveUp();
        return At(b, static_cast<size_t>(end));
    }

    // Where RLE8 or RLE4 codes from start end: at the end-of-picture code or
    // once the rows are done, as the decoder reads them; 0 until bytes hold it.
    size_t RleCodesEnd(std::string_view b, size_t start, bool rle8, uint64_t height) {
        if (rleAt_ == 0) rleAt_ = start;
        while (rleRow_ < height) {
            if (rleAt_ + 2 > b.size()) return 0;
            const auto count = static_cast<unsigned char>(b[rleAt_]), value = static_cast<unsigned char>(b[rleAt_ + 1]);
            size_t step = 2;
            if (count == 0 && value == 0) {
                ++rleRow_;
            } else if (count == 0 && value == 1) {
                return rleAt_ + 2;
            } else if (count == 0 && value == 2) {
                if (rleAt_ + 4 > b.size()) return 0;
                rleRow_ += static_cast<unsigned char>(b[rleAt_ + 3]);
                step = 4;
            } else if (count == 0) {
                const size_t literalBytes = rle8 ? value : (value + 1u) / 2;
                if (rleAt_ + 2 + literalBytes > b.size()) return 0;
                step = 2 + literalBytes + (literalBytes & 1);
            }
            rleAt_ += step;
        }
        return rleAt_;
    }

    // The header's numbers, one blank (or a comment) after the last, then the
    // raster: a known size for the raw forms, numbers counted for the plain ones.
    size_t Pnm(std::string_view b) {
        const char kind = b[1];
        if (inRaster_) return Raster(b, kind);
        const int headerNumbers = (kind == '1' || kind == '4') ? 2 : 3;
        while (pos_ < b.size()) {
            const char c = b[pos_];
            if (inComment_) {
                if (c == '\n' || c == '\r') inComment_ = false;
                ++pos_;
                if (!inComment_ && afterHeader_) return RasterStart(b, kind);
                continue;
            }
            const bool digit = c >= '0' && c <= '9';
            if (numbers_ < headerNumbers) {
                if (digit) {
                    value_ = value_ * 10 + (c - '0');
                    if (value_ > (1LL << 40)) return GiveUp();
                    inNumber_ = true;
                    ++pos_;
                    continue;
                }
                if (inNumber_) {
                    header_[numbers_++] = value_;
                    value_ = 0;
                    inNumber_ = false;
                    if (numbers_ == headerNumbers) {
                        afterHeader_ = true;
                        if (c == '#') {
                            inComment_ = true;
                            ++pos_;
                            continue;
                        }
                        ++pos_;  // the one blank before the raster
                        return RasterStart(b, kind);
                    }
                }
                if (c == '#') {
                    inComment_ = true;
                } else if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') {
                    return GiveUp();
                }
                ++pos_;
                continue;
            }
        }
        return 0;
    }
    size_t RasterStart(std::string_view b, char kind) {
        inRaster_ = true;
        const long long width = header_[0], height = header_[1];
        const long long sampleBytes = (kind == '4' || kind == '1' || header_[2] <= 255) ? 1 : 2;
        const long long channels = (kind == '3' || kind == '6') ? 3 : 1;
        if (kind >= '4') {
            const long long rowBytes = kind == '4' ? (width + 7) / 8 : width * channels * sampleBytes;
            if (height > 0 && rowBytes > static_cast<long long>(kMaxInputBytes) / height) return GiveUp();
            rasterEnd_ = pos_ + static_cast<size_t>(rowBytes * height);
            return At(b, rasterEnd_);
        }
        if (height > 0 && width > static_cast<long long>(kMaxInputBytes) / height) return GiveUp();
        samplesLeft_ = width * height * channels;
        return Raster(b, kind);
    }
    size_t Raster(std::string_view b, char kind) {
        if (kind >= '4') return At(b, rasterEnd_);
        while (pos_ < b.size()) {
            const char c = b[pos_];
            if (inComment_) {
                inComment_ = c != '\n' && c != '\r';
            } else if (c >= '0' && c <= '9') {
                if (kind == '1') {
                    if (--samplesLeft_ <= 0) return pos_ + 1;  // a PBM sample is one digit
                } else {
                    inNumber_ = true;
                }
            } else {
                if (inNumber_ && --samplesLeft_ <= 0) return pos_;
                inNumber_ = false;
                if (c == '#') inComment_ = true;
            }
            ++pos_;
        }
        return 0;
    }

    Format format_ = Format::Unknown;
    bool done_ = false;
    size_t pos_ = 0;
    bool inScan_ = false;      // JPEG
    bool inBlocks_ = false;    // GIF
    size_t rleAt_ = 0;         // BMP run-length codes
    uint64_t rleRow_ = 0;
    bool inComment_ = false, inNumber_ = false, afterHeader_ = false, inRaster_ = false;  // PNM
    int numbers_ = 0;
    long long value_ = 0, header_[3] = {0, 0, 255}, samplesLeft_ = 0;
    size_t rasterEnd_ = 0;
};

}  // namespace bitloom
