// The watch for a steady flow that stopped changing: which sequences of
// residuals count as repeating, when the count reaches its end, and the
// advice that goes with the column where the flow is stuck.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "drivers/convergence.h"
#include "drivers/stall_watch.h"
#include "state/globals.h"

namespace {

constexpr IterationResiduals kA = {3.2e-4, 3.1e-4, 1.2e-4, 1.4e-3, 2.6e-2, 6.8e-1};
constexpr IterationResiduals kB = {8.2e-4, 6.4e-4, 3.5e-4, 3.2e-3, 6.8e-2, 1.7};

// kA with one equation (the pressure correction) off by `share` of its value.
IterationResiduals Off(double share) {
    IterationResiduals r = kA;
    r[3] *= 1.0 + share;
    return r;
}

struct StallRow {
    const char* name;
    std::function<IterationResiduals(int)> at;  // the residuals of iteration n (from 1)
    int iterations;                             // taken at most
    int stalledAt;                              // the iteration that ends the count, 0 for none
    int period;                                 // the watch's period there
};

void PrintTo(const StallRow& row, std::ostream* os) { *os << row.name; }

const StallRow kRows[] = {
    // The first iteration has none to repeat: the 300th repeat is iteration 301.
    {"PeriodOne", [](int) { return kA; }, 1000, 301, 1},
    // Two states in turn: iteration 3 is the first to repeat (iteration 1).
    {"PeriodTwo", [](int n) { return n % 2 ? kA : kB; }, 1000, 302, 2},
    // Within the relative 1e-6 each iteration counts as the same.
    {"DriftBelowTheTolerance", [](int n) { return Off(n % 2 ? 0.0 : 9e-7); }, 1000, 301, 1},
    // Falling by two parts in a million an iteration, slower than any
    // useful run: never the same residuals, however long.
    {"SlowlyFalling",
     [](int n) {
         IterationResiduals r = kA;
         for (double& x : r) x *= std::pow(1.0 - 2e-6, n);
         return r;
     },
     5000, 0, 0},
    // A surface update at iteration 201 changes one equation's residual: the
    // count starts again, and iteration 202 repeats 200 (two before).
    {"ChangeResetsTheCount", [](int n) { return n == 201 ? Off(1e-3) : kA; }, 1000, 501, 2},
    // Updates every 100 iterations that change the residuals never let the
    // count reach its end.
    {"UpdatesKeepChangingThem", [](int n) { return Off(1e-3 * (n / 100)); }, 3000, 0, 0},
    // A residual of exactly 0 repeats 0.
    {"ExactZero",
     [](int) {
         IterationResiduals r = kA;
         r[0] = r[2] = 0.0;
         return r;
     },
     1000, 301, 1},
    // 0 against the smallest residual is no repeat.
    {"ZeroAgainstTiny",
     [](int n) {
         IterationResiduals r = kA;
         r[1] = n % 3 == 0 ? 0.0 : n % 3 == 1 ? 1e-300 : 2e-300;
         return r;
     },
     1000, 0, 0},
    // A residual that is not a number repeats nothing (such a run diverges).
    {"NotANumber",
     [](int) {
         IterationResiduals r = kA;
         r[5] = std::numeric_limits<double>::quiet_NaN();
         return r;
     },
     1000, 0, 0},
};

class StallWatchTable : public ::testing::TestWithParam<StallRow> {};

TEST_P(StallWatchTable, EndsAtThe300thRepeatingIteration) {
    const StallRow& row = GetParam();
    StallWatch watch;
    int stalledAt = 0;
    for (int n = 1; n <= row.iterations && stalledAt == 0; ++n) {
        if (watch.add(row.at(n))) stalledAt = n;
    }
    EXPECT_EQ(stalledAt, row.stalledAt);
    if (row.stalledAt != 0) {
        EXPECT_EQ(watch.repeats(), StallWatch::kStalledIterations);
        EXPECT_EQ(watch.period(), row.period);
    }
    // Forgotten, it needs a whole count again.
    watch.reset();
    EXPECT_FALSE(watch.add(kA));
    EXPECT_EQ(watch.repeats(), 0);
}

struct RowName {
    template <class Info>
    std::string operator()(const Info& i) const { return i.param.name; }
};

INSTANTIATE_TEST_SUITE_P(Sequences, StallWatchTable, ::testing::ValuesIn(kRows), RowName());

TEST(SameResidual, RelativeToTheLargerOfTheTwo) {
    EXPECT_TRUE(SameResidual(0.0, 0.0));
    EXPECT_TRUE(SameResidual(1.0, 1.0 + 9e-7));
    EXPECT_FALSE(SameResidual(1.0, 1.0 + 2e-6));
    EXPECT_TRUE(SameResidual(1e-12, 1e-12 * (1.0 - 9e-7)));
    EXPECT_FALSE(SameResidual(0.0, 1e-300));
    EXPECT_FALSE(SameResidual(std::nan(""), std::nan("")));
}

// Without the near-bed law the advice is the manual's two lines; with them,
// F 94 with twice the single-layer depth given, rounded up to a round depth
// (beyond them, to the next decimetre), and half of it dry.
TEST(StalledColumnAdvice, AdvisesTheRouteThenTwiceTheSingleLayerDepth) {
    NearBedOption = 0;
    EXPECT_EQ(StalledColumnAdvice(),
              "Shallow margins like this one converge with the near-bed law and a dry depth: give F 92 1 and "
              "F 94 0.03 0.05 (docs/own-river.md, shallow margins)");
    NearBedOption = 1;
    const struct {
        double single;
        const char* advised;
    } rows[] = {
        {0.001, "(F 94 0.005 0.010)"}, {0.005, "(F 94 0.005 0.010)"}, {0.03, "(F 94 0.050 0.100)"},
        {0.05, "(F 94 0.050 0.100)"},  {0.1, "(F 94 0.100 0.200)"},   {0.2, "(F 94 0.250 0.500)"},
        {0.3, "(F 94 0.300 0.600)"},
    };
    for (const auto& row : rows) {
        SingleCellDepth = row.single;
        const std::string advice = StalledColumnAdvice();
        EXPECT_NE(advice.find(row.advised), std::string::npos) << row.single << ": " << advice;
        EXPECT_EQ(advice.rfind("Shallow margins like this one converge when their thinnest columns get one cell "
                               "layer or fall dry: give F 94 a larger dry and single-layer depth",
                               0),
                  0u)
            << advice;
    }
}

}  // namespace

namespace {

// k or epsilon swinging every second iteration under a relaxation above a
// half gets K 3 with 0.5 for both, once the near-bed law is on; anything
// else the column advice.
TEST(StalledRunAdvice, SwingingTurbulenceGetsHalfItsRelaxation) {
    NearBedOption = 1;
    SingleCellDepth = 0.05;
    const double given[] = {0.0, 0.8, 0.8, 0.8, 0.3, 0.7, 0.7};
    for (int e = 1; e <= 6; ++e) RelaxationFactors[e] = given[e];
    const std::string swing = "k and epsilon swing between two states there: relaxed by more than a half, each "
                              "overshoots the other in a cell whose neighbours give it little. Give them 0.5 in K 3 "
                              "(K 3 0.8 0.8 0.8 0.3 0.5 0.5; docs/own-river.md, shallow margins)";
    const struct {
        int equation, period;
        double relaxK, relaxEps;
        bool swings;
    } rows[] = {
        {6, 2, 0.7, 0.7, true},  {5, 2, 0.7, 0.7, true},  {6, 2, 0.5, 0.7, true},  {6, 2, 0.5, 0.5, false},
        {6, 1, 0.7, 0.7, false}, {1, 2, 0.7, 0.7, false}, {4, 2, 0.7, 0.7, false},
    };
    NearBedOption = 0;
    EXPECT_EQ(StalledRunAdvice(6, 2), StalledColumnAdvice()) << "the near-bed law comes first";
    NearBedOption = 1;
    for (const auto& row : rows) {
        RelaxationFactors[5] = row.relaxK;
        RelaxationFactors[6] = row.relaxEps;
        const std::string advice = StalledRunAdvice(row.equation, row.period);
        if (row.swings) {
            EXPECT_EQ(advice, swing) << row.equation << " " << row.period;
        } else {
            EXPECT_EQ(advice, StalledColumnAdvice()) << row.equation << " " << row.period;
        }
    }
}

}  // namespace
