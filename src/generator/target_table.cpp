/*
 * Builds the list of output targets, where each row joins a memory layout with its descriptive
 * text and, except in the first row, a template of the code that draws it. Targets() fills the
 * list once, taking the common layout settings from Layout() and assigning rarer ones before the
 * row is added; TargetIndex() turns a key into a position in that same list. Rows are filled by
 * position, so inserting or reordering fields in TargetEntry shifts values here. List order is
 * separate from the preset numbers: epaper has 8 but stands before arduboy with 2.
 */
#include "target_table.h"

namespace bitloom {
namespace {

// Fields with no parameter here, such as format, mask and flip, keep the defaults of
// LayoutOptions; rows that need them assign them on the returned value.
LayoutOptions Layout(ByteOrder byteOrder, BitOrder bitOrder, int cellWidth = 0, int cellHeight = 0, int align = 1,
                     bool sizeHeader = false) {
    LayoutOptions layout;
    layout.byteOrder = byteOrder;
    layout.bitOrder = bitOrder;
    layout.cellWidth = cellWidth;
    layout.cellHeight = cellHeight;
    layout.align = align;
    layout.sizeHeader = sizeHeader;
    return layout;
}

}  // namespace

// The list is built on the first call and shared by all later ones, so the reference stays good
// until the program ends.
const std::vector<TargetEntry>& Targets() {
    using P = ByteOrder;
    using B = BitOrder;
    static const std::vector<TargetEntry> targets = [] {
        std::vector<TargetEntry> t;
        // The false after the layout means that Horizontal yields to the main window's byte order.
        // This row has to be pushed first, because the header promises that position to the
        // window's own layout.
        TargetEntry window{"window", 0, "Bitloom listing", "Assembler",
                           "Rows of 8 pixels to a byte, leftmost in bit 7, in the main window's byte order",
                           Layout(P::Horizontal, B::MsbFirst), false, -1, -1, false, ""};
        t.push_back(window);
        t.push_back({"ssd1306", 1, "SSD1306 / SH1106 / PCD8544 pages, MicroPython MONO_VLSB", "Displays",
                     "The controller's memory: columns of 8 pixels to a byte, bit 0 on top, in pages of 8 rows",
                     Layout(P::Page, B::LsbFirst), true, -1, -1, false,
                     "framebuf.FrameBuffer(bytearray($n), $w, $h, framebuf.MONO_VLSB)", PlaneMode::None,
                     "SSD1306, SH1106 and PCD8544 OLED/LCD controllers, MicroPython MONO_VLSB", "", "", ""});
        t.push_back({"adafruit-gfx", 0, "Adafruit GFX drawBitmap, MicroPython MONO_HLSB", "Displays",
                     "Rows of 8 pixels to a byte, leftmost in bit 7", Layout(P::Horizontal, B::MsbFirst), true, -1,
                     -1, false, "display.drawBitmap(x, y, $n, $w, $h, SSD1306_WHITE);", PlaneMode::None, "", "", "",
                     "PROGMEM"});
        // The layout differs from adafruit-gfx in bit order alone: a byte with just its leftmost
        // pixel set is 0x01 here and 0x80 there.
        t.push_back({"xbm-bits", 4, "XBM bits: drawXBitmap, u8g2 drawXBMP, MicroPython MONO_HMSB", "Displays",
                     "Rows of 8 pixels to a byte, leftmost in bit 0, as X BitMaps store them",
                     Layout(P::Horizontal, B::LsbFirst), true, -1, -1, false, "u8g2.drawXBMP(x, y, $w, $h, $n);",
                     PlaneMode::None, "XBM bit order, u8g2 drawXBMP, Adafruit GFX drawXBitmap", "", "", "PROGMEM"});
        // The two 1s are indexes into the main window's Invert and Padding lists, not flags. They
        // have to agree with oneIsWhite: 4 dark pixels padded to 8 come out as 0x0F, ink 0 and
        // padding 1.
        t.push_back({"epaper", 8, "E-paper panels (1 is white)", "Displays",
                     "Rows of 8 pixels to a byte, leftmost in bit 7; dark pixels are 0, the padding is white",
                     Layout(P::Horizontal, B::MsbFirst), true, 1, 1, true,
                     "display.drawImage($n, x, y, $p, $h, false, false, $g);", PlaneMode::None,
                     "e-paper panels that take 1 as white", "", "", ""});
        // The call reaches the red plane at $n + $b, so it depends on red being stored straight
        // after black.
        t.push_back({"epaper-3c", 10, "Three-colour e-paper: black and red", "Displays",
                     "The black buffer, then the red one: rows of 8 pixels to a byte, leftmost in bit 7; ink is 0",
                     Layout(P::Horizontal, B::MsbFirst), true, 1, 1, true,
                     "display.drawImage($n, $n + $b, x, y, $p, $h, false, false, $g);", PlaneMode::BlackRed,
                     "three-colour e-paper: black plane, red plane, 0 is ink", "", "", ""});
        // Both LVGL versions take the same pixel layout, so one loop makes both rows and v8 picks
        // the texts and the preset number.
        for (const CImage form : {CImage::Lvgl8Alpha, CImage::Lvgl9A1}) {
            LayoutOptions image = Layout(P::Horizontal, B::MsbFirst);
            image.format = TextFormat::C;
            image.cImage = form;
            const bool v8 = form == CImage::Lvgl8Alpha;
            t.push_back({v8 ? "lvgl8" : "lvgl9", v8 ? 17 : 18,
                         v8 ? "LVGL 8 image (lv_img_dsc_t, ALPHA_1BIT)" : "LVGL 9 image (lv_image_dsc_t, A1)", "Displays",
                         "C: the rows of 8 pixels to a byte, leftmost in bit 7 (1 drawn), then the image's descriptor",
                         image, true, -1, -1, false,
                         v8 ? "lv_obj_t * img = lv_img_create(lv_scr_act());\nlv_img_set_src(img, &$n_dsc);"
                            : "lv_obj_t * img = lv_image_create(lv_screen_active());\nlv_image_set_src(img, &$n_dsc);",
                         PlaneMode::None,
                         v8 ? "LVGL 8 images: C array and lv_img_dsc_t (LV_IMG_CF_ALPHA_1BIT)"
                            : "LVGL 9 images: C array and lv_image_dsc_t (LV_COLOR_FORMAT_A1)",
                         "", "", ""});
        }
        // The zeros and the 1 mean no cells and no alignment, and are spelled out just to reach
        // sizeHeader. The call passes no size, since drawOverwrite reads it from the two bytes
        // before the image.
        t.push_back({"arduboy", 2, "Arduboy sprites", "Consoles",
                     "Width and height, then columns of 8 pixels to a byte, bit 0 on top, in pages of 8 rows",
                     Layout(P::Page, B::LsbFirst, 0, 0, 1, true), true, -1, -1, false,
                     "Sprites::drawOverwrite(x, y, $n, 0);", PlaneMode::None,
                     "Arduboy sprites (width and height first)", "", "", "PROGMEM"});
        {
            // Starts from the same layout as the arduboy row. drawPlusMask reads image and mask in
            // pairs, so an 8 x 8 sprite is 2 size bytes and 8 pairs, 18 bytes in all.
            LayoutOptions plusMask = Layout(P::Page, B::LsbFirst, 0, 0, 1, true);
            plusMask.mask = true;
            plusMask.maskInterleave = MaskInterleave::Byte;
            t.push_back({"arduboy-mask", 3, "Arduboy sprites with a mask", "Consoles",
                         "Sprites drawn over the background: each image byte, then its mask byte (1 shows the pixel)",
                         plusMask, true, -1, -1, false, "Sprites::drawPlusMask(x, y, $n, 0);", PlaneMode::None,
                     "Arduboy Sprites::drawPlusMask: image byte, then mask byte", "", "", "PROGMEM"});
        }
        t.push_back({"gb-1bpp", 5, "Game Boy 1bpp tiles", "Consoles",
                     "8 x 8 tiles left to right, then down; a byte a row, leftmost in bit 7",
                     Layout(P::Horizontal, B::MsbFirst, 8, 8), true, -1, -1, false,
                     "set_bkg_1bpp_data(0, $c, $n);", PlaneMode::None,
                     "Game Boy 1bpp 8 x 8 tiles and fonts", "\tdb\t", "DEF %s EQU %d", ""});
        // The layout equals that of gb-1bpp; the plane mode makes it two bits a pixel. A pixel of
        // value 2 (binary 10) puts 0 in the row's first byte and 1 in its second.
        t.push_back({"gb-2bpp", 9, "Game Boy 2bpp tiles (four greys)", "Consoles",
                     "8 x 8 tiles in four greys; per row the byte of the low bits, then of the high bits",
                     Layout(P::Horizontal, B::MsbFirst, 8, 8), true, -1, -1, false, "set_bkg_data(0, $c, $n);",
                     PlaneMode::Gb2bpp,
                     "Game Boy 2bpp 8 x 8 tiles, four greys (low, high byte a row)", "\tdb\t", "DEF %s EQU %d", ""});
        // BitUnPack takes the source length in bytes, then the source and target widths, so 1 bit
        // widens to 4 and an 8-byte tile becomes 32 bytes. It reads the lowest bit first, hence
        // LsbFirst.
        t.push_back({"gba-1bpp", 6, "Game Boy Advance 1bpp tiles", "Consoles",
                     "8 x 8 tiles left to right, then down; a byte a row, leftmost in bit 0",
                     Layout(P::Horizontal, B::LsbFirst, 8, 8), true, -1, -1, false,
                     "const BUP bup = { $b, 1, 4, 0 };\nBitUnPack($n, &tile_mem[4][0], &bup);", PlaneMode::None,
                     "Game Boy Advance 1bpp tiles", "", "", ""});
        // 21 rows of 3 bytes make 63, and the alignment adds the 64th. The sprite pointer holds
        // the address divided by 64, so the data must start on a multiple of 64: at $2000 the
        // pointer is $80.
        t.push_back({"c64-sprite", 7, "Commodore 64 hardware sprites", "Consoles",
                     "24 x 21 sprites, 3 bytes a row, leftmost in bit 7, each padded to 64 bytes",
                     Layout(P::Horizontal, B::MsbFirst, 24, 21, 64), true, -1, -1, false,
                     "\tlda #<($n/64)\n\tsta $07F8", PlaneMode::None,
                     "Commodore 64 hardware sprites, 64 bytes each", "\t.byte\t", "", ""});
        // NES pattern tables: each 8 x 8 tile as plane 0's eight rows, then plane 1's.
        t.push_back({"nes-chr", 11, "NES / Famicom CHR tiles (four greys)", "Consoles",
                     "8 x 8 tiles in four greys: the tile's eight bytes of low bits, then its eight of high bits",
                     Layout(P::Horizontal, B::MsbFirst, 8, 8), true, -1, -1, false,
                     "PPU.vram.address = 0x00;\nPPU.vram.address = 0x00;\nfor (i = 0; i < $c * 16; ++i) PPU.vram.data = $n[i];",
                     PlaneMode::Grey4, "NES / Famicom CHR 8 x 8 tiles, four greys (plane 0, then plane 1)", "\t.byte\t",
                     "", ""});
        // The alignment of 16, not a plane mode, supplies plane 1 by padding each 8-byte tile. The
        // tile size then equals that of nes-chr, so the same loop over $c * 16 bytes serves both
        // rows.
        t.push_back({"nes-chr-1bpp", 12, "NES / Famicom CHR tiles (one colour)", "Consoles",
                     "8 x 8 tiles: the tile's eight bytes, leftmost pixel in bit 7, then eight zero bytes of plane 1",
                     Layout(P::Horizontal, B::MsbFirst, 8, 8, 16), true, -1, -1, false,
                     "PPU.vram.address = 0x00;\nPPU.vram.address = 0x00;\nfor (i = 0; i < $c * 16; ++i) PPU.vram.data = $n[i];",
                     PlaneMode::None, "NES / Famicom CHR 8 x 8 tiles, one colour (plane 1 zero)", "\t.byte\t", "", ""});
        {
            // The kernel counts its line down to 0, so the bottom row comes first.
            LayoutOptions upsideDown = Layout(P::Vertical, B::MsbFirst);
            // The drawing loop starts Y at $h-1 and ends after 0. With $h 8 it draws byte 7 first,
            // which has to be the top row; the flip puts it there, and rowsBottomUp below must
            // change along with it.
            upsideDown.flip = Flip::Vertical;
            TargetEntry player{"atari2600", 15, "Atari 2600 player graphics", "Consoles",
                               "A byte a row, leftmost pixel in bit 7, bottom row first; wider sprites are 8-pixel strips",
                               upsideDown, true, -1, -1, false,
                               "\tldy #$h-1\n$n_draw\tsta WSYNC\n\tlda $n,y\n\tsta GRP0\n\tdey\n\tbpl $n_draw",
                               PlaneMode::None, "Atari 2600 player graphics (bottom row first), dasm text", "\t.byte\t",
                               "%s = %d", ""};
            player.rowsBottomUp = true;
            t.push_back(player);
        }
        // MSX sprite patterns: a 16 x 16 sprite is its quadrants top-left,
        // bottom-left, top-right, bottom-right, which are 8-pixel strips down.
        t.push_back({"msx-sprite", 13, "MSX sprites 16 x 16", "Computers",
                     "16 x 16 sprites as four 8 x 8 quadrants: top left, bottom left, top right, bottom right",
                     Layout(P::Vertical, B::MsbFirst, 16, 16), true, -1, -1, false,
                     "\tld hl,$n\n\tld de,0x3800\n\tld bc,$b\n\tcall 0x005c", PlaneMode::None,
                     "MSX 16 x 16 sprite patterns (quadrants down, then across)", "\tdefb\t", "%s: equ %d", ""});
        // 0x005c is the MSX BIOS routine that copies BC bytes from HL in RAM to DE in video
        // memory. The length comes from $b, so the same code suits these 8-byte patterns and the
        // 32-byte ones of msx-sprite.
        t.push_back({"msx-sprite8", 14, "MSX sprites 8 x 8", "Computers",
                     "8 x 8 sprite patterns, a byte a row, leftmost pixel in bit 7",
                     Layout(P::Horizontal, B::MsbFirst, 8, 8), true, -1, -1, false,
                     "\tld hl,$n\n\tld de,0x3800\n\tld bc,$b\n\tcall 0x005c", PlaneMode::None,
                     "MSX 8 x 8 sprite patterns", "\tdefb\t", "%s: equ %d", ""});
        // Hi-res page 1 at $2000: line y at (y & 7) * $400 + (y >> 3 & 7) * $80 + (y >> 6) * $28.
        t.push_back({"apple2-hires", 19, "Apple II hi-res", "Computers",
                     "Rows of 7 pixels to a byte, leftmost in bit 0; bit 7, the palette bit, is 0",
                     Layout(P::AppleHires, B::LsbFirst), true, -1, -1, false,
                     "for (y = 0; y < $h; ++y)\n    memcpy((unsigned char *)0x2000 + (y & 7) * 0x400 + (y >> 3 & 7) * 0x80 + (y >> 6) * 0x28, $n + y * $r, $r);",
                     PlaneMode::None, "Apple II hi-res rows, 7 pixels a byte (bit 7 clear), ca65 text", "\t.byte\t", "", ""});
        // 6144 is 256 x 192 pixels at 8 to a byte, and 768 is 32 x 24 attribute cells. The layout
        // already follows the order of screen memory, so a single ldir is enough.
        t.push_back({"zx-screen", 20, "ZX Spectrum screen (SCREEN$)", "Computers",
                     "The 6912 bytes of the screen: 6144 of pixels in thirds, line by line within the character rows, then 768 attributes",
                     Layout(P::ZxScreen, B::MsbFirst), true, -1, -1, false,
                     "\tld hl,$n\n\tld de,0x4000\n\tld bc,6912\n\tldir", PlaneMode::None,
                     "ZX Spectrum screen memory (SCREEN$, 6912 bytes), z80asm text", "\tdefb\t", "%s: equ %d", ""});
        // The screen's next pixel line: down one in the third's character
        // row (d + 1), else the next character row, else the next third.
        t.push_back({"zx-sprite", 16, "ZX Spectrum sprite rows", "Computers",
                     "Rows of 8 pixels to a byte, leftmost in bit 7, top row first",
                     Layout(P::Horizontal, B::MsbFirst), true, -1, -1, false,
                     "\tld hl,$n\n\tld de,0x4000\n\tld b,$h\n$n_row:\tpush bc\n\tpush de\n\tld bc,$p/8\n\tldir\n\tpop de\n"
                     "\tinc d\n\tld a,d\n\tand 7\n\tjr nz,$n_next\n\tld a,e\n\tadd a,32\n\tld e,a\n\tjr c,$n_next\n"
                     "\tld a,d\n\tsub 8\n\tld d,a\n$n_next:\tpop bc\n\tdjnz $n_row",
                     PlaneMode::None, "ZX Spectrum sprite rows, z80asm text", "\tdefb\t", "%s: equ %d", ""});
        return t;
    }();
    return targets;
}

// Compares keys exactly, case included, and the first match wins, so a repeated key would hide the
// later row. Check for -1 before using the result as an index into Targets().
int TargetIndex(const std::string& key) {
    for (size_t i = 0; i < Targets().size(); ++i)
        if (Targets()[i].key == key) return static_cast<int>(i);
    return -1;
}

}  // namespace bitloom
