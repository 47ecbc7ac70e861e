// A steady flow that runs all its K 1 outer iterations without converging
// is no normal end, whichever driver computes it: the run says so in
// `boogie` and on standard output and ends with its own status. An unsteady
// run that reaches its step count ends normally, and like a settled
// depth-averaged or hydrostatic run leaves its last state in its results.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "state/globals.h"
#include "tests/support/grid_engine.h"
#include "tests/support/project_dir.h"
#include "tests/support/small_channel.h"
#include "tools/channel_project.h"

namespace {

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
    // The residual named is one that the log's lines of the last iteration
    // show: the depth-averaged drivers print their last pass, and the
    // hydrostatic driver the 3D k and epsilon that count with it.
    const std::string named = line.substr(c.line.size(), line.find(" of equation ") - c.line.size());
    const int last = c.line == kNotConvergedAfterOne ? 1 : 2;
    const std::string head = "Iter: " + std::to_string(last) + ",";
    bool shown = false;
    for (const std::string& l : r.boogie) {
        if (l.rfind(head, 0) == 0 && l.find(" " + named) != std::string::npos) shown = true;
    }
    EXPECT_TRUE(shown) << "no line " << head << " shows " << named << "\n" << log;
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
    // A steady flow stands at time 0, past an end time below it: F 335 ends
    // runs in time, and this one runs its K 1 iterations.
    {"SteadyRunPastItsEndTime", "F 335 -0.0005\nK 1 2\n", kNotConvergedStatus, kNotConverged},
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

// Outer iterations without inner ones (F 33's second value 0) compute
// nothing, whichever driver runs them: the depth-averaged driver said
// "Solution converged" and ended 1. (The hydrostatic driver's 3D field then
// carries no water and ends -1 on its continuity.)
class IterationsWithoutPasses : public ::testing::TestWithParam<const char*> {};

TEST_P(IterationsWithoutPasses, SayThatNoResidualWasComputed) {
    ProjectDir dir;
    ASSERT_TRUE(WriteChannelProject(dir.path(), SmallChannel(std::string("F 33 1e-20 0\nK 1 2\n") + GetParam())));
    const EngineRun r = dir.run();
    EXPECT_EQ(r.status, kNotConvergedStatus) << JoinLines(r.boogie);
    EXPECT_TRUE(HasLine(r.boogie, "Solution not converged after 2 iterations (K 1): no residual was computed"))
        << JoinLines(r.boogie);
    EXPECT_FALSE(HasLine(r.boogie, "Solution converged")) << JoinLines(r.boogie);
}

INSTANTIATE_TEST_SUITE_P(Drivers, IterationsWithoutPasses,
                         ::testing::Values("", "F 170 1\n", "F 68 3\n"), [](const auto& row) {
                             const std::string c = row.param;
                             if (c.empty()) return std::string("Default");
                             return std::string(c == "F 170 1\n" ? "Fast" : "DepthAveraged");
                         });

// A steady restart from a state that stands past F 335 (here the state a
// run out of iterations kept, at 100 s) iterates as any steady run does: its
// clock does not move, and an end time would stop it after one iteration
// with a count of iterations it never made.
TEST(IterationLimitSteadyRestart, StatePastTheEndTimeIterates) {
    ProjectDir dir;
    ASSERT_TRUE(WriteChannelProject(dir.path(), SmallChannel("K 1 3\n")));
    ASSERT_EQ(dir.run().status, kNotConvergedStatus);
    std::string result = dir.read("result.notconverged");
    const size_t unit = result.find(" seconds\n");
    const size_t number = result.rfind(' ', unit - 1);
    ASSERT_TRUE(unit != std::string::npos && number != std::string::npos) << result.substr(0, 200);
    result.replace(number + 1, unit - number - 1, "100.000000");
    dir.write("result", result);
    dir.write("bedres", dir.read("bedres.notconverged"));

    ChannelSpec spec = SmallChannel("F 335 10\nK 1 4\n");
    spec.letters = "URW";
    ASSERT_TRUE(WriteChannelProject(dir.path(), spec));
    const EngineRun r = dir.run();
    EXPECT_EQ(r.status, kNotConvergedStatus) << JoinLines(r.boogie);
    bool fourth = false;
    for (const std::string& l : r.boogie) fourth = fourth || l.rfind("Iter: 4,", 0) == 0;
    EXPECT_TRUE(fourth) << JoinLines(r.boogie);
    EXPECT_NE(r.out.find("Solution not converged after 4 iterations (K 1): largest residual "), std::string::npos)
        << r.out;
}

// ---- Normal ends and their results ---------------------------------------------------

struct EndCase {
    const char* name;
    const char* control;
    bool depthAveraged;  // the grid ends with the depth-averaged block
    int iterations = 0;  // K 1 of a depth-averaged run
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class NormalEnd : public ::testing::TestWithParam<EndCase> {};

// The mass flux through the east faces of the 3D cells whose centres lie
// nearest to x, kg/s.
double SectionFlux(double x, int last3D) {
    double nearest = HUGE_VAL;
    for (int c = 1; c <= last3D; ++c) nearest = std::fmin(nearest, std::fabs(Cxcenter[c] - x));
    double flux = 0.0;
    for (int c = 1; c <= last3D; ++c) {
        if (std::fabs(Cxcenter[c] - x) <= nearest + 1e-6) flux += Fflux[Csurfe[c]];
    }
    return flux;
}

TEST_P(NormalEnd, WritesTheResultsOfItsLastState) {
    const EndCase& c = GetParam();
    ProjectDir dir;
    // The cells read from the grid file (version 3), as they stand.
    ChannelSpec spec = SmallChannel("F 329 1 1 0 0 0 1 1\n" + std::string(c.control));
    spec.version = 3;
    ASSERT_TRUE(WriteChannelProject(dir.path(), spec));
    ASSERT_EQ(dir.runInProcess(), 1) << dir.read("boogie");
    for (const char* name : {"result", "bedres.t", "ParaView3U.vtk", "pav2_00000.vtk"}) {
        EXPECT_TRUE(dir.exists(name)) << name << "\n" << dir.read("boogie");
    }
    // The file holds the state the run ended on: its time and iteration.
    const std::string result = dir.read("result");
    char head[200];
    std::snprintf(head, sizeof head, " %lf seconds\nResults, iter = %d\n", stime, Iter);
    EXPECT_NE(result.find(head), std::string::npos) << result.substr(0, 200);

    if (!c.depthAveraged) return;
    // A settled flow ends as a converged one, on the last iteration K 1 gives.
    EXPECT_EQ(Iter, c.iterations);
    EXPECT_NE(dir.read("boogie").find("\nSolution converged\n"), std::string::npos) << dir.read("boogie");
    // The block is built behind the cells read, and the 3D faces carry the
    // settled flow the file describes.
    ASSERT_EQ(BlockTable[NoBlocks].depthAveraged, 1);
    const int last3D = BlockTable[NoBlocks].firstCell - 1;
    EXPECT_NEAR(SectionFlux(4.5, last3D), 1000.0 * kSmallChannelDischarge, 0.01 * 1000.0 * kSmallChannelDischarge);
}

const EndCase kEndCases[] = {
    {"UnsteadyStepCount", "F 33 1 20\nK 1 6\n", false},
    {"UnsteadyEndTime", "F 17 1\nF 335 10\nK 1 100\n", false},
    {"DepthAveraged", "F 68 3\nK 1 30\n", true, 30},
    // Time steps that seek the steady state (F 221 1) end settled as a steady
    // run does: they ended -76, "... the free surface has not settled", under
    // a rigid lid.
    {"DepthAveragedTimeStepsToSteadyState", "F 68 3\nF 33 1.5 1\nF 221 1\nK 1 60\n", true, 60},
    {"Hydrostatic", "F 68 1\nK 1 200\n", true, 200},
};

INSTANTIATE_TEST_SUITE_P(Rows, NormalEnd, ::testing::ValuesIn(kEndCases),
                         [](const auto& row) { return std::string(row.param.name); });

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

// ---- The converged line ---------------------------------------------------------------

// The log shows the residuals of the first nine iterations, every tenth to
// 99 and then every F 53-th (100): a flow that converges between them must
// still name the iteration it converged at, the one its `result` holds,
// with the residuals that count it converged, in the last residual line
// before "Solution converged", whichever driver computes it.
class ConvergedLine : public ::testing::TestWithParam<const char*> {};

TEST_P(ConvergedLine, NamesTheIterationOfTheResult) {
    ProjectDir dir;
    ASSERT_TRUE(WriteChannelProject(dir.path(), ConvergingChannel("UW", GetParam())));
    const EngineRun r = dir.run();
    ASSERT_EQ(r.status, 1) << JoinLines(r.boogie);
    const int converged = LineIndex(r.boogie, "Solution converged");
    ASSERT_GT(converged, 0) << JoinLines(r.boogie);
    const std::vector<std::string> result = SplitLines(dir.read("result"));
    ASSERT_GE(result.size(), 2u);
    ASSERT_EQ(result[1].rfind("Results, iter = ", 0), 0u) << result[1];
    const int iteration = std::stoi(result[1].substr(16));
    // An iteration whose residual line the log shows anyway proves nothing.
    ASSERT_TRUE(iteration > 9 && iteration % 10 != 0) << "converged at " << iteration;
    // The last residual line before it (the fast driver follows each with
    // its continuity line).
    int last = converged - 1;
    while (last > 0 && r.boogie[static_cast<size_t>(last)].rfind("Iter: ", 0) != 0) --last;
    EXPECT_LE(converged - last, 2) << JoinLines(r.boogie);
    const std::string& line = r.boogie[static_cast<size_t>(last)];
    ASSERT_EQ(line.rfind("Iter: " + std::to_string(iteration) + ", Resid: ", 0), 0u) << JoinLines(r.boogie);
    std::istringstream residuals(line.substr(line.find("Resid:") + 6));
    int count = 0;
    for (double value = 0.0; residuals >> value; ++count) EXPECT_LT(value, 0.001) << line;
    EXPECT_EQ(count, 6) << line;
}

INSTANTIATE_TEST_SUITE_P(Drivers, ConvergedLine, ::testing::Values("", "F 170 1\n", "F 328 1\n"),
                         [](const auto& row) {
                             const std::string c = row.param;
                             return c.empty() ? std::string("Default") : c == "F 170 1\n" ? "Fast" : "BlockParallel";
                         });

// Time steps that stop at convergence (F 221 1) reach it under every driver
// that stops there: the fast driver ran on to K 1 with residuals of 1e-15
// and ended as not converged, "... but the free surface has not settled",
// on a channel without one.
class TimeStepsToSteadyState : public ::testing::TestWithParam<const char*> {};

TEST_P(TimeStepsToSteadyState, EndConverged) {
    ProjectDir dir;
    ASSERT_TRUE(WriteChannelProject(dir.path(), ConvergingChannel("UW", std::string("F 33 1.5 1\nF 221 1\n") +
                                                                              GetParam())));
    const EngineRun r = dir.run();
    EXPECT_EQ(r.status, 1) << JoinLines(r.boogie);
    EXPECT_GT(LineIndex(r.boogie, "Solution converged"), 0) << JoinLines(r.boogie);
    EXPECT_EQ(JoinLines(r.boogie).find("not converged"), std::string::npos) << JoinLines(r.boogie);
}

INSTANTIATE_TEST_SUITE_P(Drivers, TimeStepsToSteadyState, ::testing::Values("", "F 170 1\n", "F 328 1\n"),
                         [](const auto& row) {
                             const std::string c = row.param;
                             return c.empty() ? std::string("Default") : c == "F 170 1\n" ? "Fast" : "BlockParallel";
                         });

// A partition (F 308) runs all its K 1 iterations and ends with its results
// at the state reached, under every driver: the fast, depth-averaged and
// hydrostatic drivers wrote none, and ended 1 with the warning that F 329
// asks for no file.
class PartitionAtItsLimit : public ::testing::TestWithParam<const char*> {};

TEST_P(PartitionAtItsLimit, WritesItsResults) {
    ProjectDir dir;
    ChannelSpec spec = SmallChannel(std::string("F 308 1\nK 1 2\n") + GetParam());
    spec.version = 3;
    ASSERT_TRUE(WriteChannelProject(dir.path(), spec));
    dir.write("unstruc.mpi1", dir.read("unstruc"));
    const EngineRun r = dir.run();
    const std::string log = JoinLines(r.boogie);
    EXPECT_EQ(r.status, 1) << log;
    EXPECT_EQ(log.find("no file is written"), std::string::npos) << log;
    ASSERT_TRUE(dir.exists("result.mpi1")) << log;
    const std::vector<std::string> result = SplitLines(dir.read("result.mpi1"));
    ASSERT_GE(result.size(), 2u);
    EXPECT_EQ(result[1], "Results, iter = 2");
}

INSTANTIATE_TEST_SUITE_P(Drivers, PartitionAtItsLimit,
                         ::testing::Values("", "F 170 1\n", "F 328 1\n", "F 68 3\n", "F 68 1\n"),
                         [](const auto& row) {
                             const std::string c = row.param;
                             if (c.empty()) return std::string("Default");
                             if (c == "F 170 1\n") return std::string("Fast");
                             if (c == "F 328 1\n") return std::string("BlockParallel");
                             return std::string(c == "F 68 3\n" ? "DepthAveraged" : "Hydrostatic");
                         });

// Under a layer block the default and fast drivers leave k and epsilon
// unsolved: a settled flow converges under either, with their residuals 0.
// The fast driver counted the residuals of those unsolved equations, which
// nothing lowers, and ran every such project to K 1 (-76).
class LayerBlockTurbulence : public ::testing::TestWithParam<const char*> {};

TEST_P(LayerBlockTurbulence, UnsolvedFieldsHoldNoRunFromConverging) {
    ProjectDir dir;
    std::filesystem::copy(RIVAX_EXAMPLES "/channel", dir.path(), std::filesystem::copy_options::recursive);
    std::string control;
    for (const std::string& line : SplitLines(dir.read("control"))) {
        if (line.rfind("G 1 ", 0) == 0) {
            control += "G 1 42 22 12 1\n";
        } else if (line.rfind("K 1 ", 0) == 0) {
            control += "K 1 200\n";
        } else {
            control += line + "\n";
        }
    }
    dir.write("control", control + "F 236 2 0 0 0.8\n" + GetParam());
    const EngineRun r = dir.run();
    const std::string log = JoinLines(r.boogie);
    ASSERT_EQ(r.status, 1) << log;
    const int converged = LineIndex(r.boogie, "Solution converged");
    ASSERT_GT(converged, 0) << log;
    int last = converged - 1;
    while (last > 0 && r.boogie[static_cast<size_t>(last)].rfind("Iter: ", 0) != 0) --last;
    const std::string& line = r.boogie[static_cast<size_t>(last)];
    std::istringstream residuals(line.substr(line.find("Resid:") + 6));
    std::vector<double> values;
    for (double v = 0.0; residuals >> v;) values.push_back(v);
    ASSERT_EQ(values.size(), 6u) << log;
    EXPECT_EQ(values[4], 0.0) << log;
    EXPECT_EQ(values[5], 0.0) << log;
}

INSTANTIATE_TEST_SUITE_P(Drivers, LayerBlockTurbulence, ::testing::Values("", "F 170 1\n"),
                         [](const auto& row) { return std::string(*row.param ? "Fast" : "Default"); });

}  // namespace
