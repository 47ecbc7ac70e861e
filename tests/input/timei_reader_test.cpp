// The `timei` reader: the series it fills, its flags and every error code.
#include <gtest/gtest.h>

#include <string>

#include "base/fatal.h"
#include "base/log.h"
#include "input/input_services.h"
#include "state/allocation.h"
#include "state/globals.h"
#include "tests/support/control_text.h"
#include "tests/support/damage_subjects.h"
#include "tests/support/timei_digest.h"

namespace {

// An unsteady run with its arrays, reading the `timei` text given. The grid
// capacities are small: only the series matter here.
class Timei : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGlobals();
        TimeStep = 1.0;
        MaxCeller = MaxFlater = MaxPoints = 100;
        NoGridLinesX = NoGridLinesY = 5;
    }
    void TearDown() override { ResetGlobals(); }

    int read(const std::string& text) {
        here.dir().write("timei", text);
        if (!TimeiTime.exists()) allocate();
        if (!LogCreate()) ADD_FAILURE() << "cannot create boogie";
        const int code = ReadTimeiFile();
        log = here.dir().read("boogie");
        return code;
    }

    void allocate() { ASSERT_GT(AllocateUnstructuredArrays(), 0.0); }

    InProjectDir here;
    std::string log;
};

// One inflow group with a surface, so concentrations per group are read.
void OneInflowGroup() { DischargeGroups[1].noSurfaces = 1; }

void TwoSizesOneGroup() {
    OneInflowGroup();
    NoSizes = 2;
    FlagTSC = 1;
}

struct TimeiErrorCase {
    const char* name;
    const char* text;
    int code;
    // The code's own lines, before the row dump: a rule's across values
    // (times that fall); the description's refusals have none, their last
    // line says it all.
    const char* lines;
    const char* says;  // in the last line, after "at line L: "
    void (*setup)() = nullptr;
};

void PrintTo(const TimeiErrorCase& c, std::ostream* os) { *os << c.name; }

class TimeiErrors : public Timei, public ::testing::WithParamInterface<TimeiErrorCase> {};

TEST_P(TimeiErrors, CodeAndLines) {
    const TimeiErrorCase& c = GetParam();
    if (c.setup) c.setup();
    EXPECT_EQ(read(c.text), c.code);
    const std::string head = "Error in timei file: code " + std::to_string(c.code) + "\n" + c.lines + "Have read ";
    EXPECT_EQ(log.substr(0, head.size()), head) << log;
    // The report closes on the reason of the run's end: the code, the line and
    // what went wrong, for the O lines too, which have no lines of their own.
    const size_t last = log.rfind('\n', log.size() - 2) + 1;
    const std::string closing = "Error in timei file: code " + std::to_string(c.code) + " at line ";
    EXPECT_EQ(log.substr(last, closing.size()), closing) << log;
    const size_t words = log.find(": ", last + closing.size());
    ASSERT_NE(words, std::string::npos) << log;
    EXPECT_NE(log.find(c.says, words), std::string::npos) << log;
    if (c.code == 11) {
        EXPECT_STREQ(StatusText, "Error in 'timei': use F 81 or increase its value");
    } else {
        EXPECT_EQ(std::string(StatusText), "Error in 'timei' file: code " + std::to_string(c.code) + " ");
    }
}

const char* const kI = "I 0 1 1 1 1\n";
const std::string kTwentyRecords = [] {
    std::string s;
    for (int r = 0; r < 20; ++r) s += "O " + std::to_string(r) + " 1 u 5\n";
    return s;
}();

const char* const kFall = "The times on the data set are not in increasing order\n";
const char* const kDiffer = "The times on the I/J and D data sets are not the same\n";
const char* const kRows =
    "Too many time steps given in the timei file. Use F 81 in the control file or increase its existing value";

void Kinetics(int qtype) {
    QDataSets[0].qtype = qtype;
    NoQDataSets = 1;
}

const TimeiErrorCase kErrorCases[] = {
    // What follows a byte 255 would be dropped unseen.
    {"Byte255BeforeMoreRows", "I 0 1 1 1 1\n\xff\nI 10 1 1 1 1\n", 16, "",
     "byte 1 of the line (\\xFF) ends the data, and more than blanks follow it"},
    {"NumberWhereNoDataSetStands", "I 0 1 1 1 1\n5 5\n", 16, "", "'5' stands where no record does"},
    {"OHeadShort", "O 0", 1, "", "the O line holds too few values: the file ends inside it before its item count"},
    {"OTooManyItems", "O 0 26", 1, "", "the O line's item count (value 2) must be a whole number from 0 to 25; it is 26"},
    {"ONegativeItemCount", "O 0 -1", 1, "", "the O line's item count (value 2) must be a whole number"},
    {"ONegativeStart", "O -1 1 u 1", 2, "", "the O line's start time (value 1) must be a number of at least 0 (s)"},
    {"OStartFalls", "O 10 0\nO 5 0", 3, "", "an O line starts before the O line above it"},
    {"OItemWithoutNumber", "O 0 1 u", 4, "", "before its cell or node i (value 4)"},
    {"OItemNegativeNumber", "O 0 1 u -1", 4, "", "the O line's cell or node i (value 4) must be a whole number of at least 0"},
    {"OItemNumberAgainstItsLetterNegative", "O 0 1 u-1", 4, "", "needs its letter and a number of 0 or more: 'u-1'"},
    {"OUnknownLetter", "O 0 1 x 1", 5, "", "names nothing to monitor: 'x'"},
    {"OLevelWithoutSecond", "O 0 1 h 1", 6, "", "before its node j (value 5)"},
    {"OSizeOutOfRange", "O 0 1 c 1 2", 6, "", "the O line's size (value 5) must be a whole number from 0 to the count of G 1 sizes (1); it is 2"},
    {"OComponentOutOfRange", "O 0 1 q 1 2", 17, "",
     "the O line's component (value 5) must be a whole number naming a component of F 50 (0 to 1); it is 2",
     [] { NoComponents = 2; }},
    {"IFourValues", "I 0 1 1 1", 8, "", "the I line holds too few values: the file ends inside it before its reference level"},
    {"INegativeTime", "I -1 1 1 1 1", 8, "", "the I line's time (value 1) must be a number of at least 0 (s); it is -1"},
    {"NotANumberIsNoValue", "I 0 1 1 1 nan", 8, "", "the I line's reference level (value 5) must be a number"},
    {"LevelBeyondTheEnginesLimit", "I 0 1 1 1 1e300", 8, "", "reference level (value 5) must be a number from -1000000"},
    {"DWithoutTime", "D", 8, "", "the D line holds too few values: the file ends inside it before its time (value 1)"},
    {"ValueTooMany", "I 0 1 1 1 1 7\n", 8, "", "the I line holds a value too many: '7'"},
    {"ITimesFall", "I 0 1 1 1 1\nI 10 1 1 1 1\nI 5 1 1 1 1", 9, kFall,
     "The times on the data set are not in increasing order: 5 s at line 3 after 10 s at line 2"},
    {"HTimesFall", "H 10 1 1\nH 5 1 1", 9, kFall, "not in increasing order"},
    {"DTimesFall", "D 10 1 2 3 4 5 6 7 8 9\nD 5 1 2 3 4 5 6 7 8 9", 9, kFall, "not in increasing order"},
    {"MTooFewConcentrations", "M 0 1 0.5", 10, "", "before its M value (value 4)", [] { NoMDataSets = 2; }},
    {"NTooFewDischarges", "N 0 1 1 2 3", 10, "", "before its group discharge (value 6)"},
    {"TooManyRows", "I 0 1 1 1 1\nI 1 1 1 1 1\nI 2 1 1 1 1", 11, kRows, "Too many time steps",
     [] { MaxTimeiSteps = 2; }},
    {"TooManyDRows", "D 0 1 2 3 4 5 6 7 8 9\nD 1 1 2 3 4 5 6 7 8 9\nD 2 1 2 3 4 5 6 7 8 9", 11, kRows,
     "Too many time steps", [] { MaxTimeiSteps = 2; }},
    {"IWithoutWind", kI, 12, "", "the I line holds too few values: the file ends inside it before its wind speed (value 6)",
     [] { WindSpeed[0] = 1.0; }},
    // A negative sediment inflow is named as such, not as wind missing.
    {"JNegativeSediment", "J 0 1 1 1 1 -0.1", 8, "", "the J line's sediment inflow (value 6) must be a number of at least 0; it is -0.1"},
    {"MNegativeSediment", "M 1 -1 1", 8, "", "the M line's sediment inflow (value 2) must be a number of at least 0; it is -1",
     [] { NoMDataSets = 1; }},
    {"IWithoutKinetics", kI, 13, "", "before its kinetics value (value 6)", [] { Kinetics(42); }},
    // An M line without the light of Q 42 is named as an M line, not an I.
    {"MWithoutKinetics", "M 0 0\nM 10 0 300\n", 13, "",
     "the M line holds too few values: the next record, on line 2, starts before its kinetics value (value 3)",
     [] { Kinetics(42); }},
    {"NWithoutLevel", "N 0 1 1 2 3 4 5 6 7 8 9", 14, "", "before its reference level (value 12)", [] { ReferenceCell = 1; }},
    // The heat exchange reads the radiation, then the air temperature.
    {"MWithoutComponentInflow", "M 0 1 100", 14, "", "before its component inflow (value 4)", [] { Kinetics(1060); }},
    {"MWithoutRadiationForHeat", "M 0 1", 13, "", "before its kinetics value (value 3)", [] { Kinetics(1060); }},
    {"DTimeDiffers", "I 0 1 1 1 1\nD 1 1 2 3 4 5 6 7 8 9", 15, kDiffer,
     "The times on the I/J and D data sets are not the same: the D line's time is 1 s, that of row 1 at line 1 is 0 s"},
    {"QTimeDiffers", "I 0 1 1 1 1\nQ 0.001 1 2 3 4 5 6 7 8 9", 15, kDiffer, "the Q line's time is 0.001 s"},
    {"CTimeDiffers", "I 0 1 1 1 1\nC 2 0.1", 15, kDiffer, "the C line's time is 2 s", OneInflowGroup},
    {"CTooFew", "I 0 1 1 1 1\nC 0", 20, "", "before its concentration (value 2)", OneInflowGroup},
    {"QTooFew", "I 0 1 1 1 1\nQ 0 1 2 3", 30, "", "before its group discharge (value 5)"},
    {"QWithoutTime", "Q x", 63, "", "the Q line's time (value 1) must be a number (s); it is 'x'"},
    {"CNegativeTime", "C -1", 64, "", "the C line's time (value 1) must be a number of at least 0 (s); it is -1"},
    {"HTwoValues", "H 0 1", 65, "", "the H line holds too few values: its line ends before its reference level (value 3)"},
    {"ITooFewConcentrations", "I 0 1 1 1 1 0.1", 101, "", "before its concentration (value 7)", TwoSizesOneGroup},
    {"DTooFewDischarges", "D 0 1 2 3", 102, "", "before its group discharge (value 5)"},
    {"JTooFewConcentrations", "J 0 1 1 1 1 0 0.1", 103, "", "before its concentration (value 8)", TwoSizesOneGroup},
    {"ControlByteInALine", "I 0 1 1 1 1\nI 10 1\x01 1 1 1\n", 16, "", "it holds the control byte \\x01"},
    // Two rows at one time make a step; a row that is never used is an
    // entry given twice.
    {"TwoRowsAtTheStart", "M 0 0 1\nM 0 0 2\nM 10 0 1\n", 19, "Two rows of the series stand at one time where one of them is never used\n",
     "Two rows of the series stand at one time where one of them is never used: lines 1 and 2 give rows at 0 s, "
     "where the series starts, with other values: the first is never used, and which is meant is not known",
     [] { NoMDataSets = 1; }},
    {"ThreeRowsAtOneTime", "I 0 1 1 1 1\nI 10 1 1 1 1\nI 10 2 2 1 1\nI 10 3 3 1 1\n", 19,
     "Two rows of the series stand at one time where one of them is never used\n",
     "lines 2, 3 and 4 give rows at 10 s, with other values: the middle one is never used"},
    // Q and C lines repeat the rows' times: alone they have none to repeat.
    {"QLinesAlone", "Q 0 1 2 3 4 5 6 7 8 9\nQ 600 1 2 3 4 5 6 7 8 9\n", 21,
     "A D, Q or C line repeats the time of a row that no line before it gives\n",
     "the Q line repeats the time of row 1, but the lines before it give 0 rows (I, J, M, N, H or D lines give the "
     "rows; Q and C lines follow them)"},
    // A D line past the rows that other lines gave, as a Q line is.
    {"DLinePastTheRowsOfOtherLines", "I 0 1 1 1 1\nI 100 1 1 1 1\nD 0 1 1 1 1 1 1 1 1 1\nD 100 1 1 1 1 1 1 1 1 1\n"
     "D 200 1 1 1 1 1 1 1 1 1\n", 21, "A D, Q or C line repeats the time of a row that no line before it gives\n",
     "the D line repeats the time of row 3, but the lines before it give 2 rows"},
    // D lines that give the rows, then a row of another line: a D line after
    // it wrote over that row and left a row of time 0 and no discharge at
    // the end, which every step after the last time took.
    {"DRowAfterTheRowOfAnotherLine", "D 0 1 1 1 1 1 1 1 1 1\nD 100 1 1 1 1 1 1 1 1 1\nH 200 11 11\n"
     "D 300 2 2 2 2 2 2 2 2 2\n", 22,
     "A D line gives a row of its own after another line has given one: D lines give every row's time only before "
     "all other rows\n",
     "the D lines before it give rows 1 to 2, and line 3 gives row 3 after them"},
};

// A step: two rows at one time, each used on its side of it, and a line
// given twice alike, which reads as once.
TEST_F(Timei, TwoRowsAtOneTimeAreAStep) {
    const struct {
        const char* text;
        int rows;
    } files[] = {{"I 0 1 1 1 1\nI 10 1 1 1 1\nI 10 2 2 1 1\nI 20 2 2 1 1\n", 4},
                 {"I 0 1 1 1 1\nI 0 1 1 1 1\nI 10 2 2 1 1\n", 3}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.text);
        EXPECT_EQ(read(f.text), 0) << log;
        EXPECT_EQ(NoTimeiSteps, f.rows);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, TimeiErrors, ::testing::ValuesIn(kErrorCases),
                         EngineCaseName());

// Code 7: the record is refused before anything of it is stored.
TEST_F(Timei, TwentyFirstORecordRefusedBeforeStored) {
    EXPECT_EQ(read(kTwentyRecords + "O 20 1 v 7\n"), 7);
    EXPECT_EQ(NoTimeoRecords, 20);
    EXPECT_EQ(TimeoRecords[19].startTime, 19.0);
    EXPECT_EQ(log.substr(0, 27), "Error in timei file: code 7");
}

TEST_F(Timei, ErrorDumpsTheRowsRead) {
    EXPECT_EQ(read("I 0 1 2 3 4\nI 10 5 6 7 8\nI 5 1 1 1 1\n"), 9);
    EXPECT_EQ(log,
              "Error in timei file: code 9\n"
              "The times on the data set are not in increasing order\n"
              "Have read 2 data sets from timei file: \n"
              "0.000000  2.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000\n"
              "10.000000  6.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000\n"
              "Reading of the 'timei' file stopped at line 3\n"
              "Error in timei file: code 9 at line 3: The times on the data set are not in increasing order: 5 s at "
              "line 3 after 10 s at line 2\n");
}

// What follows a byte 255 or the end of the scan is read no further, and
// when that is only blank it is no error.
TEST_F(Timei, ByteOf255BeforeBlanksEndsTheRows) {
    EXPECT_EQ(read("I 0 1 1 1 1\nI 10 1 1 1 1\n\xff\n\n"), 0);
    EXPECT_EQ(NoTimeiSteps, 2);
}

// A file cut to nothing is no series, where a missing one is a run without.
TEST_F(Timei, BlankFileIsRefused) {
    EXPECT_EQ(read(""), 18);
    EXPECT_EQ(read(" \n\n"), 18);
}

// A file that holds notes and no data set would drop the series as a
// blank one would; one of bytes that are no text is damage, refused at
// its line.
TEST_F(Timei, FileWithoutADataSetIsRefused) {
    EXPECT_EQ(read("discharges of the flood\n"), 18);
    EXPECT_NE(log.find("Error in timei file: code 18: The file 'timei' holds no data set"), std::string::npos) << log;
    // Words that start with a data-set letter but are none are notes.
    EXPECT_EQ(read("Inflow from the river\n"), 18);
    EXPECT_EQ(read(std::string(64, '\0')), 16);
    EXPECT_NE(log.find("Error in timei file: code 16 at line 1: it holds the control byte \\x00"), std::string::npos)
        << log;
}

// Nothing counts the bytes of notes any more: a long one between the rows
// is read past, where the old scan stopped in it.
TEST_F(Timei, LongNoteBetweenRowsIsRead) {
    EXPECT_EQ(read("I 0 1 1 1 1\n" + std::string(7000, 'x') + "\nI 10 1 1 1 1\n"), 0) << log;
    EXPECT_EQ(NoTimeiSteps, 2);
}

// Tables of many values were written over several lines: a data set goes on
// to the next line when its own ends early (but H, which is short), and a
// letter at a line's start opens the next data set.
TEST_F(Timei, ValuesMayGoOnOverLines) {
    NoMDataSets = 2;
    EXPECT_EQ(read("N 0 0.5\n  1 2 3 4 5 6 7 8 9\n  0.1 0.2\nM 10 0\n0.3 0.4\n"), 0) << log;
    ASSERT_EQ(NoTimeiSteps, 2);
    EXPECT_EQ(TimeiDischarge[0][9], 9.0);
    EXPECT_EQ(TimeiConc[0][1], 0.2);
    EXPECT_EQ(TimeiConc[1][1], 0.4);
    EXPECT_EQ(read("H 0 1\n2\n"), 65);
}

// An item letter may stand against its number, and the item Q is no Q line.
TEST_F(Timei, MonitorItemsAgainstTheirLetters) {
    EXPECT_EQ(read("O 0 3 u10 Q 4 h2 7\n"), 0) << log;
    ASSERT_EQ(NoTimeoRecords, 1);
    EXPECT_EQ(std::string(TimeoRecords[0].letter, 3), "uQh");
    EXPECT_EQ(TimeoRecords[0].value[0], 10);
    EXPECT_EQ(TimeoRecords[0].value[1], 4);
    EXPECT_EQ(TimeoRecords[0].value3[2], 7);
    // At a line's start the letter opens the next data set: the O line is short.
    EXPECT_EQ(read("I 0 1 1 1 1\nO 0 2 u 5\nQ 0 1 2 3 4 5 6 7 8 9\n"), 4);
    EXPECT_NE(log.find("code 4 at line 2: the O line holds too few values: the next record, on line 3, starts"),
              std::string::npos)
        << log;
}

TEST_F(Timei, MissingFileIsNoError) {
    allocate();
    NoTimeiSteps = 4;
    EXPECT_EQ(ReadTimeiFile(), 0);
    EXPECT_EQ(NoTimeiSteps, 0);
    EXPECT_STREQ(StatusText, "have not used 'timei' file ");
}

TEST_F(Timei, ILinesFillTheRows) {
    EXPECT_EQ(read("comment in lower case\nI 0 1 2 3 4\nI 60 5 6 7 8\n"), 0);
    EXPECT_EQ(log, "");
    ASSERT_EQ(NoTimeiSteps, 2);
    EXPECT_EQ(TimeiTime[1], 60.0);
    EXPECT_EQ(TimeiDischarge[1][0], 5.0);
    EXPECT_EQ(TimeiDischarge[1][1], 6.0);
    EXPECT_EQ(TimeiLevel2[1], 7.0);
    EXPECT_EQ(TimeiLevel[1], 8.0);
    EXPECT_EQ(TimeiTimeStepFlag, 0);
    EXPECT_EQ(TimeiInflowFlag, 0);
}

TEST_F(Timei, JAndMLinesSetTheTimeStepFlag) {
    NoMDataSets = 2;
    EXPECT_EQ(read("J 0 1 2 3 4 0.5\nM 10 0.7 0.01 0.02\n"), 0);
    ASSERT_EQ(NoTimeiSteps, 2);
    EXPECT_EQ(TimeiSediment[0], 0.5);
    EXPECT_EQ(TimeiSediment[1], 0.7);
    EXPECT_EQ(TimeiConc[1][0], 0.01);
    EXPECT_EQ(TimeiConc[1][1], 0.02);
    EXPECT_EQ(TimeiTimeStepFlag, 1);
}

// The light at the water surface (the heat exchange's radiation) is the
// kinetics value of the rows: every Q type that reads it makes the I line
// carry it, the light-limited buoyancy (81), light relaxation (133) and
// loss (291) and the heat exchange (1060) as the growth types do; without
// it they would run in the dark.
class TimeiLightReaders : public Timei, public ::testing::WithParamInterface<int> {};
TEST_P(TimeiLightReaders, ILineCarriesTheLight) {
    QDataSets[0].qtype = GetParam();
    NoQDataSets = 1;
    EXPECT_EQ(read("I 0 1 2 3 4 250\nI 60 5 6 7 8 300\n"), 0) << log;
    ASSERT_EQ(NoTimeiSteps, 2);
    EXPECT_EQ(TimeiLevel[1], 8.0);
    EXPECT_EQ(TimeiKinetics[0], 250.0);
    EXPECT_EQ(TimeiKinetics[1], 300.0);
}
INSTANTIATE_TEST_SUITE_P(QTypes, TimeiLightReaders, ::testing::Values(42, 81, 133, 291, 1060),
                         [](const ::testing::TestParamInfo<int>& i) {
                             std::string name = "Q";
                             name += std::to_string(i.param);
                             return name;
                         });

TEST_F(Timei, DLinesAloneGiveTheRows) {
    ReferenceCell = 3;
    EXPECT_EQ(read("D 0 1 2 3 4 5 6 7 8 9 100.5\nD 30 9 8 7 6 5 4 3 2 1 101\n"), 0);
    ASSERT_EQ(NoTimeiSteps, 2);
    EXPECT_EQ(TimeiTime[1], 30.0);
    EXPECT_EQ(TimeiDischarge[0][9], 9.0);
    EXPECT_EQ(TimeiDischarge[1][1], 9.0);
    EXPECT_EQ(TimeiLevel[0], 100.5);
    EXPECT_EQ(TimeiInflowFlag, 1);
}

// D lines that give the rows may be followed by rows of other lines, and by
// Q lines that repeat the D rows' times.
TEST_F(Timei, DRowsThenOtherRowsAndQLines) {
    EXPECT_EQ(read("D 0 1 1 1 1 1 1 1 1 1\nD 100 2 2 2 2 2 2 2 2 2\nH 200 11 11\nQ 200 3 3 3 3 3 3 3 3 3\n"), 0) << log;
    ASSERT_EQ(NoTimeiSteps, 3);
    EXPECT_EQ(TimeiTime[1], 100.0);
    EXPECT_EQ(TimeiTime[2], 200.0);
    EXPECT_EQ(TimeiLevel[2], 11.0);
    EXPECT_EQ(TimeiDischarge[2][1], 3.0);
}

TEST_F(Timei, DAndQLinesRepeatTheTimesOfEarlierRows) {
    EXPECT_EQ(read("I 0 1 1 1 1\nI 50 1 1 1 1\nD 0.00005 1 2 3 4 5 6 7 8 9\nQ 50 9 8 7 6 5 4 3 2 1\n"), 0);
    EXPECT_EQ(NoTimeiSteps, 2);
    EXPECT_EQ(TimeiDischarge[0][2], 2.0);
    EXPECT_EQ(TimeiDischarge[1][2], 8.0);
    EXPECT_EQ(TimeiTime[0], 0.0);  // the I time stays
    EXPECT_EQ(TimeiInflowFlag, 1);
}

TEST_F(Timei, ConcentrationsGoToTheColumnsOfTheirGroupAndSize) {
    DischargeGroups[1].noSurfaces = 1;
    DischargeGroups[2].groupType = 2;  // an outflow group carries none
    DischargeGroups[2].noSurfaces = 1;
    DischargeGroups[4].noSurfaces = 1;
    NoSizes = 3;
    FlagTSC = 1;
    EXPECT_EQ(read("I 0 1 1 1 1 0.11 0.12 0.13 0.41 0.42 0.43\nC 0 1 2 3 4 5 6\n"), 0);
    EXPECT_EQ(TimeiConc[0][1], 1.0);  // C overwrote the I concentrations of row 0
    EXPECT_EQ(TimeiConc[0][3], 3.0);
    EXPECT_EQ(TimeiConc[0][4], 4.0);
    EXPECT_EQ(TimeiConc[0][6], 6.0);
}

// Nine inflow groups of three sizes need 28 columns, beyond the 20 of the
// M concentrations.
TEST_F(Timei, EveryGroupAndSizeHasAColumn) {
    for (int g = 1; g <= 9; ++g) DischargeGroups[g].noSurfaces = 1;
    NoSizes = 3;
    FlagTSC = 1;
    std::string line = "I 0 1 1 1 1";
    for (int k = 1; k <= 27; ++k) line.append(" ").append(std::to_string(k));
    EXPECT_EQ(read(line + "\n"), 0);
    EXPECT_EQ(TimeiConc[0][27], 27.0);
}

TEST_F(Timei, ORecordsHoldTheirItems) {
    NoSizes = 2;
    NoComponents = 3;
    EXPECT_EQ(read("O 5 5 u 10 h 3 7 c 4 2 q 6 1 Q 9\nO 5 0\n"), 0);
    ASSERT_EQ(NoTimeoRecords, 2);
    const TimeoRecord& r = TimeoRecords[0];
    EXPECT_EQ(r.startTime, 5.0);
    EXPECT_EQ(r.noItems, 5);
    EXPECT_EQ(std::string(r.letter, 5), "uhcqQ");
    EXPECT_EQ(r.value[0], 10);
    EXPECT_EQ(r.value[1], 3);
    EXPECT_EQ(r.value2[1], 3);
    EXPECT_EQ(r.value3[1], 7);
    EXPECT_EQ(r.size[2], 2);
    EXPECT_EQ(r.size[3], 1);
    EXPECT_EQ(r.size[4], 0);
    EXPECT_EQ(r.value2[0], 0);
}

TEST_F(Timei, ASecondCallReadsAfresh) {
    EXPECT_EQ(read("I 0 1 1 1 1\nI 10 1 1 1 1\nI 20 1 1 1 1\nO 0 0\n"), 0);
    EXPECT_EQ(read("I 0 7 7 7 7\n"), 0);
    EXPECT_EQ(NoTimeiSteps, 1);
    EXPECT_EQ(NoTimeoRecords, 0);
    EXPECT_EQ(TimeiDischarge[0][0], 7.0);
}

// A byte 255 ends the reading; rows after it would be lost, so the file is
// refused with the line of the byte.
TEST_F(Timei, ByteTwoFiftyFiveEndsTheFile) {
    EXPECT_EQ(read("I 0 1 1 1 1\n\xffI 5 1 1 1 1\n"), 16);
    EXPECT_EQ(NoTimeiSteps, 1);
    EXPECT_NE(log.find("Reading of the 'timei' file stopped at line 2\n"), std::string::npos) << log;
}

// The damage table's `timei`: every kind of data set, each with every value
// the run gives it (sediment, wind, the heat exchange's light and
// component inflow, M data sets, a reference cell).
void DamageTableRun() {
    PrepareTimeiRun();
    DischargeGroups[1].noSurfaces = 1;
    NoSizes = 1;
    FlagTSC = 1;
    NoMDataSets = 1;
    ReferenceCell = 1;
    NoComponents = 1;
    WindSpeed[0] = 1.0;
    QDataSets[0].qtype = 1060;
    NoQDataSets = 1;
    if (!LogCreate()) ADD_FAILURE() << "cannot create boogie";
}

const RegisterDamageSubject kTimeiSubject(DamageSubject{
    "timei",
    "timei of the damage table\n"
    "I 0 1 1 10 10 0.01 2 0.5 0.5 300\n"
    "J 10 1 1 10 10 0.5 0.01 300\n"
    "M 20 0.5 2 0.5 0.5 0.1 300 12\n"
    "N 30 0.5 1 2 3 4 5 6 7 8 9 10 2 0.5 0.5 0.1 300 12\n"
    "H 40 10 10\n"
    "D 0 1 2 3 4 5 6 7 8 9 10\n"
    "Q 10 1 2 3 4 5 6 7 8 9\n"
    "C 0 0.02\n"
    "O 0 2 u 5 q 7 0\n",
    DamageTableRun,
    [] {
        // As the run reads it: a code ends the run with its negative.
        const int code = ReadTimeiFile();
        if (code > 0) EndRun(-code);
        return TimeiDigest();
    },
    {{"a byte-order mark", "same: an editor's byte-order mark opens the file"}},
});

}  // namespace
