// The level equation of F 36 = 9 under the solver settings a slow case is
// advised to try (the block correction, fewer pressure sweeps, k and epsilon
// relaxed at 0.8): the flow then meets its limits within a few hundred
// iterations, long before the uncoupled columns of F 36 = 9 have carried
// the reference level up the channel, and the run must not end there.
//
// A channel 150 m long and 2 m wide on a bed sloping 0.0005, 0.6 m3/s over a
// Strickler bed of 40, started with a level surface at 0.6 m, which the
// outlet column keeps: the water deepens downstream, and the surface falls
// by the friction of a backwater curve (about 0.05 m from x = 15 to 135 m).
// The node pressure method (F 36 2) sets it up under the same settings in a
// few hundred iterations; F 36 9 must come to the same drop.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "state/globals.h"
#include "tests/support/project_dir.h"
#include "tools/channel_project.h"

namespace {

constexpr const char* kAdvice = "K 3 0.8 0.8 0.8 0.3 0.8 0.8\nK 4 2 2 2 5 3 3\nK 5 0 0 0 1 0 0\n";

// Every node of `koordina` at one water level.
std::string LevelSurface(const std::string& koordina, double level) {
    std::istringstream in(koordina);
    std::string out, line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        int i = 0, j = 0;
        double x = 0.0, y = 0.0, bed = 0.0, z = 0.0;
        if (!(words >> i >> j >> x >> y >> bed >> z)) {
            out += line + "\n";
            continue;
        }
        char text[200];
        std::snprintf(text, sizeof text, "%d %d %f %f %f %f\n", i, j, x, y, bed, level);
        out += text;
    }
    return out;
}

// Mean level of the nodes of line i (3 nodes across).
double LineLevel(int i) { return (Gridz[i][1][NoGridLinesZ] + Gridz[i][2][NoGridLinesZ] + Gridz[i][3][NoGridLinesZ]) / 3.0; }

struct Outcome {
    int status = 0;
    bool converged = false;
    double drop = 0.0;  // from x = 15 to 135 m
    int iterations = 0;
    std::string log;
};

Outcome RunChannel(const std::string& surface) {
    ProjectDir dir;
    ChannelSpec spec;
    spec.columnsAlong = 75;
    spec.columnsAcross = 2;
    spec.gridLinesZ = 6;
    spec.length = 150.0;
    spec.width = 2.0;
    spec.depth = 0.6;
    spec.bedSlope = 0.0005;
    spec.version = 4;
    spec.discharge = 0.6;
    spec.letters = "UW";
    spec.extraControl = "W 1 40 1.0 0.6\n" + surface + "F 91 76 2\nF 345 1e-9\nK 1 12000\n" + kAdvice;
    EXPECT_TRUE(WriteChannelProject(dir.path(), spec));
    dir.write("koordina", LevelSurface(dir.read("koordina"), 0.6));
    Outcome o;
    o.status = dir.runInProcess();
    o.log = dir.read("boogie");
    o.converged = o.log.find("\nSolution converged\n") != std::string::npos;
    // Node lines 8 and 9 stand at x = 14 and 16 m, 68 and 69 at 134 and 136 m.
    o.drop = 0.5 * (LineLevel(8) + LineLevel(9)) - 0.5 * (LineLevel(68) + LineLevel(69));
    o.iterations = Iter;
    return o;
}

TEST(LevelEquationAdvice, LevelEquationNineReachesTheFrictionDropOfTheNodePressureMethod) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a run of half a minute in the release build: run it there";
#endif
    const Outcome pressure = RunChannel("F 36 2\n");
    ASSERT_EQ(pressure.status, 1) << pressure.log;
    ASSERT_TRUE(pressure.converged) << pressure.log.substr(pressure.log.size() > 2000 ? pressure.log.size() - 2000 : 0);
    // The backwater curve of the channel gives about 0.05 m.
    EXPECT_GT(pressure.drop, 0.04);
    EXPECT_LT(pressure.drop, 0.06);

    const Outcome nine = RunChannel("F 36 9\n");
    std::printf("drop from x = 15 to 135 m: F 36 2 %.5f m (%d iterations), F 36 9 %.5f m (%d iterations)\n",
                pressure.drop, pressure.iterations, nine.drop, nine.iterations);
    ASSERT_EQ(nine.status, 1) << nine.log;
    EXPECT_TRUE(nine.converged) << nine.log.substr(nine.log.size() > 2000 ? nine.log.size() - 2000 : 0);
    EXPECT_NEAR(nine.drop, pressure.drop, 0.1 * pressure.drop);
}

}  // namespace
