// The set-up after reading a grid file, end to end on the channel project.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "tests/grid/unstruc_case.h"
#include "tests/support/project_dir.h"

namespace {

ChannelSpec SetUpChannel(int version = 3) {
    ChannelSpec spec = GridTestChannel(version);
    spec.letters = "UHX";
    return spec;
}

size_t Lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

// A version-4 file holds no cells: the generator makes them, and they are
// the cells the channel file of version 3 holds for the same G 1.
TEST(GridSetUpEngine, AVersionFourChannelIsGeneratedAndWrittenWithItsCells) {
    ProjectDir dir;
    ASSERT_TRUE(WriteChannelProject(dir.path(), SetUpChannel(4)));
    const ChannelProject p = MakeChannelProject(SetUpChannel(3));
    EngineRun r = dir.run();
    EXPECT_EQ(r.status, 0) << JoinLines(r.boogie);
    EXPECT_TRUE(HasLine(r.boogie, "Generating grid with F 64 11 algorithm"));
    const std::string grid = dir.read("unstruc");
    EXPECT_EQ(grid.substr(0, grid.find('\n')), "3 " + std::to_string(p.cells) + " " + std::to_string(p.surfaces) +
                                                    " 1 0 0 0 " + std::to_string(p.points));
    EXPECT_TRUE(dir.exists("koordina.t"));
    EXPECT_TRUE(dir.exists("koomin.bed"));
}

TEST(GridSetUpEngine, ReadAndWrittenChannelKeepsItsCellsAndNodeFiles) {
    ProjectDir dir;
    ASSERT_TRUE(WriteChannelProject(dir.path(), SetUpChannel()));
    const ChannelProject p = MakeChannelProject(SetUpChannel());
    EngineRun r = dir.run();
    EXPECT_EQ(r.status, 0);
    const std::string grid = dir.read("unstruc");
    EXPECT_EQ(grid.substr(0, grid.find('\n')), "3 " + std::to_string(p.cells) + " " + std::to_string(p.surfaces) +
                                                    " 1 0 0 0 " + std::to_string(p.points));
    int nx = 0, ny = 0;
    const std::string control = dir.read("control");
    ASSERT_EQ(std::sscanf(control.c_str() + control.find("G 1 "), "G 1 %d %d", &nx, &ny), 2);
    const size_t nodes = static_cast<size_t>((nx - 1) * (ny - 1));
    EXPECT_EQ(Lines(dir.read("koordina.t")), nodes);
    EXPECT_EQ(Lines(dir.read("koomin.bed")), nodes);
    std::string log;
    for (const std::string& l : r.boogie) log += l + "\n";
    EXPECT_NE(log.find("In ReadUnstructure:\nGroup 1, surfaces 9, xyno 3, discharge 250.000000 l/s Dirichlet "
                       "boundary condition\n"),
              std::string::npos)
        << log;
}

// The cell count on the first line of the `unstruc` a run wrote.
int WrittenCells(const ProjectDir& dir) {
    int version = 0, cells = 0;
    if (std::sscanf(dir.read("unstruc").c_str(), "%d %d", &version, &cells) != 2) return -1;
    return cells;
}

// G 13 empties its columns where the grid is generated. A version-3 file
// read as it stands keeps its own cells, so a region over cells there is
// refused rather than silently left wet; with a generation (F 112 1, letter
// Y) the columns are emptied as on version 4.
TEST(GridSetUpEngine, RegionOverCellsReadAsTheyStandIsRefusedOrGenerated) {
    const std::string kRegion = "G 13 0 3 3 3 3 2 5\n";  // the middle column of the 4 x 3
    struct Row {
        const char* name;
        int version;
        std::string letters, control;
        int status;
        int cells;  // in the `unstruc` written; 0 when none is written
    };
    const int all = MakeChannelProject(SetUpChannel()).cells;  // 36: 12 columns of 3
    const Row rows[] = {
        {"version 3 read as it stands", 3, "UHX", kRegion, kRefused, 0},
        {"version 3 with F 112 1", 3, "UHX", kRegion + "F 112 1\n", 0, all - 3},
        {"version 3 with letter Y", 3, "UYHX", kRegion, 0, all - 3},
        {"version 4", 4, "UHX", kRegion, 0, all - 3},
        {"version 3 without a region", 3, "UHX", "", 0, all},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ProjectDir dir;
        ChannelSpec spec = SetUpChannel(row.version);
        spec.letters = row.letters;
        spec.extraControl += row.control;
        ASSERT_TRUE(WriteChannelProject(dir.path(), spec));
        const std::string before = dir.read("unstruc");
        const EngineRun r = dir.run();
        EXPECT_EQ(r.status, row.status) << JoinLines(r.boogie);
        if (row.status == kRefused) {
            EXPECT_TRUE(HasLine(r.boogie, "Error for G 13 in control: G 13 0 3 3 3 3 2 5 empties columns i 3 to 3, j 3 "
                                          "to 3 where the grid is generated, and the grid of 'unstruc' (version 3) is "
                                          "read as it stands, with the cells of its file: column (3, 3) holds cells."))
                << JoinLines(r.boogie);
            EXPECT_EQ(dir.read("unstruc"), before);
            continue;
        }
        EXPECT_EQ(WrittenCells(dir), row.cells);
    }
}

// A grid written after a generation with the region already has its columns
// empty: read back as it stands with the same `control`, it is taken.
TEST(GridSetUpEngine, RegionAlreadyEmptyInTheFileIsTaken) {
    ProjectDir dir;
    ChannelSpec spec = SetUpChannel(4);
    spec.extraControl += "G 13 0 3 3 3 3 2 5\n";
    ASSERT_TRUE(WriteChannelProject(dir.path(), spec));
    ASSERT_EQ(dir.run().status, 0);
    const std::string written = dir.read("unstruc");
    ASSERT_EQ(written.rfind("3 ", 0), 0u);
    const EngineRun again = dir.run();
    EXPECT_EQ(again.status, 0) << JoinLines(again.boogie);
    EXPECT_EQ(WrittenCells(dir), MakeChannelProject(SetUpChannel()).cells - 3);
}

}  // namespace
