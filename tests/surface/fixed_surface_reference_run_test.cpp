// A fixed surface (F 36 0) with a reference cell (G 6): the water-flow driver
// updates the levels from the pressure field, held at the reference column,
// on a channel 8 m long with 0.2 m3/s flowing through it.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "tests/support/project_dir.h"
#include "tools/channel_project.h"

namespace {

// The water level of every node of a bed state, by (i, j).
std::map<std::pair<int, int>, double> NodeLevels(const std::string& bedres) {
    std::map<std::pair<int, int>, double> levels;
    std::istringstream in(bedres);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        int i = 0, j = 0;
        double cell = 0.0, bed = 0.0, level = 0.0, x = 0.0, y = 0.0, extra = 0.0;
        if ((words >> i >> j >> cell >> bed >> level >> x >> y) && !(words >> extra)) levels[{i, j}] = level;
    }
    return levels;
}

TEST(FixedSurfaceReferenceRun, TheSurfaceFollowsThePressureHeldAtTheReferenceColumn) {
    ChannelSpec spec;
    spec.columnsAlong = 8;
    spec.columnsAcross = 3;
    spec.gridLinesZ = 5;
    spec.length = 8.0;
    spec.width = 1.5;
    spec.depth = 0.5;
    spec.discharge = 0.2;
    spec.version = 3;  // G 6 names a cell of the grid as read
    spec.letters = "UW";
    // The reference is the bed cell of the last column of the first row
    // (i = 9, j = 2), the eighth column; the surface is updated every 10
    // iterations.
    const int layers = MakeChannelProject(spec).cells / (8 * 3);
    spec.extraControl = "K 1 200 10\nK 3 0.8 0.8 0.8 0.3 0.7 0.7\nK 4 2 2 2 10 3 3\nG 6 " +
                        std::to_string(7 * layers + 1) + " 0 0 1.0 10\nF 329 1 1\n";
    ProjectDir dir;
    ASSERT_TRUE(WriteChannelProject(dir.path(), spec));
    const EngineRun r = dir.run();
    ASSERT_EQ(r.status, 1) << JoinLines(r.boogie);
    EXPECT_TRUE(HasLine(r.boogie, "G 6/62 2D reference indexes: 9 2 0 0"));
    EXPECT_TRUE(HasLine(r.boogie, "Solution converged"));
    const auto levels = NodeLevels(dir.read("bedres.t"));
    ASSERT_EQ(levels.size(), 9u * 4u);
    // Held near the start level at the outlet, rising upstream by the drop
    // that the bed friction asks for.
    EXPECT_NEAR(levels.at({9, 2}), 0.5, 2e-4);
    EXPECT_GT(levels.at({1, 2}) - levels.at({9, 2}), 5e-4);
    for (int i = 2; i <= 9; ++i) EXPECT_LT(levels.at({i, 3}), levels.at({i - 1, 3})) << "node line " << i;
}

}  // namespace
