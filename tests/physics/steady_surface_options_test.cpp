// Every free-surface option of a steady run on both update routes (the
// driver's, F 323 0, and the update by option, F 323 1), on a channel whose
// start surface follows its bed at a slope of 0.001 while the flow asks for
// about a third of that: no run may end "Solution converged" with the
// surface where it started. An option that can move the surface converges
// with a surface that moved, or says that it did not converge; one that
// cannot move it in a steady run is refused (5 and 6) or told to be a rigid
// lid (3). A run of seconds in the release build, minutes under the
// sanitizers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "state/globals.h"
#include "tests/support/project_dir.h"
#include "tools/channel_project.h"

namespace {

constexpr double kStartSlope = 0.001;

struct SurfaceOptionRow {
    int option;
    int byOption;  // F 323
};

void PrintTo(const SurfaceOptionRow& row, std::ostream* os) { *os << "F 36 " << row.option << ", F 323 " << row.byOption; }

// 80 m of a channel 4 m wide and 1 m deep over a bed falling 0.001 per
// metre, 3 m3/s through a Strickler bed of M 50, in 40 x 4 columns of 4
// layers; the reference column at the outlet.
ChannelSpec SlopingChannel(const SurfaceOptionRow& row) {
    ChannelSpec spec;
    spec.columnsAlong = 40;
    spec.columnsAcross = 4;
    spec.gridLinesZ = 6;
    spec.length = 80.0;
    spec.width = 4.0;
    spec.depth = 1.0;
    spec.bedLevel = 10.0;
    spec.bedSlope = kStartSlope;
    spec.version = 4;
    spec.discharge = 3.0;
    spec.letters = "UW";
    spec.extraControl = "W 1 50 1 11\nF 91 41 2\nK 1 1500\nK 3 0.8 0.8 0.8 0.3 0.8 0.8\nK 4 2 2 2 5 3 3\n"
                        "K 5 0 0 0 1 0 0\nF 36 " +
                        std::to_string(row.option) + "\nF 323 " + std::to_string(row.byOption) + "\n";
    return spec;
}

// The surface slope from node line 6 (x = 10 m) to node line 36 (x = 70 m).
double SurfaceSlope() {
    auto line = [](int i) {
        double sum = 0.0;
        for (int j = 1; j <= 5; ++j) sum += Gridz[i][j][NoGridLinesZ];
        return sum / 5.0;
    };
    return (line(6) - line(36)) / 60.0;
}

class SteadySurfaceOptions : public ::testing::TestWithParam<SurfaceOptionRow> {};

TEST_P(SteadySurfaceOptions, NoneEndsConvergedWithTheStartSurface) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "runs of seconds each in release, minutes under the sanitizers: run it in the release build";
#endif
    const SurfaceOptionRow& row = GetParam();
    ProjectDir dir;
    ASSERT_TRUE(WriteChannelProject(dir.path(), SlopingChannel(row)));
    const int status = dir.runInProcess();
    const std::string log = dir.read("boogie");
    const std::string tail = log.substr(log.size() > 1500 ? log.size() - 1500 : 0);
    const bool converged = log.find("\nSolution converged\n") != std::string::npos;
    if (row.option == 5 || row.option == 6) {
        EXPECT_EQ(status, kControlRefusedStatus) << tail;
        EXPECT_NE(log.find("Error for F 36 in control\nF 36 " + std::to_string(row.option) +
                           " moves the water surface by the time step (F 17), which a steady run does not have"),
                  std::string::npos)
            << tail;
        EXPECT_NE(log.find("In a steady run the surface moves with F 36 2, 4, 7, 8, 9 or 10\n"), std::string::npos)
            << tail;
        return;
    }
    if (row.option == 3) {
        // The rigid shift is a rigid lid here, and the log says so first.
        EXPECT_NE(log.find("Warning: F 36 3 shifts the whole surface to the level of 'timei', which a steady run "
                           "(no F 17) does not read: the surface stays where it starts, a rigid lid"),
                  std::string::npos)
            << tail;
        EXPECT_NEAR(SurfaceSlope(), kStartSlope, 1e-9);
        return;
    }
    std::printf("F 36 %d, F 323 %d: status %d, %s after %d iterations, surface slope %.6f\n", row.option,
                row.byOption, status, converged ? "converged" : "not converged", Iter, SurfaceSlope());
    if (converged) {
        EXPECT_EQ(status, 1) << tail;
        // The friction of the flow asks for about a third of the bed slope.
        EXPECT_LT(SurfaceSlope(), 0.5 * kStartSlope) << tail;
        EXPECT_GT(SurfaceSlope(), 0.1 * kStartSlope) << tail;
    } else {
        EXPECT_EQ(status, kNotConvergedStatus) << tail;
    }
}

INSTANTIATE_TEST_SUITE_P(Options, SteadySurfaceOptions,
                         ::testing::ValuesIn([] {
                             std::vector<SurfaceOptionRow> rows;
                             for (int byOption : {0, 1}) {
                                 for (int option = 2; option <= 10; ++option) rows.push_back({option, byOption});
                             }
                             return rows;
                         }()),
                         [](const ::testing::TestParamInfo<SurfaceOptionRow>& i) {
                             return "F36_" + std::to_string(i.param.option) + "_F323_" +
                                    std::to_string(i.param.byOption);
                         });

}  // namespace
