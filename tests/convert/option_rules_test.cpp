/*
 * Exercises the rules that keep the Target window's choice and the main window's options
 * consistent, and the rule on what each text format accepts. FollowMainWindow carries a change
 * from the main window into the choice, ApplyToMainWindow carries one the other way, and
 * ChooseTarget does the latter for a whole preset; whichever is called last decides. The tests
 * change one side, call the matching function and look at both. TextFormatRefusal is checked
 * against fixed messages first and then serves as the measure for the windows.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "choice_options.h"
#include "option_names.h"
#include "option_rules.h"
#include "../generator/target_test_support.h"

using namespace bitloom;

// Where the two windows overlap, the last change wins and both show it.
TEST(TargetOverlap, ByteOrderInvertPaddingAndNotation) {
    {
        // The main window's byte order is an index: 0 is Horizontal, 1 is Vertical, and -1 means
        // that its list has no entry for the layout.
        OutputOptions main = Main();
        main.byteOrder = 1;
        TargetChoice choice = ChooseTarget(Index("ssd1306"), main);
        EXPECT_EQ(main.byteOrder, -1) << "pages: the main window's list shows no entry";
        // Nothing was changed by the user here, so the -1 must not be taken for a choice: the
        // preset stays as it is and keeps its pages.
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
        // The same change that made the display preset custom leaves this target a preset, as it
        // does not fix the byte order.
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
        // A copy, because the next call needs the choice being left in order to take back the
        // invert and padding that it had set.
        const TargetChoice epaper = choice;
        choice = ChooseTarget(Index("ssd1306"), main, &epaper);
        EXPECT_EQ(main.invert, 0) << "what e-paper named goes when it goes";
        EXPECT_EQ(main.padding, 0);
        choice = ChooseTarget(Index("epaper"), main, &choice);
        // Contradicts a value that the target itself names, unlike the radix above, and so turns
        // the choice custom.
        main.invert = 0;
        FollowMainWindow(choice, main);
        EXPECT_TRUE(choice.custom);
    }
    {
        OutputOptions main = Main();
        TargetChoice choice = MakeCustom(ChooseTarget(Index("adafruit-gfx"), main));
        choice.layout.format = TextFormat::C;
        // True tells that the main window had to change: its notation and its row prefix were not
        // fit for C.
        EXPECT_TRUE(ApplyToMainWindow(choice, main));
        EXPECT_EQ(ResolveNotation(main.radix, main.notation), Notation::PrefixHex) << "C cannot read %01010101";
        EXPECT_EQ(main.rowPrefix, "    ");
        main.radix = kRadixBinary;  // the user picks a notation C cannot read
        main.notation = 0;
        // The conflict is the same as before but runs the other way: the main window changed last,
        // so it keeps its notation and the choice gives up C.
        FollowMainWindow(choice, main);
        EXPECT_EQ(choice.layout.format, TextFormat::Listing);
    }
}

TEST(TextFormatRules, WhatEachFormatTakesInTheOptionsWords) {
    struct Case { TextFormat format; Notation notation; Compression compression; const char* refusal; };
    // An empty text means accepted. C goes with run-length compression and several notations, XBM
    // with 0xFF and no compression.
    const Case cases[] = {
        {TextFormat::Listing, Notation::PercentBinary, Compression::Rle, ""},
        {TextFormat::C, Notation::PrefixHex, Compression::Rle, ""},
        {TextFormat::C, Notation::PrefixBinary, Compression::None, ""},
        {TextFormat::C, Notation::Decimal, Compression::None, ""},
        {TextFormat::C, Notation::DollarHex, Compression::None,
         "--notation: '$FF' is not one C reads; use one of: 0xFF, 123, 0b01010101"},
        {TextFormat::Xbm, Notation::PrefixHex, Compression::None, ""},
        {TextFormat::Xbm, Notation::PrefixHex, Compression::Rle, "--format: 'xbm' takes no --rle"},
        {TextFormat::Xbm, Notation::Decimal, Compression::None, "--format: 'xbm' takes only --notation 0xFF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextFormatRefusal(c.format, c.notation, c.compression), c.refusal)
            << static_cast<int>(c.format) << " " << NotationSample(c.notation);
}

// The window keeps a text format exactly where the rule lets it, and for C
// (whose notation the window spells out) the converter refuses it for the
// same reason.
TEST(TextFormatRules, TheWindowFollowsTheConvertersRule) {
    for (const TextFormat format : {TextFormat::Listing, TextFormat::C, TextFormat::Xbm})
        for (const NotationEntry& entry : NotationTable())
            for (const int rle : {0, 1}) {
                OutputOptions main = Main();
                main.radix = static_cast<int>(entry.radix);
                // The main window's notation is an index into the list of its radix and not into
                // the whole table, so the sample is looked up there.
                const std::vector<std::string>& list = NotationList(main.radix);
                main.notation = static_cast<int>(std::find(list.begin(), list.end(), entry.sample) - list.begin());
                main.rle = rle;
                TargetChoice choice = MakeCustom(ChooseTarget(0, main));
                choice.layout.format = format;
                // Worked out before either window is adjusted, because FollowMainWindow may change
                // the format that it judges.
                const std::string rule = TextFormatRefusal(
                    format, entry.notation, rle == 1 ? Compression::Rle : Compression::None);
                SCOPED_TRACE(std::to_string(static_cast<int>(format)) + " " + entry.sample + " rle " + std::to_string(rle));
                if (format == TextFormat::C) {
                    // Has to come before FollowMainWindow, which would drop the refused format and
                    // the refusal with it.
                    EXPECT_EQ(ChoiceRefusal(choice, main), rule);
                }
                FollowMainWindow(choice, main);
                // Holds in both directions: an accepted format must stay and a refused one must
                // go.
                EXPECT_EQ(choice.layout.format == format, rule.empty());

                // From the Target window the same format brings the main window to what it takes.
                choice.layout.format = format;
                // The format is put back first, since the step before may have dropped it. Now the
                // main window gives way: XBM with '$FF' and compression ends as 0xFF without it,
                // so asking the rule again with the main window's new values finds nothing to
                // refuse.
                ApplyToMainWindow(choice, main);
                EXPECT_EQ(TextFormatRefusal(format, ResolveNotation(main.radix, main.notation),
                                            main.rle == 1 ? Compression::Rle : Compression::None), "");
            }
}
