/* Draws frame FRAME of SPRITE (an Arduboy plus-mask array) over a
   checkerboard, as the Arduboy library documents its reading: width and
   height first, then per frame the 8-pixel-high rows of columns left to
   right, each column as an image byte and then its mask byte, bit 0 on top;
   a 1 mask bit sets the pixel to the image bit, a 0 leaves it. Prints the
   screen, '#' for a lit pixel. */
#include <stdio.h>
#include "sprite.h"

#define SCREEN_W 24
#define SCREEN_H 24
#define AT_X 3
#define AT_Y 2

int main(void) {
    unsigned char screen[SCREEN_H][SCREEN_W];
    const unsigned char *data = SPRITE;
    const int w = data[0], h = data[1];
    const int bands = (h + 7) / 8;
    const unsigned char *frame = data + 2 + (long)FRAME * w * bands * 2;
    for (int y = 0; y < SCREEN_H; ++y)
        for (int x = 0; x < SCREEN_W; ++x) screen[y][x] = (x + y) & 1;
    for (int band = 0; band < bands; ++band)
        for (int x = 0; x < w; ++x) {
            const unsigned char image = frame[(band * w + x) * 2], mask = frame[(band * w + x) * 2 + 1];
            for (int bit = 0; bit < 8; ++bit) {
                const int sx = AT_X + x, sy = AT_Y + band * 8 + bit;
                if (sx < SCREEN_W && sy < SCREEN_H && ((mask >> bit) & 1)) screen[sy][sx] = (image >> bit) & 1;
            }
        }
    for (int y = 0; y < SCREEN_H; ++y) {
        for (int x = 0; x < SCREEN_W; ++x) putchar(screen[y][x] ? '#' : '.');
        putchar('\n');
    }
    return 0;
}
