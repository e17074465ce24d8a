// LVGL's built-in font format (lv_font_t over lv_font_fmt_txt_dsc_t), 1 bit
// per pixel, for LVGL 8 and 9.
#include "font_formats.h"

#include <algorithm>
#include <cstdio>

#include "char_set.h"
#include "font_writing.h"

namespace bitloom {
namespace {

// A run of consecutive codes at least this long gets a character map of its
// own (no list); shorter ones share a sparse map's list of 16-bit offsets.
constexpr size_t kOwnRun = 16;
constexpr size_t kMaxMaps = 511;             // cmap_num is 9 bits
constexpr unsigned kMaxBitmapIndex = 0xFFFFF;  // bitmap_index is 20 bits

// Counts the glyphs from i on whose codes follow one another without a gap, stopping at enough so
// that a caller asking only "is it at least 16?" scans no further. Codes 65, 66, 67, 70 from index
// 0 give 3; a glyph standing alone gives 1.
size_t RunFrom(const std::vector<Glyph>& glyphs, size_t i, size_t enough) {
    size_t n = 1;
    while (n < enough && i + n < glyphs.size() && glyphs[i + n].code == glyphs[i + n - 1].code + 1) ++n;
    return n;
}

}  // namespace

// Works out the numbers of the font without any text, so that WriteLvglFont and the preview's
// ReadLvgl share the same data. The glyphs must come in ascending code order: the maps below
// subtract codes as unsigned values and give out ids by position.
Result<LvglFontData> BuildLvglFont(const GlyphFont& font) {
    auto refuse = [](std::string error) { return Error{std::move(error), true}; };
    if (font.glyphs.empty()) return refuse("lvgl: no glyphs to write");
    // Id 0 is taken, so the glyphs get ids 1 to size; 65534 glyphs end at id 0xFFFE.
    if (font.glyphs.size() > 0xFFFE)
        return refuse("lvgl: " + std::to_string(font.glyphs.size()) +
                      " glyphs are more than LVGL's 16-bit glyph ids hold (65534); split the characters over several "
                      "fonts with --chars");
    LvglFontData data;
    data.glyphs.push_back({});  // glyph id 0 stands for no glyph
    for (const Glyph& g : font.glyphs) {
        LvglGlyphEntry e;
        // Taken before this glyph's bytes are appended, so it is where they start. Every glyph
        // begins on a whole byte, even when the one before it left bits of its last byte unused.
        e.bitmapIndex = static_cast<unsigned>(data.bitmaps.size());
        e.advance = g.advance, e.width = g.bits.width, e.height = g.bits.height;
        // The glyph's top counts rows up from the baseline, while ofs_y is where the bottom of the
        // box lies. A glyph 9 rows high with top 7 gets 7 - 9 = -2, reaching two rows below the
        // baseline.
        e.xOffset = g.left, e.yOffset = g.top - g.bits.height;
        // Only the start is stored in the 20-bit field, so only the start is tested; the last
        // glyph's bytes may run past the limit.
        if (e.bitmapIndex > kMaxBitmapIndex)
            return refuse("lvgl: the bitmaps pass " + std::to_string(kMaxBitmapIndex) + " bytes at " +
                          CodePointName(g.code) +
                          ", beyond the 20-bit bitmap_index; split the characters over several fonts with --chars");
        const char* field = e.width > 255 ? "box_w" : e.height > 255 ? "box_h" : nullptr;
        if (field)
            return refuse("lvgl: " + CodePointName(g.code) + " does not fit the 8-bit " + field + " (at most 255); " +
                          Smaller(font));
        // The entry keeps whole pixels; WriteLvglFont multiplies by 16. 255 pixels become 4080,
        // within the 4095 that 12 bits hold, while 256 would become 4096.
        if (e.advance < 0 || e.advance > 255)
            return refuse("lvgl: " + CodePointName(g.code) +
                          " does not fit adv_w (12 bits in sixteenths of a pixel: 0 to 255 pixels); " + Smaller(font));
        field = e.xOffset < -128 || e.xOffset > 127 ? "ofs_x" : e.yOffset < -128 || e.yOffset > 127 ? "ofs_y" : nullptr;
        if (field)
            return refuse("lvgl: " + CodePointName(g.code) + " does not fit the signed 8-bit " + field +
                          " (-128 to 127); " + Smaller(font));
        const ByteString packed = PackContinuous(g.bits);
        data.bitmaps.insert(data.bitmaps.end(), packed.begin(), packed.end());
        data.glyphs.push_back(e);
    }
    // Happens when no glyph has a pixel box, as with a font of nothing but a space.
    if (data.bitmaps.empty()) data.bitmaps.push_back(0);  // C has no empty arrays

    // Character maps in code order; glyph ids follow the glyphs' order, so
    // each map's glyphs are consecutive ids from its first one's.
    const std::vector<Glyph>& glyphs = font.glyphs;
    // Each pass makes one map and moves i past the glyphs it covers, at least one, so the maps
    // neither overlap nor leave a glyph out. Codes 0x20 and 0x41 to 0x5A give a sparse map with
    // the single offset 0 and id 1, then a run of 26 codes whose ids start at 2.
    for (size_t i = 0; i < glyphs.size();) {
        LvglCharMap map;
        map.rangeStart = glyphs[i].code;
        map.glyphIdStart = static_cast<unsigned>(i + 1);
        // The cap keeps the length of a run within 16 bits; a longer run goes on in the next map.
        const size_t run = RunFrom(glyphs, i, 0xFFFF);
        if (run >= kOwnRun) {
            map.rangeLength = static_cast<unsigned>(run);
            i += run;
        } else {
            // Offsets are 16-bit: the map spans at most 0x10000 codes.
            size_t k = i;
            // Glyphs are gathered until a run long enough for a map of its own begins. The glyph
            // at i is taken without asking again, as its run was just found too short, so the list
            // always has a first entry, 0, and the loop moves on. An empty list would mark the map
            // as a plain run to the code that reads it.
            while (k < glyphs.size() && glyphs[k].code - map.rangeStart <= 0xFFFF &&
                   (k == i || RunFrom(glyphs, k, kOwnRun) < kOwnRun))
                map.offsets.push_back(static_cast<uint16_t>(glyphs[k++].code - map.rangeStart));
            map.rangeLength = map.offsets.back() + 1u;
            i = k;
        }
        data.maps.push_back(std::move(map));
        // Tested after the map is added, so exactly 511 maps still pass.
        if (data.maps.size() > kMaxMaps)
            return refuse("lvgl: the characters need more than " + std::to_string(kMaxMaps) +
                          " character maps (LVGL's 9-bit cmap_num); choose fewer scattered characters with --chars");
    }
    return data;
}

// Turns the data of BuildLvglFont into C source, or passes its refusal on before any text is made.
// The arrays come first and the descriptors that point to them after, since C needs a name
// declared before an initializer uses it.
FontText WriteLvglFont(const GlyphFont& font, const std::string& name, const std::string& end) {
    const Result<LvglFontData> built = BuildLvglFont(font);
    if (!built) return built.error();
    const LvglFontData& data = *built;
    std::string text;
    text += "// " + name + ": " + (font.family.empty() ? std::string("a font") : font.family) + ", " +
            std::to_string(font.pixelSize) + " pixels per em, " + std::to_string(font.glyphs.size()) +
            " glyphs, for LVGL 8 and 9 (1 bit per pixel); declare it with LV_FONT_DECLARE(" + name + ")" + end;
    text += NoticeComment(font, end);
    text += "#include \"lvgl.h\"" + end + end;
    text += "static const uint8_t " + name + "_bitmaps[] = {" + end + CBytes(data.bitmaps, end) + "};" + end + end;

    text += "static const lv_font_fmt_txt_glyph_dsc_t " + name + "_glyphs[] = {" + end;
    // Ids are one ahead of font.glyphs because of the entry for id 0, hence the id - 1 when the
    // character is named in the comment.
    for (size_t id = 0; id < data.glyphs.size(); ++id) {
        const LvglGlyphEntry& e = data.glyphs[id];
        char line[160];
        // The advance goes out in sixteenths of a pixel: 6 pixels are written as 96. The limits
        // checked in BuildLvglFont keep the numbers short enough for the line buffer.
        std::snprintf(line, sizeof line,
                      "  {.bitmap_index = %u, .adv_w = %d, .box_w = %d, .box_h = %d, .ofs_x = %d, .ofs_y = %d}%s // ",
                      e.bitmapIndex, e.advance * 16, e.width, e.height, e.xOffset, e.yOffset,
                      id + 1 == data.glyphs.size() ? "" : ",");
        text += line + (id == 0 ? std::string("id 0: no glyph") : CharComment(font.glyphs[id - 1].code)) + end;
    }
    text += "};" + end + end;

    for (size_t m = 0; m < data.maps.size(); ++m) {
        // A plain run has no list. The names keep the map's own index, so they may skip numbers:
        // if maps 0 and 2 are sparse, the lists are _list0 and _list2, and the loop over the maps
        // below builds the same names.
        if (data.maps[m].offsets.empty()) continue;
        text += "static const uint16_t " + name + "_list" + std::to_string(m) + "[] = {" + end;
        const std::vector<uint16_t>& offsets = data.maps[m].offsets;
        for (size_t i = 0; i < offsets.size(); ++i) {
            // Twelve values to a row: index 0, 12, 24 and so on open one with the indent, index
            // 11, 23 and so on close it. The last value ends its row without a comma.
            if (i % 12 == 0) text += "  ";
            char value[12];
            std::snprintf(value, sizeof value, "0x%04X", offsets[i]);
            text += value;
            text += i + 1 == offsets.size() ? end : (i % 12 == 11 ? "," + end : ", ");
        }
        text += "};" + end + end;
    }

    text += "static const lv_font_fmt_txt_cmap_t " + name + "_cmaps[] = {" + end;
    for (size_t m = 0; m < data.maps.size(); ++m) {
        const LvglCharMap& map = data.maps[m];
        // The same test as in the list loop above, so a map names a list exactly when one was
        // written. A plain run gets NULL and a list length of 0.
        const bool sparse = !map.offsets.empty();
        const std::string list = sparse ? name + "_list" + std::to_string(m) : "NULL";
        text += "  {.range_start = " + std::to_string(map.rangeStart) + ", .range_length = " +
                std::to_string(map.rangeLength) + ", .glyph_id_start = " + std::to_string(map.glyphIdStart) +
                ", .unicode_list = " + list + ", .glyph_id_ofs_list = NULL, .list_length = " +
                std::to_string(map.offsets.size()) + ", .type = " +
                (sparse ? "LV_FONT_FMT_TXT_CMAP_SPARSE_TINY" : "LV_FONT_FMT_TXT_CMAP_FORMAT0_TINY") + "}" +
                (m + 1 == data.maps.size() ? "" : ",") + end;
    }
    text += "};" + end + end;

    // LVGL 8 keeps the last lookup through a cache the font provides; 9 has none.
    text += "#if LVGL_VERSION_MAJOR == 8" + end + "static lv_font_fmt_txt_glyph_cache_t " + name + "_cache;" + end +
            "#endif" + end + end;
    text += "static const lv_font_fmt_txt_dsc_t " + name + "_dsc = {" + end;
    text += "  .glyph_bitmap = " + name + "_bitmaps," + end;
    text += "  .glyph_dsc = " + name + "_glyphs," + end;
    text += "  .cmaps = " + name + "_cmaps," + end;
    text += "  .kern_dsc = NULL," + end + "  .kern_scale = 0," + end;
    text += "  .cmap_num = " + std::to_string(data.maps.size()) + "," + end;
    text += "  .bpp = 1," + end + "  .kern_classes = 0," + end + "  .bitmap_format = 0," + end;
    // The member is set under the same version test that defines the cache; the two conditions
    // must stay alike, or the initializer names a variable that does not exist.
    text += "#if LVGL_VERSION_MAJOR == 8" + end + "  .cache = &" + name + "_cache," + end + "#endif" + end;
    text += "};" + end + end;

    // Negative is below the baseline. A descent of 5 gives -2; a descent of 0 or 1 halves to 0 and
    // is raised to 1, so the line never sits on the baseline itself.
    const int underline = -std::max(1, font.descent / 2);
    text += "const lv_font_t " + name + " = {" + end;
    text += "  .get_glyph_dsc = lv_font_get_glyph_dsc_fmt_txt," + end;
    text += "  .get_glyph_bitmap = lv_font_get_bitmap_fmt_txt," + end;
    text += "  .line_height = " + std::to_string(font.lineHeight) + "," + end;
    text += "  .base_line = " + std::to_string(font.descent) + "," + end;
    text += "  .subpx = LV_FONT_SUBPX_NONE," + end;
    text += "  .underline_position = " + std::to_string(underline) + "," + end;
    text += "  .underline_thickness = 1," + end;
    text += "  .dsc = &" + name + "_dsc," + end;
    text += "};" + end;
    return text;
}

}  // namespace bitloom
