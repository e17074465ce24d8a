/* LVGL 9's font types, written from its documentation (lv_font.h,
   lv_font_fmt_txt.h, with LV_FONT_FMT_TXT_LARGE 0): what a font in the
   built-in format is made of. */
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#define LVGL_VERSION_MAJOR 9
#define LVGL_VERSION_MINOR 2
typedef struct _lv_font_t lv_font_t;
typedef struct _lv_draw_buf_t lv_draw_buf_t;
typedef struct {
    const lv_font_t * resolved_font;
    uint16_t adv_w;
    uint16_t box_w;
    uint16_t box_h;
    int16_t ofs_x;
    int16_t ofs_y;
    uint16_t stride;
    uint8_t format;
    uint8_t is_placeholder : 1;
    union {
        uint32_t index;
        const void * src;
    } gid;
    const void * req_raw_bitmap;
} lv_font_glyph_dsc_t;
typedef enum { LV_FONT_SUBPX_NONE, LV_FONT_SUBPX_HOR, LV_FONT_SUBPX_VER, LV_FONT_SUBPX_BOTH } lv_font_subpx_t;
struct _lv_font_t {
    bool (*get_glyph_dsc)(const lv_font_t *, lv_font_glyph_dsc_t *, uint32_t letter, uint32_t letter_next);
    const void * (*get_glyph_bitmap)(lv_font_glyph_dsc_t *, lv_draw_buf_t *);
    void (*release_glyph)(const lv_font_t *, lv_font_glyph_dsc_t *);
    int32_t line_height;            /* the line's height in pixels */
    int32_t base_line;              /* the baseline measured from the line's bottom */
    uint8_t subpx : 2;
    uint8_t kerning : 1;
    int8_t underline_position;
    int8_t underline_thickness;
    const void * dsc;               /* the format's own data */
    const lv_font_t * fallback;
    void * user_data;
};
#define LV_FONT_DECLARE(font_name) extern const lv_font_t font_name;

typedef struct {
    uint32_t bitmap_index : 20;     /* start of the glyph's bitmap in glyph_bitmap */
    uint32_t adv_w : 12;            /* advance in sixteenths of a pixel */
    uint8_t box_w;
    uint8_t box_h;
    int8_t ofs_x;                   /* box's left from the pen position */
    int8_t ofs_y;                   /* box's bottom above the baseline */
} lv_font_fmt_txt_glyph_dsc_t;
typedef enum {
    LV_FONT_FMT_TXT_CMAP_FORMAT0_FULL,
    LV_FONT_FMT_TXT_CMAP_SPARSE_FULL,
    LV_FONT_FMT_TXT_CMAP_FORMAT0_TINY,
    LV_FONT_FMT_TXT_CMAP_SPARSE_TINY,
} lv_font_fmt_txt_cmap_type_t;
typedef struct {
    uint32_t range_start;
    uint16_t range_length;
    uint16_t glyph_id_start;
    const uint16_t * unicode_list;  /* sorted offsets from range_start */
    const void * glyph_id_ofs_list;
    uint16_t list_length;
    lv_font_fmt_txt_cmap_type_t type;
} lv_font_fmt_txt_cmap_t;
typedef struct {
    const uint8_t * glyph_bitmap;
    const lv_font_fmt_txt_glyph_dsc_t * glyph_dsc;
    const lv_font_fmt_txt_cmap_t * cmaps;
    const void * kern_dsc;
    uint16_t kern_scale;
    uint16_t cmap_num : 9;
    uint16_t bpp : 4;
    uint16_t kern_classes : 1;
    uint16_t bitmap_format : 2;
    uint8_t stride;                 /* 0: rows packed continuously */
} lv_font_fmt_txt_dsc_t;
bool lv_font_get_glyph_dsc_fmt_txt(const lv_font_t * font, lv_font_glyph_dsc_t * dsc_out, uint32_t unicode_letter,
                                   uint32_t unicode_letter_next);
const void * lv_font_get_bitmap_fmt_txt(lv_font_glyph_dsc_t * g_dsc, lv_draw_buf_t * draw_buf);
