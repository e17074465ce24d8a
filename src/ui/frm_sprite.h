#pragma once
#include <QImage>
#include <QWidget>

#include "picture.h"

namespace bitloom {

// The preview window: a fixed 240 x 128 tool window that paints itself from
// its canvas. The canvas is larger than the window (the largest padded sprite)
// and outlives a closed window: closing only hides it.
class frmSprite : public QWidget {
    Q_OBJECT
public:
    explicit frmSprite(QWidget* parent = nullptr);

    PixelSurface& Canvas() { return canvas_; }
    const PixelSurface& Canvas() const { return canvas_; }
    // Repaints the visible part from the canvas at once.
    void RepaintNow();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void UpdateImage();

    PixelSurface canvas_;
    QImage image_;
};

}  // namespace bitloom
