// A free-surface channel whose surface settles must let the flow under it
// converge: each update regenerates the grid, and whatever that does to a
// settled flow returns at every update and holds the residuals up.
#include <gtest/gtest.h>

#include <string>

#include "state/globals.h"
#include "tests/support/project_dir.h"
#include "tools/channel_project.h"

namespace {

// 50 m of a channel 3 m wide and 0.8 m deep, 1.2 m3/s, in 25 columns of 10
// layers over a Strickler bed of M 50 and frictionless side walls; the
// surface from the pressures every 10 iterations (the default) with the
// default relaxation, the reference at the outlet.
ChannelSpec SettlingChannel(int iterations) {
    ChannelSpec spec;
    spec.columnsAlong = 25;
    spec.columnsAcross = 1;
    spec.gridLinesZ = 11;
    spec.length = 50.0;
    spec.width = 3.0;
    spec.depth = 0.8;
    spec.bedLevel = 10.0;
    spec.version = 4;
    spec.discharge = 1.2;
    spec.letters = "UW";
    spec.extraControl = "W 1 50 1 10.8\nF 24 0\nF 70 1\nK 1 " + std::to_string(iterations) +
                        "\nK 3 0.8 0.8 0.8 0.3 0.8 0.8\nK 4 2 2 2 5 3 3\nK 5 0 0 0 1 0 0\nF 36 2\nF 91 26 2\n";
    return spec;
}

TEST(SettledSurfaceRun, FlowUnderTheSettledSurfaceConverges) {
    ProjectDir dir;
    ASSERT_TRUE(WriteChannelProject(dir.path(), SettlingChannel(1500)));
    const int status = dir.runInProcess();
    const std::string log = dir.read("boogie");
    EXPECT_EQ(status, 1) << log;
    // A regeneration that drops the pressure smoothing of the fluxes leaves
    // the epsilon residual cycling with the updates, from about 0.5 after
    // each one back to 3e-3 before the next, never reaching the limit; with
    // the smoothing kept the run converges in about 470 iterations.
    ASSERT_NE(log.find("\nSolution converged\n"), std::string::npos) << log.substr(log.size() > 2000 ? log.size() - 2000 : 0);
    EXPECT_LT(Iter, 1000);
    // The water falls towards the outlet, by the friction of the bed.
    EXPECT_GT(Gridz[6][2][NoGridLinesZ], Gridz[26][2][NoGridLinesZ] + 0.002);
}

}  // namespace
