// The manual's list of control data sets against the reader: every letter and
// number the reader knows has its row in docs/control.md, and every row names
// one the reader knows. The reader is asked line by line, so that the test
// holds no list of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "state/globals.h"
#include "tests/support/control_text.h"

namespace fs = std::filesystem;

namespace {

using DataSet = std::pair<char, int>;

std::string Name(const DataSet& d) { return std::string(1, d.first) + " " + std::to_string(d.second); }

// The rows of the manual's tables: "| `F 24` |", and "| `H 0` to `H 14` |" for
// a range.
std::set<DataSet> ManualDataSets() {
    std::ifstream in(fs::path(RIVAX_TESTS_DIR) / ".." / "docs" / "control.md");
    std::set<DataSet> rows;
    const std::regex one(R"(^\| `([A-Z]) (\d+)`( to `[A-Z] (\d+)`)? \|)");
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (!std::regex_search(line, m, one)) continue;
        const char letter = m[1].str()[0];
        const int first = std::stoi(m[2].str());
        const int last = m[4].matched ? std::stoi(m[4].str()) : first;
        for (int n = first; n <= last; ++n) rows.insert({letter, n});
    }
    return rows;
}

// True when the reader takes `letter number` as a data set: it either reads
// it or refuses its values, but does not pass it over as an unknown line.
bool ReaderKnows(char letter, int number) {
    // Q records name a component, which F 50 must allow first.
    const std::string before = letter == 'Q' ? "F 50 2\n" : "";
    const std::string line = std::string(1, letter) + " " + std::to_string(number) + (letter == 'Q' ? " 0" : "") +
                             " 1 1 1 1 1 1 1 1 1 1 1 1\n";
    const ReadOutcome out = ReadFirstPass(before + line);
    return out.log.find("is not a data set: ignored") == std::string::npos;
}

TEST(ManualDataSets, ManualAndReaderKnowTheSameDataSets) {
    InProjectDir here;
    const std::set<DataSet> manual = ManualDataSets();
    ASSERT_GT(manual.size(), 300u) << "docs/control.md was not found or holds no data-set rows";

    // The numbers each letter can carry; P 0 and below are errors of their
    // own, not data sets.
    const struct {
        char letter;
        int first, last;
    } ranges[] = {{'F', 0, 400}, {'G', 0, 120}, {'K', 0, 30}, {'W', 0, 30}, {'P', 1, 40}, {'H', 0, 40}, {'Q', 0, 10000}};
    std::set<DataSet> known;
    for (const auto& r : ranges) {
        for (int n = r.first; n <= r.last; ++n) {
            if (ReaderKnows(r.letter, n)) known.insert({r.letter, n});
        }
    }
    ASSERT_GT(known.size(), 300u) << "the reader knew almost nothing: is the probe line wrong?";

    for (const DataSet& d : known) {
        EXPECT_TRUE(manual.count(d)) << "the reader knows " << Name(d) << ", the manual has no row for it";
    }
    for (const DataSet& d : manual) {
        EXPECT_TRUE(known.count(d)) << "the manual lists " << Name(d) << ", which the reader does not know";
    }
}

// The letters whose number is an index (a size, a group), not a kind of data
// set, have one row each.
TEST(ManualDataSets, IndexedLettersHaveTheirRows) {
    std::ifstream in(fs::path(RIVAX_TESTS_DIR) / ".." / "docs" / "control.md");
    std::stringstream text;
    text << in.rdbuf();
    for (const char* letter : {"S", "N", "M", "I", "T", "L", "B"}) {
        EXPECT_NE(text.str().find(std::string("| `") + letter + "` |"), std::string::npos) << letter;
    }
}

}  // namespace
