// Letter W beside the shallow-water block of F 311. Where the grid is
// generated, the block takes the bottom-cell place of every column, where the
// 3D drivers find their inflow and their columns: the run is refused rather
// than putting the discharge through the block and none through the 3D cells.
// A grid read with its cells gets no such block, and its flow is the flow
// without F 311.
#include <gtest/gtest.h>

#include <string>

#include "state/globals.h"
#include "state/grid_data.h"
#include "tests/support/project_dir.h"
#include "tests/support/small_channel.h"

namespace {

constexpr int kThreeDimensionalCells = 72;
// The discharge over the cross-section: 0.2 m3/s through 1.5 m x 0.5 m.
constexpr double kMeanVelocity = 0.2 / (1.5 * 0.5);

TEST(WaterLetterBesideShallowWaterBlock, ThreeDimensionalCellsCarryTheFlowOrTheRunIsRefused) {
    const std::string shallowWater = "F 311 1\n";
    const struct {
        const char* row;
        int version;  // 4: the engine generates the cells; 3: they are read
        const char* letters;
        std::string control;
        bool refused;
    } rows[] = {
        {"generated grid", 4, "UW", "", false},
        {"generated grid, F 311", 4, "UW", shallowWater, true},
        {"generated grid, F 311, block-parallel driver", 4, "UW", shallowWater + "F 328 1\n", true},
        {"generated grid, F 311, fast driver", 4, "UW", shallowWater + "F 170 1\n", true},
        // The hydrostatic driver's own block leaves the columns to their cells.
        {"generated grid, F 311 under F 68 1", 4, "UW", shallowWater + "F 68 1\nK 1 40\n", false},
        {"grid read with its cells, F 311", 3, "UW", shallowWater, false},
        {"grid read with its cells and generated anew by Y, F 311", 3, "UYW", shallowWater, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        ProjectDir dir;
        ASSERT_TRUE(WriteChannelProject(dir.path(), ConvergingChannel(row.letters, row.control, row.version)));
        const int status = dir.runInProcess();
        const std::vector<std::string> boogie = dir.boogieLines();
        if (row.refused) {
            EXPECT_EQ(status, kRefused) << JoinLines(boogie);
            EXPECT_TRUE(HasLine(boogie, "Error for F 311 in control")) << JoinLines(boogie);
            EXPECT_TRUE(HasLine(boogie, "Leave F 311 out of a run of letter W; letter L computes the shallow-water "
                                        "equations"));
            EXPECT_EQ(JoinLines(boogie).find("Iter:"), std::string::npos);
            EXPECT_FALSE(HasLine(boogie, "Solution converged"));
            continue;
        }
        ASSERT_EQ(status, 1) << JoinLines(boogie);
        EXPECT_TRUE(HasLine(boogie, "Solution converged"));
        ASSERT_EQ(FileNoCells, kThreeDimensionalCells);
        double sum = 0.0;
        for (int c = 1; c <= kThreeDimensionalCells; ++c) {
            EXPECT_GT(Cu[c], 0.5 * kMeanVelocity) << "cell " << c;
            sum += Cu[c];
        }
        EXPECT_NEAR(sum / kThreeDimensionalCells, kMeanVelocity, 0.01 * kMeanVelocity);
    }
}

// Letter S builds the block anew as it regenerates the grid, on a grid read
// with its cells as well: with F 311 its flow would leave the 3D cells at
// rest while the run ends 1, so it is refused on either grid.
TEST(SedimentLetterBesideShallowWaterBlock, IsRefusedNamingF311OnEveryGrid) {
    const std::string sediment = "F 37 1\nF 33 10 1\nS 1 0.001 0.1\nN 0 1 1\nK 1 2\n";
    const struct {
        const char* row;
        int version;
        std::string control;
        bool refused;
    } rows[] = {
        {"generated grid", 4, sediment, false},
        {"generated grid, F 311", 4, sediment + "F 311 1\n", true},
        {"grid read with its cells, F 311", 3, sediment + "F 311 1\n", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        ProjectDir dir;
        ASSERT_TRUE(WriteChannelProject(dir.path(), ConvergingChannel("US", row.control, row.version)));
        const int status = dir.runInProcess();
        const std::vector<std::string> boogie = dir.boogieLines();
        if (!row.refused) {
            EXPECT_EQ(status, 1) << JoinLines(boogie);
            continue;
        }
        EXPECT_EQ(status, kRefused) << JoinLines(boogie);
        EXPECT_TRUE(HasLine(boogie, "Error for F 311 in control")) << JoinLines(boogie);
        EXPECT_TRUE(HasLine(boogie, "Leave F 311 out of a run of letter S; letter L computes the shallow-water "
                                    "equations"));
    }
}

}  // namespace
