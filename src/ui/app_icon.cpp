#include "app_icon.h"

#include <QImage>
#include <QPixmap>

namespace bitloom {
namespace {

// A woven "B" on a loom: warp threads down, the letter in the weft.
const char* const kPattern[16] = {
    "################",
    "#..............#",
    "#.#.#.#.#.#.#..#",
    "#.#########....#",
    "#.###....###...#",
    "#.###....###...#",
    "#.###....###...#",
    "#.#########....#",
    "#.###.....###..#",
    "#.###......###.#",
    "#.###......###.#",
    "#.###.....###..#",
    "#.##########...#",
    "#..#.#.#.#.#.#.#",
    "#..............#",
    "################",
};

}  // namespace

QImage AppIconImage(int size) {
    QImage image(16, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixel(x, y, kPattern[y][x] == '#' ? qRgb(0, 0, 128) : qRgb(255, 255, 255));
    return image.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QPixmap AppIconPixmap(int size) { return QPixmap::fromImage(AppIconImage(size)); }

QIcon AppIcon() {
    QIcon icon;
    icon.addPixmap(AppIconPixmap(16));
    icon.addPixmap(AppIconPixmap(32));
    return icon;
}

}  // namespace bitloom
