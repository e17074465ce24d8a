// The drawing calls the Target window copies, given to the tools their users
// build with: each call compiled against the library's documented declaration
// (GBDK, libtonc, GxEPD2), the Commodore 64 sprite pointer assembled and
// linked by ca65 and ld65 and its bytes checked.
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
    };
    Scratch scratch;
    ASSERT_FALSE(scratch.dir.empty());
    for (const Case& c : cases) {
        std::ostringstream source;
        const char* name = c.call.find("font") != std::string::npos ? "font" : "ship";
        source << c.declarations << "const uint8_t " << name << "[" << c.bytes << "] = {0};\n"
               << "void draw(int16_t x, int16_t y) {\n  (void)x; (void)y;\n  " << c.call << "\n}\n";
        scratch.Write(c.name, source.str());
        EXPECT_TRUE(scratch.Run(std::string(c.compiler) + " -Wall -Wextra -Werror -c " + c.name)) << source.str();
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
