// The refined window of F 130: an 8 x 8 block of unit columns with a planar
// bed, the window 4..5 x 4..5 rebuilt three times finer as block 2.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>

#include "base/fatal.h"
#include "grid/grid_invariants.h"
#include "grid/level_blocks.h"
#include "tests/grid/generation_case.h"

namespace {

class RefinedBlock : public GenerationCase {
protected:
    // Nodes x, y = 0..8 at i, j = 1..9 shifted by x0; bed 0.1x + 0.2y, water 5 m.
    void Build(double x0 = 0.0, const std::string& window = "F 130 4 5 4 5\n", int nx = 20, int ny = 40,
               const std::string& wetRules = "F 159 0 0 0 0 0\n") {
        Start(nx, ny, 7, window + "F 299 1\n" + wetRules + "F 65 4000 12000 8000 100 400\n");
        BlockRecord& b = BlockTable[1];
        b.iLast = 9;
        b.jLast = 9;
        x0_ = x0;
        for (int i = 0; i <= NoGridLinesX + 1; ++i) {
            for (int j = 0; j <= NoGridLinesY + 1; ++j) {
                Gridz[i][j][NoGridLinesZ] = 5.0;
                if (i < 1 || i > 9 || j < 1 || j > 9) continue;
                Gridx[i][j] = x0 + i - 1;
                Gridy[i][j] = j - 1;
                Gridz[i][j][1] = Plane(i - 1, j - 1);
            }
        }
    }

    static double Plane(double x, double y) { return 0.1 * x + 0.2 * y; }

    // The top cell of column (i, j), 0 for a dry column.
    static int Top(int i, int j) {
        int c = static_cast<int>(Gridz[i][j][0]);
        while (c > 0 && Ccellt[c] > 0) c = Ccellt[c];
        return c;
    }

    static bool Joined(int a, int b) {
        const std::set<int> fa{Csurfs[a], Csurfe[a], Csurfn[a], Csurfw[a]};
        const std::set<int> fb{Csurfs[b], Csurfe[b], Csurfn[b], Csurfw[b]};
        for (int p = 1; p <= NoEdgePairs; ++p) {
            const int s = EdgePairs[p][0], t = EdgePairs[p][1];
            if ((fa.count(s) && fb.count(t)) || (fa.count(t) && fb.count(s))) return true;
        }
        return false;
    }

    double x0_ = 0.0;
};

TEST_F(RefinedBlock, AppendsTheBlockWithDryWindowAndJoinedTeeth) {
    Build();
    const EngineCall call = Generate();
    ASSERT_FALSE(call.ended) << call.log;
    ASSERT_EQ(NoBlocks, 2);
    const BlockRecord& r = BlockTable[2];
    EXPECT_EQ(r.iFirst, 2);
    EXPECT_EQ(r.iLast, 13);
    EXPECT_EQ(r.jFirst, 11);
    EXPECT_EQ(r.jLast, 22);
    EXPECT_EQ(r.overlapLevel, 2);
    EXPECT_EQ(r.field8, 1);
    EXPECT_EQ(r.field9, 7);
    EXPECT_EQ(r.field14, 1);
    EXPECT_EQ(r.field15, 0);
    EXPECT_EQ(r.field16, 1);
    EXPECT_EQ(NoEdges, 12);
    EXPECT_EQ(EdgeList[1].iA, 3);  // (I0 + 1, J0) paired with the coarse node (i1 - 2, j1 - 2)
    EXPECT_EQ(EdgeList[1].jA, 11);
    EXPECT_EQ(EdgeList[1].iB, 2);
    EXPECT_EQ(EdgeList[1].jB, 2);

    for (int i = 2; i <= 9; ++i) {
        for (int j = 2; j <= 9; ++j) {
            const bool window = i >= 3 && i <= 6 && j >= 3 && j <= 6;
            EXPECT_EQ(Top(i, j) == 0, window) << "coarse column " << i << "," << j;
        }
    }
    // The ring is dry but for the teeth, each joined to the coarse column beside it.
    const struct {
        int i, j, ci, cj;
    } teeth[] = {{6, 11, 4, 2},  {9, 11, 5, 2},  {6, 22, 4, 7},  {9, 22, 5, 7},
                 {2, 15, 2, 4},  {2, 18, 2, 5},  {13, 15, 7, 4}, {13, 18, 7, 5}};
    for (const auto& t : teeth) {
        ASSERT_GT(Top(t.i, t.j), 0) << "tooth " << t.i << "," << t.j;
        EXPECT_TRUE(Joined(Top(t.i, t.j), Top(t.ci, t.cj))) << "tooth " << t.i << "," << t.j;
    }
    int wetRing = 0;
    for (int i = 2; i <= 13; ++i) wetRing += (Top(i, 11) > 0) + (Top(i, 22) > 0);
    for (int j = 12; j <= 21; ++j) wetRing += (Top(2, j) > 0) + (Top(13, j) > 0);
    EXPECT_EQ(wetRing, 8);
    EXPECT_GT(Top(7, 16), 0);
    // The default generator leaves non-fatal corner-order faults where
    // columns of different layer counts meet (a plain block has them too);
    // nothing of the refinement may leave a fault the flow cannot run with.
    const GridCheck check = CheckGridInvariants();
    const EngineCall metricRun = CallEngine([] {
        metric();
        return 0;
    });
    EXPECT_FALSE(metricRun.ended) << metricRun.log;
    EXPECT_EQ(check.fatal, 0) << [&] { std::string m; for (auto& s : check.messages) m += s + "\n"; return m; }();
}

// Nodes of the subdivision that no copy overwrites lie on the coarse grid
// and the planar bed exactly, also far from the origin, where weights
// rounded to five decimals put (3, 12) 5 m off.
// The refined block needs more boundary records and edge pairs than these
// capacities: a grid missing some of them must end the run, not go on with
// some edges open and others walled off.
TEST_F(RefinedBlock, FullRecordListsEndTheRun) {
    struct Case {
        int* capacity;
        const char* message;
    };
    for (const Case& k : {Case{&MaxBoundaryCells, "Error: the block edges need more than 3 boundary records."},
                          Case{&MaxEdgePairs, "Error: the side edges need more than 3 edge pairs."}}) {
        SCOPED_TRACE(k.message);
        Build();
        *k.capacity = 3;
        const EngineCall call = Generate();
        ASSERT_TRUE(call.ended) << call.log;
        EXPECT_EQ(call.status, -5);
        EXPECT_NE(call.log.find(std::string(k.message) + " Increase with the F 65 data set.\n"), std::string::npos)
            << call.log;
    }
}

// The grid levels of F 152 join their teeth as the grid does; where the pair
// list has no room for them the run must end as the generator's does, not go
// on with the level's columns walled off from each other.
TEST_F(RefinedBlock, GridLevelsWithAFullPairListEndTheRun) {
    Build(0.0, "F 130 4 5 4 5\n", 20, 40, "F 159 0 0 0 0 0\nF 152 2\n");
    ASSERT_FALSE(Generate().ended);
    const int gridPairs = NoEdgePairs;
    MaxEdgePairs = gridPairs + 1;  // room for the grid's own pairs only
    const EngineCall call = CallEngine([] {
        BuildGridLevelBlocks();
        return 0;
    });
    ASSERT_TRUE(call.ended) << call.log;
    EXPECT_EQ(call.status, -5);
    EXPECT_NE(call.log.find("Error: the side edges need more than " + std::to_string(gridPairs + 1) +
                            " edge pairs. Increase with the F 65 data set.\n"),
              std::string::npos)
        << call.log;
}

TEST_F(RefinedBlock, RefinedNodesAreExactThirds) {
    for (double x0 : {0.0, 500000.0}) {
        Build(x0);
        ASSERT_FALSE(Generate().ended);
        const std::pair<int, int> nodes[] = {{3, 12}, {2, 11}, {1, 10}, {4, 13}, {7, 16},
                                             {8, 17}, {11, 20}, {12, 21}, {5, 19}, {10, 14}};
        for (auto [t, u] : nodes) {
            // Refined node t is coarse node (t - 1) / 3 + 2, i.e. x = (t - 1) / 3 + 1.
            const double x = (t - 1) / 3.0 + 1.0, y = (u - 10) / 3.0 + 1.0;
            EXPECT_NEAR(Gridx[t][u], x0 + x, 1e-9) << t << "," << u << " at " << x0;
            EXPECT_NEAR(Gridy[t][u], y, 1e-9) << t << "," << u;
            EXPECT_NEAR(Gridz[t][u][1], Plane(x, y), 1e-9) << t << "," << u;
        }
    }
}

// The refined block's last node lines (i = 13 on coarse line 6, j = 22 on
// coarse line 6) and the water levels take the coarse nodes' values by the
// same subdivision: left unset, a regeneration took the depth of the grid
// from nodes of bed 0 and gave every column one layer.
TEST_F(RefinedBlock, LastNodeLinesAndWaterLevelsFollowTheCoarseNodes) {
    Build();
    auto water = [](double x, double y) { return 5.0 + 0.01 * x + 0.02 * y; };
    for (int i = 1; i <= 9; ++i) {
        for (int j = 1; j <= 9; ++j) Gridz[i][j][NoGridLinesZ] = water(i - 1, j - 1);
    }
    ASSERT_FALSE(Generate().ended);
    // Nodes of the last lines that no tooth or corner copy moves, and inner ones.
    const std::pair<int, int> nodes[] = {{4, 22}, {7, 22}, {10, 22}, {12, 22}, {13, 22},
                                         {13, 16}, {13, 20}, {13, 12}, {5, 13}, {11, 20}};
    for (auto [t, u] : nodes) {
        const double x = (t - 1) / 3.0 + 1.0, y = (u - 10) / 3.0 + 1.0;
        EXPECT_NEAR(Gridx[t][u], x, 1e-9) << t << "," << u;
        EXPECT_NEAR(Gridy[t][u], y, 1e-9) << t << "," << u;
        EXPECT_NEAR(Gridz[t][u][1], Plane(x, y), 1e-9) << t << "," << u;
        EXPECT_NEAR(Gridz[t][u][NoGridLinesZ], water(x, y), 1e-9) << t << "," << u;
    }
}

TEST_F(RefinedBlock, ASecondGenerationAppendsNothing) {
    Build();
    ASSERT_FALSE(Generate().ended);
    const int cells = NoCells;
    ASSERT_FALSE(Generate().ended);
    EXPECT_EQ(NoBlocks, 2);
    EXPECT_EQ(NoEdges, 12);
    EXPECT_EQ(NoCells, cells);
}

// The hydrostatic driver's depth-averaged block, left behind the grid by its
// reading or an earlier generation, holds no rows: a window placed after it
// landed on block 1's rows and turned its first cells flat.
TEST_F(RefinedBlock, AStaleDepthAveragedBlockDoesNotPlaceTheWindow) {
    Build(0.0, "F 130 4 5 4 5\nF 68 1\n");
    const int window = F130Int1;
    F130Int1 = 0;
    ASSERT_FALSE(Generate().ended);
    ASSERT_EQ(NoBlocks, 2);
    ASSERT_EQ(BlockTable[2].depthAveraged, 1);
    F130Int1 = window;
    const EngineCall call = GenerateWithColumns();
    ASSERT_FALSE(call.ended) << call.log;
    ASSERT_EQ(NoBlocks, 3);
    EXPECT_EQ(BlockTable[2].depthAveraged, 0);
    EXPECT_EQ(BlockTable[2].jFirst, 11);
    EXPECT_EQ(BlockTable[2].jLast, 22);
    EXPECT_EQ(BlockTable[3].depthAveraged, 1);
    EXPECT_EQ(NoEdges, 12);
    for (int c = 1; c <= NoCells; ++c) ASSERT_GT(Cvol[c], 0.0) << "cell " << c;
    // Block 1 keeps its own nodes.
    EXPECT_DOUBLE_EQ(Gridx[2][2], 1.0);
    EXPECT_DOUBLE_EQ(Gridy[2][2], 1.0);
}

TEST_F(RefinedBlock, RefusesAWindowThatDoesNotFit) {
    const struct {
        const char* name;
        std::string window;
        int nx, ny, edges;
    } rows[] = {
        {"last column beyond NX", "F 130 4 7 4 5\n", 19, 40, 0},  // iLast 19
        {"last row beyond NY", "F 130 4 5 4 5\n", 20, 22, 0},     // jLast 22
        {"edge records full", "F 130 4 5 4 5\n", 20, 40, 190},
    };
    for (const auto& r : rows) {
        Build(0.0, r.window, r.nx, r.ny);
        NoEdges = r.edges;
        const EngineCall call = Generate();
        ASSERT_FALSE(call.ended) << r.name << "\n" << call.log;
        EXPECT_EQ(NoBlocks, 1) << r.name;
        EXPECT_EQ(NoEdges, r.edges) << r.name;
        EXPECT_NE(call.log.find("does not fit the grid; no refined block"), std::string::npos) << r.name;
    }
}

// A grid of nine blocks takes no window: the run must say that the F 130 it
// was given is not built, and once, not at every regeneration.
TEST_F(RefinedBlock, AGridOfNineBlocksSaysOnceThatItGetsNoWindow) {
    Build();
    for (int b = 2; b <= 9; ++b) {
        BlockRecord& r = BlockTable[b];
        r = BlockTable[1];
        r.iFirst = r.iLast = 2;
        r.jFirst = r.jLast = 10 + 2 * b;
        r.field8 = 0;  // no cells
    }
    NoBlocks = 9;
    const std::string warning = "Warning: the F 130 refinement (columns 4..5, rows 4..5) is not built: the grid holds 9";
    const EngineCall first = Generate();
    ASSERT_FALSE(first.ended) << first.log;
    EXPECT_EQ(NoBlocks, 9);
    EXPECT_EQ(NoEdges, 0);
    EXPECT_NE(first.log.find(warning), std::string::npos) << first.log;
    const EngineCall second = Generate();
    ASSERT_FALSE(second.ended) << second.log;
    EXPECT_EQ(NoBlocks, 9);
    const size_t at = second.log.find(warning);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(second.log.find(warning, at + 1), std::string::npos) << second.log;
}

// The teeth meet the coarse grid across their outer side, which the index
// plane does not show: the removal of weakly connected columns must keep
// them, or the refined block is cut off from the flow.
TEST_F(RefinedBlock, EveryWetRuleKeepsTheTeethJoined) {
    const struct {
        int i, j, ci, cj;
    } teeth[] = {{6, 11, 4, 2},  {9, 11, 5, 2},  {6, 22, 4, 7},  {9, 22, 5, 7},
                 {2, 15, 2, 4},  {2, 18, 2, 5},  {13, 15, 7, 4}, {13, 18, 7, 5}};
    for (const char* rules : {"", "F 159 1 0 0 1 0\n", "F 159 0 0 0 1 0\n", "F 159 1 0 0 5 0\n"}) {
        SCOPED_TRACE(*rules ? rules : "default F 159");
        Build(0.0, "F 130 4 5 4 5\n", 20, 40, rules);
        const EngineCall call = Generate();
        ASSERT_FALSE(call.ended) << call.log;
        ASSERT_EQ(NoBlocks, 2);
        for (const auto& t : teeth) {
            ASSERT_GT(Top(t.i, t.j), 0) << "tooth " << t.i << "," << t.j;
            EXPECT_TRUE(Joined(Top(t.i, t.j), Top(t.ci, t.cj))) << "tooth " << t.i << "," << t.j;
        }
    }
}

// A later generation keeps the refined block with its own bed, and its
// copies of the window boundary take the coarse nodes' bed as the bed change
// left them, so the join stays closed.
TEST_F(RefinedBlock, ALaterGenerationRefreshesTheBoundaryCopies) {
    Build();
    ASSERT_FALSE(Generate().ended);
    for (const auto& [i, j] : {std::pair{3, 2}, std::pair{4, 2}}) {
        Gridz[i][j][1] -= 0.1;
        GridLevels[1][i][j] -= 0.1;
    }
    Gridz[7][16][1] += 0.05;  // inside the refined block
    const double inner = Gridz[7][16][1];
    ASSERT_FALSE(Generate().ended);
    ASSERT_EQ(NoBlocks, 2);
    const struct {
        int i, j, ci, cj;
    } copies[] = {{5, 10, 3, 2}, {4, 11, 3, 2}, {6, 10, 4, 2}, {7, 11, 4, 2}};
    for (const auto& c : copies) {
        EXPECT_EQ(Gridz[c.i][c.j][1], Gridz[c.ci][c.cj][1]) << c.i << "," << c.j;
        EXPECT_EQ(GridLevels[1][c.i][c.j], GridLevels[1][c.ci][c.cj]) << c.i << "," << c.j;
    }
    EXPECT_EQ(Gridz[7][16][1], inner);
    EXPECT_GT(Top(6, 11), 0);
    EXPECT_TRUE(Joined(Top(6, 11), Top(4, 2)));
}

// A grid read from its file holds the refined block but not the flags that
// keep the coarse window and the block's ring dry (the arrays start zeroed):
// the generation that builds its cells must set them again, for a window of
// this run, for one an earlier run left in the file, and in a run without
// F 130.
TEST_F(RefinedBlock, AHeldBlockKeepsItsWindowDryWhenTheFlagsAreGone) {
    Build(0.0, "F 130 4 4 4 4\n");
    ASSERT_FALSE(Generate().ended);
    const int cells = NoCells;
    auto forgetFlags = [] {
        for (int i = 0; i <= NoGridLinesX; ++i) {
            for (int j = 0; j <= NoGridLinesY; ++j) GridRegion[i][j] = 0;
        }
    };
    forgetFlags();
    ASSERT_FALSE(Generate().ended);
    EXPECT_EQ(NoCells, cells);
    EXPECT_EQ(Top(4, 4), 0) << "coarse window";
    EXPECT_EQ(Top(3, 11), 0) << "ring";

    // A run that reads the grid back need not give the F 130 that made it:
    // the block comes with the file, and its window stays dry without it.
    F130Int1 = F130Int2 = F130Int3 = F130Int4 = 0;
    forgetFlags();
    ASSERT_FALSE(Generate().ended);
    EXPECT_EQ(NoBlocks, 2);
    EXPECT_EQ(NoCells, cells);
    EXPECT_EQ(Top(4, 4), 0) << "coarse window, no F 130";
    EXPECT_EQ(Top(3, 11), 0) << "ring, no F 130";

    // A second window beside the one the grid holds, a row apart.
    F130Int1 = F130Int2 = 4;
    F130Int3 = F130Int4 = 8;
    forgetFlags();
    const EngineCall call = Generate();
    ASSERT_FALSE(call.ended) << call.log;
    ASSERT_EQ(NoBlocks, 3);
    EXPECT_EQ(NoEdges, 24);
    for (int i = 2; i <= 9; ++i) {
        for (int j = 2; j <= 9; ++j) {
            const bool window = i >= 3 && i <= 5 && j >= 3 && j != 6;  // rows 3..5 and 7..9
            EXPECT_EQ(Top(i, j) == 0, window) << "coarse column " << i << "," << j;
        }
    }
    EXPECT_EQ(Top(3, 11), 0) << "ring of the first block";
    EXPECT_GT(Top(6, 11), 0) << "tooth of the first block";
    EXPECT_TRUE(Joined(Top(6, 11), Top(4, 2)));
    const GridCheck check = CheckGridInvariants();
    EXPECT_EQ(check.fatal, 0) << (check.messages.empty() ? "" : check.messages.front());
}

// A coarse column beside a tooth counts the tooth as a joined side: counted
// from the tooth only, a coarse column with one other wet neighbour was
// taken out, and with it the teeth it fed.
TEST_F(RefinedBlock, ACoarseColumnCountsTheToothBesideIt) {
    Build(0.0, "F 130 4 5 4 5\n", 20, 40, "F 159 1 0 0 1 0\n");
    GridRegion[2][3] = GridRegion[2][6] = 1;  // (2, 4) and (2, 5) keep one coarse neighbour each
    const EngineCall call = Generate();
    ASSERT_FALSE(call.ended) << call.log;
    for (const auto& [tooth, coarse] : {std::pair{std::pair{2, 15}, std::pair{2, 4}}, {{2, 18}, {2, 5}}}) {
        ASSERT_GT(Top(coarse.first, coarse.second), 0) << "coarse column " << coarse.first << "," << coarse.second;
        ASSERT_GT(Top(tooth.first, tooth.second), 0);
        EXPECT_TRUE(Joined(Top(tooth.first, tooth.second), Top(coarse.first, coarse.second)));
    }
}

// Windows that cannot be built are refused by name before any node of a
// refined block is written. The block has columns 2..9 both ways.
TEST_F(RefinedBlock, RefusesAWindowThatCannotBeBuilt) {
    const struct {
        const char* window;
        const char* rules;
        const char* why;
    } rows[] = {
        {"F 130 2 3 4 5\n", "", "the window of columns 2..3 and rows 4..5 needs its margin of one column, 1..4 and "
                                 "3..6, inside block 1 (columns 2..9, rows 2..9)"},
        {"F 130 4 5 8 9\n", "", "the window of columns 4..5 and rows 8..9 needs its margin of one column, 3..6 and "
                                 "7..10, inside block 1"},
        {"F 130 4 5 9 12\n", "", "the window of columns 4..5 and rows 9..12 lies in no block"},
        {"F 130 3 4 4 5\n", "", "the margin of the window (columns 2..5) takes column 2, an end column of block 1"},
        {"F 130 7 8 4 5\n", "", "the margin of the window (columns 6..9) takes column 9, an end column of block 1"},
        // One coarse column left at the end, and the margin at the side:
        // the corner column there keeps one wet side.
        {"F 130 4 5 3 4\n", "F 159 1 0 0 1 0\n",
         "the margin of the window (columns 3..6, rows 2..5) leaves only column 2 beside the end of block 1"},
    };
    auto expectRefused = [](const std::string& why, int blocks) {
        const EngineCall call = Generate();
        ASSERT_TRUE(call.ended) << call.log;
        EXPECT_EQ(call.status, kControlRefusedStatus);
        EXPECT_NE(call.log.find("Error for F 130 in control: " + why), std::string::npos) << call.log;
        EXPECT_EQ(NoBlocks, blocks);
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.window);
        Build(0.0, r.window, 20, 40, r.rules);
        expectRefused(r.why, 1);
    }
    // A second window whose margin meets the held one's.
    Build(0.0, "F 130 4 4 4 4\n");
    ASSERT_FALSE(Generate().ended);
    F130Int3 = F130Int4 = 7;
    expectRefused("the margin of the window (columns 3..5, rows 6..8) meets that of the window of columns 4..4 and "
                  "rows 4..4 (block 2)",
                  2);

    // Without the rule that takes out columns of one wet side, the corner
    // column stays, and so does the window; so does a window whose margin
    // keeps off the side.
    for (const auto& [window, rules] : {std::pair{"F 130 4 5 3 4\n", "F 159 0 0 0 1 0\n"},
                                        std::pair{"F 130 4 5 4 5\n", "F 159 1 0 0 1 0\n"}}) {
        SCOPED_TRACE(window);
        Build(0.0, window, 20, 40, rules);
        const EngineCall call = Generate();
        ASSERT_FALSE(call.ended) << call.log;
        EXPECT_EQ(NoBlocks, 2);
        for (int j = 2; j <= 9; ++j) EXPECT_GT(Top(2, j), 0) << "first column, row " << j;
    }
}

}  // namespace
