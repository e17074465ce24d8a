#include "image_import.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QUrl>

#include <algorithm>
#include <variant>

#include "frames.h"
#include "image_file.h"
#include "mapped_file.h"
#include "one_line.h"
#include "picture_import.h"

namespace bitloom {

namespace {

constexpr ReadArea kWindowArea{kCanvasWidth, kCanvasHeight};

// Picture bytes decoded once: a format that can hold several pictures
// through its frame reader, the first frame being the picture as the single
// reader gives it; where the frames cannot be read (a limit of theirs, damage
// past the first), the single reader decides, its picture or its reason.
// An APNG's picture is its default image, which may be no frame of its
// animation: it is read alone, and the frames beside it.
OfferedPicture DecodeOnce(std::string_view bytes) {
    const PictureFormat* format = FormatOf(bytes.substr(0, 16));
    if (format && format->name == "PNG" && IsAnimatedPng(bytes)) {
        Decoded decoded = DecodePicture(bytes, kWindowArea);
        if (!decoded) return {std::nullopt, {}, decoded.error().message, {}};
        OfferedPicture offered{std::move(*decoded), {}, {}, {}};
        std::vector<int> delays;
        DecodedFrames frames = DecodeFrames(bytes, kWindowArea, FrameRange{}, &delays);
        if (frames && frames->size() >= 2) {
            offered.frames = std::move(*frames);
            offered.delays = std::move(delays);
        }
        return offered;
    }
    if (format && (format->name == "GIF" || format->name == "PBM/PGM/PPM")) {
        std::vector<int> delays;
        DecodedFrames decoded = DecodeFrames(bytes, kWindowArea, FrameRange{}, &delays);
        std::vector<PixelSurface>* frames = decoded ? &*decoded : nullptr;
        if (frames && !frames->empty()) {
            OfferedPicture offered{frames->front(), {}, {}, {}};
            if (frames->size() >= 2) {
                offered.frames = std::move(*frames);
                offered.delays = std::move(delays);
            }
            return offered;
        }
    }
    Decoded decoded = DecodePicture(bytes, kWindowArea);
    if (!decoded) return {std::nullopt, {}, decoded.error().message, {}};
    return {std::move(*decoded), {}, {}, {}};
}

// The bytes of the first format of the table that mime offers, decoded;
// nullopt when it offers none, or bytes in no format of the table.
std::optional<OfferedPicture> DecodeOfferedBytes(const QMimeData* mime) {
    if (!mime) return std::nullopt;
    for (const PictureFormat& format : PictureFormats()) {
        const QString type = QString::fromLatin1(format.mimeType.data(), qsizetype(format.mimeType.size()));
        if (!mime->hasFormat(type)) continue;
        const QByteArray bytes = mime->data(type);
        if (static_cast<size_t>(bytes.size()) > kMaxInputBytes)
            return OfferedPicture{std::nullopt, {}, "the picture holds more than 240 MB", {}};
        const std::string_view view(bytes.constData(), static_cast<size_t>(bytes.size()));
        if (!LooksLikePicture(view.substr(0, 16))) return std::nullopt;
        return DecodeOnce(view);
    }
    return std::nullopt;
}

// The file at path, mapped so that only what its decoder reads is read in:
// through the table when its first bytes are of a format there, else
// through Qt (formats outside the table), within the same input bound. The
// refusal says why in one line (it cannot be opened, is no regular file, is
// too large, empty, no picture, damaged, or changed while it was read).
OfferedPicture DecodeFile(const QString& path) {
    MappedFile file;
    if (const Result<Done> opened = file.Open(QFile::encodeName(path).toStdString()); !opened)
        return {std::nullopt, {}, OneLine(opened.error().message), {}};
    const std::string_view bytes = file.View();
    if (bytes.empty()) return {std::nullopt, {}, "empty file", {}};
    if (LooksLikePicture(bytes.substr(0, 16))) {
        OfferedPicture offered = DecodeOnce(bytes);
        if (const Result<Done> released = file.Release(); !released)
            return {std::nullopt, {}, released.error().message, {}};
        return offered;
    }
    (void)file.Release();
    QImageReader reader(path);
    if (auto surface = ImageToSurface(reader.read())) return {std::move(surface), {}, {}, {}};
    return {std::nullopt, {}, UnknownFormatMessage(), {}};
}

// The local files among mime's URLs.
QStringList LocalFiles(const QMimeData* mime) {
    QStringList paths;
    if (mime)
        for (const QUrl& url : mime->urls())
            if (url.isLocalFile()) paths << url.toLocalFile();
    return paths;
}

// The first of the files that gives a picture; else the first one's
// refusal, after its name.
OfferedPicture FirstFilePicture(const QStringList& paths) {
    std::string refusal;
    for (const QString& path : paths) {
        OfferedPicture decoded = DecodeFile(path);
        if (decoded.picture) return decoded;
        if (refusal.empty()) refusal = OneLine(QFileInfo(path).fileName().toStdString()) + ": " + decoded.refusal;
    }
    return {std::nullopt, {}, std::move(refusal), {}};
}

}  // namespace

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

OfferedPicture PastedPicture(const QMimeData* mime) {
    if (!mime) return {};
    if (!mime->hasImage()) return FirstFilePicture(LocalFiles(mime));  // a file copied in a file manager
    if (std::optional<OfferedPicture> decoded = DecodeOfferedBytes(mime)) return std::move(*decoded);
    return {ImageToSurface(qvariant_cast<QImage>(mime->imageData())), {}, {}, {}};
}

OfferedPicture DroppedPicture(const QMimeData* mime) {
    if (!mime) return {};
    if (mime->hasImage()) {
        // Offered bytes that are refused end the drop; an unreadable Qt image tries the files.
        if (std::optional<OfferedPicture> decoded = DecodeOfferedBytes(mime)) return std::move(*decoded);
        if (auto surface = ImageToSurface(qvariant_cast<QImage>(mime->imageData()))) return {std::move(surface), {}, {}, {}};
    }
    return FirstFilePicture(LocalFiles(mime));
}

OfferedPicture FilePicture(const QString& path) { return DecodeFile(path); }

bool OffersFiles(const QMimeData* mime) { return !LocalFiles(mime).isEmpty(); }

std::string RefusedPictureBytes(const QMimeData* mime) {
    const std::optional<OfferedPicture> decoded = DecodeOfferedBytes(mime);
    return decoded ? decoded->refusal : std::string();
}

}  // namespace bitloom
