// The reader's checks after the first pass and its level scan of `geodata`.
#include <gtest/gtest.h>

#include <string>

#include "input/kread.h"
#include "state/globals.h"
#include "tests/support/control_text.h"

namespace {

// A fixture that holds a project directory for the test's files and resets the globals the checks
// read. The directory is made before SetUp runs, and the reset keeps one test's settings out of
// the next.
class KreadChecks : public ::testing::Test {
protected:
    void SetUp() override { ResetGlobals(); }
    // The fracres tests write into this directory, and CheckBeforeAllocation finds the file there,
    // as their outcomes show.
    InProjectDir here;
};

// This is a sediment computation (FlagTSC) with two sizes, no N data set and no fracres file. The
// check ends the run with status -1, and the log is exactly the two lines of its message.
TEST_F(KreadChecks, SedimentWithoutFractionsEndsWithFailureStatus) {
    FlagTSC = 1;
    NoSizes = 2;
    ReadOutcome out = CaptureRunEnd(CheckBeforeAllocation);
    EXPECT_TRUE(out.ended);
    EXPECT_EQ(out.status, -1);  // never 0, the status of a successful stop
    EXPECT_EQ(out.log,
              "For sediment computations (F 37) it is necessary to specify N data sets\n"
              "in the control file, or use a 'fracres' file with an 'O' in the F 2 data set\n");
}

// An empty fracres file is enough for the check to pass. The check marks this case by setting
// NoNDataSets to -1.
TEST_F(KreadChecks, FracresFileStandsInForFractions) {
    FlagTSC = 1;
    NoSizes = 2;
    here.dir().write("fracres", "");
    ReadOutcome out = CaptureRunEnd(CheckBeforeAllocation);
    EXPECT_FALSE(out.ended);
    EXPECT_EQ(NoNDataSets, -1);
}

TEST_F(KreadChecks, PartitionRunLooksForItsOwnFracres) {
    FlagTSC = 1;
    NoSizes = 2;
    MpiPart = 3;
    here.dir().write("fracres", "");
    EXPECT_TRUE(CaptureRunEnd(CheckBeforeAllocation).ended);
    here.dir().write("fracres.mpi3", "");
    EXPECT_FALSE(CaptureRunEnd(CheckBeforeAllocation).ended);
}

// F7EFlag with two threads is refused with status -1. Only the end of the message, with its blank
// line, is matched.
TEST_F(KreadChecks, ThreadsWithPressureOptionRefused) {
    F7EFlag = 1;
    NoThreads = 2;
    ReadOutcome out = CaptureRunEnd(CheckBeforeAllocation);
    EXPECT_EQ(out.status, -1);
    EXPECT_NE(out.log.find("pressure-correction function\n\n"), std::string::npos);
}

// Each row gives a WallLaw value, F 305 on or off, and whether the check refuses the pair. Laws
// 19, 1000 and 3 are refused with face-based wall laws, while 8 and 0 pass. Law 19 passes once
// FaceWallLawFlag is 0.
TEST_F(KreadChecks, FaceWallLawsWithoutTheirLawRefused) {
    const struct {
        int law, faceBased;
        bool refused;
    } rows[] = {{19, 1, true}, {1000, 1, true}, {3, 1, true}, {8, 1, false}, {0, 1, false}, {19, 0, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.law);
        // The fixture's reset runs once per test, so each row resets the globals itself before
        // setting its two values.
        ResetGlobals();
        WallLaw = row.law;
        FaceWallLawFlag = row.faceBased;
        ReadOutcome out = CaptureRunEnd(CheckBeforeAllocation);
        EXPECT_EQ(out.ended, row.refused);
        if (!row.refused) continue;
        EXPECT_EQ(out.status, -1);
        const std::string line = "The combination F 305 1 and F 15 " + std::to_string(row.law) +
                                 " has no wall law: use F 15 0, 5 or 8 with F 305 1\n";
        // The refusal is the last line of the log and names the law given, e.g. "F 15 19" for the
        // first row.
        EXPECT_TRUE(out.log.ends_with(line)) << out.log;
    }
}

// With MultigridChoice 1, options 13 and 19 are refused and 12 and 20 pass, matching the range 13
// to 19 the loop computes. Only FreeSurfaceOption changes between rounds, so no reset is needed.
TEST_F(KreadChecks, MultigridWithSurfaceOptionRefused) {
    MultigridChoice = 1;
    for (int option : {12, 13, 19, 20}) {
        FreeSurfaceOption = option;
        ReadOutcome out = CaptureRunEnd(CheckBeforeAllocation);
        bool refused = option >= 13 && option <= 19;
        EXPECT_EQ(out.ended, refused) << option;
        if (refused) {
            EXPECT_EQ(out.status, -1);
            EXPECT_NE(out.log.find("your choise of F 36 data set.\n\n"), std::string::npos);
        }
    }
}

// One refused combination: a function that sets the globals after a reset, plus the status and the
// piece of message the check must end with.
struct AfterCase {
    const char* name;
    // A lambda without captures, as in kAfterCases, converts to this plain function pointer.
    void (*set)();
    int status;
    const char* message;
};

// Lets gtest print a case by its name in failure messages instead of as raw bytes.
void PrintTo(const AfterCase& c, std::ostream* os) { *os << c.name; }

// There is no fixture here, so each case makes its own project directory and resets the globals
// itself.
class AfterAllocation : public ::testing::TestWithParam<AfterCase> {};

TEST_P(AfterAllocation, Refused) {
    InProjectDir here;
    ResetGlobals();
    GetParam().set();
    ReadOutcome out = CaptureRunEnd(CheckAfterAllocation);
    EXPECT_TRUE(out.ended);
    EXPECT_EQ(out.status, GetParam().status);
    // The message need only appear somewhere in the log; other lines may come before or after it.
    EXPECT_NE(out.log.find(GetParam().message), std::string::npos) << out.log;
}

// In FractionsShort, the fractions of sizes 1 and 2 sum to 0.5 + 0.4998 = 0.9998. This is refused
// with -4 and printed as 9.998000e-01, whereas the accepted test below uses 0.99995.
const AfterCase kAfterCases[] = {
    {"NegativeG7Count", [] { NoG7Records = -2; }, -1, "Input error for G 7 in control\nError = -2\n"},
    {"SedimentWithGridAlgorithmZero", [] { FlagTSC = 1; GridAlgorithm = 0; }, -1,
     "Often F 64 11 is used in combination with F 37\n"},
    {"BedChangeRoutineWithVariant", [] { BedChangeRoutine = 1; BedChangeVariant = 2; }, -1,
     "Error in control file: Remove the F 255 data set when using one of the F 144, F 205 or F 266 data sets\n"},
    {"BedChangeRoutineWithBankFailure", [] { BedChangeRoutine = 1; BankFailureOption = 1; }, -1, "Remove the F 255"},
    {"BedChangeRoutineWithF144", [] { BedChangeRoutine = 1; F144Option = 1; }, -1, "Remove the F 255"},
    {"FractionsShort", [] { NoSizes = 2; GrainFractions[0][1] = 0.5; GrainFractions[0][2] = 0.4998; }, -4,
     "Error, N - data sets : Sum of fractions = 9.998000e-01\nNumber of N data sets read: 0\n\n"},
};

// Each instance is named by the case's name field, so a failure reads as
// Rows/AfterAllocation.Refused/FractionsShort.
INSTANTIATE_TEST_SUITE_P(Rows, AfterAllocation, ::testing::ValuesIn(kAfterCases),
                         [](const auto& i) { return std::string(i.param.name); });

// A fraction sum of 0.5 + 0.49995 = 0.99995 passes without a word. Sediment runs with
// GridAlgorithm left at its default of 11 are not refused as they are with 0. The log holds just
// the two lines shown.
TEST_F(KreadChecks, AcceptedCombinationsOnlyWarn) {
    FlagTSC = 1;  // with the default grid algorithm
    ArtificialViscosity = 2.5;
    F23Value1 = 0.5;
    NoSizes = 2;
    GrainFractions[0][1] = 0.5;
    GrainFractions[0][2] = 0.49995;
    ReadOutcome out = CaptureRunEnd(CheckAfterAllocation);
    EXPECT_FALSE(out.ended) << out.log;
    EXPECT_EQ(out.log, "Warning: using artificial viscosity of 2.500000e+00\nUsing accelerated deposition routine\n");
}

// Four E points at levels 12.5, 10, 20 and 15 give a bed from 10 to 20. The 11 levels of zdistrib,
// in slots 1 to 11, run 10, 11, ..., 20 in steps of (20 - 10) / 10 = 1, and slot 12 stays 0. The
// initial water level becomes 21, above the highest point.
TEST(KreadGeodata, LevelsFromBedPoints) {
    ProjectDir dir;
    dir.write("control", "F 2 X\n");
    dir.write("geodata", "E 0 0 12.5\nE 1 0 10\nE 2 0 20\nE 3 0 15\n");
    EXPECT_EQ(dir.runInProcess(), 0);
    EXPECT_DOUBLE_EQ(InitialWaterLevel, 21.0);
    for (int k = 0; k <= 10; ++k) EXPECT_DOUBLE_EQ(zdistrib[1 + k], 10.0 + k) << k;
    EXPECT_DOUBLE_EQ(zdistrib[12], 0.0);
}

// The points give the default water level as they give letter V the bed:
// a file without a point is refused, not passed over with the defaults.
TEST(KreadGeodata, FileWithoutAPointIsRefused) {
    // A geodata file whose only line holds no E or S record ends the run with status -6, with the
    // message in the boogie log.
    ProjectDir dir;
    dir.write("control", "F 2 X\n");
    dir.write("geodata", "x y z\n");
    EXPECT_EQ(dir.runInProcess(), -6);
    const std::string log = JoinLines(dir.boogieLines());
    EXPECT_NE(log.find("Error reading the 'geodata' file: it holds no record (E line or S line)"), std::string::npos)
        << log;
}

// Without a geodata file the run succeeds, the water level keeps its default of 1.0, and no log
// line names the file.
TEST(KreadGeodata, MissingFileIsNoError) {
    ProjectDir dir;
    dir.write("control", "F 2 X\n");
    EXPECT_EQ(dir.runInProcess(), 0);
    EXPECT_DOUBLE_EQ(InitialWaterLevel, 1.0);
    for (const std::string& l : dir.boogieLines()) EXPECT_EQ(l.find("geodata"), std::string::npos) << l;
}

}  // namespace

#include "app/run_driver.h"

namespace {

// Sediment inflow given both in timei and by an M data set ends with status -6. With no M data
// set, the same check passes.
TEST(SedimentInflowSources, BothTimeiAndMDataSetsRefused) {
    InProjectDir here;
    ResetGlobals();
    FlagTSC = 1;
    TimeiInflowFlag = 1;
    NoMDataSets = 1;
    ReadOutcome out = CaptureRunEnd(CheckSedimentInflowSources);
    EXPECT_EQ(out.status, -6);
    EXPECT_EQ(out.log,
              "Error: Sediment inflow can not be specified in both the timei file and\n"
              "on the M data sets in the control file\n\n");
    NoMDataSets = 0;
    EXPECT_FALSE(CaptureRunEnd(CheckSedimentInflowSources).ended);
}

}  // namespace

#include "state/sediment_data.h"

namespace {

// Slots are [size][cell], allocated 3 by 5. The copy takes sizes 1 to NoSizes and cells 1 to
// NoCells, so conc[1][3] = 13 and conc[2][1] = 21 reach conc_old. Size 0, cell 0 and cell 4 stay
// 0.
TEST(LetterI, CopiesEverySizeButTheTotalToOldValues) {
    ResetGlobals();
    NoSizes = 2;
    NoCells = 3;
    ASSERT_TRUE(conc.allocate(3, 5));
    ASSERT_TRUE(conc_old.allocate(3, 5));
    for (int s = 0; s <= 2; ++s) {
        for (int c = 0; c <= 4; ++c) conc[s][c] = 10 * s + c;
    }
    CopyConcentrationsToOld();
    EXPECT_EQ(conc_old[0][1], 0.0);  // the total is not copied
    EXPECT_EQ(conc_old[1][0], 0.0);  // nor cell 0
    EXPECT_EQ(conc_old[1][3], 13.0);
    EXPECT_EQ(conc_old[2][1], 21.0);
    EXPECT_EQ(conc_old[2][4], 0.0);  // beyond NoCells
    // Reset again so that the NoSizes and NoCells set here do not reach later tests.
    ResetGlobals();
}

}  // namespace
