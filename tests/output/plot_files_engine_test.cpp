// The plot files of a channel run through the built engine, loaded by VTK's
// own legacy and Tecplot readers.
#include <algorithm>

#include "tests/output/results_case.h"
#include "tests/support/project_dir.h"

namespace {

// Velocities, bed level and depth of the flat channel of 1 m depth, in all
// four plot files.
TEST(PlotFilesEngine, ChannelPlotsLoadInTheRealReaders) {
    ProjectDir dir;
    ChannelSpec spec = ResultsChannel("G 24 3 u 1 0 z 0 0 y 0 0\nF 329 1 1 1 0 1 1 1\n");
    spec.letters = "UMX";
    ASSERT_TRUE(WriteChannelProject(dir.path(), spec));
    const EngineRun run = dir.run();
    ASSERT_EQ(run.status, 0) << JoinLines(run.boogie);

    const std::vector<std::string> plan = SplitLines(dir.read("tecplot2.dat"));
    ASSERT_EQ(plan.size(), 4u + 80u);
    EXPECT_EQ(plan[1], R"(VARIABLES="X1","X2","X3","Ux","Uy","Horiz. velocity","Bed level","Depth")");
    EXPECT_EQ(plan[2], "ZONE I=10,J=8,F=POINT");
    for (size_t n = 4; n < plan.size(); ++n) {
        const std::vector<std::string> w = Words(plan[n]);
        ASSERT_EQ(w.size(), 8u) << plan[n];
        EXPECT_EQ(w[7], "1.000000e+00") << plan[n];
    }

    const LoadResult load = LoadWithVtk(dir.path(), {
        "legacy", "pav2_00000.vtk", "80", "63", "Depth=1:1", "Bed_level=0:0", "Horiz_velocity=0:0", "Velocities", "--",
        "legacy", "ParaView3U.vtk", "189", "96", "Depth=1:1", "Bed_level=0:0", "Horiz_velocity=0:0", "Velocity", "--",
        "tecplot", "tecplfe.dat", "189", "96", "Depth=1:1", "Bed level=0:0", "Ux=0:0", "No=0:0", "--",
        "tecplot", "tecplot2.dat", "80", "63", "Depth=1:1", "X3=0:1",
    });
    if (load.status == 77 || load.status == 127) {
        GTEST_SKIP() << "Debian's /usr/bin/python3 cannot import vtk (install python3-vtk9): " << load.out;
    }
    EXPECT_EQ(load.status, 0) << load.out;
}

// A channel surveyed in UTM (x near 512,000 m, y near 6,543,000 m) of
// 0.25 m by 0.1 m columns: a float rounds y to half a metre and x to 3 cm.
// The plot files declare their points double, and VTK's own reader loads
// every cell with the volume (3D) or a plan area (the plan file) it has.
TEST(PlotFilesEngine, PointsAtRealWorldCoordinatesKeepTheirDigits) {
    ProjectDir dir;
    ChannelSpec spec = ResultsChannel("G 24 1 z 0 0\nF 329 1 1 0 0 0 1 1\n");
    spec.length = 2.0;
    spec.width = 0.6;
    spec.x0 = 512345.678;
    spec.y0 = 6543210.123;
    spec.letters = "UMX";
    ASSERT_TRUE(WriteChannelProject(dir.path(), spec));
    const EngineRun run = dir.run();
    ASSERT_EQ(run.status, 0) << JoinLines(run.boogie);
    EXPECT_EQ(SplitLines(dir.read("ParaView3U.vtk")).at(4), "POINTS 189 double");
    EXPECT_EQ(SplitLines(dir.read("pav2_00000.vtk")).at(5), "POINTS 80 double");
    // 0.25 x 0.1 m columns of two 0.5 m layers; the plan's ring cells are
    // halves and quarters of a column.
    const LoadResult load = LoadWithVtk(dir.path(), {
        "legacy", "ParaView3U.vtk", "189", "96", "sizes=0.0124999:0.0125001", "--",
        "legacy", "pav2_00000.vtk", "80", "63", "sizes=0.0062499:0.0250001",
    });
    if (VtkMissing(load)) GTEST_SKIP() << "Debian's /usr/bin/python3 cannot import vtk (install python3-vtk9): " << load.out;
    EXPECT_EQ(load.status, 0) << load.out;

    // Near the origin a float holds every digit: the points stay float.
    ProjectDir near;
    spec.x0 = spec.y0 = 0.0;
    ASSERT_TRUE(WriteChannelProject(near.path(), spec));
    ASSERT_EQ(near.run().status, 0);
    EXPECT_EQ(SplitLines(near.read("ParaView3U.vtk")).at(4), "POINTS 189 float");
    EXPECT_EQ(SplitLines(near.read("pav2_00000.vtk")).at(5), "POINTS 80 float");
}

// The values of the SCALARS entry `name` of a VTK file's lines.
std::vector<double> ScalarsOf(const std::vector<std::string>& lines, const std::string& name, size_t count) {
    std::vector<double> values;
    size_t n = 0;
    while (n < lines.size() && lines[n] != "SCALARS " + name + " float") ++n;
    for (n += 2; n < lines.size() && values.size() < count; ++n) {
        for (const std::string& w : Words(lines[n])) values.push_back(std::stod(w));
    }
    return values;
}

// Columns (2..4, 2..3) emptied by G 13 (column 2 goes with the two the
// region names): no water stands there in the plan file, and the 3D file
// holds only points that cells use, none of them at a level of 0.
TEST(PlotFilesEngine, EmptiedColumnsAreDryAndHoldNoPoints) {
    ProjectDir dir;
    ChannelSpec spec = ResultsChannel("G 13 0 3 4 2 3 2 4\nG 24 3 v 0 0 y 0 0 z 0 0\nF 329 1 1 0 0 0 1 1\n");
    spec.version = 4;
    spec.bedLevel = 10.0;
    spec.letters = "UMX";
    ASSERT_TRUE(WriteChannelProject(dir.path(), spec));
    const EngineRun run = dir.run();
    ASSERT_EQ(run.status, 0) << JoinLines(run.boogie);

    // 10 x 8 points, rows j outer: the ring and the emptied columns.
    const std::vector<std::string> plan = SplitLines(dir.read("pav2_00000.vtk"));
    const std::vector<double> depth = ScalarsOf(plan, "Depth", 80), level = ScalarsOf(plan, "Water_level", 80),
                              bed = ScalarsOf(plan, "Bed_level", 80);
    ASSERT_EQ(depth.size(), 80u);
    ASSERT_EQ(level.size(), 80u);
    ASSERT_EQ(bed.size(), 80u);
    for (size_t n = 0; n < 80; ++n) {
        const bool emptied = n / 10 <= 2 && n % 10 <= 3;
        EXPECT_EQ(depth[n], emptied ? 0.0 : 1.0) << n;
        EXPECT_EQ(level[n], emptied ? bed[n] : 11.0) << n;
    }

    const std::vector<std::string> grid = SplitLines(dir.read("ParaView3U.vtk"));
    ASSERT_GT(grid.size(), 5u);
    const std::vector<std::string> head = Words(grid[4]);
    ASSERT_EQ(head.size(), 3u);
    const size_t points = std::stoul(head[1]);
    std::vector<bool> used(points, false);
    size_t n = 5 + points + 1;
    ASSERT_EQ(Words(grid[n])[0], "CELLS");
    const size_t cells = std::stoul(Words(grid[n])[1]);
    for (size_t c = 1; c <= cells; ++c) {
        const std::vector<std::string> w = Words(grid[n + c]);
        for (size_t k = 1; k < w.size(); ++k) used.at(std::stoul(w[k])) = true;
    }
    EXPECT_EQ(std::count(used.begin(), used.end(), false), 0);
    for (const double v : ScalarsOf(grid, "Water_level", points)) EXPECT_EQ(v, 11.0);

    const LoadResult load = LoadWithVtk(dir.path(), {"legacy", "ParaView3U.vtk", std::to_string(points),
                                                     std::to_string(cells), "Water_level=11:11", "Depth=1:1"});
    if (VtkMissing(load)) GTEST_SKIP() << "Debian's /usr/bin/python3 cannot import vtk (install python3-vtk9): " << load.out;
    EXPECT_EQ(load.status, 0) << load.out;
}

}  // namespace
