// Whole morphology runs on two blocks joined along i (F 348 1) whose water
// leaves through the north bank across the join: the bank stands 0.3 m
// above the bed up to the join and 0.1 m beyond it, so the columns on either
// side of the join would cut the node they share to different levels. The
// outflow edge (F 222) treats the join node alike in both blocks, and the
// bed levels change by the bed change the balance booked less what the edge
// moved.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/grid_engine.h"
#include "tests/support/project_dir.h"
#include "tests/support/text_words.h"

namespace {

struct NodeState {
    std::string bed, change;  // as written, so that copies compare digit for digit
};

// The nodes of a `bedres.t`, keyed by (i, j), after its title and counts.
std::map<std::pair<int, int>, NodeState> Nodes(const std::string& bedres) {
    std::map<std::pair<int, int>, NodeState> nodes;
    std::istringstream in(bedres);
    std::string line;
    for (int n = 0; std::getline(in, line); ++n) {
        const std::vector<std::string> w = Words(line);
        if (n >= 2 && w.size() == 7) nodes[{std::stoi(w[0]), std::stoi(w[1])}] = {w[3], w[6]};
    }
    return nodes;
}

double After(const std::string& log, const std::string& key) {
    const size_t at = log.rfind(key);
    return at == std::string::npos ? NAN : std::atof(log.c_str() + at + key.size());
}

struct JoinRun {
    const char* name;
    int mode;  // F 222
};

class OutflowEdgeAcrossTheJoin : public ::testing::TestWithParam<JoinRun> {};

TEST_P(OutflowEdgeAcrossTheJoin, SharedNodesAgreeAndTheBalanceCloses) {
    const JoinRun& k = GetParam();
    ProjectDir dir;
    const std::string from = "multiblock/outflow-across-join";
    dir.write("control", Fixture(from, "control") + "F 222 " + std::to_string(k.mode) + "\n");
    dir.write("unstruc", Fixture(from, "unstruc"));
    dir.write("koordina", Fixture(from, "koordina"));
    ASSERT_EQ(dir.run().status, 1) << dir.read("boogie");
    const std::string log = dir.read("boogie");

    // Node line 7 of block 1 and line 8 of block 2 are the join.
    const std::map<std::pair<int, int>, NodeState> nodes = Nodes(dir.read("bedres.t"));
    ASSERT_EQ(nodes.size(), 2u * 7u * 5u);
    for (int j = 1; j <= 5; ++j) {
        EXPECT_EQ(nodes.at({7, j}).bed, nodes.at({8, j}).bed) << "j = " << j;
        EXPECT_EQ(nodes.at({7, j}).change, nodes.at({8, j}).change) << "j = " << j;
    }
    if (k.mode == 1) {
        // The bank node of the join is cut, by the deeper of the two columns.
        EXPECT_LT(std::stod(nodes.at({7, 5}).bed), 10.297 - 0.2) << log;
    }

    double bedChange = 0.0, inflow = 0.0, outflow = 0.0;
    const size_t at = log.rfind("Continuity: Bedchange");
    ASSERT_NE(at, std::string::npos) << log;
    ASSERT_EQ(std::sscanf(log.c_str() + at, "Continuity: Bedchange %lf kg, Inflow %lf kg, Outflow %lf kg", &bedChange,
                          &inflow, &outflow),
              3);
    const double edge = After(log, "Bed outflow move defect: ");
    EXPECT_GT(std::fabs(edge), 1.0) << "the edge moved bed";
    const double expected = (bedChange - edge) / (2650.0 * 0.5);
    EXPECT_NEAR(After(log, "Total change in bed levels: "), expected, 0.002 * std::fabs(expected) + 1e-6)
        << log.substr(at);
}

const JoinRun kJoinRuns[] = {{"Cut", 1}, {"EdgeHeld", 2}, {"ColumnsHeld", 3}};
INSTANTIATE_TEST_SUITE_P(Modes, OutflowEdgeAcrossTheJoin, ::testing::ValuesIn(kJoinRuns),
                         [](const ::testing::TestParamInfo<JoinRun>& i) { return std::string(i.param.name); });

}  // namespace
