// Uniform flow in straight rectangular channels, run to convergence and held
// against the friction slope of the rough log law: with a rigid lid the
// pressure falls along the channel by it, with a free surface over a bed laid
// at that slope the surface falls by it. The closed form is the log-wake law
// integrated over the section, U/u* = 2.5 ln(R/ks) + 6.0 + PI/kappa (Keulegan's
// law with the wake), Sf = u*^2/(g R), R the hydraulic radius of the walls
// that carry friction.
//
// The k-epsilon flow carries the outer wake of open-channel flow (Coles' PI
// about 0.2, 0.5 in U/u*): the bare log law (PI = 0) lies 3.5 to 7.8 % above
// the engine's friction slope from h/ks 500 to 20 on the wide channels, and
// stays there under layer refinement (4, 8, 16, 32 layers: -6.4, -7.2, -7.8,
// -7.8 % at h/ks 20), so that gap is the model's, not the discretisation's.
//
// The rough side walls are held on a deep slot (0.5 m wide, 5 m deep), where
// they carry nearly all the friction: the wall law of the side walls gives the
// closed form as the bed's does once both directions are resolved (4 layers of
// 1.25 m beside 16 columns across put 12 % too much friction on the slot; 8
// layers beside 8 columns, within 0.2 %). In a channel three times as wide
// as deep the corners take part, and the engine's friction slope stays 12 to
// 22 % below the hydraulic-radius form under refinement across and in depth:
// that form is no closed form of such a section.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

#include "state/globals.h"
#include "tests/physics/physics_channel.h"
#include "tests/support/project_dir.h"
#include "tools/channel_project.h"

namespace {

constexpr double kG = 9.81;
constexpr double kDensity = 1000.0;
constexpr double kWake = 0.2;  // Coles' wake strength of open-channel flow

struct UniformRow {
    const char* name;
    double depth, width;        // m
    double relativeDepth;       // R / ks
    int across, layers;         // columns across, cell layers
    bool roughWalls;            // false: F 70 1, only the bed takes the wall law
    bool freeSurface;           // false: rigid lid
};

void PrintTo(const UniformRow& row, std::ostream* os) { *os << row.name; }

constexpr double kSpeed = 1.0, kLength = 40.0;

double HydraulicRadius(const UniformRow& row) {
    return row.roughWalls ? row.depth * row.width / (row.width + 2.0 * row.depth) : row.depth;
}

double Roughness(const UniformRow& row) { return HydraulicRadius(row) / row.relativeDepth; }

double ClosedFormSlope(const UniformRow& row) {
    const double ks = Roughness(row);
    const double r = HydraulicRadius(row);
    const double ustar = kSpeed / (2.5 * std::log(r / ks) + 6.0 + kWake / 0.4);
    return ustar * ustar / (kG * r);
}

class UniformFlowTable : public ::testing::TestWithParam<UniformRow> {
protected:
    void Run(const UniformRow& row) {
        const double ks = Roughness(row);
        ChannelSpec spec;
        spec.columnsAlong = 40;
        spec.columnsAcross = row.across;
        // A grid read with its cells has row.layers of them; the generation of a
        // free-surface row keeps the one layer fewer it was tuned with.
        spec.gridLinesZ = row.layers + (row.freeSurface ? 1 : 2);
        spec.length = kLength;
        spec.width = row.width;
        spec.depth = row.depth;
        spec.bedLevel = 10.0;
        spec.version = row.freeSurface ? 4 : 3;
        spec.discharge = kSpeed * row.depth * row.width;
        spec.letters = "UW";
        spec.extraControl = UniformFlowControl(ks);
        if (!row.roughWalls) spec.extraControl += "F 70 1\n";
        if (row.freeSurface) {
            spec.bedSlope = ClosedFormSlope(row);
            // The reference at the outlet; each update takes the whole level
            // correction (G 6), so that the surface has settled when the flow
            // converges, and updates every 20 iterations keep the epsilon
            // residual from stalling just above the limit.
            spec.extraControl += "F 36 2\nF 105 20\nG 6 0 0 0 1 10\nF 91 " +
                                 std::to_string(spec.columnsAlong + 1) + " 2\n";
        }
        spec_ = spec;
        ASSERT_TRUE(WriteChannelProject(dir_.path(), spec));
        status_ = dir_.runInProcess();
        log_ = dir_.read("boogie");
    }

    ProjectDir dir_;
    ChannelSpec spec_;
    int status_ = 0;
    std::string log_;
};

TEST_P(UniformFlowTable, FrictionSlopeOfTheLogLaw) {
    const UniformRow& row = GetParam();
    Run(row);
    EXPECT_EQ(status_, 1) << log_;
    EXPECT_NE(log_.find("\nSolution converged\n"), std::string::npos)
        << log_.substr(log_.size() > 3000 ? log_.size() - 3000 : 0);
    const double expected = ClosedFormSlope(row);
    // Between x = 24 and 36 m, 48 to 72 depths from the inflow.
    const double x1 = 24.0, x2 = 36.0, column = kLength / spec_.columnsAlong;
    double slope;
    if (row.freeSurface) {
        const int i1 = static_cast<int>(std::lround(x1 / column)) + 1;
        const int i2 = static_cast<int>(std::lround(x2 / column)) + 1;
        slope = (LineLevel(i1) - LineLevel(i2)) / (x2 - x1);
    } else {
        slope = (SectionPressure(x1, 0.5 * column) - SectionPressure(x2, 0.5 * column)) / (kDensity * kG * (x2 - x1));
    }
    std::printf("%s: R/ks %.0f, slope %.4e, closed form %.4e (%+.1f %%), iterations %d\n", row.name,
                row.relativeDepth, slope, expected, 100.0 * (slope / expected - 1.0), Iter);
    EXPECT_NEAR(slope, expected, (row.freeSurface ? 0.05 : 0.03) * expected);
}

// The wide channels: 0.5 m deep and 1.5 m wide in one column of 8 layers;
// the slot: 5 m deep and 0.5 m wide in 8 columns of 8 layers.
const UniformRow kUniformRows[] = {
    {"RigidLid20", 0.5, 1.5, 20.0, 1, 8, false, false},
    {"RigidLid50", 0.5, 1.5, 50.0, 1, 8, false, false},
    {"RigidLid100", 0.5, 1.5, 100.0, 1, 8, false, false},
    {"RigidLid200", 0.5, 1.5, 200.0, 1, 8, false, false},
    {"RigidLid500", 0.5, 1.5, 500.0, 1, 8, false, false},
    {"RigidLidSlot20", 5.0, 0.5, 20.0, 8, 8, true, false},
    {"RigidLidSlot100", 5.0, 0.5, 100.0, 8, 8, true, false},
    {"RigidLidSlot500", 5.0, 0.5, 500.0, 8, 8, true, false},
    {"Surface20", 0.5, 1.5, 20.0, 1, 8, false, true},
    {"Surface100", 0.5, 1.5, 100.0, 1, 8, false, true},
    {"Surface500", 0.5, 1.5, 500.0, 1, 8, false, true},
    {"SurfaceSlot20", 5.0, 0.5, 20.0, 8, 8, true, true},
    {"SurfaceSlot100", 5.0, 0.5, 100.0, 8, 8, true, true},
};

INSTANTIATE_TEST_SUITE_P(Channels, UniformFlowTable, ::testing::ValuesIn(kUniformRows),
                         [](const ::testing::TestParamInfo<UniformRow>& i) { return std::string(i.param.name); });

}  // namespace
