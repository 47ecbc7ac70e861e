// The rectangular-channel writer that tests and the example rely on.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/support/project_dir.h"
#include "tools/channel_project.h"

namespace {

int CountLines(const std::string& text) {
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

TEST(ChannelProject, CountsFollowTheSizes) {
    ChannelSpec spec;
    spec.columnsAlong = 5;
    spec.columnsAcross = 2;
    spec.gridLinesZ = 5;
    spec.version = 3;
    ChannelProject p = MakeChannelProject(spec);
    EXPECT_EQ(p.cells, 5 * 2 * 3);
    EXPECT_EQ(p.points, 6 * 3 * 4);
    // Faces across i, across j and across k.
    EXPECT_EQ(p.surfaces, 6 * 2 * 3 + 5 * 3 * 3 + 5 * 2 * 4);
    EXPECT_EQ(p.unstruc.substr(0, p.unstruc.find('\n')), "3 30 121 1 0 0 0 72");
    EXPECT_EQ(CountLines(p.koordina), 6 * 3);
    EXPECT_NE(p.control.find("F 2 UHX\nG 1 7 4 5 1\n"), std::string::npos) << p.control;

    spec.version = 4;
    ChannelProject v4 = MakeChannelProject(spec);
    EXPECT_EQ(v4.unstruc.substr(0, v4.unstruc.find('\n')), "4 30 121 1 0 0 0 72");
    // Header, block, nine groups of two lines, ten source-cell groups, nodes.
    EXPECT_EQ(CountLines(v4.unstruc), 1 + 1 + 18 + 10 + 6 * 3);
}

TEST(ChannelProject, TheWaterSurfaceFollowsTheSlopingBed) {
    ChannelSpec spec;
    spec.columnsAlong = 4;
    spec.length = 100.0;
    spec.bedLevel = 10.0;
    spec.bedSlope = 0.001;
    spec.depth = 2.0;
    spec.x0 = 500.0;
    ChannelProject p = MakeChannelProject(spec);
    std::istringstream lines(p.koordina);
    std::string line;
    std::string last;
    while (std::getline(lines, line)) last = line;
    EXPECT_EQ(last, "5 4 600.000000 3.000000 9.900000 11.900000");
}

// The tool refuses only what the engine cannot read: a channel at the very
// edge of the engine's levels and coordinates is read, and one beyond it is
// refused by the tool.
TEST(ChannelProject, TheEdgeOfTheEnginesRangesIsRead) {
    ChannelSpec spec;
    spec.columnsAlong = 4;
    spec.columnsAcross = 2;
    spec.x0 = 1e9 - spec.length;
    spec.y0 = -1e9;
    spec.bedLevel = -1e6;
    spec.bedSlope = -0.125;  // rising to the surface's limit at the far end
    spec.depth = 2e6 - 1.0;
    ASSERT_EQ(ChannelSpecFault(spec), "");
    for (int version : {3, 4}) {
        SCOPED_TRACE(version);
        spec.version = version;
        ProjectDir dir;
        ASSERT_TRUE(WriteChannelProject(dir.path(), spec));
        const EngineRun r = dir.run();
        EXPECT_EQ(r.status, 0) << r.out << JoinLines(r.boogie);
    }
    spec.depth = 2e6 - 0.5;
    EXPECT_NE(ChannelSpecFault(spec).find("the water surface at the downstream end lies at 1000000.5 m"),
              std::string::npos);
    spec.depth = 1.0;
    spec.discharge = -1e-9;
    EXPECT_NE(ChannelSpecFault(spec).find("discharge must not be negative"), std::string::npos);
}

}  // namespace
