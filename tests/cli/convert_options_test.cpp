#include <gtest/gtest.h>

#include "convert_options.h"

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
    EXPECT_EQ(parsed.options->inputs, std::vector<std::string>{"pic.png"});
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
    EXPECT_EQ(parsed.options->inputs, std::vector<std::string>{"-"});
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
        {{"--reverse", "--size", "8x8", "a", "b"}, "IMAGE: --reverse takes one input, got 2"},
        {{"--reverse", "a"}, "--reverse: needs --size WxH"},
    };
    for (const auto& c : cases) {
        const ParseOutcome parsed = ParseConvertOptions(c.args);
        EXPECT_FALSE(parsed.options);
        EXPECT_EQ(parsed.error.rfind(c.error, 0), 0u) << parsed.error;
    }
}
