// Whole runs with the vertical fluxes taken from each column's balance
// (F 69 4th) in place of the W equation: the inlet and outlet columns get
// their discharge across, not up or down, and the run stays bounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/fatal.h"
#include "tests/support/project_dir.h"
#include "tools/channel_project.h"

namespace {

// The largest value of the last residual line of `boogie`, or -1.
double LastLargestResidual(const std::vector<std::string>& log) {
    for (auto it = log.rbegin(); it != log.rend(); ++it) {
        double r[6];
        int iter = 0;
        if (std::sscanf(it->c_str(), "Iter: %d, Resid: %lf %lf %lf %lf %lf %lf", &iter, &r[0], &r[1], &r[2], &r[3],
                        &r[4], &r[5]) == 7) {
            return *std::max_element(r, r + 6);
        }
    }
    return -1.0;
}

// A plain channel, 1 m3/s through 20 x 2 x 1 m in 20 x 8 columns of 5
// layers. Where the groups' water was left out of the columns' balance, the
// whole discharge of the inlet and outlet columns went up or down them and
// through their beds: by iteration 400 the largest residual was 1.7e8 in
// mode 3 and 46 in mode 1; it is below 0.1 in every mode now.
TEST(ColumnFluxRun, InletAndOutletColumnsStayBounded) {
    for (const int mode : {1, 3, 5}) {
        SCOPED_TRACE(testing::Message() << "F 69 mode " << mode);
        ChannelSpec spec;
        spec.columnsAlong = 20;
        spec.columnsAcross = 8;
        spec.gridLinesZ = 7;
        spec.length = 20.0;
        spec.width = 2.0;
        spec.depth = 1.0;
        spec.bedLevel = 10.0;
        spec.bedSlope = 0.001;
        spec.version = 4;
        spec.discharge = 1.0;
        spec.letters = "UW";
        spec.extraControl = "W 1 50 1 11\nF 206 1\nK 1 400\nF 69 0 0 0 " + std::to_string(mode) + " 0 0 0\n";
        ProjectDir dir;
        ASSERT_TRUE(WriteChannelProject(dir.path(), spec));
        const EngineRun r = dir.run();
        EXPECT_TRUE(r.status == 1 || r.status == kNotConvergedStatus) << r.status << "\n" << JoinLines(r.boogie);
        const double largest = LastLargestResidual(r.boogie);
        ASSERT_GE(largest, 0.0) << JoinLines(r.boogie);
        std::printf("F 69 mode %d: largest residual %.3g at the end\n", mode, largest);
        EXPECT_LT(largest, 5.0) << JoinLines(r.boogie);
    }
}

}  // namespace
