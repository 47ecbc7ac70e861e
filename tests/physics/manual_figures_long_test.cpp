// Every figure the manual quotes from a run, the long ones included, run in
// the release build to put a page or the table's commit right after a change:
//   RIVAX_LONG_PHYSICS=1 build/release/tests/rivax_physics_tests --gtest_filter='ManualFiguresLong.*'
// The quick ones run in every test run (tests/app/manual_figures_test.cpp).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "tests/support/manual_figures.h"

namespace {

// The rows whose run `part` takes, each checked. The study of three grain
// sizes (40 s in the release build) runs apart from the rest (20 s), so that
// neither nears the suite's limit on a loaded machine.
void CheckRows(const std::function<bool(const std::string&)>& part) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "runs of minutes under the sanitizers: run it in the release build";
#endif
    if (std::getenv("RIVAX_LONG_PHYSICS") == nullptr) GTEST_SKIP() << "set RIVAX_LONG_PHYSICS to run";
    const FigureTable table = ReadFigureTable(FigureTablePath());
    ASSERT_TRUE(table.faults.empty()) << table.faults.front();
    FigureRuns runs(table);
    const auto start = std::chrono::steady_clock::now();
    int checked = 0;
    for (const ManualFigure& f : table.figures) {
        if (!part(f.run)) continue;
        EXPECT_EQ(runs.Check(f), "");
        ++checked;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d figures of the manual checked in %.1f s\n", checked, seconds);
    EXPECT_GT(checked, 0);
}

bool OfThreeSizes(const std::string& run) { return run.rfind("sizes-", 0) == 0; }

TEST(ManualFiguresLong, RunsOfThreeGrainSizesGiveThePrintedDigits) { CheckRows(OfThreeSizes); }

TEST(ManualFiguresLong, EveryOtherRunGivesThePrintedDigits) {
    CheckRows([](const std::string& run) { return !OfThreeSizes(run); });
}

}  // namespace
