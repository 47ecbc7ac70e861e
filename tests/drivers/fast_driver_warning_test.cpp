// The fast driver (F 170) lacks the terms of several options that the
// default driver adds; a run that sets one of them says so in `boogie`, once,
// naming each, and a run without them says nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drivers/flow_drivers.h"
#include "tests/drivers/water_solve_case.h"
#include "tests/support/project_dir.h"
#include "tools/channel_project.h"

namespace {

constexpr char kWarningStart[] = "Warning: the fast driver (F 170) has no term for ";

std::string WarningFor(const std::string& names) {
    return kWarningStart + names + "; this run's flow differs from the default driver's: run it without F 170";
}

int CountStartingWith(const std::vector<std::string>& lines, const std::string& start) {
    int n = 0;
    for (const std::string& l : lines) n += l.rfind(start, 0) == 0 ? 1 : 0;
    return n;
}

struct WarningCase {
    const char* name;
    const char* control;
    const char* names;  // the options the line names; "" for no line
};

void PrintTo(const WarningCase& c, std::ostream* os) { *os << c.name; }

class FastDriverWarning : public ::testing::TestWithParam<WarningCase> {};

TEST_P(FastDriverWarning, NamesTheOptionsInEffect) {
    const WarningCase& c = GetParam();
    ProjectDir dir;
    ChannelSpec spec = GridTestChannel(3);
    spec.letters = "UW";
    spec.extraControl += std::string("F 170 1\nK 1 2\n") + c.control;
    ASSERT_TRUE(WriteChannelProject(dir.path(), spec));
    dir.runInProcess();
    const std::vector<std::string> log = dir.boogieLines();
    // The run got as far as the fast driver's passes.
    ASSERT_GT(CountStartingWith(log, "Iter: 1, Resid:"), 0) << JoinLines(log);
    const bool named = !std::string(c.names).empty();
    EXPECT_EQ(CountStartingWith(log, kWarningStart), named ? 1 : 0) << JoinLines(log);
    if (named) {
        EXPECT_TRUE(HasLine(log, WarningFor(c.names))) << JoinLines(log);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Options, FastDriverWarning,
    ::testing::Values(WarningCase{"NoneInEffect", "", ""},
                      // Set, but adding nothing in the default driver either:
                      // no Coriolis parameter and the limiter-free K 6 18.
                      WarningCase{"SetWithoutTerm", "F 51 0\nK 6 18 18 18 0 18 18\n", ""},
                      WarningCase{"Wind", "F 52 5 1 0\n", "F 52"},
                      // The suspended sediment's weight in W, in a project with
                      // a sediment size (G 1).
                      WarningCase{"SedimentBuoyancy", "F 18 1\n", "F 18"},
                      WarningCase{"WindAndSurfaceSlope", "F 52 5 1 0\nF 135 1\n", "F 52, F 135"},
                      WarningCase{"SecondOrderEpsilon", "K 6 0 0 0 0 0 1\n", "K 6"},
                      // k and epsilon convected by U's second order, not by
                      // their own first order; V by U's scheme, not its own.
                      WarningCase{"SecondOrderVelocities", "K 6 1 1 1 0 0 0\n", "K 6"},
                      WarningCase{"SecondOrderOfVAlone", "K 6 0 1 0 0 0 0\n", "K 6"},
                      WarningCase{"LimitedSchemeOfV", "K 6 0 12 0 0 0 0\n", "K 6"}),
    [](const auto& i) { return std::string(i.param.name); });

class FastDriverWarningCalls : public WaterSolveCase {};

// The sediment steps of a run call the driver again: the line stays one.
TEST_F(FastDriverWarningCalls, AreOneLinePerRun) {
    Start("F 170 1\nK 1 1\nF 52 5 1 0\n");
    for (int call = 0; call < 2; ++call) ASSERT_FALSE(CallEngine(watersolve_fast).ended);
    EXPECT_EQ(CountStartingWith(SplitLines(ReadHere("boogie")), kWarningStart), 1) << ReadHere("boogie");
}

}  // namespace
