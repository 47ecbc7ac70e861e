// The convergence check after every pass: the largest residual, the residual
// line and its history, the stop decisions, the flush and the divergence
// report, in the test process and end to end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "drivers/convergence.h"
#include "drivers/flow_drivers.h"
#include "state/globals.h"
#include "state/run_state_extra.h"
#include "tests/drivers/water_solve_case.h"
#include "tests/support/control_text.h"
#include "tests/support/project_dir.h"
#include "tools/channel_project.h"

namespace {

// True when the name can be opened for reading; the tests call it with bare names, so it looks in
// the current directory, which each case's project directory provides.
bool Exists(const char* name) { return std::ifstream(name).good(); }

// Counts every occurrence, overlapping ones too, because each search restarts one character after
// the last hit: "aa" is found twice in "aaa".
int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Fills MaxResidual[1..6], which is indexed by equation number from 1, and leaves index 0 alone;
// trailing equations default to zero so a row need only name the leading ones.
void SetResiduals(double r1, double r2 = 0.0, double r3 = 0.0, double r4 = 0.0, double r5 = 0.0, double r6 = 0.0) {
    const double r[6] = {r1, r2, r3, r4, r5, r6};
    for (int eq = 1; eq <= 6; ++eq) MaxResidual[eq] = r[eq - 1];
}

// ---- The largest residual -----------------------------------------------------

struct LargestRow {
    const char* name;
    double residuals[6];
    // Rows whose entries fall below 1e-90 expect both the returned equation and ResMax at zero.
    double resMax;  // NAN: not a number expected
    // The 1-based equation LargestResidualEquation must return, or 0 when every entry counts as
    // zero.
    int equation;
};

// Lets gtest print a row by its name in failure messages instead of as raw bytes.
void PrintTo(const LargestRow& row, std::ostream* os) { *os << row.name; }

// Ties go to the first, lower equation (0.3 for both 2 and 3 gives 2); a NaN is reported even
// beside the larger 2.0, and it leaves ResMax NaN.
const LargestRow kLargestRows[] = {
    {"AllZero", {0, 0, 0, 0, 0, 0}, 0.0, 0},
    {"TiesNameTheLowerEquation", {0.1, 0.3, 0.3, 0.2, 0, 0}, 0.3, 2},
    {"TinyEntriesCountAsZero", {1e-91, 0, 0, 0, 0, 5e-91}, 0.0, 0},
    {"LastEquationLargest", {1e-3, 2e-3, 0, 0, 0, 4e-3}, 4e-3, 6},
    {"NotANumberWinsOverLarger", {0.5, NAN, 2.0, 0, 0, 0}, NAN, 2},
};

class LargestResidual : public ::testing::TestWithParam<LargestRow> {};

// Besides naming the equation, the call leaves the maximum in ResMax and writes entries under
// 1e-90 back to MaxResidual as zero.
TEST_P(LargestResidual, ReducesTheSixEquations) {
    const LargestRow& row = GetParam();
    const double* r = row.residuals;
    SetResiduals(r[0], r[1], r[2], r[3], r[4], r[5]);
    EXPECT_EQ(LargestResidualEquation(), row.equation);
    // NaN compares unequal to everything, itself included, so a NaN expectation is checked with
    // isnan rather than EXPECT_EQ.
    if (std::isnan(row.resMax)) {
        EXPECT_TRUE(std::isnan(ResMax));
    } else {
        EXPECT_EQ(ResMax, row.resMax);
    }
    for (int eq = 1; eq <= 6; ++eq) {
        if (r[eq - 1] < 1e-90) {
            EXPECT_EQ(MaxResidual[eq], 0.0) << eq;
        }
    }
}

// Each instance is named after its row, so a failure shows as, for example,
// Rows/LargestResidual.ReducesTheSixEquations/AllZero.
INSTANTIATE_TEST_SUITE_P(Rows, LargestResidual, ::testing::ValuesIn(kLargestRows),
                         [](const auto& row) { return std::string(row.param.name); });

// ---- The end at the iteration limit ------------------------------------------------

struct LimitRow {
    const char* name;
    // Runs after the shared residuals are set, so a row may override them or set the flags that
    // keep the run from being reported.
    void (*set)();
    bool reported;        // the run is marked not converged and says so
    const char* logged;   // the line the log holds then
};

void PrintTo(const LimitRow& row, std::ostream* os) { *os << row.name; }

// From the residuals the test sets before each row: 2.0 in equation 4 is the largest, printed as
// 2.00e+00, and the limit the test passes is 40.
constexpr const char* kPressureLine =
    "Solution not converged after 40 iterations (K 1): largest residual 2.00e+00 of equation 4 (pressure "
    "correction)\n";

// A TimeStep of 1e-8 still counts as steady at the limit; with every residual below 0.001 (largest
// 5e-4) the line blames the surface; converged, failed, sediment-step and partitioned runs are not
// reported at all.
const LimitRow kLimitRows[] = {
    {"SteadyRunNotConverged", [] {}, true, kPressureLine},
    {"TimeStepAtLimitCountsAsSteady", [] { TimeStep = 1e-8; }, true, kPressureLine},
    {"SurfaceHeldItBack", [] { SetResiduals(1e-4, 0, 0, 5e-4); }, true,
     "The residuals are below 0.001, but the free surface has not settled\n"},
    // F 85 let a rigid lid whose water does not balance go on: its defect
    // held it back, not a surface.
    {"WaterDoesNotBalance",
     [] {
         SetResiduals(1e-4, 0, 0, 5e-4);
         // With the defect also set, the row expects the continuity line, with the defect printed
         // to six decimals, in place of the surface line.
         ResidualScale[4] = 1000.0;
         ContDefect = 2.5;
     },
     true, "Error in continuity, WaterSolve. Defect = 2.500000 l/s\n"},
    // Every update waited for the residuals to fall below F 224.
    {"SurfaceNeverUpdated",
     [] {
         NoFailedSurfaceUpdates = 4;
         // Against this limit of 0.5 the largest residual of 2.0 never qualifies, and the message
         // quotes the 0.5 back.
         SurfaceResidualLimit = 0.5;
     },
     true,
     "The free surface was never updated: each update waits for the largest residual to fall below F 224 (0.5), "
     "which it never did; a larger F 224 (such as F 224 1e6) lets the surface move\n"},
    // A run in time steps that was to stop at convergence (F 221 1) made
    // its steps without converging; K 1 counted its steps.
    {"TimeStepsToConvergenceNotConverged",
     [] {
         TimeStep = 1.0;
         // Both flags set means the limit counts time steps, so the line says "time steps" where a
         // steady run says "iterations".
         UnsteadyConvergenceFlag = 1;
     },
     true,
     "Solution not converged after 40 time steps (K 1): largest residual 2.00e+00 of equation 4 (pressure "
     "correction)\n"},
    {"Converged", [] { FlowConvergedFlag = 1; }, false, nullptr},
    {"Failed", [] { FlowFailedFlag = 1; }, false, nullptr},
    {"SedimentStep", [] { FlagTSC = 1; }, false, nullptr},
    {"PartitionedRun", [] { MpiPart = 1; }, false, nullptr},
};

class IterationLimitEnd : public ::testing::TestWithParam<LimitRow> {};

TEST_P(IterationLimitEnd, ReportsOnlyASteadyRunThatDidNotConverge) {
    const LimitRow& row = GetParam();
    InProjectDir here;
    // The engine state is global and shared by every test, so each row starts from reset values
    // and an empty stop reason.
    ResetGlobals();
    ClearStopReason();
    // Set before row.set so rows such as SurfaceHeldItBack can replace them.
    SetResiduals(0.5, 0.1, 0.0, 2.0, 0.3, 0.2);
    row.set();
    // EndAtIterationLimit must return rather than end the engine, whichever branch it takes.
    const ReadOutcome out = CaptureRunEnd([] { EndAtIterationLimit(40); });
    EXPECT_FALSE(out.ended);
    EXPECT_EQ(FlowNotConvergedFlag, row.reported ? 1 : 0);
    if (row.logged) {
        EXPECT_NE(out.log.find(row.logged), std::string::npos) << out.log;
        // The run's last line on the terminal carries it.
        const std::string line(row.logged, std::strlen(row.logged) - 1);
        EXPECT_NE(StopReason().find(line), std::string::npos) << StopReason();
    } else {
        // A row that reports nothing must leave no "not converged" anywhere in the log.
        EXPECT_EQ(out.log.find("not converged"), std::string::npos) << out.log;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, IterationLimitEnd, ::testing::ValuesIn(kLimitRows),
                         [](const auto& row) { return std::string(row.param.name); });

// ---- Decisions on the channel -------------------------------------------------

class ConvergenceCase : public WaterSolveCase {
protected:
    // Every check starts at outer iteration 7, which is why the expected lines read "7 ResMax" and
    // "Iter: 7".
    void Start(const std::string& control) {
        WaterSolveCase::Start(control);
        Iter = 7;
        NoIterPerStep = 1;
        PrintSkip = 0;
        ContDefect = 0.0;
        // A previous ResMax of zero makes the first large residual a rise over it, which the flush
        // tests rely on.
        ResMax = ResMaxPrevious = 0.0;
        NoFlushes = 0;
        // CheckConvergence clears this flag when it stops the flow, and the decision table checks
        // that.
        WaterFlowActiveFlag = 1;
        FlowFailedFlag = 0;
    }

    // CallEngine returns the engine's result, its captured log and whether the engine ended.
    EngineCall Check(int pass) {
        return CallEngine([pass] { return CheckConvergence(pass); });
    }
};

struct DecisionRow {
    const char* name;
    // Extra control lines handed to Start before the row's set function runs.
    const char* control;
    void (*set)();
    // 1 when CheckConvergence stops the flow, 0 when it goes on.
    int result;
    const char* status;   // the status text afterwards (the results writer has the last word)
    const char* logged;   // a line the log must hold, or nullptr
    int failed;           // FlowFailedFlag afterwards
};

void PrintTo(const DecisionRow& row, std::ostream* os) { *os << row.name; }

// The status a row expects after a stop that writes the result file.
constexpr const char* kWritten = "have written result file  ";
// A diverged run ends with the plan file its report names.
constexpr const char* kWrittenPlan = "have written ParaView 2D file  ";

// Strictly below 0.001 converges and 0.001 itself goes on; a time-stepping run goes on unless F
// 221 1, and here a TimeStep of 1e-8 is unsteady, unlike at the iteration limit; with F 301 10 a
// residual of exactly 10 goes on and 10.000001 diverges; a defect beyond 1e-6 in either sign
// stops, exactly 1e-6 goes on, and a free surface or F 85 1 ignores the defect.
const DecisionRow kDecisionRows[] = {
    {"BelowThresholdConverges", "", [] { SetResiduals(0.000999); }, 1, kWritten,
     "Solution converged\n", 0},
    {"ExactThresholdGoesOn", "", [] { SetResiduals(0.001); }, 0, "7 ResMax: 1.00e-03 for eq: 1", nullptr, 0},
    {"UnsteadyGoesOn", "", [] { TimeStep = 1.0; SetResiduals(1e-4); }, 0, "7 ResMax: 1.00e-04 for eq: 1", nullptr,
     0},
    {"UnsteadyStopsWithF221", "F 221 1\n", [] { TimeStep = 1.0; SetResiduals(1e-4); }, 1, kWritten,
     "Solution converged\n", 0},
    {"TimeStepAtLimitCountsAsUnsteady", "", [] { TimeStep = 1e-8; SetResiduals(1e-4); }, 0,
     "7 ResMax: 1.00e-04 for eq: 1", nullptr, 0},
    {"PartitionedRunGoesOn", "", [] { MpiPart = 1; SetResiduals(1e-4); }, 0, "7 ResMax: 1.00e-04 for eq: 1",
     nullptr, 0},
    {"AtDivergenceLimitGoesOn", "F 301 10\n", [] { SetResiduals(0.5, 10.0); }, 0, "7 ResMax: 1.00e+01 for eq: 2",
     nullptr, 0},
    {"AboveDivergenceLimitDiverges", "F 301 10\n", [] { SetResiduals(0.5, 10.000001); }, 1, kWrittenPlan,
     "Solution diverged after 1 inner and 7 outer iterations\n", 1},
    {"NotANumberDivergesWithoutFlush", "F 219 3\n", [] { SetResiduals(0.5, 0.2, NAN); }, 1, kWrittenPlan,
     "Max residual is nan\n", 1},
    {"ContinuityDefectStops", "", [] { SetResiduals(0.5); ContDefect = -2e-6; }, 1, "Error in continuity  ",
     "Error in continuity, WaterSolve. Defect = -0.000002 l/s\n", 1},
    {"ContinuityDefectAtLimitGoesOn", "", [] { SetResiduals(0.5); ContDefect = 1e-6; }, 0,
     "7 ResMax: 5.00e-01 for eq: 1", nullptr, 0},
    {"ContinuityIgnoredWithFreeSurface", "", [] { SetResiduals(0.5); ContDefect = 1.0; FreeSurfaceOption = 2; }, 0,
     "7 ResMax: 5.00e-01 for eq: 1", nullptr, 0},
    {"ContinuityIgnoredWithF85", "F 85 1\n", [] { SetResiduals(0.5); ContDefect = 1.0; }, 0,
     "7 ResMax: 5.00e-01 for eq: 1", nullptr, 0},
    {"DebugStop", "", [] { SetResiduals(0.5); DebugStopOption = 99; }, 1, kWritten,
     "its fields are written to 'result.diverged', 'result' is kept\n", 1},
    // Under a free surface the flow converges once the surface has settled:
    // the last update asked for no move above 0.1 mm or 1 % of the span.
    {"SurfaceBeforeItsFirstUpdateGoesOn", "", [] { FreeSurfaceOption = 2; SetResiduals(1e-4); }, 0,
     "7 ResMax: 1.00e-04 for eq: 1", nullptr, 0},
    {"SettlingSurfaceGoesOn", "",
     [] {
         FreeSurfaceOption = 2;
         // The move exceeds its bound: 2 mm against the larger of 0.1 mm and 1 % of 30 mm, which
         // is 0.3 mm.
         SurfaceLevelMismatch = 0.002;
         SurfaceLevelSpan = 0.03;
         SetResiduals(1e-4);
     },
     0, "7 ResMax: 1.00e-04 for eq: 1", nullptr, 0},
    {"SettledSurfaceConverges", "",
     [] {
         FreeSurfaceOption = 2;
         // With a zero span the bound is the 0.1 mm floor, and 0.09 mm lies under it.
         SurfaceLevelMismatch = 0.9e-4;
         SurfaceLevelSpan = 0.0;
         SetResiduals(1e-4);
     },
     1, kWritten, "Solution converged\n", 0},
    {"SurfaceSettledWithinItsSpan", "",
     [] {
         FreeSurfaceOption = 2;
         // 1 % of 100 mm allows 1 mm, so a 0.9 mm move counts as settled though it exceeds the 0.1
         // mm floor.
         SurfaceLevelMismatch = 0.9e-3;
         SurfaceLevelSpan = 0.1;
         SetResiduals(1e-4);
     },
     1, kWritten, "Solution converged\n", 0},
    // The update by option is held to the same test, and its level equation
    // of 9 also to the water its levels leave unbalanced.
    {"SettlingSurfaceByOptionGoesOn", "F 323 1\n",
     [] {
         FreeSurfaceOption = 2;
         SurfaceLevelMismatch = 0.002;
         SurfaceLevelSpan = 0.03;
         SetResiduals(1e-4);
     },
     0, "7 ResMax: 1.00e-04 for eq: 1", nullptr, 0},
    {"UnbalancedLevelEquationByOptionGoesOn", "F 323 1\n",
     [] {
         FreeSurfaceOption = 9;
         SurfaceLevelMismatch = 0.0;
         // Of the two imbalances, 0.051 holds the run back while 0.049 converges in the next row,
         // so the bound lies between them.
         SurfaceEquationImbalance = 0.051;
         SetResiduals(1e-4);
     },
     0, "7 ResMax: 1.00e-04 for eq: 1", nullptr, 0},
    {"BalancedLevelEquationByOptionConverges", "F 323 1\n",
     [] {
         FreeSurfaceOption = 9;
         SurfaceLevelMismatch = 0.9e-4;
         SurfaceEquationImbalance = 0.049;
         SetResiduals(1e-4);
     },
     1, kWritten, "Solution converged\n", 0},
    {"SedimentRunLeavesTheSurfaceToItsSteps", "",
     [] {
         FreeSurfaceOption = 2;
         // A sediment step converges with the surface set but no update recorded, unlike the row
         // before its first update.
         FlagTSC = 1;
         SetResiduals(1e-4);
     },
     1, kWritten, "Solution converged\n", 0},
};

class Decisions : public ConvergenceCase, public ::testing::WithParamInterface<DecisionRow> {};

TEST_P(Decisions, StopOrGoOn) {
    const DecisionRow& row = GetParam();
    Start(row.control);
    row.set();
    EngineCall call = Check(1);
    // No decision, divergence included, may end the engine; a stop is reported only through the
    // result and the flags.
    ASSERT_FALSE(call.ended) << call.log;
    EXPECT_EQ(call.result, row.result) << call.log;
    EXPECT_STREQ(StatusText, row.status);
    if (row.logged) {
        EXPECT_NE(call.log.find(row.logged), std::string::npos) << call.log;
    }
    EXPECT_EQ(FlowFailedFlag, row.failed);
    // The water flow stays active exactly when the check goes on.
    EXPECT_EQ(WaterFlowActiveFlag, row.result == 1 ? 0 : 1);
    // Only F 219 allows flushes, and a NaN stops without one even where F 219 3 is given.
    EXPECT_EQ(call.log.find("flushed"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Rows, Decisions, ::testing::ValuesIn(kDecisionRows),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(ConvergenceCase, ConvergedResultsCarryTheirCaption) {
    Start("");
    SetResiduals(1e-4);
    ASSERT_EQ(Check(1).result, 1);
    // The caption CheckConvergence sets when it writes results on convergence.
    EXPECT_STREQ(ResultTitle, "Written from watersolver due to convergence");
    const std::vector<std::string> result = SplitLines(ReadHere("result"));
    ASSERT_GE(result.size(), 2u);
}

// Under a free surface the converged line is followed by what the surface
// test vouched for: the last update's move, its unrelaxed step and the bound.
// A rigid lid has no such line, nor a surface that was never updated.
TEST_F(ConvergenceCase, ConvergedSurfaceSaysHowFarItsLastUpdateMoved) {
    // The numbers trace back to the values set below: a 0.58e-4 m move is 0.058 mm, a 0.58e-3 m
    // mismatch is the 0.58 mm step, and 1 % of a 62.9 mm span gives 0.63 mm, above the 0.1 mm
    // floor.
    const char* const kLine =
        "Free surface: the last update (iteration 1020) moved the levels by at most 0.058 mm, a step of 0.58 mm "
        "before relaxation, below the 0.63 mm allowed (0.1 mm or 1 % of the 62.9 mm span of the levels)\n";
    // Every combination converges; only a free surface with recorded updates adds the line.
    for (const bool surface : {true, false}) {
        for (const int updates : {0, 51}) {
            Start("");
            FreeSurfaceOption = surface ? 2 : 0;
            NoSurfaceUpdates = updates;
            SurfaceMoveIteration = 1020;
            SurfaceLevelMove = 0.58e-4;
            SurfaceLevelMismatch = 0.58e-3;
            SurfaceLevelSpan = 0.0629;
            SetResiduals(1e-4);
            const EngineCall call = Check(1);
            ASSERT_EQ(call.result, 1) << call.log;
            EXPECT_NE(call.log.find("Solution converged\n"), std::string::npos) << call.log;
            EXPECT_EQ(call.log.find(kLine) != std::string::npos, surface && updates > 0) << call.log;
            // No other free-surface line may take its place in the three cases that lack it.
            EXPECT_EQ(call.log.find("Free surface:") != std::string::npos, surface && updates > 0) << call.log;
        }
    }
}

// A continuity stop and a debug stop keep their fields beside the `result` a
// restart reads, as a diverged flow does, and the log says where they are.
TEST_F(ConvergenceCase, FailedStopWritesItsFieldsBesideTheResult) {
    const struct {
        const char* name;
        void (*set)();
        const char* status;
    } rows[] = {
        {"ContinuityDefect", [] { ContDefect = -2e-6; }, "Error in continuity  "},
        {"DebugStop", [] { DebugStopOption = 99; }, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Start("F 329 1\n");
        // A known content, so the test can see the stop leaves the file as it was.
        WriteHere("result", "kept\n");
        SetResiduals(0.5);
        row.set();
        const EngineCall call = Check(1);
        ASSERT_EQ(call.result, 1) << call.log;
        EXPECT_EQ(FlowFailedFlag, 1);
        EXPECT_NE(call.log.find("The flow computation failed: its fields are written to 'result.diverged', 'result' "
                                "is kept\n"),
                  std::string::npos)
            << call.log;
        EXPECT_EQ(ReadHere("result"), "kept\n");
        // The fields written beside it carry the iteration the check ran at.
        EXPECT_NE(ReadHere("result.diverged").find("Results, iter = 7\n"), std::string::npos);
        // The debug stop's status is not checked here; the decision table expects the results
        // writer's text for it.
        if (row.status) {
            EXPECT_STREQ(StatusText, row.status);
        }
    }
}

// An unsteady run that has made its steps writes its last state, as a
// converged one writes its own; a failed one and a sediment step do not.
TEST_F(ConvergenceCase, UnsteadyRunWritesItsLastStep) {
    const struct {
        const char* name;
        void (*set)();
        bool written;
    } rows[] = {
        {"LastStep", [] {}, true},
        {"Failed", [] { FlowFailedFlag = 1; }, false},
        {"ConvergedWithF221", [] { FlowConvergedFlag = 1; }, false},
        {"SedimentStep", [] { FlagTSC = 1; }, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Start("F 329 1\n");
        // Removed first so that Exists reflects only what this end writes.
        std::remove("result");
        TimeStep = 1.0;
        // The time reached, which the written file's header is expected to carry.
        stime = 6.0;
        SetResiduals(0.5);
        row.set();
        const ReadOutcome out = CaptureRunEnd([] { EndAtIterationLimit(6); });
        EXPECT_FALSE(out.ended) << out.log;
        // Time steps run out without F 221 are never marked not converged, whichever row applies.
        EXPECT_EQ(FlowNotConvergedFlag, 0);
        EXPECT_EQ(Exists("result"), row.written);
        if (row.written) {
            EXPECT_STREQ(ResultTitle, "Written from watersolver at the last time step");
            EXPECT_NE(ReadHere("result").find(" 6.000000 seconds\nResults, iter = 7\n"), std::string::npos);
        }
    }
}

// ---- The residual line ----------------------------------------------------------

struct LineRow {
    const char* name;
    // Copied into PrintSkip; 1 keeps the last pass from printing here.
    int printSkip;
    int pass;
    double timeStep;
    double residual;
    int mpiPart;
    // Whether the log line and a second history row are expected.
    bool due;
};

void PrintTo(const LineRow& row, std::ostream* os) { *os << row.name; }

// Three passes per step; F 54 is 0.002; every residual is above 0.001.
const LineRow kLineRows[] = {
    {"LastPass", 0, 3, 0.0, 0.5, 0, true},
    {"LastPassSkippedByThePrintSchedule", 1, 3, 0.0, 0.5, 0, false},
    {"SteadyEarlierPass", 0, 1, 0.0, 0.0015, 0, false},
    {"UnsteadyPassBelowInnerLimit", 0, 1, 1.0, 0.0015, 0, true},
    {"UnsteadyPassAboveInnerLimit", 0, 1, 1.0, 0.0025, 0, false},
    {"PartitionedUnsteadyPass", 0, 1, 1.0, 0.0015, 1, false},
    {"TimeStepAtLimitIsSteadyHere", 0, 1, 1e-8, 0.0015, 0, false},
};

class ResidualLine : public ConvergenceCase, public ::testing::WithParamInterface<LineRow> {};

TEST_P(ResidualLine, WrittenWhenDue) {
    const LineRow& row = GetParam();
    // Three passes per step and a history file; every residual in the table stays above 0.001, so
    // no check converges.
    Start("F 33 1 3\nF 293 1\n");
    PrintSkip = row.printSkip;
    NoIterPerStep = 3;
    TimeStep = row.timeStep;
    MpiPart = row.mpiPart;
    // The fixed 0.00025 in equation 2 checks the column formatting of a non-zero entry beside the
    // row's own.
    SetResiduals(row.residual, 0.00025);
    EngineCall call = Check(row.pass);
    ASSERT_FALSE(call.ended) << call.log;
    EXPECT_EQ(call.result, 0);
    const std::vector<std::string> history = SplitLines(ReadHere("quorva"));
    ASSERT_GE(history.size(), 1u);
    // The header line is written even when no residual line is due.
    EXPECT_EQ(history[0], "Iteration, Residuals: Ux, Uy, Uz, Continuity, k, epsilon");
    char line[200];
    // The log prints each residual as %8.2le, so 0.0015 appears as 1.50e-03.
    std::snprintf(line, sizeof line, "Iter: 7, Resid: %8.2le 2.50e-04 0.00e+00 0.00e+00 0.00e+00 0.00e+00\n",
                  row.residual);
    if (row.due) {
        EXPECT_NE(call.log.find(line), std::string::npos) << call.log;
        ASSERT_EQ(history.size(), 2u);
        // The history row has the iteration followed by the six residuals, each in %lf with six
        // decimals.
        std::snprintf(line, sizeof line, "7 %lf 0.000250 0.000000 0.000000 0.000000 0.000000", row.residual);
        EXPECT_EQ(history[1], line);
    } else {
        EXPECT_EQ(call.log.find("Iter: "), std::string::npos) << call.log;
        EXPECT_EQ(history.size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, ResidualLine, ::testing::ValuesIn(kLineRows),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(ConvergenceCase, DebugAndMonitorLinesFollowTheResidualLine) {
    Start("F 1 D\nP 11 4\n");
    TimeStep = 1.0;
    NoTimeiSteps = 2;
    stime = 12.5;
    // Five groups get discharges, but the expected lines stop at group 3, so any line for groups 4
    // or 5 would shift the next expected line and fail.
    GroupDischarge[1] = 250.0;
    GroupDischarge[2] = 0.0;
    GroupDischarge[3] = 40.0;
    GroupDischarge[4] = 0.0;
    GroupDischarge[5] = 30.0;
    SetResiduals(0.5);
    EngineCall call = Check(1);
    const std::vector<std::string> expected = {
        "Iter: 7, Resid: 5.00e-01 0.00e+00 0.00e+00 0.00e+00 0.00e+00 0.00e+00",
        "Time: 12.500000 seconds",
        "Water discharge (l/s), group 1: 250.000000",
        "Water discharge (l/s), group 2: 0.000000",
        "Water discharge (l/s), group 3: 40.000000",
        "NoCells = " + std::to_string(NoCells) + ", NoSurfaces = " + std::to_string(NoSurfaces) +
            ", NoPoints = " + std::to_string(NoPoints) + ", InnerIter = 1",
        "Number of cells: " + std::to_string(NoCells) + ", surfaces: " + std::to_string(NoSurfaces) +
            ", points: " + std::to_string(NoPoints),
    };
    const std::vector<std::string> lines = SplitLines(call.log);
    size_t at = 0;
    while (at < lines.size() && lines[at].rfind("Iter: ", 0) != 0) ++at;
    // Guards the indexing below: the Iter line, the Cont line and the six lines after them must
    // all exist from position at onwards.
    ASSERT_LE(at + expected.size() + 1, lines.size() + 1) << call.log;
    EXPECT_EQ(lines[at], expected[0]);
    // Only the head of the Cont line is fixed; its DefMax tail is not checked.
    EXPECT_EQ(lines[at + 1].rfind("Cont: 0.00000000e+00, DefMax: ", 0), 0u) << lines[at + 1];
    // Each expected line after the first sits one further down, past the Cont line.
    for (size_t k = 1; k < expected.size(); ++k) EXPECT_EQ(lines[at + 1 + k], expected[k]) << k;
}

// ---- Flush ----------------------------------------------------------------------

TEST_F(ConvergenceCase, FlushesRestoreThenChangeTheSchemeThenHalveTheFactors) {
    // F 219 4 allows four flushes; the old fields are given known values and the current ones 1e6,
    // so a flush shows by the values it restores.
    Start("F 219 4\n");
    ASSERT_TRUE(Pres_old.exists() && Cu_old.exists() && Cepsilon_old.exists());
    for (int c = FirstCell; c <= LastCell; ++c) {
        Cu_old[c] = 0.3;
        Cv_old[c] = 0.1;
        Cw_old[c] = -0.01;
        Ck_old[c] = 0.002;
        Cepsilon_old[c] = 0.0004;
        Pres_old[c] = 55.0;
        Cu[c] = Cv[c] = Cw[c] = Ck[c] = Cepsilon[c] = Pres[c] = 1e6;
    }
    FluxInterpolationOption = 0;
    RelaxPressure = 0.2;
    RelaxVelocity = 0.8;
    InvRelaxVelocity = 1.25;
    RelaxK = RelaxEps = 0.5;
    // Each residual exceeds the one before, so every check sees a rise.
    const double residuals[] = {1e9, 2e9, 3e9, 4e9, 5e9};
    for (int k = 0; k < 5; ++k) {
        SetResiduals(residuals[k]);
        // Pass 2, which the flush line reports as InnerIter=2.
        EngineCall call = Check(2);
        ASSERT_FALSE(call.ended) << call.log;
        ASSERT_EQ(call.result, 0) << call.log;
        if (k == 0) {
            // The relax printed is RelaxPressure at the first flush.
            EXPECT_NE(call.log.find("Solution flushed at Iter=7, InnerIter=2, Residual=1000000000.000000, "
                                    "relax = 0.200000\n"),
                      std::string::npos)
                << call.log;
            EXPECT_EQ(Cu[FirstCell], 0.3);
            EXPECT_EQ(Cepsilon[LastCell], 0.0004);
            EXPECT_EQ(Pres[LastCell], 0.0) << "the first flush also clears the pressure";
            EXPECT_EQ(FluxInterpolationOption, 0);
        }
        if (k == 1) {
            // The second flush changes the scheme and restores the pressure from its old field,
            // leaving the relaxation alone.
            EXPECT_EQ(FluxInterpolationOption, 7);
            EXPECT_EQ(Pres[LastCell], 55.0);
            EXPECT_EQ(RelaxPressure, 0.2);
        }
        if (k == 3) {
            // Flushes three and four each halve the factors: 0.2 becomes 0.05, 0.8 becomes 0.2
            // with its inverse 1.25 becoming 5, and 0.5 becomes 0.125.
            EXPECT_EQ(RelaxPressure, 0.05);
            EXPECT_EQ(RelaxVelocity, 0.2);
            EXPECT_EQ(InvRelaxVelocity, 5.0);
            EXPECT_EQ(RelaxK, 0.125);
            EXPECT_EQ(RelaxEps, 0.125);
        }
    }
    EXPECT_EQ(NoFlushes, 4) << "the fifth growth is beyond F 219";
    EXPECT_EQ(Count(ReadHere("boogie"), "Solution flushed"), 4);
    // The fifth rise finds no flush left, so the factors stay where the fourth put them.
    EXPECT_EQ(RelaxPressure, 0.05);
}

TEST_F(ConvergenceCase, FallingResidualIsNotFlushed) {
    Start("F 219 4\n");
    // The first check rises over the zero Start leaves and flushes; the second, falling from 2e9
    // to 1e9, does not.
    SetResiduals(2e9);
    Check(1);
    SetResiduals(1e9);
    Check(1);
    EXPECT_EQ(NoFlushes, 1);
}

// ---- One-off output requests ------------------------------------------------------

struct RequestRow {
    int flag;
    const char* file;  // nullptr: nothing written
};

void PrintTo(const RequestRow& row, std::ostream* os) {
    *os << "flag " << row.flag << ": " << (row.file ? row.file : "nothing");
}

class OutputRequest : public ConvergenceCase, public ::testing::WithParamInterface<RequestRow> {};

TEST_P(OutputRequest, ServedOnce) {
    Start("");
    // Flags 1 to 5 each name one file; flag 6 writes none.
    OutputRequestFlag = GetParam().flag;
    SetResiduals(0.5);
    EngineCall call = Check(1);
    ASSERT_FALSE(call.ended) << call.log;
    // A request is served once: the check clears the flag afterwards.
    EXPECT_EQ(OutputRequestFlag, 0);
    // All five files are checked, so a flag that writes another file as well fails.
    for (const char* f : {"result", "tecplot2.dat", "tecplfe.dat", "ParaView3U.vtk", "ParaView2_n1.vtk"}) {
        const bool expected = GetParam().file && std::string(f) == GetParam().file;
        EXPECT_EQ(Exists(f), expected) << f;
    }
}

INSTANTIATE_TEST_SUITE_P(Flags, OutputRequest,
                         ::testing::Values(RequestRow{1, "result"}, RequestRow{2, "tecplot2.dat"},
                                           RequestRow{3, "tecplfe.dat"}, RequestRow{4, "ParaView3U.vtk"},
                                           RequestRow{5, "ParaView2_n1.vtk"}, RequestRow{6, nullptr}),
                         [](const auto& row) { return "Flag" + std::to_string(row.param.flag); });

// ---- End to end -------------------------------------------------------------------

EngineRun RunChannel(ProjectDir& dir, const std::string& extra) {
    ChannelSpec spec = GridTestChannel(3);
    spec.letters = "UW";
    spec.extraControl = extra;
    // EXPECT rather than ASSERT, since gtest's ASSERT macros return void and cannot be used in a
    // function that returns a value.
    EXPECT_TRUE(WriteChannelProject(dir.path(), spec));
    return dir.run();
}

// Every driver keeps the history of its residual lines: the fast and the
// depth-averaged drivers write their own lines, and left `quorva` at its
// header line.
struct QuorvaHistoryRow {
    const char* name;
    const char* driver;
    // Only rows marked here check the not-converged status; the others check nothing about it.
    bool notConverged;  // four iterations leave the default driver short of convergence
};

class QuorvaHistoryRun : public ::testing::TestWithParam<QuorvaHistoryRow> {};

TEST_P(QuorvaHistoryRun, HistoryRowsMatchTheResidualLines) {
    ProjectDir dir;
    // Four outer iterations, with the history file switched on by F 293 1.
    EngineRun r = RunChannel(dir, std::string("K 1 4\nF 293 1\n") + GetParam().driver);
    if (GetParam().notConverged) {
        EXPECT_EQ(r.status, kNotConvergedStatus) << JoinLines(r.boogie);
    }
    const std::vector<std::string> history = SplitLines(dir.read("quorva"));
    ASSERT_GE(history.size(), 2u) << JoinLines(r.boogie);
    EXPECT_EQ(history[0], "Iteration, Residuals: Ux, Uy, Uz, Continuity, k, epsilon");
    std::vector<std::string> iterations;
    for (const std::string& line : r.boogie) {
        if (line.rfind("Iter: ", 0) == 0 && line.find(", Resid: ") != std::string::npos) {
            // The iteration number between "Iter: " and the first comma, so "Iter: 3, Resid: ..."
            // yields "3".
            iterations.push_back(line.substr(6, line.find(',') - 6));
        }
    }
    // One history row per residual line in the log, after the header.
    ASSERT_EQ(iterations.size(), history.size() - 1);
    for (size_t k = 0; k < iterations.size(); ++k) {
        // Each history row begins with its iteration number, followed by a space.
        EXPECT_EQ(history[k + 1].substr(0, history[k + 1].find(' ')), iterations[k]);
    }
}

constexpr QuorvaHistoryRow kQuorvaHistoryRows[] = {
    {"Default", "", true},
    {"Fast", "F 170 1\n", false},
    {"DepthAveraged", "F 68 3\n", false},
    {"Hydrostatic", "F 68 1\n", false},
};

INSTANTIATE_TEST_SUITE_P(Drivers, QuorvaHistoryRun, ::testing::ValuesIn(kQuorvaHistoryRows),
                         [](const auto& row) { return std::string(row.param.name); });

// The report names the column of the cell, and for a shallow column the
// F 86 that lets its margin fall dry.
struct DivergedRow {
    const char* name;
    double depth;
    const char* advice;  // the F 86 advised, or null for none
};

class DivergedRun : public ::testing::TestWithParam<DivergedRow> {};

TEST_P(DivergedRun, DivergenceIsDiagnosedAndEndsWithAFailure) {
    const DivergedRow& row = GetParam();
    ProjectDir dir;
    ChannelSpec spec = GridTestChannel(3);
    spec.letters = "UW";
    spec.depth = row.depth;
    // A divergence limit of 0.001 makes the very first iteration diverge.
    spec.extraControl = "K 1 4\nF 301 0.001\n";
    ASSERT_TRUE(WriteChannelProject(dir.path(), spec));
    EngineRun r = dir.run();
    // -1 is the status a diverged run ends with.
    EXPECT_EQ(r.status, -1) << "a diverged flow must not look like a normal end";
    const std::vector<std::string> expected = {
        "Solution diverged after 1 inner and 1 outer iterations",
        "Max residual is ",
        "Iter: 1, Resid: ",
        "Cont: ",
        "Largest residual is in cell i=",
        "Column i=",
        "Please look at the ParaView2.vtk file to find out where the problem is",
        "Debugging information: Cell height: ",
        "Horizontal cell distances: ",
        "Roughness ",
        "Neighbour areas (wsen): ",
        "Bed surface vector components: ",
        "Bed area components: ",
    };
    size_t at = 0;
    // The lines must appear in this order, each found at or after the one before it; lines between
    // them are allowed.
    for (const std::string& start : expected) {
        while (at < r.boogie.size() && r.boogie[at].rfind(start, 0) != 0) ++at;
        ASSERT_LT(at, r.boogie.size()) << "missing in order: " << start << "\n" << JoinLines(r.boogie);
    }
    // The run stops after its first iteration.
    EXPECT_EQ(JoinLines(r.boogie).find("Iter: 2,"), std::string::npos);
    EXPECT_NE(dir.read("ParaView2.vtk"), "") << "the file the report names";

    // The column line names the cell's column: its three cells and depth.
    int i = 0, j = 0, ci = 0, cj = 0, cells = 0;
    double depth = 0.0;
    size_t k = 0;
    while (k < r.boogie.size() && r.boogie[k].rfind("Largest residual is in cell i=", 0) != 0) ++k;
    ASSERT_LT(k + 1, r.boogie.size());
    // The column line must follow directly after the line that names the cell.
    ASSERT_EQ(std::sscanf(r.boogie[k].c_str(), "Largest residual is in cell i=%d, j=%d", &i, &j), 2);
    ASSERT_EQ(std::sscanf(r.boogie[k + 1].c_str(), "Column i=%d j=%d: %d cell(s), %lf m deep", &ci, &cj, &cells,
                          &depth),
              4)
        << r.boogie[k + 1];
    EXPECT_EQ(ci, i);
    EXPECT_EQ(cj, j);
    // Three cells per column and a depth within 1 % of the channel's.
    EXPECT_EQ(cells, 3);
    EXPECT_NEAR(depth, row.depth, 0.01 * row.depth);
    ASSERT_LT(k + 2, r.boogie.size());
    // Advice, when given, comes directly after the column line.
    const std::string& next = r.boogie[k + 2];
    // The 0.1 m channel is advised F 92 1 and F 94 0.03 0.05; the 1 m channel gets no advice line
    // anywhere in the log.
    if (row.advice) {
        EXPECT_EQ(next.rfind("Shallow margins like this one converge", 0), 0u)
            << next;
        EXPECT_NE(next.find(row.advice), std::string::npos) << next;
    } else {
        EXPECT_EQ(JoinLines(r.boogie).find("Shallow margins"), std::string::npos) << JoinLines(r.boogie);
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, DivergedRun,
                         ::testing::Values(DivergedRow{"Deep", 1.0, nullptr},
                                           DivergedRow{"Shallow", 0.1, "give F 92 1 and F 94 0.03 0.05"}),
                         [](const auto& row) { return std::string(row.param.name); });

// F 171 4 solves no pressure correction, which alone finds the cell of the
// largest mass defect: the report names none rather than a column (0, 0).
TEST(DivergedRunWithoutPressureCorrection, NamesNoCell) {
    ProjectDir dir;
    ChannelSpec spec = GridTestChannel(3);
    spec.letters = "UW";
    // The same divergence as above, with F 171 4 added.
    spec.extraControl = "K 1 4\nF 301 0.001\nF 171 4\n";
    ASSERT_TRUE(WriteChannelProject(dir.path(), spec));
    EngineRun r = dir.run();
    EXPECT_EQ(r.status, -1);
    const std::string log = JoinLines(r.boogie);
    EXPECT_NE(log.find("Solution diverged after"), std::string::npos) << log;
    EXPECT_NE(log.find("No cell is named: no pressure correction has computed the mass defects of the cells"),
              std::string::npos)
        << log;
    // None of the lines that depend on a named cell may appear.
    for (const char* absent : {"Largest residual is in cell", "Column i=", "Shallow margins", "Debugging information"}) {
        EXPECT_EQ(log.find(absent), std::string::npos) << absent << "\n" << log;
    }
    // The pointer to the ParaView2.vtk file is still given.
    EXPECT_NE(log.find("Please look at the ParaView2.vtk file"), std::string::npos) << log;
}

}  // namespace
