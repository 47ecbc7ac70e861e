// Small surveyed reaches whose beds rise above the water in places (banks,
// bars, an island, a floodplain's edge), run as a user sets up a river of
// their own: the control of examples/river with the near-bed law in shallow
// columns (F 92 1), a dry depth of 3 cm and a single-layer and least depth of
// 5 cm (F 94 0.03 0.05), the inflow spread by each column's depth (F 202 2
// 0.1), k and epsilon relaxed by half (K 3), and the steady state found by
// time steps of 1.5 s that stop once converged (F 33 1.5 1, F 221 1,
// K 1 15000). The pools between riffles and banks keep their eddies moving
// under steady iterations and settle only so.
// Each must converge with the water it takes in carried through every
// section, and without a runaway velocity at the thin margins. The fixtures are written by
// tests/fixtures/reaches/make_reaches.py.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "state/globals.h"
#include "tests/support/project_dir.h"
#include "tests/support/section_fluxes.h"

namespace fs = std::filesystem;

namespace {

constexpr double kDensity = 1000.0;

// A value of the fixture's reach.txt ("name value" lines).
double ReachFigure(const fs::path& dir, const std::string& name) {
    std::ifstream in(dir / "reach.txt");
    std::string key;
    for (double value; in >> key >> value;) {
        if (key == name) return value;
    }
    ADD_FAILURE() << "no " << name << " in " << (dir / "reach.txt");
    return 0.0;
}

// The largest speed of any cell in a `result`.
double LargestSpeedInResult(const std::string& result) {
    std::istringstream in(result);
    double largest = 0.0;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("C ", 0) != 0) continue;
        std::istringstream row(line.substr(2));
        long cell = 0;
        double u = 0, v = 0, w = 0;
        if (!(row >> cell >> u >> v >> w)) {
            ADD_FAILURE() << "a cell line without its velocity: " << line;
            continue;
        }
        const double speed = std::sqrt(u * u + v * v + w * w);
        largest = std::isfinite(speed) ? std::max(largest, speed) : HUGE_VAL;
    }
    return largest;
}

// The wet area of the inflow's node line: each column's width times the mean
// of its two edges' depths.
double InflowArea() {
    double area = 0.0;
    auto depth = [](int j) { return std::max(0.0, Gridz[1][j][NoGridLinesZ] - Gridz[1][j][1]); };
    for (int j = 2; j <= NoGridLinesY - 1; ++j) {
        area += std::fabs(Gridy[1][j] - Gridy[1][j - 1]) * 0.5 * (depth(j) + depth(j - 1));
    }
    return area;
}

class NaturalReach : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "a run of a thousand iterations: seconds in the release build, minutes under the sanitizers";
#endif
        fixture_ = fs::path(RIVAX_FIXTURES) / "reaches" / GetParam();
        for (const char* name : {"control", "geodata", "unstruc"}) {
            fs::copy_file(fixture_ / name, fs::path(dir_.path()) / name);
        }
    }

    fs::path fixture_;
    ProjectDir dir_;
};

TEST_P(NaturalReach, ConvergesAndCarriesItsInflowThroughEverySection) {
    const double discharge = ReachFigure(fixture_, "discharge");
    ASSERT_GT(discharge, 0.0);

    ASSERT_EQ(dir_.runInProcess(), 1) << dir_.read("boogie");
    const std::string log = dir_.read("boogie");
    EXPECT_NE(log.find("\nSolution converged\n"), std::string::npos) << log.substr(log.size() - 2000);

    // Nothing at the margins runs away: no cell moves five times faster than
    // the inflow's mean.
    const double inflowVelocity = discharge / InflowArea();
    const double largest = LargestSpeedInResult(dir_.read("result"));
    EXPECT_GT(largest, inflowVelocity);
    EXPECT_LT(largest, 5.0 * inflowVelocity) << "mean inflow velocity " << inflowVelocity << " m/s";

    // Every plane between two column lines carries the inflow, the planes
    // beside the dry bed included.
    const std::map<long, double> sections = SectionMassFluxes();
    EXPECT_EQ(static_cast<int>(sections.size()), NoGridLinesX - 3) << "one plane between each two of the columns";
    for (const auto& [x, flux] : sections) {
        EXPECT_NEAR(flux, kDensity * discharge, 0.005 * kDensity * discharge) << "section at x = " << x << " mm";
    }
}

// Free surface but for the island, which runs under a rigid lid.
INSTANTIATE_TEST_SUITE_P(Reaches, NaturalReach,
                         ::testing::Values("trapezoid_banks", "alternate_bars", "island_lid", "bank_bar", "point_bar",
                                           "pool_riffle_banks", "natural_bends", "floodplain"),
                         [](const ::testing::TestParamInfo<const char*>& row) { return std::string(row.param); });

// examples/river with its water lowered to a stage where its bars and banks
// rise above the water, as docs/own-river.md sets up such a reach: the levels
// of the grid's nodes and the discharge of both groups (F 237) lowered with
// it, and the lines the manual gives a bed with shallow margins.
class LowRiver : public ::testing::TestWithParam<double> {
protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "a run of a thousand iterations: seconds in the release build, minutes under the sanitizers";
#endif
    }
    ProjectDir dir_;
};

TEST_P(LowRiver, ConvergesWithTheShallowMarginLines) {
    const double level = GetParam();
    const double discharge = 2.4 * (level - 10.0);
    const fs::path example = fs::path(RIVAX_EXAMPLES) / "river";
    for (const char* name : {"geodata"}) fs::copy_file(example / name, fs::path(dir_.path()) / name);
    std::ifstream grid(example / "unstruc");
    std::ostringstream lowered;
    char text[32];
    std::snprintf(text, sizeof text, "%f", level);
    int nodes = 0;
    for (std::string line; std::getline(grid, line);) {
        // The node lines hold the water level as their third value.
        std::istringstream row(line);
        std::string a, b, c, d, e, f;
        if ((row >> a >> b >> c >> d >> e) && !(row >> f) && c == "11.000000") {
            line = a + " " + b + " " + text + " " + d + " " + e + " ";
            ++nodes;
        }
        lowered << line << "\n";
    }
    ASSERT_EQ(nodes, 61 * 17) << "every node of the 60 x 16 columns lowered";
    dir_.write("unstruc", lowered.str());
    std::ifstream control(example / "control");
    std::ostringstream lines;
    lines << control.rdbuf();
    char extra[200];
    std::snprintf(extra, sizeof extra, "F 237 1 %.4f\nF 237 2 %.4f\nF 92 1\nF 94 0.03 0.05\nF 202 2 0.1\n"
                  "K 3 0.8 0.8 0.8 0.3 0.5 0.5\nF 33 1.5 1\nF 221 1\nK 1 15000\n", discharge, discharge);
    dir_.write("control", lines.str() + extra);

    ASSERT_EQ(dir_.runInProcess(), 1) << dir_.read("boogie");
    const std::string log = dir_.read("boogie");
    EXPECT_NE(log.find("\nSolution converged\n"), std::string::npos) << log.substr(log.size() - 2000);
    for (const auto& [x, flux] : SectionMassFluxes()) {
        EXPECT_NEAR(flux, kDensity * discharge, 0.005 * kDensity * discharge) << "section at x = " << x << " mm";
    }
}

INSTANTIATE_TEST_SUITE_P(Stages, LowRiver, ::testing::Values(10.25, 10.2, 10.15),
                         [](const ::testing::TestParamInfo<double>& row) {
                             return "at_" + std::to_string(static_cast<int>(std::lround(row.param * 100)));
                         });

}  // namespace
