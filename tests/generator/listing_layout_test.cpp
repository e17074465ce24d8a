#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "listing_layout.h"

using namespace bitloom;

namespace {
// Splits a listing into its lines (without CR LF) and counts the elements of each.
std::vector<int> ElementsPerLine(const std::string& listing, const std::string& prefix) {
    std::vector<int> counts;
    size_t start = 0;
    while (start < listing.size()) {
        size_t end = listing.find("\r\n", start);
        std::string line = listing.substr(start, end == std::string::npos ? std::string::npos : end - start);
        EXPECT_EQ(line.compare(0, prefix.size(), prefix), 0) << "every line begins with the prefix";
        int n = 1;
        for (char c : line) n += c == ',';
        counts.push_back(n);
        if (end == std::string::npos) break;
        start = end + 2;
    }
    return counts;
}

// Lays data out at a size of paddedWidth x height with the control values o.
std::string Layout(const ByteString& data, OutputOptions o, int paddedWidth, int height) {
    o.widthText = std::to_string(paddedWidth);
    o.heightText = std::to_string(height);
    return LayoutListing(data, ResolveOptions(o));
}

OutputOptions Hex(const char* wrap) {
    OutputOptions o;
    o.radix = 1;
    o.wrapText = wrap;
    return o;
}
}  // namespace

TEST(Listing, LineEndsForWrapValues) {
    // A horizontal sprite 128 pixels wide: R = 16.
    struct Case { const char* wrap; std::vector<int> lines; };
    const Case cases[] = {
        {"12", {12, 4}}, {"5", {5, 5, 5, 1}}, {"8", {8, 8}}, {"16", {16}}, {"20", {16}},
        {"1", std::vector<int>(16, 1)}, {"0", {16}}, {"-3", {16}}, {"2.5", {16}}, {"abc", {16}},
    };
    const ByteString row(16, 0xAB);
    for (const auto& c : cases) {
        std::string listing = Layout(row, Hex(c.wrap), 128, 1);
        EXPECT_EQ(ElementsPerLine(listing, "\t.db\t"), c.lines) << "wrap " << c.wrap;
        EXPECT_EQ(listing.substr(listing.size() - 2), "\r\n");
    }
}

TEST(Listing, EveryPictureRowStartsANewLine) {
    const ByteString rows(32, 0);
    EXPECT_EQ(ElementsPerLine(Layout(rows, Hex("12"), 128, 2), "\t.db\t"),
              (std::vector<int>{12, 4, 12, 4}));
    // Vertical: a row is a strip of H bytes.
    OutputOptions vertical = Hex("12");
    vertical.byteOrder = 1;
    EXPECT_EQ(ElementsPerLine(Layout(ByteString(6, 0), vertical, 16, 3), "\t.db\t"),
              (std::vector<int>{3, 3}));
    // Width 1..8 horizontal or height 1 vertical: one element per line whatever the wrap.
    EXPECT_EQ(ElementsPerLine(Layout(ByteString(3, 0), Hex("12"), 8, 3), "\t.db\t"),
              (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(ElementsPerLine(Layout(ByteString(3, 0), vertical, 24, 1), "\t.db\t"),
              (std::vector<int>{1, 1, 1}));
}

TEST(Listing, CompressedDataIsOneRow) {
    OutputOptions rle = Hex("12");
    rle.rle = 1;
    EXPECT_EQ(ElementsPerLine(Layout(ByteString(30, 1), rle, 8, 1), "\t.db\t"),
              (std::vector<int>{12, 12, 6}));
    rle.wrapText = "0";
    EXPECT_EQ(ElementsPerLine(Layout(ByteString(30, 1), rle, 8, 1), "\t.db\t"),
              (std::vector<int>{30}));
}

TEST(Listing, LongCompressedLineCountsPast16Bits) {
    OutputOptions rle = Hex("0");
    rle.rle = 1;
    rle.rowPrefix = "";
    std::string listing = Layout(ByteString(40000, 0), rle, 8, 1);
    EXPECT_EQ(ElementsPerLine(listing, ""), (std::vector<int>{40000}));
}

TEST(Listing, RowPrefix) {
    struct Case { const char* typed; const char* expanded; };
    const Case cases[] = {
        {"<t>.db<t>", "\t.db\t"}, {"<t>.byte<t>", "\t.byte\t"}, {"<t>dc.b<t>", "\tdc.b\t"},
        {"<t><t>x<t>", "\t\tx\t"}, {"<T>.db<T>", "<T>.db<T>"}, {".db ", ".db "},
        {"", ""}, {"<t", "<t"}, {"<<t>>", "<\t>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExpandRowPrefix(c.typed), c.expanded) << c.typed;
        OutputOptions o = Hex("12");
        o.rowPrefix = c.typed;
        EXPECT_EQ(Layout(ByteString{0x01, 0x02}, o, 16, 1), std::string(c.expanded) + "$01,$02\r\n");
    }
}

TEST(Listing, EmptyDataAndCaption) {
    EXPECT_EQ(Layout({}, Hex("12"), 8, 1), "");
    EXPECT_EQ(DataSizeCaption(0), "Data Size: 0 bytes");
    EXPECT_EQ(DataSizeCaption(1), "Data Size: 1 bytes");
    EXPECT_EQ(DataSizeCaption(124875), "Data Size: 124875 bytes");
}

TEST(Listing, NoRadixGivesEmptyElements) {
    OutputOptions o;
    o.radix = -1;
    o.notation = -1;
    o.rowPrefix = "";
    EXPECT_EQ(Layout(ByteString{0}, o, 8, 1), "\r\n");
}
