#include <gtest/gtest.h>

#include "option_names.h"
#include "option_rules.h"
#include "../generator/target_test_support.h"

using namespace bitloom;

// Where the two windows overlap, the last change wins and both show it.
TEST(TargetOverlap, ByteOrderInvertPaddingAndNotation) {
    {
        OutputOptions main = Main();
        main.byteOrder = 1;
        TargetChoice choice = ChooseTarget(Index("ssd1306"), main);
        EXPECT_EQ(main.byteOrder, -1) << "pages: the main window's list shows no entry";
        FollowMainWindow(choice, main);
        EXPECT_FALSE(choice.custom);
        EXPECT_EQ(choice.layout.byteOrder, ByteOrder::Page);
        main.byteOrder = 0;  // the user picks Horizontal in the main window
        FollowMainWindow(choice, main);
        EXPECT_TRUE(choice.custom);
        EXPECT_EQ(choice.layout.byteOrder, ByteOrder::Horizontal);
        EXPECT_EQ(ChoiceTitle(choice), "Custom (from " + Targets()[Index("ssd1306")].name + ")");
        EXPECT_EQ(choice.layout.bitOrder, BitOrder::LsbFirst) << "the rest of the target stays";
    }
    {
        OutputOptions main = Main();
        TargetChoice choice = ChooseTarget(Index("ssd1306"), main);
        choice = ChooseTarget(0, main);
        EXPECT_EQ(main.byteOrder, 0) << "leaving pages for the window's own layout shows Horizontal";
        main.byteOrder = 1;
        FollowMainWindow(choice, main);
        EXPECT_FALSE(choice.custom) << "the window's own layout takes either order";
        EXPECT_EQ(choice.layout.byteOrder, ByteOrder::Vertical);
    }
    {
        OutputOptions main = Main();
        TargetChoice choice = ChooseTarget(Index("epaper"), main);
        EXPECT_EQ(main.invert, 1);
        EXPECT_EQ(main.padding, 1);
        main.radix = kRadixHexadecimal;  // what the target leaves free changes nothing
        FollowMainWindow(choice, main);
        EXPECT_FALSE(choice.custom);
        const TargetChoice epaper = choice;
        choice = ChooseTarget(Index("ssd1306"), main, &epaper);
        EXPECT_EQ(main.invert, 0) << "what e-paper named goes when it goes";
        EXPECT_EQ(main.padding, 0);
        choice = ChooseTarget(Index("epaper"), main, &choice);
        main.invert = 0;
        FollowMainWindow(choice, main);
        EXPECT_TRUE(choice.custom);
    }
    {
        OutputOptions main = Main();
        TargetChoice choice = MakeCustom(ChooseTarget(Index("adafruit-gfx"), main));
        choice.layout.format = TextFormat::C;
        EXPECT_TRUE(ApplyToMainWindow(choice, main));
        EXPECT_EQ(ResolveNotation(main.radix, main.notation), Notation::PrefixHex) << "C cannot read %01010101";
        EXPECT_EQ(main.rowPrefix, "    ");
        main.radix = kRadixBinary;  // the user picks a notation C cannot read
        main.notation = 0;
        FollowMainWindow(choice, main);
        EXPECT_EQ(choice.layout.format, TextFormat::Listing);
    }
}
