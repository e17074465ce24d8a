#pragma once
#include <QImage>
#include <QWidget>

#include "pixel_surface.h"

namespace bitloom {

// The preview window: a fixed 240 x 128 tool window that paints itself from
// the session's canvas. The canvas is larger than the window (the largest
// padded sprite) and belongs to the session, so it outlives a closed window.
class frmSprite : public QWidget {
    Q_OBJECT
public:
    frmSprite(const PixelSurface& canvas, QWidget* parent = nullptr);

    const PixelSurface& Canvas() const { return canvas_; }
    // Repaints the visible part from the canvas at once.
    void RepaintNow();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void UpdateImage();

    const PixelSurface& canvas_;
    QImage image_;
    // The canvas changed since the image was drawn from it: the next paint
    // draws it again (the window's first paint comes after it is shown).
    bool imageStale_ = true;
};

}  // namespace bitloom
