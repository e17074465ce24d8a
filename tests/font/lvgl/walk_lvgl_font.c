/* Draws every glyph of a font in LVGL's built-in format, found through its
   character maps as LVGL's documentation describes them, and prints what each
   draws (see font_dump.cpp for the form); then the string given in TEXT,
   glyph after glyph from one pen position, as rows of the line.
   Build: gcc -I DIR_WITH_lvgl.h -DFONT_FILE='"f.c"' -DFONT=name walk_lvgl_font.c */
#include FONT_FILE

#include <stdio.h>

#include "walk_print.h"

/* Only their addresses are taken; LVGL itself is not linked. */
bool lv_font_get_glyph_dsc_fmt_txt(const lv_font_t *font, lv_font_glyph_dsc_t *dsc_out, uint32_t unicode_letter,
                                   uint32_t unicode_letter_next) {
    (void)font, (void)dsc_out, (void)unicode_letter, (void)unicode_letter_next;
    return false;
}
#if LVGL_VERSION_MAJOR == 8
const uint8_t *lv_font_get_bitmap_fmt_txt(const lv_font_t *font, uint32_t letter) {
    (void)font, (void)letter;
    return NULL;
}
#else
const void *lv_font_get_bitmap_fmt_txt(lv_font_glyph_dsc_t *g_dsc, lv_draw_buf_t *draw_buf) {
    (void)g_dsc, (void)draw_buf;
    return NULL;
}
#endif

/* The glyph id of a character, 0 when the font lacks it. */
static unsigned GlyphId(const lv_font_fmt_txt_dsc_t *dsc, uint32_t letter) {
    for (unsigned i = 0; i < dsc->cmap_num; ++i) {
        const lv_font_fmt_txt_cmap_t *map = &dsc->cmaps[i];
        const uint32_t rcp = letter - map->range_start;
        if (letter < map->range_start || rcp >= map->range_length) continue;
        switch (map->type) {
            case LV_FONT_FMT_TXT_CMAP_FORMAT0_TINY: return map->glyph_id_start + rcp;
            case LV_FONT_FMT_TXT_CMAP_SPARSE_TINY:
                for (unsigned k = 0; k < map->list_length; ++k)
                    if (map->unicode_list[k] == rcp) return map->glyph_id_start + k;
                break;
            default: printf("unexpected map type %d\n", (int)map->type); break;
        }
    }
    return 0;
}

/* Plots the glyph with its pen position at (x, 0) on the baseline; its advance. */
static int Draw(const lv_font_fmt_txt_dsc_t *dsc, unsigned id, int x) {
    const lv_font_fmt_txt_glyph_dsc_t *g = &dsc->glyph_dsc[id];
    const uint8_t *bits = dsc->glyph_bitmap + g->bitmap_index;
    unsigned bit = 0;
    for (int y = 0; y < g->box_h; ++y)
        for (int col = 0; col < g->box_w; ++col, ++bit)
            if (bits[bit / 8] & (0x80 >> (bit % 8))) Plot(x + g->ofs_x + col, y - g->ofs_y - g->box_h);
    return (int)(g->adv_w / 16);
}

int main(void) {
    const lv_font_t *font = &FONT;
    const lv_font_fmt_txt_dsc_t *dsc = (const lv_font_fmt_txt_dsc_t *)font->dsc;
    if (dsc->bpp != 1 || dsc->bitmap_format != 0) return 1;
    for (uint32_t c = 0; c < 0x10000; ++c) {
        const unsigned id = GlyphId(dsc, c);
        if (!id) continue;
        Clear();
        const int advance = Draw(dsc, id, 0);
        if (dsc->glyph_dsc[id].adv_w % 16) return 1;
        Print(c, advance);
    }
#ifdef TEXT
    static const uint32_t text[] = {TEXT};
    Clear();
    int x = -SPAN / 2 + 1;
    for (size_t i = 0; i < sizeof text / sizeof text[0]; ++i) x += Draw(dsc, GlyphId(dsc, text[i]), x);
    printf("text line %d base %d\n", (int)font->line_height, (int)font->base_line);
    for (int y = -(int)(font->line_height - font->base_line); y < font->base_line; ++y) {
        for (int col = -SPAN / 2 + 1; col < x; ++col) putchar(canvas[y + SPAN / 2][col + SPAN / 2] ? '#' : '.');
        putchar('\n');
    }
#endif
    return 0;
}
