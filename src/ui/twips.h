#pragma once
#include <QRect>

namespace bitloom {

// The windows are designed in twips; 15 twips make one pixel at 96 dpi.
inline QRect Twips(int left, int top, int width, int height) {
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

}  // namespace bitloom
