// Locating a time among the rows of a series.
#include <gtest/gtest.h>

#include <vector>

#include "state/globals.h"
#include "state/time_series.h"
#include "tests/support/project_dir.h"

namespace {

// One row of the table; with row r holding 10 * (r + 1), rows 0, 1 and 2 hold 10, 20 and 30.
struct SeriesCase {
    const char* name;
    std::vector<double> times;
    double t;
    double expected;  // the series' value at t when row r holds 10 * (r + 1)
};

void PrintTo(const SeriesCase& c, std::ostream* os) { *os << c.name; }

class SeriesTable : public ::testing::TestWithParam<SeriesCase> {};

// Beyond the bracket and weight bounds, the value goes through p->of; for times {10, 20, 30} and t
// = 22.5 the point lies a quarter into 20..30, so 20 + 0.25 * 10 = 22.5, and times outside the
// rows give the end value, 10 or 30.
TEST_P(SeriesTable, ValueAtTime) {
    const SeriesCase& c = GetParam();
    auto p = LocateInSeries(c.times.data(), static_cast<int>(c.times.size()), c.t);
    ASSERT_TRUE(p.has_value());
    EXPECT_GE(p->lower, 0);
    EXPECT_LT(p->upper, static_cast<int>(c.times.size()));
    EXPECT_GE(p->lowerWeight, 0.0);
    EXPECT_LE(p->lowerWeight, 1.0);
    EXPECT_NEAR(p->of([](int r) { return 10.0 * (r + 1); }), c.expected, 1e-12);
}

const SeriesCase kSeriesCases[] = {
    {"OneRowAnyTime", {5.0}, 100.0, 10.0},
    {"OneRowBeforeIt", {5.0}, -3.0, 10.0},
    {"BeforeTheFirstRow", {10.0, 20.0, 30.0}, 0.0, 10.0},
    {"AtTheFirstRow", {10.0, 20.0, 30.0}, 10.0, 10.0},
    {"HalfwayInTheFirstInterval", {10.0, 20.0, 30.0}, 15.0, 15.0},
    {"AtAnInnerRow", {10.0, 20.0, 30.0}, 20.0, 20.0},
    {"QuarterIntoTheLastInterval", {10.0, 20.0, 30.0}, 22.5, 22.5},
    {"AtTheLastRow", {10.0, 20.0, 30.0}, 30.0, 30.0},
    {"AfterTheLastRow", {10.0, 20.0, 30.0}, 1e9, 30.0},
    {"TwoRowsAtOneTime", {10.0, 10.0}, 10.0, 20.0},
    {"TwoRowsAtOneTimeBefore", {10.0, 10.0}, 5.0, 10.0},
};

INSTANTIATE_TEST_SUITE_P(Rows, SeriesTable, ::testing::ValuesIn(kSeriesCases),
                         EngineCaseName());

// Zero rows, or a null pointer to the times, give no result.
TEST(Series, NoRowsNoSeries) {
    const double times[] = {1.0};
    EXPECT_FALSE(LocateInSeries(times, 0, 1.0).has_value());
    EXPECT_FALSE(LocateInSeries(nullptr, 3, 1.0).has_value());
}

TEST(Series, TimeiRowsInASteadyRunGiveNoSeries) {
    ResetGlobals();
    NoTimeiSteps = 3;
    EXPECT_FALSE(LocateInTimei(1.0).has_value());
}

// Only the first NoTimeiSteps rows count: 500 lies past row 1's time of 100, so the bracket ends
// at row 1 with no weight on the lower row.
TEST(Series, TimeiRowsAreTheRowsRead) {
    ResetGlobals();
    ASSERT_TRUE(TimeiTime.allocate(5));
    TimeiTime[0] = 0.0;
    TimeiTime[1] = 100.0;
    TimeiTime[2] = 50.0;  // beyond the rows read: never looked at
    NoTimeiSteps = 2;
    auto p = LocateInTimei(500.0);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->upper, 1);
    EXPECT_EQ(p->lowerWeight, 0.0);
    // Reset again so that later tests do not start with the rows allocated here.
    ResetGlobals();
}

}  // namespace
