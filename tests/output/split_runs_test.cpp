// Every route of a computation run whole and split in two, with a run that
// makes no step (it reads the files back and writes them again) between the
// halves: the split run ends where the whole run ends, to the precision of
// the files it goes on from, at the same time, and the run without a step
// moves nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/fatal.h"
#include "tests/drivers/shallow_water_flume.h"
#include "tests/physics/physics_channel.h"
#include "tests/support/grid_engine.h"
#include "tests/support/project_dir.h"
#include "tests/support/small_channel.h"
#include "tests/support/text_words.h"
#include "tools/channel_project.h"

namespace {

namespace fs = std::filesystem;

using SpecFor = ChannelSpec (*)(const std::string& letters, const std::string& control);

// Letter L counts its steps on from the restart's; the 3D flow counts the
// iterations of its own run. Letter S starts its clock at 0 in every run,
// a restarted one too (docs/control.md), so its time is not compared.
enum class Clock { kTimeAndSteps, kTime, kNone };

struct Route {
    const char* name;
    SpecFor spec;
    const char* whole;   // letters of the whole run
    const char* first;   // of the first half
    const char* pause;   // of the run without a step
    const char* second;  // of the second half
    std::string wholeControl, firstControl, secondControl;
    double tolerance;  // of the result's records, relative to the largest of their kind
    Clock clock;       // what of the head lines goes on across the restart
    bool components;      // `compres` is compared too
    bool bed;             // the levels of `bedres.t` are compared too
    const char* skipped;  // why the row cannot pass yet, or null
};

void PrintTo(const Route& r, std::ostream* os) { *os << r.name; }

// The numbers of the C, F, I and H records of a text result, by letter and index.
using Records = std::map<std::pair<char, int>, std::vector<double>>;

Records ResultRecords(const std::string& text) {
    Records records;
    for (const std::string& line : SplitLines(text)) {
        const std::vector<std::string> w = Words(line);
        if (w.size() < 3 || w[0].size() != 1 || std::string("CFIH").find(w[0]) == std::string::npos) continue;
        std::vector<double> values;
        for (size_t k = 2; k < w.size(); ++k) values.push_back(std::atof(w[k].c_str()));
        records[{w[0][0], std::atoi(w[1].c_str())}] = values;
    }
    return records;
}

// Each value within `relative` of the largest of its letter and column: a
// value near 0 keeps the absolute error of its larger neighbours.
void ExpectRecordsNear(const Records& found, const Records& expected, double relative) {
    ASSERT_EQ(found.size(), expected.size());
    std::map<std::pair<char, size_t>, double> scale;
    for (const auto& [key, values] : expected) {
        for (size_t k = 0; k < values.size(); ++k) {
            double& s = scale[{key.first, k}];
            s = std::max(s, std::fabs(values[k]));
        }
    }
    int worst = 0;
    for (const auto& [key, values] : expected) {
        const auto other = found.find(key);
        ASSERT_NE(other, found.end()) << key.first << " " << key.second;
        ASSERT_EQ(other->second.size(), values.size());
        for (size_t k = 0; k < values.size(); ++k) {
            const double allowed = relative * scale[{key.first, k}] + 1e-15;
            if (std::fabs(other->second[k] - values[k]) <= allowed || worst++ > 5) continue;
            ADD_FAILURE() << key.first << " " << key.second << " value " << k << ": " << other->second[k]
                          << " against " << values[k] << " (allowed " << allowed << ")";
        }
    }
}

// The levels of a node of `bedres.t`: its bed, its water and its fixed bed.
struct NodeLevel {
    double bed = 0.0, water = 0.0, fixed = 0.0;
    bool operator==(const NodeLevel&) const = default;
};

// The levels of the nodes, by "i j".
std::map<std::string, NodeLevel> NodeLevels(const std::string& bedres) {
    std::map<std::string, NodeLevel> levels;
    const std::vector<std::string> lines = SplitLines(bedres);
    for (size_t n = 2; n < lines.size(); ++n) {
        const std::vector<std::string> w = Words(lines[n]);
        if (w.size() != 7) continue;
        levels[w[0] + " " + w[1]] = {std::atof(w[3].c_str()), std::atof(w[4].c_str()), std::atof(w[5].c_str())};
    }
    return levels;
}

// No node below its fixed bed, within the six decimals of the file.
void ExpectFixedBedHeld(const std::map<std::string, NodeLevel>& levels) {
    for (const auto& [node, level] : levels) EXPECT_GE(level.bed, level.fixed - 1e-6) << "node " << node;
}

// The values of `compres`, and its time line.
std::vector<double> ComponentValues(const std::string& compres, std::string* time) {
    std::vector<double> values;
    for (const std::string& line : SplitLines(compres)) {
        if (line.find("seconds") != std::string::npos) {
            *time = line;
            continue;
        }
        for (const std::string& w : Words(line)) values.push_back(std::atof(w.c_str()));
    }
    return values;
}

// The files a run leaves under the names the next one reads them by.
void Carry(const ProjectDir& dir) {
    for (const auto& [from, to] : {std::pair<const char*, const char*>{"bedres.t", "bedres"},
                                   {"con2res.new", "con2res"},
                                   {"fracres.new", "fracres"}}) {
        if (dir.exists(from)) fs::rename(dir.file(from), dir.file(to));
    }
}

bool Ran(int status) { return status == 1 || status == kNotConvergedStatus; }

EngineRun RunRoute(const ProjectDir& dir, const Route& r, const char* letters, const std::string& control) {
    EXPECT_TRUE(WriteChannelProject(dir.path(), r.spec(letters, control)));
    return dir.run();
}

// The same lines but the residuals line (the third), which a run without a
// step has computed none for; the first that differs is shown.
void ExpectSameResultButResiduals(const std::string& found, const std::string& expected) {
    const std::vector<std::string> a = SplitLines(found), b = SplitLines(expected);
    EXPECT_EQ(a.size(), b.size());
    for (size_t k = 0; k < std::min(a.size(), b.size()); ++k) {
        if (k == 2 || a[k] == b[k]) continue;
        ADD_FAILURE() << "line " << k + 1 << ": '" << a[k] << "' against '" << b[k] << "'";
        return;
    }
}

class SplitRuns : public ::testing::TestWithParam<Route> {};

TEST_P(SplitRuns, EndWhereTheWholeRunEnds) {
    const Route& r = GetParam();
    if (r.skipped != nullptr) GTEST_SKIP() << r.skipped;
    ProjectDir whole, split;
    const EngineRun all = RunRoute(whole, r, r.whole, r.wholeControl);
    ASSERT_TRUE(Ran(all.status)) << all.status << "\n" << JoinLines(all.boogie);
    const EngineRun first = RunRoute(split, r, r.first, r.firstControl);
    ASSERT_TRUE(Ran(first.status)) << first.status << "\n" << JoinLines(first.boogie);
    Carry(split);
    const std::string result = split.read("result"), bedres = split.read("bedres"), compres = split.read("compres");
    const EngineRun pause = RunRoute(split, r, r.pause, r.secondControl);
    ASSERT_EQ(pause.status, 1) << JoinLines(pause.boogie);
    // The run without a step gives back what it read.
    ExpectSameResultButResiduals(split.read("result"), result);
    if (r.bed) {
        EXPECT_EQ(NodeLevels(split.read("bedres.t")), NodeLevels(bedres));
    }
    if (r.components) {
        std::string before, after;
        EXPECT_EQ(ComponentValues(split.read("compres"), &after), ComponentValues(compres, &before));
        EXPECT_EQ(after, before);
    }
    Carry(split);
    const EngineRun second = RunRoute(split, r, r.second, r.secondControl);
    ASSERT_TRUE(Ran(second.status)) << second.status << "\n" << JoinLines(second.boogie);

    const std::vector<std::string> a = SplitLines(whole.read("result")), b = SplitLines(split.read("result"));
    ASSERT_GT(a.size(), 2u);
    ASSERT_GT(b.size(), 2u);
    if (r.clock != Clock::kNone) {
        EXPECT_EQ(b[0], a[0]);
    }
    if (r.clock == Clock::kTimeAndSteps) {
        EXPECT_EQ(b[1], a[1]);
    }
    ExpectRecordsNear(ResultRecords(split.read("result")), ResultRecords(whole.read("result")), r.tolerance);
    if (r.bed) {
        const auto expected = NodeLevels(whole.read("bedres.t")), found = NodeLevels(split.read("bedres.t"));
        ASSERT_EQ(found.size(), expected.size());
        double bed = 0.0, water = 0.0;
        for (const auto& [node, levels] : expected) {
            bed = std::max(bed, std::fabs(found.at(node).bed - levels.bed));
            water = std::max(water, std::fabs(found.at(node).water - levels.water));
        }
        EXPECT_LT(bed, 1e-5);
        EXPECT_LT(water, 1e-5);
        ExpectFixedBedHeld(expected);
        ExpectFixedBedHeld(found);
    }
    if (r.components) {
        std::string wholeTime, splitTime;
        const std::vector<double> expected = ComponentValues(whole.read("compres"), &wholeTime);
        const std::vector<double> found = ComponentValues(split.read("compres"), &splitTime);
        EXPECT_EQ(splitTime, wholeTime);
        ASSERT_EQ(found.size(), expected.size());
        double largest = 0.0;
        for (const double v : expected) largest = std::max(largest, std::fabs(v));
        ASSERT_GT(largest, 0.0);
        for (size_t k = 0; k < expected.size(); ++k) EXPECT_NEAR(found[k], expected[k], 1e-5 * largest) << k;
    }
}

ChannelSpec Converging(const std::string& letters, const std::string& control) {
    return ConvergingChannel(letters, control);
}

// The flume of letter L: 40 x 2 columns, 20 m long, 0.22 m deep.
ChannelSpec ShallowWaterFlume(const std::string& letters, const std::string& control) {
    ChannelSpec spec = Flume(control);
    spec.letters = letters;
    return spec;
}

std::string Steps(int n) { return "K 1 " + std::to_string(n) + "\n"; }

const std::string kUnsteadyComponent = "F 17 1\nF 50 1\nM 1 0 1\n";
const std::string kFreeSurface = "W 1 50 1 0.5\nF 36 2\nF 91 9 2\nF 105 10\n";
const std::string kShallowWater = "F 311 1\nF 17 0.01\n";
const std::string kComponents = "F 50 1\nM 1 0 1\n";

const Route kRoutes[] = {
    {"SteadyFlow", Converging, "UWM", "UWM", "URM", "URWM", Steps(30), Steps(15), Steps(15), 1e-6, Clock::kTime,
     false, false, nullptr},
    {"UnsteadyFlowWithAComponent", Converging, "UWEM", "UWEM", "UROME", "UROWEM", kUnsteadyComponent + Steps(4),
     kUnsteadyComponent + Steps(2), kUnsteadyComponent + Steps(2), 1e-5, Clock::kTime, true, false, nullptr},
    // Converged whole, converged in its first half: the restart must stay where it is.
    {"ConvergedFreeSurface", Converging, "UWM", "UWM", "URM", "URWM", kFreeSurface, kFreeSurface, kFreeSurface, 1e-3,
     Clock::kTime, false, true, nullptr},
    {"SedimentWithSizes", LayeredSedimentChannel, "US", "US", "UROMF", "UROS", Steps(4), Steps(2), Steps(2), 1e-4, Clock::kNone,
     false, true, nullptr},
    {"ShallowWater", ShallowWaterFlume, "ULM", "ULM", "URM", "URLM", kShallowWater + Steps(100), kShallowWater + Steps(50),
     kShallowWater + Steps(50), 1e-7, Clock::kTimeAndSteps, false, false, nullptr},
    // Each call of letter C on a steady flow makes one step of its passes:
    // two calls whole, one in each half.
    {"ComponentsThenTheirFile", Converging, "UWCCEM", "UWCEM", "UROEM", "UROCEM", kComponents, kComponents,
     kComponents, 1e-6, Clock::kTime, true, false, nullptr},
    {"HydrostaticDepthAveraged", Converging, "UWM", "UWM", "URM", "URWM", "F 68 1\n" + Steps(30),
     "F 68 1\n" + Steps(15), "F 68 1\n" + Steps(15), 1e-6, Clock::kTime, false, false, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Routes, SplitRuns, ::testing::ValuesIn(kRoutes),
                         [](const ::testing::TestParamInfo<Route>& i) { return std::string(i.param.name); });

}  // namespace
