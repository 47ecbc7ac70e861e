// The ranges of the data sets' values stand in the description of
// `control`: its handler refuses a value just outside its place's range and
// takes one on its edge, and reads each place as the kind the description
// gives it. Every described place of every letter is tried, so that a range
// the description and its handler hold differently fails here.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/fatal.h"
#include "input/control_description.h"
#include "input/file_descriptions.h"
#include "state/globals.h"
#include "tests/support/control_text.h"

namespace {

// The places of one data set, each its own field or none.
// The entries of a data set whose value counts them, in the lines tried.
constexpr int kEntries = 2;

// The entries of a data set whose count another data set gives, as the
// data sets read before it (Before) give it.
int EntriesElsewhere(const ControlItem& item) {
    if (!item.countedElsewhere) return 0;
    if (item.item == 3 || item.item == 30) return 7;  // z lines
    if (item.item == 27) return 2;                     // MPI parts
    return 3;                                          // sediment sizes
}

std::vector<std::optional<FieldSpec>> PlacesOf(const ControlItem& item) {
    std::vector<std::optional<FieldSpec>> places;
    const int times = item.whenFirstIs ? 1 : item.countedBy ? kEntries : EntriesElsewhere(item);
    for (int t = -1; t < times; ++t) {
        for (const ControlItemPlace& p : t < 0 ? item.places : item.more) {
            places.insert(places.end(), static_cast<size_t>(p.count), p.field);
        }
    }
    return places;
}

// The value that opens or counts the places after it, where one does.
std::optional<std::pair<size_t, double>> Opening(const ControlItem& item) {
    if (item.whenFirstIs) return std::make_pair(size_t{0}, *item.whenFirstIs);
    if (item.countedBy) return std::make_pair(*item.countedBy, static_cast<double>(kEntries));
    return std::nullopt;
}

std::string Word(double v, const FieldSpec* f) {
    char text[40];
    if (f && f->kind == FieldSpec::Kind::Int) {
        std::snprintf(text, sizeof text, "%.0f", v);
    } else {
        std::snprintf(text, sizeof text, "%.17g", v);
    }
    return text;
}

// A value its field takes: its least where that is in, else its most, else
// one between them.
double Inside(const FieldSpec& f) {
    constexpr double kAnyValue = 1e99;
    const bool low = std::fabs(f.least) < kAnyValue;
    const bool high = std::fabs(f.most) < kAnyValue;
    if (low && !f.aboveLeast) return f.least;
    if (low && high) return f.kind == FieldSpec::Kind::Int ? f.least + 1 : (f.least + f.most) / 2;
    if (high) return f.most;
    return f.kind == FieldSpec::Kind::Int ? f.least + 1 : f.least + 1.0;
}

// Values just outside the field's range, on either side where it has one.
std::vector<double> Outside(const FieldSpec& f) {
    std::vector<double> out;
    const bool isInt = f.kind == FieldSpec::Kind::Int;
    if (f.least > -1e99 && (!isInt || f.least > -2147483648.0)) {
        out.push_back(f.aboveLeast ? f.least : isInt ? f.least - 1 : f.least - (std::fabs(f.least) + 1));
    }
    if (f.most < 1e99 && (!isInt || f.most < 2147483647.0)) {
        out.push_back(isInt ? f.most + 1 : f.most + std::fabs(f.most) + 1);
    }
    return out;
}

// The line of data set `head` with every place inside its range, place
// `at` (if any) holding `word` instead.
std::string LineOf(const std::string& head, const ControlItem& item, size_t at, const std::string& word) {
    std::string line = head;
    const std::vector<std::optional<FieldSpec>> places = PlacesOf(item);
    for (size_t k = 0; k < places.size(); ++k) {
        const FieldSpec* f = places[k] ? &*places[k] : nullptr;
        // Any number, or any integer: one that fits the ranges and orders
        // of the other values (an i range from 2, F 52's wind parts).
        const bool any = f && (f->kind == FieldSpec::Kind::Int ? f->least <= INT_MIN && f->most >= INT_MAX
                                                                : f->least <= -1e99 && f->most >= 1e99);
        std::string value = head[0] == 'F' ? "1" : "3";
        if (f && f->wordLike()) value = "U";
        else if (f && !any) value = Word(Inside(*f), f);
        // An integer of any value may open a range whose end must not lie
        // before it (B's i and j ranges, whose ends start at 2).
        else if (f && head[0] != 'F' && f->kind == FieldSpec::Kind::Int) value = "2";
        if (Opening(item) && Opening(item)->first == k) value = Word(Opening(item)->second, f);
        line += " " + (k == at ? word : value);
    }
    return line;
}

std::string HeadOf(char letter, const ControlItem& item) {
    const int number = item.item == kEveryItem ? 1 : item.item;
    std::string head = std::string(1, letter) + " " + std::to_string(number);
    if (letter == 'N' || letter == 'Q') head += " 1";
    return head;
}

// Reads `text` (with `blocks`, the B ranges too, as once the grid is
// allocated); a handler that reads a place as another kind than its field's
// throws, which fails the test naming the line.
ReadOutcome Read(const std::string& text, bool blocks = false) {
    try {
        return blocks ? ReadSecondPass(text) : ReadFirstPass(text);
    } catch (const std::logic_error& e) {
        ADD_FAILURE() << text << ": " << e.what();
        return {};
    }
}

// What a described data set needs from other data sets to be read alone.
std::string Before(const std::string& head) {
    const char letter = head[0];
    // The grid, sizes, components and work rows the indexes of the other
    // letters name.
    if (head == "G 27") return "F 308 2\n";
    if (letter != 'F') return "G 1 12 6 7 3\nF 50 3\nF 79 2 3\n";
    if (head == "F 110") return "F 60 1 0\n";
    if (head == "F 337") return "F 308 2\n";
    return "";
}

// The legal line of a data set whose handler holds a value to more than its
// range says: F 237's discharge must lie above 1e-20, not merely 0 or more,
// and a start profile must give the pairs it counts.
std::string LegalLine(const std::string& head, const ControlItem& item) {
    if (head == "F 237") return "F 237 1 1";
    if (head == "G 40") return "G 40 1 10.0 1.0";
    if (head == "G 41") return "G 41 0 1 10.0 1.0";
    return LineOf(head, item, SIZE_MAX, "");
}

TEST(ControlItems, EachPlaceIsReadAsItsKindAndRefusedJustOutsideItsRange) {
    InProjectDir here;
    int tried = 0;
    for (const char letter : std::string("FGHIKLMNPQSWB")) {
        const bool blocks = letter == 'B';
        for (const ControlItem& item : ControlItems(letter)) {
            const std::string head = HeadOf(letter, item);
            const std::string before = Before(head);
            const ReadOutcome legal = Read(before + LegalLine(head, item), blocks);
            EXPECT_FALSE(legal.ended) << LegalLine(head, item) << " is refused:\n" << legal.log;
            const std::vector<std::optional<FieldSpec>> places = PlacesOf(item);
            for (size_t k = 0; k < places.size(); ++k) {
                if (!places[k] || places[k]->wordLike() || (Opening(item) && Opening(item)->first == k)) continue;
                for (const double v : Outside(*places[k])) {
                    const std::string line = LineOf(head, item, k, Word(v, &*places[k]));
                    const ReadOutcome got = Read(before + line, blocks);
                    ++tried;
                    // A value kept outside its range is taken, with its handler's warning.
                    if (places[k]->keptOutside) {
                        EXPECT_FALSE(got.ended) << line << "\n" << got.log;
                        EXPECT_NE(got.log.find("Warning"), std::string::npos) << line << "\n" << got.log;
                        continue;
                    }
                    EXPECT_TRUE(got.ended) << line << " is taken";
                    const int status = places[k]->status != 0 ? places[k]->status : kControlRefusedStatus;
                    EXPECT_EQ(got.status, status) << line << "\n" << got.log;
                }
            }
        }
    }
    EXPECT_GT(tried, 300);
}

// Every integer a handler reads stands at a place the description gives as
// an integer, so that the word is converted once: a handler that reads one
// where the description gives any number throws. Each F data set is read
// with values that open its options (1, 2, 6), as are the P data sets and
// the letters with points and ranges.
TEST(ControlItems, EveryIntegerIsReadAtAnIntegerPlace) {
    InProjectDir here;
    std::vector<std::string> lines;
    for (const char* v : {" 1", " 2", " 6"}) {
        std::string values;
        for (int k = 0; k < 20; ++k) values += v;
        for (int n = 1; n <= 355; ++n) lines.push_back("F " + std::to_string(n) + values);
        for (int n = 1; n <= 16; ++n) lines.push_back("P " + std::to_string(n) + values);
        for (const char* head : {"H 3", "M 1", "N 0 1", "S 1", "I 1", "L 3", "B 0", "B 1"}) lines.push_back(head + values);
    }
    for (const std::string& line : lines) Read("G 1 12 6 7 3\nF 50 3\nF 79 2 3\n" + line + "\n", line[0] == 'B');
}

// The manual's rows of a data set name it and say which of its values each
// range holds; a place after a value that opens it says so.
TEST(ControlItems, TheDescriptionNamesEachPlaceByItsDataSet) {
    const FieldSpec& f25 = ControlItemValue('F', 25, 4);
    EXPECT_EQ(f25.name, "F 25");
    EXPECT_EQ(f25.kind, FieldSpec::Kind::Int);
    EXPECT_EQ(f25.countWords, "the fifth value");
    EXPECT_TRUE(f25.inRange(7));
    EXPECT_FALSE(f25.inRange(8));
    // A value past the described places takes any number.
    EXPECT_EQ(ControlItemValue('F', 25, 5).name, "value");
    EXPECT_EQ(ControlItemValue('F', 200, 3).countWords, "values 4 to 5, after a first value of 2");
    // A run of numbers alike is one data set of the description; H 15 is
    // none, and takes any number.
    EXPECT_EQ(ControlItemValue('H', 14, 2).name, "H 0 to H 14");
    EXPECT_EQ(ControlItemValue('H', 14, 2).countWords,
              "the second to third of each 3 values after value 1, as many as value 1 says");
    EXPECT_EQ(ControlItemValue('H', 15, 2).name, "value");
    EXPECT_FALSE(ControlItemValue('F', 200, 3).inRange(-0.5));
    // A data set that is not described takes any number.
    EXPECT_EQ(ControlItemValue('F', 162, 0).name, "value");
    // Where another data set counts the entries, as many as it gives when
    // the data set is read take the entry's field; the values after them
    // any number.
    const int sizes = NoSizes, zLines = NoGridLinesZ;
    NoSizes = 2;
    NoGridLinesZ = 4;
    EXPECT_EQ(ControlItemValue('G', 12, 2).countWords,
              "each value after value 1, one per sediment size of G 1 or F 79");
    EXPECT_FALSE(ControlItemValue('G', 12, 2).inRange(1.5));
    EXPECT_EQ(ControlItemValue('G', 12, 3).name, "value");
    EXPECT_EQ(ControlItemValue('G', 3, 3).countWords, "each value, one per z line of G 1");
    EXPECT_EQ(ControlItemValue('G', 3, 4).name, "value");
    NoSizes = sizes;
    NoGridLinesZ = zLines;
}

// The numbers of I (a sediment size) and L (a count of values) have their
// ranges in the description; a damaged number is still named as any
// number within 32 bits.
TEST(ControlItems, TheNumbersOfIAndLHaveTheirRanges) {
    EXPECT_TRUE(ControlNumberInRange('I', 0));
    EXPECT_TRUE(ControlNumberInRange('I', kMaxSizes));
    EXPECT_FALSE(ControlNumberInRange('I', kMaxSizes + 1));
    EXPECT_FALSE(ControlNumberInRange('I', -1));
    EXPECT_TRUE(ControlNumberInRange('L', kLValues));
    EXPECT_FALSE(ControlNumberInRange('L', kLValues + 1));
    EXPECT_TRUE(ControlNumberInRange('F', -5));
    InProjectDir here;
    struct Row {
        const char* text;
        int status;
        const char* log;
    };
    const Row rows[] = {
        {"I 51 0.5", kControlRefusedStatus, "Input error for I in control"},
        {"L 21 1 2", kControlRefusedStatus, "Input error for L 21 in control"},
        {"I 1e300 0.5", kControlRefusedStatus, "number (value 1) must be a whole number within 32 bits; it is '1e300'"},
        {"L 2 1.5 2.5", 0, nullptr},
    };
    for (const Row& row : rows) {
        const ReadOutcome got = ReadFirstPass(std::string("G 1 12 6 7 3\n") + row.text + "\n");
        EXPECT_EQ(got.ended, row.status != 0) << row.text << "\n" << got.log;
        if (row.status != 0) {
            EXPECT_EQ(got.status, row.status) << row.text;
        }
        if (row.log) {
            EXPECT_NE(got.log.find(row.log), std::string::npos) << row.text << "\n" << got.log;
        }
    }
}

// The numbers of S, M, H, P and B and the places of B have their ranges
// in the description too, which the handlers check by; the handler's own
// message still comes first, and a B line, whose handler reads it once the
// grid is allocated, is refused then as it always was.
TEST(ControlItems, TheLettersNumbersAndBlockRangesHaveTheirRanges) {
    struct Range {
        char letter;
        int inside, outside;
    };
    const Range ranges[] = {
        {'S', kMaxSizes, kMaxSizes + 1}, {'S', 1, 0},
        {'M', 9, 10}, {'M', 1, 0},
        {'H', 0, -1}, {'P', 1, 0},
        {'B', kBRecords - 1, kBRecords}, {'B', 0, -1},
    };
    for (const Range& r : ranges) {
        EXPECT_TRUE(ControlNumberInRange(r.letter, r.inside)) << r.letter << " " << r.inside;
        EXPECT_FALSE(ControlNumberInRange(r.letter, r.outside)) << r.letter << " " << r.outside;
    }
    // A block's last lines are at least 2; block 0 takes any range.
    EXPECT_FALSE(ControlItemValue('B', 19, 1).inRange(1));
    EXPECT_FALSE(ControlItemValue('B', 1, 3).inRange(1));
    EXPECT_TRUE(ControlItemValue('B', 1, 0).inRange(-5));
    EXPECT_TRUE(ControlItemValue('B', 0, 1).inRange(1));
    EXPECT_EQ(ControlItemValue('B', 1, 1).kind, FieldSpec::Kind::Int);

    InProjectDir here;
    struct Row {
        const char* text;
        bool secondPass;
        int status;
        const char* log;
        const char* also = nullptr;
    };
    const Row rows[] = {
        {"S 51 0.1 0.1", false, kControlRefusedStatus, "Input error for S in control: incorrect first integer\n"},
        {"N 0 50 0.1", false, kControlRefusedStatus, "Input error for N data set in control file, size 50"},
        {"M 10 1 5.0", false, kControlRefusedStatus, "Error for M 10 data set\nFirst integer must be between 1 and 9\n"},
        {"H -1 0", false, kControlRefusedStatus, "Input error for H -1 in control\n"},
        {"P -3 1", false, -1, "Error in boogie file: data set P -3 does not exist\n\n"},
        {"B 20 2 3 2 3", true, kControlRefusedStatus, "Input error for B in control"},
        {"B 1 2 1 2 3", true, kControlRefusedStatus, "Input error for B in control"},
        // An integer's place holding a real: the handler names the word.
        {"B 1 2 3.5 2 3", true, kControlRefusedStatus, "Input error for B 1 in control\n",
         "value 2 of B 1, '3.5', is not wholly a number"},
        {"B 0 1 1 1.5 1", true, kControlRefusedStatus, "Input error for B 0 in control\n",
         "value 3 of B 0, '1.5', is not wholly a number"},
        // No number at all is refused in the pass, before the allocation.
        {"B 1 2 3 2 1,5", true, kControlRefusedStatus, "Error reading the 'control' file at line 1"},
        {"B 20 2 3 2 1,5", true, kControlRefusedStatus, "Error reading the 'control' file at line 1"},
        {"B 0 1 1 1 1\nB 19 2 2 2 2", true, 0, nullptr},
    };
    for (const Row& row : rows) {
        const std::string text = std::string(row.text) + "\n";
        const ReadOutcome got = row.secondPass ? ReadSecondPass(text) : ReadFirstPass(text);
        EXPECT_EQ(got.ended, row.status != 0) << row.text << "\n" << got.log;
        if (row.status == 0) continue;
        EXPECT_EQ(got.status, row.status) << row.text;
        // The handler's message is the first the log holds.
        EXPECT_EQ(got.log.find(row.log), 0u) << row.text << "\n" << got.log;
        if (row.also) {
            EXPECT_NE(got.log.find(row.also), std::string::npos) << row.text << "\n" << got.log;
        }
    }
}

// The data sets whose handlers take characters as they stand say so in the
// description: their places are text, which the description reads as a
// word and never refuses as a number.
TEST(ControlItems, RawCharactersAreTextInTheDescription) {
    EXPECT_EQ(ControlItemValue('F', 2, 0).kind, FieldSpec::Kind::Text);
    EXPECT_EQ(ControlItemValue('F', 7, 0).kind, FieldSpec::Kind::Text);
    EXPECT_EQ(ControlItemValue('F', 1, 0).kind, FieldSpec::Kind::Word);
    EXPECT_EQ(ControlItemValue('G', 24, 0).kind, FieldSpec::Kind::Int);
    EXPECT_EQ(ControlItemValue('G', 24, 1).kind, FieldSpec::Kind::Text);
    const FileDescription control = DescribeControl();
    bool titleIsText = false;
    for (const RecordSpec& r : control.records) {
        if (r.key == 'T') titleIsText = r.fields.at(0).kind == FieldSpec::Kind::Text;
    }
    EXPECT_TRUE(titleIsText);
    // The words after G 24's letters are its handler's: a level beyond any
    // value's range there is refused by the handler alone, as before.
    InProjectDir here;
    const ReadOutcome glued = ReadFirstPass("G 1 12 6 7 3\nG 24 2 V1 0 U 2 0\n");
    EXPECT_FALSE(glued.ended) << glued.log;
    const ReadOutcome far = ReadFirstPass("G 24 1 V 1e300 0\n");
    EXPECT_TRUE(far.ended);
    EXPECT_NE(far.log.find("G 24"), std::string::npos) << far.log;
}

}  // namespace
