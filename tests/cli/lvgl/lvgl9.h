/* LVGL 9's image descriptor, written from its documentation
   (lv_image_dsc.h, lv_color.h): the header's bit fields and magic. */
#include <stdint.h>
/* The value a version 9 descriptor's magic field must hold; the walker prints "bad descriptor" and
   stops at another one. */
#define LV_IMAGE_HEADER_MAGIC (0x19)
typedef enum {
    LV_COLOR_FORMAT_UNKNOWN = 0,
    LV_COLOR_FORMAT_RAW = 0x01, LV_COLOR_FORMAT_RAW_ALPHA = 0x02,
    LV_COLOR_FORMAT_L8 = 0x06,
    LV_COLOR_FORMAT_I1 = 0x07, LV_COLOR_FORMAT_I2 = 0x08, LV_COLOR_FORMAT_I4 = 0x09, LV_COLOR_FORMAT_I8 = 0x0A,
    LV_COLOR_FORMAT_A8 = 0x0E,
    LV_COLOR_FORMAT_A1 = 0x0B, LV_COLOR_FORMAT_A2 = 0x0C, LV_COLOR_FORMAT_A4 = 0x0D,
} lv_color_format_t;
typedef struct {
    uint32_t magic : 8;
    uint32_t cf : 8;
    uint32_t flags : 16;
    uint32_t w : 16;
    uint32_t h : 16;
    /* Bytes from one row to the next, read by the walker instead of being worked out from w: 12
       one-bit pixels need at least 2. */
    uint32_t stride : 16;
    uint32_t reserved_2 : 16;
} lv_image_header_t;
typedef struct {
    lv_image_header_t header;
    /* Counts the palette with the rows: an I1 image of stride 2 and height 10 has 8 + 20 = 28. */
    uint32_t data_size;
    const uint8_t * data;
    const void * reserved;
} lv_image_dsc_t;
typedef struct _lv_obj_t lv_obj_t;
lv_obj_t * lv_screen_active(void);
lv_obj_t * lv_image_create(lv_obj_t * parent);
void lv_image_set_src(lv_obj_t * obj, const void * src);
