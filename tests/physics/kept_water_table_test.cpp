// Whole runs of the drivers over a depth-averaged block, held to the water
// they are given: the hydrostatic and the depth-averaged drivers carry the
// inflow through every section of the channel, and the shallow-water solver
// stores the inflow surplus in time and runs its bore at the bore's speed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "state/drivers_data.h"
#include "state/flow_data.h"
#include "state/globals.h"
#include "state/grid_data.h"
#include "tests/drivers/shallow_water_flume.h"
#include "tests/physics/physics_channel.h"
#include "tests/support/project_dir.h"
#include "tools/channel_project.h"

namespace {

constexpr double kGravity = 9.81;

// ---- Channel rows: every section carries the inflow ---------------------

// The last cell of the 3D blocks: the depth-averaged block follows them.
int LastThreeDimensionalCell() {
    for (int b = 1; b <= NoBlocks; ++b) {
        if (BlockTable[b].depthAveraged != 0) return BlockTable[b].firstCell - 1;
    }
    return NoCells;
}

// Sections across the channel, keyed by x in mm: the discharge of the cell
// velocities (m3/s) through the cell centres, and of the face fluxes
// through the east faces of the cells.
struct Sections {
    std::map<long, double> velocities, faces;
};

Sections MeasureSections() {
    Sections s;
    for (int c = 1; c <= LastThreeDimensionalCell(); ++c) {
        s.velocities[std::lround(1000.0 * Cxcenter[c])] += Cu[c] * Cvol[c] / (2.0 * Cidist[c]);
        if (Ccelle[c] > 0) s.faces[std::lround(1000.0 * (Cxcenter[c] + Cidist[c]))] += 0.001 * Fflux[Csurfe[c]];
    }
    return s;
}

void ExpectEverySectionCarries(const std::map<long, double>& sections, double discharge, const char* what) {
    ASSERT_GE(sections.size(), 39u) << what;
    double least = HUGE_VAL, most = -HUGE_VAL;
    for (const auto& [x, q] : sections) {
        least = std::min(least, q);
        most = std::max(most, q);
        EXPECT_NEAR(q, discharge, 0.001 * discharge) << what << " at x = " << 0.001 * static_cast<double>(x) << " m";
    }
    std::printf("%s: sections carry %.5f to %.5f m3/s\n", what, least, most);
}

// ---- Shallow-water rows: volume and bore in time -------------------------

// The flume's start state and what the inflow face feeds in (m2/s).
constexpr double kStartDepth = 0.22, kStartUnitDischarge = 0.2 * 0.22, kInflowUnitDischarge = 0.066;
constexpr double kFlumeWidth = 0.5;

// The depth behind a bore that raises the unit discharge from the start
// state's to the inflow's, and its speed: mass and momentum across the
// front (Rankine-Hugoniot), solved by bisection on the momentum defect.
struct Bore {
    double depth, speed;
};

Bore BoreOfTheInflow() {
    const double h1 = kStartDepth, q1 = kStartUnitDischarge, q2 = kInflowUnitDischarge;
    const auto defect = [&](double h2) {
        const double speed = (q2 - q1) / (h2 - h1);
        return (q2 * q2 / h2 + 0.5 * kGravity * h2 * h2) - (q1 * q1 / h1 + 0.5 * kGravity * h1 * h1) -
               speed * (q2 - q1);
    };
    double low = h1 + 1e-6, high = 2.0 * h1;
    for (int n = 0; n < 200; ++n) {
        const double mid = 0.5 * (low + high);
        (defect(mid) > 0.0) == (defect(high) > 0.0) ? high = mid : low = mid;
    }
    const double h2 = 0.5 * (low + high);
    return {h2, (q2 - q1) / (h2 - h1)};
}

struct FlumeState {
    double volume;  // m3 above the start depth
    double front;   // x of the bore front, m
};

// The front is where the depth along the channel first rises above the
// middle of the jump, looked for from the outflow upstream.
FlumeState MeasureFlume(const Bore& bore) {
    const BlockRecord& r = FlumeBlock();
    FlumeState s{0.0, 0.0};
    std::map<long, std::pair<double, int>> alongX;
    for (int c = r.firstCell; c <= r.lastCell; ++c) {
        s.volume += (Depth(c) - kStartDepth) * Fareaz[Csurfb[c]];
        auto& [sum, n] = alongX[std::lround(1000.0 * Cxcenter[c])];
        sum += Depth(c);
        ++n;
    }
    const double middle = 0.5 * (kStartDepth + bore.depth);
    double xAbove = 0.0, hAbove = 0.0, xBelow = 0.0, hBelow = 0.0;
    for (auto it = alongX.rbegin(); it != alongX.rend(); ++it) {
        const double x = 0.001 * static_cast<double>(it->first), h = it->second.first / it->second.second;
        if (h > middle) {
            xAbove = x;
            hAbove = h;
            break;
        }
        xBelow = x;
        hBelow = h;
    }
    s.front = xAbove + (xBelow - xAbove) * (hAbove - middle) / (hAbove - hBelow + 1e-30);
    return s;
}

// ---- The table -----------------------------------------------------------

struct KeptWaterRow {
    const char* name;
    std::function<void(const ProjectDir&)> check;
};

void PrintTo(const KeptWaterRow& row, std::ostream* os) { *os << row.name; }

// The channel of the review: 20 x 2 x 1 m in 40 x 8 columns of 10 layers,
// 1 m3/s over a Strickler bed of 50, with its grid generated so that the
// depth-averaged block is appended.
void ChannelCarriesTheInflow(const ProjectDir& dir, const std::string& control, bool faces, int expected) {
    ChannelSpec spec = ExampleChannelSpec("UW", control);
    spec.version = 4;
    ASSERT_TRUE(WriteChannelProject(dir.path(), spec));
    const int status = dir.runInProcess();
    // These drivers run to K 1: a settled flow ends there as converged, a
    // short run as not converged (-76), and neither as a 3D field out of
    // balance (-1).
    ASSERT_EQ(status, expected) << dir.read("boogie");
    const Sections s = MeasureSections();
    ExpectEverySectionCarries(s.velocities, spec.discharge, "cell velocities");
    if (faces) ExpectEverySectionCarries(s.faces, spec.discharge, "face fluxes");
}

// The flume of 0.22 m at 0.2 m/s fed 0.066 m2/s: the surplus raises a bore
// that runs downstream. Strickler 180 keeps the friction's slowing of the
// outflow (its only other change of volume before the bore arrives) below
// 0.5 % of the surplus.
void FlumeStoresTheSurplus(const ProjectDir& dir, double dt) {
    const Bore bore = BoreOfTheInflow();
    EXPECT_NEAR(bore.speed, 1.733, 0.001);  // against u + sqrt(g h) = 1.669 m/s of the start state
    FlumeState at[2];
    const double times[2] = {4.0, 8.0};
    for (int k = 0; k < 2; ++k) {
        const int steps = static_cast<int>(std::lround(times[k] / dt));
        const std::string control = "F 311 1\nW 1 180 1 11\nF 17 " + std::to_string(dt) + "\nK 1 " +
                                    std::to_string(steps) + "\n";
        const FlumeRun run = RunFlume(dir, Flume(control));
        ASSERT_EQ(run.status, 1) << run.log.substr(0, 2000);
        at[k] = MeasureFlume(bore);
        const double surplus = (kInflowUnitDischarge - kStartUnitDischarge) * kFlumeWidth * times[k];
        std::printf("t %.1f s: stored %.6f m3 of a surplus of %.6f m3, front at %.3f m\n", times[k], at[k].volume,
                    surplus, at[k].front);
        EXPECT_NEAR(at[k].volume, surplus, 0.01 * surplus);
    }
    const double speed = (at[1].front - at[0].front) / (times[1] - times[0]);
    std::printf("bore front at %.3f m/s against %.3f m/s\n", speed, bore.speed);
    EXPECT_NEAR(speed, bore.speed, 0.15 * bore.speed);
}

const KeptWaterRow kRows[] = {
    {"HydrostaticDriver", [](const ProjectDir& d) { ChannelCarriesTheInflow(d, "F 68 1\nK 1 300\n", true, 1); }},
    {"HydrostaticDriverShortRun",
     [](const ProjectDir& d) { ChannelCarriesTheInflow(d, "F 68 1\nK 1 30\n", true, kNotConvergedStatus); }},
    {"DepthAveragedDriver", [](const ProjectDir& d) { ChannelCarriesTheInflow(d, "F 68 3\nK 1 100\n", false, 1); }},
    {"ShallowWaterSolver", [](const ProjectDir& d) { FlumeStoresTheSurplus(d, 0.005); }},
};

class KeptWater : public ::testing::TestWithParam<KeptWaterRow> {
protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "whole runs of minutes under the sanitizers: run them in the release build";
#endif
    }
};

TEST_P(KeptWater, RunKeepsItsWater) {
    ProjectDir dir;
    GetParam().check(dir);
}

INSTANTIATE_TEST_SUITE_P(Runs, KeptWater, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<KeptWaterRow>& i) { return std::string(i.param.name); });

}  // namespace
