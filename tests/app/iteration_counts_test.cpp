// The iteration numbers a user reads in `boogie` and `result` and gives in
// `control` must agree with each other: F 218 dumps its cell in the iteration
// after its value, and the `iter` of an unsteady run's `result` is the step
// that would come next, one above the last residual line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/grid/unstruc_case.h"
#include "tests/support/project_dir.h"
#include "tools/channel_project.h"

namespace {

// The grid-test channel (36 cells) with the letters and data sets given.
void WriteChannel(const ProjectDir& dir, const std::string& letters, const std::string& dataSets) {
    ChannelSpec spec = GridTestChannel(3);
    spec.letters = letters;
    const ChannelProject p = MakeChannelProject(spec);
    dir.write("control", p.control + dataSets);
    dir.write("unstruc", p.unstruc);
}

// The index of the first line that starts with `prefix` at or after `from`
// (before it with `backwards`), or -1.
int FindLine(const std::vector<std::string>& lines, const std::string& prefix, int from, bool backwards = false) {
    for (int n = from; n >= 0 && n < static_cast<int>(lines.size()); n += backwards ? -1 : 1) {
        if (lines[static_cast<size_t>(n)].rfind(prefix, 0) == 0) return n;
    }
    return -1;
}

class BugtrapIteration : public ::testing::TestWithParam<int> {};

TEST_P(BugtrapIteration, DumpsTheIterationAfterTheValue) {
    const int value = GetParam();
    ProjectDir dir;
    WriteChannel(dir, "UW", "K 1 " + std::to_string(value + 2) + "\nF 218 " + std::to_string(value) + " 5\n");
    dir.run();
    const std::vector<std::string> log = dir.boogieLines();
    const std::string dumped = "Bugtrap, values for Iter = " + std::to_string(value + 1) + ", cellno = 5, ";
    const int first = FindLine(log, "Bugtrap, values for Iter = ", 0);
    ASSERT_GE(first, 0) << JoinLines(log);
    EXPECT_EQ(log[static_cast<size_t>(first)].rfind(dumped, 0), 0u) << log[static_cast<size_t>(first)];
    // The dumps stand between the residual lines of the iterations before and
    // at the one they show, one per equation.
    const int before = FindLine(log, "Iter: ", first, true), after = FindLine(log, "Iter: ", first);
    ASSERT_GE(before, 0);
    ASSERT_GE(after, 0);
    EXPECT_EQ(log[static_cast<size_t>(before)].rfind("Iter: " + std::to_string(value) + ",", 0), 0u);
    EXPECT_EQ(log[static_cast<size_t>(after)].rfind("Iter: " + std::to_string(value + 1) + ",", 0), 0u);
    int dumps = 0;
    for (const std::string& line : log) dumps += line.rfind("Bugtrap, values for Iter = ", 0) == 0;
    EXPECT_EQ(dumps, 6);
}

INSTANTIATE_TEST_SUITE_P(Values, BugtrapIteration, ::testing::Values(1, 3));

TEST(IterationCounts, UnsteadyResultHoldsTheNextStep) {
    ProjectDir dir;
    WriteChannel(dir, "US", "F 37 1\nF 33 10 1\nS 1 0.001 0.1\nN 0 1 1\nK 1 3\nF 329 1\n");
    const EngineRun r = dir.run();
    ASSERT_EQ(r.status, 1) << JoinLines(r.boogie);
    const std::vector<std::string> result = SplitLines(dir.read("result"));
    ASSERT_GE(result.size(), 2u);
    EXPECT_EQ(result[0], " 30.000000 seconds");
    EXPECT_EQ(result[1], "Results, iter = 4");
    const int last = FindLine(r.boogie, "Iter: ", static_cast<int>(r.boogie.size()) - 1, true);
    ASSERT_GE(last, 0);
    EXPECT_EQ(r.boogie[static_cast<size_t>(last)].rfind("Iter: 3,", 0), 0u) << r.boogie[static_cast<size_t>(last)];
}

}  // namespace
