#include <gtest/gtest.h>

#include "image_file.h"

using namespace bitloom;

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
