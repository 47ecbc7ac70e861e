// A morphology run of a layered bed of two sizes split in two halves: the
// second half restarts from the files of the first (letters R and O) and
// must go on as the uninterrupted run went on. A depositing channel split
// the same way keeps the bed state's change column with its bed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/physics/physics_channel.h"
#include "tests/support/grid_engine.h"
#include "tests/support/project_dir.h"
#include "tests/support/text_words.h"
#include "tools/channel_project.h"

namespace {

namespace fs = std::filesystem;

// 8 x 3 columns of 1 m x 1 m under 3 m3/s: the sand of the upper layer
// sorts within a few steps of 60 s, and 0.3 m of sediment lie in four layers.
ChannelSpec LayeredChannel(const std::string& letters, int steps) {
    return LayeredSedimentChannel(letters, "K 1 " + std::to_string(steps) + "\n");
}

struct BedState {
    std::map<std::string, double> bed;                   // node "i j": bed level
    std::map<std::string, double> change;                // node "i j": its bed change (column 7)
    std::map<int, std::vector<double>> layers;           // column: thickness and fractions, top layer first
};

BedState ReadBedState(const std::string& bedres) {
    BedState s;
    const std::vector<std::string> lines = SplitLines(bedres);
    for (size_t n = 2; n < lines.size(); ++n) {
        const std::vector<std::string> words = Words(lines[n]);
        if (words.size() == 7) {
            s.bed[words[0] + " " + words[1]] = std::stod(words[3]);
            s.change[words[0] + " " + words[1]] = std::stod(words[6]);
        } else if (words.size() > 7) {
            std::vector<double>& v = s.layers[std::stoi(words[0])];
            for (size_t k = 5; k < words.size(); ++k) v.push_back(std::stod(words[k]));
        }
    }
    return s;
}

// The largest difference of bed levels and of layer values between two bed states.
struct Difference {
    double bed = 0.0, layers = 0.0;
};

Difference Compare(const BedState& a, const BedState& b) {
    Difference d;
    EXPECT_EQ(a.bed.size(), b.bed.size());
    EXPECT_EQ(a.layers.size(), b.layers.size());
    for (const auto& [node, level] : a.bed) d.bed = std::max(d.bed, std::fabs(level - b.bed.at(node)));
    for (const auto& [column, values] : a.layers) {
        const std::vector<double>& other = b.layers.at(column);
        EXPECT_EQ(values.size(), other.size());
        for (size_t k = 0; k < std::min(values.size(), other.size()); ++k) {
            d.layers = std::max(d.layers, std::fabs(values[k] - other[k]));
        }
    }
    return d;
}

double TotalBedChange(const std::string& log) {
    const std::string key = "Total change in bed levels: ";
    const size_t at = log.rfind(key);
    return at == std::string::npos ? NAN : std::atof(log.c_str() + at + key.size());
}

const char* const kWarning = "Warning: no 'fracres' file was read (letter O), so the bed layers read from 'bedres'";

class LayeredRestart : public ::testing::Test {
protected:
    // The whole run of four steps and its first half of two.
    void SetUp() override {
        ASSERT_TRUE(WriteChannelProject(whole_.path(), LayeredChannel("US", 4)));
        ASSERT_EQ(whole_.run().status, 1) << whole_.read("boogie");
        ASSERT_TRUE(WriteChannelProject(first_.path(), LayeredChannel("US", 2)));
        ASSERT_EQ(first_.run().status, 1) << first_.read("boogie");
    }

    // The second half, from the first half's files, with or without its `fracres`.
    std::string RunSecondHalf(const ProjectDir& dir, bool withFracres) {
        EXPECT_TRUE(WriteChannelProject(dir.path(), LayeredChannel("UROS", 2)));
        fs::copy_file(first_.file("bedres.t"), dir.file("bedres"));
        fs::copy_file(first_.file("result"), dir.file("result"));
        fs::copy_file(first_.file("con2res.new"), dir.file("con2res"));
        if (withFracres) fs::copy_file(first_.file("fracres.new"), dir.file("fracres"));
        const EngineRun r = dir.run();
        const std::string log = dir.read("boogie");
        EXPECT_EQ(r.status, 1) << log;
        return log;
    }

    ProjectDir whole_, first_;
};

// With `fracres` the second half ends where the whole run ends, to the
// precision of the files (six decimals).
TEST_F(LayeredRestart, HalvesWithFracresMatchTheWholeRun) {
    const BedState whole = ReadBedState(whole_.read("bedres.t"));
    const BedState first = ReadBedState(first_.read("bedres.t"));
    // The restart point differs from both ends: the test sees a bed that moves.
    ASSERT_GT(Compare(whole, first).layers, 0.01);

    ProjectDir kept;
    const std::string log = RunSecondHalf(kept, true);
    EXPECT_EQ(log.find(kWarning), std::string::npos) << log;
    // Its F 41 is the whole run's, but the fixed bed comes from `bedres`: the run says so.
    const std::string fixedBed = "Warning: F 41 in control sets no fixed bed here: letter R takes the fixed bed from "
                                 "'bedres' (its column 6)";
    EXPECT_NE(log.find(fixedBed), std::string::npos) << log;
    EXPECT_EQ(whole_.read("boogie").find(fixedBed), std::string::npos);
    const Difference d = Compare(whole, ReadBedState(kept.read("bedres.t")));
    EXPECT_LT(d.bed, 1e-6);
    EXPECT_LT(d.layers, 3e-6);
}

// Without `fracres` the sorted layers are built anew from the N data sets,
// and the log says so.
TEST_F(LayeredRestart, HalfWithoutFracresWarnsOfItsLostLayers) {
    ProjectDir lost;
    const std::string lostLog = RunSecondHalf(lost, false);
    EXPECT_NE(lostLog.find(kWarning), std::string::npos) << lostLog;
    EXPECT_GT(Compare(ReadBedState(whole_.read("bedres.t")), ReadBedState(lost.read("bedres.t"))).layers, 0.01);
}

// Each half counts the bed change from the bed it started from, so the
// halves add up to the whole run's change.
TEST_F(LayeredRestart, HalvesCountTheirOwnBedChange) {
    ProjectDir second;
    const double secondHalf = TotalBedChange(RunSecondHalf(second, true));
    const double whole = TotalBedChange(whole_.read("boogie"));
    const double firstHalf = TotalBedChange(first_.read("boogie"));
    ASSERT_GT(std::fabs(firstHalf), 0.1 * std::fabs(whole)) << firstHalf << " of " << whole;
    EXPECT_NEAR(firstHalf + secondHalf, whole, 1e-4 * std::fabs(whole));
}

// 8 x 3 columns of 1 m x 1 m on a flat bed at level 0, under 3 m3/s that
// bring fine sand: it settles towards the outflow, whose edge nodes F 222
// (1 unless set) cuts down to the depth of their columns.
ChannelSpec DepositingChannel(const std::string& letters, int steps) {
    ChannelSpec spec;
    spec.gridLinesZ = 6;
    spec.discharge = 3.0;
    spec.letters = letters;
    spec.extraControl = "W 1 50 1 11\nF 24 0\nK 3 0.8 0.8 0.8 0.3 0.7 0.7\nK 4 2 2 2 10 3 3\nF 329 1 1 0 0 0 1 1\n"
                        "F 37 1\nF 10 R\nF 11 2.65 0.05\nS 1 0.0003 0.04\nN 0 1 1\nM 1 1 0.001\nF 33 60 5\nK 1 " +
                        std::to_string(steps) + "\n";
    return spec;
}

double OutflowCut(const std::string& log) {
    const std::string key = "Bed outflow move defect: ";
    const size_t at = log.rfind(key);
    return at == std::string::npos ? NAN : std::atof(log.c_str() + at + key.size());
}

// The change column of the bed state is the change of each node's bed since
// the run began, the cut outflow nodes' too, and a restart goes on from it:
// after two steps and two more restarted from their files every node's
// change is its bed's height above the flat start.
TEST(BedChangeColumn, FollowsTheBedAcrossARestart) {
    ProjectDir first, second;
    ASSERT_TRUE(WriteChannelProject(first.path(), DepositingChannel("US", 2)));
    ASSERT_EQ(first.run().status, 1) << first.read("boogie");
    ASSERT_TRUE(WriteChannelProject(second.path(), DepositingChannel("UROS", 2)));
    fs::copy_file(first.file("bedres.t"), second.file("bedres"));
    fs::copy_file(first.file("result"), second.file("result"));
    fs::copy_file(first.file("con2res.new"), second.file("con2res"));
    ASSERT_EQ(second.run().status, 1) << second.read("boogie");
    // Each half cut the outflow edge.
    ASSERT_GT(OutflowCut(first.read("boogie")), 0.0);
    ASSERT_GT(OutflowCut(second.read("boogie")), 0.0);

    for (const ProjectDir* dir : {&first, &second}) {
        const BedState s = ReadBedState(dir->read("bedres.t"));
        ASSERT_EQ(s.change.size(), s.bed.size());
        for (const auto& [node, level] : s.bed) {
            // Six decimals in the file, read back once by the restart.
            EXPECT_NEAR(s.change.at(node), level, 2e-6) << "node " << node << " of " << dir->path();
        }
    }
}

}  // namespace
