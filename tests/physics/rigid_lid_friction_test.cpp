// Friction of uniform flow under a rigid lid, held against two references:
//
// - the bare rough log law integrated over the depth, U/u* = 2.5 ln(R/ks) +
//   6.0, Sf = u*^2 / (g R): printed for every row, never reached exactly;
// - the same k-epsilon model and rough wall law solved on one column of the
//   same layers (below): the engine must land within 2 % of it.
//
// The standard k-epsilon model under a symmetric lid does not give the bare
// log law: with the shear stress falling linearly to the lid its eddy
// viscosity stays some 17 % below the parabolic kappa u* z (1 - z/h) over
// mid-depth, the velocity rises above the log law there (by up to 0.77 u*,
// at two thirds of the depth), and the depth mean stands about 0.5 u* above
// it. That is an outer wake much as measured in open channels, and it puts
// the friction slope 4.4 (h/ks 500) to 6.9 % (h/ks 20) below the bare law at
// 8 layers, 5 to 7.9 % at 32. A damped surface (a raised epsilon at the lid)
// only widens the gap.
// A fault of the wall law (its u*, its distance, the production or the
// dissipation of the wall cells) moves the engine off the column, which the
// 2 % catches. The inflow is uniform and the flow develops over some 100
// depths (between 48 and 72 depths the slope at h/ks 500 still stands 1.1 %
// high), so the slope is taken between 120 and 180 depths of a run of 200.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "state/globals.h"
#include "tests/physics/physics_channel.h"
#include "tests/support/project_dir.h"
#include "tools/channel_project.h"

namespace {

constexpr double kG = 9.81;
constexpr double kDensity = 1000.0;
constexpr double kSpeed = 1.0;  // mean velocity, m/s

// Depth-mean U/u* of fully developed flow over a rough bed of relative
// depth h/ks under a symmetric lid, in `layers` equal layers: k-epsilon with
// the standard constants, the bed cell on the rough log law (u* from k, its
// production and dissipation over the cell, epsilon at the cell centre),
// central velocity gradients, linear face viscosities, nothing through the
// lid. Steady state by under-relaxed sweeps of the three equations.
double ColumnMeanVelocity(int layers, double relativeDepth) {
    const int n = layers;
    const double cmu = 0.09, c1 = 1.44, c2 = 1.92, sigmaEps = 1.3, kappa = 0.4;
    const double dz = 1.0 / n;  // depth 1, u* of order 1
    std::vector<double> z(n), u(n), k(n), eps(n), nut(n), face(n), production(n);
    for (int i = 0; i < n; ++i) {
        z[i] = (i + 0.5) * dz;
        k[i] = (1.0 - z[i]) / std::sqrt(cmu) + 0.01;
        eps[i] = 1.0 / (kappa * z[i]);
    }
    const double y1 = z[0], logTerm = std::log(30.0 * y1 * relativeDepth), uplus = logTerm / kappa;
    // Tridiagonal system: sub a, diagonal b, super c, right side d.
    std::vector<double> a(n), b(n), c(n), d(n), cp(n), dp(n);
    auto solve = [&](std::vector<double>& x) {
        cp[0] = c[0] / b[0];
        dp[0] = d[0] / b[0];
        for (int i = 1; i < n; ++i) {
            const double m = b[i] - a[i] * cp[i - 1];
            cp[i] = c[i] / m;
            dp[i] = (d[i] - a[i] * dp[i - 1]) / m;
        }
        x[n - 1] = dp[n - 1];
        for (int i = n - 2; i >= 0; --i) x[i] = dp[i] - cp[i] * x[i + 1];
    };
    auto diffusion = [&](double sigma) {
        for (int i = 0; i < n; ++i) a[i] = b[i] = c[i] = d[i] = 0.0;
        for (int i = 0; i + 1 < n; ++i) {
            const double q = face[i] / (sigma * dz);
            b[i] += q;
            b[i + 1] += q;
            c[i] -= q;
            a[i + 1] -= q;
        }
    };
    double wallShear = 0.0;
    std::vector<double> next(n);
    for (int sweep = 0; sweep < 4000; ++sweep) {
        for (int i = 0; i < n; ++i) nut[i] = cmu * k[i] * k[i] / eps[i];
        for (int i = 0; i + 1 < n; ++i) face[i] = 0.5 * (nut[i] + nut[i + 1]);
        const double ustar = std::pow(cmu, 0.25) * std::sqrt(k[0]);
        diffusion(1.0);
        for (int i = 0; i < n; ++i) d[i] = dz;  // g S h = 1
        b[0] += ustar * kappa / logTerm;
        solve(u);
        wallShear = ustar * kappa / logTerm * u[0];
        for (int i = 1; i < n; ++i) {
            const double gradient = (u[i + 1 < n ? i + 1 : i] - u[i - 1]) / (2.0 * dz);
            production[i] = nut[i] * gradient * gradient;
        }
        diffusion(1.0);
        for (int i = 1; i < n; ++i) {
            b[i] += eps[i] / k[i] * dz;
            d[i] += production[i] * dz;
        }
        b[0] += std::pow(cmu, 0.75) * std::sqrt(k[0]) * uplus / y1 * dz;
        d[0] += wallShear * u[0] / y1 * dz;
        solve(next);
        for (int i = 0; i < n; ++i) k[i] = 0.7 * k[i] + 0.3 * std::max(next[i], 1e-8);
        diffusion(sigmaEps);
        for (int i = 1; i < n; ++i) {
            b[i] += c2 * eps[i] / k[i] * dz;
            d[i] += c1 * eps[i] / k[i] * production[i] * dz;
        }
        a[0] = c[0] = 0.0;
        b[0] = 1.0;
        d[0] = std::pow(cmu, 0.75) * std::pow(k[0], 1.5) / (kappa * y1);
        solve(next);
        for (int i = 0; i < n; ++i) eps[i] = 0.7 * eps[i] + 0.3 * std::max(next[i], 1e-8);
    }
    double mean = 0.0;
    for (double v : u) mean += v / n;
    return mean / std::sqrt(wallShear);
}

double BareLogLawMeanVelocity(double relativeDepth) { return 2.5 * std::log(relativeDepth) + 6.0; }

// The column stands for the whole depth of a wide channel, and for the half
// width between the rough side walls of a deep slot (symmetric about the
// middle as the lid is).
TEST(RigidLidColumn, FallsShortOfTheBareLogLawByTheModelsWake) {
    for (const double relativeDepth : {20.0, 500.0}) {
        const double bare = BareLogLawMeanVelocity(relativeDepth);
        const double column = ColumnMeanVelocity(8, relativeDepth);
        // About 0.5 above the bare law: the outer wake of the model.
        EXPECT_GT(column - bare, 0.4) << relativeDepth;
        EXPECT_LT(column - bare, 0.6) << relativeDepth;
    }
}

struct LidRow {
    const char* name;
    double depth, width;   // m
    double relativeDepth;  // R / ks
    int across, layers;    // columns across, cell layers
    bool roughWalls;       // false: F 70 1, only the bed takes the wall law
};

void PrintTo(const LidRow& row, std::ostream* os) { *os << row.name; }

double HydraulicRadius(const LidRow& row) {
    return row.roughWalls ? row.depth * row.width / (row.width + 2.0 * row.depth) : row.depth;
}

double SlopeOf(double meanOverShearVelocity, double radius) {
    const double ustar = kSpeed / meanOverShearVelocity;
    return ustar * ustar / (kG * radius);
}

// Runs the channel of `row` to convergence, 200 depths long (the slot: 200
// half widths) in 80 columns (40 where the side walls are rough: the slopes
// move by 0.1 %, the sanitized runs by half), and returns the friction slope
// between 60 and 90 % of its length from the pressure drop.
double RigidLidSlope(const LidRow& row) {
    const double ks = HydraulicRadius(row) / row.relativeDepth;
    const double scale = row.roughWalls ? std::min(row.depth, 0.5 * row.width) : row.depth;
    ChannelSpec spec;
    spec.columnsAlong = row.roughWalls ? 40 : 80;
    spec.columnsAcross = row.across;
    spec.gridLinesZ = row.layers + 1;
    spec.length = 200.0 * scale;
    spec.width = row.width;
    spec.depth = row.depth;
    spec.bedLevel = 10.0;
    spec.version = 3;
    spec.discharge = kSpeed * row.depth * row.width;
    spec.letters = "UW";
    spec.extraControl = UniformFlowControl(ks);
    if (!row.roughWalls) spec.extraControl += "F 70 1\n";
    ProjectDir dir;
    EXPECT_TRUE(WriteChannelProject(dir.path(), spec));
    EXPECT_EQ(dir.runInProcess(), 1) << row.name;
    const std::string log = dir.read("boogie");
    EXPECT_NE(log.find("\nSolution converged\n"), std::string::npos)
        << row.name << "\n" << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
    const double x1 = 0.6 * spec.length, x2 = 0.9 * spec.length, half = 0.5 * spec.length / spec.columnsAlong;
    return (SectionPressure(x1, half) - SectionPressure(x2, half)) / (kDensity * kG * (x2 - x1));
}

class RigidLidFriction : public ::testing::TestWithParam<LidRow> {};

TEST_P(RigidLidFriction, SlopeOfTheModelOnOneColumn) {
    const LidRow& row = GetParam();
    const double radius = HydraulicRadius(row);
    const double slope = RigidLidSlope(row);
    const int cellsToSymmetry = row.roughWalls ? row.across / 2 : row.layers;
    const double model = SlopeOf(ColumnMeanVelocity(cellsToSymmetry, row.relativeDepth), radius);
    const double bare = SlopeOf(BareLogLawMeanVelocity(row.relativeDepth), radius);
    std::printf("%s: R/ks %.0f, slope %.4e, column %.4e (%+.1f %%), bare log law %.4e (%+.1f %%), iterations %d\n",
                row.name, row.relativeDepth, slope, model, 100.0 * (slope / model - 1.0), bare,
                100.0 * (slope / bare - 1.0), Iter);
    EXPECT_NEAR(slope, model, 0.02 * model);
}

// The wide channel: 0.5 m deep and 1.5 m wide in one column, only the bed
// rough; the slot: 5 m deep and 0.5 m wide in 8 columns of 8 layers, the
// side walls carrying nearly all the friction.
const LidRow kLidRows[] = {
    {"Wide20", 0.5, 1.5, 20.0, 1, 8, false},       {"Wide50", 0.5, 1.5, 50.0, 1, 8, false},
    {"Wide100", 0.5, 1.5, 100.0, 1, 8, false},     {"Wide200", 0.5, 1.5, 200.0, 1, 8, false},
    {"Wide500", 0.5, 1.5, 500.0, 1, 8, false},     {"Wide20In4Layers", 0.5, 1.5, 20.0, 1, 4, false},
    {"Wide20In16Layers", 0.5, 1.5, 20.0, 1, 16, false}, {"Wide500In16Layers", 0.5, 1.5, 500.0, 1, 16, false},
    {"Slot20", 5.0, 0.5, 20.0, 8, 8, true},        {"Slot100", 5.0, 0.5, 100.0, 8, 8, true},
    {"Slot500", 5.0, 0.5, 500.0, 8, 8, true},
};

INSTANTIATE_TEST_SUITE_P(Channels, RigidLidFriction, ::testing::ValuesIn(kLidRows),
                         [](const ::testing::TestParamInfo<LidRow>& i) { return std::string(i.param.name); });


// A channel under a rigid lid is half of a closed duct of twice its depth.
// The duct 1.5 m wide and 1 m high, as a channel 0.5 m deep and 1.5 m wide,
// and turned on its side, as a channel 0.75 m deep and 1 m wide, on the same
// cells: what the bed carries in one the side walls carry in the other, so
// the two slopes agree when the side-wall law, its distances and face areas,
// and the corners are those of the bed. Neither meets the hydraulic-radius
// form: without the secondary currents that an isotropic eddy viscosity
// cannot raise, the corners stay slow and the side walls carry 0.89 of the
// bed's mean shear; at R/ks 20 the slope stays 20 to 21 % below that form
// from 6 to 24 columns across and 8 to 16 layers (7 % of it the wake of the
// wide channel; the gap is largest near this aspect, 10 % at 30:1, 6.5 % on
// the slot), 16 % at R/ks 200.
struct DuctRow {
    const char* name;
    double relativeDepth;
};

void PrintTo(const DuctRow& row, std::ostream* os) { *os << row.name; }

class TurnedDuct : public ::testing::TestWithParam<DuctRow> {};

TEST_P(TurnedDuct, SideWallsCarryWhatTheBedCarries) {
    const double r = GetParam().relativeDepth;
    const LidRow flat{"Flat", 0.5, 1.5, r, 12, 8, true};
    const LidRow upright{"Upright", 0.75, 1.0, r, 16, 6, true};
    const double flatSlope = RigidLidSlope(flat);
    const double uprightSlope = RigidLidSlope(upright);
    const double bare = SlopeOf(BareLogLawMeanVelocity(r), HydraulicRadius(flat));
    std::printf("R/ks %.0f: slope %.4e flat, %.4e upright (%+.2f %%), hydraulic-radius log law %.4e (%+.1f %%)\n", r,
                flatSlope, uprightSlope, 100.0 * (uprightSlope / flatSlope - 1.0), bare,
                100.0 * (flatSlope / bare - 1.0));
    EXPECT_NEAR(uprightSlope, flatSlope, 0.01 * flatSlope);
}

const DuctRow kDuctRows[] = {{"Rough20", 20.0}, {"Rough200", 200.0}};

INSTANTIATE_TEST_SUITE_P(Ducts, TurnedDuct, ::testing::ValuesIn(kDuctRows),
                         [](const ::testing::TestParamInfo<DuctRow>& i) { return std::string(i.param.name); });

}  // namespace
