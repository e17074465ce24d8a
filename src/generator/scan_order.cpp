#include "scan_order.h"

namespace bitloom {

std::vector<uint8_t> UnpackBits(const ByteString& data, int paddedWidth, int height, ByteOrder order) {
    const size_t bytesPerRow = static_cast<size_t>(paddedWidth / 8);
    if (paddedWidth <= 0 || height <= 0 || paddedWidth % 8 != 0 || data.size() != bytesPerRow * static_cast<size_t>(height))
        return {};
    std::vector<uint8_t> bits(static_cast<size_t>(paddedWidth) * height);
    for (size_t strip = 0; strip < bytesPerRow; ++strip)
        for (int y = 0; y < height; ++y) {
            const uint8_t byte = order == ByteOrder::Horizontal ? data[y * bytesPerRow + strip]
                                                                : data[strip * height + y];
            for (int i = 0; i < 8; ++i)
                bits[static_cast<size_t>(y) * paddedWidth + strip * 8 + i] = (byte >> (7 - i)) & 1;
        }
    return bits;
}

}  // namespace bitloom
