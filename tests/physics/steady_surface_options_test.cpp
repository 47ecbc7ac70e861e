// Every free-surface option of a steady run on both update routes (the
// driver's, F 323 0, and the update by option, F 323 1), on a channel whose
// start surface follows its bed at a slope of 0.001 while the flow asks for
// about a third of that: no run may end "Solution converged" with the
// surface where it started. Each option ends its own way: 2, 4, 7, 8 and 10
// converge with the surface at the friction slope; 9 is still moving it
// when K 1 runs out and says so; 5 and 6 cannot move it in a steady run and
// are refused; 3 is told to be a rigid lid. A run of seconds in the release build, minutes under the
// sanitizers.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "state/globals.h"
#include "tests/support/project_dir.h"
#include "tools/channel_project.h"

namespace {

constexpr double kStartSlope = 0.001;

// How a steady run of an option ends on this channel.
enum class SurfaceEnd {
    Settled,      // converged, the surface at the friction slope
    StillMoving,  // all K 1 iterations run (-76), the surface on its way there
    Refused,      // the option needs the time step of an unsteady run
    RigidLid,     // the surface stays where it starts, and the log says so
};

struct SurfaceOptionRow {
    int option;
    int byOption;  // F 323
    SurfaceEnd end;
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

TEST_P(SteadySurfaceOptions, EachOptionEndsAsItShould) {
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
    switch (row.end) {
        case SurfaceEnd::Refused:
            EXPECT_EQ(status, kControlRefusedStatus) << tail;
            EXPECT_NE(log.find("Error for F 36 in control\nF 36 " + std::to_string(row.option) +
                               " moves the water surface by the time step (F 17), which a steady run does not have"),
                      std::string::npos)
                << tail;
            EXPECT_NE(log.find("In a steady run the surface moves with F 36 2, 4, 7, 8, 9 or 10\n"), std::string::npos)
                << tail;
            return;
        case SurfaceEnd::RigidLid:
            // The rigid shift is a rigid lid here, and the log says so first.
            EXPECT_NE(log.find("Warning: F 36 3 shifts the whole surface to the level of 'timei', which a steady "
                               "run (no F 17) does not read: the surface stays where it starts, a rigid lid"),
                      std::string::npos)
                << tail;
            EXPECT_EQ(status, 1) << tail;
            EXPECT_TRUE(converged) << tail;
            EXPECT_NEAR(SurfaceSlope(), kStartSlope, 1e-9);
            return;
        case SurfaceEnd::Settled:
            EXPECT_EQ(status, 1) << tail;
            EXPECT_TRUE(converged) << tail;
            // The friction of the flow asks for a third of the bed slope
            // (0.00033 on either route).
            EXPECT_NEAR(SurfaceSlope(), 0.33 * kStartSlope, 0.04 * kStartSlope) << tail;
            return;
        case SurfaceEnd::StillMoving:
            // F 36 9 updates each column from its own flow alone, so a level
            // change travels about one column per update: over these 40
            // columns it needs several thousand iterations to settle. Within
            // K 1 the surface has left the start but not yet reached the
            // friction slope, and the run says it did not converge.
            EXPECT_EQ(status, kNotConvergedStatus) << tail;
            EXPECT_FALSE(converged) << tail;
            EXPECT_EQ(Iter, 1500);
            EXPECT_LT(SurfaceSlope(), 0.95 * kStartSlope) << tail;
            EXPECT_GT(SurfaceSlope(), 0.5 * kStartSlope) << tail;
            return;
    }
    FAIL() << "no end given";
}

INSTANTIATE_TEST_SUITE_P(Options, SteadySurfaceOptions,
                         ::testing::ValuesIn([] {
                             std::vector<SurfaceOptionRow> rows;
                             const auto endOf = [](int option) {
                                 switch (option) {
                                     case 3: return SurfaceEnd::RigidLid;
                                     case 5:
                                     case 6: return SurfaceEnd::Refused;
                                     case 9: return SurfaceEnd::StillMoving;
                                     default: return SurfaceEnd::Settled;
                                 }
                             };
                             for (int byOption : {0, 1}) {
                                 for (int option = 2; option <= 10; ++option) {
                                     rows.push_back({option, byOption, endOf(option)});
                                 }
                             }
                             return rows;
                         }()),
                         [](const ::testing::TestParamInfo<SurfaceOptionRow>& i) {
                             return "F36_" + std::to_string(i.param.option) + "_F323_" +
                                    std::to_string(i.param.byOption);
                         });

}  // namespace
