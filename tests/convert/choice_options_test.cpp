// The Target window's choices as typed options: the command line printed
// from them parses back into the same options, and is refused for the same
// reason, for every preset and for a seeded walk through custom choices.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "choice_options.h"
#include "command_line.h"
#include "command_words.h"
#include "one_line.h"
#include "option_names.h"
#include "option_rules.h"
#include "user_presets.h"
#include "../generator/target_test_support.h"

using namespace bitloom;

namespace {

// The fields that differ between two typed options, named; empty when none.
std::string Differences(const ConvertOptions& a, const ConvertOptions& b) {
    // Collects names instead of returning a bool, so that a failed comparison with "" prints which
    // fields differ. A field added to the options goes unnoticed by the tests here until it gets a
    // check of its own.
    std::string out;
    const auto check = [&](bool same, const char* name) {
        if (!same) out += std::string(out.empty() ? "" : ", ") + name;
    };
    const ResolvedOptions &ra = a.resolved, &rb = b.resolved;
    check(ra.inversion == rb.inversion, "inversion");
    check(ra.padding == rb.padding, "padding");
    check(ra.compression == rb.compression, "compression");
    check(ra.notation == rb.notation, "notation");
    check(ra.rowPrefix == rb.rowPrefix, "rowPrefix");
    check(ra.wrap == rb.wrap, "wrap");
    check(ra.layout == rb.layout, "layout");
    // The size is compared as the texts typed and whether one was given, so two spellings of one
    // number count as different.
    check(a.widthText == b.widthText && a.heightText == b.heightText && a.sizeGiven == b.sizeGiven, "size");
    check(a.inputs == b.inputs, "inputs");
    check(a.bits == b.bits && a.bitsGiven == b.bitsGiven, "bits");
    check(a.framesGiven == b.framesGiven && a.frames.first == b.frames.first && a.frames.last == b.frames.last,
          "frames");
    check(a.planes == b.planes, "planes");
    check(a.maskRule.key == b.maskRule.key, "maskRule");
    check(a.label == b.label, "label");
    check(a.fit == b.fit, "fit");
    check(a.prefixText == b.prefixText && a.wrapText == b.wrapText, "texts");
    return out;
}

// The choice's options, printed, parsed back and finished, against the
// same options finished without the words between.
void ExpectRoundTrip(const TargetChoice& choice, const OutputOptions& main, const std::string& what) {
    // Three ways to the same verdict are compared: the printed words parsed again, the typed
    // options finished directly, and ChoiceRefusal. An empty refusal means the options are
    // accepted.
    OptionState typed = ChoiceOptions(choice, main);
    // Taken before FinishOptions, so that the words print the options as chosen and not as
    // completed.
    const std::vector<std::string> words = CommandLineWords(typed);
    const std::string line = CommandLineText(typed);
    // The first word is the program's name, which the parser does not expect.
    const ParseOutcome parsed = ParseConvertOptions(std::vector<std::string>(words.begin() + 1, words.end()));
    const std::string refusal = OneLine(FinishOptions(typed));
    // A failed ASSERT leaves this helper but not the test that called it, so a caller in a loop
    // has to look for the failure itself.
    ASSERT_EQ(refusal, parsed.error) << what << "\n" << line;
    EXPECT_EQ(refusal, ChoiceRefusal(choice, main)) << what;
    // Both sides refused for the same reason, which leaves no options to compare.
    if (!parsed.options) return;
    EXPECT_EQ(Differences(typed.options, *parsed.options), "") << what << "\n" << line;
}

}  // namespace

TEST(ChoiceOptions, EveryPresetParsesBackIntoTheSameOptions) {
    for (size_t i = 0; i < Targets().size(); ++i) {
        for (bool custom : {false, true}) {
            // A fresh main window for each round, because choosing a target writes into it; the
            // settings of one preset would otherwise reach the next.
            OutputOptions main = Main();
            TargetChoice choice = ChooseTarget(static_cast<int>(i), main);
            // A custom choice has its options spelt out where the preset could be named, so both
            // forms of the line are tried.
            if (custom) choice = MakeCustom(choice);
            ExpectRoundTrip(choice, main, Targets()[i].key + (custom ? " (custom)" : ""));
        }
    }
}

TEST(ChoiceOptions, ASeededWalkOfCustomChoicesParsesBackIntoTheSameOptions) {
    std::mt19937 random(30);
    // Gives 0 to count - 1. The plain remainder keeps the walk the same with each standard
    // library, which the standard's distributions do not promise.
    const auto pick = [&](int count) { return static_cast<int>(random() % static_cast<unsigned>(count)); };
    // "-x " begins like an option and "it's" holds a quote: both have to come through as the value
    // of --prefix.
    const char* const prefixes[] = {"<t>.db<t>", "<t>dc.b<t>", "    ", "-x ", "it's"};
    // Texts such as "7a" are carried as typed. Whether they are accepted does not matter here, as
    // long as both sides agree on it.
    const char* const wraps[] = {"12", "1", "7a", "0", "300"};
    const char* const labels[] = {"", "ship", "b2", "_x"};
    const char* const equates[] = {"%s = %d", "%s equ %d", "#define %s %d"};
    const char* const attributes[] = {"", "PROGMEM", "const"};
    const char* const sizes[] = {"12", "16", "8", "", "999"};
    OutputOptions main = Main();
    // The choice and the main window live through the whole walk, so changes pile up into
    // combinations that no single step would make.
    TargetChoice choice = ChooseTarget(0, main);
    for (int step = 0; step < 3000; ++step) {
        // One change a step, as a user makes them: a target, or one option.
        switch (pick(24)) {
            // The old choice is passed along so that what its target set in the main window can be
            // taken back. It is read before the result is assigned over it.
            case 0: choice = ChooseTarget(pick(static_cast<int>(Targets().size())), main, &choice); break;
            case 1: choice.layout.byteOrder = static_cast<ByteOrder>(pick(3)); break;
            case 2: choice.layout.bitOrder = static_cast<BitOrder>(pick(2)); break;
            case 3: {
                // Gives cells of 0x0, 8x8 or 16x16.
                const int side = pick(3);
                choice.layout.cellWidth = side * 8;
                choice.layout.cellHeight = side * 8;
                break;
            }
            // Powers of two from 1 to 64.
            case 4: choice.layout.align = 1 << pick(7); break;
            case 5: choice.layout.sizeHeader = !choice.layout.sizeHeader; break;
            case 6: choice.layout.mask = !choice.layout.mask; break;
            case 7: choice.layout.maskInterleave = static_cast<MaskInterleave>(pick(4)); break;
            case 8: choice.layout.maskOneTransparent = !choice.layout.maskOneTransparent; break;
            // Half the draws give -1, which lies outside the range 0 to 0xFFFFFF of the others and
            // so cannot be taken for one of them.
            case 9: choice.maskKey = pick(2) ? -1 : pick(0x1000000); break;
            case 10: choice.layout.preshift = 1 + pick(8); break;
            case 11: choice.layout.commentArt = !choice.layout.commentArt; break;
            case 12: choice.layout.rotation = static_cast<Rotation>(pick(4)); break;
            case 13: choice.layout.flip = static_cast<Flip>(pick(4)); break;
            case 14: choice.layout.format = static_cast<TextFormat>(std::array{0, 2, 3}[static_cast<size_t>(pick(3))]); break;
            case 15: choice.layout.lineEnd = static_cast<LineEnd>(pick(2)); break;
            case 16: choice.planes = static_cast<PlaneMode>(pick(5)); break;
            case 17:
                choice.frames = pick(2) == 0;
                choice.frameFirst = pick(4);
                // Either -1 or 0 to 2 past the first frame, so a range does not run backwards:
                // from 3 the last is 3, 4 or 5.
                choice.frameLast = pick(3) == 0 ? -1 : choice.frameFirst + pick(3);
                break;
            case 18:
                // 383 is drawn half the time because it is the threshold that the command line
                // leaves out; the rest spread over 1 to 765.
                choice.bits = PictureBitsRule{pick(2) ? 383 : 1 + pick(765), static_cast<Dither>(pick(4))};
                choice.fit = PictureFit{static_cast<FitMode>(pick(3)), pick(2) == 1, pick(2) ? -1 : pick(0x1000000)};
                break;
            case 19:
                choice.label = labels[pick(4)];
                choice.layout.equate = equates[pick(3)];
                choice.layout.cAttribute = attributes[pick(3)];
                break;
            case 20:
                main.invert = pick(2);
                main.padding = pick(2);
                main.rle = pick(3) == 0;
                break;
            case 21:
                // Mostly 0 to 3; -1 comes up when a 0 is drawn together with the one-in-eight
                // decrement, about once in 32 draws.
                main.radix = pick(4) - (pick(8) == 0 ? 1 : 0);
                main.notation = pick(5) - 1;
                break;
            case 22:
                main.rowPrefix = prefixes[pick(5)];
                main.wrapText = wraps[pick(5)];
                break;
            default:
                main.widthText = sizes[pick(5)];
                main.heightText = sizes[pick(5)];
                break;
        }
        // The draw stands first so that each step uses up a number whether or not the choice is
        // custom already; swapping the operands would change the rest of the walk. Once custom,
        // the choice stays so until a target is chosen again.
        if (pick(3) == 0 && !choice.custom) choice = MakeCustom(choice);
        ExpectRoundTrip(choice, main, "step " + std::to_string(step));
        // The faulty state would be carried into the following steps, and they would report the
        // same thing again.
        if (HasFatalFailure() || HasFailure()) break;
    }
}

TEST(ChoiceOptions, PresetsByNameOtherOptionsSpeltOut) {
    struct Case { const char* key; bool custom; const char* text; };
    // The custom e-paper row shows where its last two options come from: choosing the target set
    // invert and padding in the main window, and once the preset is not named they have to be
    // written out.
    const Case cases[] = {
        {"window", false, "bitloom-convert --size 12x10 PICTURE"},
        {"ssd1306", false, "bitloom-convert --target ssd1306 --size 12x10 PICTURE"},
        {"epaper", false, "bitloom-convert --target epaper --size 12x10 PICTURE"},
        {"adafruit-gfx", false, "bitloom-convert --size 12x10 PICTURE"},
        {"arduboy", true, "bitloom-convert --size 12x10 --byte-order page --bit-order lsb --size-header PICTURE"},
        {"epaper", true, "bitloom-convert --size 12x10 --invert --padding black PICTURE"},
    };
    for (const Case& c : cases) {
        OutputOptions main = Main();
        TargetChoice choice = ChooseTarget(Index(c.key), main);
        // Sets the flag alone, so nothing but the way the line is written changes between a preset
        // and its custom form.
        choice.custom = c.custom;
        EXPECT_EQ(ChoiceCommandLine(choice, main), c.text) << c.key;
    }
    // Printing does not judge: '$FF' is a notation that the converter refuses for C, yet the line
    // spells it out as chosen. The refusal comes when the options are finished.
    OutputOptions main = Main();
    main.rowPrefix = "<t>dc.b<t>";
    main.radix = kRadixHexadecimal;
    main.notation = 0;
    main.wrapText = "1";
    TargetChoice choice = MakeCustom(ChooseTarget(Index("gb-1bpp"), main));
    choice.label = "ship";
    choice.layout.equate = "%s equ %d";
    choice.layout.format = TextFormat::C;
    choice.layout.cAttribute = "PROGMEM";
    choice.layout.lineEnd = LineEnd::Lf;
    EXPECT_EQ(ChoiceCommandLine(choice, main),
              "bitloom-convert --size 12x10 --cell 8x8 --notation '$FF' --prefix '<t>dc.b<t>' --wrap 1 --label ship "
              "--equate '%s equ %d' --format c --c-attribute PROGMEM --line-end lf PICTURE");
    // Within single quotes a shell has no escape, so the quoting is closed after "it", an escaped
    // quote follows, and the quoting opens again for the s.
    EXPECT_EQ(ShellQuote("it's"), "'it'\\''s'");
    // How the picture becomes black and white: the converter's words, no threshold beside Bayer's matrix.
    struct Rule { PictureBitsRule bits; const char* args; };
    // The second row has no --threshold because 383 is the default, while 420 is printed beside
    // the dither. In the last row 300 is dropped although it is not the default.
    const Rule rules[] = {
        {{300, Dither::None}, "--threshold 300"},
        {{383, Dither::FloydSteinberg}, "--dither floyd-steinberg"},
        {{420, Dither::Atkinson}, "--threshold 420 --dither atkinson"},
        {{300, Dither::Bayer4}, "--dither bayer4"},
    };
    for (const Rule& r : rules) {
        OutputOptions plain = Main();
        TargetChoice custom = MakeCustom(ChooseTarget(0, plain));
        custom.bits = r.bits;
        EXPECT_EQ(ChoiceCommandLine(custom, plain), std::string("bitloom-convert --size 12x10 ") + r.args + " PICTURE");
    }
}

namespace {

// The words of a line that ShellQuote wrote.
std::vector<std::string> ShellWords(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    // inWord is kept apart from the word's text so that '' yields an empty word, while several
    // spaces in a row yield none. Spaces within quotes belong to the word.
    bool inWord = false, quoted = false;
    for (char c : line) {
        if (quoted) {
            if (c == '\'') quoted = false;
            else word += c;
        } else if (c == '\'') {
            quoted = inWord = true;
        } else if (c == '\\') {
            continue;  // only in '\'' : the quote that follows is taken plain
        } else if (c == ' ') {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // The last word has no space after it to end it.
    if (inWord) words.push_back(word);
    return words;
}

}  // namespace

TEST(UserPresets, NamesFoldersAndFileText) {
    // An absolute configuration folder is used as it stands; a relative or absent one gives way to
    // .config in the home folder. With neither there is no folder, told by an empty string.
    EXPECT_EQ(UserPresetFolder("/x/cfg", "/home/u"), "/x/cfg/Bitloom/presets");
    EXPECT_EQ(UserPresetFolder("relative", "/home/u"), "/home/u/.config/Bitloom/presets");
    EXPECT_EQ(UserPresetFolder(nullptr, "/home/u"), "/home/u/.config/Bitloom/presets");
    EXPECT_EQ(UserPresetFolder("", nullptr), "");
    // The last good name has 40 characters and the last bad one 41, which pins the longest length
    // allowed. The other bad names would be hidden files, leave the folder, or read as an option
    // or as several words on a command line.
    for (const char* good : {"a", "tall-tiles", "v1.2_b", "0123456789012345678901234567890123456789"})
        EXPECT_TRUE(IsUsablePresetName(good)) << good;
    for (const char* bad : {"", "-x", ".hidden", "a/b", "../a", "two words", "it's", "01234567890123456789012345678901234567890"})
        EXPECT_FALSE(IsUsablePresetName(bad)) << bad;
    // The names come back sorted and without their ending. Files with another ending are passed
    // over, and so are those whose stem is no usable name, such as ".preset" with its empty one.
    EXPECT_EQ(UserPresetNames({"b.preset", "a.preset", "c.txt", ".preset", "-x.preset", "a.preset~"}),
              (std::vector<std::string>{"a", "b"}));
    // A file holds a choice whole; what is no preset is refused, saying why.
    OutputOptions main = Main();
    TargetChoice choice = MakeCustom(ChooseTarget(Index("gb-1bpp"), main));
    // Changed away from the preset, so that these values survive only if the file holds them and
    // not just the target's key.
    choice.layout.cellHeight = 16;
    choice.fit = PictureFit{FitMode::Stretch, true, 0x102030};
    choice.bits.dither = Dither::Atkinson;
    const Result<TargetChoice> back = ReadPresetText(PresetFileText(choice));
    ASSERT_TRUE(back);
    EXPECT_TRUE(*back == choice);
    EXPECT_EQ(ReadPresetText("# just a comment\n").error().message, "names no target the converter knows (target=...)");
    // Lines count from 1. The first ends in a carriage return and is still accepted, since the
    // complaint is about the second.
    EXPECT_EQ(ReadPresetText("target=gb-1bpp\r\ncell 8x8\n").error().message, "line 2 is not key=value");
}

// A seeded walk of choices saved as a preset: the command line that names it
// (--preset NAME, then what differs), parsed by the converter reading the
// preset's file, gives the options the choice spelt out gives, or the same refusal.
TEST(UserPresets, TheCommandLineNamingAPresetGivesTheChoicesOptions) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const std::filesystem::path config = std::filesystem::temp_directory_path() / ("bitloom-presets-" + std::to_string(getpid()));
    std::filesystem::create_directories(config / "Bitloom" / "presets");
    // The converter looks for presets below this variable, so it has to be set before the first
    // line is parsed.
    ASSERT_EQ(setenv("XDG_CONFIG_HOME", config.c_str(), 1), 0);
    std::mt19937 random(32);
    const auto pick = [&](int count) { return static_cast<int>(random() % static_cast<unsigned>(count)); };
    int named = 0;
    for (int step = 0; step < 400; ++step) {
        OutputOptions main = Main(pick(2) ? "24" : "12", pick(2) ? "16" : "10");
        TargetChoice choice = MakeCustom(ChooseTarget(pick(static_cast<int>(Targets().size())), main));
        choice.layout.bitOrder = static_cast<BitOrder>(pick(2));
        if (pick(2)) choice.layout.cellWidth = choice.layout.cellHeight = 8;
        if (pick(3) == 0) choice.layout.format = pick(2) ? TextFormat::C : TextFormat::Xbm;
        if (pick(3) == 0) choice.layout.mask = true;
        if (pick(3) == 0) choice.planes = static_cast<PlaneMode>(pick(5));
        choice.fit = PictureFit{static_cast<FitMode>(pick(3)), pick(2) == 1, pick(2) ? -1 : pick(0x1000000)};
        choice.bits.dither = static_cast<Dither>(pick(4));
        if (pick(2)) choice.label = "ship";
        // Brings the main window in line with the choice first; the changes after it are then real
        // departures from the preset, which the line has to add behind its name.
        ApplyToMainWindow(choice, main);
        // The main window's own options, changed after the preset was chosen.
        if (pick(2)) main.invert = 1;
        if (pick(3) == 0) main.rowPrefix = "<t>dc.b<t>";
        if (pick(3) == 0) main.wrapText = "5";
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the parser opens the file. Each step overwrites the same one.
        std::ofstream(config / "Bitloom" / "presets" / "walk.preset") << PresetFileText(choice);
        Result<TargetChoice> saved = ReadPresetText(PresetFileText(choice));
        ASSERT_TRUE(saved);
        // The preset's name is that of its file, so it is set by hand after reading the text.
        saved->userPreset = "walk";
        const std::string line = ChoiceCommandLine(*saved, main);
        // Adds 1 when the line begins with these words; the space at the end keeps a longer name
        // from matching.
        named += line.rfind("bitloom-convert --preset walk ", 0) == 0;
        std::vector<std::string> words = ShellWords(line);
        words.erase(words.begin());
        const ParseOutcome parsed = ParseConvertOptions(words);
        OptionState typed = ChoiceOptions(*saved, main);
        const std::string refusal = OneLine(FinishOptions(typed));
        ASSERT_EQ(parsed.error, refusal) << line;
        if (parsed.options) EXPECT_EQ(Differences(typed.options, *parsed.options), "") << "step " << step << ": " << line;
        if (HasFailure()) break;
    }
    // Without this floor the test would also pass if the preset were never named and all 400 lines
    // were spelt out.
    EXPECT_GT(named, 300);  // a choice whose preset gives what the line lacks is spelt out; that is rare
    std::filesystem::remove_all(config);
}
