#include "image_import.h"

#include <QFile>
#include <QImageReader>
#include <QUrl>

#include <algorithm>
#include <variant>

#include "frames.h"
#include "image_file.h"
#include "picture_import.h"

namespace bitloom {

namespace {

constexpr ReadArea kWindowArea{kCanvasWidth, kCanvasHeight};

// The decoded bytes of the first format of the table that mime offers;
// nullopt when it offers none, or bytes in no format of the table.
std::optional<Decoded> DecodeOfferedBytes(const QMimeData* mime) {
    if (!mime) return std::nullopt;
    for (const PictureFormat& format : PictureFormats()) {
        const QString type = QString::fromLatin1(format.mimeType.data(), qsizetype(format.mimeType.size()));
        if (!mime->hasFormat(type)) continue;
        const QByteArray bytes = mime->data(type);
        if (static_cast<size_t>(bytes.size()) > kMaxInputBytes) return Decoded("the picture holds more than 240 MB");
        const std::string_view view(bytes.constData(), static_cast<size_t>(bytes.size()));
        if (!LooksLikePicture(view.substr(0, 16))) return std::nullopt;
        return DecodePicture(view, kWindowArea);
    }
    return std::nullopt;
}

// The file at path through the table when its first bytes are of a format
// there; nullopt when they are not (or it cannot be opened).
std::optional<Decoded> DecodeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    if (static_cast<size_t>(file.size()) > kMaxInputBytes) return Decoded("the file holds more than 240 MB");
    const QByteArray head = file.peek(16);
    if (!LooksLikePicture(std::string_view(head.constData(), static_cast<size_t>(head.size())))) return std::nullopt;
    const QByteArray bytes = file.readAll();
    return DecodePicture(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), kWindowArea);
}

std::optional<PixelSurface> PictureOf(Decoded decoded) {
    if (auto* surface = std::get_if<PixelSurface>(&decoded)) return std::move(*surface);
    return std::nullopt;
}

std::string ReasonOf(const std::optional<Decoded>& decoded) {
    if (const auto* reason = decoded ? std::get_if<std::string>(&*decoded) : nullptr) return *reason;
    return {};
}

// The frames of picture bytes in a format that holds several; empty for one.
std::vector<PixelSurface> FramesOf(std::string_view bytes) {
    const PictureFormat* format = FormatOf(bytes.substr(0, 16));
    if (!format || (format->name != "GIF" && format->name != "PBM/PGM/PPM")) return {};
    DecodedFrames decoded = DecodeFrames(bytes, kWindowArea, FrameRange{});
    auto* frames = std::get_if<std::vector<PixelSurface>>(&decoded);
    if (!frames || frames->size() < 2) return {};
    return std::move(*frames);
}

}  // namespace

std::vector<PixelSurface> OfferedFrames(const QMimeData* mime) {
    if (!mime) return {};
    // The same offer the picture came from: the first format's bytes, else the first readable file.
    if (mime->hasImage())
        for (const PictureFormat& format : PictureFormats()) {
            const QString type = QString::fromLatin1(format.mimeType.data(), qsizetype(format.mimeType.size()));
            if (!mime->hasFormat(type)) continue;
            const QByteArray bytes = mime->data(type);
            if (static_cast<size_t>(bytes.size()) > kMaxInputBytes) return {};
            return FramesOf(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
        }
    for (const QUrl& url : mime->urls()) {
        if (!url.isLocalFile()) continue;
        QFile file(url.toLocalFile());
        if (!file.open(QIODevice::ReadOnly) || static_cast<size_t>(file.size()) > kMaxInputBytes) continue;
        const QByteArray bytes = file.readAll();
        const std::string_view view(bytes.constData(), static_cast<size_t>(bytes.size()));
        if (!LooksLikePicture(view.substr(0, 16))) continue;
        return FramesOf(view);
    }
    return {};
}

std::optional<PixelSurface> ImageToSurface(const QImage& image) {
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) return std::nullopt;
    const int width = std::min(image.width(), kCanvasWidth);
    const int height = std::min(image.height(), kCanvasHeight);
    const QImage argb = (width == image.width() && height == image.height() ? image : image.copy(0, 0, width, height))
                            .convertToFormat(QImage::Format_ARGB32);
    if (argb.isNull()) return std::nullopt;
    PixelSurface surface(width, height, kBufferBackColour);
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb p = line[x];
            surface.SetPixelV(x, y, CompositeOnWhite(qRed(p), qGreen(p), qBlue(p), qAlpha(p)));
            // The alpha stays beside the colours, as the decoders keep it, for the mask.
            if (qAlpha(p) < 255) surface.NoteAlpha(x, y, static_cast<uint8_t>(qAlpha(p)));
        }
    }
    return surface;
}

std::optional<PixelSurface> PastedPicture(const QMimeData* mime) {
    if (!mime || !mime->hasImage()) return std::nullopt;
    if (std::optional<Decoded> decoded = DecodeOfferedBytes(mime)) return PictureOf(std::move(*decoded));
    return ImageToSurface(qvariant_cast<QImage>(mime->imageData()));
}

std::optional<PixelSurface> DroppedPicture(const QMimeData* mime) {
    if (!mime) return std::nullopt;
    if (mime->hasImage()) {
        // Offered bytes that are refused end the drop; an unreadable Qt image tries the files.
        if (std::optional<Decoded> decoded = DecodeOfferedBytes(mime)) return PictureOf(std::move(*decoded));
        if (auto surface = ImageToSurface(qvariant_cast<QImage>(mime->imageData()))) return surface;
    }
    for (const QUrl& url : mime->urls()) {
        if (!url.isLocalFile()) continue;
        const QString path = url.toLocalFile();
        if (std::optional<Decoded> decoded = DecodeFile(path)) {
            if (auto surface = PictureOf(std::move(*decoded))) return surface;
            continue;
        }
        QImageReader reader(path);
        if (auto surface = ImageToSurface(reader.read())) return surface;
    }
    return std::nullopt;
}

std::string RefusedPictureBytes(const QMimeData* mime) { return ReasonOf(DecodeOfferedBytes(mime)); }

std::string RefusedPictureFile(const QString& path) { return ReasonOf(DecodeFile(path)); }

}  // namespace bitloom
