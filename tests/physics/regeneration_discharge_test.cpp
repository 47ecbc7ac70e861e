// A free-surface update regenerates the cells under the new surface and
// carries the flow onto them: every section of the channel must pass the
// discharge it passed before, or each update kicks the flow and the
// iterations after it spend themselves putting the discharge back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "flow/flow_services.h"
#include "state/flow_data.h"
#include "state/globals.h"
#include "state/grid_data.h"
#include "surface/surface_services.h"
#include "tests/support/project_dir.h"
#include "tools/channel_project.h"

namespace {

// The discharge (kg/s) through the cell faces on node line i, over every
// column between node lines i - 1 and i.
double SectionDischarge(int i) {
    double q = 0.0;
    for (int j = 2; j <= NoGridLinesY; ++j) {
        for (int c = static_cast<int>(Gridz[i][j][0]); c > 0; c = Ccellt[c]) q += Fflux[Csurfe[c]];
    }
    return q;
}

// The sections between two columns of cells (not the outlet).
std::vector<double> SectionDischarges() {
    std::vector<double> q;
    for (int i = 2; i < NoGridLinesX && Gridz[i + 1][2][0] > 0.0; ++i) q.push_back(SectionDischarge(i));
    return q;
}

// 0.5 m3/s down a channel 40 m long and 2 m wide, 0.3 m deep on a bed
// sloping 0.0005, the surface updated every 20 iterations (F 36 2). After
// 150 iterations the discharge has formed and the surface still moves by
// some millimetres at an update: velocities carried unscaled onto the new
// cells change the discharge by nearly 1 %.
TEST(RegeneratedGrid, KeepsEverySectionsDischarge) {
    ProjectDir dir;
    ChannelSpec spec;
    spec.columnsAlong = 40;
    spec.columnsAcross = 2;
    spec.gridLinesZ = 6;
    spec.length = 40.0;
    spec.width = 2.0;
    spec.depth = 0.3;
    spec.bedSlope = 0.0005;
    spec.discharge = 0.5;
    spec.version = 4;
    spec.letters = "UW";
    spec.extraControl = "W 1 50 1 1\nF 36 2\nF 91 41 2\nF 105 20\nK 1 150\n"
                        "K 3 0.8 0.8 0.8 0.3 0.7 0.7\nK 4 2 2 2 10 3 3\n";
    ASSERT_TRUE(WriteChannelProject(dir.path(), spec));
    // 150 iterations, short of convergence (-76): the flow is what is needed.
    const int status = dir.runInProcess();
    ASSERT_TRUE(status == 1 || status == kNotConvergedStatus) << status << "\n" << dir.read("boogie");

    // The fluxes of the last velocities on the grid they were computed on,
    // then those of the same flow carried onto the regenerated cells.
    ComputeSurfaceFluxes(FirstSurface, LastSurface);
    const std::vector<double> before = SectionDischarges();
    std::vector<double> levels;
    for (int i = 1; i <= NoGridLinesX; ++i) levels.push_back(Gridz[i][2][NoGridLinesZ]);
    surface();
    const std::vector<double> after = SectionDischarges();
    double moved = 0.0, worst = 0.0;
    for (int i = 1; i <= NoGridLinesX; ++i) {
        moved = std::max(moved, std::fabs(Gridz[i][2][NoGridLinesZ] - levels[static_cast<size_t>(i - 1)]));
    }
    ASSERT_EQ(before.size(), after.size());
    for (size_t k = 0; k < before.size(); ++k) {
        SCOPED_TRACE(k + 2);
        ASSERT_GT(before[k], 0.9 * 500.0);
        const double change = std::fabs(after[k] / before[k] - 1.0);
        worst = std::max(worst, change);
        EXPECT_LT(change, 5e-4) << before[k] << " " << after[k];
    }
    std::printf("after %d iterations the surface moved up to %.5f m; largest change of the discharge of %zu "
                "sections %.4f %%\n",
                Iter, moved, before.size(), 100.0 * worst);
    EXPECT_GT(moved, 1e-4) << "the update moved no surface: nothing was tested";
}

}  // namespace
