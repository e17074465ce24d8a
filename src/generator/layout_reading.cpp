// Bytes read back under a target's layout, as its library draws them.
#include "target_choice.h"

#include <algorithm>

#include "target_layout.h"

namespace bitloom {

namespace {

// Where a target's layout puts each pixel's bit of each of its parts: its
// planes (one, or the two of colours or grey levels), then its mask. With
// shifted copies, the first copy of each cell (the sprite drawn at x = 0).
class LayoutReader {
public:
    LayoutReader(const ByteString& data, int width, int height, const TargetEntry& target)
        : data_(data), l_(target.layout), height_(height), bottomUp_(target.rowsBottomUp),
          paper_(target.oneIsWhite ? 0xFF : 0x00) {
        cw_ = l_.Cells() ? l_.cellWidth : width;
        ch_ = l_.Cells() ? l_.cellHeight : height;
        valid_ = width > 0 && height > 0 && width % cw_ == 0 && height % ch_ == 0;
        if (!valid_) return;
        copies_ = static_cast<size_t>(std::max(1, l_.preshift));
        const int copyWidth = cw_ + static_cast<int>(copies_) - 1;
        copyWidth_ = static_cast<size_t>(copyWidth);
        packed_ = PackedSize(copyWidth, ch_, l_.byteOrder);
        row_ = static_cast<size_t>(std::max(1, CellRowLength(l_.byteOrder, copyWidth, ch_)));
        planes_ = static_cast<size_t>(PlaneCount(target.planes));
        byRow_ = PlanesByRow(target.planes);
        maskApart_ = l_.mask && l_.maskInterleave == MaskInterleave::None;
        const size_t content = (planes_ + (l_.mask && !maskApart_ ? 1 : 0)) * packed_;
        const size_t align = static_cast<size_t>(std::max(1, l_.align));
        stride_ = (content + align - 1) / align * align;
        maskStride_ = (packed_ + align - 1) / align * align;
        header_ = l_.sizeHeader ? 2 : 0;
        columns_ = width / cw_;
        cellCount_ = static_cast<size_t>(columns_) * static_cast<size_t>(height / ch_) * copies_;
        rowBytes_ = static_cast<size_t>((copyWidth + 7) / 8);
    }
    bool Valid() const { return valid_; }
    size_t Planes() const { return planes_; }

    // The bit of part 0 (the sprite, or the low or black plane), part 1 (the
    // other plane) and, after the planes, the mask.
    uint8_t Bit(int x, int y, size_t part) const {
        if (bottomUp_) y = height_ - 1 - y;
        const int cx = x % cw_, cy = y % ch_;
        const size_t cell =
            (static_cast<size_t>(y / ch_) * static_cast<size_t>(columns_) + static_cast<size_t>(x / cw_)) * copies_;
        size_t byte = 0;
        int bit = 0;  // the pixel's place among its byte's eight
        switch (l_.byteOrder) {
            case ByteOrder::Horizontal: byte = static_cast<size_t>(cy) * rowBytes_ + static_cast<size_t>(cx / 8); bit = cx % 8; break;
            case ByteOrder::Vertical: byte = static_cast<size_t>(cx / 8) * static_cast<size_t>(ch_) + static_cast<size_t>(cy); bit = cx % 8; break;
            case ByteOrder::Page: byte = static_cast<size_t>(cy / 8) * copyWidth_ + static_cast<size_t>(cx); bit = cy % 8; break;
            case ByteOrder::AppleHires: byte = static_cast<size_t>(cy) * ((copyWidth_ + 6) / 7) + static_cast<size_t>(cx / 7); bit = cx % 7; break;
            case ByteOrder::ZxScreen:
                if (cx >= kZxScreenWidth || cy >= kZxScreenHeight) return 0;
                byte = ZxAddressOf(cx, cy);
                bit = cx % 8;
                break;
        }
        size_t at = header_ + cell * stride_;
        const bool isMask = part == planes_;
        const size_t parts = planes_ + 1;  // the parts a byte or row interleave takes in turn
        if (isMask && maskApart_) at = header_ + cellCount_ * stride_ + cell * maskStride_ + byte;  // its own array, after the cells
        else if (l_.mask && l_.maskInterleave == MaskInterleave::Byte) at += parts * byte + part;
        else if (l_.mask && l_.maskInterleave == MaskInterleave::Row) at += (byte / row_) * parts * row_ + part * row_ + byte % row_;
        else if (byRow_ && !isMask) at += (byte / row_) * planes_ * row_ + part * row_ + byte % row_;
        else at += part * packed_ + byte;  // whole planes, then (after each cell) the mask
        // Bytes the data lacks (a plane of colour, say) show the paper, not ink.
        const uint8_t value = at < data_.size() ? data_[at] : isMask ? 0 : paper_;
        const int place = l_.byteOrder == ByteOrder::AppleHires ? SevenBitOf(bit, l_.bitOrder)
                          : l_.bitOrder == BitOrder::MsbFirst ? 7 - bit : bit;
        const uint8_t mask = static_cast<uint8_t>(1 << place);
        return (value & mask) ? 1 : 0;
    }

private:
    const ByteString& data_;
    const LayoutOptions& l_;
    int height_ = 0;
    bool bottomUp_ = false;
    uint8_t paper_ = 0;
    int cw_ = 1, ch_ = 1, columns_ = 1;
    bool valid_ = false, byRow_ = false, maskApart_ = false;
    size_t packed_ = 0, row_ = 1, stride_ = 0, maskStride_ = 0, header_ = 0, cellCount_ = 0, rowBytes_ = 1;
    size_t planes_ = 1, copies_ = 1, copyWidth_ = 1;
};

// Each out pixel read from the sprite's pixel nearest to it, so a small picture of a large sprite costs only its own pixels.
template <class Read>
void ForEachOutPixel(int width, int height, int outWidth, int outHeight, Read&& read) {
    for (int oy = 0; oy < outHeight; ++oy) {
        const int y = static_cast<int>(static_cast<long long>(oy) * height / outHeight);
        for (int ox = 0; ox < outWidth; ++ox)
            read(ox, oy, static_cast<int>(static_cast<long long>(ox) * width / outWidth), y);
    }
}

}  // namespace

bool ReadsAtSize(int width, int height, const TargetEntry& target) {
    const ByteString none;
    return LayoutReader(none, width, height, target).Valid();
}

BitImage ReadUnderLayout(const ByteString& data, int width, int height, const TargetEntry& target, int outWidth,
                         int outHeight) {
    if (outWidth <= 0 || outHeight <= 0) outWidth = width, outHeight = height;
    BitImage image(outWidth, outHeight);
    const LayoutReader reader(data, width, height, target);
    if (!reader.Valid()) return image;
    const uint8_t light = target.oneIsWhite ? 1 : 0;
    ForEachOutPixel(width, height, outWidth, outHeight, [&](int ox, int oy, int x, int y) {
        image.Set(ox, oy, static_cast<uint8_t>(reader.Bit(x, y, 0) ^ light));
    });
    return image;
}

TargetEntry ChosenEntry(const TargetChoice& choice) {
    TargetEntry entry = Targets()[static_cast<size_t>(choice.target)];
    entry.name = ChoiceTitle(choice);
    ResolvedOptions options;
    entry.layout = EffectiveTarget(choice, options).layout;
    entry.planes = choice.planes;
    return entry;
}

std::vector<Shade> ReadShadesUnderLayout(const ByteString& data, int width, int height, const TargetEntry& target,
                                         int outWidth, int outHeight) {
    if (outWidth <= 0 || outHeight <= 0) outWidth = width, outHeight = height;
    std::vector<Shade> shades(static_cast<size_t>(std::max(0, outWidth)) * std::max(0, outHeight), Shade::White);
    const LayoutReader reader(data, width, height, target);
    if (!reader.Valid()) return shades;
    const uint8_t light = target.oneIsWhite ? 1 : 0;
    const PlaneMode planes = target.planes;
    ForEachOutPixel(width, height, outWidth, outHeight, [&](int ox, int oy, int x, int y) {
        const uint8_t a = reader.Bit(x, y, 0) ^ light;
        Shade shade = a ? Shade::Black : Shade::White;
        if (planes == PlaneMode::Grey4 || planes == PlaneMode::Gb2bpp) {
            static constexpr Shade kLevels[] = {Shade::White, Shade::LightGrey, Shade::DarkGrey, Shade::Black};
            shade = kLevels[a | ((reader.Bit(x, y, 1) ^ light) << 1)];
        } else if (planes != PlaneMode::None) {
            if (!a && (reader.Bit(x, y, 1) ^ light)) shade = planes == PlaneMode::BlackRed ? Shade::Red : Shade::Yellow;
        }
        // The mask comes after the planes, and hides whatever they show.
        if (target.layout.mask && reader.Bit(x, y, reader.Planes()) == (target.layout.maskOneTransparent ? 1 : 0))
            shade = Shade::Clear;
        shades[static_cast<size_t>(oy) * outWidth + ox] = shade;
    });
    return shades;
}

}  // namespace bitloom
