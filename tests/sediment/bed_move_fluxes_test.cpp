// The bed-form and slope sub-steps of the bed change (F 144) and the
// outflow edge (F 222) on a channel of 4 x 3 columns.
#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "tests/sediment/bed_node_channel.h"

namespace {

ChannelSpec SmallChannel(double slope = 0.0) {
    ChannelSpec spec;
    spec.columnsAlong = 4;
    spec.columnsAcross = 3;
    spec.gridLinesZ = 5;
    spec.length = 4.0;
    spec.width = 3.0;
    spec.depth = 1.0;
    spec.bedSlope = slope;
    return spec;
}

class BedMoveFromFluxes : public BedNodeChannel {
protected:
    void SetUp() override { Load(SmallChannel()); }

    // Flow over every bottom cell: speed u along the channel, total
    // concentration c, bed forms of height h.
    static void Flow(double u, double c, double h) {
        ForEachColumn([&](int i, int j) {
            const int cell = GridColumnBottom(i, j);
            Cu[cell] = u;
            conc[0][cell] = c;
            BbedformHeight[Cbedcell[cell]] = h;
        });
    }
};

// The node on the south edge of the block under column (iFirst, jFirst)
// stands for two columns, its interior partner P for four.
TEST_F(BedMoveFromFluxes, ShortestBedformTimeIsTwentySteps) {
    const BlockRecord& r = Block();
    TimeStep = 10.0;
    F144Option = 1;
    F144Value = 1.0;
    Flow(1.0, 1.0, 0.01);  // a bed-form time far below 20 steps
    const int i = r.iFirst, j = r.jFirst - 1;
    Gridz[i][j][1] += 0.3;
    const double before = Gridz[i][j][1];
    ComputeBedMoveFromFluxes();
    // X = -0.3 / 20; the edge node (a third of the pair's area) takes r X
    // with r = 4 / 6.
    EXPECT_NEAR(Gridz[i][j][1], before - 2.0 / 3.0 * 0.3 / 20.0, 1e-12);
}

TEST_F(BedMoveFromFluxes, WithoutFlowTheBedformExchangeAlmostStops) {
    const BlockRecord& r = Block();
    TimeStep = 10.0;
    F144Option = 1;
    F144Value = 1.0;
    Flow(0.0, 0.0, 0.1);
    Gridz[r.iFirst][r.jFirst - 1][1] += 0.3;
    const double before = Gridz[r.iFirst][r.jFirst - 1][1];
    ComputeBedMoveFromFluxes();
    EXPECT_NEAR(Gridz[r.iFirst][r.jFirst - 1][1], before, 1e-9);
}

struct ExchangeCase {
    const char* name;
    int option;
    bool bumpRises;  // the raised edge node Q goes up (material from P to Q)
};

void PrintTo(const ExchangeCase& row, std::ostream* os) { *os << row.name; }

class BedformExchange : public BedMoveFromFluxes, public ::testing::WithParamInterface<ExchangeCase> {};

// A bump on a block-edge node, whose area is half its neighbour's: both
// exchanges keep the bed volume. Option 1 flattens the bump; option 3 moves
// material from P to Q whatever the levels, so the bump grows.
TEST_P(BedformExchange, KeepsTheVolumeAtABlockEdgeNode) {
    const ExchangeCase& k = GetParam();
    const BlockRecord& r = Block();
    TimeStep = 1.0;
    F144Option = k.option;
    F144Value = 0.5;
    Flow(0.5, 0.02, 0.05);
    const int i = r.iFirst, j = r.jFirst - 1;
    Gridz[i][j][1] += 0.2;
    const double bump = Gridz[i][j][1];
    const double volume = WetBedVolume();
    std::map<std::pair<int, int>, std::pair<double, double>> before;
    ForEachNode([&before](int p, int q) { before[{p, q}] = {Gridz[p][q][1], GridLevels[1][p][q]}; });
    ComputeBedMoveFromFluxes();
    EXPECT_NEAR(WetBedVolume(), volume, 1e-12);
    // The cumulative movement, the bed state's change column, follows the bed.
    ForEachNode([&before](int p, int q) {
        const auto [bed, change] = before[{p, q}];
        EXPECT_NEAR(GridLevels[1][p][q] - change, Gridz[p][q][1] - bed, 1e-12) << "node " << p << " " << q;
    });
    if (k.bumpRises) {
        EXPECT_GT(Gridz[i][j][1], bump + 1e-9);
    } else {
        EXPECT_LT(Gridz[i][j][1], bump - 1e-9);
    }
}

const ExchangeCase kExchange[] = {{"BedformExchange", 1, false}, {"DirectedExchange", 3, true}};
INSTANTIATE_TEST_SUITE_P(Options, BedformExchange, ::testing::ValuesIn(kExchange),
                         CaseName());

// Option 5: a forward then a backward sweep, each change used at once; a
// column takes an eighth of each neighbour's change, which the neighbour
// gives up. A column without change keeps it.
TEST_F(BedMoveFromFluxes, SmoothingSweepsForwardThenBackward) {
    const BlockRecord& r = Block();
    F144Option = 5;
    F144Value = 1.0;
    const int a = BedCell(r.iFirst, r.jFirst), b = BedCell(r.iFirst + 1, r.jFirst);
    const int still = BedCell(r.iFirst, r.jFirst + 1);
    Bedmove[a] = 0.1;
    Bedmove[b] = 0.2;
    ComputeBedMoveFromFluxes();
    // Forward: a takes 0.2/8 from b, then b takes an eighth of the new a;
    // backward: b first, then a, each again an eighth of the other.
    double ma = 0.1, mb = 0.2;
    for (const bool aFirst : {true, false}) {
        for (int k = 0; k < 2; ++k) {
            double& to = (k == 0) == aFirst ? ma : mb;
            double& from = (k == 0) == aFirst ? mb : ma;
            const double d = from / 8.0;
            to += d;
            from -= d;
        }
    }
    EXPECT_NEAR(Bedmove[a], ma, 1e-15);
    EXPECT_NEAR(Bedmove[b], mb, 1e-15);
    EXPECT_NEAR(Bedmove[a] + Bedmove[b], 0.3, 1e-15);
    EXPECT_EQ(Bedmove[still], 0.0);
}

// Erosion and deposition over every column, on columns of unequal plan
// areas: the smoothing changes the columns but keeps the bed volume the
// balance books, sum of Bedmove x Barea.
TEST_F(BedMoveFromFluxes, SmoothingKeepsTheBedVolume) {
    F144Option = 5;
    F144Value = 1.5;
    double before = 0.0;
    int k = 0;
    ForEachColumn([&](int i, int j) {
        const int b = BedCell(i, j);
        Barea[b] = 1.0 + 0.25 * (k % 3);
        Bedmove[b] = 0.01 * ((k * 7) % 5 - 1.5);
        before += Bedmove[b] * Barea[b];
        ++k;
    });
    const int probe = BedCell(Block().iFirst + 1, Block().jFirst + 1);
    const double probeBefore = Bedmove[probe];
    ComputeBedMoveFromFluxes();
    double after = 0.0;
    ForEachColumn([&](int i, int j) { after += Bedmove[BedCell(i, j)] * Barea[BedCell(i, j)]; });
    EXPECT_NE(Bedmove[probe], probeBefore);
    EXPECT_NEAR(after, before, 1e-15);
}

class SlopeTransport : public BedNodeChannel {};

// Option 6 without turbulence moves the whole active layer: the corners of
// the column rise downhill and drop uphill by the cosine to the slope.
TEST_F(SlopeTransport, WithoutTurbulenceTheActiveLayerSlidesDownhill) {
    Load(SmallChannel(0.1));
    F144Option = 6;
    const BlockRecord& r = Block();
    const int i = r.iFirst + 1, j = r.jFirst + 1;
    BSedDistrib[1][0][BedCell(i, j)] = 0.01;
    std::map<std::pair<int, int>, double> before;
    ForEachNode([&before](int p, int q) { before[{p, q}] = Gridz[p][q][1]; });
    ComputeBedMoveFromFluxes();
    // Square 1 m columns: the corner directions are at 45 degrees to the slope.
    const double m = 0.01 * std::sqrt(0.5);
    for (const auto& [node, sign] : std::map<std::pair<int, int>, double>{
             {{i, j}, 1.0}, {{i, j - 1}, 1.0}, {{i - 1, j - 1}, -1.0}, {{i - 1, j}, -1.0}}) {
        const double start = before[node];
        EXPECT_NEAR(Gridz[node.first][node.second][1] - start, sign * m, 1e-6) << node.first << " " << node.second;
        EXPECT_NEAR(GridLevels[1][node.first][node.second], sign * m, 1e-6);
    }
    const double next = before[{i + 1, j}];
    EXPECT_EQ(Gridz[i + 1][j][1], next);
}

// A column at the downstream end of the block: its downhill corners stand
// for two columns, its uphill ones for four. The bed volume stays.
TEST_F(SlopeTransport, ColumnAtTheBlockEndKeepsTheBedVolume) {
    Load(SmallChannel(0.1));
    F144Option = 6;
    const BlockRecord& r = Block();
    BSedDistrib[1][0][BedCell(r.iLast, r.jFirst + 1)] = 0.01;
    const double before = PlanBedVolume();
    ComputeBedMoveFromFluxes();
    EXPECT_GT(std::fabs(Gridz[r.iLast][r.jFirst + 1][1] - Gridz[r.iLast - 1][r.jFirst + 1][1]), 0.0);
    EXPECT_NEAR(PlanBedVolume(), before, 1e-12);
}

// An uphill corner 1 mm above its fixed bed goes no lower; the other
// corners move by as much less.
TEST_F(SlopeTransport, FallingCornerStopsAtTheFixedBed) {
    Load(SmallChannel(0.1));
    F144Option = 6;
    const BlockRecord& r = Block();
    const int i = r.iFirst + 1, j = r.jFirst + 1;
    BSedDistrib[1][0][BedCell(i, j)] = 0.01;
    GridLevels[3][i - 1][j] = Gridz[i - 1][j][1] - 0.001;
    const double before = PlanBedVolume();
    const double ne = Gridz[i][j][1];
    ComputeBedMoveFromFluxes();
    EXPECT_NEAR(Gridz[i - 1][j][1], GridLevels[3][i - 1][j], 1e-12);
    EXPECT_NEAR(Gridz[i][j][1] - ne, 0.001, 1e-9);
    EXPECT_NEAR(PlanBedVolume(), before, 1e-12);
}

TEST_F(SlopeTransport, FlatBedMovesNoNode) {
    Load(SmallChannel());
    F144Option = 6;
    ForEachColumn([](int i, int j) { BSedDistrib[1][0][BedCell(i, j)] = 0.01; });
    std::map<std::pair<int, int>, double> before;
    ForEachNode([&before](int p, int q) { before[{p, q}] = Gridz[p][q][1]; });
    ComputeBedMoveFromFluxes();
    ForEachNode([&before](int p, int q) {
        const double level = before[{p, q}];
        EXPECT_NEAR(Gridz[p][q][1], level, 1e-15);
    });
}

// ---- F 222 ---------------------------------------------------------------------

class BedOutflow : public BedNodeChannel {
protected:
    void SetUp() override { Load(SmallChannel()); }
};

// The sediment (kg) in a bed volume (m3).
double BedMassOf(double volume) { return volume * 1000.0 * SedRelativeDensity * BedSolidFraction; }

// Mode 1: the east column in the middle of the outflow edge has only its
// east neighbour missing; its two east nodes stand 0.2 m too high and are
// cut down, and the bed they stood for is booked: each edge node half a
// column's area. A corner column (two sides open) is left.
TEST_F(BedOutflow, OpenSideIsCutToTheColumnDepth) {
    BedOutflowDefectOption = 1;
    const BlockRecord& r = Block();
    const int i = r.iLast, j = r.jFirst + 1, corner = r.jFirst;
    for (int q = corner - 1; q <= j; ++q) Gridz[i][q][1] += 0.2;
    const double low = Gridz[i][j][1];
    Binspace[BedCell(i, j)] = -1.0;
    Binspace[BedCell(i, corner)] = -1.0;
    const double before = PlanBedVolume();
    BedOutflowDefect = 0.0;
    ComputeBedOutflowDefect();
    EXPECT_NEAR(Gridz[i][j][1], low - 0.2, 1e-9);
    EXPECT_NEAR(Gridz[i][j - 1][1], low - 0.2, 1e-9);
    EXPECT_NEAR(Gridz[i][corner - 1][1], low, 1e-12);  // only the corner column's node
    EXPECT_NEAR(before - PlanBedVolume(), 2.0 * 0.2 * 0.5 * PlanArea[i][j], 1e-12);
    EXPECT_NEAR(BedOutflowDefect, BedMassOf(before - PlanBedVolume()), 1e-6);
}

// Two outflow columns side by side share a node: the first cuts it, the
// second finds it low enough. The booking is the bed that left the grid,
// once, whichever column cut it.
TEST_F(BedOutflow, SharedNodeIsBookedOnceWithAllItStoodFor) {
    ChannelSpec wide = SmallChannel();
    wide.columnsAcross = 4;
    wide.width = 4.0;
    ASSERT_NO_FATAL_FAILURE(Load(wide));
    BedOutflowDefectOption = 1;
    const BlockRecord& r = Block();
    const int i = r.iLast;
    for (int q = r.jFirst - 1; q <= r.jLast; ++q) Gridz[i][q][1] += 0.2;
    for (int j = r.jFirst; j <= r.jLast; ++j) Binspace[BedCell(i, j)] = -1.0;
    const double before = PlanBedVolume();
    BedOutflowDefect = 0.0;
    ComputeBedOutflowDefect();
    // The middle columns cut their three nodes; the corner columns are left.
    const double removed = before - PlanBedVolume();
    EXPECT_NEAR(removed, 3.0 * 0.2 * 0.5 * PlanArea[i][r.jFirst + 1], 1e-12);
    EXPECT_NEAR(BedOutflowDefect, BedMassOf(removed), 1e-6);
}

TEST_F(BedOutflow, NodesDeeperThanTheColumnAreLeftAlone) {
    BedOutflowDefectOption = 1;
    const BlockRecord& r = Block();
    const int i = r.iLast, j = r.jFirst + 1;
    Gridz[i][j][1] -= 0.1;
    const double level = Gridz[i][j][1];
    Binspace[BedCell(i, j)] = -1.0;
    BedOutflowDefect = 0.0;
    ComputeBedOutflowDefect();
    EXPECT_EQ(Gridz[i][j][1], level);
    EXPECT_NEAR(BedOutflowDefect, 0.0, 1e-6);
}

struct HoldCase {
    const char* name;
    int mode;
    double inflow;
    int restored;  // corner nodes of the east middle column back at their start level
};

void PrintTo(const HoldCase& row, std::ostream* os) { *os << row.name; }

class BedOutflowHold : public BedOutflow, public ::testing::WithParamInterface<HoldCase> {};

// Modes 2 and 3 put the nodes back at the bed the run started from, which a
// restart brought 0.1 m above the bed the grid was read with, and book the
// bed the hold took away: mode 2 the two on the open side of an edge column
// with any boundary flux, mode 3 all four of an outflow column. Mode 3
// leaves inflow alone.
TEST_P(BedOutflowHold, ReturnsNodesToTheirStartLevel) {
    const HoldCase& k = GetParam();
    BedOutflowDefectOption = k.mode;
    const BlockRecord& r = Block();
    const int i = r.iLast, j = r.jFirst + 1;
    ForEachNode([](int p, int q) { Gridz[p][q][1] = GridLevels[0][p][q] + 0.1; });
    KeepStartBedLevels();
    for (int p = i - 1; p <= i; ++p) {
        for (int q = j - 1; q <= j; ++q) Gridz[p][q][1] += 0.3;
    }
    Binspace[BedCell(i, j)] = k.inflow;
    const double before = PlanBedVolume();
    BedOutflowDefect = 0.0;
    ComputeBedOutflowDefect();
    int restored = 0;
    for (int p = i - 1; p <= i; ++p) {
        for (int q = j - 1; q <= j; ++q) {
            const double start = GridLevels[0][p][q] + 0.1;
            EXPECT_NE(Gridz[p][q][1], GridLevels[0][p][q]) << "node " << p << " " << q << " at its read level";
            restored += std::fabs(Gridz[p][q][1] - start) < 1e-12 ? 1 : 0;
        }
    }
    EXPECT_EQ(restored, k.restored);
    if (k.mode == 2 && k.restored == 2) {
        EXPECT_NEAR(Gridz[i][j][1], GridLevels[0][i][j] + 0.1, 1e-12);
        EXPECT_NEAR(Gridz[i][j - 1][1], GridLevels[0][i][j - 1] + 0.1, 1e-12);
    }
    EXPECT_NEAR(BedOutflowDefect, BedMassOf(before - PlanBedVolume()), 1e-6);
    EXPECT_EQ(BedOutflowDefect > 0.0, k.restored > 0);
}

// A node the step eroded below its start level is lifted back, and the bed
// the hold brought in is booked as outflow taken back.
TEST_F(BedOutflow, HoldLiftingAnErodedNodeBooksItBack) {
    BedOutflowDefectOption = 3;
    const BlockRecord& r = Block();
    const int i = r.iLast, j = r.jFirst + 1;
    KeepStartBedLevels();
    Gridz[i][j][1] -= 0.2;
    Binspace[BedCell(i, j)] = -1.0;
    const double before = PlanBedVolume();
    BedOutflowDefect = 0.0;
    ComputeBedOutflowDefect();
    EXPECT_EQ(Gridz[i][j][1], GridLevels[0][i][j]);
    EXPECT_LT(BedOutflowDefect, 0.0);
    EXPECT_NEAR(BedOutflowDefect, BedMassOf(before - PlanBedVolume()), 1e-6);
}

const HoldCase kHold[] = {
    {"EdgeNodesOfAnOutflowColumn", 2, -1.0, 2},
    {"EdgeNodesOfAnInflowColumn", 2, 1.0, 2},
    {"AllCornersOfAnOutflowColumn", 3, -1.0, 4},
    {"InflowColumnKept", 3, 1.0, 0},
    {"NoBoundaryFlux", 2, 0.0, 0},
    {"ModeOffKeepsAll", 0, -1.0, 0},
};
INSTANTIATE_TEST_SUITE_P(Modes, BedOutflowHold, ::testing::ValuesIn(kHold),
                         CaseName());

struct ChangeCase {
    const char* name;
    int mode;
    int moved;  // nodes whose bed F 222 moves
};

void PrintTo(const ChangeCase& row, std::ostream* os) { *os << row.name; }

class BedOutflowChange : public BedOutflow, public ::testing::WithParamInterface<ChangeCase> {
protected:
    // The row's mode, the start levels kept, and the four nodes of the east
    // middle column, (i - 1..i, j - 1..j), 0.3 m above their read level.
    void RaiseEastMiddleColumn(int* i, int* j) {
        BedOutflowDefectOption = GetParam().mode;
        const BlockRecord& r = Block();
        *i = r.iLast;
        *j = r.jFirst + 1;
        KeepStartBedLevels();
        for (int p = *i - 1; p <= *i; ++p) {
            for (int q = *j - 1; q <= *j; ++q) Gridz[p][q][1] = GridLevels[0][p][q] + 0.3;
        }
    }
};

// Whatever F 222 does to a node's bed shows in the node's cumulative change,
// the bed state's change column that a restart reads back: the four nodes
// of the east middle column of an outflow stand 0.3 m above their read
// level (and above the cut), on a change a restart brought along.
TEST_P(BedOutflowChange, NodeChangeFollowsItsBed) {
    const ChangeCase& k = GetParam();
    int i = 0, j = 0;
    RaiseEastMiddleColumn(&i, &j);
    std::map<std::pair<int, int>, std::pair<double, double>> before;
    ForEachNode([&before](int p, int q) {
        GridLevels[1][p][q] = 0.05;
        before[{p, q}] = {Gridz[p][q][1], GridLevels[1][p][q]};
    });
    Binspace[BedCell(i, j)] = -1.0;
    ComputeBedOutflowDefect();
    int moved = 0;
    ForEachNode([&before, &moved](int p, int q) {
        const auto [bed, change] = before[{p, q}];
        const double dz = Gridz[p][q][1] - bed;
        moved += dz != 0.0 ? 1 : 0;
        EXPECT_NEAR(GridLevels[1][p][q] - change, dz, 1e-12) << "node " << p << " " << q;
    });
    EXPECT_EQ(moved, k.moved);
}

// No mode takes a node below its fixed bed, here 0.1 m above the level
// the nodes are cut or held to: they stop there, and node (i, j), already
// below its fixed bed, keeps its level. The move is booked as the outflow
// defect as far as it went; what the fixed bed keeps stays in the grid.
TEST_P(BedOutflowChange, NoNodeGoesBelowItsFixedBed) {
    const ChangeCase& k = GetParam();
    int i = 0, j = 0;
    RaiseEastMiddleColumn(&i, &j);
    ForEachNode([](int p, int q) { GridLevels[3][p][q] = GridLevels[0][p][q] + 0.1; });
    GridLevels[3][i][j] = GridLevels[0][i][j] + 0.5;
    std::map<std::pair<int, int>, double> before;
    ForEachNode([&before](int p, int q) { before[{p, q}] = Gridz[p][q][1]; });
    Binspace[BedCell(i, j)] = -1.0;
    const double volume = PlanBedVolume();
    BedOutflowDefect = 0.0;
    ComputeBedOutflowDefect();
    std::vector<std::pair<int, int>> treated = {{i, j}};
    ForEachNode([&](int p, int q) {
        const double bed = before[{p, q}];
        EXPECT_GE(Gridz[p][q][1], std::min(bed, GridLevels[3][p][q])) << "node " << p << " " << q;
        if (Gridz[p][q][1] == bed) return;
        EXPECT_NEAR(Gridz[p][q][1], GridLevels[3][p][q], 1e-12) << "node " << p << " " << q;
        treated.push_back({p, q});
    });
    EXPECT_EQ(treated.size(), static_cast<size_t>(k.moved));
    EXPECT_EQ(Gridz[i][j][1], (before[{i, j}]));
    // Booked: the move as far as the fixed bed let it go.
    EXPECT_GT(BedOutflowDefect, 0.0);
    EXPECT_NEAR(BedOutflowDefect, BedMassOf(volume - PlanBedVolume()), 1e-6);
    // Asked again, the edge moves and books nothing more.
    ComputeBedOutflowDefect();
    EXPECT_NEAR(BedOutflowDefect, BedMassOf(volume - PlanBedVolume()), 1e-6);
}

const ChangeCase kChange[] = {
    {"Cut", 1, 2},
    {"EdgeHeld", 2, 2},
    {"ColumnHeld", 3, 4},
};
INSTANTIATE_TEST_SUITE_P(Modes, BedOutflowChange, ::testing::ValuesIn(kChange), CaseName());

}  // namespace
