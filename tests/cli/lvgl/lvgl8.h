/* LVGL 8's image descriptor, written from its documentation (lv_img_buf.h):
   the colour formats in their order and the header's bit fields. */
#include <stdint.h>
enum {
    LV_IMG_CF_UNKNOWN = 0, LV_IMG_CF_RAW, LV_IMG_CF_RAW_ALPHA, LV_IMG_CF_RAW_CHROMA_KEYED,
    LV_IMG_CF_TRUE_COLOR, LV_IMG_CF_TRUE_COLOR_ALPHA, LV_IMG_CF_TRUE_COLOR_CHROMA_KEYED,
    LV_IMG_CF_INDEXED_1BIT, LV_IMG_CF_INDEXED_2BIT, LV_IMG_CF_INDEXED_4BIT, LV_IMG_CF_INDEXED_8BIT,
    LV_IMG_CF_ALPHA_1BIT, LV_IMG_CF_ALPHA_2BIT, LV_IMG_CF_ALPHA_4BIT, LV_IMG_CF_ALPHA_8BIT,
};
typedef uint8_t lv_img_cf_t;
typedef struct {
    uint32_t cf : 5;
    uint32_t always_zero : 3;
    uint32_t reserved : 2;
    uint32_t w : 11;
    uint32_t h : 11;
} lv_img_header_t;
typedef struct {
    lv_img_header_t header;
    uint32_t data_size;
    const uint8_t * data;
} lv_img_dsc_t;
typedef struct _lv_obj_t lv_obj_t;
lv_obj_t * lv_scr_act(void);
lv_obj_t * lv_img_create(lv_obj_t * parent);
void lv_img_set_src(lv_obj_t * obj, const void * src);
