#pragma once
#include <QIcon>

namespace bitloom {

// The program's own two-colour icon, drawn at 16 x 16 and 32 x 32 pixels.
QIcon AppIcon();
QPixmap AppIconPixmap(int size);
// The same picture as an image, for writing icon files (needs no display).
QImage AppIconImage(int size);

}  // namespace bitloom
