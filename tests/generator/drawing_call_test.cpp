// The drawing calls the Target window copies, given to the tools their users
// build with: each call compiled against the library's documented declaration
// (GBDK, libtonc, GxEPD2, cc65's nes.h, LVGL 8 and 9), the Commodore 64
// sprite pointer assembled and linked by ca65 and ld65 and its bytes checked,
// the Atari 2600, MSX and ZX Spectrum calls assembled by dasm and z80asm.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "target_choice.h"

using namespace bitloom;
namespace fs = std::filesystem;

namespace {

std::string CallFor(const char* key, const char* label, const char* width, const char* height,
                    TextFormat format = TextFormat::Listing, const char* attribute = "") {
    OutputOptions main;
    main.widthText = width;
    main.heightText = height;
    TargetChoice choice = ChooseTarget(TargetIndex(key), main);
    choice.label = label;
    choice.layout.format = format;
    choice.layout.cAttribute = attribute;
    return DrawingCall(choice, ResolveOptions(main));
}

struct Scratch {
    fs::path dir;
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "bitloom-calls-XXXXXX").string();
        dir = mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    void Write(const char* name, const std::string& text) const { std::ofstream(dir / name) << text; }
    // Runs a command in the folder; true on exit status 0 (its messages go to the test's log).
    bool Run(const std::string& command) const {
        return std::system(("cd '" + dir.string() + "' && " + command + " 2>&1").c_str()) == 0;
    }
};

}  // namespace

TEST(DrawingCalls, TheTextsTheWindowCopies) {
    EXPECT_EQ(CallFor("gb-1bpp", "font", "16", "24"), "set_bkg_1bpp_data(0, 6, font);");
    EXPECT_EQ(CallFor("gb-1bpp", "font", "12", "24"), "") << "cells that do not divide: no tile count to give";
    EXPECT_EQ(CallFor("gb-1bpp", "font", "120", "136"), "set_bkg_1bpp_data(0, 255, font);") << "the most an 8-bit count holds";
    EXPECT_EQ(CallFor("gb-1bpp", "font", "128", "128"), "") << "256 tiles: one more than the call's 8-bit count";
    EXPECT_EQ(CallFor("gb-1bpp", "font", "136", "128"), "") << "272 tiles: more than the call's 8-bit count";
    // A variable, not a compound literal: devkitARM projects are often C++.
    EXPECT_EQ(CallFor("gba-1bpp", "ship", "16", "24"), "const BUP bup = { 48, 1, 4, 0 };\nBitUnPack(ship, &tile_mem[4][0], &bup);");
    EXPECT_EQ(CallFor("epaper", "ship", "12", "10"), "display.drawImage(ship, x, y, 16, 10, false, false, false);");
    EXPECT_EQ(CallFor("epaper", "ship", "12", "10", TextFormat::C, "PROGMEM"),
              "display.drawImage(ship, x, y, 16, 10, false, false, true);");
    EXPECT_EQ(CallFor("c64-sprite", "ship", "24", "21"), "\tlda #<(ship/64)\n\tsta $07F8");
}

// Each C or C++ call against the declarations its library documents.
TEST(DrawingCalls, CompileAgainstTheLibrariesDeclarations) {
    struct Case { const char* name; const char* compiler; const char* declarations; std::string call; size_t bytes; };
    static const char* const kTonc =
        "#include <stdint.h>\ntypedef uint8_t u8; typedef uint16_t u16; typedef uint32_t u32;\n"
        "typedef struct BUP { u16 src_len; u8 src_bpp; u8 dst_bpp; u32 dst_ofs; } BUP;\n"
        "void BitUnPack(const void *src, void *dst, const BUP *bup);\n"
        "typedef struct { u32 data[8]; } TILE;\ntypedef TILE CHARBLOCK[512];\n"
        "#define tile_mem ((CHARBLOCK*)0x06000000)\n";
    const Case cases[] = {
        {"gbdk.c", "gcc -std=c11",
         "#include <stdint.h>\nvoid set_bkg_1bpp_data(uint8_t first_tile, uint8_t nb_tiles, const uint8_t *data);\n",
         CallFor("gb-1bpp", "font", "16", "24"), 48},
        {"tonc.c", "gcc -std=c11", kTonc, CallFor("gba-1bpp", "ship", "16", "24"), 48},
        {"tonc.cpp", "g++ -std=c++17", kTonc, CallFor("gba-1bpp", "ship", "16", "24"), 48},
        {"gxepd2.cpp", "g++ -std=c++17",
         "#include <stdint.h>\nstruct Panel {\n  void drawImage(const uint8_t bitmap[], int16_t x, int16_t y, int16_t w, int16_t h,\n"
         "                 bool invert = false, bool mirror_y = false, bool pgm = false);\n} display;\n",
         CallFor("epaper", "ship", "12", "10"), 20},
        {"nes.c", "cl65 -t nes -O",
         "#include <nes.h>\n#include <stdint.h>\nunsigned i;\n",
         CallFor("nes-chr", "ship", "16", "8"), 32},
        {"apple2.c", "cl65 -t apple2 -O",
         "#include <string.h>\n#include <stdint.h>\nunsigned char y;\n",
         CallFor("apple2-hires", "ship", "20", "10"), 30},
        {"lvgl8.c", "gcc -std=c11",
         "#include <stdint.h>\ntypedef struct { uint32_t cf : 5; uint32_t always_zero : 3; uint32_t reserved : 2;\n"
         "  uint32_t w : 11; uint32_t h : 11; } lv_img_header_t;\n"
         "typedef struct { lv_img_header_t header; uint32_t data_size; const uint8_t * data; } lv_img_dsc_t;\n"
         "typedef struct _lv_obj_t lv_obj_t;\nlv_obj_t * lv_scr_act(void);\nlv_obj_t * lv_img_create(lv_obj_t * parent);\n"
         "void lv_img_set_src(lv_obj_t * obj, const void * src);\nextern const lv_img_dsc_t ship_dsc;\n",
         CallFor("lvgl8", "ship", "12", "10"), 20},
        {"lvgl9.c", "gcc -std=c11",
         "#include <stdint.h>\ntypedef struct { uint32_t magic : 8; uint32_t cf : 8; uint32_t flags : 16; uint32_t w : 16;\n"
         "  uint32_t h : 16; uint32_t stride : 16; uint32_t reserved_2 : 16; } lv_image_header_t;\n"
         "typedef struct { lv_image_header_t header; uint32_t data_size; const uint8_t * data; const void * reserved; } lv_image_dsc_t;\n"
         "typedef struct _lv_obj_t lv_obj_t;\nlv_obj_t * lv_screen_active(void);\nlv_obj_t * lv_image_create(lv_obj_t * parent);\n"
         "void lv_image_set_src(lv_obj_t * obj, const void * src);\nextern const lv_image_dsc_t ship_dsc;\n",
         CallFor("lvgl9", "ship", "12", "10"), 20},
    };
    Scratch scratch;
    ASSERT_FALSE(scratch.dir.empty());
    for (const Case& c : cases) {
        std::ostringstream source;
        const char* name = c.call.find("font") != std::string::npos ? "font" : "ship";
        source << c.declarations << "const uint8_t " << name << "[" << c.bytes << "] = {0};\n"
               << "void draw(int16_t x, int16_t y) {\n  (void)x; (void)y;\n  " << c.call << "\n}\n";
        scratch.Write(c.name, source.str());
        const bool gnu = std::string(c.compiler).rfind("g", 0) == 0;
        EXPECT_TRUE(scratch.Run(std::string(c.compiler) + (gnu ? " -Wall -Wextra -Werror" : "") + " -c " + c.name))
            << source.str();
    }
}

// The sprite pointer: the sprite's place in its 16 KB bank over 64, stored for sprite 0.
TEST(DrawingCalls, TheSpritePointerAssemblesToTheSpritesBlock) {
    Scratch scratch;
    ASSERT_FALSE(scratch.dir.empty());
    const std::string call = CallFor("c64-sprite", "ship", "24", "21");
    for (const char* start : {"$1000", "$5000"}) {
        scratch.Write("pointer.s", ".segment \"CODE\"\n" + call + "\n\trts\n.segment \"DATA\"\nship:\t.res 63\n");
        scratch.Write("pointer.cfg", std::string("MEMORY { RAM: start = ") + start +
                                         ", size = $1000, file = %O, fill = yes; }\n"
                                         "SEGMENTS { CODE: load = RAM, type = ro; DATA: load = RAM, type = rw, align = 64; }\n");
        ASSERT_TRUE(scratch.Run("ca65 pointer.s -o pointer.o && ld65 -C pointer.cfg pointer.o -o pointer.bin"));
        std::ifstream in(scratch.dir / "pointer.bin", std::ios::binary);
        unsigned char code[6] = {};
        in.read(reinterpret_cast<char*>(code), sizeof code);
        // lda #block; sta $07F8; rts. The sprite lies at start + $40: block $41 in bank 0, $41 again in bank 1.
        const unsigned char expected[6] = {0xA9, 0x41, 0x8D, 0xF8, 0x07, 0x60};
        EXPECT_EQ(std::vector<unsigned char>(code, code + 6), std::vector<unsigned char>(expected, expected + 6)) << start;
    }
}

// The assembler calls: the Atari 2600 kernel loop by dasm, the MSX BIOS copy
// and the ZX Spectrum screen walk by z80asm, each beside its data.
TEST(DrawingCalls, AssembleWithTheirAssemblers) {
    struct Case { const char* file; std::string source; const char* command; };
    const Case cases[] = {
        {"atari.s", "\tprocessor 6502\nWSYNC = $02\nGRP0 = $1B\n\torg $f000\n" + CallFor("atari2600", "ship", "8", "10") +
                        "\n\trts\nship\t.byte 1,2,3,4,5,6,7,8,9,10\n",
         "dasm atari.s -f3 -oatari.bin"},
        {"msx.z80", CallFor("msx-sprite", "ship", "16", "16") + "\n\tret\nship:\tdefb 0\n", "z80asm -o msx.bin msx.z80"},
        {"zx.z80", CallFor("zx-sprite", "ship", "12", "10") + "\n\tret\nship:\tdefb 0\n", "z80asm -o zx.bin zx.z80"},
        {"screen.z80", CallFor("zx-screen", "ship", "12", "10") + "\n\tret\nship:\tdefb 0\n", "z80asm -o screen.bin screen.z80"},
    };
    Scratch scratch;
    ASSERT_FALSE(scratch.dir.empty());
    for (const Case& c : cases) {
        ASSERT_FALSE(c.source.empty()) << c.file;
        scratch.Write(c.file, c.source);
        EXPECT_TRUE(scratch.Run(c.command)) << c.source;
    }
}
