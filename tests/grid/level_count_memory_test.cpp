// A node whose depth settles on a dry or layer threshold: under the surface
// updates of a steady run it would gain and lose its levels at every update,
// adding and removing cells for ever. The generator holds such a node at the
// lower count once it has turned back twice, and lets it go when its depth
// clearly leaves the threshold.
#include <string>
#include <vector>

#include "grid/grid_invariants.h"
#include "grid/level_count_memory.h"
#include "tests/grid/generation_case.h"

namespace {

class LevelCountMemory : public GenerationCase {
protected:
    // A 3 by 3 block 1 m deep (F 94 0.05 0.2, NZ = 7) whose node (3, 3)
    // gets the depths given, one generation each; the first generation is
    // the run's own, the others follow surface updates when `steady`.
    std::vector<int> CountsOfNode(const std::vector<double>& depths, bool steady) {
        Start(5, 5, 7);
        std::vector<int> counts;
        for (size_t g = 0; g < depths.size(); ++g) {
            SetNode(3, 3, 0.0, depths[g]);
            RememberLevelCountChanges(g > 0 && steady);
            const EngineCall call = Generate();
            RememberLevelCountChanges(false);
            log_ = call.log;
            EXPECT_FALSE(call.ended) << call.log;
            EXPECT_EQ(call.result, 1) << call.log;
            const GridCheck check = CheckGridInvariants();
            EXPECT_TRUE(check.ok()) << (check.messages.empty() ? "" : check.messages.front());
            counts.push_back(GridWetPoint[3][3]);
        }
        return counts;
    }
    std::string log_;
};

constexpr double kWet = 0.06, kDry = 0.04, kDeep = 0.5;

struct MemoryRow {
    const char* name;
    std::vector<double> depths;
    bool steady;
    std::vector<int> counts;
};

void PrintTo(const MemoryRow& row, std::ostream* os) { *os << row.name; }

class LevelCountMemoryRows : public LevelCountMemory, public ::testing::WithParamInterface<MemoryRow> {};

TEST_P(LevelCountMemoryRows, CountsFollowTheDepthUntilTheNodeTurnsBackTwice) {
    const MemoryRow& row = GetParam();
    EXPECT_EQ(CountsOfNode(row.depths, row.steady), row.counts) << log_;
}

const MemoryRow kRows[] = {
    // Dry, wet, dry: one turn; the node still follows its depth.
    {"OneTurnFollowsTheDepth", {kWet, kDry, kWet, kWet}, true, {2, 1, 2, 2}},
    // The third change is the second turn: the node stays dry.
    {"SecondTurnHoldsTheLowerCount", {kWet, kDry, kWet, kDry, kWet, kDry, kWet}, true, {2, 1, 2, 1, 1, 1, 1}},
    // Held dry, it takes its levels back when its depth is clear of both
    // thresholds, and then follows its depth again.
    {"DepthClearOfTheThresholdLetsItGo", {kWet, kDry, kWet, kDry, kWet, kDeep, kDry}, true, {2, 1, 2, 1, 1, 5, 1}},
    // An unsteady run's surface moves for good reasons: every count follows.
    {"UnsteadyRunFollowsTheDepth", {kWet, kDry, kWet, kDry, kWet, kDry, kWet}, false, {2, 1, 2, 1, 2, 1, 2}},
};

INSTANTIATE_TEST_SUITE_P(Rows, LevelCountMemoryRows, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<MemoryRow>& i) { return std::string(i.param.name); });

TEST_F(LevelCountMemory, HeldNodeIsNamedOnceInTheLog) {
    CountsOfNode({kWet, kDry, kWet, kDry, kWet, kDry}, true);
    const std::string line = "The surface updates move node i=3 j=3 (0.0400 m deep) back and forth between dry and "
                             "one cell layer (F 94 depths 0.05 and 0.2 m): it stays dry until its depth gives two "
                             "levels more";
    const size_t at = log_.find(line);
    ASSERT_NE(at, std::string::npos) << log_;
    EXPECT_EQ(log_.find(line, at + 1), std::string::npos) << log_;
}

// A generation that does not follow a surface update (a new grid, a bed
// change) forgets what was held.
TEST_F(LevelCountMemory, GenerationOutsideTheSurfaceUpdatesForgetsTheHeldNode) {
    EXPECT_EQ(CountsOfNode({kWet, kDry, kWet, kDry}, true), (std::vector<int>{2, 1, 2, 1}));
    SetNode(3, 3, 0.0, kWet);
    const EngineCall call = Generate();
    ASSERT_EQ(call.result, 1) << call.log;
    EXPECT_EQ(GridWetPoint[3][3], 2);
}

}  // namespace
