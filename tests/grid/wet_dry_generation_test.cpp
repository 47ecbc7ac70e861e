// The wet and dry rules inside the grid generator: which columns of a block
// get cells for given beds and F 159 / F 183 values, and that the grid made
// keeps its rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/grid_invariants.h"
#include "grid/grid_services.h"
#include "state/globals.h"
#include "tests/support/control_text.h"
#include "tests/support/grid_engine.h"

namespace {

constexpr int kGridLines = 9;  // block of columns 2..8, nodes 1..8

// One block of unit columns with every node dry (bed 0.5 m above the water)
// except the nodes given, which are 1 m deep.
void StartDryBlock(const std::string& control, const std::vector<std::pair<int, int>>& wetNodes) {
    WriteHere("control", "G 1 9 9 5 1\nF 65 2000 4000 4000 50 50\nF 94 0.05 0.2\n" + control);
    EngineCall start = StartEngineHere();
    ASSERT_FALSE(start.ended) << start.log;
    NoBlocks = 1;
    BlockRecord& b = BlockTable[1];
    b.iFirst = 2;
    b.iLast = kGridLines - 1;
    b.jFirst = 2;
    b.jLast = kGridLines - 1;
    b.field8 = 1;
    for (int i = 1; i <= kGridLines - 1; ++i) {
        for (int j = 1; j <= kGridLines - 1; ++j) {
            Gridx[i][j] = i - 1;
            Gridy[i][j] = j - 1;
            Gridz[i][j][1] = 1.5;
            Gridz[i][j][NoGridLinesZ] = 1.0;
        }
    }
    for (const auto& [i, j] : wetNodes) Gridz[i][j][1] = 0.0;
}

// Layer counts of the block's columns, j = 8 first, i = 2..8 in a row.
std::vector<std::string> LayerRows() {
    std::vector<std::string> rows;
    for (int j = kGridLines - 1; j >= 2; --j) {
        std::string row;
        for (int i = 2; i <= kGridLines - 1; ++i) row += static_cast<char>('0' + GridWetColumn[i][j]);
        rows.push_back(row);
    }
    return rows;
}

int LayerSum() {
    int sum = 0;
    for (int j = 2; j <= kGridLines - 1; ++j) {
        for (int i = 2; i <= kGridLines - 1; ++i) sum += GridWetColumn[i][j];
    }
    return sum;
}

void GenerateAndCheck(const std::vector<std::string>& expected) {
    EngineCall made = CallEngine([] { return Unstructure(); });
    ASSERT_FALSE(made.ended) << made.log;
    EXPECT_EQ(made.result, 1) << made.log;
    EXPECT_EQ(LayerRows(), expected);
    EXPECT_EQ(NoCells, LayerSum());
    const GridCheck check = CheckGridInvariants();
    EXPECT_TRUE(check.ok()) << (check.messages.empty() ? "" : check.messages.front());
}

TEST(WetDryGeneration, LoneWetNodeMakesCellsOnlyWhenKeptWet) {
    {
        InProjectDir here;
        StartDryBlock("", {{4, 4}});
        GenerateAndCheck({"0000000", "0000000", "0000000", "0000000", "0000000", "0000000", "0000000"});
        EXPECT_EQ(NoCells, 0);
    }
    {
        InProjectDir here;
        StartDryBlock("F 183 2\n", {{4, 4}});
        GenerateAndCheck({"0000000", "0000000", "0000000", "0033000", "0033000", "0000000", "0000000"});
    }
}

// A deep hole of 2 x 2 nodes in the middle of the block, and a strip of two
// wet nodes on its west edge line that the block's columns hold by one side.
struct CascadeCase {
    const char* name;
    const char* f159;
    std::vector<std::string> expected;
    const char* more = "";  // further data sets
};

void PrintTo(const CascadeCase& c, std::ostream* os) { *os << c.name; }

class WetDryCascade : public ::testing::TestWithParam<CascadeCase> {};

TEST_P(WetDryCascade, RemovesOrKeepsColumns) {
    const CascadeCase& c = GetParam();
    InProjectDir here;
    StartDryBlock(std::string("F 159 ") + c.f159 + "\n" + c.more, {{5, 5}, {6, 5}, {5, 6}, {6, 6}, {1, 3}, {1, 4}});
    GenerateAndCheck(c.expected);
}

const std::vector<std::string> kHoleOnly = {"0000000", "0003330", "0003330", "0003330",
                                            "0000000", "0000000", "0000000"};
const std::vector<std::string> kHoleAndStrip = {"0000000", "0003330", "0003330", "3003330",
                                                "3000000", "3000000", "0000000"};

INSTANTIATE_TEST_SUITE_P(
    F159, WetDryCascade,
    ::testing::Values(
        CascadeCase{"Defaults", "1 0 0 1 0", kHoleOnly},
        CascadeCase{"TwoConnections", "1 0 0 0 0", kHoleOnly},
        CascadeCase{"OneConnection", "0 0 0 1 0", kHoleAndStrip},
        CascadeCase{"NoRemoval", "0 0 0 0 0", kHoleAndStrip},
        CascadeCase{"EdgeColumnsThenOneConnection", "0 0 0 5 0",
                    {"0000000", "0000300", "0003330", "0000300", "0000000", "0000000", "0000000"}}),
    [](const auto& p) { return std::string(p.param.name); });

// Arrays too small for the grid: the generator leaves the configuration,
// with the fixed points, in control.new.
TEST(WetDryGeneration, OverflowWritesControlNew) {
    InProjectDir here;
    std::vector<std::pair<int, int>> everyNode;
    for (int i = 1; i <= kGridLines - 1; ++i) {
        for (int j = 1; j <= kGridLines - 1; ++j) everyNode.push_back({i, j});
    }
    StartDryBlock("F 65 20 80 80 50 50\nW 6 3 4\n", everyNode);
    EngineCall made = CallEngine([] { return Unstructure(); });
    ASSERT_TRUE(made.ended) << made.log;
    EXPECT_EQ(made.status, kGridOverflowStatus);
    EXPECT_TRUE(HasLine(SplitLines(made.log), "The NoMovePoints are written to the control.new file on the W 6 data sets."));
    const std::vector<std::string> lines = SplitLines(ReadHere("control.new"));
    EXPECT_TRUE(HasLine(lines, "W 6 3 4"));
    EXPECT_TRUE(HasLine(lines, "G 1 9 9 5 1    grid and array sizes"));
}

}  // namespace
