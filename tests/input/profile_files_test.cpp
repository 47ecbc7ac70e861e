// The boundary profile files `cyclic`, `inflow` and `inspace`.
#include <gtest/gtest.h>

#include <string>

#include "base/log.h"
#include "input/input_services.h"
#include "state/allocation.h"
#include "state/globals.h"
#include "tests/support/control_text.h"
#include "tests/support/read_cases.h"

namespace {

// Reads one file of the kind named by the table, in a fresh project.
ReadOutcome ReadProfile(const char* file, void (*reader)(), const FileCase& c) {
    // Globals are reset before the row's setup runs, so the values the setup puts in place (the
    // cyclic interval, grid levels, size counts) are the ones the allocation and the reader see; a
    // reset after the setup would wipe them.
    InProjectDir here;
    ResetGlobals();
    if (c.setup) c.setup();
    // A failed allocation is recorded as a test failure, but the read still goes on, so the row's
    // own log and status are still compared.
    EXPECT_EQ(AllocateStructuredArrays(), 0);
    // The input is written into the scoped project directory only after the arrays exist, and
    // before the log opens, so the reader finds it at its plain name.
    here.dir().write(file, c.text);
    EXPECT_TRUE(LogCreate());
    // The reader runs inside CaptureRunEnd, which catches a run that ends and hands back the log
    // text, the status and whether the run ended; rows that refuse a file expect a negative status
    // here rather than a thrown exit.
    return CaptureRunEnd(reader);
}

// Log and status are always compared; the stored tables are checked only when the row gives a
// predicate, so most refusing rows check nothing beyond the message.
void CheckOutcome(const FileCase& c, const ReadOutcome& out) {
    ExpectOutcome(out, c.log, c.status);
    if (c.holds) {
        EXPECT_TRUE(c.holds());
    }
}

// ---- cyclic

class CyclicFile : public ::testing::TestWithParam<FileCase> {};

// Each row is read by ReadProfile with the same reader, and the second reset afterwards keeps the
// filled tables from leaking into the next row.
TEST_P(CyclicFile, LogAndProfile) {
    const FileCase& c = GetParam();
    CheckOutcome(c, ReadProfile("cyclic", ReadCyclicFile, c));
    ResetGlobals();
}

// With this setup the reader takes the file; the row without it (nullptr) reads nothing and logs
// nothing. Five grid levels give the bound that the LevelMinusOne message quotes as "from 1 to 5".
void CyclicOn() {
    CyclicInterval = 5;
    NoGridLinesZ = 5;
}

std::string CyclicLines(int count) {
    std::string s;
    for (int k = 1; k <= count; ++k) s += std::to_string(k) + " 1.5 0.01 0.001\n";
    return s;
}

// Each row holds its name, the file text, the status, the whole expected log, an optional setup
// and an optional check of the stored tables. Level n lands at index n, as CyclicU[3] == 0.9 in
// the first row shows. The flag is 1 after three levels but 0 after one or none. Refusals all end
// with -6.
const FileCase kCyclicCases[] = {
    {"ThreeLevels", "1 0.5 0.01 0.001\n2 0.7 0.02 0.002\n3 0.9 0.03 0.003\n", kAccepted,
     "Have read 3 points from cyclic file\n", CyclicOn,
     [] { return CyclicFileFlag == 1 && CyclicU[3] == 0.9 && CyclicK[2] == 0.02 && CyclicE[1] == 0.001; }},
    {"Empty", "", kAccepted, "Have read 0 points from cyclic file\n", CyclicOn, [] { return CyclicFileFlag == 0; }},
    {"OneLevelSetsNoFlag", "1 0.5 0.01 0.001\n", kAccepted, "Have read 1 points from cyclic file\n", CyclicOn,
     [] { return CyclicFileFlag == 0; }},
    // The lines past the grid's levels are named, not read.
    {"NoMoreThanTheGridLevels", CyclicLines(4), kAccepted,
     "Warning: 'cyclic' has more than the 2 lines that are read; line 3 and those after it are not read\n"
     "Have read 2 points from cyclic file\n",
     [] {
         // CyclicOn sets five levels first, so the override below must come after it.
         CyclicOn();
         NoGridLinesZ = 2;
     },
     [] { return CyclicU[3] == 0.0; }},
    {"NoMoreThanTheTableHolds", CyclicLines(600), kAccepted,
     "Warning: 'cyclic' has more than the 499 lines that are read; line 500 and those after it are not read\n"
     "Warning: only the first 499 levels of the cyclic file can be stored; the rest is not read\n"
     "Have read 499 points from cyclic file\n",
     [] {
         // Here the grid allows 600 levels, so the table's own bound of 499 is the one that caps
         // the read. Two warnings follow, and index 499 is the last one filled.
         CyclicOn();
         NoGridLinesZ = 600;
         NoGridLinesX = NoGridLinesY = 10;
     },
     [] { return CyclicU[499] == 1.5; }},
    {"NotReadWithoutF174", "1 0.5 0.01 0.001\n2 0.7 0.02 0.002\n", kAccepted, "", nullptr,
     [] { return CyclicFileFlag == 0 && CyclicU[1] == 0.0; }},
    {"NotReadAgainOnceRead", "1 0.5 0.01 0.001\n2 0.7 0.02 0.002\n", kAccepted, "",
     [] {
         // A flag already at 1 makes the reader skip the file without a log line, so index 1 stays
         // 0.
         CyclicOn();
         CyclicFileFlag = 1;
     },
     [] { return CyclicU[1] == 0.0; }},
    // Damage that ended the profile where it stood, or dropped the file, is
    // refused naming the line.
    {"LevelOutOfTurn", "2 0.5 0.01 0.001\n3 0.7 0.02 0.002\n", -6,
     "Error reading the 'cyclic' file at line 1: the level line's level (value 1) is 2: the levels run 1, 2, 3 ... "
     "from the bed, one line each: level 1 is due here\n",
     CyclicOn},
    {"LineDoubled", "1 0.5 0.01 0.001\n2 0.7 0.02 0.002\n2 0.7 0.02 0.002\n3 0.9 0.03 0.003\n", -6,
     "Error reading the 'cyclic' file at line 3: the level line's level (value 1) is 2: the levels run 1, 2, 3 ... "
     "from the bed, one line each: level 3 is due here\n",
     CyclicOn},
    {"LevelMinusOne", "-1 0.5 0.01 0.001\n2 0.7 0.02 0.002\n", -6,
     "Error reading the 'cyclic' file at line 1: the level line's level (value 1) must be a whole number from 1 to "
     "5, the lines in turn from 1; it is -1\n",
     CyclicOn},
    {"NotANumber", "1 0.5 0.01 0.001\n2 0.7 nan 0.002\n3 0.9 0.03 0.003\n", -6,
     "Error reading the 'cyclic' file at line 2: the level line's k (value 3) must be a number above 0 (m2/s2); it "
     "is 'nan'\n",
     CyclicOn},
    {"DecimalComma", "1 0.5 0.01 0.001\n2 0,7 0.02 0.002\n", -6,
     "Error reading the 'cyclic' file at line 2: the level line's U (value 2) must be a number (m/s); it is '0,7'\n",
     CyclicOn},
    {"AWord", "1 0.5 0.01 0.001\nlevel two\n", -6,
     "Error reading the 'cyclic' file at line 2: 'level' is no record of this file\n", CyclicOn},
    {"CutInALine", "1 0.5 0.01 0.001\n2 0.7 0.02", -6,
     "Error reading the 'cyclic' file at line 2: the level line holds too few values: its line ends before its "
     "epsilon (value 4), a number above 0 (m2/s3)\n",
     CyclicOn},
    {"EpsilonZero", "1 0.5 0.01 0\n", -6,
     "Error reading the 'cyclic' file at line 1: the level line's epsilon (value 4) must be a number above 0 "
     "(m2/s3); it is 0\n",
     CyclicOn},
};

// EngineCaseName gives each instantiated test its name, so row names must be unique and valid test
// names.
INSTANTIATE_TEST_SUITE_P(Rows, CyclicFile, ::testing::ValuesIn(kCyclicCases), EngineCaseName());

// ---- inflow

class InflowFile : public ::testing::TestWithParam<FileCase> {};

// The inflow rows give no setup: the reader needs no switch or grid size to take the file.
TEST_P(InflowFile, LogAndTable) {
    const FileCase& c = GetParam();
    CheckOutcome(c, ReadProfile("inflow", ReadInflowFile, c));
    ResetGlobals();
}

// A D line holds point i, level j, then U, V, W, k and epsilon. The log's "a x b array" gives the
// largest i and j: lines (1,1) and (1,2) read as 1 x 2. Indexes past 499 or 49 end with -2, bad
// values with -3, and damaged or unusable layout with -8.
const FileCase kInflowCases[] = {
    {"TwoLines", "D 1 1 0.5 0.1 0.2 0.01 0.001\nD 1 2 0.6 0.0 0.0 0.02 0.002\n", kAccepted,
     "Have read 2 points in a 1 x 2 array from inflow file\n", nullptr,
     [] {
         // The first line's values 0.5 0.1 0.2 0.01 0.001 set V[1][1] = 0.1, W[1][1] = 0.2 and
         // E[1][1] = 0.001, which shows the columns are kept in file order.
         return NoInflowPoints == 1 && NoInflowLevels == 2 && InflowFileU[1][2] == 0.6 && InflowFileV[1][1] == 0.1 &&
                InflowFileW[1][1] == 0.2 && InflowFileK[1][2] == 0.02 && InflowFileE[1][1] == 0.001;
     }},
    {"LargestIndexes", "D 499 49 1 2 3 4 5\n", kAccepted, "Have read 1 points in a 499 x 49 array from inflow file\n",
     nullptr, [] { return InflowFileE[499][49] == 5.0; }},
    // Blank space before the letter reads as it stands.
    {"BlankBeforeTheLetter", " D 1 1 1 2 3 4 5\n\n", kAccepted, "Have read 1 points in a 1 x 1 array from inflow file\n",
     nullptr, [] { return InflowFileU[1][1] == 1.0; }},
    {"IndexTooLarge", "D 500 3 1 2 3 4 5\n", -2,
     "Error reading the 'inflow' file at line 1: the D line's i (value 1) is 500: too large index: the table holds "
     "the points 0 to 499\n"},
    {"LevelTooLarge", "D 3 50 1 2 3 4 5\n", -2,
     "Error reading the 'inflow' file at line 1: the D line's j (value 2) is 50: too large index: the table holds "
     "the levels 0 to 49\n"},
    {"NegativeIndex", "D -1 3 1 2 3 4 5\n", -8,
     "Error reading the 'inflow' file at line 1: the D line's i (value 1) must be a whole number from 0 to 499 (a "
     "point of the table); it is -1\n"},
    {"OtherLetter", "E 1 1 1 2 3 4 5\n", -8, "Error reading the 'inflow' file at line 1: 'E' is no record of this file\n"},
    {"FourReals", "D 1 1 1 2 3 4\n", -3,
     "Error reading the 'inflow' file at line 1: the D line holds too few values: its line ends before its epsilon "
     "(value 7), a number above 0 (m2/s3)\n"},
    {"ValueTooMany", "D 1 1 1 2 3 4 5 6\n", -8,
     "Error reading the 'inflow' file at line 1: the D line holds a value too many: '6' after its 7 values\n"},
    {"InfiniteValue", "D 1 1 1 2 3 4 inf\n", -3,
     "Error reading the 'inflow' file at line 1: the D line's epsilon (value 7) must be a number above 0 (m2/s3); it "
     "is 'inf'\n"},
    {"DecimalComma", "D 1 1 1 2 3 4 5\nD 1 2 1 2 3 4 5,5\n", -3,
     "Error reading the 'inflow' file at line 2: the D line's epsilon (value 7) must be a number above 0 (m2/s3); it "
     "is '5,5'\n"},
    {"IndexNotANumber", "D 1 1 1 2 3 4 5\nD nan 2 1 2 3 4 5\nD 2 2 1 2 3 4 5\n", -8,
     "Error reading the 'inflow' file at line 2: the D line's i (value 1) must be a whole number from 0 to 499 (a "
     "point of the table); it is 'nan'\n"},
    {"EpsilonZero", "D 1 1 1 2 3 4 0\n", -3,
     "Error reading the 'inflow' file at line 1: the D line's epsilon (value 7) must be a number above 0 (m2/s3); it "
     "is 0\n"},
    // A file the run would go on without, as if it were not there.
    {"EveryPointIndexZero", "D 0 1 1 2 3 4 5\nD 0 2 1 2 3 4 5\n", -8,
     "Error reading the 'inflow' file at line 1: the D line's i (value 1) is 0: every D line has the point index 0, "
     "which the inflow never uses: the file would go unused\n"},
    {"EveryLevelIndexZero", "D 2 0 1 2 3 4 5\nD 3 0 1 2 3 4 5\n", -8,
     "Error reading the 'inflow' file at line 1: the D line's j (value 2) is 0: every D line has the level index 0, "
     "which the inflow never uses: the file would go unused\n"},
    {"EveryUNegative", "D 2 2 -0.5 0 0 0.01 0.001\nD 2 3 -0.6 0 0 0.01 0.001\n", -3,
     "Error reading the 'inflow' file at line 1: the D line's U (value 3) is -0.5: every U of the table is negative "
     "and no V positive: the profile would carry the water out of the grid (U and V count into it)\n"},
    // A section on a south or north side takes its inflow from V.
    {"UNegativeWhereVCarriesTheInflow", "D 2 2 -0.1 0.5 0 0.01 0.001\nD 2 3 -0.1 0.6 0 0.01 0.001\n", kAccepted,
     "Have read 2 points in a 2 x 3 array from inflow file\n", nullptr, [] { return InflowFileV[2][3] == 0.6; }},
    {"SomeUNegative", "D 2 2 -0.1 0 0 0.01 0.001\nD 2 3 0.6 0 0 0.01 0.001\n", kAccepted,
     "Have read 2 points in a 2 x 3 array from inflow file\n", nullptr, [] { return InflowFileU[2][2] == -0.1; }},
    // A file cut to nothing would be taken for a table of no points.
    {"Empty", "", -8,
     "Error reading the 'inflow' file: it holds no record (D line): a file there but empty would turn its data off "
     "without a word\n"},
};

// Same naming rule as the cyclic rows.
INSTANTIATE_TEST_SUITE_P(Rows, InflowFile, ::testing::ValuesIn(kInflowCases), EngineCaseName());

// ---- inspace

class InspaceFile : public ::testing::TestWithParam<FileCase> {};

// Inspace rows go through the same read-and-check path, with "inspace" as the file name.
TEST_P(InspaceFile, LogAndProfiles) {
    const FileCase& c = GetParam();
    CheckOutcome(c, ReadProfile("inspace", ReadInspaceFile, c));
    ResetGlobals();
}

// The leading blank lets the text be appended straight after "B 1" or "C 1". The ten coefficients
// land at indexes 1 to 10: 0.5 at [1][1], 0.25 at [1][10].
const std::string kTen = " 0.5 0 0 0 0 0 0 0 0 0.25\n";
// The log line an accepted inspace read writes.
const char* const kRead = "Inspace file read: \n";

// A series count of 3 makes room for 5 times (3 + 2), as SixTimesDoNot's message shows; without
// it, T and C lines end with -9.
void SeriesOf3() { InspaceTimeCount = 3; }
// 25 sizes lift the run's bound above the file's own bound of 19, so BSizeBeyondTheTable hits the
// file's limit and BLargestSize accepts size 19.
void ManySizes() { NoSizes = 25; }

std::string Times(int count) {
    std::string s = "A 1\n";
    for (int k = 0; k < count; ++k) s += "T " + std::to_string(10 * k) + "\n";
    return s;
}

std::string InspaceError(int line, const std::string& what) {
    return "Error reading the 'inspace' file at line " + std::to_string(line) + ": " + what + "\n";
}

// Refusals carry their own statuses: -8 for layout and value errors, -9 for T or C without F 294
// or C before T, -10 for too many times, -11 for falling times and -12 for B beside F 294.
const FileCase kInspaceCases[] = {
    {"FixedProfile", "A 1\nB 1" + kTen, kAccepted, kRead, nullptr,
     [] { return InspaceMode == 1 && InspaceProfile[1][1] == 0.5 && InspaceProfile[1][10] == 0.25; }},
    {"ByteOrderMark", "\xEF\xBB\xBF" "A 1\nB 1" + kTen, kAccepted, kRead, nullptr,
     [] { return InspaceMode == 1 && InspaceProfile[1][10] == 0.25; }},
    // Notes between the data sets, however long, and coefficients over lines.
    {"LongNotesBetween", "A 1\n" + RepeatLines("the inflow concentration of the flood of " + std::string(60, 'x'), 1000) +
                             "B 1 0.5 0 0 0 0\n0 0 0 0 0.25\n",
     kAccepted, kRead, nullptr, [] { return InspaceMode == 1 && InspaceProfile[1][10] == 0.25; }},
    // The mode opens the file; without it the file was read and not used.
    {"WithoutA", "B 1" + kTen, -8, InspaceError(1, "the file opens with its B data set where the A data set (the mode) is due")},
    {"TextBeforeA", "\nA 1\nB 1" + kTen, -8,
     InspaceError(1, "the A data set (the mode) must stand on the file's first line")},
    {"NulBeforeA", std::string(1, '\0') + "A 1\nB 1" + kTen, -8,
     InspaceError(1, "it holds the control byte \\x00, byte 1 of the line")},
    {"ByteFFBeforeA", "\xFF" "A 1\nB 1" + kTen, -8, InspaceError(1, "byte 1 of the line (\\xFF) is not text")},
    {"ModeTwo", "A 2\nB 1" + kTen, -8,
     InspaceError(1, "the A line's mode (value 1) must be a whole number equal to 1; it is 2")},
    {"AWithoutInteger", "A x", -8, InspaceError(1, "the A line's mode (value 1) must be a whole number equal to 1; it is 'x'")},
    {"AZero", "A 0", -8, InspaceError(1, "the A line's mode (value 1) must be a whole number equal to 1; it is 0")},
    {"Empty", "", -8,
     "Error reading the 'inspace' file: it holds no record (A line or B line or T line or C line): a file there but "
     "empty would turn its data off without a word\n"},
    {"ZeroFilled", std::string(100, '\0'), -8, InspaceError(1, "it holds the control byte \\x00, byte 1 of the line")},
    {"SecondA", "A 1\nB 1" + kTen + "A 1\n", -8,
     InspaceError(3, "a second A data set: the mode is given once, on the first line")},
    {"BWithF294", "A 1\nB 1" + kTen, -12,
     InspaceError(2, "the B data set can not be used with the F 294 data set in the control file (a B line gives a "
                     "fixed profile, F 294 a series of C lines in time)"),
     SeriesOf3},
    {"BSizeNotOfTheRun", "A 1\nB 2" + kTen, -8,
     InspaceError(2, "the B line's size (value 1) must be a whole number from 1 to 1 (a sediment size of the run); it is 2")},
    {"BSizeBeyondTheTable", "A 1\nB 20" + kTen, -8,
     InspaceError(2, "the B line's size (value 1) must be a whole number from 1 to 19 (the sizes the file can give); it is 20"),
     ManySizes},
    {"BLargestSize", "A 1\nB 19" + kTen, kAccepted, kRead, ManySizes, [] { return InspaceProfile[19][1] == 0.5; }},
    {"BTooFewReals", "A 1\nB 1 0.5 0 0\n", -8,
     InspaceError(2, "the B line holds too few values: the file ends inside it before its a4 (value 5), a number")},
    {"BCutByTheNext", "A 1\nB 1 0.5 0 0\nB 1" + kTen, -8,
     InspaceError(2, "the B line holds too few values: the next record, on line 3, starts before its a4 (value 5), a number")},
    {"TWithoutF294", "A 1\nT 0\n", -9,
     InspaceError(2, "the T data set has to be used together with the F 294 data set")},
    {"CWithoutF294", "A 1\nC 1" + kTen, -9,
     InspaceError(2, "the C data set has to be used together with the F 294 data set")},
    {"CBeforeAnyT", "A 1\nC 1" + kTen, -9, InspaceError(2, "a T data set has to come before the first C data set"),
     SeriesOf3},
    {"TimesFall", "A 1\nT 0\nT 100\nT 50\n", -11,
     InspaceError(4, "the T line's time (value 1) is 50: time steps has to increase for time step 2: 50 s follows 100 s"),
     SeriesOf3},
    {"FiveTimesFitF294Three", Times(5), kAccepted, kRead, SeriesOf3,
     [] { return NoInspaceTimes == 5 && InspaceTimes[4] == 40.0; }},
    {"SixTimesDoNot", Times(6), -10,
     InspaceError(7, "more T data sets than F 294 makes room for (5): increase F 294 integer"), SeriesOf3,
     [] { return NoInspaceTimes == 5; }},
    {"TWithoutTime", "A 1\nT x\n", -8,
     InspaceError(2, "the T line's time (value 1) must be a number (s); it is 'x'"),
     SeriesOf3},
    {"CSizeNotOfTheRun", "A 1\nT 5\nC 3" + kTen, -8,
     InspaceError(3, "the C line's size (value 1) must be a whole number from 1 to 1 (a sediment size of the run); it is 3"),
     SeriesOf3},
    {"ProfilesPerTime", "A 1\nT 0\nC 1" + kTen + "T 100\nC 1 0.1 0 0 0 0 0 0 0 0 0\n", kAccepted, kRead, SeriesOf3,
     [] {
         // C lines are stored per time step counted from 0, so the profile after "T 100" sits in
         // InspaceConcSeries[1].
         return NoInspaceTimes == 2 && InspaceConcSeries[0][1][1] == 0.5 && InspaceConcSeries[0][1][10] == 0.25 &&
                InspaceConcSeries[1][1][1] == 0.1 && InspaceTimes[1] == 100.0;
     }},
};

INSTANTIATE_TEST_SUITE_P(Rows, InspaceFile, ::testing::ValuesIn(kInspaceCases), EngineCaseName());

// No inspace file is written here: the reader neither ends the run nor writes to the log.
TEST(InspaceFile, MissingFileLogsNothing) {
    InProjectDir here;
    ResetGlobals();
    ASSERT_TRUE(LogCreate());
    ReadOutcome out = CaptureRunEnd(ReadInspaceFile);
    EXPECT_FALSE(out.ended);
    EXPECT_EQ(out.log, "");
}

TEST(CyclicFile, MissingFileIsReported) {
    InProjectDir here;
    ResetGlobals();
    CyclicOn();
    ASSERT_TRUE(LogCreate());
    // The log is captured whole, so each capture also holds what earlier reads wrote.
    EXPECT_EQ(CaptureRunEnd(ReadCyclicFile).log, "Have not used cyclic file\n");
    // The cyclic line from the capture before is still there, followed by the inflow reader's own
    // line for a missing file.
    EXPECT_EQ(CaptureRunEnd(ReadInflowFile).log, "Have not used cyclic file\nHave not used inflow file\n");
}

// ---- through the engine

class ProfileFilesEngine : public ::testing::TestWithParam<EngineCase> {};

// Each row runs the engine on its control text with its input files, and checks the status, the
// log fragments that must appear and those that must not.
TEST_P(ProfileFilesEngine, LogAndStatus) { CheckEngineCase(GetParam()); }

// Each row gives its name, the control text, the status, the fragments expected in the log, the
// fragments that must be absent, and the files to write. In InflowPointLeftOut, i and j run 1 to
// 2, so four lines are due; three are given and (2, 1) is missing.
const EngineCase kEngineCases[] = {
    {"CyclicRead", "F 174 5\nF 2 X\n", 0, {"Have read 3 points from cyclic file\n", "Have not used inflow file\n"}, {},
     {{"cyclic", "1 0.5 0.01 0.001\n2 0.7 0.02 0.002\n3 0.9 0.03 0.003\n"}}},
    {"CyclicMissing", "F 174 5\nF 2 X\n", 0, {"Have not used cyclic file\n"}},
    {"InflowRead", "F 2 X\n", 0, {"Have read 2 points in a 1 x 2 array from inflow file\n"}, {},
     {{"inflow", "D 1 1 0.5 0.1 0.2 0.01 0.001\nD 1 2 0.6 0.0 0.0 0.02 0.002\n"}}},
    // A point left out of the table would read as U = V = W = k = epsilon = 0.
    {"InflowPointLeftOut", "F 2 X\n", -8,
     {"Error reading the 'inflow' file: the D line of i 2, j 1 is not given: the table runs over i 1 to 2 and j 1 to "
      "2 (4 lines), and what it leaves out would read as nothing; it is due after line 2 (i 1, j 2)\n"},
     {"Have read"},
     {{"inflow", "D 1 1 0.5 0 0 0.01 0.001\nD 1 2 0.6 0 0 0.02 0.002\nD 2 2 0.6 0 0 0.02 0.002\n"}}},
    {"InflowPointGivenTwice", "F 2 X\n", -8,
     {"Error reading the 'inflow' file at line 2: the D line of i 1, j 1 is given twice, at line 1 and at line 2, "
      "with other values: which of the two is meant is not known\n"},
     {"Have read"},
     {{"inflow", "D 1 1 0.5 0 0 0.01 0.001\nD 1 1 0.6 0 0 0.02 0.002\n"}}},
    // The mode alone gives no sediment inflow.
    {"InspaceOnlyItsMode", "F 2 X\n", -8,
     {"Error reading the 'inspace' file: it holds no B line or T line or C line, only what sets them up: a file cut "
      "to its head would turn its data off without a word\n"},
     {"Inspace file read"}, {{"inspace", "A 1\n"}}},
    {"InspaceSizeGivenTwice", "F 2 X\n", -8,
     {"Error reading the 'inspace' file at line 3: the B line of size 1 gives a size's profile that line 2 gave "
      "too, with other values: which of the two is meant is not known\n"},
     {"Inspace file read"},
     {{"inspace", "A 1\nB 1 0.5 0 0 0 0 0 0 0 0 0\nB 1 0.25 0 0 0 0 0 0 0 0 0\n"}}},
    {"InflowBadIndex", "F 2 X\n", -8, {"Error reading the 'inflow' file at line 1: the D line's j (value 2) must be a whole number from 0 to 49 (a "
      "level of the table); it is -1\n"},
     {"Inspace file read"}, {{"inflow", "D 0 -1 0.5 0.1 0.2 0.01 0.001\n"}}},
    {"InspaceRead", "F 2 X\n", 0, {"Have not used inflow file\n", "Inspace file read: \n"}, {},
     {{"inspace", "A 1\nB 1 0.5 0 0 0 0 0 0 0 0 0\n"}}},
};

// Same naming rule as the tables above.
INSTANTIATE_TEST_SUITE_P(Rows, ProfileFilesEngine, ::testing::ValuesIn(kEngineCases), EngineCaseName());

}  // namespace
