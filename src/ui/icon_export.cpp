// Writes the program's icon as PNG files for the desktop icon theme.
// Usage: bitloom-icon-export DIR  (writes DIR/NxN/apps/bitloom.png)
#include <QDir>
#include <QImage>
#include <cstdio>

#include "app_icon.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bitloom-icon-export DIR\n");
        return 2;
    }
    for (int size : {16, 32, 48, 64, 128, 256}) {
        const QString folder = QString("%1/%2x%2/apps").arg(argv[1]).arg(size);
        if (!QDir().mkpath(folder) || !bitloom::AppIconImage(size).save(folder + "/bitloom.png")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
