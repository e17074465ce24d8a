/*
 * Paints the session's canvas in a small tool window. RepaintNow marks the cached image stale and
 * paintEvent copies the canvas into it before drawing, so a hidden window does no copying until it
 * is shown.
 */
#include "frm_sprite.h"

#include <QPainter>

namespace bitloom {

namespace {
constexpr int kClientWidth = 240;
constexpr int kClientHeight = 128;
}  // namespace

frmSprite::frmSprite(const PixelSurface& canvas, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      canvas_(canvas),
      image_(kClientWidth, kClientHeight, QImage::Format_RGB32) {
    setObjectName("frmSprite");
    setWindowTitle("Preview");
    setFixedSize(kClientWidth, kClientHeight);
    // The image covers the whole client area, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_ShowWithoutActivating);
}

void frmSprite::UpdateImage() {
    for (int y = 0; y < kClientHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
        for (int x = 0; x < kClientWidth; ++x) {
            const ColorRef c = canvas_.GetPixel(x, y);
            // A ColorRef keeps red in its low byte: 0x0000FF becomes qRgb(255, 0, 0).
            line[x] = qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
        }
    }
}

void frmSprite::RepaintNow() {
    imageStale_ = true;
    if (isVisible()) repaint();
}

void frmSprite::paintEvent(QPaintEvent*) {
    if (imageStale_) {
        UpdateImage();
        imageStale_ = false;
    }
    QPainter painter(this);
    painter.drawImage(0, 0, image_);
}

}  // namespace bitloom
