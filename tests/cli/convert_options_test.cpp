/*
 * Checks how command-line arguments become resolved conversion options, or one exact error text.
 * The tests call ParseConvertOptions directly, without reading an image, and compare the fields it
 * fills. Tables of cases cover refusals, labels judged by the output format, and target presets,
 * whose values must give way to what the arguments say. An outcome holds either options or an
 * error, so the tests assert the options before they dereference them.
 */
#include <gtest/gtest.h>

#include "command_line.h"
#include "convert_options.h"
#include "target_choice.h"

using namespace bitloom;

TEST(ConvertOptions, MapsEveryOptionOntoTheWindowsOptions) {
    // One call mixes the accepted spellings: a value as the next argument, a value joined by =, a
    // flag without a value, and the short -o. The last argument belongs to no option and so
    // becomes the input.
    const ParseOutcome parsed = ParseConvertOptions({"--size", "12x3", "--invert", "--padding=black", "--byte-order",
                                                     "vertical", "--rle", "--notation", "0FFh", "--prefix", "<t>x",
                                                     "--wrap", "7a", "--format", "binary", "-o", "out", "pic.png"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    const ConvertOptions& c = *parsed.options;
    const ResolvedOptions& o = c.resolved;
    // The size stays as two texts, split at the x: 12x3 gives "12" and "3".
    EXPECT_EQ(c.widthText, "12");
    EXPECT_EQ(c.heightText, "3");
    EXPECT_EQ(o.inversion, Inversion::Inverted);
    EXPECT_EQ(o.padding, Padding::Black);
    EXPECT_EQ(o.layout.byteOrder, ByteOrder::Vertical);
    EXPECT_EQ(o.compression, Compression::Rle);
    EXPECT_EQ(o.notation, Notation::SuffixHex);
    // The typed <t> stands for a tab, so a prefix with tabs can be given without typing a control
    // character.
    EXPECT_EQ(o.rowPrefix, "\tx");
    // The digits in front count and the rest is dropped: 7a gives 7, not an error.
    EXPECT_EQ(o.wrap, 7);
    EXPECT_EQ(c.Format(), TextFormat::Binary);
    EXPECT_EQ(c.outputPath, "out");
    EXPECT_EQ(c.inputs, std::vector<std::string>{"pic.png"});
}

TEST(ConvertOptions, DefaultsAreTheStartUpState) {
    // A lone - is an input name, not an unknown option, and is enough for a valid command line.
    const ParseOutcome parsed = ParseConvertOptions({"-"});
    ASSERT_TRUE(parsed.options);
    const ConvertOptions& c = *parsed.options;
    EXPECT_TRUE(c.widthText.empty() && c.heightText.empty());
    // Compared with what ResolveOptions makes of default OutputOptions rather than with a fixed
    // notation, so the two starting states cannot drift apart.
    EXPECT_EQ(c.resolved.notation, ResolveOptions(OutputOptions{}).notation);
    EXPECT_EQ(c.resolved.rowPrefix, "\t.db\t");
    EXPECT_EQ(c.resolved.wrap, 12);
    EXPECT_EQ(c.resolved.layout, LayoutOptions{});
    EXPECT_EQ(c.inputs, std::vector<std::string>{"-"});
}

TEST(ConvertOptions, ErrorsNameTheOptionAndTheAcceptedValues) {
    struct Case { std::vector<std::string> args; const char* error; };
    // Some rows pin which fault is reported. A tab in --prefix is accepted, so the row with two
    // odd values complains of --radix, and its control character is shown as \x01. When a preset
    // supplied the clashing value, the message names both the preset and the option it implies, as
    // --cell 24x21 for c64-sprite. In the six-name row sky_b, a_y_z, a_y and sky_a all clash;
    // sky_b comes first among the arguments, so it is reported with sky. For sprites/out.h the
    // clash is with OUT_H: the folder plays no part in the guard.
    const Case cases[] = {
        {{"--radix", "octal", "a"}, "--radix: 'octal' is not one of: binary, hexadecimal, decimal"},
        {{"--byte-order", "diagonal", "a"}, "--byte-order: 'diagonal' is not one of: horizontal, vertical, page, apple-hires, zx-screen"},
        {{"--format", "hex", "a"}, "--format: 'hex' is not one of: listing, binary, c, xbm, micropython, gfxfont, u8g2, bdf, psf2, lvgl"},
        {{"--size", "12", "a"}, "--size: '12' is not WxH, for example 16x8"},
        {{"--wrap"}, "--wrap: needs a value"},
        {{"--rle=yes", "a"}, "--rle: takes no value"},
        {{"--reverse", "--size", "8x8", "a", "b"}, "IMAGE: --reverse takes one input, got 2"},
        {{"--reverse", "a"}, "--reverse: needs --size WxH, the sprite size the data was made at"},
        {{"--siz", "8x8", "a"}, "--siz: unknown option (see --help)"},
        {{"-o", "", "a"}, "-o: needs a file name"},
        {{"--mask-colour", "00FFFF", "a"}, "--mask-colour: needs --mask"},
        {{"--mask-polarity", "transparent", "a"}, "--mask-polarity: needs --mask"},
        {{"--target", "arduboy", "--mask-interleave", "row", "a"}, "--mask-interleave: needs --mask"},
        {{"--prefix", "a\tb", "--radix", "a\x01"}, "--radix: 'a\\x01' is not one of: binary, hexadecimal, decimal"},
        {{"--format", "c", "--c-attribute", "PROGMEM\nint x;", "a"},
         "--c-attribute: 'PROGMEM\\x0Aint x;' holds a control character; the attribute is one line of text"},
        {{"--label", "uint8_t", "a"},
         "--label: 'uint8_t' is a C type name; an assembler or C compiler refuses it, choose another"},
        {{"--label", "HL", "a"}, "--label: 'HL' is a Z80 register; an assembler or C compiler refuses it, choose another"},
        {{"--label", "__x", "a"},
         "--label: '__x' is reserved in C (it begins with _ and a capital, or __); an assembler or C compiler "
         "refuses it, choose another"},
        // A label is held to the rules of the text's reader, named in the refusal.
        {{"--format", "c", "--label", "int", "a"},
         "--label: 'int' is a C keyword or a name the C headers take; a C compiler refuses it, choose another"},
        {{"--format", "xbm", "--label", "_Sprite", "a"},
         "--label: '_Sprite' is reserved in C (it begins with _ and a capital, or __); a C compiler reading the X "
         "BitMap refuses it, choose another"},
        {{"--format", "micropython", "--label", "None", "a"},
         "--label: 'None' is a Python keyword; MicroPython refuses it, choose another"},
        {{"--format", "micropython", "--label", "framebuf", "a"},
         "--label: 'framebuf' is the module the text imports, which the name would hide; MicroPython then fails, "
         "choose another"},
        {{"--font", "f.ttf", "--format", "u8g2", "--label", "char"},
         "--label: 'char' is a C keyword or a name the C headers take; a C compiler refuses it, choose another"},
        {{"--font", "f.ttf", "--format", "micropython", "--label", "import"},
         "--label: 'import' is a Python keyword; MicroPython refuses it, choose another"},
        {{"--format", "xbm", "--target", "c64-sprite", "a"}, "--format: 'xbm' takes no --cell (--target c64-sprite gives --cell 24x21)"},
        // What a text format takes: each format's own refusal, in its own name.
        {{"--format", "micropython", "--rle", "a"}, "--format: 'micropython' takes no --rle"},
        {{"--format", "xbm", "--rle", "a"}, "--format: 'xbm' takes no --rle"},
        {{"--format", "xbm", "--notation", "$FF", "a"}, "--format: 'xbm' takes only --notation 0xFF"},
        {{"--format", "c", "--notation", "%01010101", "a"},
         "--notation: '%01010101' is not one C reads; use one of: 0xFF, 123, 0b01010101"},
        {{"--c-image", "lvgl9-a1", "a"}, "--c-image: needs --format c"},
        {{"--target", "lvgl8", "--format", "listing", "a"}, "--c-image: needs --format c (--target lvgl8 gives --c-image lvgl8-alpha1)"},
        {{"--format", "micropython", "--byte-order", "vertical", "a"},
         "--format: 'micropython' takes the layouts framebuf reads: --byte-order horizontal (MONO_HLSB, with "
         "--bit-order lsb MONO_HMSB) or --byte-order page --bit-order lsb (MONO_VLSB)"},
        {{"big.png", "big_1.png"},
         "IMAGE: the name 'big_1' of big_1.png begins with 'big_', which the labels of big.png use; rename one of them"},
        // Of several clashes, the first input whose labels are taken, and of those that take them, the first.
        {{"sky_b.png", "sky.png", "a_y_z.png", "a_y.png", "sky_a.png", "a.png"},
         "IMAGE: the name 'sky_b' of sky_b.png begins with 'sky_', which the labels of sky.png use; rename one of them"},
        {{"q_y.png", "p_x.png", "q.png", "p.png"},
         "IMAGE: the name 'q_y' of q_y.png begins with 'q_', which the labels of q.png use; rename one of them"},
        {{"--format", "c", "-o", "out.h", "a.png", "out_sprites.png"},
         "IMAGE: the name 'out_sprites' of out_sprites.png is one the C file gives its include guard or its table "
         "of sprites; rename it or choose another -o"},
        {{"--format", "c", "-o", "sprites/out.h", "OUT_H.png"},
         "IMAGE: the name 'OUT_H' of OUT_H.png is one the C file gives its include guard or its table of sprites; "
         "rename it or choose another -o"},
    };
    // The whole message is compared, so a change of wording in the parser needs the same change
    // here. EXPECT lets the remaining rows run after a mismatch.
    for (const auto& c : cases) {
        const ParseOutcome parsed = ParseConvertOptions(c.args);
        EXPECT_FALSE(parsed.options);
        EXPECT_EQ(parsed.error, c.error);
    }
}

// Names an assembler refuses are taken where no assembler reads them; the
// Target window's label follows the same rule for its format.
TEST(ConvertOptions, LabelsByTheirReader) {
    // Each label here would be refused under some other format: int is a C keyword, yet binary and
    // BDF output accept it. The rows with --font need no input picture.
    const std::vector<std::vector<std::string>> taken{
        {"--format", "c", "--label", "E", "a"},          {"--format", "xbm", "--label", "x", "a"},
        {"--format", "micropython", "--label", "L", "a"}, {"--format", "binary", "--label", "int", "a"},
        {"--font", "f.ttf", "--format", "gfxfont", "--label", "E"},
        {"--font", "f.ttf", "--format", "lvgl", "--label", "a"},
        {"--font", "f.ttf", "--format", "bdf", "--label", "int"},
    };
    for (const auto& args : taken) {
        const ParseOutcome parsed = ParseConvertOptions(args);
        EXPECT_TRUE(parsed.options) << args[1] << " " << args.back() << ": " << parsed.error;
    }
    // Asks the label rule directly, without the parser. E passes for C but not for a listing, so
    // the format decides and not the name alone; int shows that C still has refusals of its own.
    EXPECT_TRUE(IsUsableLabel("E", TextFormat::C));
    EXPECT_TRUE(IsUsableLabel("x", TextFormat::Xbm));
    EXPECT_FALSE(IsUsableLabel("E", TextFormat::Listing));
    EXPECT_FALSE(IsUsableLabel("int", TextFormat::C));
}

// A value spelled like an option is a value: it neither counts as that option
// given nor keeps a preset from setting it.
TEST(ConvertOptions, APresetFillsWhatTheArgumentsDidNotGive) {
    // The layout is compared as a whole, so a preset that sets a field it should leave alone fails
    // the row too.
    struct Case { std::vector<std::string> args; LayoutOptions layout; std::string prefix; };
    LayoutOptions page;
    page.byteOrder = ByteOrder::Page;
    page.bitOrder = BitOrder::LsbFirst;
    // Its equate is left at the default, which is also the text the last row passes to --equate.
    // The given text must still beat the preset's DEF form, so the parser has to know that the
    // option was given; comparing its value with the default would not tell.
    LayoutOptions cellsEquate;
    cellsEquate.cellWidth = cellsEquate.cellHeight = 8;
    // Only the bit order differs from the preset's layout: one option given by the user does not
    // switch off the rest of the preset.
    LayoutOptions pageMsb = page;
    pageMsb.bitOrder = BitOrder::MsbFirst;
    LayoutOptions cells;
    cells.cellWidth = cells.cellHeight = 8;
    cells.equate = "DEF %s EQU %d";  // RGBDS's, as no --equate was given
    // The two msb rows differ in the order of --target and --bit-order and expect the same layout,
    // so presets cannot simply be applied as they are met. In the first row --bit-order is the
    // prefix text, and the preset's LsbFirst must still arrive.
    const Case cases[] = {
        {{"--target", "ssd1306", "--prefix", "--bit-order", "s.pbm"}, page, "--bit-order"},
        {{"--target", "gb-1bpp", "--prefix", "--cell", "s.pbm"}, cells, "--cell"},
        {{"--target=ssd1306", "--bit-order", "msb", "s.pbm"}, pageMsb, "\t.db\t"},
        {{"--bit-order", "msb", "--target", "ssd1306", "s.pbm"}, pageMsb, "\t.db\t"},
        {{"--target", "gb-1bpp", "--equate", "%s = %d", "s.pbm"}, cellsEquate, "\tdb\t"},
    };
    for (const auto& c : cases) {
        const ParseOutcome parsed = ParseConvertOptions(c.args);
        ASSERT_TRUE(parsed.options) << parsed.error;
        EXPECT_EQ(parsed.options->resolved.layout, c.layout) << c.args[2];
        EXPECT_EQ(parsed.options->resolved.rowPrefix, c.prefix);
        // Proves that the option-like text was consumed as the value of --prefix and did not end
        // up among the inputs.
        EXPECT_EQ(parsed.options->inputs, std::vector<std::string>{"s.pbm"});
    }
}

// What a preset's consumer needs is implied only where the user gave nothing:
// given text options win, and other formats are left alone.
TEST(ConvertOptions, APresetImpliesItsConsumersText) {
    struct Case { std::vector<std::string> args; std::string prefix, equate, attribute, include; };
    // The attribute and its include are decided apart. An empty attribute that was given counts as
    // given and removes both. PROGMEM brings the include as a whole word, also after another
    // attribute, while MY_PROGMEM does not, so a plain substring search would fail here. Without a
    // preset, PROGMEM alone adds no include. The c64-sprite pair shows the format's part: .byte in
    // a listing, four spaces in C. With gb-1bpp a given prefix replaces only the prefix, and the
    // preset's equate stays.
    const Case cases[] = {
        {{"--target", "arduboy", "--format", "c", "s.pbm"}, "    ", "%s = %d", "PROGMEM", "avr/pgmspace.h"},
        {{"--target", "arduboy", "--format", "c", "--c-attribute", "", "s.pbm"}, "    ", "%s = %d", "", ""},
        // An attribute given that needs the preset's include keeps it; another drops it.
        {{"--target", "arduboy", "--format", "c", "--c-attribute", "PROGMEM", "s.pbm"}, "    ", "%s = %d", "PROGMEM",
         "avr/pgmspace.h"},
        {{"--target", "arduboy", "--format", "c", "--c-attribute", "__attribute__((used)) PROGMEM", "s.pbm"}, "    ",
         "%s = %d", "__attribute__((used)) PROGMEM", "avr/pgmspace.h"},
        {{"--target", "arduboy", "--format", "c", "--c-attribute", "MY_PROGMEM", "s.pbm"}, "    ", "%s = %d",
         "MY_PROGMEM", ""},
        {{"--format", "c", "--c-attribute", "PROGMEM", "s.pbm"}, "    ", "%s = %d", "PROGMEM", ""},
        {{"--target", "arduboy", "s.pbm"}, "\t.db\t", "%s = %d", "", ""},
        {{"--target", "gb-1bpp", "s.pbm"}, "\tdb\t", "DEF %s EQU %d", "", ""},
        {{"--target", "gb-1bpp", "--prefix", "<t>.db<t>", "s.pbm"}, "\t.db\t", "DEF %s EQU %d", "", ""},
        {{"--target", "c64-sprite", "s.pbm"}, "\t.byte\t", "%s = %d", "", ""},
        {{"--target", "c64-sprite", "--format", "c", "s.pbm"}, "    ", "%s = %d", "", ""},
        {{"--target", "atari2600", "s.pbm"}, "\t.byte\t", "%s = %d", "", ""},
        {{"--target", "zx-sprite", "s.pbm"}, "\tdefb\t", "%s: equ %d", "", ""},
    };
    // Each row checks the four texts together, so a preset that fills one of them for the wrong
    // format is caught even where the row is about another.
    for (const auto& c : cases) {
        const ParseOutcome parsed = ParseConvertOptions(c.args);
        ASSERT_TRUE(parsed.options) << parsed.error;
        const ResolvedOptions& r = parsed.options->resolved;
        EXPECT_EQ(r.rowPrefix, c.prefix) << c.args[1];
        EXPECT_EQ(r.layout.equate, c.equate) << c.args[1];
        EXPECT_EQ(r.layout.cAttribute, c.attribute) << c.args[1];
        EXPECT_EQ(r.layout.cInclude, c.include) << c.args[1];
    }
    // --radix binary in C: the binary form C reads.
    const ParseOutcome binary = ParseConvertOptions({"--format", "c", "--radix", "binary", "s.pbm"});
    ASSERT_TRUE(binary.options) << binary.error;
    // --radix names only the base and leaves the spelling to the format, so binary resolves to a
    // form C accepts. Asking outright for --notation %01010101 with C is refused instead, as the
    // error table shows.
    EXPECT_EQ(binary.options->resolved.notation, Notation::PrefixBinary);
}
