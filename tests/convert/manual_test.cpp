// The manual page against the option table (which --help is written from):
// every option documented under its name with every value it takes, and
// nothing documented that the converter does not take.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "option_table.h"

using namespace bitloom;

namespace {

// The manual's text with the font changes dropped and "\-" as "-".
std::string ManualText() {
    std::ifstream file(BITLOOM_MANUAL);
    std::stringstream text;
    text << file.rdbuf();
    std::string page = text.str();
    page = std::regex_replace(page, std::regex(R"(\\f[BIRP])"), "");
    page = std::regex_replace(page, std::regex(R"(\\-)"), "-");
    page = std::regex_replace(page, std::regex(R"(\\%)"), "");
    return page;
}

// Each entry of the manual (a .TP paragraph): its first line, the rest.
struct Entry {
    std::string heading;
    std::string body;
};
std::vector<Entry> Entries(const std::string& page) {
    std::vector<Entry> entries;
    std::istringstream lines(page);
    std::string line;
    bool heading = false;
    while (std::getline(lines, line)) {
        if (line.rfind(".TP", 0) == 0) {
            entries.push_back({});
            heading = true;
        } else if (line.rfind(".SH", 0) == 0 || line.rfind(".PP", 0) == 0) {
            heading = false;
            if (!entries.empty()) entries.push_back({});  // ends the entry
        } else if (!entries.empty()) {
            (heading ? entries.back().heading : entries.back().body) += line + "\n";
            heading = false;
        }
    }
    return entries;
}

// The options an entry documents: "--name" first in its heading, or in
// each part of a heading that joins several with "; ".
std::vector<std::string> OptionsOf(const Entry& entry) {
    std::vector<std::string> names;
    static const std::regex first(R"(^(?:\.B )?(?:-[a-z], )?--([a-z0-9-]+))");
    size_t at = 0;
    for (;;) {
        const size_t end = entry.heading.find("; ", at);
        const std::string part = entry.heading.substr(at, end == std::string::npos ? std::string::npos : end - at);
        std::smatch match;
        if (std::regex_search(part, match, first)) names.push_back(match[1].str());
        if (end == std::string::npos) break;
        at = end + 2;
    }
    return names;
}

bool HasWord(const std::string& text, const std::string& word) {
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const auto boundary = [&](size_t i) {
            return i >= text.size() || !(std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '-');
        };
        if ((at == 0 || boundary(at - 1)) && boundary(at + word.size())) return true;
    }
    return false;
}

}  // namespace

TEST(Manual, DocumentsEveryOptionOfTheTableWithItsValues) {
    const std::string page = ManualText();
    std::map<std::string, std::string> documented;  // option -> its entries' text
    for (const Entry& entry : Entries(page))
        for (const std::string& name : OptionsOf(entry)) documented[name] += entry.heading + entry.body;
    for (const OptionSpec& spec : OptionTable()) {
        const auto found = documented.find(spec.name);
        if (found == documented.end()) {
            ADD_FAILURE() << "--" << spec.name << " has no entry in the manual";
            continue;
        }
        for (const std::string& value : spec.choices) {
            // The presets have a section of their own, one entry each.
            const bool listed = std::string_view(spec.name) == "target"
                                    ? page.find("\n.B " + value + "\n") != std::string::npos
                                    : HasWord(found->second, value);
            EXPECT_TRUE(listed) << "--" << spec.name << " " << value << " is not in the manual";
        }
    }
    for (const auto& [name, text] : documented)
        EXPECT_NE(FindOption(name), nullptr) << "the manual documents --" << name << ", which the converter does not take";
}

TEST(Manual, HelpNamesEveryOptionOfTheTable) {
    const std::string help = ConvertUsage();
    for (const OptionSpec& spec : OptionTable())
        EXPECT_TRUE(HasWord(help, "--" + std::string(spec.name))) << "--" << spec.name;
}
