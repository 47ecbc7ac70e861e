// Letter R through the built engine: a converged channel flow written,
// renamed and read back, and files that do not fit the grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <string>

#include "state/globals.h"
#include "tests/output/results_case.h"
#include "tests/support/project_dir.h"
#include "tests/support/small_channel.h"

namespace {

namespace fs = std::filesystem;

EngineRun RunLetters(const ProjectDir& dir, const std::string& letters, const std::string& extraControl = "",
                     int version = 4) {
    EXPECT_TRUE(WriteChannelProject(dir.path(), ConvergingChannel(letters, extraControl, version)));
    return dir.run();
}

std::vector<std::string> From(const std::string& text, size_t line) {
    std::vector<std::string> lines = SplitLines(text);
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(line, lines.size())));
    return lines;
}

int ResultIteration(const std::string& result) {
    std::smatch m;
    const std::string second = SplitLines(result).at(1);
    return std::regex_match(second, m, std::regex("Results, iter = (\\d+)")) ? std::stoi(m[1]) : -1;
}

class RestartEngine : public ::testing::Test {
protected:
    // Runs the flow to convergence and gives the bed state its restart name.
    void Converge(const std::string& extraControl = "") {
        const EngineRun first = RunLetters(dir_, "UW", extraControl);
        ASSERT_EQ(first.status, 1) << JoinLines(first.boogie);
        ASSERT_TRUE(HasLine(first.boogie, "Solution converged"));
        fs::rename(dir_.file("bedres.t"), dir_.file("bedres"));
        // The cells of the grid the engine built: the last count of the size line.
        cells_ = std::stoi(Words(SplitLines(dir_.read("bedres")).at(1)).back());
    }

    ProjectDir dir_;
    int cells_ = 0;
};

// A grid file that carries its own cells (version 3, as the channel tool and
// examples/channel write it): the restart keeps the cells read, since the
// bed state describes that very grid.
TEST(RestartEngineVersion3, BedStateOfAGridWithItsOwnCellsIsRestartedFrom) {
    ProjectDir dir;
    ChannelSpec spec = ConvergingChannel("UMX", "");
    spec.version = 3;
    ASSERT_TRUE(WriteChannelProject(dir.path(), spec));
    const EngineRun write = dir.run();
    ASSERT_EQ(write.status, 0) << JoinLines(write.boogie);
    fs::rename(dir.file("bedres.t"), dir.file("bedres"));
    const std::string result = dir.read("result"), bedres = dir.read("bedres");
    spec.letters = "URMX";
    ASSERT_TRUE(WriteChannelProject(dir.path(), spec));
    const EngineRun restart = dir.run();
    ASSERT_EQ(restart.status, 0) << JoinLines(restart.boogie);
    EXPECT_FALSE(HasLine(restart.boogie, "Have not used 'bedres' file"));
    EXPECT_EQ(From(dir.read("bedres.t"), 1), From(bedres, 1));
    EXPECT_EQ(From(dir.read("result"), 2), From(result, 2));
}

// The channel tool's grid with its cells is the grid the engine generates
// for the same G 1: both runs write the same bed state (the size line's
// largest depth aside, which only a generation measures), and the tool's
// project restarts from the bed state of the generated grid.
TEST(RestartEngineVersion3, ToolGridWritesTheBedStateOfTheGeneratedGridAndRestartsFromIt) {
    ProjectDir generatedDir, toolDir;
    ChannelSpec spec = ConvergingChannel("UMX", "");
    ASSERT_TRUE(WriteChannelProject(generatedDir.path(), spec));
    const EngineRun generated = generatedDir.run();
    ASSERT_EQ(generated.status, 0) << JoinLines(generated.boogie);
    spec.version = 3;
    ASSERT_TRUE(WriteChannelProject(toolDir.path(), spec));
    const EngineRun tool = toolDir.run();
    ASSERT_EQ(tool.status, 0) << JoinLines(tool.boogie);
    const std::string bedres = generatedDir.read("bedres.t");
    const std::string toolBedres = toolDir.read("bedres.t");
    EXPECT_EQ(Words(SplitLines(toolBedres).at(1)).back(), Words(SplitLines(bedres).at(1)).back());
    EXPECT_EQ(From(toolBedres, 2), From(bedres, 2));

    fs::copy_file(generatedDir.file("bedres.t"), toolDir.file("bedres"));
    spec.letters = "URMX";
    ASSERT_TRUE(WriteChannelProject(toolDir.path(), spec));
    const EngineRun restart = toolDir.run();
    ASSERT_EQ(restart.status, 0) << JoinLines(restart.boogie);
    EXPECT_FALSE(HasLine(restart.boogie, "Have not used 'bedres' file"));
    EXPECT_EQ(From(toolDir.read("bedres.t"), 2), From(bedres, 2));
    EXPECT_EQ(From(toolDir.read("result"), 2), From(generatedDir.read("result"), 2));
}

TEST_F(RestartEngine, TextRoundTripWritesTheSameFilesAgain) {
    Converge();
    const std::string result = dir_.read("result"), bedres = dir_.read("bedres");
    ASSERT_GT(ResultIteration(result), 5);
    const EngineRun again = RunLetters(dir_, "URM");
    ASSERT_EQ(again.status, 1) << JoinLines(again.boogie);
    EXPECT_TRUE(HasLine(again.boogie, "Have read " + std::to_string(cells_) + " cell values from result file"));
    EXPECT_EQ(From(dir_.read("result"), 4), From(result, 4));
    EXPECT_EQ(From(dir_.read("bedres.t"), 1), From(bedres, 1));
}

TEST_F(RestartEngine, BinaryRoundTripIsBitIdentical) {
    Converge("F 48 15\n");
    const std::string bytes = dir_.read("resultb");
    ASSERT_GT(bytes.size(), sizeof(double) * 6u * (cells_ + 1u));
    const EngineRun again = RunLetters(dir_, "URM", "F 48 15\n");
    ASSERT_EQ(again.status, 1) << JoinLines(again.boogie);
    EXPECT_TRUE(HasLine(again.boogie, "Have read " + std::to_string(cells_) + " cell values from resultb file"));
    EXPECT_EQ(dir_.read("resultb"), bytes);
}

// The restarted flow is the converged one: a few iterations confirm it.
TEST_F(RestartEngine, ContinuationConvergesAtOnce) {
    Converge();
    const int cold = ResultIteration(dir_.read("result"));
    const EngineRun again = RunLetters(dir_, "URW");
    ASSERT_EQ(again.status, 1) << JoinLines(again.boogie);
    EXPECT_TRUE(HasLine(again.boogie, "Solution converged"));
    const int warm = ResultIteration(dir_.read("result"));
    EXPECT_LE(warm, 10) << "a cold start took " << cold;
    EXPECT_GT(cold, 4 * warm);
}

// The six residuals of every "Iter:" line of a log, by iteration.
std::map<int, std::array<double, 6>> ResidualsByIteration(const std::vector<std::string>& boogie) {
    std::map<int, std::array<double, 6>> rows;
    const std::regex line("Iter: (\\d+), Resid: +(\\S+) +(\\S+) +(\\S+) +(\\S+) +(\\S+) +(\\S+)");
    for (const std::string& l : boogie) {
        std::smatch m;
        if (!std::regex_match(l, m, line)) continue;
        std::array<double, 6>& r = rows[std::stoi(m[1])];
        for (int k = 0; k < 6; ++k) r[k] = std::stod(m[k + 2]);
    }
    return rows;
}

// A restart from files written in the middle of a run goes on as that run
// went on: every residual of its later iterations is the one of the same
// iteration of the uninterrupted run. A field, a flux or a setting the files
// do not give back shows as residuals that jump away from the run's own,
// from the first restarted iteration on.
TEST(RestartEngineContinuation, ResumesTheInterruptedIterations) {
    const std::string perIteration = "F 48 15\nF 53 1 0 1 1\n";
    ProjectDir dir;
    // Files every 10 iterations: the n-th pair holds iteration 10 n - 1.
    const EngineRun cold = RunLetters(dir, "UW", perIteration + "P 10 10\n");
    ASSERT_EQ(cold.status, 1) << JoinLines(cold.boogie);
    ASSERT_TRUE(HasLine(cold.boogie, "Solution converged"));
    const auto coldRows = ResidualsByIteration(cold.boogie);
    ASSERT_FALSE(coldRows.empty());
    const int converged = coldRows.rbegin()->first;
    // The last pair at least three iterations before the end.
    const int pair = (converged - 2) / 10;
    const int written = 10 * pair - 1;
    ASSERT_GE(written, 9) << "converged at " << converged;
    char number[16];
    std::snprintf(number, sizeof number, "%04d", pair - 1);
    ASSERT_NE(SplitLines(dir.read(std::string("bedres.") + number)).at(0).find("iter = " + std::to_string(written)), std::string::npos);
    fs::copy_file(dir.file(std::string("result.") + number), dir.file("resultb"));
    fs::copy_file(dir.file(std::string("bedres.") + number), dir.file("bedres"));

    const EngineRun warm = RunLetters(dir, "URW", perIteration);
    ASSERT_EQ(warm.status, 1) << JoinLines(warm.boogie);
    EXPECT_TRUE(HasLine(warm.boogie, "Solution converged"));
    const auto warmRows = ResidualsByIteration(warm.boogie);
    int compared = 0;
    for (const auto& [iter, residuals] : warmRows) {
        const auto same = coldRows.find(written + iter);
        if (same == coldRows.end()) continue;
        for (int k = 0; k < 6; ++k) {
            EXPECT_NEAR(residuals[k], same->second[k], 0.05 * same->second[k] + 1e-12)
                << "equation " << k + 1 << " at restart iteration " << iter << " (run iteration " << written + iter << ")";
        }
        ++compared;
    }
    EXPECT_GE(compared, 2);
}

// The example channel with its own control but for the letters, the
// iteration count and the extra data sets.
std::string ExampleControl(const std::string& letters, int iterations, const std::string& extra) {
    std::ifstream in(RIVAX_EXAMPLES "/channel/control");
    std::string text;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("F 2 ", 0) == 0) {
            text += "F 2 " + letters + "\n";
        } else if (line.rfind("K 1 ", 0) == 0) {
            text += "K 1 " + std::to_string(iterations) + "\n";
        } else {
            text += line + "\n";
        }
    }
    return text + extra;
}

EngineRun RunExample(const ProjectDir& dir, const std::string& letters, int iterations, const std::string& extra) {
    dir.write("control", ExampleControl(letters, iterations, extra));
    return dir.run();
}

// The cell, surface and coefficient records of a text result, as numbers.
std::vector<std::vector<double>> ResultRecords(const std::string& text) {
    std::vector<std::vector<double>> records;
    for (const std::string& line : SplitLines(text)) {
        const std::vector<std::string> w = Words(line);
        if (w.size() < 3 || (w[0] != "C" && w[0] != "F" && w[0] != "I")) continue;
        std::vector<double> r;
        for (size_t k = 1; k < w.size(); ++k) r.push_back(std::stod(w[k]));
        records.push_back(r);
    }
    return records;
}

// The records alike, each value within `relative` of the largest of its
// kind: a value near 0 keeps the absolute error of its larger neighbours.
void ExpectRecordsNear(const std::vector<std::vector<double>>& found, const std::vector<std::vector<double>>& expected,
                       double relative) {
    ASSERT_EQ(found.size(), expected.size());
    std::vector<double> scale(7, 0.0);
    for (const auto& r : expected) {
        for (size_t k = 1; k < r.size() && k < scale.size(); ++k) scale[k] = std::max(scale[k], std::fabs(r[k]));
    }
    for (size_t n = 0; n < expected.size(); ++n) {
        ASSERT_EQ(found[n].size(), expected[n].size());
        for (size_t k = 1; k < expected[n].size(); ++k) {
            ASSERT_NEAR(found[n][k], expected[n][k], relative * scale[k]) << "record " << expected[n][0] << " value " << k;
        }
    }
}

// A run of a fixed number of iterations ends converged (1) or stopped at
// K 1 short of convergence (-76); either leaves its fields to compare.
bool RanItsIterations(int status) { return status == 1 || status == kNotConvergedStatus; }

// The example stopped after 40 iterations and restarted for N more gives
// what 40 + N uninterrupted iterations give: bit for bit from `resultb`, to
// the nine digits of `result` from the text form (its values carry no more).
TEST(RestartEngineContinuation, ExampleRestartedAfter40IterationsEqualsTheUninterruptedRun) {
    const struct {
        const char* row;
        bool binary;
        int more;
    } rows[] = {{"binary, one more", true, 1}, {"text, one more", false, 1}, {"binary, twenty more", true, 20}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        const std::string form = row.binary ? "F 48 15\n" : "";
        const std::string name = row.binary ? "resultb" : "result";
        ProjectDir whole, parted;
        for (const ProjectDir* dir : {&whole, &parted}) {
            fs::copy(RIVAX_EXAMPLES "/channel", dir->path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        }
        const EngineRun uninterrupted = RunExample(whole, "UWM", 40 + row.more, form);
        ASSERT_TRUE(RanItsIterations(uninterrupted.status)) << uninterrupted.status << "\n" << JoinLines(uninterrupted.boogie);
        const EngineRun first = RunExample(parted, "UWM", 40, form);
        ASSERT_TRUE(RanItsIterations(first.status)) << first.status << "\n" << JoinLines(first.boogie);
        const EngineRun restarted = RunExample(parted, "URWM", row.more, form);
        ASSERT_TRUE(RanItsIterations(restarted.status)) << restarted.status << "\n" << JoinLines(restarted.boogie);
        ASSERT_TRUE(HasLine(restarted.boogie, "Have read 3200 cell values from " + name + " file"))
            << JoinLines(restarted.boogie);
        if (row.binary) {
            EXPECT_TRUE(parted.read("resultb") == whole.read("resultb"));
            continue;
        }
        ExpectRecordsNear(ResultRecords(parted.read("result")), ResultRecords(whole.read("result")), 1e-7);
    }
}

// A steady run that runs out of iterations (-76) keeps the state it reached
// under names of its own, beside the converged `result` of an earlier run,
// which it leaves as it was. Renamed, that state is what R goes on from: the
// continued run's residuals are those of the same iterations of one long
// run, it converges at the iteration the long run converged at, and its
// field is the long run's. Restarted from its start values instead, it
// would take all the long run's iterations again.
TEST(RestartEngineContinuation, RunOutOfIterationsGoesOnFromTheStateItReached) {
    const struct {
        const char* row;
        std::string form;
        std::string result;  // the name a restart reads
    } rows[] = {{"text", "", "result"}, {"binary", "F 48 15\n", "resultb"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        ProjectDir whole, parted;
        const EngineRun cold = RunLetters(whole, "UW", row.form);
        ASSERT_EQ(cold.status, 1) << JoinLines(cold.boogie);
        const auto coldRows = ResidualsByIteration(cold.boogie);
        ASSERT_FALSE(coldRows.empty());
        const int converged = coldRows.rbegin()->first;
        // Stopped at a tenth iteration, whose later tenths both logs show.
        const int stopped = 10 * (converged / 20);
        ASSERT_GE(stopped, 10) << "converged at " << converged;
        ASSERT_GE(converged - stopped, 20) << "converged at " << converged;

        // The converged result of an earlier run, kept byte for byte.
        const std::string earlier = "an earlier run's converged result\n";
        parted.write(row.result, earlier);
        const EngineRun first = RunLetters(parted, "UW", row.form + "K 1 " + std::to_string(stopped) + "\n");
        ASSERT_EQ(first.status, kNotConvergedStatus) << JoinLines(first.boogie);
        EXPECT_EQ(parted.read(row.result), earlier);
        EXPECT_FALSE(parted.exists("bedres.t"));
        const std::string told = "The state the flow reached at iteration " + std::to_string(stopped) +
                                 " is written to '" + row.result + ".notconverged' and 'bedres.notconverged' (not "
                                 "over '" + row.result + "'): renamed '" + row.result +
                                 "' and 'bedres', letter R (F 2 URW) goes on from it";
        EXPECT_TRUE(HasLine(first.boogie, told)) << JoinLines(first.boogie);
        EXPECT_NE(first.out.find(told + "\n"), std::string::npos) << first.out;

        fs::rename(parted.file(row.result + ".notconverged"), parted.file(row.result));
        fs::rename(parted.file("bedres.notconverged"), parted.file("bedres"));
        const EngineRun warm = RunLetters(parted, "URW", row.form);
        ASSERT_EQ(warm.status, 1) << JoinLines(warm.boogie);
        const auto warmRows = ResidualsByIteration(warm.boogie);
        ASSERT_FALSE(warmRows.empty());
        EXPECT_NEAR(stopped + warmRows.rbegin()->first, converged, 1) << "the restart converged at its iteration "
                                                                       << warmRows.rbegin()->first;
        int compared = 0;
        for (const auto& [iter, residuals] : warmRows) {
            const auto same = coldRows.find(stopped + iter);
            if (same == coldRows.end() || stopped + iter >= converged) continue;
            for (int k = 0; k < 6; ++k) {
                EXPECT_NEAR(residuals[k], same->second[k], 0.05 * same->second[k] + 1e-12)
                    << "equation " << k + 1 << " at restart iteration " << iter;
            }
            ++compared;
        }
        EXPECT_GE(compared, 2);
        if (row.form.empty()) {
            ExpectRecordsNear(ResultRecords(parted.read("result")), ResultRecords(whole.read("result")), 1e-4);
        }
    }
}

// A channel of 12 by 6 columns whose banks rise above its water, as a survey
// (letter V) gives them: its edge columns hold nodes that stand dry, whose
// water the shoreline fitting of F 102 2 raises to the dry depth (F 94) once
// the cells are built on the level they had.
void WriteBankedChannel(const ProjectDir& dir, const std::string& letters, int iterations, const std::string& extra) {
    ChannelSpec spec;
    spec.columnsAlong = 12;
    spec.columnsAcross = 6;
    spec.gridLinesZ = 6;
    spec.length = 12.0;
    spec.width = 3.0;
    spec.depth = 0.45;
    spec.bedLevel = 10.0;
    spec.discharge = 0.06;
    spec.letters = letters;
    spec.extraControl = "W 1 35 1 10.45\nF 24 0\nF 36 2\nF 105 5\nF 91 12 5\nF 94 0.02 0.05\n"
                        "K 3 0.8 0.8 0.8 0.3 0.7 0.7\nK 4 2 2 2 5 3 3\nK 5 0 0 0 1 0 0\nK 1 " +
                        std::to_string(iterations) + "\n" + extra;
    ASSERT_TRUE(WriteChannelProject(dir.path(), spec));
    fs::remove(dir.file("koordina"));
    // A bed 0.7 m higher at the banks than on the centre line: the nodes of
    // the outer rows stand above the water level of 10.45 m.
    std::string survey = "S 0 0 0 0\n";
    for (int a = -4; a <= 28; ++a) {
        for (int b = -4; b <= 10; ++b) {
            const double x = 0.5 * a, y = 0.5 * b, across = (y - 1.5) / 1.5;
            char line[80];
            std::snprintf(line, sizeof line, "E %.3f %.3f %.4f\n", x, y, 10.0 + 0.7 * across * across - 0.001 * x);
            survey += line;
        }
    }
    dir.write("geodata", survey + "Z\n");
}

// The state a run of the banked channel stopped at (-76), renamed for
// letter R.
void KeepStoppedState(const ProjectDir& dir) {
    fs::rename(dir.file("result.notconverged"), dir.file("result"));
    fs::rename(dir.file("bedres.notconverged"), dir.file("bedres"));
}

// With a shoreline fitted, 20 iterations and 20 more restarted from the
// state the first 20 reached are 40 iterations of one run: the restart
// builds the grid on the levels the stopped run's cells stood on, not on
// the levels F 102 2 raised after building them, which only the next
// generation of that run would have taken.
TEST(RestartEngineContinuation, FittedShorelineGoesOnWhereItStopped) {
    const std::string fitting = "F 102 2\n";
    ProjectDir whole, parted;
    WriteBankedChannel(whole, "UVYW", 40, fitting);
    const EngineRun uninterrupted = whole.run();
    ASSERT_EQ(uninterrupted.status, kNotConvergedStatus) << JoinLines(uninterrupted.boogie);
    WriteBankedChannel(parted, "UVYW", 20, fitting);
    const EngineRun first = parted.run();
    ASSERT_EQ(first.status, kNotConvergedStatus) << JoinLines(first.boogie);
    KeepStoppedState(parted);
    WriteBankedChannel(parted, "UVYRW", 20, fitting);
    const EngineRun restarted = parted.run();
    ASSERT_EQ(restarted.status, kNotConvergedStatus) << JoinLines(restarted.boogie);
    ASSERT_TRUE(HasLine(restarted.boogie, "Have read 252 cell values from result file")) << JoinLines(restarted.boogie);

    const auto cold = ResidualsByIteration(uninterrupted.boogie);
    const auto warm = ResidualsByIteration(restarted.boogie);
    ASSERT_TRUE(cold.count(40) == 1 && warm.count(20) == 1);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(warm.at(20)[k], cold.at(40)[k]) << "equation " << k + 1;
    ExpectRecordsNear(ResultRecords(parted.read("result.notconverged")), ResultRecords(whole.read("result.notconverged")),
                      1e-7);
}

// The grid letter H writes as nodes only (F 297 4) under F 102 2 reads back
// to the cells it was written from: U builds them on the levels they stood
// on, not on those the shoreline fitting raised once they were built.
TEST(GridWrittenUnderFittedShoreline, NodesReadBackToTheCellsWritten) {
    ProjectDir dir;
    const std::string settings = "F 102 2\nF 297 4\nF 329 1 1 0 0 0 1 1\n";
    WriteBankedChannel(dir, "UVYHM", 0, settings);
    const EngineRun written = dir.run();
    ASSERT_EQ(written.status, 1) << JoinLines(written.boogie);
    ASSERT_EQ(Words(SplitLines(dir.read("unstruc")).at(0)).at(0), "4");
    const std::string cells = dir.read("ParaView3U.vtk");
    ASSERT_FALSE(cells.empty());
    const std::string grid = dir.read("unstruc");
    WriteBankedChannel(dir, "UM", 0, settings);
    dir.write("unstruc", grid);
    const EngineRun read = dir.run();
    ASSERT_EQ(read.status, 1) << JoinLines(read.boogie);
    EXPECT_TRUE(dir.read("ParaView3U.vtk") == cells) << "the cells read back are not those written";
}

// The simulated time on the first line of a text result.
double ResultTime(const std::string& result) {
    std::smatch m;
    const std::string first = SplitLines(result).at(0);
    return std::regex_match(first, m, std::regex(" *(\\S+) seconds")) ? std::stod(m[1]) : -1.0;
}

// An unsteady run restarted from the text `result` of an unsteady run goes
// on at the time that `result` carries, so that a `timei` series goes on
// where it was; `resultb` carries no time and starts the series at 0.
TEST(RestartEngineUnsteady, TextResultGoesOnAtItsTime) {
    const std::string unsteady = "F 17 2.0\nF 33 2.0 2\nK 1 4\n";
    struct Row {
        const char* name;
        std::string form;  // "" text, "F 48 15\n" binary
        bool goesOn;
    };
    for (const Row& row : {Row{"Text", "", true}, Row{"Binary", "F 48 15\n", false}}) {
        SCOPED_TRACE(row.name);
        ProjectDir dir;
        // A file pair after every time step; the last pair holds the end.
        ASSERT_TRUE(WriteChannelProject(dir.path(), ConvergingChannel("UW", unsteady + row.form + "P 10 1\n")));
        ASSERT_EQ(dir.runInProcess(), 1) << dir.read("boogie");
        const double end = stime;
        ASSERT_GT(end, 5.0);
        int last = -1;
        char number[16];
        for (int n = 0; n < 100; ++n) {
            std::snprintf(number, sizeof number, "%04d", n);
            if (dir.exists(std::string("result.") + number)) last = n;
        }
        ASSERT_GE(last, 0);
        std::snprintf(number, sizeof number, "%04d", last);
        const std::string result = dir.read(std::string("result.") + number);
        fs::copy_file(dir.file(std::string("result.") + number), dir.file(row.form.empty() ? "result" : "resultb"));
        fs::copy_file(dir.file(std::string("bedres.") + number), dir.file("bedres"));
        const double written = row.form.empty() ? ResultTime(result) : 0.0;
        if (row.goesOn) {
            ASSERT_GT(written, 0.0) << SplitLines(result).at(0);
        }

        ASSERT_TRUE(WriteChannelProject(dir.path(), ConvergingChannel("URW", unsteady + row.form)));
        ASSERT_EQ(dir.runInProcess(), 1) << dir.read("boogie");
        EXPECT_DOUBLE_EQ(stime, (row.goesOn ? written : 0.0) + end);
    }
}

// A run that makes no step writes the unsteady state back at the time and
// step count it read; a time that is not one refuses the restart, so that a
// `timei` series is not started again from 0.
TEST(RestartEngineUnsteady, RunWithoutAStepKeepsTheTimeAndADamagedTimeIsRefused) {
    const std::string unsteady = "F 17 2.0\nF 33 2.0 2\nK 1 4\n";
    ProjectDir dir;
    const EngineRun first = RunLetters(dir, "UW", unsteady);
    ASSERT_EQ(first.status, 1) << JoinLines(first.boogie);
    fs::rename(dir.file("bedres.t"), dir.file("bedres"));
    const std::string written = dir.read("result");
    ASSERT_GT(ResultTime(written), 5.0) << SplitLines(written).at(0);
    const EngineRun again = RunLetters(dir, "URM", unsteady);
    ASSERT_EQ(again.status, 1) << JoinLines(again.boogie);
    // The residuals line aside, which a run without a step has none for.
    const std::vector<std::string> back = SplitLines(dir.read("result")), read = SplitLines(written);
    EXPECT_EQ(back.at(0), read.at(0));
    EXPECT_EQ(back.at(1), read.at(1));
    EXPECT_EQ(From(dir.read("result"), 4), From(written, 4));

    // A no-break space before the unit is a blank, as in every input.
    std::vector<std::string> lines = SplitLines(written);
    const size_t unit = lines[0].rfind(" seconds");
    ASSERT_NE(unit, std::string::npos);
    lines[0].replace(unit, 1, "\xC2\xA0");
    std::string spaced;
    for (const std::string& line : lines) spaced += line + "\n";
    dir.write("result", spaced);
    const EngineRun marked = RunLetters(dir, "URM", unsteady);
    ASSERT_EQ(marked.status, 1) << JoinLines(marked.boogie);
    EXPECT_EQ(SplitLines(dir.read("result")).at(0), read.at(0));

    lines[0] = " nan seconds";
    std::string damaged;
    for (const std::string& line : lines) damaged += line + "\n";
    dir.write("result", damaged);
    const EngineRun refused = RunLetters(dir, "URW", unsteady);
    EXPECT_EQ(refused.status, kRestartRefusedStatus) << JoinLines(refused.boogie);
    EXPECT_TRUE(HasLine(refused.boogie, "Error: no restart from 'result': line 1, ' nan seconds', does not give the "
                                        "simulated time ('T seconds', T a number of 0 or more)"))
        << JoinLines(refused.boogie);
}

// The depth-averaged drivers make every outer iteration they are given:
// 40 settle the channel.
const std::string kDepthAveragedRun = "K 1 40\n";

std::string FlowVariant(int hydrostatic) { return "F 68 " + std::to_string(hydrostatic) + "\n"; }

// The residuals of the first "Iter:" line of a log.
std::array<double, 6> FirstResiduals(const std::vector<std::string>& boogie) {
    const auto rows = ResidualsByIteration(boogie);
    EXPECT_FALSE(rows.empty());
    return rows.empty() ? std::array<double, 6>{} : rows.begin()->second;
}

// Each first residual of `restart` at most `factor` times the same
// equation's first residual of a cold start.
void ExpectFirstResidualsBelow(const EngineRun& restart, const EngineRun& cold, double factor) {
    const std::array<double, 6> warm = FirstResiduals(restart.boogie), start = FirstResiduals(cold.boogie);
    for (int k = 0; k < 6; ++k) {
        EXPECT_LE(warm[k], factor * start[k]) << "equation " << k + 1 << "\n" << JoinLines(restart.boogie);
    }
}

// Every record of the depth-averaged block of a text result (the D line and
// the records numbered past the U line's cells and surfaces) taken out, and
// the U line's point count set to `points`: the file a run without the block
// writes for the same grid, or one written before the block was kept.
std::string WithoutDepthAveragedBlock(const std::string& result, const std::string& points) {
    std::string text;
    int cells = 0, surfaces = 0;
    for (std::string line : SplitLines(result)) {
        const std::vector<std::string> w = Words(line);
        if (!w.empty() && w[0] == "U") {
            cells = std::stoi(w.at(2));
            surfaces = std::stoi(w.at(3));
            line = "U " + points + " " + w[2] + " " + w[3] + " " + w[4] + " " + w[5] + " " + w[6];
        }
        if (!w.empty() && w[0] == "D") continue;
        if (w.size() > 1 && (w[0] == "C" || w[0] == "I") && std::stoi(w[1]) > cells) continue;
        if (w.size() > 1 && w[0] == "F" && std::stoi(w[1]) > surfaces) continue;
        text += line + "\n";
    }
    return text;
}

// A run of a depth-averaged driver (F 68 1 hydrostatic, 3 depth-averaged)
// writes the field of its depth-averaged block too, and restarts from its
// own result at the converged field; the result read is the one written.
TEST(RestartEngineDepthAveraged, RestartsFromItsOwnResult) {
    // Version 4: U generates the grid and its block; version 3: the grid is
    // read with its cells as it stands, and the block appended to it.
    const struct {
        const char* row;
        int hydrostatic;
        std::string form;
        const char* name;
        int version;
    } rows[] = {{"depth-averaged, text", 3, "", "result", 4},
                {"hydrostatic, text", 1, "", "result", 4},
                {"depth-averaged, binary", 3, "F 48 15\n", "resultb", 4},
                {"depth-averaged, text, grid read as it stands", 3, "", "result", 3}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        const std::string control = kDepthAveragedRun + FlowVariant(row.hydrostatic) + row.form;
        ProjectDir dir;
        const EngineRun cold = RunLetters(dir, "UW", control, row.version);
        ASSERT_EQ(cold.status, 1) << JoinLines(cold.boogie);
        fs::rename(dir.file("bedres.t"), dir.file("bedres"));
        // One iteration from the converged field ends converged.
        const EngineRun warm = RunLetters(dir, "URW", control + "K 1 1\n", row.version);
        ASSERT_EQ(warm.status, 1) << JoinLines(warm.boogie);
        EXPECT_TRUE(HasLine(warm.boogie, "Solution converged"));
        ExpectFirstResidualsBelow(warm, cold, 1e-6);

        // Read and written again, the file is the same.
        fs::rename(dir.file("bedres.t"), dir.file("bedres"));
        const std::string read = dir.read(row.name);
        const EngineRun again = RunLetters(dir, "URM", control, row.version);
        ASSERT_EQ(again.status, 1) << JoinLines(again.boogie);
        if (row.form.empty()) {
            ASSERT_EQ(From(read, 4).at(1).rfind("D ", 0), 0u) << From(read, 4).at(1);
            EXPECT_EQ(From(dir.read("result"), 4), From(read, 4));
        } else {
            EXPECT_TRUE(dir.read("resultb") == read);
        }
    }
}

// The C and F records of a text result from number `first` (cells) and
// `firstSurface` (surfaces) on, as numbers.
std::vector<std::vector<double>> RecordsFrom(const std::string& text, int first, int firstSurface) {
    std::vector<std::vector<double>> records;
    for (const std::vector<double>& r : ResultRecords(text)) {
        if (r.size() == 7 && r[0] >= first) records.push_back(r);
        if (r.size() == 2 && r[0] >= firstSurface) records.push_back(r);
    }
    return records;
}

// A converged 3D result of the channel restarts a depth-averaged driver:
// its block starts from the columns, near the model's own field.
TEST(RestartEngineDepthAveraged, ThreeDimensionalResultStartsTheBlockFromItsColumns) {
    const struct {
        int hydrostatic;
        std::string form;
        const char* name;
    } rows[] = {{3, "", "result"}, {1, "", "result"}, {3, "F 48 15\n", "resultb"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " under F 68 " + std::to_string(row.hydrostatic));
        ProjectDir dir, cold;
        const EngineRun converged = RunLetters(dir, "UW", row.form);
        ASSERT_EQ(converged.status, 1) << JoinLines(converged.boogie);
        fs::rename(dir.file("bedres.t"), dir.file("bedres"));
        const std::string control = kDepthAveragedRun + FlowVariant(row.hydrostatic) + row.form;
        // A cold start's first iteration is all that is compared.
        const EngineRun start = RunLetters(cold, "UW", control + "K 1 1\n");
        ASSERT_EQ(start.status, kNotConvergedStatus) << JoinLines(start.boogie);
        const EngineRun warm = RunLetters(dir, "URW", control + "K 1 1\n");
        ASSERT_TRUE(RanItsIterations(warm.status)) << warm.status << "\n" << JoinLines(warm.boogie);
        EXPECT_TRUE(HasLine(warm.boogie, "'" + std::string(row.name) +
                                             "' holds no depth-averaged cells: 24 of them are taken from their columns"));
        // The 3D field is not the depth-averaged model's: near it, not at it.
        ExpectFirstResidualsBelow(warm, start, 0.1);
    }
}

// A result that a depth-averaged run wrote before the block's records were
// kept (its U line counting the block's points) is read, and the block is
// made from the columns: in the depth-averaged model the columns carry the
// block's own values and discharges, so it is the block that was written.
TEST(RestartEngineDepthAveraged, OlderResultGivesTheBlockBackFromItsColumns) {
    ProjectDir dir;
    const std::string control = kDepthAveragedRun + FlowVariant(3);
    ASSERT_TRUE(WriteChannelProject(dir.path(), ConvergingChannel("UW", control)));
    ASSERT_EQ(dir.runInProcess(), 1) << dir.read("boogie");
    const int points = NoPoints, ownCells = FileNoCells, ownSurfaces = FileNoSurfaces;
    fs::rename(dir.file("bedres.t"), dir.file("bedres"));
    const std::string written = dir.read("result");
    dir.write("result", WithoutDepthAveragedBlock(written, std::to_string(points)));
    const EngineRun again = RunLetters(dir, "URM", control);
    ASSERT_EQ(again.status, 1) << JoinLines(again.boogie);
    EXPECT_TRUE(HasLine(again.boogie, "'result' holds no depth-averaged cells: 24 of them are taken from their columns"));
    const auto expected = RecordsFrom(written, ownCells + 1, ownSurfaces + 1);
    ASSERT_GT(expected.size(), 24u);
    ExpectRecordsNear(RecordsFrom(dir.read("result"), ownCells + 1, ownSurfaces + 1), expected, 1e-6);
}

// A 3D run restarts from a depth-averaged run's result: the grid's own
// records are read, the block's passed over.
TEST(RestartEngineDepthAveraged, ThreeDimensionalRunPassesTheBlockOver) {
    ProjectDir dir;
    ASSERT_EQ(RunLetters(dir, "UW", kDepthAveragedRun + FlowVariant(1)).status, 1);
    fs::rename(dir.file("bedres.t"), dir.file("bedres"));
    const std::string written = dir.read("result");
    const EngineRun again = RunLetters(dir, "URM");
    ASSERT_EQ(again.status, 1) << JoinLines(again.boogie);
    const std::vector<std::string> u = Words(From(written, 4).at(0)), d = Words(From(written, 4).at(1));
    ASSERT_EQ(u.size(), 7u);
    ASSERT_EQ(d.size(), 3u);
    ASSERT_EQ(d[0], "D");
    // The block's cell, surface and coefficient records.
    const int records = 2 * std::stoi(d[1]) + std::stoi(d[2]);
    EXPECT_TRUE(HasLine(again.boogie, "Passed over " + std::to_string(records) +
                                          " records of the depth-averaged block of 'result': the grid holds none"));
    EXPECT_TRUE(HasLine(again.boogie, "Have read " + u[2] + " cell values from result file"));
    EXPECT_EQ(ResultRecords(dir.read("result")), ResultRecords(WithoutDepthAveragedBlock(written, u[1])));
}

// The shallow-water block of F 311 stands in for the bottom cell of every
// column, so a result without its records has nothing to start it from: a
// 3D run's result is refused rather than leaving the block at zero, while
// the result of the block's own solver (letter L) gives its field back as it
// was written. Letter M writes what was read: the 3D flow of letter W does
// not run beside this block.
TEST(RestartEngineDepthAveraged, ShallowWaterBlockRestartsOnlyFromAResultThatHoldsIt) {
    // 20 steps of 0.01 s of the shallow-water solver.
    const std::string shallowWater = "F 311 1\nF 17 0.01\nK 1 20\n";
    const struct {
        const char* row;
        const char* writerLetters;
        std::string writer;  // control of the run whose files are restarted from
        std::string form;
        const char* name;
        bool refused;
    } rows[] = {{"3D text result", "UW", "", "", "result", true},
                {"3D binary result", "UW", "", "F 48 15\n", "resultb", true},
                {"own text result", "ULM", shallowWater, "", "result", false},
                {"own binary result", "ULM", shallowWater, "F 48 15\n", "resultb", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        ProjectDir dir;
        const EngineRun written = RunLetters(dir, row.writerLetters, row.writer + row.form);
        ASSERT_EQ(written.status, 1) << JoinLines(written.boogie);
        fs::rename(dir.file("bedres.t"), dir.file("bedres"));
        const std::string name = row.name, read = dir.read(name);
        const EngineRun restart = RunLetters(dir, "URM", shallowWater + row.form);
        if (row.refused) {
            EXPECT_EQ(restart.status, kRestartRefusedStatus) << JoinLines(restart.boogie);
            EXPECT_TRUE(HasLine(restart.boogie, "'" + name +
                                                    "' holds no depth-averaged cells, and 24 of the 24 cells of the "
                                                    "grid's depth-averaged block have no column of 3D cells to take "
                                                    "them from"))
                << JoinLines(restart.boogie);
            EXPECT_TRUE(HasLine(restart.boogie, "Error: no restart from '" + name +
                                                    "': it holds no values for the depth-averaged block of the grid"));
            continue;
        }
        ASSERT_EQ(restart.status, 1) << JoinLines(restart.boogie);
        EXPECT_TRUE(HasLine(restart.boogie, "Have read 96 cell values from " + name + " file"));
        if (row.form.empty()) {
            // The block's cells, numbered past the grid's 72, carry the solver's flow.
            int moving = 0;
            for (const std::string& line : SplitLines(read)) {
                const std::vector<std::string> w = Words(line);
                moving += w.size() == 8 && w[0] == "C" && std::stoi(w[1]) > 72 && std::stod(w[2]) > 0.1;
            }
            EXPECT_EQ(moving, 24) << read;
            EXPECT_EQ(From(dir.read("result"), 4), From(read, 4));
        } else {
            EXPECT_TRUE(dir.read("resultb") == read);
        }
    }
}

// Under F 68 1 the depth-averaged block is the flow driver's too: once letter
// W has computed it, the shallow-water depths read from letter L's `result`
// are no longer its state. The result W writes holds none, and a later
// letter L starts the block anew instead of going on from them.
TEST(RestartEngineDepthAveraged, FlowOfLetterWDropsTheShallowWaterDepthsRead) {
    const std::string control = "F 68 1\nF 311 1\nF 17 0.01\nK 1 2\n";
    ProjectDir dir;
    const EngineRun shallow = RunLetters(dir, "ULM", control);
    ASSERT_EQ(shallow.status, 1) << JoinLines(shallow.boogie);
    const auto depths = [](const std::string& result) {
        int n = 0;
        for (const std::string& line : SplitLines(result)) n += line.rfind("H ", 0) == 0;
        return n;
    };
    ASSERT_EQ(depths(dir.read("result")), 24);
    fs::rename(dir.file("bedres.t"), dir.file("bedres"));
    const EngineRun flow = RunLetters(dir, "URWM", control);
    ASSERT_TRUE(RanItsIterations(flow.status)) << flow.status << "\n" << JoinLines(flow.boogie);
    EXPECT_EQ(depths(dir.read("result")), 0);
    fs::rename(dir.file("bedres.t"), dir.file("bedres"));
    const EngineRun again = RunLetters(dir, "URLM", control);
    ASSERT_EQ(again.status, 1) << JoinLines(again.boogie);
    EXPECT_TRUE(HasLine(again.boogie, "'result' holds no water depths of the shallow-water block: letter L starts it "
                                      "from its start state"))
        << JoinLines(again.boogie);
}

// A depth-averaged block's records that do not fit the grid's block refuse
// the restart, as the grid's own do.
TEST(RestartEngineDepthAveraged, DamagedBlockRecordsRefuseTheRestart) {
    const struct {
        const char* row;
        std::function<void(std::vector<std::string>&, size_t d)> edit;
        const char* why;
    } rows[] = {
        {"D line of another block", [](std::vector<std::string>& l, size_t d) { l[d] = "D 23 107"; },
         "its depth-averaged block (the D line) does not fit the grid"},
        {"D line cut short", [](std::vector<std::string>& l, size_t d) { l[d] = "D 24"; },
         "line 6: the D line holds too few values: its line ends before its surfaces (value 2), a whole number of at "
         "least 1 (the depth-averaged block's)"},
        {"a block cell missing",
         [](std::vector<std::string>& l, size_t) {
             l.erase(std::find_if(l.begin(), l.end(), [](const std::string& x) { return x.rfind("C 80 ", 0) == 0; }));
         },
         "it does not hold every cell and surface of the grid as numbers"},
        {"block records without their D line", [](std::vector<std::string>& l, size_t d) { l.erase(l.begin() + static_cast<std::ptrdiff_t>(d)); },
         "line 79: the C line's cell (value 1) is 73: it lies outside the grid (the grid has 72 cells)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        const std::string control = kDepthAveragedRun + FlowVariant(3);
        ProjectDir dir;
        ASSERT_EQ(RunLetters(dir, "UM", control).status, 1);
        std::vector<std::string> lines = SplitLines(dir.read("result"));
        ASSERT_GT(lines.size(), 5u);
        // The grid of 72 cells and 273 surfaces, and its block of 24 cells.
        ASSERT_EQ(lines[4], "U 144 72 273 1 0 0");
        ASSERT_EQ(lines[5], "D 24 107");
        row.edit(lines, 5);
        dir.write("result", JoinLines(lines) + "\n");
        const EngineRun again = RunLetters(dir, "URM", control);
        EXPECT_EQ(again.status, kRestartRefusedStatus) << JoinLines(again.boogie);
        EXPECT_TRUE(HasLine(again.boogie, std::string("Error: no restart from 'result': ") + row.why)) << JoinLines(again.boogie);
    }
}

// The last line of standard output.
std::string LastOutputLine(const std::string& out) {
    if (out.size() < 2) return out;
    return out.substr(out.rfind('\n', out.size() - 2) + 1);
}

// A damaged restart file ends the run with its refusal, which names the
// file and the record, as the last line of standard output; damaged values
// of `resultb` (a NaN, eight bytes 0xFF) no longer run on into a diverged
// flow, and a 3D run refuses a D line whose counts do not fit the records
// it would pass over, or a record after the sections where none belongs.
TEST(RestartEngineDamaged, RefusalIsTheLastLineOfStandardOutput) {
    // The result of the channel's grid (72 cells, 273 surfaces) and of its
    // depth-averaged block (24 cells, 107 surfaces), written by letter M.
    const std::string blockRun = kDepthAveragedRun + FlowVariant(3), binary = "F 48 15\n";
    const auto textEdit = [](std::function<void(std::vector<std::string>&)> edit) {
        return [edit](const ProjectDir& dir) {
            std::vector<std::string> lines = SplitLines(dir.read("result"));
            edit(lines);
            dir.write("result", JoinLines(lines) + "\n");
        };
    };
    const auto binaryValue = [](size_t index, std::string bytes) {
        return [index, bytes](const ProjectDir& dir) {
            std::string file = dir.read("resultb");
            file.replace(8 * index, 8, bytes);
            dir.write("resultb", file);
        };
    };
    const struct {
        const char* row;
        std::string writer, reader;  // control of the run that writes the files, and of the restart
        std::function<void(const ProjectDir&)> damage;
        std::string reason;
    } rows[] = {
        {"resultb: NaN in k of cell 5", binary, binary, binaryValue(3 * 73 + 5, std::string("\0\0\0\0\0\0\xf8\x7f", 8)),
         "Error: no restart from 'resultb': the k of cell 5 is not a finite number (NaN, at byte 1792)"},
        {"resultb: eight bytes 0xFF in the flux of surface 3", binary, binary,
         binaryValue(6 * 73 + 3, std::string(8, '\xff')),
         "Error: no restart from 'resultb': the flux of surface 3 is not a finite number (NaN, at byte 3528)"},
        {"3D restart: D line of more cells than follow", blockRun, "",
         textEdit([](std::vector<std::string>& l) { l.at(5) = "D 321 1328"; }),
         "Error: no restart from 'result': its depth-averaged block (the D line, line 6) does not fit the records "
         "after it"},
        {"3D restart: D line of the largest count", blockRun, "",
         textEdit([](std::vector<std::string>& l) { l.at(5) = "D 2147483647 1328"; }),
         "Error: no restart from 'result': its depth-averaged block (the D line, line 6) does not fit the records "
         "after it"},
        {"3D restart: a stray cell record after the I lines", "", "",
         textEdit([](std::vector<std::string>& l) { l.push_back("C 1 0 0 0 0 0 0"); }),
         "Error: no restart from 'result': line 424, 'C 1 0 0 0 0 0 0', is a record where none belongs"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        ProjectDir dir;
        ASSERT_EQ(RunLetters(dir, "UM", row.writer).status, 1);
        if (row.writer == blockRun) {
            ASSERT_EQ(SplitLines(dir.read("result")).at(5), "D 24 107");
        }
        row.damage(dir);
        const EngineRun again = RunLetters(dir, "URM", row.reader);
        EXPECT_EQ(again.status, kRestartRefusedStatus) << JoinLines(again.boogie);
        EXPECT_TRUE(HasLine(again.boogie, row.reason)) << JoinLines(again.boogie);
        EXPECT_EQ(LastOutputLine(again.out), row.reason + " (exit status -71; see 'boogie')\n") << again.out;
        EXPECT_EQ(JoinLines(again.boogie).find("cell values from"), std::string::npos);
    }
}

// A pier of 2 x 2 columns that G 13 empties: the nodes no column with cells
// touches show their bed as their water level (the plan files show those
// columns dry), the others the level of the water. A restart from that bed
// state keeps the grid and writes the same bed state again.
TEST(RestartEngineEmptiedColumns, NodesWithoutWaterShowTheirBedAndRestartAsTheyWere) {
    ProjectDir dir;
    const std::string pier = "G 13 0 4 5 2 3 2 5\n";
    const EngineRun first = RunLetters(dir, "UM", pier);
    ASSERT_EQ(first.status, 1) << JoinLines(first.boogie);
    const std::string bedres = dir.read("bedres.t");
    // Node lines: i j bottom-cell bed level fixed-bed change; the bottom cell
    // of a node line is that of the column (i, j).
    std::map<std::pair<int, int>, std::vector<double>> nodes;
    for (const std::string& line : From(bedres, 2)) {
        const std::vector<std::string> w = Words(line);
        if (w.size() != 7) break;
        std::vector<double> v;
        for (const std::string& word : w) v.push_back(std::stod(word));
        nodes[{static_cast<int>(v[0]), static_cast<int>(v[1])}] = v;
    }
    ASSERT_EQ(nodes.size(), 9u * 4u);
    const auto wetColumn = [&nodes](int i, int j) {
        const auto at = nodes.find({i, j});
        return at != nodes.end() && at->second[2] > 0.0;
    };
    int dry = 0, wet = 0;
    for (const auto& [node, v] : nodes) {
        const auto [i, j] = node;
        const bool touched = wetColumn(i, j) || wetColumn(i + 1, j) || wetColumn(i, j + 1) || wetColumn(i + 1, j + 1);
        if (touched) {
            ++wet;
            EXPECT_GT(v[4] - v[3], 0.3) << "node " << i << " " << j << " of a wet column shows no water";
        } else {
            ++dry;
            EXPECT_EQ(v[4], v[3]) << "node " << i << " " << j << " without a wet column shows water";
        }
    }
    // Inside the pier and on the bank beside it.
    EXPECT_EQ(dry, 2);
    EXPECT_EQ(wet, 34);

    fs::rename(dir.file("bedres.t"), dir.file("bedres"));
    const std::string result = dir.read("result");
    const EngineRun again = RunLetters(dir, "URM", pier);
    ASSERT_EQ(again.status, 1) << JoinLines(again.boogie);
    EXPECT_FALSE(HasLine(again.boogie, "Have not used 'bedres' file"));
    EXPECT_EQ(From(dir.read("bedres.t"), 1), From(bedres, 1));
    EXPECT_EQ(From(dir.read("result"), 2), From(result, 2));
}

// Files of another grid, cheaply made by letter M on the grid read.
TEST(RestartEngineMismatch, FilesThatDoNotFitTheGrid) {
    const struct {
        const char* row;
        std::string control;  // of the restart; the files come from the default
        bool bedres;
        int status;
        std::vector<std::string> lines;
    } rows[] = {
        {"G 1 with another k count",
         "G 1 10 5 6 1\n",
         true,
         -3,
         {"Error in reading bedres file: array size is not correct",
          "Number of bedres grid lines in k direction is 5, and in control file 6."}},
        {"result of another grid",
         "G 1 10 5 6 1\n",
         false,
         kRestartRefusedStatus,
         {"Have not used 'bedres' file", "Error reading result file, array size is not correct",
          "an H at the end of the F 2 data set. Then read this file before reading the result file",
          "Error: no restart from 'result': its counts (the U line) do not fit the grid, and no 'bedres' was read: "
          "the grid stands on the levels of 'unstruc', not on the bed and water surface of the run that wrote "
          "'result' (read its 'bedres.t' as 'bedres')"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        ProjectDir dir;
        const EngineRun first = RunLetters(dir, "UM");
        ASSERT_EQ(first.status, 1) << JoinLines(first.boogie);
        if (row.bedres) {
            fs::rename(dir.file("bedres.t"), dir.file("bedres"));
        }
        const EngineRun again = RunLetters(dir, "URM", row.control);
        EXPECT_EQ(again.status, row.status) << JoinLines(again.boogie);
        int at = -1;
        for (const std::string& line : row.lines) {
            const int found = LineIndex(again.boogie, line);
            EXPECT_GT(found, at) << line << "\n" << JoinLines(again.boogie);
            at = found;
        }
        EXPECT_EQ(JoinLines(again.boogie).find("cell values from"), std::string::npos);
    }
}

}  // namespace
