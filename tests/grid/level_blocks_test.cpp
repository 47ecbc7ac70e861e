// The blocks appended behind a generated grid: the depth-averaged block and
// the grid levels, on a block of 3 x 2 columns.
#include <gtest/gtest.h>

#include <string>

#include "grid/grid_services.h"
#include "grid/level_blocks.h"
#include "state/globals.h"
#include "state/grid_data.h"
#include "state/solver_data.h"
#include "tests/grid/generation_case.h"

namespace {

// Make generates a structured grid and stores FileNoBlocks in structured_. Every test then counts
// the blocks appended behind the grid file from that value.
class AppendedBlocks : public GenerationCase {
protected:
    // Columns 2..4 by 2..3, 1 m deep, in 4 layers.
    void Make(const std::string& control = "") {
        Start(5, 4, 5, control);
        const EngineCall call = Generate();
        ASSERT_EQ(call.result, 1) << call.log;
        structured_ = FileNoBlocks;
    }
    // Last returns the record at NoBlocks, which is the block appended most recently. Count takes
    // the cell range inclusively, so first 40 and last 45 give 6.
    static const BlockRecord& Last() { return BlockTable[NoBlocks]; }
    static int Count(const BlockRecord& r) { return r.lastCell - r.firstCell + 1; }
    int structured_ = 0;
};

// With F 68 1, each of the 3 x 2 wet columns gets one depth-averaged cell, giving 6. The block
// starts at FileNoCells + 1, so it is not part of the grid file, and FirstCell points to it.
TEST_F(AppendedBlocks, OneDepthAveragedCellPerWetColumnAndNoneInTheGridFile) {
    Make("F 68 1\n");
    ASSERT_EQ(NoBlocks, structured_ + 1);
    EXPECT_EQ(Last().depthAveraged, 1);
    EXPECT_EQ(Count(Last()), 6);
    EXPECT_EQ(FileNoCells, Last().firstCell - 1);
    EXPECT_EQ(FirstCell, Last().firstCell);
    // Every depth-averaged cell is flagged 2D. Its bed point is the bed point of its column's bed
    // cell, its top point lies at the 1 m surface, and it has no cell above or below.
    for (int c = Last().firstCell; c <= Last().lastCell; ++c) {
        EXPECT_EQ(C2DFlag[c], 1);
        const int bottom = static_cast<int>(Gridz[CellColumnI(c)][CellColumnJ(c)][0]);
        ASSERT_GT(bottom, 0) << c;
        EXPECT_LT(bottom, Last().firstCell);
        // The column's bed and water surface.
        EXPECT_DOUBLE_EQ(Pz1[Cpoint1[c]], Pz1[Cpoint1[bottom]]);
        EXPECT_NEAR(Pz1[Cpoint5[c]], 1.0, 1e-9);
        EXPECT_EQ(Ccellt[c], 0);
        EXPECT_EQ(Ccellb[c], 0);
    }
    // Generating again rebuilds it; without F 68 the block is dropped.
    ASSERT_EQ(Generate().result, 1);
    EXPECT_EQ(NoBlocks, structured_ + 1);
    // With Hydrostatic at 0, the next generation appends no depth-averaged block, and the record
    // past the structured blocks is left with its flag cleared.
    Hydrostatic = 0;
    ASSERT_EQ(Generate().result, 1);
    EXPECT_EQ(NoBlocks, structured_);
    EXPECT_EQ(BlockTable[NoBlocks].depthAveraged, 0);
}

TEST_F(AppendedBlocks, DryColumnGetsACellOnlyFromTheStructuredBuilder) {
    Make();
    const int cells = NoCells;
    // Setting the bed-cell index to 0 marks column (3, 2) as dry, so this builder skips it, gives
    // 5 cells, and leaves the east link of its west neighbour at 0.
    Gridz[3][2][0] = 0.0;  // a dry column
    AddDepthAveragedBlock();
    ASSERT_EQ(NoBlocks, structured_ + 1);
    EXPECT_EQ(Count(Last()), 5);
    EXPECT_EQ(CellIndex3[3][2][1], 0);
    const int west = CellIndex3[2][2][1];
    EXPECT_EQ(Ccelle[west], 0);
    EXPECT_EQ(Ccelln[west], CellIndex3[2][3][1]);
    EXPECT_EQ(CellColumnI(west), 2);
    EXPECT_EQ(CellColumnJ(west), 2);

    // Undoing the first block is needed so that the second builder starts from the same cell count
    // and table slot.
    NoCells = cells;
    NoBlocks = structured_;
    // This builder gives the dry column a cell too, making 6. It points each column's Gridz bed
    // entry at its new cell and copies iFirst from block 1.
    AddDepthAveragedBlockAlt();
    ASSERT_EQ(NoBlocks, structured_ + 1);
    EXPECT_EQ(Count(Last()), 6);
    EXPECT_EQ(static_cast<int>(Gridz[3][2][0]), CellIndex3[3][2][1]);
    EXPECT_EQ(static_cast<int>(Gridz[2][2][0]), Last().firstCell);
    EXPECT_EQ(Last().iFirst, BlockTable[1].iFirst);
}

TEST_F(AppendedBlocks, DepthAveragedBuilderStopsBeforeTheCellArraysOverflow) {
    Make();
    // Only 4 cells of room remain but 6 are needed, so the builder writes the F 65 message and
    // appends no block.
    MaxCeller = NoCells + 4;
    const EngineCall call = CallEngine([] {
        AddDepthAveragedBlock();
        return 0;
    });
    EXPECT_NE(call.log.find("Error: Unstructured arrays are too small. Increase with the F 65 data set.\n \t\t\t\t"
                            "NoPoints, NoSurfaces, NoCells = "),
              std::string::npos)
        << call.log;
    EXPECT_EQ(NoBlocks, structured_);
}

// levels is the F 152 value, and blocks is the number of level blocks expected behind the
// structured ones.
struct LevelRow {
    int levels;
    int blocks;
};

void PrintTo(const LevelRow& row, std::ostream* os) { *os << "F 152 " << row.levels << ": " << row.blocks << " blocks"; }

class LevelCount : public AppendedBlocks, public ::testing::WithParamInterface<LevelRow> {};

// Level 2 always has one cell per column, 6 here. Coarser levels are added only as far as F 152
// allows: both 1 and 2 give a single block, while 4 gives three, and the last one is level 4.
TEST_P(LevelCount, BuildsLevelTwoAndTheGroupedLevels) {
    Make("F 152 " + std::to_string(GetParam().levels) + "\n");
    BuildGridLevelBlocks();
    EXPECT_EQ(NoBlocks, structured_ + GetParam().blocks);
    EXPECT_EQ(BlockTable[structured_ + 1].gridLevel, 2);
    EXPECT_EQ(Count(BlockTable[structured_ + 1]), 6);
    EXPECT_EQ(Last().gridLevel, GetParam().blocks + 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, LevelCount, ::testing::Values(LevelRow{1, 1}, LevelRow{2, 1}, LevelRow{4, 3}),
                         [](const ::testing::TestParamInfo<LevelRow>& i) {
                             return "F152_" + std::to_string(i.param.levels);
                         });

// With F 152 3, level 3 groups the level-2 cells by 2 x 2 columns. Three columns in i leave room
// for one group, columns 2..3 by 2..3, so column i = 4 keeps parent 0.
TEST_F(AppendedBlocks, GroupsOfFourLeaveTheOddColumnWithoutParent) {
    Make("F 152 3\n");
    const int before = Cigrid[1];
    BuildGridLevelBlocks();
    ASSERT_EQ(NoBlocks, structured_ + 2);
    // The metric's column list keeps its first slot.
    EXPECT_EQ(Cigrid[1], before);
    const int level2 = structured_ + 1;
    const BlockRecord& three = BlockTable[level2 + 1];
    ASSERT_EQ(Count(three), 1);
    const int coarse = three.firstCell;
    const int c1 = CellIndex3[2][2][1];
    // Slot 0 of Cchildren holds the parent, and slots 1 to 4 hold the children in the order (2,2),
    // (2,3), (3,3), (3,2).
    EXPECT_EQ(Cchildren[coarse][1], c1);
    EXPECT_EQ(Cchildren[coarse][2], CellIndex3[2][3][1]);
    EXPECT_EQ(Cchildren[coarse][3], CellIndex3[3][3][1]);
    EXPECT_EQ(Cchildren[coarse][4], CellIndex3[3][2][1]);
    EXPECT_EQ(Cchildren[c1][0], coarse);
    EXPECT_EQ(Cchildren[CellIndex3[4][2][1]][0], 0);
    EXPECT_EQ(CellColumnI(c1), 2);
    EXPECT_EQ(CellColumnJ(c1), 2);
    // Level 2 links down to the bed cell and the 3D cells up to it.
    const int bed = static_cast<int>(Gridz[2][2][0]);
    // The bed cell is the first child of a level-2 cell, and both the bed cell and the cell above
    // it name that level-2 cell as their parent.
    EXPECT_EQ(Cchildren[c1][1], bed);
    EXPECT_EQ(Cchildren[bed][0], c1);
    EXPECT_EQ(Cchildren[Ccellt[bed]][0], c1);
    // Neighbours share one surface.
    const int east = CellIndex3[3][2][1];
    EXPECT_EQ(Ccelle[c1], east);
    EXPECT_EQ(Csurfe[c1], Csurfw[east]);
    // Fcell1 of a shared east-west surface is the west cell and Fcell2 is the east cell.
    EXPECT_EQ(Fcell1[Csurfe[c1]], c1);
    EXPECT_EQ(Fcell2[Csurfe[c1]], east);
}

TEST_F(AppendedBlocks, WetColumnBesideADryOneHasABoundarySurface) {
    Make("F 152 2\n");
    // The dry column gets no level-2 cell, so its west neighbour's east surface has Fcell2 at 0.
    Gridz[3][2][0] = 0.0;
    BuildGridLevelBlocks();
    const int west = CellIndex3[2][2][1];
    ASSERT_GT(west, 0);
    EXPECT_EQ(CellIndex3[3][2][1], 0);
    EXPECT_EQ(Ccelle[west], 0);
    EXPECT_EQ(Fcell1[Csurfe[west]], west);
    EXPECT_EQ(Fcell2[Csurfe[west]], 0);
}

TEST_F(AppendedBlocks, LevelCapacitiesStopTheBuilderWithTheirMessages) {
    struct Case {
        bool cells;
        const char* text;
    };
    const Case cases[] = {
        {false, "Error: Unstructured arrays are too small. Increase NoSurfaces with the F 65 data set.\n \t\t\t\t\t"
                "NoPoints, NoSurfaces, NoCells = "},
        {true, "Error: Unstructured arrays are too small. Increase cell numbers in the F 65 data set.\n \t\t\t\t"
               "NoPoints, NoSurfaces, NoCells = "},
    };
    // One case limits surfaces and the other limits cells. Each must write its own message, append
    // no block, and leave NoCells below the limit.
    for (const Case& c : cases) {
        Make("F 152 2\n");
        if (c.cells) {
            MaxCeller = NoCells + 3;
        } else {
            MaxFlater = FileNoSurfaces + 8;
        }
        const EngineCall call = CallEngine([] {
            BuildGridLevelBlocks();
            return 0;
        });
        EXPECT_NE(call.log.find(c.text), std::string::npos) << call.log;
        EXPECT_EQ(NoBlocks, structured_) << c.text;
        EXPECT_LT(NoCells, MaxCeller);
    }
}

// The level blocks take records of the block table too: a grid whose blocks
// leave no record for every level gets the cell message and no level.
TEST_F(AppendedBlocks, FullBlockTableStopsTheBuilderBeforeAnyLevel) {
    Make("F 152 2\n");
    const int cells = NoCells;
    // With every block-table record already used by the file, the builder gives the cell message
    // before it adds any cell or level.
    FileNoBlocks = kMaxBlocks;
    const EngineCall call = CallEngine([] {
        BuildGridLevelBlocks();
        return 0;
    });
    EXPECT_NE(call.log.find("Error: Unstructured arrays are too small. Increase cell numbers in the F 65 data set."),
              std::string::npos)
        << call.log;
    EXPECT_EQ(NoBlocks, kMaxBlocks);
    EXPECT_EQ(NoCells, cells);
}

}  // namespace
