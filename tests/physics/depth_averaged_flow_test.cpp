// Whole flows of the drivers over a depth-averaged block and of the
// grid-level driver in the straight channel, held against the default
// driver's flow and against what each model keeps of it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "drivers/flow_drivers.h"
#include "flow/flow_services.h"
#include "grid/level_blocks.h"
#include "state/flow_data.h"
#include "state/globals.h"
#include "state/grid_data.h"
#include "tests/physics/physics_channel.h"
#include "tests/support/project_dir.h"
#include "tools/channel_project.h"

namespace {

struct Figures {
    double meanU;  // section mean at the probe's x, m/s
    double probe;  // depth-mean u of the probe column, m/s
    double drop;   // section-mean pressure drop between the two x, Pa
};

// The momentum balance along the channel between two sections, N: the
// pressure force on them against the friction of the bed and of the side
// walls inside and the gain of the momentum flux through them.
struct Balance {
    double pressure, bed, side, momentumGain;
    double Residual() const { return pressure - bed - side - momentumGain; }
};


class DepthAveragedFlow : public ::testing::Test {
protected:
    // The channel written with version 4, so that U generates the cells (and
    // the appended blocks); the last block of a depth-averaged grid is left
    // out of every measure.
    void Run(const std::string& control, ChannelSpec spec = GeneratedPhysicsChannel(0.075)) {
        spec.version = 4;
        spec.extraControl += control;
        spec_ = spec;
        ASSERT_TRUE(WriteChannelProject(dir_.path(), spec));
        status_ = dir_.runInProcess();
        log_ = dir_.read("boogie");
        last3D_ = NoCells;
        for (int b = 1; b <= NoBlocks; ++b) {
            if (BlockTable[b].depthAveraged != 0 || BlockTable[b].gridLevel != 0) {
                last3D_ = BlockTable[b].firstCell - 1;
                break;
            }
        }
    }

    // Cross-section weights: the cell's area across the flow.
    static double Across(int c) { return Cvol[c] / (2.0 * Cidist[c]); }

    template <typename F>
    double SectionMean(double x, F value) const {
        double nearest = HUGE_VAL;
        for (int c = 1; c <= last3D_; ++c) nearest = std::min(nearest, std::fabs(Cxcenter[c] - x));
        double sum = 0.0, area = 0.0;
        for (int c = 1; c <= last3D_; ++c) {
            if (std::fabs(Cxcenter[c] - x) > nearest + 1e-6) continue;
            sum += value(c) * Across(c);
            area += Across(c);
        }
        return sum / area;
    }

    int BedCellNear(double x, double y) const {
        int best = 0;
        double bestDistance = HUGE_VAL;
        for (int c = 1; c <= last3D_; ++c) {
            if (Ccellb[c] != 0) continue;
            const double d = std::hypot(Cxcenter[c] - x, Cycenter[c] - y);
            if (d < bestDistance) {
                best = c;
                bestDistance = d;
            }
        }
        return best;
    }

    // The probe column nearest to (x, y), the section mean of U at x and the
    // drop between the sections at `upstream` and `downstream`.
    Figures Measure(double x, double y, double upstream, double downstream) const {
        double sum = 0.0, depth = 0.0;
        for (int c = BedCellNear(x, y); c > 0; c = Ccellt[c]) {
            sum += Cu[c] * Ckdist[c];
            depth += Ckdist[c];
        }
        const auto pressure = [](int c) { return Pres[c]; };
        return {SectionMean(x, [](int c) { return Cu[c]; }), sum / depth,
                SectionMean(upstream, pressure) - SectionMean(downstream, pressure)};
    }
    Figures Measure() const {
        return Measure(0.75 * spec_.length, spec_.width / 2.0 + 0.01, 0.125 * spec_.length, 0.875 * spec_.length);
    }

    // The x friction of the wall-law faces of first..last whose centres lie
    // between the sections (the cells at a section count half): the bed
    // faces and then the other faces, each alone.
    static void Friction(int first, int last, double upstream, double downstream, Balance& b) {
        std::vector<int> flags(Fflagflow.data(), Fflagflow.data() + NoSurfaces + 1);
        for (double* force : {&b.bed, &b.side}) {
            const bool bed = force == &b.bed;
            for (int c = first; c <= last; ++c) {
                for (const Array1<int>* face : {&Csurfe, &Csurfw, &Csurfn, &Csurfs, &Csurft, &Csurfb}) {
                    const int s = (*face)[c];
                    Fflagflow[s] = (face == &Csurfb) == bed ? flags[s] : 0;
                }
            }
            Equation = 1;
            for (int c = first; c <= last; ++c) Cap[c] = Csource[c] = 0.0;
            ApplyWallLaws(first, last);
            *force = 0.0;
            for (int c = first; c <= last; ++c) {
                if (Cxcenter[c] < upstream - 1e-6 || Cxcenter[c] > downstream + 1e-6) continue;
                const bool atSection =
                    std::fabs(Cxcenter[c] - upstream) < 1e-6 || std::fabs(Cxcenter[c] - downstream) < 1e-6;
                *force += (atSection ? 0.5 : 1.0) * (Cap[c] * Cu[c] - Csource[c]);
            }
        }
        for (int s = 0; s <= NoSurfaces; ++s) Fflagflow[s] = flags[s];
    }

    // The balance of the cells first..last (one model's cells).
    static Balance BalanceOf(int first, int last, double upstream, double downstream) {
        Balance b{};
        for (int c = first; c <= last; ++c) {
            const double up = std::fabs(Cxcenter[c] - upstream) < 1e-6 ? 1.0 : 0.0;
            const double down = std::fabs(Cxcenter[c] - downstream) < 1e-6 ? 1.0 : 0.0;
            b.pressure += (up - down) * Pres[c] * Across(c);
            b.momentumGain += (down - up) * 1000.0 * Cu[c] * Cu[c] * Across(c);
        }
        Friction(first, last, upstream, downstream, b);
        return b;
    }
    // The 3D cells, and the depth-averaged block when there is one.
    Balance ThreeDimensionalBalance(double upstream, double downstream) const {
        return BalanceOf(1, last3D_, upstream, downstream);
    }
    Balance DepthAveragedBalance(double upstream, double downstream) const {
        return BalanceOf(BlockTable[NoBlocks].firstCell, BlockTable[NoBlocks].lastCell, upstream, downstream);
    }

    double MeanVelocity() const { return spec_.discharge / (spec_.width * spec_.depth); }

    ProjectDir dir_;
    ChannelSpec spec_;
    int status_ = 0;
    int last3D_ = 0;
    std::string log_;
};

// The depth-averaged model gives every cell of a column its cell's flow; the
// section carries the inflow. Its eddy viscosity, kappa u* h / 2, is about
// three times the 3D depth mean and flattens the profile across, so the
// probe in the middle stays a little below the 3D one.
//
// Both models balance the pressure force between two sections with the wall
// friction and the gain of momentum flux. The 3D flow still develops its
// vertical profile along a channel this short: its momentum flux grows and
// its bed shear near the inlet is high, which the depth-averaged model cannot
// carry, so only the friction of the two is held together: the 2D bed law
// sits at half depth (about 9 % less bed stress), the side walls keep theirs.
TEST_F(DepthAveragedFlow, DepthAveragedFlowFillsEveryColumnAndCarriesTheInflow) {
    Run("K 1 3000\n");
    ASSERT_EQ(status_, 1) << log_;
    const Figures full = Measure();
    const double upstream = 2.5, downstream = spec_.length - 2.5;
    const Balance full3D = ThreeDimensionalBalance(upstream, downstream);
    Run("F 68 3\nK 1 30\n");
    ASSERT_EQ(status_, 1) << log_;
    const BlockRecord& block = BlockTable[NoBlocks];
    ASSERT_EQ(block.depthAveraged, 1);
    ASSERT_EQ(block.lastCell - block.firstCell + 1, spec_.columnsAlong * spec_.columnsAcross);
    for (int n = block.firstCell; n <= block.lastCell; ++n) {
        for (int c = static_cast<int>(Gridz[CellColumnI(n)][CellColumnJ(n)][0]); c > 0; c = Ccellt[c]) {
            EXPECT_EQ(Cu[c], Cu[n]);
            EXPECT_EQ(Cv[c], Cv[n]);
            EXPECT_EQ(Ck[c], Ck[n]);
            EXPECT_EQ(Cepsilon[c], Cepsilon[n]);
            EXPECT_EQ(Pres[c], Pres[n]);
            EXPECT_EQ(Cw[c], 0.0);
        }
    }
    const Figures f = Measure();
    std::printf("3D: mean U %.4f probe %.4f drop %.2f Pa; 2D: mean U %.4f probe %.4f drop %.2f Pa\n", full.meanU,
                full.probe, full.drop, f.meanU, f.probe, f.drop);
    EXPECT_NEAR(f.meanU, MeanVelocity(), 0.01 * MeanVelocity());
    EXPECT_NEAR(f.probe, full.probe, 0.06 * full.probe);
    EXPECT_LT(f.probe, full.probe);

    const Balance twoD = DepthAveragedBalance(upstream, downstream);
    for (const Balance& b : {full3D, twoD}) {
        std::printf("balance: pressure %.3f N = bed %.3f + side %.3f + momentum gain %.3f (residual %.3f)\n",
                    b.pressure, b.bed, b.side, b.momentumGain, b.Residual());
        EXPECT_NEAR(b.Residual(), 0.0, 0.02 * b.pressure);
    }
    const double friction3D = full3D.bed + full3D.side, friction2D = twoD.bed + twoD.side;
    EXPECT_NEAR(friction2D, friction3D, 0.15 * friction3D);
    EXPECT_LT(twoD.bed, full3D.bed);
}

// The hydrostatic model keeps the depth-averaged pressure in every column
// and W from continuity. Each column carries the discharges of its
// depth-averaged cell, so every cell balances its mass, the bed cells
// too: no water leaves through the bed. (The end columns take the groups'
// water as sources and are left out.) Its drop is the depth-averaged
// model's.
TEST_F(DepthAveragedFlow, HydrostaticFlowConservesMassInEveryCell) {
    Run("F 68 3\nK 1 30\n");
    ASSERT_EQ(status_, 1) << log_;
    const double depthAveragedDrop = Measure().drop;
    Run("F 68 1\nK 1 100\n");
    // Stopped at K 1 or converged, but not a failure.
    ASSERT_TRUE(status_ == 1 || status_ == kNotConvergedStatus) << status_ << "\n" << log_;
    EXPECT_NE(log_.find("Iter: 100, 3D continuity: "), std::string::npos) << log_;
    int checked = 0, bedCells = 0;
    for (int c = 1; c <= last3D_; ++c) {
        if (Ccellt[c] != 0) continue;
        for (int k = Ccellb[c]; k > 0; k = Ccellb[k]) EXPECT_EQ(Pres[k], Pres[c]);
        if (Ccellw[c] == 0 || Ccelle[c] == 0) continue;
        for (int k = c; k > 0; k = Ccellb[k]) {
            const double top = Ccellt[k] > 0 ? Fflux[Csurft[k]] : 0.0;
            const double bed = Ccellb[k] > 0 ? Fflux[Csurfb[k]] : 0.0;
            const double defect =
                Fflux[Csurfe[k]] - Fflux[Csurfw[k]] + Fflux[Csurfn[k]] - Fflux[Csurfs[k]] + top - bed;
            EXPECT_NEAR(defect, 0.0, 1e-6) << "cell " << k;
            ++checked;
            if (Ccellb[k] == 0) ++bedCells;
        }
    }
    EXPECT_GT(checked, 0);
    EXPECT_GT(bedCells, 0);
    const Figures f = Measure();
    std::printf("hydrostatic: mean U %.4f probe %.4f drop %.2f Pa\n", f.meanU, f.probe, f.drop);
    EXPECT_NEAR(f.drop, depthAveragedDrop, 0.01 * std::fabs(depthAveragedDrop));
}

// Two iterations leave the 3D field short of balance: the run does not end
// as a normal end, and says why.
TEST_F(DepthAveragedFlow, HydrostaticFieldOutOfBalanceIsAContinuityError) {
    Run("F 68 1\nK 1 1\n");
    EXPECT_EQ(status_, -1) << log_;
    EXPECT_NE(log_.find("Iter: 1, 3D continuity: "), std::string::npos) << log_;
    EXPECT_NE(log_.find("Error in continuity of the 3D field: "), std::string::npos) << log_;
}

// Level 1 solves the default driver's equations and comes near the same
// flow; one outer iteration of the levels (K 1 1) leaves its last call short
// of convergence, which the run's status says.
TEST_F(DepthAveragedFlow, GridLevelsEndOnTheDefaultFlow) {
    Run("K 1 3000\n");
    ASSERT_EQ(status_, 1) << log_;
    const Figures full = Measure();
    Run("F 152 2\nK 1 1\n");
    ASSERT_EQ(status_, kNotConvergedStatus) << log_;
    EXPECT_EQ(GridLevel, 1);
    const size_t converged = log_.rfind("Solution converged\n");
    ASSERT_NE(converged, std::string::npos) << log_;
    const Figures f = Measure();
    std::printf("grid levels: mean U %.4f probe %.4f drop %.2f Pa\n", f.meanU, f.probe, f.drop);
    EXPECT_NEAR(f.meanU, full.meanU, 0.01 * full.meanU);
    EXPECT_NEAR(f.probe, full.probe, 0.01 * full.probe);
    EXPECT_NEAR(f.drop, full.drop, 0.01 * std::fabs(full.drop));
}

// A level whose WaterSolve call diverges ends the driver: its fields are
// not handed to the next level, and no later call diverges again.
TEST_F(DepthAveragedFlow, DivergedLevelStopsTheGridLevels) {
    Run("F 152 2\nK 1 5\nF 301 1e-9\n");
    EXPECT_EQ(status_, -1) << log_;
    size_t diverged = 0;
    for (size_t at = log_.find("Solution diverged"); at != std::string::npos;
         at = log_.find("Solution diverged", at + 1)) {
        ++diverged;
    }
    EXPECT_EQ(diverged, 1u) << log_;
    EXPECT_EQ(GridLevel, 2);
}

// Each model's figures on the channel of examples/channel, as a release
// build gives them: the section mean U is Q/A in every model, each model
// balances the pressure force on the channel with its friction and
// momentum gain, and the depth-averaged bed law (at half depth) takes less
// of the force than the 3D bed does. The hydrostatic model keeps the
// depth-averaged drop; the grid levels end on the 3D flow. Four runs of the
// channel: seconds in a release build, too long under the sanitizers.
struct ModelFigures {
    const char* model;
    const char* control;
    int status;
    double probe;  // depth-mean u of the probe column, m/s
    double drop;   // section-mean pressure drop, Pa
};

TEST_F(DepthAveragedFlow, ExampleChannelModelsKeepTheirFigures) {
    if (std::getenv("RIVAX_LONG_PHYSICS") == nullptr) GTEST_SKIP() << "four whole runs: set RIVAX_LONG_PHYSICS to run";
    const ModelFigures rows[] = {
        {"3D", "K 1 5000\n", 1, 0.5354, 38.76},
        {"depth-averaged", "F 68 3\nK 1 100\n", 1, 0.5255, 31.87},
        {"hydrostatic", "F 68 1\nK 1 600\n", 1, 0.5255, 31.87},
        {"grid levels", "F 152 2\nK 1 3\n", kNotConvergedStatus, 0.5354, 38.76},
    };
    const double upstream = 2.75, downstream = 17.25;
    std::vector<Balance> balances;
    for (const ModelFigures& row : rows) {
        SCOPED_TRACE(row.model);
        Run(row.control, ExampleChannelSpec("UW", ""));
        ASSERT_EQ(status_, row.status) << log_;
        const Figures f = Measure(15.25, 0.875, upstream, downstream);
        EXPECT_NEAR(f.meanU, MeanVelocity(), 0.005 * MeanVelocity());
        EXPECT_NEAR(f.probe, row.probe, 0.005 * row.probe);
        EXPECT_NEAR(f.drop, row.drop, 0.01 * row.drop);
        const bool depthAveraged = last3D_ < NoCells && BlockTable[NoBlocks].depthAveraged == 1;
        balances.push_back(depthAveraged ? DepthAveragedBalance(upstream, downstream)
                                         : ThreeDimensionalBalance(upstream, downstream));
        const Balance& b = balances.back();
        EXPECT_NEAR(b.Residual(), 0.0, 0.01 * b.pressure);
    }
    const Balance& full = balances[0];
    const Balance& twoD = balances[1];
    EXPECT_LT(twoD.bed, 0.9 * full.bed);
    EXPECT_NEAR(twoD.bed + twoD.side, full.bed + full.side, 0.1 * (full.bed + full.side));
}

}  // namespace
