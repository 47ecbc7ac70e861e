// The water surface of steady flow down straight channels over a flat bed,
// run to convergence with the surface from the pressures (the reference at
// the outlet, the default relaxation and update interval) and held against
// the gradually varied flow profile: dh/dx = -Sf / (1 - Fr^2), integrated
// upstream from the engine's own depth at the downstream station, with the
// friction slope of the rough log-wake law over the hydraulic radius of the
// walls that carry friction, U/u* = 2.5 ln(R/ks) + 6.0 + PI/kappa, Sf =
// u*^2/(g R), PI = 0.2.
//
// The wake is the model's: standard k-epsilon over a rough bed gives the
// depth mean about 0.5 u* above the bare log law (the rigid-lid tables show
// it). Under layer refinement the frictionless-walled channel of 0.8 m at
// h/ks 40 stays there: 10 layers -0.6 %, 20 layers -1.1 % against the
// log-wake profile, -6.6 % and -7.0 % against the bare log law.
//
// The rough walls are held on a slot ten times as deep as wide, where the
// hydraulic radius is a closed form of the section. In a section of a width
// of 0.25 to 4 depths the corners take part: a slot 2 m deep and 0.5 m wide
// stays 3 to 6 % below the hydraulic-radius profile (8 or 16 columns across,
// 8 or 16 layers), and a channel 3 m wide and 0.8 m deep 11 % below (3, 6
// or 12 columns across, 5 or 10 layers), so neither is a row here.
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
constexpr double kWake = 0.2;  // Coles' wake strength of open-channel flow

struct SurfaceDropRow {
    const char* name;
    double length, width, depth;  // m; depth at the start and at the outlet
    double discharge;             // m3/s
    double roughness;             // ks, m
    int along, across, layers;
    bool roughWalls;              // false: F 70 1, only the bed carries friction
};

void PrintTo(const SurfaceDropRow& row, std::ostream* os) { *os << row.name; }

struct Friction {
    const SurfaceDropRow& row;
    double wake;

    double Slope(double h) const {
        const double area = row.width * h;
        const double radius = row.roughWalls ? area / (row.width + 2.0 * h) : h;
        const double ustar = row.discharge / area / (2.5 * std::log(radius / row.roughness) + 6.0 + wake / 0.4);
        return ustar * ustar / (kG * radius);
    }

    // The rise of the surface over a flat bed from depth h at x2 upstream to
    // x1, by fourth-order Runge-Kutta in 400 steps.
    double Rise(double h, double x1, double x2) const {
        auto upstreamGradient = [this](double d) {
            const double u = row.discharge / (row.width * d);
            return Slope(d) / (1.0 - u * u / (kG * d));
        };
        const int steps = 400;
        const double dx = (x2 - x1) / steps;
        const double start = h;
        for (int n = 0; n < steps; ++n) {
            const double k1 = upstreamGradient(h);
            const double k2 = upstreamGradient(h + 0.5 * dx * k1);
            const double k3 = upstreamGradient(h + 0.5 * dx * k2);
            const double k4 = upstreamGradient(h + dx * k3);
            h += dx * (k1 + 2.0 * k2 + 2.0 * k3 + k4) / 6.0;
        }
        return h - start;
    }
};

constexpr double kBed = 10.0;

class SurfaceDropTable : public ::testing::TestWithParam<SurfaceDropRow> {
protected:
    void Run(const SurfaceDropRow& row) {
        ChannelSpec spec;
        spec.columnsAlong = row.along;
        spec.columnsAcross = row.across;
        spec.gridLinesZ = row.layers + 1;
        spec.length = row.length;
        spec.width = row.width;
        spec.depth = row.depth;
        spec.bedLevel = kBed;
        spec.version = 4;
        spec.discharge = row.discharge;
        spec.letters = "UW";
        char text[400];
        std::snprintf(text, sizeof text,
                      "F 16 %.6g\nF 202 2 %.6g\nF 24 0\nK 1 4000\nK 3 0.8 0.8 0.8 0.3 0.8 0.8\nK 4 2 2 2 5 3 3\n"
                      "K 5 0 0 0 1 0 0\nF 36 2\nF 91 %d 2\n",
                      row.roughness, row.roughness, row.along + 1);
        spec.extraControl = text;
        if (!row.roughWalls) spec.extraControl += "F 70 1\n";
        ASSERT_TRUE(WriteChannelProject(dir_.path(), spec));
        status_ = dir_.runInProcess();
        log_ = dir_.read("boogie");
    }

    ProjectDir dir_;
    int status_ = 0;
    std::string log_;
};

TEST_P(SurfaceDropTable, DropFollowsTheBackwaterProfile) {
    const SurfaceDropRow& row = GetParam();
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a run of a minute under the sanitizers: run it in the release build";
#endif
    Run(row);
    EXPECT_EQ(status_, 1) << log_;
    ASSERT_NE(log_.find("\nSolution converged\n"), std::string::npos)
        << log_.substr(log_.size() > 3000 ? log_.size() - 3000 : 0);
    // From a tenth to nine tenths of the length: past the development of the
    // inflow, clear of the outlet.
    const int i1 = row.along / 10 + 1, i2 = row.along - row.along / 10 + 1;
    const double column = row.length / row.along;
    const double x1 = (i1 - 1) * column, x2 = (i2 - 1) * column;
    const double drop = LineLevel(i1) - LineLevel(i2);
    const double downstreamDepth = LineLevel(i2) - kBed;
    const double expected = Friction{row, kWake}.Rise(downstreamDepth, x1, x2);
    const double bare = Friction{row, 0.0}.Rise(downstreamDepth, x1, x2);
    std::printf("%s: drop %.5f m, log-wake profile %.5f m (%+.1f %%), bare log law %.5f m (%+.1f %%), iterations %d\n",
                row.name, drop, expected, 100.0 * (drop / expected - 1.0), bare, 100.0 * (drop / bare - 1.0), Iter);
    EXPECT_NEAR(drop, expected, 0.05 * expected);
}

const SurfaceDropRow kSurfaceDropRows[] = {
    // 0.8 m deep, 3 m wide, 1.2 m3/s over a bed of ks (26/50)^6, 200 m.
    {"FrictionlessWallsDepth40ks", 200.0, 3.0, 0.8, 1.2, 0.0197706, 100, 1, 10, false},
    {"FrictionlessWallsDepth20ks", 100.0, 3.0, 0.4, 0.6, 0.02, 50, 1, 8, false},
    {"FrictionlessWallsDepth200ks", 200.0, 3.0, 2.0, 3.0, 0.01, 50, 1, 8, false},
    // A slot 5 m deep and 0.5 m wide: R/ks 24.
    {"RoughSlot", 100.0, 0.5, 5.0, 1.25, 0.01, 50, 8, 8, true},
};

INSTANTIATE_TEST_SUITE_P(Channels, SurfaceDropTable, ::testing::ValuesIn(kSurfaceDropRows),
                         [](const ::testing::TestParamInfo<SurfaceDropRow>& i) { return std::string(i.param.name); });

}  // namespace
