// Byte rules of the control reader: separators, pass ends, budgets, titles.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/fatal.h"
#include "input/kread.h"
#include "state/globals.h"
#include "tests/support/control_text.h"
#include "tests/support/read_cases.h"

namespace {

struct SyntaxCase {
    const char* name;
    std::string text;
    int passes;  // NoRunPasses after the first pass
    int turbulence;  // TurbulenceModel after the first pass
};

void PrintTo(const SyntaxCase& c, std::ostream* os) { *os << c.name; }

class ControlSyntax : public ::testing::TestWithParam<SyntaxCase> {};

TEST_P(ControlSyntax, ValuesReadAsExpected) {
    InProjectDir here;
    const SyntaxCase& c = GetParam();
    ReadOutcome out = ReadFirstPass(c.text);
    ASSERT_FALSE(out.ended) << out.log;
    EXPECT_EQ(NoRunPasses, c.passes);
    EXPECT_EQ(TurbulenceModel, c.turbulence);
}

const std::string kBlanks29999(29999, ' ');
const std::string kBlanks30000(30000, ' ');

const SyntaxCase kSyntaxCases[] = {
    {"Blanks", "F 20 2\nF 24 3\n", 2, 3},
    {"Tabs", "F\t20\t4\tF\t24\t5", 4, 5},
    {"CrLf", "F 20 5\r\nF 24 6\r\n", 5, 6},
    {"ValueOnNextLine", "F 20\n7\nF\n24\n\n8\n", 7, 8},
    {"Byte255AtTheEndEndsThePass", std::string("F 20 2\n\xff\n\n"), 2, 0},
    {"LowerCaseCommentIgnored", "this is a comment with numbers 20 4\nF 20 3\n", 3, 0},
    {"LetterWithoutNumberIsOrdinaryByte", "F 20 2\nFlow at the inlet 9\n", 2, 0},
    {"WordLetterBeforeDataSetDoesNotSwallowIt", "Flow\nF 24 4\n", 1, 4},
    {"LastOccurrenceWins", "F 20 2\nF 20 6\n", 6, 0},
    {"NumbersWithoutHandlerIgnored", "F 29 9\nF 356 1\nF -2 1\nF 0 1\nF 24 2\n", 1, 2},
    {"LastByteOfBudgetStartsDataSet", kBlanks29999 + "F 20 3\n", 3, 0},
    {"OnlyWhiteSpaceBeyondBudget", "F 20 3\n" + kBlanks30000 + "\n\t\n", 3, 0},
    {"ValueRightBeforeTheNextDataSet", "F 20 4F 24 2\n", 4, 2},
    // Every byte is read: a long note or a long file ends no pass early.
    {"LongCommentAfterF2", "F 20 2\n" + std::string(40000, 'x') + "\nF 24 3\n", 2, 3},
    {"DataSetBeyondThirtyThousandBytes", kBlanks30000 + "F 20 3\n", 3, 0},
    {"ManyLinesOfNotes", RepeatLines("-- a note of the flume, in small letters", 2000) + "F 20 5\nF 24 4\n", 5, 4},
};

INSTANTIATE_TEST_SUITE_P(Rows, ControlSyntax, ::testing::ValuesIn(kSyntaxCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ControlSyntax, DataSetCostsOneStepWhateverItReads) {
    InProjectDir here;
    // 29998 blanks, one data set whose values span many bytes, then one more:
    // the second data set is step 30000 and is still read.
    std::string text = std::string(29998, ' ') + "F 4 0.5          50          0.01" + "F 24 2";
    ReadOutcome out = ReadFirstPass(text);
    ASSERT_FALSE(out.ended);
    EXPECT_EQ(NoSedIterations, 50);
    EXPECT_EQ(TurbulenceModel, 2);
}

TEST(ControlSyntax, RunLettersKeepSeparatorAndLineEnd) {
    InProjectDir here;
    ReadFirstPass("F 2 W\nF 24 1\n");
    EXPECT_EQ(std::string(RunChoice, 20), std::string(" W\n") + std::string(17, ' '));
    EXPECT_EQ(TurbulenceModel, 1);
    ReadFirstPass("F 2 W\r\n");
    EXPECT_EQ(std::string(RunChoice, 4), " W\r ");
}

TEST(ControlSyntax, RunLettersStopAfterTwentyPositions) {
    InProjectDir here;
    // Capitals past the first ten would be refused: small letters are kept.
    ReadFirstPass("F 2 ABCDEFGHIjklmnopqrstuvwxyz\n");
    EXPECT_EQ(std::string(RunChoice, 20), " ABCDEFGHIjklmnopqrs");
}

TEST(ControlSyntax, TitleIsRestOfLineWithBlank) {
    InProjectDir here;
    ReadFirstPass("This is a test\nF 24 2\n");
    EXPECT_EQ(Title[0], '\0');
    EXPECT_STREQ(Title + 1, "his is a test ");
    EXPECT_EQ(TurbulenceModel, 2);
}

TEST(ControlSyntax, TitleEndsAtATabAndHoldsSixtyEightCharacters) {
    InProjectDir here;
    std::string long_title(80, 'x');
    // What follows the tab is read as data sets.
    ReadFirstPass("T channel\tF 15 5\n");
    EXPECT_STREQ(Title + 1, " channel ");
    EXPECT_EQ(WallLaw, 5);
    ReadFirstPass("T\tA\n");
    EXPECT_STREQ(Title + 1, " ");
    ReadOutcome cut = ReadFirstPass("T" + long_title + "\n");
    EXPECT_NE(cut.log.find("title is longer than 68 characters and is cut to \"" + std::string(68, 'x') + "\""),
              std::string::npos)
        << cut.log;
    EXPECT_EQ(std::strlen(Title + 1), 69u);
    EXPECT_EQ(std::string(Title + 1, 68), std::string(68, 'x'));
    EXPECT_EQ(Title[69], ' ');
    // Exactly 68 characters fill the title without cutting it.
    ReadOutcome whole = ReadFirstPass("T" + std::string(68, 'x') + "\n");
    EXPECT_EQ(whole.log.find("title is longer"), std::string::npos) << whole.log;
    ReadFirstPass("T" + long_title + "\nTshort\n");
    EXPECT_STREQ(Title + 1, "short ");
}

TEST(ControlSyntax, TitleStopsWithAWarningAtACharacterOutsideAscii) {
    InProjectDir here;
    // An accented letter ends the title, and what follows it on the line is
    // read as data sets: the user must hear of it.
    ReadOutcome accented = ReadFirstPass("T Fl\xC3\xBCss F 15 5\n");
    EXPECT_STREQ(Title + 1, " Fl ");
    EXPECT_EQ(WallLaw, 5);
    EXPECT_NE(accented.log.find("title stops at a character that is not plain ASCII (byte 0xC3) and is cut to \" Fl\""),
              std::string::npos)
        << accented.log;
    // A no-break space at the start of a title's line is not made a blank.
    ReadOutcome mark = ReadFirstPass("T River\xC2\xA0reach\n");
    EXPECT_STREQ(Title + 1, " River ");
    EXPECT_NE(mark.log.find("(byte 0xC2)"), std::string::npos) << mark.log;
    // A line end or a tab ends a title without a word.
    ReadOutcome plain = ReadFirstPass("T channel\tF 15 5\n");
    EXPECT_EQ(plain.log.find("title stops"), std::string::npos) << plain.log;
    // The file's end takes no blank in its place.
    ReadOutcome last = ReadFirstPass("F 15 5\nT channel");
    EXPECT_STREQ(Title + 1, " channel");
    EXPECT_EQ(last.log.find("title stops"), std::string::npos) << last.log;
}

// A pass that stops before the end of the file would leave the data sets
// after it at their defaults without a word.
struct StoppedPassCase {
    const char* name;
    std::string text;
    std::string log;
};

void PrintTo(const StoppedPassCase& c, std::ostream* os) { *os << c.name; }

class ControlPassStops : public ::testing::TestWithParam<StoppedPassCase> {};

TEST_P(ControlPassStops, RefusesTheFileNamingTheLine) {
    InProjectDir here;
    const StoppedPassCase& c = GetParam();
    ReadOutcome out = ReadFirstPass(c.text);
    EXPECT_TRUE(out.ended);
    EXPECT_EQ(out.status, -4);
    EXPECT_EQ(out.log, c.log);
}

std::string StoppedAtByte255(int line) {
    return "Error: the reading of 'control' stopped at line " + std::to_string(line) +
           ", at a byte 255, before the end of the file: the data sets after it would not be read\n";
}

const StoppedPassCase kStoppedPassCases[] = {
    {"Byte255BeforeDataSets", std::string("F 20 2\n\xff\nF 24 3\n"), StoppedAtByte255(2)},
    {"Byte255InsideAComment", std::string("F 2 UW\nthe bed \xff of the reach\nG 1 20 20 11 1\n"), StoppedAtByte255(2)},
    {"Byte255BeforeText", std::string("F 20 2\n\xffx"), StoppedAtByte255(2)},
};

INSTANTIATE_TEST_SUITE_P(Rows, ControlPassStops, ::testing::ValuesIn(kStoppedPassCases),
                         [](const auto& i) { return std::string(i.param.name); });

// A line that looks like a data set but that the reader does not take for
// one: a typo of a letter or a number must not pass unseen.
TEST(ControlSyntax, LinesThatLookLikeDataSetsAreNamed) {
    CheckReadCases({
        {"F 24 2\nf 24 0", NotADataSet(2, "f 24 0"), kAccepted, [] { return TurbulenceModel == 2; }},
        {"J 3 1", NotADataSet(1, "J 3 1"), kAccepted},
        {"K l 4", NotADataSet(1, "K l 4"), kAccepted, [] { return iterGlobalMax == 40000; }},
        {"F O 2 UW", NotADataSet(1, "F O 2 UW"), kAccepted},
        {"F 29 9\nF 24 1", NotADataSet(1, "F 29 9"), kAccepted, [] { return TurbulenceModel == 1; }},
        {"  j 3 1   \r\nF 24 1", NotADataSet(1, "j 3 1"), kAccepted},
        {"F 24 1\r\nx 3 1\r\n", NotADataSet(2, "x 3 1"), kAccepted},
        // After a data set whose optional values are left off.
        {"W 1 50 1\nw 1 40", NotADataSet(2, "w 1 40"), kAccepted, [] { return StricklerCoefficient == 50; }},
        {"G 1 20 20\n11 1\n\nz 3", NotADataSet(4, "z 3"), kAccepted, [] { return NoGridLinesZ == 11; }},
        {"e 1 " + std::string(100, 'x'), NotADataSet(1, "e 1 " + std::string(53, 'x') + "..."), kAccepted},
        // Text that does not look like a data set.
        {"this is a comment 20 4\nThe title 3\nFlow at the inlet 9\nI think so\nB 1 2 3 4 5\n"
         "discharge in m3/s\nF 2 UW run choice\nG 1 20 20 11 1 grid f 24 0\n  a b\nF 24 1 e 3 1",
         "", kAccepted, [] { return TurbulenceModel == 1; }},
    });
}

// A refused data set ends the run with its own message, and one more line
// names where it stands and what stands there, as the warning of an ignored
// line does: the data set from its letter to the end of its line.
TEST(ControlSyntax, RefusedDataSetNamesItsLineAndValue) {
    InProjectDir here;
    struct Row {
        const char* name;
        std::string control;
        bool secondPass;
        std::string log;
    };
    const Row rows[] = {
        {"MessageWithoutLineEnd", "T Channel\nF 24 0\nF 15 21\n", false,
         "Error for F 15 in control\n" + RefusedLine(3, "F 15 21")},
        {"KeptAfterACommentAndBlanks", "F 24 0\n\nthe roughness\n   K 1 5e2   \n", false,
         "Input error for K 1 in control\n" + RefusedLine(4, "K 1 5e2")},
        {"MessageWithLineEnd", "G 1 20 20 11 1\nG 25 1 120\n", false,
         "Error for integer no. 2 on G 25 data set\n" + RefusedLine(2, "G 25 1 120")},
        {"SecondOnItsLine", "F 24 0 F 15 -1 the slope\n", false,
         "Error for F 15 in control\n" + RefusedLine(1, "F 15 -1 the slope")},
        {"BlockOfTheSecondPass", "F 24 0\nB 1 5 3 2 8\n", true,
         "Input error for B in control\n" + RefusedLine(2, "B 1 5 3 2 8")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ReadOutcome out = row.secondPass ? ReadSecondPass(row.control) : ReadFirstPass(row.control);
        EXPECT_TRUE(out.ended);
        EXPECT_EQ(out.status, kControlRefusedStatus);
        // Then one line more, in the words of the engine's other files, at
        // the same line.
        ASSERT_EQ(out.log.substr(0, row.log.size()), row.log);
        const size_t at = row.log.rfind("Error: line ") + 12;
        const std::string line = row.log.substr(at, row.log.find(' ', at) - at);
        const std::string which = out.log.substr(row.log.size());
        EXPECT_EQ(which.rfind("Error reading the 'control' file at line " + line + ": ", 0), 0u) << which;
        EXPECT_EQ(which.find('\n'), which.size() - 1) << which;
    }
}

// A value must be wholly the number its place needs: a formatted read would
// take a leading part of it and leave the rest to the pass.
TEST(ControlSyntax, ValuesAreWholeNumbers) {
    CheckReadCases({
        {"K 1 5e2", "Input error for K 1 in control", kRefused},
        {"F 37 1e308", "Error for F 37 in control", kRefused},
        {"F 24 0x10", "Error for F 24 in control", kRefused},
        {"W 1 0x32 1 11", "Input error for W 1 in control\n", kRefused},
        {"F 24 1,5", "Error for F 24 in control", kRefused},
        {"F 20 3.5", "Error for F 20 in control", kRefused},
        {"F 16 1e999", "Error for F 16 in control", kRefused},
        {"F 16 0.05m", "Error for F 16 in control", kRefused},
        {"F 16 1e", "Error for F 16 in control", kRefused},
        {"W 1 50 1 11x", "Input error for W 1 in control\n", kRefused},
        {"K 3 0.8 0.8 0.8 0.3 0.8 0,8", "Input error for K 3 in control", kRefused},
        {"G 1 20 20 11 1.0", "Input error for G 1 in control\n", kRefused},
        {"F 24 99999999999", "Error for F 24 in control", kRefused},
        {"K 1 500 +7", "", kAccepted, [] { return iterGlobalMax == 500 && SurfaceUpdateInterval == 7; }},
        {"F 16 5e-2", "", kAccepted, [] { return WallRoughness == 0.05; }},
        {"W 1 4.5E1 1. .5", "", kAccepted,
         [] { return StricklerCoefficient == 45 && W1SecondValue == 1 && InitialWaterLevel == 0.5; }},
        {"F 16 -0.25", "", kAccepted, [] { return WallRoughness == -0.25; }},
        // Optional values left off, also before notes.
        {"W 1 50 1", "", kAccepted, [] { return W1SecondValue == 1 && InitialWaterLevel == 1.0; }},
        {"W 1 50 1 level from geodata", "", kAccepted, [] { return W1SecondValue == 1; }},
        {"K 1 500 -- iterations", "", kAccepted, [] { return iterGlobalMax == 500; }},
    });
}

// A short data set (optional values left off) followed by a data set of each
// letter: the missing value must not take the next letter for its start
// (N for "nan", I for "inf").
struct Follower {
    const char* text;
    bool (*read)();
};

TEST(ControlSyntax, ShortDataSetLeavesTheNextOneWhole) {
    const char* const shortSets[] = {
        "W 1 50 1", "G 6 5 0 0", "G 7 1 0 0 0 0 0 0 2 0.5", "G 18 0.5 0 0 0 0.001", "K 1 500", "K 4 2 2",
        "P 2 2 3", "F 218 3", "L 3 1 2", "H 3 1 0.5 1",
    };
    const Follower followers[] = {
        {"F 24 3", [] { return TurbulenceModel == 3; }},
        {"G 1 20 20 11 1", [] { return NoGridLinesX == 20; }},
        {"H 5 1 0.5 1 1", [] { return HRecords[5].hcount == 1; }},
        {"I 1 0.5", [] { return IValues[1] == 0.5; }},
        {"K 2 1 0", [] { return K2Int1 == 1; }},
        {"L 2 1.5 2.5", [] { return NoLValues == 2 && LValues[1] == 2.5; }},
        {"M 1 1 0.5", [] { return MDataSetValues[1].mvalue[1] == 0.5; }},
        {"N 0 1 1.0", [] { return NoNDataSets == 1; }},
        {"P 5 7", [] { return P5Int == 7; }},
        {"Q 0 0 salt", [] { return std::string(QNames[0]) == "salt"; }},
        {"S 1 0.002 0.05", [] { return Diameter[1] == 0.002; }},
        {"T title", [] { return std::string(Title + 1) == " title "; }},
        {"W 7 1 2 3 0.5 0.25", [] { return NoAttractors == 1; }},
    };
    InProjectDir here;
    for (const char* first : shortSets) {
        for (const Follower& next : followers) {
            const std::string text = std::string("F 50 1\n") + first + "\n" + next.text + "\n";
            SCOPED_TRACE(text);
            ReadOutcome out = ReadFirstPass(text);
            ASSERT_FALSE(out.ended) << out.log;
            EXPECT_TRUE(next.read());
        }
    }
}

TEST(ControlSyntax, SecondPassSkipsTextOfF2F7AndT) {
    InProjectDir here;
    // Nothing in these texts is a B data set, and the
    // skipped stretches must not run past the end of the file.
    for (const char* text : {"F 2 B", "F 7 B\n", "T B title", "F 2\n"}) {
        ReadOutcome out = ReadSecondPass(text);
        EXPECT_FALSE(out.ended) << text;
    }
}

}  // namespace
