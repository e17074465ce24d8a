/*
 * Checks the path from a bit picture to packed bytes, to listing or C text, and back again.
 * Sprites are drawn as rows of '#' and '.', options start as typed text and are resolved, and
 * single tests then adjust the resolved layout before encoding. The first tests pin the building
 * blocks (turning, packing, cutting into cells), the middle ones the encoded bytes and the exact
 * text written from them, and the last one decodes that text with the same options. The tests
 * share helpers but no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <random>

#include "generator.h"
#include "target_output.h"

using namespace bitloom;

namespace {

// A bit picture from text rows: '#' 1, anything else 0.
BitImage Bits(const std::vector<std::string>& rows) {
    // The width comes from the first row, and the loop below indexes the others unchecked, so
    // later rows must be at least as long. No rows at all gives a 0 x 0 picture.
    BitImage image(rows.empty() ? 0 : static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) image.Set(x, y, rows[y][x] == '#');
    return image;
}

// The inverse of Bits for '#' and '.' rows. Comparing rows rather than pictures makes a failed
// expectation print the picture itself.
std::vector<std::string> Rows(const BitImage& image) {
    std::vector<std::string> rows;
    for (int y = 0; y < image.height; ++y) {
        std::string row;
        for (int x = 0; x < image.width; ++x) row += image.At(x, y) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// Sizes go in as text because ResolveOptions takes what a user types. Callers set layout,
// compression, notation and row prefix on the result, so those values never pass through
// ResolveOptions.
ResolvedOptions Hex(const char* width, const char* height) {
    OutputOptions o;
    o.widthText = width;
    o.heightText = height;
    o.radix = kRadixHexadecimal;
    return ResolveOptions(o);
}

// Only for sprites and layouts that are expected to fit; tests of refusals call EncodeSprite
// directly. The error is read only on failure, since gtest evaluates the streamed part only then.
EncodedSprite Encode(const BitImage& sprite, const ResolvedOptions& options) {
    auto encoded = EncodeSprite(sprite, options);
    EXPECT_TRUE(encoded.has_value()) << encoded.error().message;
    return *encoded;
}

}  // namespace

TEST(Transform, RotationsAndFlips) {
    // Three by two and without symmetry, so swapped sides, a turn the wrong way or the wrong
    // mirror all change the rows. Only a half turn and a flip both ways agree, as they must.
    const BitImage image = Bits({"#..", "##."});
    struct Case { Rotation rotation; Flip flip; std::vector<std::string> rows; };
    const Case cases[] = {
        {Rotation::None, Flip::None, {"#..", "##."}},
        {Rotation::Quarter, Flip::None, {"##", "#.", ".."}},  // top-left pixel to the top right
        {Rotation::Half, Flip::None, {".##", "..#"}},
        {Rotation::ThreeQuarters, Flip::None, {"..", ".#", "##"}},
        {Rotation::None, Flip::Horizontal, {"..#", ".##"}},
        {Rotation::None, Flip::Vertical, {"##.", "#.."}},
        {Rotation::None, Flip::Both, {".##", "..#"}},
        {Rotation::Quarter, Flip::Horizontal, {"##", ".#", ".."}},  // turned first, then mirrored
    };
    for (const Case& c : cases)
        EXPECT_EQ(Rows(TransformBits(image, c.rotation, c.flip)), c.rows)
            << static_cast<int>(c.rotation) << "/" << static_cast<int>(c.flip);
    // Round trip over the 16 pairs of rotation and flip, relying on both enums numbering their
    // values 0 to 3. As the turn comes first, undoing means taking off the mirror before turning
    // back.
    for (int r = 0; r < 4; ++r)
        for (int f = 0; f < 4; ++f) {
            const auto rotation = static_cast<Rotation>(r);
            const auto flip = static_cast<Flip>(f);
            EXPECT_EQ(UntransformBits(TransformBits(image, rotation, flip), rotation, flip), image) << r << "/" << f;
        }
}

TEST(Packing, ByteOrdersBitOrdersAndPadding) {
    // 9 x 9: column 0 and row 0 dark. Padding black fills to whole bytes.
    std::vector<std::string> rows(9, "#........");
    // Nine is one more than a byte holds, so in each order the ninth row or column spills into a
    // second byte with one real pixel and seven of padding. That gives 18 bytes each time: 9 rows
    // of 2, 2 strips of 9, or 2 bands of 9.
    rows[0] = "#########";
    const BitImage cell = Bits(rows);
    struct Case { ByteOrder packing; BitOrder bits; uint8_t padding; ByteString bytes; };
    // Second case, row 1: pixel 0 is dark and sits in the lowest bit, giving 0x01; pixel 8 is
    // light and the seven padding bits above it are 1, giving 0xFE. Last case, column 1: row 0 is
    // the top bit, giving 0x80; in band 1 row 8 is light over padding of 1s, giving 0x7F.
    const Case cases[] = {
        // Rows of two bytes; the second byte holds pixel 8 and seven padding pixels.
        {ByteOrder::Horizontal, BitOrder::MsbFirst, 0,
         {0xFF, 0x80, 0x80, 0x00, 0x80, 0x00, 0x80, 0x00, 0x80, 0x00, 0x80, 0x00, 0x80, 0x00, 0x80, 0x00, 0x80, 0x00}},
        {ByteOrder::Horizontal, BitOrder::LsbFirst, 1,
         {0xFF, 0xFF, 0x01, 0xFE, 0x01, 0xFE, 0x01, 0xFE, 0x01, 0xFE, 0x01, 0xFE, 0x01, 0xFE, 0x01, 0xFE, 0x01, 0xFE}},
        // The same bytes down two strips.
        {ByteOrder::Vertical, BitOrder::MsbFirst, 0,
         {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        // Pages: a byte per column per band; band 1 holds row 8 and padding rows.
        {ByteOrder::Page, BitOrder::LsbFirst, 0,
         {0xFF, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {ByteOrder::Page, BitOrder::MsbFirst, 1,
         {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0xFF, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F}},
    };
    for (const Case& c : cases) {
        const ByteString bytes = PackCell(cell, c.packing, c.bits, c.padding);
        EXPECT_EQ(bytes, c.bytes) << static_cast<int>(c.packing) << "/" << static_cast<int>(c.bits);
        EXPECT_EQ(bytes.size(), PackedSize(9, 9, c.packing));
        // UnpackCell is not told the padding bit: the 9 x 9 size alone decides which bits are
        // pixels, so cells padded with 0 and with 1 must unpack alike.
        EXPECT_EQ(UnpackCell(bytes, 9, 9, c.packing, c.bits), cell) << "unpacking drops the padding";
    }
    // The arguments are width, then height. A horizontal row is the width in whole bytes (9 pixels
    // take 2), a vertical strip has a byte per pixel row, and a page band has a byte per column; 9
    // x 5 tells the last two apart.
    EXPECT_EQ(CellRowLength(ByteOrder::Horizontal, 9, 9), 2);
    EXPECT_EQ(CellRowLength(ByteOrder::Vertical, 9, 5), 5);
    EXPECT_EQ(CellRowLength(ByteOrder::Page, 9, 5), 9);
    // Three bytes cannot fill a cell that needs 18. The refusal shows as a picture without bits,
    // so callers have to check for that.
    EXPECT_TRUE(UnpackCell(ByteString(3, 0), 9, 9, ByteOrder::Page, BitOrder::MsbFirst).bits.empty());
}

TEST(Cells, CutLeftToRightThenDownAndJoinBack) {
    // Each quarter has its one dark pixel in a different corner, so cells in the wrong order or
    // cut with x and y exchanged cannot pass.
    const BitImage image = Bits({"#...", "..#.", ".#..", "...#"});
    const std::vector<BitImage> cells = CutCells(image, 2, 2);
    // ASSERT, not EXPECT: the next lines index four cells and must not run with fewer.
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(Rows(cells[0]), (std::vector<std::string>{"#.", ".."}));
    EXPECT_EQ(Rows(cells[1]), (std::vector<std::string>{"..", "#."}));
    EXPECT_EQ(Rows(cells[2]), (std::vector<std::string>{".#", ".."}));
    EXPECT_EQ(Rows(cells[3]), (std::vector<std::string>{"..", ".#"}));
    EXPECT_EQ(JoinCells(cells, 2), image);
}

TEST(EncodeSprite, CellsAlignmentHeaderAndCompression) {
    const BitImage sprite = Bits({"########........", "####............"});
    ResolvedOptions o = Hex("16", "2");
    o.layout.cellWidth = 8;
    o.layout.cellHeight = 2;
    // Each 8 x 2 cell packs to 2 bytes and is filled with zeros to 4. The header stays 2 bytes,
    // unaligned, and holds the cell's size rather than the sprite's 16 x 2, so the total is 2 + 2
    // * 4 = 10.
    o.layout.align = 4;
    o.layout.sizeHeader = true;
    const EncodedSprite e = Encode(sprite, o);
    EXPECT_EQ(e.header, (ByteString{8, 2}));
    ASSERT_EQ(e.cells.size(), 2u);
    EXPECT_EQ(e.cells[0], (ByteString{0xFF, 0xF0, 0, 0}));
    EXPECT_EQ(e.cells[1], (ByteString{0x00, 0x00, 0, 0}));
    EXPECT_EQ(e.Size(), 10u);
    EXPECT_EQ(e.Bytes(), (ByteString{8, 2, 0xFF, 0xF0, 0, 0, 0, 0, 0, 0}));

    ResolvedOptions rle = Hex("16", "2");
    rle.compression = Compression::Rle;
    rle.layout.cellWidth = 8;
    rle.layout.cellHeight = 1;
    // Four blank one-byte cells. Compressing the sprite as a whole could merge them into one run;
    // cell by cell, each stays a single literal 0x00.
    const EncodedSprite compressed = Encode(Bits({std::string(16, '.'), std::string(16, '.')}), rle);
    ASSERT_EQ(compressed.cells.size(), 4u);
    EXPECT_EQ(compressed.cells[0], ByteString{0x00}) << "each cell compressed on its own";
}

TEST(EncodeSprite, ShapesThatDoNotFitAreRefused) {
    const BitImage sprite(12, 8);
    ResolvedOptions cells = Hex("12", "8");
    cells.layout.cellWidth = 8;
    cells.layout.cellHeight = 8;
    auto e = EncodeSprite(sprite, cells);
    ASSERT_FALSE(e.has_value());
    // rfind with position 0 matches only at the start, so this pins the option and the value named
    // first and leaves the rest of the wording free. The same idiom is used for the other messages
    // below.
    EXPECT_EQ(e.error().message.rfind("--cell: '8x8'", 0), 0u) << e.error().message;
    cells.layout.rotation = Rotation::Quarter;  // 8 x 12 turned: still not whole cells
    EXPECT_FALSE(EncodeSprite(sprite, cells).has_value());
    // The header stores each side in one byte, so 300 is past its largest value of 255. No cell
    // size is set here, so the whole sprite's size is what the header would hold.
    ResolvedOptions header = Hex("300", "8");
    header.layout.sizeHeader = true;
    auto big = EncodeSprite(BitImage(300, 8), header);
    ASSERT_FALSE(big.has_value());
    EXPECT_EQ(big.error().message.rfind("--size-header: '300x8'", 0), 0u);
}

// With none of the converter's own options, its layout is the window's.
TEST(EncodeSprite, DefaultLayoutIsTheWindowsListing) {
    // A fixed seed keeps the pictures the same from run to run, so a failure can be repeated.
    std::mt19937 rng(7);
    struct Case { const char* w; const char* h; int byteOrder, rle; const char* wrap; int padding; };
    const Case cases[] = {{"21", "13", 0, 0, "12", 0}, {"21", "13", 1, 0, "5", 1}, {"30", "7", 0, 1, "12", 0},
                          {"8", "3", 1, 1, "0", 1},    {"17", "9", 0, 0, "1", 1},  {"64", "2", 1, 0, "2.5", 0}};
    for (const Case& c : cases) {
        OutputOptions o;
        o.widthText = c.w;
        o.heightText = c.h;
        o.byteOrder = c.byteOrder;
        o.rle = c.rle;
        o.wrapText = c.wrap;
        o.padding = c.padding;
        o.radix = kRadixHexadecimal;
        const ResolvedOptions r = ResolveOptions(o);
        BitImage sprite(r.size.width, r.size.height);
        for (auto& bit : sprite.bits) bit = rng() % 3 == 0;
        const uint8_t paddingBit = c.padding;
        // The window's generator takes pixels through a callback and may ask beyond the sprite,
        // where rows are filled to whole bytes. At width 21, columns 21 to 23 answer with the
        // padding colour: black for 1, white for 0.
        auto pixel = [&](int x, int y) -> ColorRef {
            const bool dark = x < sprite.width && y < sprite.height ? sprite.At(x, y) : paddingBit;
            return dark ? 0x000000u : 0xFFFFFFu;
        };
        EncodedSprite state;
        const GenerationResult window = *DumpPictureData(state, true, pixel, r);
        ResolvedOptions t = r;
        // The window's option is a number and the converter's layout an enum, so the byte order is
        // carried over by hand: 0 is Horizontal, 1 Vertical. The window's generator is given no
        // name, hence the empty name for WriteListing.
        t.layout.byteOrder = c.byteOrder == 0 ? ByteOrder::Horizontal : ByteOrder::Vertical;
        EXPECT_EQ(WriteListing(Encode(sprite, t), t, ""), window.listing) << c.w << "x" << c.h;
    }
}

TEST(TargetText, LabelledListingCArrayAndXbm) {
    const BitImage sprite = Bits({"########........", "####............"});
    ResolvedOptions o = Hex("16", "2");
    o.layout.cellWidth = 8;
    o.layout.cellHeight = 2;
    o.layout.sizeHeader = true;
    const EncodedSprite e = Encode(sprite, o);
    // WIDTH and HEIGHT describe one cell because the sprite is cut into cells, and SIZE counts the
    // header too: 2 + 2 * 2 = 6. Each cell gets its own numbered label.
    EXPECT_EQ(WriteListing(e, o, "hero"),
              "hero_WIDTH = 8\r\nhero_HEIGHT = 2\r\nhero_CELLS = 2\r\nhero_SIZE = 6\r\nhero:\r\n"
              "\t.db\t$08,$02\r\nhero_0:\r\n\t.db\t$FF\r\n\t.db\t$F0\r\nhero_1:\r\n\t.db\t$00\r\n\t.db\t$00\r\n");

    // Without cells the sprite is one 16 x 2 block: 4 bytes, zero-filled to 8 and written two to a
    // line, the length of a pixel row. SIZE and the array bound both include the fill.
    ResolvedOptions c = Hex("16", "2");
    c.notation = Notation::PrefixHex;
    c.rowPrefix = "    ";
    c.layout.cAttribute = "PROGMEM";
    c.layout.lineEnd = LineEnd::Lf;
    c.layout.align = 8;  // the last row is short: the cell still ends its line
    EXPECT_EQ(WriteCArray(Encode(sprite, c), c, "hero"),
              "#define hero_WIDTH 16\n#define hero_HEIGHT 2\n#define hero_SIZE 8\n"
              "const unsigned char hero[8] PROGMEM = {\n"
              "    0xFF,0x00,\n    0xF0,0x00,\n    0x00,0x00,\n    0x00,0x00,\n};\n");

    // XBM keeps the leftmost pixel in the lowest bit, so the bit order must be LsbFirst: the four
    // dark pixels that were 0xF0 above become 0x0F.
    ResolvedOptions x = Hex("16", "2");
    x.layout.bitOrder = BitOrder::LsbFirst;
    x.layout.lineEnd = LineEnd::Lf;
    EXPECT_EQ(WriteXbm(Encode(sprite, x), x, "hero"),
              "#define hero_width 16\n#define hero_height 2\nstatic unsigned char hero_bits[] = {\n"
              "   0xFF, 0x00, 0x0F, 0x00};\n");
}

TEST(TargetText, EquatesAndNames) {
    EXPECT_EQ(FormatEquate("%s = %d", "A_SIZE", 12), "A_SIZE = 12");
    EXPECT_EQ(FormatEquate(".equ %s, %d ; 100%%", "A", -3), ".equ A, -3 ; 100%");
    struct Case { const char* format; bool ok; };
    // A format needs exactly one %s followed by one %d, the order in which FormatEquate takes name
    // and value; %% stands for a percent sign. Swapped, missing, extra or other conversions are
    // refused, as is a lone % at the end.
    for (const Case& c : {Case{"%s = %d", true}, Case{"%s equ %d", true}, Case{"#define %s %d", true},
                          Case{"%%%s %d%%", true}, Case{"%d = %s", false}, Case{"%s", false}, Case{"%s %d %d", false},
                          Case{"%s = %x", false}, Case{"%s = %d%", false}, Case{"", false}})
        EXPECT_EQ(IsEquateFormat(c.format), c.ok) << c.format;
    struct Name { const char* path; const char* name; };
    // The folder and the last extension go, and each byte that cannot be in an identifier becomes
    // '_', so the two-byte letter gives two. A leading digit gets '_' in front. Keywords, type
    // names and register names (int, uint8_t, x, AX, r9d) get '_' behind, while names reserved in
    // C get "sprite" in front. A leading dot starts no extension, and "-" has no name to use.
    for (const Name& n : {Name{"hero.png", "hero"}, Name{"art/my-sprite.v2.png", "my_sprite_v2"},
                          Name{"8x8font.pbm", "_8x8font"}, Name{"-", "sprite"}, Name{".hidden", "_hidden"},
                          Name{"caf\xC3\xA9.gif", "caf__"}, Name{"noext", "noext"}, Name{"int.png", "int_"},
                          Name{"uint8_t.pbm", "uint8_t_"}, Name{"x.png", "x_"}, Name{"AX.png", "AX_"},
                          Name{"_Big.png", "sprite_Big"}, Name{"__init.png", "sprite__init"}, Name{"a.png", "a_"},
                          Name{"xmm12.png", "xmm12_"}, Name{"r9d.png", "r9d_"}, Name{"rx.png", "rx"}})
        EXPECT_EQ(IdentifierFromPath(n.path), n.name) << n.path;
    for (const char* ok : {"hero", "_x1", "A_B"}) EXPECT_TRUE(IsIdentifier(ok)) << ok;
    for (const char* bad : {"", "1x", "a-b", "a b", "caf\xC3\xA9"}) EXPECT_FALSE(IsIdentifier(bad)) << bad;
}

// A C file's own names (guard, table of sprites, count) are never reserved
// in C or C++ (no "__", no "_" and a capital first), and follow its base.
TEST(TargetText, CFileNamesAreNeverReservedAndFollowTheFile) {
    struct Case { const char* base; const char* guard; const char* table; const char* count; };
    // Underscores are trimmed at the ends and runs collapse to one before a suffix is added:
    // "int_" would otherwise give "int__sprites", whose double underscore C++ reserves. If nothing
    // is left, as with "__", the guard falls back to X and the table to sprite; a leading digit
    // gets the same words in front.
    const Case cases[] = {
        {"ship", "SHIP_H", "ship_sprites", "ship_SPRITE_COUNT"},
        {"int_", "INT_H", "int_sprites", "int_SPRITE_COUNT"},              // a mangled keyword
        {"while_", "WHILE_H", "while_sprites", "while_SPRITE_COUNT"},
        {"sprite__init", "SPRITE_INIT_H", "sprite_init_sprites", "sprite_init_SPRITE_COUNT"},
        {"_Big", "BIG_H", "Big_sprites", "Big_SPRITE_COUNT"},
        {"__", "X_H", "sprite_sprites", "sprite_SPRITE_COUNT"},
        {"8x8font", "X8X8FONT_H", "sprite_8x8font_sprites", "sprite_8x8font_SPRITE_COUNT"},
        {"my-sprites..v2_", "MY_SPRITES_V2_H", "my_sprites_v2_sprites", "my_sprites_v2_SPRITE_COUNT"},
        {"caf\xC3\xA9", "CAF_H", "caf_sprites", "caf_SPRITE_COUNT"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IncludeGuard(c.base), c.guard) << c.base;
        EXPECT_EQ(TableNames(c.base).sprites, c.table) << c.base;
        EXPECT_EQ(TableNames(c.base).count, c.count) << c.base;
    }
    struct Base { const char* output; const char* first; const char* base; };
    // Without an output file the first sprite's name is used, and also when nothing stands before
    // the dot. Unlike IdentifierFromPath this cuts at the file name's first dot, so "level.1.h"
    // gives "level"; dots in folders do not count.
    for (const Base& b : {Base{"", "ship", "ship"}, Base{"-", "ship", "ship"}, Base{"out/sprites.h", "ship", "sprites"},
                          Base{"art.v2/level.1.h", "ship", "level"}, Base{"dir/.h", "ship", "ship"}})
        EXPECT_EQ(CFileBase(b.output, b.first), b.base) << b.output;

    // Two sprites: the table and its count take the base's name; one sprite has no table.
    const BitImage sprite = Bits({"########"});
    ResolvedOptions c = Hex("8", "1");
    c.notation = Notation::PrefixHex;
    c.rowPrefix = "    ";
    c.layout.lineEnd = LineEnd::Lf;
    const EncodedSprite e = Encode(sprite, c);
    const std::string two = WriteCFile({{"ship", e}, {"boat", e}}, c, "level");
    // The expected text runs through #endif, so it also pins that the table follows the arrays it
    // points to and closes the guard.
    EXPECT_NE(two.find("#define level_SPRITE_COUNT 2\nconst unsigned char *const level_sprites[2] = {\n    ship,\n    boat,\n};\n#endif\n"),
              std::string::npos) << two;
    EXPECT_EQ(two.rfind("#ifndef LEVEL_H\n#define LEVEL_H\n", 0), 0u);
    EXPECT_EQ(WriteCFile({{"ship", e}}, c, "ship").find("sprites"), std::string::npos);
}

TEST(DecodeSprite, ReadsBackWhatWasWrittenAndNamesWhatIsWrong) {
    const BitImage sprite = Bits({"#.......#.......", "####....#......#", "#..............#"});
    ResolvedOptions o = Hex("16", "3");
    o.layout.byteOrder = ByteOrder::Page;
    o.layout.bitOrder = BitOrder::LsbFirst;
    // The quarter turn comes before cutting, so the 3 x 4 cells divide a 3 x 16 picture, not the
    // 16 x 3 one: four cells in one column. Each is a single band of 3 bytes, aligned to 8, which
    // with the header makes 2 + 4 * 8 = 34 bytes.
    o.layout.rotation = Rotation::Quarter;
    o.layout.cellWidth = 3;
    o.layout.cellHeight = 4;
    o.layout.sizeHeader = true;
    o.layout.align = 8;
    const std::string text = WriteListing(Encode(sprite, o), o, "hero");
    // The text does not record rotation, byte order or alignment, so decoding needs the options it
    // was written with, and the same name for its labels.
    auto back = DecodeSprite(text, o, "hero");
    ASSERT_TRUE(back.has_value()) << back.error().message;
    EXPECT_EQ(*back, sprite);

    struct Case { std::string text; const char* name; const char* error; };
    const Case cases[] = {
        {"\t.db\t$03,$05\r\n", "", "the size header says 3x5; the options give 3x4"},
        {"\t.db\t$03,$04\r\n\t.db\t$00\r\n", "", "the data holds 3 bytes; a 16 x 3 sprite needs 34"},
        {text + "\t.db\t$00\r\n", "hero", "the data holds 35 bytes"},
        {text, "", "line 1: 'hero_WIDTH = 3': the line does not begin with the row prefix"},  // no --label given
        {text, "villain", "line 1: 'hero_WIDTH = 3'"},
    };
    for (const Case& c : cases) {
        auto decoded = DecodeSprite(c.text, o, c.name);
        ASSERT_FALSE(decoded.has_value()) << c.error;
        EXPECT_EQ(decoded.error().message.rfind(c.error, 0), 0u) << decoded.error().message;
    }
    // A C header reads back one picture: its cell table is no second array, another input's array is.
    ResolvedOptions c = o;
    // The format tells DecodeSprite to read C instead of a listing. In this form it finds the
    // array without being given a name.
    c.layout.format = TextFormat::C;
    c.notation = Notation::PrefixHex;
    c.rowPrefix = "    ";
    const EncodedSprite encoded = Encode(sprite, c);
    back = DecodeSprite(WriteCFile({{"hero", encoded}}, c, "hero"), c, "");
    ASSERT_TRUE(back.has_value()) << back.error().message;
    EXPECT_EQ(*back, sprite);
    // Two and three inputs, because the message names the first two arrays and adds ", ..." only
    // when there are more. The table of pointers written along with them is not counted.
    for (size_t count : {2u, 3u}) {
        std::vector<NamedSprite> several{{"hero", encoded}, {"villain", encoded}, {"third", encoded}};
        several.resize(count);
        auto refused = DecodeSprite(WriteCFile(several, c, "all"), c, "");
        ASSERT_FALSE(refused.has_value()) << count;
        EXPECT_EQ(refused.error().message, "the C holds " + std::to_string(count) + " arrays ('hero', 'villain'" +
                                               (count > 2 ? ", ..." : "") +
                                               "), the output of several inputs; --reverse reads one picture's output");
    }
    ResolvedOptions rle = Hex("8", "2");
    rle.compression = Compression::Rle;
    rle.layout.cellWidth = 8;
    rle.layout.cellHeight = 1;
    rle.layout.format = TextFormat::Binary;
    // The binary format takes raw bytes, so the string is built from a list of characters; a plain
    // literal would end at the zero. The item expands past the one byte that an 8 x 1 cell holds
    // and must be refused, not cut short.
    const std::string overrun{static_cast<char>(kRleEscape), 0, 2};
    auto decoded = DecodeSprite(overrun, rle, "");
    ASSERT_FALSE(decoded.has_value());
    EXPECT_EQ(decoded.error().message, "cell 0: a run item goes past the cell's 1 bytes");
}
