/* Draws an LVGL 1-bit image from its descriptor alone, as LVGL reads one:
   rows of stride bytes, bit 7 the leftmost pixel; A1 1 is opaque (#), I1
   a palette of two 32-bit colours (blue, green, red, alpha) before the
   bits, the pixel the dark one (#) where its colour is. Compiled with
   -include of the descriptors' header and of the converter's C file,
   -DIMAGE=name_dsc and -DV9 for LVGL 9. */
#include <stdio.h>
#ifdef V9
#define DSC lv_image_dsc_t
#define STRIDE(d) ((unsigned)(d)->header.stride)
#define IS_INDEXED(d) ((d)->header.cf == LV_COLOR_FORMAT_I1)
#define IS_ALPHA(d) ((d)->header.cf == LV_COLOR_FORMAT_A1)
#define OK_HEADER(d) ((d)->header.magic == LV_IMAGE_HEADER_MAGIC)
#else
#define DSC lv_img_dsc_t
#define STRIDE(d) (((unsigned)(d)->header.w + 7) / 8)
#define IS_INDEXED(d) ((d)->header.cf == LV_IMG_CF_INDEXED_1BIT)
#define IS_ALPHA(d) ((d)->header.cf == LV_IMG_CF_ALPHA_1BIT)
#define OK_HEADER(d) ((d)->header.always_zero == 0)
#endif
int main(void) {
    const DSC *d = &IMAGE;
    const unsigned w = d->header.w, h = d->header.h, stride = STRIDE(d);
    const unsigned palette = IS_INDEXED(d) ? 8 : 0;
    if (!OK_HEADER(d) || !(IS_INDEXED(d) || IS_ALPHA(d)) || d->data_size != palette + stride * h) {
        fprintf(stderr, "bad descriptor\n");
        return 1;
    }
    const uint8_t *bits = d->data + palette;
    for (unsigned y = 0; y < h; ++y) {
        for (unsigned x = 0; x < w; ++x) {
            const unsigned bit = (bits[y * stride + x / 8] >> (7 - x % 8)) & 1;
            int dark = bit;
            if (palette) {
                const uint8_t *c = d->data + 4 * bit;
                dark = c[0] + c[1] + c[2] < 383 && c[3] == 0xFF;
            }
            putchar(dark ? '#' : '.');
        }
        putchar('\n');
    }
    return 0;
}
