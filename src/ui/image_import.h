#pragma once
#include <QImage>
#include <QMimeData>
#include <QString>
#include <optional>
#include <string>

#include "pixel_surface.h"

namespace bitloom {

// The part of a picture that can ever reach the canvas (at most 1000 x 999,
// from the top-left), as COLORREF pixels with transparency composited onto
// white. nullopt for a null or empty image.
std::optional<PixelSurface> ImageToSurface(const QImage& image);

// The window's pictures pass the converter's limits before Qt decodes them:
// why the picture file bytes that mime offers (or the file at path) may not
// be imported (too large, corrupt, cut short), or empty when they may or are
// in a format the checks do not know.
std::string RefusedPictureBytes(const QMimeData* mime);
std::string RefusedPictureFile(const QString& path);

}  // namespace bitloom
