// Shallow, dry and thin columns in the grid generator: where a node stops
// being dry or single-layered, the depths the generator derives when the
// control file leaves them to the grid, wedge cells at the waterline, the
// side cuts of F 159, and what the metric makes of the zero-height edges.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "grid/grid_invariants.h"
#include "grid/grid_services.h"
#include "tests/grid/generation_case.h"

namespace {

std::string Messages(const GridCheck& check) {
    std::string all;
    for (const std::string& m : check.messages) all += m + "\n";
    return all;
}

// Column removal off and isolated wet points kept, so that one column of a
// tiny block keeps its cells.
constexpr const char* kKeepLoneColumns = "F 159 0 0 0 0 0\nF 183 2\n";

EngineCall GenerateWithMetric() {
    return CallEngine([] {
        const int result = Unstructure();
        metric();
        return result;
    });
}

// ---------------------------------------------------------------------------
// The depth tests are strict: a node exactly at a threshold is the wetter
// kind, in every generator.

struct ThresholdRow {
    const char* name;
    std::string control;
    double depth;
    int levels;
};

void PrintTo(const ThresholdRow& row, std::ostream* os) { *os << row.name; }

class StrictThresholds : public GenerationCase, public ::testing::WithParamInterface<ThresholdRow> {};

// Every node of a 2 by 2 block at one depth, NZ = 11, F 94 0.05 0.2 (so F 86
// is 0.2 as well).
TEST_P(StrictThresholds, ANodeAtAThresholdIsTheWetterKind) {
    const ThresholdRow& row = GetParam();
    Start(4, 4, 11, row.control);
    for (int i = 1; i <= 3; ++i) {
        for (int j = 1; j <= 3; ++j) SetNode(i, j, 0.0, row.depth);
    }
    const EngineCall call = GenerateWithMetric();
    ASSERT_FALSE(call.ended) << call.log;
    ASSERT_EQ(call.result, 1) << call.log;
    EXPECT_EQ(GridWetPoint[2][2], row.levels);
    EXPECT_EQ(NoCells, 4 * (row.levels - 1));
    const GridCheck check = CheckGridInvariants();
    EXPECT_TRUE(check.ok()) << Messages(check);
}

const ThresholdRow kThresholdRows[] = {
    // Default family: one level short of NZ at the deepest node.
    {"DefaultJustBelowDry", "", 0.0499, 1},
    {"DefaultAtDry", "", 0.05, 2},
    {"DefaultJustBelowSingle", "", 0.1999, 2},
    {"DefaultAtSingle", "", 0.2, 10},
    {"SurfaceAnchoredAtDry", "F 64 2\n", 0.05, 2},
    {"SurfaceAnchoredAtSingle", "F 64 2\n", 0.2, 10},
    {"BedNumberedJustBelowDry", "F 64 3\n", 0.0499, 1},
    {"BedNumberedAtDry", "F 64 3\n", 0.05, 2},
    {"BedNumberedAtSingle", "F 64 3\n", 0.2, 11},
    {"FixedExponentAtSingle", "F 64 5\n", 0.2, 11},
    // F 64 = 6 and 10 have no single-layer test; F 86 is their dry depth.
    {"AtLeastTwoLayersJustBelowMinimum", "F 64 6\n", 0.1999, 1},
    {"AtLeastTwoLayersAtMinimum", "F 64 6\n", 0.2, 11},
    {"ShorelineNodesJustBelowMinimum", "F 64 10\n", 0.1999, 1},
    {"ShorelineNodesAtMinimum", "F 64 10\n", 0.2, 11},
    {"SingleLayerContactsJustBelowDry", "F 64 12\n", 0.0499, 1},
    {"SingleLayerContactsAtDry", "F 64 12\n", 0.05, 2},
    {"SingleLayerContactsAtSingle", "F 64 12\n", 0.2, 11},
    {"SteppedSlopesAtDry", "F 64 9\n", 0.05, 2},
    {"DirectBuildJustBelowDry", "F 64 14\n", 0.0499, 1},
    {"DirectBuildAtDry", "F 64 14\n", 0.05, 2},
    {"DirectBuildAtSingle", "F 64 14\n", 0.2, 11},
    {"SplitFacesAtDry", "F 137 1\n", 0.05, 2},
    {"SplitFacesAtSingle", "F 137 1\n", 0.2, 11},
};

INSTANTIATE_TEST_SUITE_P(Rows, StrictThresholds, ::testing::ValuesIn(kThresholdRows),
                         [](const ::testing::TestParamInfo<ThresholdRow>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------------------
// F 94 left to the grid: a negative dry depth makes the generator take both
// depths from the largest plan area, and the level counts follow them.

struct DerivedRow {
    const char* name;
    std::string control;
    double widestColumn;  // width in i of the columns of node line i = 3 (m)
    double dry, single, minimum;
    double depth;
    int levels;
};

void PrintTo(const DerivedRow& row, std::ostream* os) { *os << row.name; }

class DerivedDepths : public GenerationCase, public ::testing::WithParamInterface<DerivedRow> {};

TEST_P(DerivedDepths, FollowThePlanAreasOnlyWhenLeftToTheGrid) {
    const DerivedRow& row = GetParam();
    Start(4, 4, 11, row.control);
    for (int j = 1; j <= 3; ++j) Gridx[3][j] = 1.0 + row.widestColumn;
    for (int i = 1; i <= 3; ++i) {
        for (int j = 1; j <= 3; ++j) SetNode(i, j, 0.0, row.depth);
    }
    const EngineCall call = Generate();
    ASSERT_FALSE(call.ended) << call.log;
    ASSERT_EQ(call.result, 1) << call.log;
    EXPECT_NEAR(DryDepth, row.dry, 1e-15);
    EXPECT_NEAR(SingleCellDepth, row.single, 1e-15);
    EXPECT_DOUBLE_EQ(MinWaterDepth, row.minimum);
    EXPECT_EQ(GridWetPoint[2][2], row.levels);
    EXPECT_EQ(NoCells, 4 * (row.levels - 1));
}

const DerivedRow kDerivedRows[] = {
    // Unit columns: 0.1 m single-layer depth and 5 mm dry depth; F 86 stays
    // what F 94 gave it.
    {"NegativeDryDepthAboveDerivedDry", "F 94 -0.5 0.2\n", 1.0, 0.005, 0.1, 0.2, 0.006, 2},
    {"NegativeDryDepthBelowDerivedDry", "F 94 -0.5 0.2\n", 1.0, 0.005, 0.1, 0.2, 0.0049, 1},
    {"NegativeDryDepthAtDerivedSingle", "F 94 -0.5 0.2\n", 1.0, 0.005, 0.1, 0.2, 0.1, 10},
    // The widest column (4 m2) decides: 0.2 m and 10 mm.
    {"WidestColumnDecides", "F 94 -0.5 0.2\n", 4.0, 0.01, 0.2, 0.2, 0.006, 1},
    {"DefaultDepthsAreLeftToTheGrid", "F 94 -0.001 0.01\n", 1.0, 0.005, 0.1, 0.01, 0.006, 2},
    // Given depths stay, also a dry depth of 0.
    {"GivenDepthsStay", "F 94 0.01 0.05\n", 1.0, 0.01, 0.05, 0.05, 0.006, 1},
    {"ZeroDryDepthStays", "F 94 0 0.05\n", 1.0, 0.0, 0.05, 0.05, 0.006, 2},
    // F 86 sets all three: a quarter of it is the dry depth.
    {"F86QuarterIsDry", "F 86 0.04\n", 1.0, 0.01, 0.04, 0.04, 0.006, 1},
    {"F86WetAboveTheQuarter", "F 86 0.04\n", 1.0, 0.01, 0.04, 0.04, 0.02, 2},
};

INSTANTIATE_TEST_SUITE_P(Rows, DerivedDepths, ::testing::ValuesIn(kDerivedRows),
                         [](const ::testing::TestParamInfo<DerivedRow>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------------------
// One column whose four corners hold different depths, some none: wedge
// cells at the waterline.

struct WedgeRow {
    const char* name;
    double depth[4];  // corners 1..4: nodes (1, 1), (2, 1), (2, 2), (1, 2)
    int layersDefault, layersBedAnchored;
};

struct WedgeCase {
    WedgeRow row;
    const char* algorithm;
};

void PrintTo(const WedgeCase& c, std::ostream* os) { *os << c.row.name << " " << c.algorithm; }

// A block of the one column (2, 2), its corners (1, 1), (2, 1), (2, 2),
// (1, 2); the grid is 4 by 4, the smallest G 1 takes.
class OneColumn : public GenerationCase {
protected:
    void StartOneColumn(int nz, const std::string& control) {
        Start(4, 4, nz, control);
        BlockTable[1].iLast = 2;
        BlockTable[1].jLast = 2;
    }
};

class WedgeColumn : public OneColumn, public ::testing::WithParamInterface<WedgeCase> {};

constexpr int kCornerI[4] = {1, 2, 2, 1};
constexpr int kCornerJ[4] = {1, 1, 2, 2};

// Beds at 0, each water level at its node's depth (below the bed where the
// bank stands above the water); NZ = 5 and F 94 0.05 0.2. The cells hold
// exactly the water of the column (the mean of the corners' positive depths
// on its unit area), no cell is empty or upside down, and a corner without
// water has zero height in every layer, at its water level.
TEST_P(WedgeColumn, HoldsTheWaterOfItsWetCorners) {
    const WedgeCase& wc = GetParam();
    const WedgeRow& row = wc.row;
    const bool bedAnchored = std::string(wc.algorithm) == "F 64 12\n";
    StartOneColumn(5, std::string(kKeepLoneColumns) + wc.algorithm);
    double water = 0.0;
    for (int c = 0; c < 4; ++c) {
        SetNode(kCornerI[c], kCornerJ[c], 0.0, row.depth[c]);
        water += 0.25 * std::max(row.depth[c], 0.0);
    }
    const EngineCall call = GenerateWithMetric();
    ASSERT_FALSE(call.ended) << call.log;
    ASSERT_EQ(call.result, 1) << call.log;
    const int layers = bedAnchored ? row.layersBedAnchored : row.layersDefault;
    ASSERT_EQ(GridWetColumn[2][2], layers);
    ASSERT_EQ(NoCells, layers);
    double volume = 0.0;
    for (int cell = 1; cell <= NoCells; ++cell) {
        EXPECT_GT(Cvol[cell], 0.0) << cell;
        EXPECT_GE(Cdzdk[cell], 0.0) << cell;
        volume += Cvol[cell];
    }
    EXPECT_NEAR(volume, water, 1e-12);
    const Array1<int>* const bottom[4] = {&Cpoint1, &Cpoint2, &Cpoint3, &Cpoint4};
    const Array1<int>* const top[4] = {&Cpoint5, &Cpoint6, &Cpoint7, &Cpoint8};
    for (int c = 0; c < 4; ++c) {
        if (row.depth[c] > 0.0) continue;
        for (int cell = 1; cell <= NoCells; ++cell) {
            EXPECT_DOUBLE_EQ(Pz1[(*bottom[c])[cell]], row.depth[c]) << "corner " << c + 1 << " cell " << cell;
            EXPECT_DOUBLE_EQ(Pz1[(*top[c])[cell]], row.depth[c]) << "corner " << c + 1 << " cell " << cell;
        }
    }
    // Side faces between two dry corners have no area: finite normals, and
    // no wall law acts on them.
    for (int s = 1; s <= NoSurfaces; ++s) {
        EXPECT_TRUE(std::isfinite(Fvecx[s]) && std::isfinite(Fvecy[s]) && std::isfinite(Fvecz[s])) << s;
        if (Farea[s] < F193Value) {
            EXPECT_EQ(Fflagflow[s], 0) << s;
        }
    }
    const GridCheck check = CheckGridInvariants();
    EXPECT_TRUE(check.ok()) << Messages(check);
}

const WedgeRow kWedgeRows[] = {
    // A deep corner, a single-layer corner, one at the water line and one
    // above it: the deep corner spaces three layers (four with the pass depth
    // of F 64 = 12), the single-layer corner keeps the whole depth in the bed
    // cell.
    {"DeepShallowZeroAndBank", {0.3, 0.0, -0.1, 0.1}, 3, 4},
    {"OneCellBelowTheSingleDepth", {0.06, 0.1, 0.15, 0.0}, 1, 1},
    {"OneWetCornerThreeEdgesFlat", {0.06, 0.0, -0.1, -0.2}, 1, 1},
    {"OneCornerExactlyAtTheDryDepth", {0.05, -0.1, -0.1, -0.1}, 1, 1},
    {"TwoWetCornersAcrossADiagonal", {0.25, -0.05, 0.1, -0.05}, 3, 4},
};

std::vector<WedgeCase> WedgeCases() {
    std::vector<WedgeCase> cases;
    for (const WedgeRow& row : kWedgeRows) {
        cases.push_back({row, ""});
        cases.push_back({row, "F 64 12\n"});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Rows, WedgeColumn, ::testing::ValuesIn(WedgeCases()),
                         [](const ::testing::TestParamInfo<WedgeCase>& i) {
                             return std::string(i.param.row.name) + (i.param.algorithm[0] != 0 ? "_F64_12" : "_Default");
                         });

// Corners that all stay below the dry depth make no cells, though they hold
// water.
TEST_F(OneColumn, DryCornersHoldingWaterGetNoCells) {
    StartOneColumn(5, kKeepLoneColumns);
    const double depth[4] = {0.04, 0.03, 0.0, -0.1};
    for (int c = 0; c < 4; ++c) SetNode(kCornerI[c], kCornerJ[c], 0.0, depth[c]);
    const EngineCall call = GenerateWithMetric();
    ASSERT_FALSE(call.ended) << call.log;
    EXPECT_EQ(GridWetColumn[2][2], 0);
    EXPECT_EQ(NoCells, 0);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(GridWetPoint[kCornerI[c]][kCornerJ[c]], 1) << c;
}

// ---------------------------------------------------------------------------
// With a dry depth of 0 (F 94 0 x, F 86 0) a node whose water level lies
// exactly on its bed, as the level raising of F 102 = 2 or F 187 = -1 leaves
// it, passes the dry test. It has no water to give a layer height: a column
// whose other corners stand above the water would get cells without volume,
// and the metric would end the run.

struct NoWaterRow {
    const char* name;
    std::string control;
    double depth[4];  // corners 1..4, beds at 0
    int layers;
};

void PrintTo(const NoWaterRow& row, std::ostream* os) { *os << row.name; }

class NodeWithoutWater : public OneColumn, public ::testing::WithParamInterface<NoWaterRow> {};

TEST_P(NodeWithoutWater, GivesNoLayerHeight) {
    const NoWaterRow& row = GetParam();
    StartOneColumn(5, std::string(kKeepLoneColumns) + row.control);
    for (int c = 0; c < 4; ++c) SetNode(kCornerI[c], kCornerJ[c], 0.0, row.depth[c]);
    const EngineCall call = GenerateWithMetric();
    ASSERT_FALSE(call.ended) << call.log;
    ASSERT_EQ(call.result, 1) << call.log;
    EXPECT_EQ(GridWetPoint[2][1], 1);
    EXPECT_EQ(GridWetColumn[2][2], row.layers);
    EXPECT_EQ(NoCells, row.layers);
    for (int cell = 1; cell <= NoCells; ++cell) EXPECT_GT(Cvol[cell], 0.0) << cell;
}

// Corner 2, node (2, 1), lies at the water line in every row.
const NoWaterRow kNoWaterRows[] = {
    {"DefaultZeroDryDepth", "F 94 0 0.01\n", {-0.1, 0.0, -0.1, -0.1}, 0},
    {"DefaultZeroDepthsOfF86", "F 86 0\n", {-0.1, 0.0, -0.1, -0.1}, 0},
    {"DefaultBesideAWetCorner", "F 94 0 0.01\n", {0.1, 0.0, -0.1, -0.1}, 3},
    {"BedNumbered", "F 64 3\nF 94 0 0.01\n", {-0.1, 0.0, -0.1, -0.1}, 0},
    {"AtLeastTwoLayers", "F 64 6\nF 86 0\n", {-0.1, 0.0, -0.1, -0.1}, 0},
    {"ShorelineNodes", "F 64 10\nF 86 0\n", {-0.1, 0.0, -0.1, -0.1}, 0},
    {"SingleLayerContacts", "F 64 12\nF 94 0 0.01\n", {-0.1, 0.0, -0.1, -0.1}, 0},
    {"SteppedSlopes", "F 64 9\nF 94 0 0.01\n", {-0.1, 0.0, -0.1, -0.1}, 0},
    {"DirectBuild", "F 64 14\nF 94 0 0.01\n", {-0.1, 0.0, -0.1, -0.1}, 0},
    {"SplitFaces", "F 137 1\nF 94 0 0.01\n", {-0.1, 0.0, -0.1, -0.1}, 0},
};

INSTANTIATE_TEST_SUITE_P(Rows, NodeWithoutWater, ::testing::ValuesIn(kNoWaterRows),
                         [](const ::testing::TestParamInfo<NoWaterRow>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------------------
// F 159 second value 9, 10 and 13: a side between two wet columns is a wall
// when both of its nodes are below the dry depth, below 0, or below the
// single-layer depth.

struct CutRow {
    const char* name;
    int rule;
    double south, north;  // depths of the shared side's nodes (2, 1) and (2, 2)
    bool cut;
};

void PrintTo(const CutRow& row, std::ostream* os) { *os << row.name; }

class SideCuts : public GenerationCase, public ::testing::WithParamInterface<CutRow> {};

// Columns (2, 2) and (3, 2), their outer nodes 1 m deep: two layers each
// (NZ = 4), linked level by level unless the side is cut. The shared nodes'
// beds stay at 0 and their water levels give their depths.
TEST_P(SideCuts, WallWhereBothSideNodesAreShallow) {
    const CutRow& row = GetParam();
    Start(4, 4, 4, "F 159 0 " + std::to_string(row.rule) + " 0 0 0\n");
    BlockTable[1].jLast = 2;
    SetNode(2, 1, 0.0, row.south);
    SetNode(2, 2, 0.0, row.north);
    const EngineCall call = GenerateWithMetric();
    ASSERT_FALSE(call.ended) << call.log;
    ASSERT_EQ(GridWetColumn[2][2], 2);
    ASSERT_EQ(GridWetColumn[3][2], 2);
    for (int layer = 1; layer <= 2; ++layer) {
        const int west = Cell(2, 2, layer), east = Cell(3, 2, layer);
        EXPECT_EQ(Ccelle[west], row.cut ? 0 : east) << layer;
        EXPECT_EQ(Ccellw[east], row.cut ? 0 : west) << layer;
        EXPECT_EQ(Csurfe[west] == Csurfw[east], !row.cut) << layer;
    }
    const GridCheck check = CheckGridInvariants();
    EXPECT_TRUE(check.ok()) << Messages(check);
}

const CutRow kCutRows[] = {
    {"NoRuleKeepsABankSide", 0, -0.1, -0.1, false},
    {"DryDepthBothBelow", 9, 0.03, 0.03, true},
    {"DryDepthBothAt", 9, 0.05, 0.05, false},
    {"DryDepthOneNodeDeep", 9, 0.03, 0.3, false},
    {"AboveWaterBoth", 10, -0.1, -0.1, true},
    {"AboveWaterBothAtTheWaterLine", 10, 0.0, 0.0, false},
    {"AboveWaterNotForShallowWater", 10, 0.03, 0.03, false},
    {"SingleDepthBothBelow", 13, 0.1, 0.03, true},
    {"SingleDepthBothAt", 13, 0.2, 0.2, false},
    {"SingleDepthOneNodeDeep", 13, 0.1, 0.3, false},
};

INSTANTIATE_TEST_SUITE_P(Rows, SideCuts, ::testing::ValuesIn(kCutRows),
                         [](const ::testing::TestParamInfo<CutRow>& i) { return std::string(i.param.name); });

}  // namespace
