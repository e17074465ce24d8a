// The conversion runs: which way a picture is decoded, and that the ways give
// the same text; the font's grey rendering made 1-bit by the options' rule.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "command_line.h"
#include "font_run.h"
#include "image_file.h"
#include "picture_run.h"
#include "sprite_session.h"

using namespace bitloom;

namespace {

ConvertOptions Parsed(const std::vector<std::string>& args) {
    const ParseOutcome parsed = ParseConvertOptions(args);
    EXPECT_TRUE(parsed.options.has_value()) << parsed.error;
    return parsed.options.value_or(ConvertOptions{});
}

class BytesInput : public PictureInput {
public:
    explicit BytesInput(std::string bytes) : bytes_(std::move(bytes)) {}
    std::string_view View() const override { return bytes_; }
    Result<Done> Release() override { return Done{}; }
    void Passed(size_t) override {}

private:
    std::string bytes_;
};

// A 13 x 6 grey ramp with a light and a dark corner, as a binary PGM.
std::string GreyRamp() {
    std::string pgm = "P5\n13 6\n255\n";
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 13; ++x) pgm += static_cast<char>((x * 20 + y * 9) % 256);
    return pgm;
}

std::string Converted(const std::vector<std::string>& args) {
    const ConvertOptions options = Parsed(args);
    PictureRun run(options);
    BytesInput input(GreyRamp());
    const Result<std::string> text = run.Convert("ramp.pgm", input);
    EXPECT_TRUE(text.has_value()) << (text ? "" : text.error().message);
    return run.Head() + (text ? *text : "") + run.Tail();
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace

TEST(PictureRun, TheDecodeRouteFollowsFromTheOptions) {
    struct Case { std::vector<std::string> args; DecodeRoute route; };
    const Case cases[] = {
        {{}, DecodeRoute::Bits},
        {{"--target", "ssd1306"}, DecodeRoute::Bits},
        {{"--threshold", "383"}, DecodeRoute::Bits},
        {{"--dither", "atkinson"}, DecodeRoute::Bits},
        {{"--mask"}, DecodeRoute::Colours},
        {{"--planes", "grey4"}, DecodeRoute::CodedPlanes},
        {{"--planes", "grey4", "--dither", "floyd-steinberg"}, DecodeRoute::Frames},
        {{"--planes", "grey4", "--mask"}, DecodeRoute::Frames},
        {{"--frames", "all"}, DecodeRoute::Frames},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("PICTURE");
        std::string line;
        for (const std::string& a : c.args) line += a + " ";
        EXPECT_EQ(static_cast<int>(DecodeRouteOf(Parsed(args))), static_cast<int>(c.route)) << line;
    }
}

// Every rule, applied row by row on the way straight to bits, gives the text
// of the way through colours (the picture's surface, the rule on the sprite's
// area, then the window's threshold, the canvas composed and read).
TEST(PictureRun, TheRoutesGiveTheSameText) {
    const std::vector<std::vector<std::string>> rules = {
        {}, {"--threshold", "383"}, {"--threshold", "200"}, {"--dither", "floyd-steinberg"},
        {"--dither", "atkinson", "--threshold", "450"}, {"--dither", "bayer4"}};
    const std::vector<std::vector<std::string>> layouts = {
        {}, {"--size", "16x8", "--target", "arduboy"}, {"--size", "9x5", "--notation", "$FF"}, {"--size", "11x4", "--invert"}};
    for (const auto& rule : rules)
        for (const auto& layout : layouts) {
            std::vector<std::string> args = layout;
            args.insert(args.end(), rule.begin(), rule.end());
            std::string line;
            for (const std::string& a : args) line += a + " ";
            args.push_back("ramp.pgm");
            const ConvertOptions options = Parsed(args);
            ASSERT_EQ(DecodeRouteOf(options), DecodeRoute::Bits) << line;

            Decoded decoded = DecodePicture(GreyRamp(), ReadArea{kCanvasWidth, kCanvasHeight});
            ASSERT_TRUE(decoded.has_value());
            SpriteSession session(CanvasExtent::Sprite);
            const ResolvedOptions resolved =
                PrepareSprite(session, std::move(*decoded), options.resolved, options.widthText,
                              options.heightText, options.bitsGiven ? &options.bits : nullptr, nullptr);
            const Result<GenerationResult> colours = session.Generate(true, resolved, options.NameOf("ramp.pgm"));
            ASSERT_TRUE(colours.has_value()) << line;
            const std::string text = Converted(args);
            EXPECT_FALSE(text.empty());
            EXPECT_EQ(text, colours->listing) << line;
        }
}

// Grey rendering is made 1-bit by the one threshold of the options, in the
// conversion and in the sample sheet's grey line alike.
TEST(FontRun, GreyRenderingTakesTheOptionsThreshold) {
    const std::string path = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    const std::string font = ReadFile(path);
    ASSERT_FALSE(font.empty());
    auto text = [&](const char* threshold) {
        ConvertOptions options = Parsed({"--font", path, "--font-size", "24", "--chars", "65-70", "--hinting", "grey",
                                         "--threshold", threshold});
        const FontConversion converted = ConvertFontBytes(font, options, path);
        EXPECT_FALSE(converted.error.has_value()) << converted.error->message;
        const Result<BitImage> sheet = FontSampleSheet(font, options.font.options, options.bits, "AB");
        EXPECT_TRUE(sheet.has_value());
        return std::make_pair(converted.text, sheet ? sheet->bits : std::vector<uint8_t>{});
    };
    const auto light = text("150"), plain = text("383"), dark = text("700");
    EXPECT_NE(light.first, plain.first);
    EXPECT_NE(dark.first, plain.first);
    EXPECT_NE(light.second, plain.second);
    // Without --threshold the window's rule is the one in effect.
    ConvertOptions options = Parsed({"--font", path, "--font-size", "24", "--chars", "65-70", "--hinting", "grey"});
    EXPECT_EQ(ConvertFontBytes(font, options, path).text, plain.first);
}
