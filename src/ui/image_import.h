#pragma once
// The window's picture intake: what a paste or a drop offers, decoded once.
// File bytes of a format in the table of formats go through that format's
// decoder, within the limits every input keeps (so the window and the
// converter read them alike by construction); a picture offered only as
// Qt's image (or in a format outside the table) comes through Qt.
#include <QImage>
#include <QMimeData>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "pixel_surface.h"

namespace bitloom {

// The part of a picture that can ever reach the canvas (at most 1000 x 999,
// from the top-left), as COLORREF pixels with transparency composited onto
// white. nullopt for a null or empty image.
std::optional<PixelSurface> ImageToSurface(const QImage& image);

// What a paste or a drop offers: the picture (nullopt when none is offered,
// or the one offered cannot be read or breaks a limit) and, for an
// animation (GIF or PBM/PGM/PPM bytes of several pictures), its frames, each
// composed as a viewer shows it, the first being the picture. Picture bytes
// are decoded once for both; an APNG's picture is its default image (which
// may be no frame), read apart from its frames.
struct OfferedPicture {
    std::optional<PixelSurface> picture;
    std::vector<PixelSurface> frames;  // empty for a still picture, or frames that cannot be read
    std::string refusal;               // why offered picture bytes or files are refused, or empty
    std::vector<int> delays;           // beside frames: each one's delay in milliseconds, 0 where none is given
};

// A paste: the picture the clipboard's mime offers.
OfferedPicture PastedPicture(const QMimeData* mime);

// A drop: the picture offered as a paste's, else the first local file
// among the URLs that can be read; none: the first file's name and why it
// is refused. A paste offering no picture but files reads them alike.
OfferedPicture DroppedPicture(const QMimeData* mime);

// Whether mime offers local files.
bool OffersFiles(const QMimeData* mime);

// A picture file opened by name: read as a dropped one is (mapped, only as
// far as its decoder reads), with the reason when it is refused.
OfferedPicture FilePicture(const QString& path);

// Why the picture file bytes that mime offers are refused (too large,
// corrupt, cut short), or empty when they are read or are in no format of
// the table.
std::string RefusedPictureBytes(const QMimeData* mime);

}  // namespace bitloom
