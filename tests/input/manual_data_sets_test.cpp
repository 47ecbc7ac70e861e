// The manual's list of control data sets against the reader: every letter and
// number the reader knows has its row in docs/control.md, and every row names
// one the reader knows. The reader is asked line by line, so that the test
// holds no list of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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

// The rows "| `S` |" of the letters whose number is an index (a size, a
// group), not a kind of data set. The table of the values of every data set
// (made from the file's description) names each letter so too: it is not one
// of them.
std::set<char> ManualIndexedLetters() {
    std::ifstream in(fs::path(RIVAX_TESTS_DIR) / ".." / "docs" / "control.md");
    std::set<char> letters;
    const std::regex one(R"(^\| `([A-Z])` \|)");
    bool valuesTable = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("<!-- values of ", 0) == 0) valuesTable = true;
        if (line.rfind("|", 0) != 0 && line.rfind("<!--", 0) != 0) valuesTable = false;
        std::smatch m;
        if (!valuesTable && std::regex_search(line, m, one)) letters.insert(m[1].str()[0]);
    }
    return letters;
}

TEST(ManualDataSets, ManualAndReaderKnowTheSameDataSets) {
    InProjectDir here;
    const std::set<DataSet> manual = ManualDataSets();
    ASSERT_GT(manual.size(), 300u) << "docs/control.md was not found or holds no data-set rows";
    const std::set<char> manualIndexed = ManualIndexedLetters();

    // Every capital letter, over numbers well beyond those in use: a letter
    // that takes every number is an indexed one. Q records carry component
    // numbers up to 10000. P 0 and below are errors of their own.
    std::set<DataSet> known;
    std::set<char> indexed;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const int first = letter == 'P' ? 1 : 0, last = letter == 'Q' ? 10000 : 999;
        std::set<DataSet> ofLetter;
        bool all = true;
        for (int n = first; n <= last; ++n) {
            if (ReaderKnows(letter, n)) {
                ofLetter.insert({letter, n});
            } else {
                all = false;
            }
            // An index letter shows itself in its first numbers.
            if (n == first + 20 && all) break;
        }
        if (all) {
            indexed.insert(letter);
        } else {
            known.insert(ofLetter.begin(), ofLetter.end());
        }
    }
    ASSERT_GT(known.size(), 300u) << "the reader knew almost nothing: is the probe line wrong?";

    for (const DataSet& d : known) {
        EXPECT_TRUE(manual.count(d)) << "the reader knows " << Name(d) << ", the manual has no row for it";
    }
    for (const DataSet& d : manual) {
        EXPECT_TRUE(known.count(d)) << "the manual lists " << Name(d) << ", which the reader does not know";
    }
    for (const char letter : indexed) {
        EXPECT_TRUE(manualIndexed.count(letter)) << "the reader takes " << letter
                                                 << " with any number, the manual has no row for it";
    }
    for (const char letter : manualIndexed) {
        EXPECT_TRUE(indexed.count(letter)) << "the manual lists " << letter
                                           << " as an indexed letter, which the reader does not take so";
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

// The shipped examples follow the manual's rule for comments: read through
// the reader, each `control` keeps the title of its T line (a capital T in a
// comment would start another title) and warns of no line.
TEST(ManualDataSets, ExampleCommentsStartNoDataSet) {
    int files = 0;
    for (const auto& project : fs::directory_iterator(RIVAX_EXAMPLES)) {
        for (const auto& entry : fs::directory_iterator(project.path())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("control", 0) != 0) continue;
            SCOPED_TRACE(entry.path().string());
            ++files;
            const std::string text = ReadWholeFile(entry.path().string());
            const size_t line = text.rfind("T ", 0) == 0 ? 0 : text.find("\nT ");
            ASSERT_NE(line, std::string::npos) << "no T line";
            const size_t t = line == 0 ? 0 : line + 1;
            // The title holds 68 characters after the T, the blank among them.
            std::string title = text.substr(t + 2, std::min<size_t>(text.find('\n', t) - t - 2, 67));
            title.erase(title.find_last_not_of(' ') + 1);
            InProjectDir here;
            const ReadOutcome out = ReadFirstPass(text);
            EXPECT_FALSE(out.ended) << out.log;
            std::string read(Title + 1);
            read.erase(0, read.find_first_not_of(' '));
            read.erase(read.find_last_not_of(' ') + 1);
            EXPECT_EQ(read, title);
            EXPECT_EQ(out.log.find("is not a data set"), std::string::npos) << out.log;
            // The comments are in small letters, as the manual advises: no
            // capital can start a data set or a title in them.
            std::istringstream lines(text);
            for (std::string l; std::getline(lines, l);) {
                if (l.rfind("--", 0) != 0) continue;
                EXPECT_TRUE(std::none_of(l.begin(), l.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) << l;
            }
        }
    }
    EXPECT_GE(files, 3);
}


// A value that is not wholly a finite number of its place is refused
// wherever the data set reads it, not taken in part ("0x1" as 0, "1,5" as 1)
// with the values after it lost. Each data set of the manual is given a line
// of plain values that it takes; then each place in turn gets a damaged
// value. The places a data set reads are those where some damage is refused
// by the data set itself (not by the check of the words after its values):
// a damage taken in such a place is the fault.
TEST(ManualDataSets, DamagedValueIsRefusedWhereverItIsRead) {
    InProjectDir here;
    constexpr int kPlaces = 8;
    std::vector<std::string> taken;
    int probed = 0;
    for (const DataSet& d : ManualDataSets()) {
        const std::string before = d.first == 'Q' ? "F 50 2\n" : "";
        const std::string head = Name(d) + (d.first == 'Q' ? " 0" : "");
        auto line = [&](const std::string& plain, int place, const std::string& value) {
            std::string text = before + head;
            for (int k = 1; k <= kPlaces; ++k) text += " " + (k == place ? value : plain);
            return text + "\n";
        };
        std::string plain;
        for (const char* v : {"1", "0", "2"}) {
            if (!ReadFirstPass(line(v, 0, "")).ended) {
                plain = v;
                break;
            }
        }
        if (plain.empty()) continue;
        ++probed;
        const std::vector<std::string> damaged = {"nan", "-inf", "0x" + plain, plain + ",5"};
        int lastRead = 0;
        std::vector<std::pair<int, std::string>> accepted;
        for (int place = 1; place <= kPlaces; ++place) {
            for (const std::string& value : damaged) {
                const ReadOutcome out = ReadFirstPass(line(plain, place, value));
                if (out.ended && out.log.find(" data set's value (value ") == std::string::npos) {
                    lastRead = place;
                } else {
                    accepted.push_back({place, value});
                }
            }
        }
        for (const auto& [place, value] : accepted) {
            if (place <= lastRead) taken.push_back(line(plain, place, value).substr(before.size()));
        }
    }
    EXPECT_GT(probed, 200) << "few data sets took a plain line: is the probe wrong?";
    EXPECT_TRUE(taken.empty()) << "taken: " << ::testing::PrintToString(taken);
}


// The Values column of a data set's row in docs/control.md ("" without one):
// `row` as the row names it, "F 24", "L" or "H 0` to `H 14".
std::string ManualValues(const std::string& row) {
    std::ifstream in(fs::path(RIVAX_TESTS_DIR) / ".." / "docs" / "control.md");
    const std::string start = "| `" + row + "` | ";
    bool valuesTable = false;  // the table made from the description, whose rows are its places
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("<!-- values of ", 0) == 0) valuesTable = true;
        if (line.rfind("|", 0) != 0 && line.rfind("<!--", 0) != 0) valuesTable = false;
        if (valuesTable || line.rfind(start, 0) != 0) continue;
        const size_t end = line.find(" |", start.size());
        return line.substr(start.size(), end - start.size());
    }
    return "";
}

// A data set gives every value its row lists, or is refused; only a row that
// says which values may be left off lets it be short. Each case is a full
// data set that the reader takes; given with its first value alone, it must
// be taken where its row lets it be short and refused where it does not.
TEST(ManualDataSets, ShortDataSetsAreThoseWhoseRowsLetThemBeShort) {
    struct Case {
        const char* row;
        const char* before;
        const char* line;
        int nameWords;  // the letter, the number and, for Q, the component
        const char* shortLine = nullptr;  // where not the first value alone
    };
    const Case cases[] = {
        // Rows that let their data sets be short.
        {"F 4", "", "F 4 0.5 50 0.01", 2},
        {"F 6", "", "F 6 0.015 1.5 0.3", 2},
        {"F 11", "", "F 11 2.65 -0.047", 2},
        {"F 22", "", "F 22 0.35 2.0", 2},
        {"F 23", "", "F 23 0 0", 2},
        {"F 25", "", "F 25 0.35 2.0 0.5 0.8 5", 2},
        {"F 28", "", "F 28 1 1 1 0.5", 2},
        {"F 30", "", "F 30 0 0 0 0 0 0", 2},
        {"F 31", "", "F 31 0.5 0.5", 2},
        {"F 47", "", "F 47 0.05 1e10", 2},
        {"F 58", "", "F 58 1 1 1 1 0.5 0.5 0.5 0.5 0.5 0.5", 2},
        {"F 218", "", "F 218 10 0", 2},
        {"G 1", "", "G 1 42 10 12 1", 2},
        {"G 4", "", "G 4 2 2 2 0.5", 2},
        {"G 6", "", "G 6 0 0 0 0.1 0.01", 2},
        {"G 7", "", "G 7 1 1 1 1 1 1 1 1 0.5 0.5 0.5 0.5", 2},
        {"G 12", "", "G 12 1 0.5", 2},
        {"G 13", "", "G 13 0 10 12 4 6 2 12", 2, "G 13 0 10 12 4 6 2"},
        {"G 18", "", "G 18 0.5 0.5 0.5 0.5 0.5 0.5", 2},
        {"G 25", "", "G 25 1 1", 2},
        {"G 42", "", "G 42 1 1", 2},
        {"G 50", "", "G 50 1 1 1 1 1 1 1 1 1 1", 2},
        {"K 1", "", "K 1 40000 50000", 2},
        {"K 2", "", "K 2 0 1", 2},
        {"K 4", "", "K 4 1 1 1 5 1 1", 2},
        {"K 5", "", "K 5 0 0 0 0 0 0", 2},
        {"K 6", "", "K 6 0 0 0 0 0 0", 2},
        {"W 1", "", "W 1 50 1 1", 2},
        {"W 6", "", "W 6 10 5", 2},
        {"W 7", "", "W 7 1 10 5 0.5 0.5", 2},
        {"P 2", "", "P 2 1 1 1 0 0", 2},
        {"P 3", "", "P 3 2 2 2 1", 2},
        {"L", "", "L 2 0.5 0.5", 2},
        {"H 0` to `H 14", "", "H 1 1 0.5 1 1", 2},
        {"B", "", "B 0 2 10 2 5", 2},
        // Rows that do not: every value must be given.
        {"F 33", "", "F 33 1e-20 1", 2},
        {"F 52", "", "F 52 1 0.5 0.5", 2},
        {"F 65", "", "F 65 50000 80000 50000 10000 1000", 2},
        {"F 110", "F 60 1 0\n", "F 110 2.0 0.01", 2},
        {"F 131", "", "F 131 1 0.5", 2},
        {"F 150", "", "F 150 1 1", 2},
        {"F 159", "", "F 159 1 0 0 1 0", 2},
        {"F 200", "", "F 200 2 0.0001 0.0001 0.0001 0.0001", 2},
        {"F 201", "", "F 201 1 4 1", 2},
        {"F 237", "", "F 237 1 0.5", 2},
        {"F 287", "", "F 287 6 0.5 2.0", 2},
        {"F 350", "", "F 350 0 0 0 0", 2},
        {"G 2", "", "G 2 2 10 2 5", 2},
        {"G 22", "", "G 22 10 12 2 5 0 1 0.5", 2},
        {"G 62", "", "G 62 1 1 1 1 0.5 0.5", 2},
        {"K 3", "", "K 3 0.8 0.8 0.8 0.2 0.5 0.5", 2},
        {"W 2", "", "W 2 2 10 20", 2},
        {"W 4", "", "W 4 1 1 10 2 5 2 5", 2},
        {"P 6", "", "P 6 0 0", 2},
        {"P 16", "", "P 16 1 1 1 1", 2},
        {"Q 4", "F 50 1\n", "Q 4 0 0 0 0.5 0.5", 3},
        {"S", "", "S 1 0.001 0.01", 2},
    };
    InProjectDir here;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string values = ManualValues(c.row);
        ASSERT_FALSE(values.empty()) << "docs/control.md has no row for " << c.row;
        const bool mayBeShort =
            values.find("may be left off") != std::string::npos || values.find("optional") != std::string::npos;
        const std::string before = c.before;
        const ReadOutcome full = ReadFirstPass(before + c.line + "\n");
        ASSERT_FALSE(full.ended) << full.log;
        std::istringstream words(c.line);
        std::string first, word;
        for (int k = 0; k <= c.nameWords && words >> word; ++k) first += (k ? " " : "") + word;
        if (c.shortLine) first = c.shortLine;
        const ReadOutcome shortOne = ReadFirstPass(before + first + "\n");
        EXPECT_EQ(shortOne.ended, !mayBeShort) << "'" << first << "' against its row's values '" << values << "'\n"
                                               << shortOne.log;
        if (shortOne.ended) {
            EXPECT_EQ(shortOne.status, -70) << shortOne.log;
        }
    }
}

}  // namespace
