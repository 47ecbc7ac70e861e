// Steps of the drivers over a depth-averaged block: the vertical fluxes of
// the hydrostatic driver and the failure of the simplified momentum step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "base/status.h"
#include "drivers/depth_averaged.h"
#include "state/globals.h"
#include "state/grid_data.h"
#include "state/timei_data.h"
#include "tests/drivers/water_solve_case.h"
#include "tests/flow/flow_case.h"
#include "tests/support/text_words.h"

namespace {

using DepthAveragedSteps = FlowCase;

// A column of three 0.1 m cells (bottom, middle, top) whose continuity
// defects are 0.5, -2 and 1 kg/s.
TEST_F(DepthAveragedSteps, ColumnFluxesCarryTheDefectsOfTheColumn) {
    struct Case {
        int option;
        bool bottomFaces;  // the fluxes land on the bottom faces of top and middle, else on the top faces of bottom and middle
        double upper, lower;
    };
    const Case cases[] = {
        {0, true, -1.0, 1.0},
        {1, false, 1.5, -0.5},
        {4, true, -1.0 - 0.5 / 3.0, 2.0 / 3.0},
    };
    for (const Case& k : cases) {
        const BoxGrid g = Box(1, 1, 3, {1.0, 1.0, 0.1});
        const int bottom = g.cell(0, 0, 0), middle = g.cell(0, 0, 1), top = g.cell(0, 0, 2);
        ASSERT_EQ(Ccellt[middle], top);
        for (int s = 1; s <= NoSurfaces; ++s) Fflux[s] = 0.0;
        Csource[top] = 1.0;
        Csource[middle] = -2.0;
        Csource[bottom] = 0.5;
        FirstCell = 1;
        LastCell = NoCells;
        ComputeColumnFluxes(k.option);
        if (k.bottomFaces) {
            EXPECT_NEAR(Fflux[Csurfb[top]], k.upper, 1e-12) << k.option;
            EXPECT_NEAR(Fflux[Csurfb[middle]], k.lower, 1e-12) << k.option;
        } else {
            EXPECT_NEAR(Fflux[Csurft[middle]], k.upper, 1e-12) << k.option;
            EXPECT_NEAR(Fflux[Csurft[bottom]], k.lower, 1e-12) << k.option;
        }
        // W from the faces of each cell, in m/s over the 1 m2 top face.
        EXPECT_NEAR(Cw[middle], 0.0005 * (Fflux[Csurft[middle]] + Fflux[Csurfb[middle]]), 1e-15);
    }
}

TEST_F(DepthAveragedSteps, ColumnOfOneCellIsLeftAlone) {
    const BoxGrid g = Box(1, 1, 1);
    const int c = g.cell(0, 0, 0);
    Fflux[Csurfb[c]] = 3.0;
    Cw[c] = 7.0;
    Csource[c] = 1.0;
    FirstCell = LastCell = c;
    for (int option = 0; option <= 4; ++option) ComputeColumnFluxes(option);
    EXPECT_EQ(Fflux[Csurfb[c]], 3.0);
    EXPECT_EQ(Cw[c], 7.0);
}

// Cells without neighbour coefficients or walls: the U diagonal is 0, the
// dump names the first cell and the step stops before solving.
TEST_F(DepthAveragedSteps, ZeroUDiagonalIsDumpedAndFailsTheFlow) {
    const BoxGrid g = Box(2, 1, 1);
    FirstCell = 1;
    LastCell = NoCells;
    FirstSurface = 1;
    LastSurface = NoSurfaces;
    for (int c = 1; c <= NoCells; ++c) {
        Cae[c] = Caw[c] = Can[c] = Cas[c] = Cat[c] = Cab[c] = 0.0;
        Cu[c] = 0.25;
    }
    for (int s = 1; s <= NoSurfaces; ++s) Fflagflow[s] = 0;
    ClearStopReason();
    const EngineCall call = CallEngine([] {
        SolveMomentumSimple(3);
        return 0;
    });
    ASSERT_FALSE(call.ended) << call.status << " " << StatusText << call.log;
    const std::string text = call.log;
    const char* lines[] = {"Error 4, Cap(1) = 0.000000e+00\n", "Velocities: 2.500000e-01", "Volume = ",
                           "Neighbour indexes: ", "\nBed level: ", "\nWater level: "};
    size_t at = 0;
    for (const char* line : lines) {
        const size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << text;
        at = found;
    }
    EXPECT_EQ(FlowFailedFlag, 1);
    EXPECT_EQ(std::string(StatusText), "Error, Cap(1) = 0.000000e+00\n");
    // The dump ends on a line end, and the run's failing end names its first line.
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(StopReason(), "Error 4, Cap(1) = 0.000000e+00");
    EXPECT_EQ(Cu[g.cell(1, 0, 0)], 0.25);
}

// A grid of one block has no 3D columns: mode 2 pairs none, clears none and
// sums none, so the cells keep their own terms and solve as in mode 3.
TEST_F(DepthAveragedSteps, ModeTwoOnOneBlockMakesNoColumnSums) {
    Box(2, 1, 2);
    NoBlocks = 1;
    BlockTable[1].depthAveraged = 1;
    BlockTable[1].overlapLevel = 0;
    BlockTable[1].firstCell = 1;
    BlockTable[1].lastCell = NoCells;
    ASSERT_TRUE(PairDepthAveragedColumns());
    EXPECT_TRUE(ColumnPairs.empty());
    FirstCell = 1;
    LastCell = NoCells;
    FirstSurface = 1;
    LastSurface = NoSurfaces;
    for (int eq = 1; eq <= 6; ++eq) ResidualScale[eq] = 1.0;
    std::vector<double> solved[2];
    for (int mode : {3, 2}) {
        for (int c = 1; c <= NoCells; ++c) {
            Cae[c] = Caw[c] = Can[c] = Cas[c] = Cat[c] = Cab[c] = 1.0 + 0.1 * c;
            Cu[c] = 0.1 * c;
            Cv[c] = 0.05 * c;
            Pres[c] = 10.0 - c;
        }
        const EngineCall call = CallEngine([mode] {
            SolveMomentumSimple(mode);
            return 0;
        });
        ASSERT_FALSE(call.ended) << call.log;
        ASSERT_EQ(FlowFailedFlag, 0) << call.log;
        for (int c = 1; c <= NoCells; ++c) {
            solved[mode - 2].push_back(Cu[c]);
            solved[mode - 2].push_back(Cv[c]);
            solved[mode - 2].push_back(CinvAp[c]);
            EXPECT_GT(Cap[c], 0.0) << mode << " " << c;
        }
    }
    EXPECT_EQ(solved[0], solved[1]);
}

// The `timei` wind of the simplified momentum step is the default driver's:
// the first row before the first time, never a negative speed (the drag of
// F 73 2 takes its square root). Each series must solve U and V as the
// constant wind of F 52 that it stands for.
TEST_F(DepthAveragedSteps, TimeiWindIsTheDefaultDriversWind) {
    struct Case {
        const char* name;
        std::vector<std::vector<double>> series;  // time, speed, x part, y part
        double time;
        double speed, x, y;  // the constant wind it must match (speed 0: none)
    };
    const Case cases[] = {
        {"between the rows", {{100, 2, 1, 0}, {200, 10, 0, 1}}, 150.0, 6.0, 0.5, 0.5},
        {"before the first time", {{100, 2, 1, 0}, {200, 10, 1, 0}}, 0.0, 2.0, 1.0, 0.0},
        {"a negative speed", {{100, -3, 1, 0}, {200, 10, 1, 0}}, 100.0, 0.0, 0.0, 0.0},
    };
    const BoxGrid g = Box(2, 1, 2);
    (void)g;
    FirstCell = 1;
    LastCell = NoCells;
    FirstSurface = 1;
    LastSurface = NoSurfaces;
    for (int eq = 1; eq <= 6; ++eq) ResidualScale[eq] = 1.0;
    WindDragFormula = 2;
    auto solve = [] {
        for (int c = 1; c <= NoCells; ++c) {
            Cae[c] = Caw[c] = Can[c] = Cas[c] = Cat[c] = Cab[c] = 1.0 + 0.1 * c;
            Cu[c] = 0.1 * c;
            Cv[c] = 0.05 * c;
            Pres[c] = 10.0 - c;
        }
        const EngineCall call = CallEngine([] {
            SolveMomentumSimple(3);
            return 0;
        });
        EXPECT_FALSE(call.ended) << call.log;
        std::vector<double> uv;
        for (int c = 1; c <= NoCells; ++c) {
            uv.push_back(Cu[c]);
            uv.push_back(Cv[c]);
        }
        return uv;
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        NoTimeiSteps = 0;
        TimeiTime.release();
        TimeiWind.release();
        WindSpeed[0] = k.speed;
        WindSpeed[1] = k.x;
        WindSpeed[2] = k.y;
        const std::vector<double> constant = solve();

        NoTimeiSteps = static_cast<int>(k.series.size());
        ASSERT_TRUE(TimeiTime.allocate(k.series.size() + 1));
        ASSERT_TRUE(TimeiWind.allocate(k.series.size() + 1, 3));
        for (size_t r = 0; r < k.series.size(); ++r) {
            TimeiTime[r] = k.series[r][0];
            for (int v = 0; v < 3; ++v) TimeiWind[r][v] = k.series[r][1 + v];
        }
        WindSpeed[0] = 1.0;  // F 52 switches the wind on; the series gives it
        stime = k.time;
        const std::vector<double> series = solve();
        ASSERT_EQ(series.size(), constant.size());
        for (size_t n = 0; n < series.size(); ++n) {
            ASSERT_TRUE(std::isfinite(series[n])) << n;
            EXPECT_NEAR(series[n], constant[n], 1e-12 * (1.0 + std::fabs(constant[n]))) << n;
        }
    }
    NoTimeiSteps = 0;
    TimeiTime.release();
    TimeiWind.release();
    WindSpeed[0] = WindSpeed[1] = WindSpeed[2] = 0.0;
    WindDragFormula = 0;
    stime = 0.0;
}

// ---- Second order in time ------------------------------------------------------

struct TimeOrderRow {
    const char* name;
    const char* control;
};

void PrintTo(const TimeOrderRow& r, std::ostream* os) { *os << r.name; }

class DepthAveragedTimeOrder : public ::testing::TestWithParam<TimeOrderRow> {};

// A flow run in time on the channel: the second order of F 208 settles at
// the velocities of the first order, where a second old level left at its
// start value pushed U and V towards 4/3 of the old ones at every step.
TEST_P(DepthAveragedTimeOrder, SecondOrderSettlesAtTheFirstOrdersVelocities) {
    const std::string control = std::string("K 1 40\nF 17 1\n") + GetParam().control;
    ProjectDir first, second;
    const EngineRun a = RunChannelWater(first, control);
    const EngineRun b = RunChannelWater(second, control + "F 208 1\n");
    ASSERT_EQ(a.status, 1) << JoinLines(a.boogie);
    ASSERT_EQ(b.status, 1) << JoinLines(b.boogie);
    const std::vector<double> u1 = ResultCellValues(first, 2), u2 = ResultCellValues(second, 2);
    ASSERT_FALSE(u1.empty());
    ASSERT_EQ(u1.size(), u2.size());
    double largest = 0.0, worst = 0.0;
    for (size_t n = 0; n < u1.size(); ++n) {
        largest = std::max(largest, std::fabs(u1[n]));
        worst = std::max(worst, std::fabs(u2[n] - u1[n]));
    }
    EXPECT_LT(worst, 0.01 * largest) << "largest |U| " << largest;
}

INSTANTIATE_TEST_SUITE_P(Drivers, DepthAveragedTimeOrder,
                         ::testing::Values(TimeOrderRow{"DepthAveraged", "F 68 3\n"},
                                           TimeOrderRow{"Hydrostatic", "F 68 1\n"}),
                         [](const ::testing::TestParamInfo<TimeOrderRow>& i) { return std::string(i.param.name); });

}  // namespace
