// Every figure the manual quotes from a run, the long ones included, run in
// the release build to put a page or the table's commit right after a change:
//   RIVAX_LONG_PHYSICS=1 build/release/tests/rivax_physics_tests --gtest_filter='ManualFiguresLong.*'
// The quick ones run in every test run (tests/app/manual_figures_test.cpp).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "tests/support/manual_figures.h"

namespace {

TEST(ManualFiguresLong, EveryRunGivesThePrintedDigits) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "runs of minutes under the sanitizers: run it in the release build";
#endif
    if (std::getenv("RIVAX_LONG_PHYSICS") == nullptr) GTEST_SKIP() << "set RIVAX_LONG_PHYSICS to run";
    const FigureTable table = ReadFigureTable(FigureTablePath());
    ASSERT_TRUE(table.faults.empty()) << table.faults.front();
    FigureRuns runs(table);
    const auto start = std::chrono::steady_clock::now();
    for (const ManualFigure& f : table.figures) EXPECT_EQ(runs.Check(f), "");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%zu figures of the manual checked in %.1f s\n", table.figures.size(), seconds);
}

}  // namespace
