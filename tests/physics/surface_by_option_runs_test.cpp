// Whole runs of the surface update by option (F 323) on the channels of the
// free-surface runs: it agrees with the update driver for the node pressure
// method, its F 36 = 9 level equation sets up the friction drop, and a G 28
// rating curve holds its column at the stage of the discharge; surface_tfs
// (F 36 12) in transient runs and the F 116 variant. Each run
// takes seconds in the release build but minutes under the sanitizers, so
// only the release build runs them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "state/globals.h"
#include "tests/support/project_dir.h"
#include "tools/channel_project.h"

namespace {

class SurfaceByOptionRuns : public ::testing::Test {
protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "a run of minutes under the sanitizers: run it in the release build";
#endif
    }
    // The backwater channel: horizontal bed, 100 m long, 1 m3/s per metre
    // of width at 1 m depth.
    void Run(double width, int across, const std::string& control, double discharge = -1.0) {
        RunIn(dir_, width, across, control, discharge);
    }
    void RunIn(ProjectDir& dir, double width, int across, const std::string& control, double discharge) {
        ChannelSpec spec;
        spec.columnsAlong = 50;
        spec.columnsAcross = across;
        spec.gridLinesZ = 6;
        spec.length = 100.0;
        spec.width = width;
        spec.depth = 1.0;
        spec.version = 4;
        spec.letters = "UW";
        spec.discharge = discharge < 0.0 ? width : discharge;
        spec.extraControl = "W 1 50 1 1\nF 91 51 2\nF 105 10\nK 3 0.8 0.8 0.8 0.3 0.7 0.7\nK 4 2 2 2 10 3 3\n" + control;
        ASSERT_TRUE(WriteChannelProject(dir.path(), spec));
        status_ = dir.runInProcess();
        log_ = dir.read("boogie");
    }
    static double LineLevel(int i, int across) {
        double sum = 0.0;
        for (int j = 1; j <= across + 1; ++j) sum += Gridz[i][j][NoGridLinesZ];
        return sum / (across + 1);
    }
    static std::vector<double> NodeLevels() {
        std::vector<double> v;
        for (int i = 1; i <= 51; ++i) {
            for (int j = 1; j <= 5; ++j) v.push_back(Gridz[i][j][NoGridLinesZ]);
        }
        return v;
    }
    static void ExpectFinite() {
        for (int c = 1; c <= NoCells; ++c) {
            ASSERT_TRUE(std::isfinite(Cu[c]) && std::isfinite(Pres[c]) && std::isfinite(Czcenter[c])) << c;
        }
    }
    ProjectDir dir_;
    int status_ = 0;
    std::string log_;
};

TEST_F(SurfaceByOptionRuns, NodePressureMethodAgreesWithTheUpdateDriver) {
    // 300 iterations leave the flow short of convergence.
    Run(4.0, 4, "F 36 2\nK 1 300\n");
    ASSERT_EQ(status_, kNotConvergedStatus) << log_;
    const std::vector<double> driver = NodeLevels();
    const int updates = NoSurfaceUpdates;
    ProjectDir second;
    RunIn(second, 4.0, 4, "F 36 2\nF 323 1\nK 1 300\n", -1.0);
    ASSERT_EQ(status_, kNotConvergedStatus) << log_;
    EXPECT_EQ(NoSurfaceUpdates, updates);
    const std::vector<double> option = NodeLevels();
    double largest = 0.0;
    for (size_t n = 0; n < driver.size(); ++n) largest = std::max(largest, std::fabs(option[n] - driver[n]));
    std::printf("F 36 2, F 323 1 against F 323 0 after 300 iterations: largest node difference %.3g m, "
                "drop from x = 20 to 80 m %.5f m\n",
                largest, LineLevel(11, 4) - LineLevel(41, 4));
    EXPECT_LT(largest, 1e-9);
    EXPECT_GT(LineLevel(11, 4) - LineLevel(41, 4), 0.005);  // the surface did move
}

// The level equation's conveyance is the Strickler law with the section
// velocity and no inertia: dh/dx = -U^2/(M^2 h^(4/3)), integrated upstream
// from 1.0 m, falls 0.0226 m from x = 21 m to 81 m.
double StricklerDrop() {
    double h = 1.0;
    const double q = 1.0, m = 50.0, dx = 0.001;
    double at81 = 0.0, at21 = 0.0;
    for (double x = 100.0; x > 21.0 - 1e-9; x -= dx) {
        if (std::fabs(x - 81.0) < dx / 2) at81 = h;
        const double u = q / h;
        h += dx * u * u / (m * m * std::pow(h, 4.0 / 3.0));
        at21 = h;
    }
    return at21 - at81;
}

// The drop builds up by a small step per surface update, as the velocities
// catch up with the new levels: with an update every 10 iterations it stands
// at 0.0146 m after 3000 iterations and is still rising. With an update every
// iteration (F 105 1) and the plan solve's 350 sweeps (F 239 2nd) the levels
// stay 8 % short of the Strickler drop with the equation unmet (the
// conveyance times the level difference carries 3.69 of the 4 m3/s), which
// the convergence test does not take for settled; with F 239 50 20000 the
// equation is met and the drop is 0.0222 m (98 %).
TEST_F(SurfaceByOptionRuns, LevelEquationNineSetsUpTheFrictionDrop) {
    const double expected = StricklerDrop();
    EXPECT_NEAR(expected, 0.0226, 0.0015);
    Run(4.0, 4, "F 36 9\nF 323 1\nF 345 1e-9\nF 239 50 20000\nF 105 1\nK 1 3000\n");
    EXPECT_LT(Iter, 3000) << "the run did not converge";
    EXPECT_EQ(status_, 1) << log_;
    ExpectFinite();
    // Node line i lies at x = 2 (i - 1) m.
    const double drop = LineLevel(11, 4) - LineLevel(41, 4);
    std::printf("F 36 9 by option: drop from x = 20 to 80 m %.5f m (Strickler %.5f m), updates %d, iterations %d\n",
                drop, expected, NoSurfaceUpdates, Iter);
    EXPECT_NEAR(drop, expected, 0.1 * expected);
}

TEST_F(SurfaceByOptionRuns, StillWaterStaysLevelWithLevelEquationNine) {
    Run(4.0, 4, "F 36 9\nF 323 1\nF 345 1e-9\nF 105 1\nK 1 60\nF 200 2 1e-5 1e-6 0.1 10\n", 0.0);
    EXPECT_EQ(status_, 1) << log_;
    ExpectFinite();
    EXPECT_GE(NoSurfaceUpdates, 5);
    for (int i = 1; i <= 51; ++i) {
        for (int j = 1; j <= 5; ++j) EXPECT_NEAR(Gridz[i][j][NoGridLinesZ], 1.0, 1e-4) << i << " " << j;
    }
}

// A channel one column across: the G 28 line holds column i = 50, the last
// but one, at its stage; the reference holds the last column (i = 51) at
// 1 m. A node takes the mean of the levels of its columns, so node line 51
// carries the reference column's level and node line 50 the mean of the
// rating column and the reference column: the rating column's level is
// 2 z(50) - z(51). The grid's top of that column (1.048 m) is the mean of its
// corners and so lies between the stage and the reference.
TEST_F(SurfaceByOptionRuns, RatingCurveHoldsItsColumnAtTheStage) {
    Run(4.0, 1, "F 36 9\nF 323 1\nF 345 1e-9\nK 1 1500\nG 28 50 50 2 2 -0.2 2.5 2\n");
    EXPECT_EQ(status_, 1) << log_;
    ExpectFinite();
    ASSERT_GT(static_cast<int>(Gridz[50][2][0]), 0);
    for (int i : {50, 51}) EXPECT_DOUBLE_EQ(Gridz[i][1][NoGridLinesZ], Gridz[i][2][NoGridLinesZ]) << i;
    EXPECT_NEAR(Gridz[51][2][NoGridLinesZ], 1.0, 1e-9);  // the reference column
    const double level = 2.0 * Gridz[50][2][NoGridLinesZ] - Gridz[51][2][NoGridLinesZ];
    const double stage = -0.2 + std::sqrt(4.0 / 2.5);
    std::printf("rating curve column level %.5f m, stage %.5f m\n", level, stage);
    EXPECT_NEAR(level, stage, 1e-3);
}

}  // namespace

namespace {

// surface_tfs (F 36 12) in a transient run, with the `timei` level rising
// 0.05 m over 100 s: the outflow end follows the series at every update,
// no node comes nearer the bed than 0.02 m, and nothing turns to NaN.
TEST_F(SurfaceByOptionRuns, TransientSurfaceFollowsTheSeriesAtTheOutflow) {
    dir_.write("timei", "H 0 0 1.0\nH 100 0 1.05\n");
    Run(4.0, 4, "F 36 12\nF 181 0\nF 33 1 5\nK 1 100\nF 200 2 1e-5 1e-6 0.1 10\n");
    EXPECT_EQ(status_, 1) << log_;
    ExpectFinite();
    const double series = 1.0 + 0.0005 * stime;
    std::printf("F 36 12 after %.0f s: outflow node %.5f m, series %.5f m\n", stime, Gridz[51][3][NoGridLinesZ],
                series);
    for (int j = 1; j <= 5; ++j) EXPECT_NEAR(Gridz[51][j][NoGridLinesZ], series, 6e-4) << j;
    for (int i = 1; i <= 51; ++i) {
        for (int j = 1; j <= 5; ++j) {
            EXPECT_GE(Gridz[i][j][NoGridLinesZ] - Gridz[i][j][1], 0.02 - 1e-12) << i << " " << j;
        }
    }
}

// surface_tfs (F 36 12) in a transient run of still water: with nothing
// flowing there is no level change to spread, so every node stays at 1 m.
TEST_F(SurfaceByOptionRuns, TransientSurfaceOfStillWaterStaysLevel) {
    Run(4.0, 4, "F 36 12\nF 181 0\nF 33 1 5\nK 1 100\nF 200 2 1e-5 1e-6 0.1 10\n", 0.0);
    EXPECT_EQ(status_, 1) << log_;
    ExpectFinite();
    // surface_tfs runs every iteration after the first.
    EXPECT_GE(Iter, 20);
    double largest = 0.0;
    for (int i = 1; i <= 51; ++i) {
        for (int j = 1; j <= 5; ++j) {
            ASSERT_TRUE(std::isfinite(Gridz[i][j][NoGridLinesZ])) << i << " " << j;
            largest = std::max(largest, std::fabs(Gridz[i][j][NoGridLinesZ] - 1.0));
        }
    }
    std::printf("F 36 12 still water after %.0f s, %d iterations: largest node departure %.3g m\n", stime, Iter,
                largest);
    EXPECT_LT(largest, 1e-4);
}

// The F 116 variant with F 36 4 in a transient run (the `timei` level is
// read for transient runs only): only the reference column (51, 2), the
// outflow corner, carries a correction, towards the `timei` level 0.1 m
// above the start. An update moves a node by R (z_ref - the column's level)
// / n, n being the number of columns around the node: 1 at the channel's
// corner, 2 along its edges, 4 inside. Every other node keeps its level.
// Two updates (iterations 10 and 20): the second starts from the column's
// regenerated level, the mean of its corners after the first.
TEST_F(SurfaceByOptionRuns, TwoDimensionalVariantMovesOnlyTheNodesAroundTheReference) {
    dir_.write("timei", "H 0 0 1.1\n");
    Run(4.0, 4, "F 36 4\nF 116 1\nF 33 1 5\nK 1 20\n");
    EXPECT_EQ(status_, 1) << log_;
    ExpectFinite();
    const double r = SurfaceRelaxation, zref = 1.1;
    struct Corner {
        int i, j, n;
    };
    const Corner corners[] = {{51, 1, 1}, {50, 1, 2}, {51, 2, 2}, {50, 2, 4}};
    double meanShare = 0.0;  // the column's level moves by its corners' mean share
    for (const Corner& c : corners) meanShare += 0.25 / c.n;
    const double first = r * (zref - 1.0);
    const double level1 = 1.0 + first * meanShare;
    const double second = r * (zref - level1);
    for (int i = 1; i <= 51; ++i) {
        for (int j = 1; j <= 5; ++j) {
            double expected = 1.0;
            for (const Corner& c : corners) {
                if (c.i == i && c.j == j) expected += (first + second) / c.n;
            }
            EXPECT_NEAR(Gridz[i][j][NoGridLinesZ], expected, 1e-9) << i << " " << j;
        }
    }
    // The grid under the moved nodes was regenerated: the column's top is
    // the mean of its corners.
    int top = static_cast<int>(Gridz[51][2][0]);
    ASSERT_GT(top, 0);
    while (Ccellt[top] > 0) top = Ccellt[top];
    const double level2 = level1 + second * meanShare;
    EXPECT_NEAR(Czcenter[top] + Ckdist[top], level2, 1e-9);
    std::printf("F 116 1, F 36 4 after 2 updates: R %.3g, corner node (51, 1) %.6f m, inner node (50, 2) %.6f m, "
                "column level %.6f m\n",
                r, Gridz[51][1][NoGridLinesZ], Gridz[50][2][NoGridLinesZ], Czcenter[top] + Ckdist[top]);
}

// Without a series (a steady run reads no `timei`) z_ref is the reference
// column's own level: three updates move nothing.
TEST_F(SurfaceByOptionRuns, TwoDimensionalVariantWithoutASeriesKeepsTheSurface) {
    Run(4.0, 4, "F 36 4\nF 116 1\nK 1 30\n");
    EXPECT_EQ(status_, kNotConvergedStatus) << log_;
    ExpectFinite();
    for (int i = 1; i <= 51; ++i) {
        for (int j = 1; j <= 5; ++j) EXPECT_EQ(Gridz[i][j][NoGridLinesZ], 1.0) << i << " " << j;
    }
}

}  // namespace
