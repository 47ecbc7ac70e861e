// The set-up after reading a grid file, called again on the channel read
// from its file: 4 by 3 columns (i = 2..5, j = 2..4) of 3 cells.
#include "tests/grid/unstruc_case.h"

namespace {

class GridSetUp : public UnstrucCase {
protected:
    // Each test starts from the version-3 channel read by SetUp, changes some globals, and then
    // runs SetUpAfterReadingGrid a second time through CallEngine, so that a run the engine ends
    // shows up as `ended` with a status and a log instead of stopping the test.
    void SetUp() override { StartAndRead(Channel(3).control, Channel(3).unstruc); }
    static EngineCall SetUpAgain() { return CallEngine([] { return SetUpAfterReadingGrid(); }); }
    // Finds the top cell of column (i, j) by starting at the bed cell stored in Gridz[i][j][0] and
    // following Ccellt upward until no cell lies above. In this channel each column holds 3 cells,
    // so the result is two steps above the bed cell.
    static int TopCell(int i, int j) {
        int c = static_cast<int>(Gridz[i][j][0]);
        while (Ccellt[c] > 0) c = Ccellt[c];
        return c;
    }
};

// The fixed surface (F 36 0) is updated from the reference cell too.
class GridSetUpReference : public GridSetUp, public ::testing::WithParamInterface<int> {};

INSTANTIATE_TEST_SUITE_P(FreeSurfaceOption, GridSetUpReference, ::testing::Values(0, 2, 9),
                         [](const ::testing::TestParamInfo<int>& p) { return "F36_" + std::to_string(p.param); });

// The reference cell is given as the top cell of column (3, 3). The set-up must move it down to
// the bed cell of that column and set iPres and jPres to 3. This is checked for F 36 values 0, 2
// and 9.
TEST_P(GridSetUpReference, ReferenceCellIsTakenDownToItsBedCellAndLocated) {
    FreeSurfaceOption = GetParam();
    ReferenceCell = TopCell(3, 3);
    EngineCall call = SetUpAgain();
    ASSERT_FALSE(call.ended) << call.log;
    EXPECT_EQ(ReferenceCell, static_cast<int>(Gridz[3][3][0]));
    EXPECT_EQ(iPres, 3);
    EXPECT_EQ(jPres, 3);
    EXPECT_NE(call.log.find("G 6/62 2D reference indexes: 3 3 0 0\n"), std::string::npos);
}

TEST_F(GridSetUp, ReferenceCellOutsideItsGroupEndsTheRun) {
    FreeSurfaceOption = 2;
    ReferenceCell = TopCell(3, 3);
    // Group 1 does not hold this cell, so the set-up ends the run with status -4 and names both
    // the cell and the group.
    ReferenceCellGroup = 1;
    EngineCall call = SetUpAgain();
    ASSERT_TRUE(call.ended);
    EXPECT_EQ(call.status, -4);
    EXPECT_NE(call.log.find("Error in G 6 or G 62 data set: Cell number " + std::to_string(ReferenceCell) +
                            " is not in discharge group 1\n"),
              std::string::npos);
}

TEST_F(GridSetUp, ReferenceCellBeyondTheGridEndsTheRun) {
    FreeSurfaceOption = 2;
    // A cell number past NoCells belongs to no column, so the search for its (i, j) fails and the
    // run ends with status -1.
    ReferenceCell = NoCells + 5;
    EngineCall call = SetUpAgain();
    ASSERT_TRUE(call.ended);
    EXPECT_EQ(call.status, -1);
    EXPECT_NE(call.log.find("Have not found (i,j) indexes\n"), std::string::npos);
}

TEST_F(GridSetUp, StricklerRoughnessStaysInTheGlobal) {
    // A negative WallRoughness together with a Strickler coefficient is expected to be replaced by
    // a converted value. That value stays in the global and is also written to the bed roughness
    // of column (3, 3).
    WallRoughness = -2.0;
    StricklerCoefficient = 50.0;
    ASSERT_FALSE(SetUpAgain().ended);
    EXPECT_NEAR(WallRoughness, 0.0197706, 1e-6);
    EXPECT_DOUBLE_EQ(GridBedRough[3][3], WallRoughness);
}

TEST_F(GridSetUp, MonitorsGetTheirColumnAndLevelAndBadCellsAreSkipped) {
    NoTimeoRecords = 1;
    TimeoRecords[0].noItems = 2;
    // Item 0 is the top cell of column (4, 2), so its level is 2 counting from the bed at 0. Item
    // 1 names a cell past the grid: its column stays 0, and the single warning counts it.
    TimeoRecords[0].value[0] = TopCell(4, 2);
    TimeoRecords[0].value[1] = NoCells + 1;
    EngineCall call = SetUpAgain();
    ASSERT_FALSE(call.ended) << call.log;
    EXPECT_EQ(TimeoRecords[0].cellLevel[0], 2);
    EXPECT_EQ(TimeoRecords[0].columnI[0], 4);
    EXPECT_EQ(TimeoRecords[0].columnJ[0], 2);
    EXPECT_EQ(TimeoRecords[0].columnI[1], 0);
    EXPECT_NE(call.log.find("Warning: 1 timei monitor items name no cell of the grid; skipped\n"), std::string::npos);
}

}  // namespace
