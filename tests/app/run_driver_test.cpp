// End-to-end rows: a control text in, the log and the exit status out.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "drivers/flow_drivers.h"
#include "tests/support/grid_engine.h"
#include "tests/grid/unstruc_case.h"
#include "tests/support/project_dir.h"
#include "tools/channel_project.h"

namespace {

const char* const kNotAvailable = " is not available in this build\n";

// Logged once by every set-up of a grid just read.
const char* const kGridSetUp = "G 6/62 2D reference indexes: 0 0 0 0\n";

std::string Ran(const char* op) {
    std::string text(op);
    text.append(kNotAvailable);
    return text;
}

// Letter W without a grid before it.
const char* const kFlowWithoutCells =
    "Error for F 2 in control: letter W computes the water flow on the grid, and no grid has been read\n";
// The driver's own check, which a W on no grid no longer reaches.
const char* const kNoActiveCells = "Error: the water flow computation has no active cells";

// Letter C starts the component computation; letter E without components
// writes nothing.
const char* const kComponents = "Started components\n";
const char* const kNoComponentsToWrite = "No water-quality components (F 50), so 'compres' is not written\n";

// Letter S without an N data set stops at its first check.
const char* const kNoGrainSizes = "Error in input data: it is necessary to specify the grain size distribution\n";

// Rows at 0, 10 and 5 s: the third row's time falls.
const char* const kFallingTimei = "I 0 1 1 1 1\nI 10 1 1 1 1\nI 5 1 1 1 1\n";

class RunDriverTable : public ::testing::TestWithParam<EngineCase> {};

TEST_P(RunDriverTable, LogAndStatus) { CheckEngineCase(GetParam()); }

const EngineCase kRunDriverCases[] = {
    {"XEndsBeforeW", "F 2 XW\n", 0, {"TurbulenceModel = 0 (F 24)\n"},
     {Ran("SetActiveCellRange"), kFlowWithoutCells}},
    {"F37RefusedForWaterFlow", "F 37 1\nF 2 W\n", -5,
     {"Error in control file. The F 37 data set should not be used\n",
      "when computing only water flow (F 2 W)\n\n"},
     {kFlowWithoutCells}},
    {"F37ZeroRunsTheFlow", "F 37 0\nF 2 W\n", -1, {kFlowWithoutCells}},
    // C (no grid), D (no layer block) and E (no components) do not do their
    // work: each says so and the run ends failing once the letters have run.
    {"LettersRunInOrderAndOnlyTenPositions", "F 2 ABCDEFGNIx\n", -1,
     {kComponents, "Error: letter C of F 2 did not do its work: the component computation has no cells",
      "Error: letter D of F 2 did not do its work: it computes the flow of the layer block (F 236)",
      kNoComponentsToWrite, "Error: letter E of F 2 did not do its work: there are no water-quality components"},
     {Ran("ComputeGroundwater"), Ran("concRijn"), Ran("WriteCon2resFile")}},
    {"GridReadOncePerRunTaskEveryPass", "F 20 3\nF 50 1\nF 2 UC\n", 1,
     {kGridSetUp, kComponents, kComponents, kComponents},
     {kComponents + std::string("\n") + kGridSetUp, kComponents + std::string(kGridSetUp)},
     {{"unstruc", Fixture("unit_cube", "unstruc")}}},
    {"LowerCaseLettersIgnored", "F 2 wyW\n", -1, {kFlowWithoutCells}, {"Generating grid"}},
    {"F7WithSRefused", "F 7 S\nF 2 W\n", -1,
     {"Error for F 7 data set in control file\n", "Use 10 spaces after the letters on the F 7 data set\n"},
     {kFlowWithoutCells}},
    {"SteadyRunNeverReadsTimei", "F 2 CGSW\n", -8, {kNoGrainSizes}, {"Error in timei file"},
     {{"timei", kFallingTimei}}},
    {"TimeStepAtThresholdIsSteady", "F 17 1e-8\nF 2 W\n", -1, {kFlowWithoutCells}, {"Error in timei file"},
     {{"timei", kFallingTimei}}},
    {"UnsteadyRunReadsTimeiBeforeEachTask", "F 17 1.0\nF 2 CGSW\n", -8,
     {kComponents, kNoGrainSizes}, {"Error in timei file"},
     {{"timei", "I 0 1 1 1 1\nI 10 2 2 2 2\n"}}},
    {"BrokenTimeiStopsComponents", "F 17 1.0\nF 2 CW\n", -9, {"Error in timei file: code 9\n"},
     {kComponents, kFlowWithoutCells}, {{"timei", kFallingTimei}}},
    {"BrokenTimeiStopsGroundwater", "F 17 1.0\nF 262 1 0.1\nF 2 GW\n", -9, {"Error in timei file: code 9\n"},
     {Ran("ComputeGroundwater"), kFlowWithoutCells, "Warning: letter 'G'"}, {{"timei", kFallingTimei}}},
    {"BrokenTimeiStopsSediment", "F 17 1.0\nF 2 SW\n", -9, {"Error in timei file: code 9\n"},
     {Ran("morphology_tsc"), kFlowWithoutCells}, {{"timei", kFallingTimei}}},
    {"BrokenTimeiStopsWaterFlow", "F 17 1.0\nF 2 W\n", -9,
     {"Error in timei file: code 9\n", "The times on the data set are not in increasing order\n",
      "Have read 2 data sets from timei file: \n",
      "0.000000  1.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000\n",
      "10.000000  1.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000\n"},
     {Ran("SetActiveCellRange"), kFlowWithoutCells}, {{"timei", kFallingTimei}}},
    {"NoF2RunsNothing", "F 24 2\n", -4,
     {"TurbulenceModel = 2 (F 24)\n", "Error in control: no F 2 data set, so there is no task to run\n"},
     // The file is there: nothing is said of a missing one.
     {kFlowWithoutCells, Ran("SetActiveCellRange"), kGridSetUp, "Error: can not open 'unstruc'",
      "There was no 'control'"}},
    {"ValueRefusedEndsWithItsOwnStatus", "F 24 21\nF 2 W\n", kRefused, {"Error for F 24 in control"}, {kFlowWithoutCells}},
    // Without F 248 letter N has no task: the manual says so, and it is no
    // task left undone.
    {"StressOptionZeroLeavesLetterNIdle", "F 2 N\n", 1,
     {"Warning: letter 'N' of F 2 computes the stresses (F 248 1) or the sand slides (F 248 2) only with F 248: it "
      "runs no task here\n"},
     {Ran("InitialiseFlowRun")}},
    {"ResultsWrittenByLetterM", "F 48 2\nF 2 UM\n", 1, {"Warning: Have not been able to open interpol file\n\n"},
     {Ran("ReadCon2resFiles")}, {{"unstruc", Fixture("unit_cube", "unstruc")}}},
    // Results of no grid would replace those of an earlier run.
    {"ResultsWithoutTheGrid", "F 48 2\nF 2 MO\n", -1,
     {"Error: letter M of F 2 did not do its work: it writes the results of the grid, and no grid has been read "
      "before it (letter U), so no result file is written\n",
      "Error: letter O of F 2 did not do its work: it reads back the cells' values of an earlier run, and no grid "
      "has been read before it (letter U)\n"},
     {"interpol"}},
    // R and W need the grid of U before them, and R comes before W.
    {"RestartWithoutTheGrid", "F 2 RW\n", kRestartRefusedStatus,
     {"Error for F 2 in control: letter R restarts from 'result' on the grid, and no grid has been read\n",
      "before it. Read the grid first with letter U: F 2 URW restarts the flow and computes it further\n"},
     {"array size is not correct", "F 99", kFlowWithoutCells}},
    {"RestartAfterTheFlow", "F 2 WR\n", -1,
     {kFlowWithoutCells,
      "before it (letter U). Letter R, which restarts from 'result', comes after W and so would not\n",
      "restart it: F 2 URW reads the grid, restarts and then computes the flow\n"},
     {kNoActiveCells, "Have read"}},
    {"FlowWithoutTheGrid", "F 2 WM\n", -1,
     {kFlowWithoutCells, "before it. Read the grid first with letter U, as in F 2 UW\n"},
     {kNoActiveCells, "have written result file"}},
    {"RemainingLettersReachTheirTasks", "F 2 KYL\n", kShallowWaterRefusedStatus,
     {"Bed roughness: no bed points, so 'bedrough.new' is not written\n",
      "Error: letter Y of F 2 did not do its work: it generates the cells from the nodes of the grid, and no grid "
      "has been read before it (letter U)\n",
      "The F 311 data set has to be used in the control file when computing the \nShallow-Water equations\n\n"}},
    // In a steady run the column fluxes of F 36 5 and 6 cannot move the
    // surface: refused before the flow; with a time step they run.
    {"SteadyColumnFluxFiveRefused", "F 36 5\nF 2 W\n", kRefused,
     {"Error for F 36 in control\n",
      "F 36 5 moves the water surface by the time step (F 17), which a steady run does not have: its surface "
      "would never move\n",
      "In a steady run the surface moves with F 36 2, 4, 7, 8, 9 or 10\n"},
     {kFlowWithoutCells}},
    {"SteadyColumnFluxSixRefused", "F 36 6\nF 2 W\n", kRefused,
     {"F 36 6 moves the water surface by the time step (F 17), which a steady run does not have: its flow would "
      "end in the first iteration, without a result\n"},
     {kFlowWithoutCells}},
    // So does the flow of the layer block (letter D), whose surface is that of W.
    {"SteadyColumnFluxFiveRefusedForLetterD", "F 36 5\nF 2 D\n", kRefused,
     {"Error for F 36 in control\n",
      "F 36 5 moves the water surface by the time step (F 17), which a steady run does not have: its surface "
      "would never move\n"},
     {"did not do its work"}},
    {"UnsteadyColumnFluxRuns", "F 36 5\nF 17 1.0\nF 2 W\n", -1, {kFlowWithoutCells}, {"Error for F 36"}},
    // A negative slope bound of the level equations bounds nothing: refused
    // where one of them reads it, taken where none does; 0 is a bound.
    {"NegativeSlopeLimitRefused", "F 36 7\nF 246 1 0 0 -0.1\nF 2 W\n", kRefused,
     {"Error for F 246 in control\n",
      "F 246's fourth value -0.1 is the largest level difference per metre that the level equation of F 36 7 takes "
      "from the pressures, and below 0 it bounds nothing\n",
      "Give 0 or more (0.1 when F 246 is left out)\n"},
     {kFlowWithoutCells}},
    {"NegativeSlopeLimitRefusedForF36Four", "F 36 4\nF 246 1 0 0 -1\nF 2 W\n", kRefused,
     {"Error for F 246 in control\n"}, {kFlowWithoutCells}},
    {"NegativeSlopeLimitUnreadByOptionNine", "F 36 9\nF 323 1\nF 246 1 0 0 -0.1\nF 2 W\n", -1, {kFlowWithoutCells},
     {"Error for F 246"}},
    {"ZeroSlopeLimitTaken", "F 36 8\nF 246 1 0 0 0\nF 2 W\n", -1, {kFlowWithoutCells}, {"Error for F 246"}},
    {"SteadyRigidShiftIsARigidLid", "F 36 3\nF 2 W\n", -1,
     {"Warning: F 36 3 shifts the whole surface to the level of 'timei', which a steady run (no F 17) does not "
      "read: the surface stays where it starts, a rigid lid; F 36 2, 4, 7, 8, 9 or 10 move it with the flow\n",
      kFlowWithoutCells}},
    // Letter G computes the groundwater of F 262 1 only; otherwise it says so
    // at the start (F 262 2's groundwater goes with the flow).
    {"LetterGWithoutF262RunsNothing", "F 262 2 0.1\nF 2 G\n", 1,
     {"Warning: letter 'G' of F 2 computes the groundwater only with F 262 1: it runs no task here\n"},
     {Ran("ComputeGroundwater")}},
    {"LetterVWithoutBedPointsEndsTheRun", "F 2 V\n", -2,
     {"Error, cannot open the geodata file; the bed levels are not interpolated\n"}},
};

INSTANTIATE_TEST_SUITE_P(Rows, RunDriverTable, ::testing::ValuesIn(kRunDriverCases), EngineCaseName());

TEST(RunDriver, EmptyDirectoryCreatesControlAndSaysThatItNamesNoTask) {
    ProjectDir dir;
    EngineRun r = dir.run();
    EXPECT_EQ(r.status, -4);
    // The missing file is named before what follows from it.
    const int missing = LineIndex(r.boogie,
                                  "There was no 'control' in this directory: a 'control' without data sets was "
                                  "written. Run rivax in a project directory, or write the data sets of the run (F 2 "
                                  "and the others) into 'control'");
    const int noTask = LineIndex(r.boogie, "Error in control: no F 2 data set, so there is no task to run");
    EXPECT_GE(missing, 0) << JoinLines(r.boogie);
    EXPECT_EQ(noTask, missing + 1) << JoinLines(r.boogie);
    EXPECT_EQ(dir.read("control"), "no values given\n");
    ASSERT_GE(r.boogie.size(), 3u);
    EXPECT_EQ(r.boogie[0], "RIVAX 2 2013 output file.");
    EXPECT_EQ(r.boogie[1], "Reading 'control'");
    EXPECT_EQ(r.boogie[2], "");
    EXPECT_TRUE(HasLine(r.boogie, "TurbulenceModel = 0 (F 24)"));
    EXPECT_TRUE(HasLine(r.boogie, "Number of threads: 1 (F 206)"));
}

TEST(RunDriver, LastStatusTextAfterAllPasses) {
    ProjectDir dir;
    dir.write("control", "F 20 2\nF 50 1\nF 2 UC\n");
    dir.write("unstruc", Fixture("unit_cube", "unstruc"));
    EngineRun r = dir.run();
    EXPECT_EQ(r.status, 1);
    ASSERT_FALSE(r.out.empty());
    std::string last = r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1);
    EXPECT_EQ(last, " Initial run finished       \n");
}

// A failing run ends its standard output with one line that says why (the
// log's message) and where to look, not on the text of its last letter.
TEST(RunDriver, FailingEndSaysWhyOnStandardOutput) {
    const struct {
        const char* name;
        std::string extra;
        bool grid;
        int status;
        std::string line;  // the last line of standard output
    } rows[] = {
        {"Diverged", "F 301 10\n", true, -1,
         "Solution diverged after 1 inner and 1 outer iterations (exit status -1; see 'boogie')"},
        {"RefusedDataSet", "F 36 50\n", true, kRefused,
         "Error for F 36 in control F 36 50 lets the top faces carry the flux of their cells' velocities, which "
         "neither the pressure correction balances nor the level update stores: the water that leaves through the "
         "top is lost and the flow cannot conserve mass; use another free-surface option (F 36) (exit status -70; "
         "see 'boogie')"},
        {"FlowWithoutGrid", "", false, -1,
         "Error for F 2 in control: letter W computes the water flow on the grid, and no grid has been read before "
         "it. Read the grid first with letter U, as in F 2 UW (exit status -1; see 'boogie')"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ProjectDir dir;
        ChannelSpec spec = GridTestChannel(3);
        spec.letters = row.grid ? "UW" : "W";
        spec.extraControl += row.extra;
        ASSERT_TRUE(WriteChannelProject(dir.path(), spec));
        const EngineRun r = dir.run();
        EXPECT_EQ(r.status, row.status) << JoinLines(r.boogie);
        ASSERT_GE(r.out.size(), 2u);
        const std::string last = r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1);
        EXPECT_EQ(last, row.line + "\n") << r.out;
    }
}

// A steady flow that runs out of iterations ends -76: its last status text
// says that, not that the run finished, before the line that says why.
TEST(RunDriver, NotConvergedRunDoesNotSayItFinished) {
    ProjectDir dir;
    ChannelSpec spec = GridTestChannel(3);
    spec.letters = "UW";
    spec.extraControl += "K 1 2\n";
    ASSERT_TRUE(WriteChannelProject(dir.path(), spec));
    const EngineRun r = dir.run();
    EXPECT_EQ(r.status, kNotConvergedStatus) << JoinLines(r.boogie);
    EXPECT_EQ(r.out.find("Initial run finished"), std::string::npos) << r.out;
    const size_t text = r.out.rfind(" Run finished, flow not converged (K 1) \n");
    ASSERT_NE(text, std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Solution not converged after 2 iterations (K 1)", text), std::string::npos) << r.out;
}

// A run that ends normally ends on its last text, with no failure line.
TEST(RunDriver, NormalEndShowsNoFailure) {
    ProjectDir dir;
    ChannelSpec spec = GridTestChannel(3);
    spec.letters = "U";
    ASSERT_TRUE(WriteChannelProject(dir.path(), spec));
    const EngineRun r = dir.run();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.find("exit status"), std::string::npos) << r.out;
}

TEST(RunDriver, ExistingControlIsNeverReplaced) {
    ProjectDir dir;
    // A dangling link cannot be opened for reading, yet a file of that name
    // exists: it must be left alone and the run refused.
    ASSERT_EQ(symlink("missing-target", dir.file("control").c_str()), 0);
    EngineRun r = dir.run();
    EXPECT_EQ(r.status, -4);
    EXPECT_TRUE(HasLine(r.boogie, "Error, cannot open file 'control'"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("control")));
    EXPECT_FALSE(dir.exists("missing-target"));
    EXPECT_NE(r.out.find("cannot open file 'control' "), std::string::npos);
}

TEST(RunDriver, UnreadableControlKeepsItsContent) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
    ProjectDir dir;
    dir.write("control", "F 2 W\n");
    ASSERT_EQ(chmod(dir.file("control").c_str(), 0), 0);
    EngineRun r = dir.run();
    chmod(dir.file("control").c_str(), 0644);
    EXPECT_EQ(r.status, -4);
    EXPECT_EQ(dir.read("control"), "F 2 W\n");
}

TEST(RunDriver, LogThatCannotBeCreatedEndsWithMinusThree) {
    ProjectDir dir;
    dir.write("control", "F 2 W\n");
    std::filesystem::create_directory(dir.file("boogie"));
    EngineRun r = dir.run();
    EXPECT_EQ(r.status, -3);
    EXPECT_NE(r.out.find("cannot open file 'boogie' "), std::string::npos);
}

TEST(RunDriver, RunsTwiceInOneProcess) {
    ProjectDir first, second;
    // The first run's letter C has no grid and fails; nothing of that
    // reaches the second, whose C computes its component.
    first.write("control", "F 20 2\nF 24 3\nF 2 C\n");
    second.write("control", "F 50 1\nF 2 UC\n");
    second.write("unstruc", Fixture("unit_cube", "unstruc"));
    EXPECT_EQ(first.runInProcess(), -1);
    EXPECT_EQ(second.runInProcess(), 1);
    std::vector<std::string> log = second.boogieLines();
    EXPECT_TRUE(HasLine(log, "TurbulenceModel = 0 (F 24)"));
    int flows = 0;
    for (const std::string& l : log) flows += l == "Started components";
    EXPECT_EQ(flows, 1);
}

}  // namespace
