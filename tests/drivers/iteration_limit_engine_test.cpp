// A steady flow that runs all its K 1 outer iterations without converging
// is no normal end, whichever driver computes it: the run says so in
// `boogie` and on standard output and ends with its own status. An unsteady
// run that reaches its step count ends normally.
#include <gtest/gtest.h>

#include <string>

#include "base/fatal.h"
#include "tests/support/project_dir.h"
#include "tools/channel_project.h"

namespace {

// A small channel whose grid the engine generates (version 4), as the
// depth-averaged and grid-level drivers need it; far from converged after a
// few iterations.
ChannelSpec SmallChannel(const std::string& control) {
    ChannelSpec spec;
    spec.columnsAlong = 8;
    spec.columnsAcross = 3;
    spec.gridLinesZ = 7;
    spec.length = 8.0;
    spec.width = 1.5;
    spec.depth = 0.25;
    spec.bedLevel = 10.0;
    spec.version = 4;
    spec.discharge = 0.075;
    spec.letters = "UW";
    spec.extraControl = "F 16 0.01\nK 3 0.8 0.8 0.8 0.3 0.7 0.7\n" + control;
    return spec;
}

struct LimitCase {
    const char* name;
    std::string control;
    int status;
    std::string line;  // the log line (and status text) that says why, or "" for a normal end
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class IterationLimit : public ::testing::TestWithParam<LimitCase> {};

constexpr char kNotConverged[] = "Solution not converged after 2 iterations (K 1): largest residual ";
// The depth-averaged driver makes 20 passes of an outer iteration: after two
// its last pass has converged on this channel.
constexpr char kNotConvergedAfterOne[] = "Solution not converged after 1 iteration (K 1): largest residual ";

TEST_P(IterationLimit, EndsWithItsStatusAndSaysWhy) {
    const LimitCase& c = GetParam();
    ProjectDir dir;
    ASSERT_TRUE(WriteChannelProject(dir.path(), SmallChannel(c.control)));
    const EngineRun r = dir.run();
    const std::string log = dir.read("boogie");
    EXPECT_EQ(r.status, c.status) << log;
    if (c.line.empty()) {
        EXPECT_EQ(log.find("not converged"), std::string::npos) << log;
        return;
    }
    const size_t at = log.find(c.line);
    ASSERT_NE(at, std::string::npos) << log;
    const std::string line = log.substr(at, log.find('\n', at) - at);
    // The equation is named by its number and its name.
    EXPECT_NE(line.find(" of equation "), std::string::npos) << line;
    EXPECT_EQ(line.back(), ')') << line;
    EXPECT_NE(r.out.find(line + "\n"), std::string::npos) << "standard output:\n" << r.out;
}

const LimitCase kLimitCases[] = {
    {"DefaultDriver", "K 1 2\n", kNotConvergedStatus, kNotConverged},
    {"BlockParallelDriver", "F 328 1\nK 1 2\n", kNotConvergedStatus, kNotConverged},
    {"FastDriver", "F 170 1\nK 1 2\n", kNotConvergedStatus, kNotConverged},
    {"DepthAveragedDriver", "F 68 3\nK 1 1\n", kNotConvergedStatus, kNotConvergedAfterOne},
    {"HydrostaticDriver", "F 68 1\nK 1 2\n", kNotConvergedStatus, kNotConverged},
    // Each level's call converges; the finest level's last call does not.
    {"GridLevelDriver", "F 152 2\nK 1 2\n", kNotConvergedStatus, kNotConverged},
    {"MultigridPressureCorrection", "F 168 2\nK 5 0 0 0 10 0 0\nK 1 2\n", kNotConvergedStatus, kNotConverged},
    {"UnsteadyRunReachesItsStepCount", "F 17 1\nF 33 1 5\nK 1 2\n", 1, ""},
    // The grid levels converge in one outer iteration here.
    {"GridLevelDriverConverged", "F 152 2\nK 1 1\n", 1, ""},
};

INSTANTIATE_TEST_SUITE_P(Rows, IterationLimit, ::testing::ValuesIn(kLimitCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(IterationLimitWithoutIterations, SaysThatNoResidualWasComputed) {
    ProjectDir dir;
    ASSERT_TRUE(WriteChannelProject(dir.path(), SmallChannel("K 1 0\n")));
    const EngineRun r = dir.run();
    EXPECT_EQ(r.status, kNotConvergedStatus);
    EXPECT_TRUE(HasLine(r.boogie, "Solution not converged after 0 iterations (K 1): no residual was computed"))
        << JoinLines(r.boogie);
}

// A channel one column wide cannot be coarsened into three grid levels: the
// run names F 152 instead of a flow computation without cells.
TEST(GridLevelsOnANarrowGrid, NameF152) {
    ProjectDir dir;
    ChannelSpec spec = SmallChannel("F 152 3\nK 1 2\n");
    spec.columnsAcross = 1;
    spec.width = 0.5;
    ASSERT_TRUE(WriteChannelProject(dir.path(), spec));
    const EngineRun r = dir.run();
    const std::string log = dir.read("boogie");
    EXPECT_EQ(r.status, -1) << log;
    EXPECT_NE(log.find("Error for F 152 in control: grid level 3 of 3 has no cells; the grid is too narrow for so "
                       "many grid levels (give F 152 fewer)\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("the water flow computation has no active cells"), std::string::npos) << log;
}

}  // namespace
