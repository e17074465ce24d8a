#include <gtest/gtest.h>

#include "convert_options.h"
#include "image_file.h"

using namespace bitloom;

TEST(ConvertOptions, MapsEveryOptionOntoTheWindowsOptions) {
    const ParseOutcome parsed = ParseConvertOptions({"--size", "12x3", "--invert", "--padding=black", "--byte-order",
                                                     "vertical", "--rle", "--notation", "0FFh", "--prefix", "<t>x",
                                                     "--wrap", "7a", "--format", "binary", "-o", "out", "pic.png"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    const OutputOptions& o = parsed.options->output;
    EXPECT_EQ(o.widthText, "12");
    EXPECT_EQ(o.heightText, "3");
    EXPECT_EQ(o.invert, 1);
    EXPECT_EQ(o.padding, 1);
    EXPECT_EQ(o.byteOrder, 1);
    EXPECT_EQ(o.rle, 1);
    EXPECT_EQ(o.radix, 1);
    EXPECT_EQ(o.notation, 1);
    EXPECT_EQ(o.rowPrefix, "<t>x");
    EXPECT_EQ(o.wrapText, "7a");
    EXPECT_EQ(parsed.options->format, OutputFormat::Binary);
    EXPECT_EQ(parsed.options->outputPath, "out");
    EXPECT_EQ(parsed.options->input, "pic.png");
}

TEST(ConvertOptions, DefaultsAreTheStartUpState) {
    const ParseOutcome parsed = ParseConvertOptions({"-"});
    ASSERT_TRUE(parsed.options);
    const OutputOptions& o = parsed.options->output;
    EXPECT_TRUE(o.widthText.empty() && o.heightText.empty());
    EXPECT_EQ(o.radix, 0);
    EXPECT_EQ(o.notation, 0);
    EXPECT_EQ(o.rowPrefix, "<t>.db<t>");
    EXPECT_EQ(o.wrapText, "12");
    EXPECT_EQ(parsed.options->input, "-");
}

TEST(ConvertOptions, ErrorsNameTheOptionAndTheAcceptedValues) {
    struct Case { std::vector<std::string> args; const char* error; };
    const Case cases[] = {
        {{"--radix", "octal", "a"}, "--radix: 'octal' is not one of: binary, hexadecimal, decimal"},
        {{"--byte-order", "diagonal", "a"}, "--byte-order: 'diagonal' is not one of: horizontal, vertical"},
        {{"--format", "hex", "a"}, "--format: 'hex' is not one of: listing, binary"},
        {{"--size", "12", "a"}, "--size: '12' is not WxH, for example 16x8"},
        {{"--wrap"}, "--wrap: needs a value"},
        {{"--rle=yes", "a"}, "--rle: takes no value"},
        {{"a", "b"}, "IMAGE: only one input may be given, got 2"},
        {{"--reverse", "a"}, "--reverse: needs --size WxH"},
    };
    for (const auto& c : cases) {
        const ParseOutcome parsed = ParseConvertOptions(c.args);
        EXPECT_FALSE(parsed.options);
        EXPECT_EQ(parsed.error.rfind(c.error, 0), 0u) << parsed.error;
    }
}

TEST(DecodePicture, PnmFormsAndBrokenFiles) {
    struct Case { std::string bytes; int width; std::vector<ColorRef> pixels; };
    const Case cases[] = {
        {"P1 3 1 1 0 1", 3, {0, 0xFFFFFF, 0}},
        {"P1\n3 1\n101", 3, {0, 0xFFFFFF, 0}},
        {"P2 2 1 15 0 15", 2, {0, 0xFFFFFF}},
        {"P3 1 1 255 255 0 0", 1, {0x0000FF}},
        {std::string("P4 3 1\n\xA0", 8), 3, {0, 0xFFFFFF, 0}},
        {std::string("P5 2 1 65535\n\x00\x00\xff\xff", 17), 2, {0, 0xFFFFFF}},
        {std::string("P6 1 1 255\n\x01\x02\x03", 14), 1, {0x030201}},
    };
    for (const auto& c : cases) {
        auto decoded = DecodePicture(c.bytes);
        ASSERT_TRUE(std::holds_alternative<PixelSurface>(decoded)) << c.bytes << ": " << std::get<std::string>(decoded);
        const PixelSurface& s = std::get<PixelSurface>(decoded);
        ASSERT_EQ(s.Width(), c.width);
        for (int x = 0; x < c.width; ++x) EXPECT_EQ(s.GetPixel(x, 0), c.pixels[x]) << c.bytes << " x " << x;
    }
    for (const std::string bad : {"", "P1 3", "P5 2 1 255\n\x01", "P2 0 0 255", "\x89PNG\r\n\x1a\n broken", "P6 100000 100000 255\n"})
        EXPECT_TRUE(std::holds_alternative<std::string>(DecodePicture(bad))) << bad;
}
