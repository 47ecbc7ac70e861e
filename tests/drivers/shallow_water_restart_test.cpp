// Letter L through the built engine: a run restarted from its own `result`
// goes on from it, the result and the plan files carry the solver's depth
// and time, and standard output tells its warnings and stops in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/status.h"
#include "tests/drivers/shallow_water_flume.h"
#include "tests/support/grid_engine.h"

namespace {

namespace fs = std::filesystem;

// The numbers of each record of a result, by letter and index.
using Records = std::map<std::pair<char, int>, std::vector<double>>;

Records ResultRecords(const std::string& text) {
    Records records;
    for (const std::string& line : SplitLines(text)) {
        std::istringstream in(line);
        std::string letter;
        int n = 0;
        if (!(in >> letter >> n) || letter.size() != 1 || std::string("CFIH").find(letter) == std::string::npos) {
            continue;
        }
        std::vector<double> values;
        for (double v = 0.0; in >> v;) values.push_back(v);
        records[{letter[0], n}] = values;
    }
    return records;
}

std::string Line(const std::string& text, size_t n) {
    const std::vector<std::string> lines = SplitLines(text);
    return n < lines.size() ? lines[n] : std::string();
}

// The flume's first cell of the depth-averaged block: 80 cells of the grid
// come first.
constexpr int kFirstBlockCell = 81;
constexpr int kBlockCells = 80;

EngineRun RunFlumeLetters(const ProjectDir& dir, const std::string& letters, const std::string& control,
                          double bed = 0.0) {
    ChannelSpec spec = Flume(control, bed);
    spec.letters = letters;
    EXPECT_TRUE(WriteChannelProject(dir.path(), spec));
    return dir.run();
}

std::string StepsOf(int steps) { return "F 311 1\nF 17 0.01\nK 1 " + std::to_string(steps) + "\n"; }

// 100 steps, a restart from their `result` and `bedres`, and 100 more end
// where 200 steps end, within the nine digits the result file keeps; the
// time and the step count go on too.
TEST(ShallowWaterRestart, HundredAndHundredMoreStepsAreTwoHundred) {
    ProjectDir whole, split;
    ASSERT_EQ(RunFlumeLetters(whole, "ULM", StepsOf(200)).status, 1);
    ASSERT_EQ(RunFlumeLetters(split, "ULM", StepsOf(100)).status, 1);
    const std::string half = split.read("result");
    EXPECT_EQ(Line(half, 0), " 1.000000 seconds");
    EXPECT_EQ(Line(half, 1), "Results, iter = 100");
    fs::rename(split.file("bedres.t"), split.file("bedres"));
    const EngineRun again = RunFlumeLetters(split, "URLM", StepsOf(100));
    ASSERT_EQ(again.status, 1) << JoinLines(again.boogie);
    EXPECT_TRUE(HasLine(again.boogie, "Letter L goes on from the shallow-water block the restart read: step 100, "
                                      "1.000000 seconds"))
        << JoinLines(again.boogie);
    EXPECT_FALSE(HasLine(again.boogie, "Iter 99"));
    EXPECT_TRUE(HasLine(again.boogie, "Iter 100"));
    EXPECT_TRUE(HasLine(again.boogie, "Iter 199"));

    const std::string expected = whole.read("result"), got = split.read("result");
    EXPECT_EQ(Line(got, 0), " 2.000000 seconds");
    EXPECT_EQ(Line(got, 1), "Results, iter = 200");
    EXPECT_EQ(Line(got, 0), Line(expected, 0));
    const Records a = ResultRecords(expected), b = ResultRecords(got);
    ASSERT_EQ(a.size(), b.size());
    int depths = 0;
    for (const auto& [key, values] : a) {
        const auto other = b.find(key);
        ASSERT_NE(other, b.end()) << key.first << " " << key.second;
        ASSERT_EQ(other->second.size(), values.size());
        for (size_t k = 0; k < values.size(); ++k) {
            EXPECT_NEAR(other->second[k], values[k], 3e-8 * std::fabs(values[k]) + 1e-15)
                << key.first << " " << key.second << " value " << k;
        }
        depths += key.first == 'H';
    }
    EXPECT_EQ(depths, kBlockCells);
    // The half-way state has moved away from the start's 0.2 m/s: a
    // restart from the start state would stand far off.
    const Records h = ResultRecords(half);
    EXPECT_GT(std::fabs(h.at({'C', kFirstBlockCell})[0] - 0.2), 0.05);
}

// A restart that makes no step writes back what it read, time and step count
// too: letter L without steps, and a run without letter L.
TEST(ShallowWaterRestart, RestartWithoutStepsKeepsTheStateItRead) {
    for (const char* letters : {"URLM", "URM"}) {
        SCOPED_TRACE(letters);
        ProjectDir dir;
        ASSERT_EQ(RunFlumeLetters(dir, "ULM", StepsOf(50)).status, 1);
        const std::string written = dir.read("result");
        ASSERT_EQ(Line(written, 0), " 0.500000 seconds");
        fs::rename(dir.file("bedres.t"), dir.file("bedres"));
        const EngineRun again = RunFlumeLetters(dir, letters, StepsOf(0));
        ASSERT_EQ(again.status, 1) << JoinLines(again.boogie);
        EXPECT_EQ(dir.read("result"), written);
    }
}

// The head lines give the time and the step count a restart goes on from: a
// line that does not say them refuses the restart, naming the line, as any
// other damaged record does. A count that K 1 more steps would carry past
// the largest int cannot be gone on from.
TEST(ShallowWaterRestart, DamagedHeadLinesRefuseTheRestart) {
    const std::string time = "the simulated time ('T seconds', T a number of 0 or more)";
    const std::string steps = "the step count ('Results, iter = N', N a whole number from 0 to 2147483647)";
    const struct {
        const char* row;
        int line;  // the head line replaced (0 or 1), or taken out when `text` is null
        const char* text;
        int more;  // K 1 of the restarted run
        const char* why;
    } rows[] = {
        {"time nan", 0, " nan seconds", 0, "line 1, ' nan seconds', does not give "},
        {"time not a number", 0, "abc seconds", 0, "line 1, 'abc seconds', does not give "},
        {"negative time", 0, " -5.0 seconds", 0, "line 1, ' -5.0 seconds', does not give "},
        {"time without its unit", 0, "inf", 0, "line 1, 'inf', does not give "},
        {"time line missing", 0, nullptr, 0, "line 1, 'Results, iter = 5', does not give "},
        {"count nan", 1, "Results, iter = nan", 0, "line 2, 'Results, iter = nan', does not give "},
        {"negative count", 1, "Results, iter = -1", 0, "line 2, 'Results, iter = -1', does not give "},
        {"count beyond an int", 1, "Results, iter = 99999999999", 0,
         "line 2, 'Results, iter = 99999999999', does not give "},
        {"count that steps would overflow", 1, "Results, iter = 2147483647", 20, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        ProjectDir dir;
        ASSERT_EQ(RunFlumeLetters(dir, "ULM", StepsOf(5)).status, 1);
        std::vector<std::string> lines = SplitLines(dir.read("result"));
        if (row.text == nullptr) {
            lines.erase(lines.begin() + row.line);
        } else {
            lines[static_cast<size_t>(row.line)] = row.text;
        }
        std::string edited;
        for (const std::string& line : lines) edited += line + "\n";
        dir.write("result", edited);
        fs::rename(dir.file("bedres.t"), dir.file("bedres"));
        const EngineRun again = RunFlumeLetters(dir, "URLM", StepsOf(row.more));
        EXPECT_EQ(again.status, kRestartRefusedStatus) << JoinLines(again.boogie);
        const std::string refusal =
            row.why == nullptr ? "Error: letter L cannot go on from step 2147483647 of the restart: 20 more steps (K 1) "
                                 "pass the largest step count, 2147483647"
                               : "Error: no restart from 'result': " + std::string(row.why) + (row.line == 0 ? time : steps);
        EXPECT_TRUE(HasLine(again.boogie, refusal)) << JoinLines(again.boogie);
        EXPECT_FALSE(HasLine(again.boogie, "Iter 0"));
    }
}

// The largest count goes on when no step follows.
TEST(ShallowWaterRestart, LargestStepCountGoesOnWithoutSteps) {
    ProjectDir dir;
    ASSERT_EQ(RunFlumeLetters(dir, "ULM", StepsOf(5)).status, 1);
    std::vector<std::string> lines = SplitLines(dir.read("result"));
    lines[1] = "Results, iter = 2147483647";
    std::string edited;
    for (const std::string& line : lines) edited += line + "\n";
    dir.write("result", edited);
    fs::rename(dir.file("bedres.t"), dir.file("bedres"));
    const EngineRun again = RunFlumeLetters(dir, "URLM", StepsOf(0));
    ASSERT_EQ(again.status, 1) << JoinLines(again.boogie);
    EXPECT_EQ(dir.read("result"), edited);
}

// A result without the depths (written before they were kept, or with them
// taken out) still restarts: letter L starts from its start state, at 0 s,
// and says so.
TEST(ShallowWaterRestart, ResultWithoutDepthsStartsTheBlockAnewAndSaysSo) {
    ProjectDir dir;
    ASSERT_EQ(RunFlumeLetters(dir, "ULM", StepsOf(50)).status, 1);
    std::string kept;
    for (const std::string& line : SplitLines(dir.read("result"))) {
        if (line.rfind("H ", 0) != 0) kept += line + "\n";
    }
    dir.write("result", kept);
    fs::rename(dir.file("bedres.t"), dir.file("bedres"));
    const EngineRun again = RunFlumeLetters(dir, "URLM", StepsOf(0));
    ASSERT_EQ(again.status, 1) << JoinLines(again.boogie);
    EXPECT_TRUE(HasLine(again.boogie, "Have read 160 cell values from result file"));
    EXPECT_TRUE(HasLine(again.boogie,
                        "'result' holds no water depths of the shallow-water block: letter L starts it from its start "
                        "state"))
        << JoinLines(again.boogie);
    EXPECT_TRUE(HasLine(again.boogie,
                        "Letter L starts the shallow-water block from its start state: 0.220000 m deep at 0.2 m/s"));
    const std::string result = dir.read("result");
    EXPECT_EQ(Line(result, 0), " 0.000000 seconds");
    EXPECT_EQ(Line(result, 1), "Results, iter = 0");
    const Records r = ResultRecords(result);
    for (int c = kFirstBlockCell; c < kFirstBlockCell + kBlockCells; ++c) {
        EXPECT_DOUBLE_EQ(r.at({'C', c})[0], 0.2) << c;
        EXPECT_DOUBLE_EQ(r.at({'H', c})[0], 0.22) << c;
    }
}

// Depths that are missing or not depths refuse the restart.
TEST(ShallowWaterRestart, DamagedDepthsRefuseTheRestart) {
    const struct {
        const char* row;
        const char* drop;     // the record taken out
        const char* replace;  // and the one put in its place
        const char* why;
    } rows[] = {
        {"a depth missing", "H 90 ", "", "it does not hold the water depth of every cell of the shallow-water block"},
        {"a negative depth", "H 90 ", "H 90 -2.0e-01 0.0e+00", "the H line's depth (value 2) must be a number above 0 (m); it is -2.0e-01"},
        {"a depth of a grid cell", "H 90 ", "H 9 2.0e-01 0.0e+00",
         "the H line's cell (value 1) is 9: it is a cell of the grid's own, and only the depth-averaged block's have a depth"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        ProjectDir dir;
        ASSERT_EQ(RunFlumeLetters(dir, "ULM", StepsOf(5)).status, 1);
        std::string edited;
        int dropped = 0;
        for (const std::string& line : SplitLines(dir.read("result"))) {
            if (line.rfind(row.drop, 0) == 0) {
                ++dropped;
                if (*row.replace != '\0') edited += std::string(row.replace) + "\n";
                continue;
            }
            edited += line + "\n";
        }
        ASSERT_EQ(dropped, 1);
        dir.write("result", edited);
        fs::rename(dir.file("bedres.t"), dir.file("bedres"));
        const EngineRun again = RunFlumeLetters(dir, "URLM", StepsOf(0));
        EXPECT_EQ(again.status, kRestartRefusedStatus) << JoinLines(again.boogie);
        // The refusal, after the line it names where a record is damaged.
        const std::string start = "Error: no restart from 'result': ", why = row.why;
        EXPECT_TRUE(std::any_of(again.boogie.begin(), again.boogie.end(), [&](const std::string& l) {
            return l.rfind(start, 0) == 0 && l.size() >= why.size() && l.compare(l.size() - why.size(), why.size(), why) == 0;
        })) << JoinLines(again.boogie);
    }
}

// The plan files show the water the solver holds and the time its steps
// covered: on a bed 10 m up, after 50 steps of 0.01 s, each column's Depth
// is the depth of its cell in `result` and its Water_level 10 m more.
TEST(ShallowWaterOutput, ResultAndPlanFilesCarryTheSolversDepthAndTime) {
    ProjectDir dir;
    const EngineRun run =
        RunFlumeLetters(dir, "ULM", StepsOf(50) + "F 329 1 1 1 0 0 0 1\nG 24 2 y 0 0 v 0 0\n", 10.0);
    ASSERT_EQ(run.status, 1) << JoinLines(run.boogie);
    const std::string result = dir.read("result");
    EXPECT_EQ(Line(result, 0), " 0.500000 seconds");
    EXPECT_EQ(Line(result, 1), "Results, iter = 50");
    const Records records = ResultRecords(result);

    const std::string tecplot = dir.read("tecplot2.dat");
    const std::vector<std::string> lines = SplitLines(tecplot);
    ASSERT_GT(lines.size(), 4u);
    EXPECT_EQ(lines[1], "VARIABLES=\"X1\",\"X2\",\"X3\",\"Ux\",\"Uy\",\"Depth\",\"Water level\"");
    // 40 x 2 columns and the ring around them.
    ASSERT_EQ(lines[2], "ZONE I=42,J=4,F=POINT");
    EXPECT_EQ(lines[3], "SOLUTIONTIME=0.500000");
    ASSERT_EQ(lines.size(), 4u + 42 * 4);
    int moved = 0;
    for (int j = 1; j <= 2; ++j) {
        for (int i = 1; i <= 40; ++i) {
            std::istringstream in(lines[4 + j * 42 + i]);
            double x, y, z, u, v, depth, level;
            ASSERT_TRUE(in >> x >> y >> z >> u >> v >> depth >> level);
            const int cell = kFirstBlockCell + (j - 1) * 40 + (i - 1);
            const double held = records.at({'H', cell})[0];
            EXPECT_NEAR(depth, held, 1e-6 * held) << i << " " << j;
            EXPECT_NEAR(level, 10.0 + held, 1e-6 * level) << i << " " << j;
            moved += std::fabs(held - 0.22) > 1e-3;
        }
    }
    // The inflow's wave has raised the water near the inflow.
    EXPECT_GT(moved, 0);

    const std::string vtk = dir.read("pav2_00000.vtk");
    EXPECT_EQ(Line(vtk, 1), "RIVAX 2  Rectangular channel, 40 by 2 columns of 1 layers  0.500000 seconds.");
    const size_t at = vtk.find("SCALARS Depth float\nLOOKUP_TABLE default\n");
    ASSERT_NE(at, std::string::npos);
    std::istringstream in(vtk.substr(at));
    std::string skip;
    std::getline(in, skip);
    std::getline(in, skip);
    // The first point of the ring stands for the inflow column of row 1.
    double first = 0.0;
    ASSERT_TRUE(in >> first);
    EXPECT_NEAR(first, records.at({'H', kFirstBlockCell})[0], 1e-5);
}

// A step beyond the smooth range is told on standard output as in `boogie`;
// a Courant number above 1 stops the run, and its standard output does not
// say that the run finished before it says why it failed.
TEST(ShallowWaterOutput, StandardOutputTellsTheWarningAndTheStopInOrder) {
    const std::string warning = "Warning: the time step gives the shallow-water equations a Courant number of ";
    const struct {
        const char* step;
        int status;
        const char* courant;
    } rows[] = {{"0.1", 1, "0.333816"}, {"0.5", -1, "1.669081"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.step);
        ProjectDir dir;
        const EngineRun r = RunFlumeLetters(dir, "ULM", std::string("F 311 1\nF 17 ") + row.step + "\nK 1 3\n");
        EXPECT_EQ(r.status, row.status) << JoinLines(r.boogie);
        const std::vector<std::string> out = SplitLines(r.out);
        const int told = LineIndex(out, warning + row.courant +
                                            "; without damping the scheme stays smooth up to 0.10 (F 17 at most "
                                            "0.029957 s)");
        EXPECT_GE(told, 0) << r.out;
        if (row.status == 1) {
            EXPECT_EQ(out.back(), " Initial run finished       ") << r.out;
            continue;
        }
        EXPECT_EQ(r.out.find("Initial run finished"), std::string::npos) << r.out;
        const int stopped = LineIndex(out, "Error in Shallow Water Equations: Courant number above 1");
        EXPECT_GT(stopped, told) << r.out;
        EXPECT_EQ(out.back(), "Error in computation of Shallow Water Equations: Courant number 1.669081 in cell 81 "
                              "(exit status -1; see 'boogie')");
    }
}

// The progress line of each step says the simulated time (letter X ends the
// run on it).
TEST(ShallowWaterOutput, ProgressSaysTheStepAndTheSimulatedTime) {
    ProjectDir dir;
    ChannelSpec spec = Flume(StepsOf(3));
    spec.letters = "ULX";
    ASSERT_TRUE(WriteChannelProject(dir.path(), spec));
    ASSERT_EQ(dir.runInProcess(), 0);
    EXPECT_EQ(TrimmedStatusText(), "Shallow water: step 3, 0.030000 seconds");
}

}  // namespace
