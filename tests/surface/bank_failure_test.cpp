// Bank failure of a block of 2 x 2 columns 1 m x 1 m (i, j = 2, 3): the bed
// rises at an angle from the node line i = 1 to i = 2 and is flat beyond, so
// columns (2, 2) and (2, 3) slope (corners 1 and 4 low, 2 and 3 high) and
// the columns i = 3 are flat. The checks look at column (2, 2), whose nodes
// (1, 1) and (2, 1) no other failing column moves.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "state/surface_data.h"
#include "surface/groundwater.h"
#include "surface/surface_services.h"
#include "tests/grid/generation_case.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// The four corner nodes of column (2, 2).
constexpr int kNodes[4][2] = {{1, 1}, {2, 1}, {2, 2}, {1, 2}};

class BankFailure : public GenerationCase {
protected:
    // The water stands flat 1 m above the highest node; the soil block
    // (F 262) from 10 m below the bed.
    void Build(double degrees, const std::string& control, double bed = 0.0) {
        Start(4, 9, 4, control);
        BlockTable[1].jLast = 3;
        rise_ = std::tan(degrees * kPi / 180.0);
        for (int i = 1; i <= 3; ++i) {
            for (int j = 1; j <= 8; ++j) {
                SetNode(i, j, bed + (i > 1 ? rise_ : 0.0), bed + rise_ + 1.0);
                GridLevels[3][i][j] = bed - 10.0;
            }
        }
        const EngineCall call = GenerateWithColumns();
        ASSERT_FALSE(call.ended) << call.log;
        ASSERT_GT(Gridz[2][2][0], 0.0);
        BlockTable[1].field11 = 1;
        BankFailureOption = 1;
    }

    static double Bed(int k) { return Gridz[kNodes[k][0]][kNodes[k][1]][1]; }
    static double Moved(int k) { return GridLevels[1][kNodes[k][0]][kNodes[k][1]]; }
    // The bed levels of the nine nodes of the block.
    static double BedSum() {
        double sum = 0.0;
        for (int i = 1; i <= 3; ++i) {
            for (int j = 1; j <= 3; ++j) sum += Gridz[i][j][1];
        }
        return sum;
    }

    static EngineCall Run() {
        return CallEngine([] {
            ComputeSeepageBankErosion();
            return 0;
        });
    }

    double rise_ = 0.0;
};

struct SlopeRow {
    const char* name;
    double degrees;
    double cohesion;
    int wetNeighbours;  // of the four node columns around (2, 2); (2, 3) and (3, 2) are two
    double move;        // of each corner: + for the low ones, - for the high ones
};

void PrintTo(const SlopeRow& row, std::ostream* os) { *os << row.name; }

class BankSlope : public BankFailure, public ::testing::WithParamInterface<SlopeRow> {};

// Friction 0.65 holds up to atan 0.65 = 33.02 degrees. At 45 degrees the
// weight is W = 2.65 x 9810 x 0.5 x 0.4 = 5199.3 N against R = 3379.5 N, so
// 1800 Pa of cohesion gives way (5199.3 - 1800 > 3379.5) and 1850 Pa holds.
TEST_P(BankSlope, FailsWhenTheSlopeBeatsFrictionAndCohesion) {
    const SlopeRow& row = GetParam();
    Build(row.degrees, "F 266 1 0.65 " + std::to_string(row.cohesion) + "\n");
    const int outside[2][2] = {{2, 1}, {1, 2}};
    for (int k = 0; k < row.wetNeighbours - 2; ++k) Gridz[outside[k][0]][outside[k][1]][0] = 1.0;
    const double before[2] = {Bed(0), Bed(1)}, sum = BedSum();
    const EngineCall r = Run();
    ASSERT_FALSE(r.ended) << r.log;
    EXPECT_NEAR(Bed(0) - before[0], row.move, 2e-5) << "corner 1";
    EXPECT_NEAR(Bed(1) - before[1], -row.move, 2e-5) << "corner 2";
    for (int k = 0; k < 2; ++k) EXPECT_NEAR(Moved(k), Bed(k) - before[k], 1e-15) << "corner " << k + 1;
    EXPECT_NEAR(BedSum(), sum, 1e-12);
    EXPECT_EQ(Cbedcell[0], 0);
}

const SlopeRow kSlopes[] = {
    {"Flat", 0.0, 0.0, 2, 0.0},
    {"ThirtyTwoDegreesStands", 32.0, 0.0, 2, 0.0},
    {"ThirtyFourDegreesFails", 34.0, 0.0, 2, 0.25 * 0.02 * 0.4 * 0.674508},
    {"CohesionEighteenHundredFails", 45.0, 1800.0, 2, 0.25 * (1800.0 / 3379.545 + 0.02) * 0.4},
    {"CohesionEighteenFiftyStands", 45.0, 1850.0, 2, 0.0},
    {"ThreeWetNeighboursFails", 34.0, 0.0, 3, 0.25 * 0.02 * 0.4 * 0.674508},
    {"FourWetNeighboursNeverTreated", 60.0, 0.0, 4, 0.0},
};

INSTANTIATE_TEST_SUITE_P(Rows, BankSlope, ::testing::ValuesIn(kSlopes),
                         [](const auto& p) { return std::string(p.param.name); });

// A node may not fall below its lowest level (plane 3); the cumulative bank
// change of plane 1 records what was applied, not what was asked.
TEST_F(BankFailure, ANodeStopsAtItsLowestLevel) {
    Build(34.0, "F 266 1 0.65 0\n");
    const double high = Bed(1);
    GridLevels[3][2][1] = high - 0.0005;
    const EngineCall r = Run();
    ASSERT_FALSE(r.ended) << r.log;
    EXPECT_DOUBLE_EQ(Bed(1), high - 0.0005);
    EXPECT_NEAR(Moved(1), -0.0005, 1e-15);
    EXPECT_NEAR(Moved(0), 0.00135, 2e-5);
}

TEST_F(BankFailure, OtherOptionsLeaveTheBed) {
    Build(60.0, "F 266 2 0.65 0\n");
    BankFailureOption = 2;
    const double before = Bed(0);
    ASSERT_FALSE(Run().ended);
    EXPECT_EQ(Bed(0), before);
}

struct SeepageRow {
    const char* name;
    double degrees;
    bool fails;
};

void PrintTo(const SeepageRow& row, std::ostream* os) { *os << row.name; }

class BankSeepage : public BankFailure, public ::testing::WithParamInterface<SeepageRow> {};

// With groundwater the driving force is the seepage form. Column (2, 2) has
// wet neighbours east and north, all held at the same water level (some
// 11 m); its missing sides take its own level, so the level gradients vanish
// and D = 0.4 A sx^2 x 9810 x 2.65 / (2 x 0.5), which beats R = 0.65 W from
// about 18 degrees: 20 fails, 17 stands (the slope form holds both; a
// missing level of 0 would drive the 17 degree bank down).
TEST_P(BankSeepage, GroundwaterDrivesTheBankFirst) {
    const SeepageRow& row = GetParam();
    Build(row.degrees, "F 266 1 0.65 0\nF 262 2 0.0001\nF 33 10 1\n", 10.0);
    const double before = Gridz[1][1][1];
    stime = 30.0;
    const EngineCall r = Run();
    ASSERT_FALSE(r.ended) << r.log;
    EXPECT_DOUBLE_EQ(stime, 30.0);
    // The groundwater under the column stands at the water level.
    EXPECT_NEAR(Bgroundwater[pointbed[2][2]], 10.0 + rise_ + 1.0, 1e-9);
    if (row.fails) {
        EXPECT_NEAR(Gridz[1][1][1] - before, 0.25 * 0.02 * 0.4 * rise_, 1e-9);
    } else {
        EXPECT_EQ(Gridz[1][1][1], before);
    }
}

const SeepageRow kSeepage[] = {
    {"TwentyDegreesFails", 20.0, true},
    {"SeventeenDegreesStands", 17.0, false},
};

INSTANTIATE_TEST_SUITE_P(Rows, BankSeepage, ::testing::ValuesIn(kSeepage),
                         [](const auto& p) { return std::string(p.param.name); });

// Inside a sediment run the groundwater of F 262 = 1 makes its 20 steps at
// the present time: the morphology clock is the sediment run's.
TEST_F(BankFailure, InsideASedimentRunTheClockStays) {
    Build(20.0, "F 266 1 0.65 0\nF 262 1 0.0001\nF 33 10 1\nK 1 500\n");
    SedimentActiveFlag = 1;
    stime = 120.0;
    const EngineCall r = Run();
    SedimentActiveFlag = 0;
    ASSERT_FALSE(r.ended) << r.log;
    EXPECT_DOUBLE_EQ(stime, 120.0);
    EXPECT_EQ(r.log.find("UpdateFreeSurfaceByOption"), std::string::npos) << r.log;
}

}  // namespace
