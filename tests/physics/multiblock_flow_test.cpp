// Whole flows on grids of several blocks: a refined window, a refined block
// regenerated, block connections of equal and unequal rows, split faces
// generated and read back, side edges with and without a bed step. The
// channel is 6 m long and 2 m wide (columns of 0.5 m), 1 m deep, with
// 1,000 l/s; each run converges with every cross-section carrying the inflow,
// and the water of a block connection runs downstream in every cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "state/globals.h"
#include "tests/support/grid_engine.h"
#include "tests/support/project_dir.h"

namespace {

constexpr double kInflow = 1000.0;   // kg/s
constexpr double kColumn = 0.5;      // m, the coarse column length along the channel
constexpr int kCoarseSections = 11;  // the planes between the 12 coarse columns

struct MultiblockCase {
    std::string name;
    std::string fixture;            // tests/fixtures/multiblock/<fixture>
    std::vector<std::string> lines;  // control lines that replace those of the same data set
    bool straight = false;           // a straight channel throughout: no cell may run upstream
    double turned = 0.0;             // degrees the channel is turned from the x axis
};

void PrintTo(const MultiblockCase& c, std::ostream* os) { *os << c.name; }

// The control of the fixture with each given line in place of the line of
// its data set (the first two words), or added when the fixture has none.
std::string ControlWith(const std::string& control, const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    std::istringstream in(control);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    for (const std::string& add : lines) {
        const std::string key = add.substr(0, add.find(' ', add.find(' ') + 1) + 1);
        auto it = std::find_if(out.begin(), out.end(), [&](const std::string& l) { return l.rfind(key, 0) == 0; });
        if (it != out.end()) {
            *it = add;
        } else {
            out.insert(out.begin() + 1, add);
        }
    }
    std::string text;
    for (const std::string& l : out) text += l + "\n";
    return text;
}

void WriteCase(const ProjectDir& dir, const std::string& fixture, const std::vector<std::string>& lines) {
    const std::string from = "multiblock/" + fixture;
    dir.write("control", ControlWith(Fixture(from, "control"), lines));
    dir.write("unstruc", Fixture(from, "unstruc"));
    dir.write("koordina", Fixture(from, "koordina"));
}

// The distance along the channel, turned by `degrees` from the x axis.
struct Channel {
    double cosine, sine;
    explicit Channel(double degrees)
        : cosine(std::cos(degrees * std::numbers::pi / 180.0)), sine(std::sin(degrees * std::numbers::pi / 180.0)) {}
    double along(double x, double y) const { return x * cosine + y * sine; }
};

double FaceAlong(int s, const Channel& ch) {
    const int p[4] = {Fpoint1[s], Fpoint2[s], Fpoint3[s], Fpoint4[s]};
    double x = 0.0, y = 0.0;
    for (int q : p) {
        x += 0.25 * Px1[q];
        y += 0.25 * Py1[q];
    }
    return ch.along(x, y);
}

// The mass flux through each plane x = const between coarse columns, in mm,
// summed once over the east faces of the cells upstream of it and once over
// the west faces of the cells downstream of it: where two faces stand for
// one interface (joined columns, the block connection, split sides) both
// sides must carry the inflow. Planes that only a refined block has are
// left out, as the coarse columns beside the block have no face there.
std::map<long, double> Sections(Array1<int>& faces, Array1<int>& neighbours, const Channel& ch) {
    std::map<long, double> sections;
    for (int c = 1; c <= NoCells; ++c) {
        if (neighbours[c] <= 0) continue;
        const int s = faces[c];
        const long mm = std::lround(1000.0 * FaceAlong(s, ch));
        if (mm % std::lround(1000.0 * kColumn) != 0) continue;
        sections[mm] += Fflux[s];
    }
    return sections;
}

void ExpectEverySectionCarriesTheInflow(double turned = 0.0) {
    const Channel ch(turned);
    for (const auto& [side, sections] : {std::pair{"upstream", Sections(Csurfe, Ccelle, ch)},
                                         std::pair{"downstream", Sections(Csurfw, Ccellw, ch)}}) {
        EXPECT_EQ(sections.size(), static_cast<size_t>(kCoarseSections)) << side;
        for (const auto& [mm, flux] : sections) {
            EXPECT_NEAR(flux, kInflow, 0.001 * kInflow) << side << " faces of the section at x = " << mm << " mm";
        }
    }
}

// In a straight channel every cell carries its water downstream: a wall
// across part of an interface showed as a layer standing still or running
// backwards behind it.
void ExpectNoCellRunsUpstream(double turned) {
    const Channel ch(turned);
    int upstream = 0, slowest = 0;
    for (int c = 1; c <= NoCells; ++c) {
        const double u = ch.along(Cu[c], Cv[c]);
        if (u > 0.0) continue;
        ++upstream;
        if (slowest == 0 || u < ch.along(Cu[slowest], Cv[slowest])) slowest = c;
    }
    EXPECT_EQ(upstream, 0) << "cell " << slowest << " at z = " << Czcenter[slowest] << " runs at "
                           << ch.along(Cu[slowest], Cv[slowest]) << " m/s";
}

// The largest outer iteration the log shows.
int LastIteration(const std::string& log) { return std::atoi(log.c_str() + log.rfind("Iter: ") + 6); }

class MultiblockFlow : public ::testing::TestWithParam<MultiblockCase> {};

TEST_P(MultiblockFlow, ConvergesWithEverySectionCarryingTheInflow) {
    const MultiblockCase& c = GetParam();
    ProjectDir dir;
    WriteCase(dir, c.fixture, c.lines);
    const int status = dir.runInProcess();
    const std::string log = dir.read("boogie");
    ASSERT_EQ(status, 1) << log;
    ASSERT_NE(log.find("\nSolution converged\n"), std::string::npos) << log;
    ExpectEverySectionCarriesTheInflow(c.turned);
    if (c.straight) ExpectNoCellRunsUpstream(c.turned);
}

INSTANTIATE_TEST_SUITE_P(
    Grids, MultiblockFlow,
    ::testing::Values(
        // The window and its margin span the channel's width.
        MultiblockCase{"RefinedWindowAcross", "f130-flow", {"F 130 5 7 3 4"}},
        // Windows whose margin meets one side of the block: the flow passes
        // beside the refined block and through the teeth of both ends and
        // of the open side.
        MultiblockCase{"RefinedWindowOnTheRightBank", "f130-flow", {"F 130 5 6 3 3"}},
        MultiblockCase{"RefinedWindowFurtherDown", "f130-flow", {"F 130 8 10 3 3"}},
        // The same windows on the left bank: the coarse lines beside them
        // are joined to the teeth across the window, which the line
        // correction of the pressure must not take for the next line.
        MultiblockCase{"RefinedWindowOnTheLeftBank", "f130-flow", {"F 130 6 7 4 4"}},
        MultiblockCase{"RefinedWindowOnTheLeftBankFurtherDown", "f130-flow", {"F 130 8 10 4 4"}},
        // Generated, then regenerated by Y before the flow.
        MultiblockCase{"RefinedBlockRegenerated", "f130-flow", {"F 2 UYW"}},
        // Block connections of 4 rows against 4 to 12 and back, one turned
        // 20 degrees from the axes. Three times the rows downstream lie at
        // the edge of what the slow-case advice's K 3 converges: 4 against 12
        // runs with the default K 3.
        MultiblockCase{"ConnectionFourAgainstFour", "conn-rows-equal", {}, true},
        MultiblockCase{"ConnectionFourAgainstSix", "conn-rows-4-6", {}, true},
        MultiblockCase{"ConnectionFourAgainstEight", "conn-rows-4-8", {}, true},
        MultiblockCase{"ConnectionFourAgainstTwelve", "conn-rows-4-12", {}, true},
        MultiblockCase{"ConnectionEightAgainstFour", "conn-rows-8-4", {}, true},
        MultiblockCase{"ConnectionTwelveAgainstFour", "conn-rows-12-4", {}, true},
        MultiblockCase{"ConnectionTurned", "conn-rows-turned", {}, true, 20.0},
        MultiblockCase{"SplitFaces", "split-readback", {"F 2 UW"}},
        MultiblockCase{"SideEdgesMatching", "edges-matching", {}},
        MultiblockCase{"SideEdgesOverABedStep", "edges-bed-step", {}}),
    [](const ::testing::TestParamInfo<MultiblockCase>& i) { return i.param.name; });

// The drivers of the depth-averaged block solve no refined block: a run that
// would leave the window's columns without flow is refused before its first
// iteration, whether the grid is read with its window or generated again
// after a reading that left the depth-averaged block behind it.
TEST(MultiblockRuns, RefinedWindowWithTheDepthAveragedBlockIsRefused) {
    for (const std::vector<std::string>& lines : {std::vector<std::string>{"F 68 1", "F 2 UW"},
                                                  std::vector<std::string>{"F 68 1", "F 2 UYW"},
                                                  std::vector<std::string>{"F 68 3", "F 2 UYW"}}) {
        SCOPED_TRACE(lines[0] + ", " + lines[1]);
        ProjectDir dir;
        WriteCase(dir, "f130-flow", lines);
        EXPECT_EQ(dir.runInProcess(), -5);
        const std::string log = dir.read("boogie");
        EXPECT_NE(log.find("Error: the refined window of F 130 (columns 5..7, rows 3..4, block 2) cannot be combined "
                           "with the depth-averaged block of F 68 1 or 3"),
                  std::string::npos)
            << log;
        EXPECT_EQ(log.find("zero volume"), std::string::npos) << log;
        EXPECT_EQ(log.find("Iter: "), std::string::npos) << log;
    }
}

// The grid read back from the file that H wrote runs as the grid that was
// generated: same iterations, same flow.
TEST(MultiblockRuns, SplitFacesReadBackRunAsGenerated) {
    ProjectDir generated;
    WriteCase(generated, "split-readback", {"F 2 UHW"});
    ASSERT_EQ(generated.runInProcess(), 1) << generated.read("boogie");
    const std::vector<double> u(Cu.data(), Cu.data() + NoCells + 1);
    const std::string generatedLog = generated.read("boogie");

    ProjectDir read;
    WriteCase(read, "split-readback", {"F 2 UH"});
    ASSERT_EQ(read.runInProcess(), 1) << read.read("boogie");
    read.write("control", ControlWith(Fixture("multiblock/split-readback", "control"), {"F 2 UW"}));
    ASSERT_EQ(read.runInProcess(), 1) << read.read("boogie");
    const std::string readLog = read.read("boogie");
    ASSERT_NE(readLog.find("\nSolution converged\n"), std::string::npos) << readLog;
    ExpectEverySectionCarriesTheInflow();

    EXPECT_EQ(LastIteration(readLog), LastIteration(generatedLog));
    ASSERT_EQ(static_cast<size_t>(NoCells) + 1, u.size());
    double largest = 0.0;
    for (int c = 1; c <= NoCells; ++c) largest = std::max(largest, std::fabs(Cu[c] - u[static_cast<size_t>(c)]));
    // The file holds the points to a micrometre.
    EXPECT_LT(largest, 1e-4);
}

// The velocity along the channel of every cell, by its column (the node
// indexes of the column) and the height of its centre, from the bed up.
using Profiles = std::map<std::pair<int, int>, std::vector<std::pair<double, double>>>;

Profiles VelocityProfiles() {
    Profiles p;
    for (int c = 1; c <= NoCells; ++c) {
        const int b = Cbedcell[c];
        p[{Bkooi[b], Bkooj[b]}].emplace_back(Czcenter[c], Cu[c]);
    }
    for (auto& [column, cells] : p) std::sort(cells.begin(), cells.end());
    return p;
}

// The profile's velocity at height z, linear between the cell centres and
// held beyond the lowest and the highest.
double VelocityAt(const std::vector<std::pair<double, double>>& profile, double z) {
    if (z <= profile.front().first) return profile.front().second;
    for (size_t k = 1; k < profile.size(); ++k) {
        const auto [z0, u0] = profile[k - 1];
        const auto [z1, u1] = profile[k];
        if (z <= z1) return u0 + (u1 - u0) * (z - z0) / (z1 - z0);
    }
    return profile.back().second;
}

// Where the bed rises along the channel the split-face generation gives its
// columns 6, 5 and 4 layers, and the top cell of a shallower column faces
// several cells upstream. Under second-order upwind every cell of every
// column runs as the same channel generated without split faces runs at
// that height: the split sides carry no more of the flow than ordinary
// sides would, where a far coefficient left on them made a jet of the top
// cells (1.45 m/s against 0.94).
TEST(MultiblockRuns, SplitFacesUnderSecondOrderUpwindGiveTheProfilesOfTheChannelWithout) {
    const std::string secondOrder = "K 6 1 1 1 0 0 0";
    ProjectDir plain;
    WriteCase(plain, "split-rising-bed", {"F 2 UW", "F 137 0", secondOrder});
    ASSERT_EQ(plain.runInProcess(), 1) << plain.read("boogie");
    ASSERT_NE(plain.read("boogie").find("\nSolution converged\n"), std::string::npos) << plain.read("boogie");
    const Profiles expected = VelocityProfiles();

    ProjectDir split;
    WriteCase(split, "split-rising-bed", {"F 2 UW", secondOrder});
    ASSERT_EQ(split.runInProcess(), 1) << split.read("boogie");
    ASSERT_NE(split.read("boogie").find("\nSolution converged\n"), std::string::npos) << split.read("boogie");
    ExpectEverySectionCarriesTheInflow();
    const Profiles got = VelocityProfiles();

    ASSERT_EQ(got.size(), expected.size());
    std::map<size_t, int> layers;
    for (const auto& [column, cells] : got) {
        ++layers[cells.size()];
        const auto& reference = expected.at(column);
        for (const auto& [z, u] : cells) {
            const double want = VelocityAt(reference, z);
            EXPECT_NEAR(u, want, 0.03 * want) << "column " << column.first << " " << column.second << ", z = " << z;
        }
    }
    // The grid is the one meant: columns of 6, 5 and 4 layers.
    EXPECT_EQ(layers.size(), 3u);
    EXPECT_GT(layers[6], 0);
    EXPECT_GT(layers[5], 0);
    EXPECT_GT(layers[4], 0);
}

// Regenerating the grid with its refined block builds the grid the first
// generation built.
TEST(MultiblockRuns, RegeneratedRefinedBlockIsTheGeneratedOne) {
    ProjectDir once, twice;
    WriteCase(once, "f130-flow", {"F 2 UH"});
    WriteCase(twice, "f130-flow", {"F 2 UYH"});
    ASSERT_EQ(once.runInProcess(), 1) << once.read("boogie");
    ASSERT_EQ(twice.runInProcess(), 1) << twice.read("boogie");
    const std::string a = once.read("unstruc"), b = twice.read("unstruc");
    EXPECT_EQ(a.substr(0, a.find('\n')), b.substr(0, b.find('\n')));
    EXPECT_TRUE(a == b);
}

// A grid with a refined window written by H and read back by U runs as the
// grid that was generated: the file holds the refined block, but not the
// flags that keep the coarse window and the block's ring dry.
struct ReadBackCase {
    std::string name;
    std::vector<std::string> written;  // control lines of the run that writes the file
    std::vector<std::string> read;     // and of the run that reads it back
    bool readWithWindow = true;        // false: the reading run's control has no F 130
};

// The control without the lines of data set `key` ("F 130").
std::string ControlWithout(const std::string& control, const std::string& key) {
    std::istringstream in(control);
    std::string text;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(key + " ", 0) != 0) text += line + "\n";
    }
    return text;
}
void PrintTo(const ReadBackCase& c, std::ostream* os) { *os << c.name; }

class RefinedWindowReadBack : public ::testing::TestWithParam<ReadBackCase> {};

TEST_P(RefinedWindowReadBack, RunsAsGenerated) {
    const ReadBackCase& c = GetParam();
    ProjectDir generated;
    WriteCase(generated, "f130-flow", {"F 2 UW"});
    ASSERT_EQ(generated.runInProcess(), 1) << generated.read("boogie");
    const std::string generatedLog = generated.read("boogie");
    ASSERT_NE(generatedLog.find("\nSolution converged\n"), std::string::npos) << generatedLog;
    const int cells = NoCells;
    const std::vector<double> u(Cu.data(), Cu.data() + NoCells + 1);

    ProjectDir read;
    std::vector<std::string> written = c.written;
    written.push_back("F 2 UH");
    WriteCase(read, "f130-flow", written);
    ASSERT_EQ(read.runInProcess(), 1) << read.read("boogie");
    std::vector<std::string> again = c.read;
    again.push_back("F 2 UW");
    const std::string control = ControlWith(Fixture("multiblock/f130-flow", "control"), again);
    read.write("control", c.readWithWindow ? control : ControlWithout(control, "F 130"));
    ASSERT_EQ(read.runInProcess(), 1) << read.read("boogie");
    const std::string readLog = read.read("boogie");
    ASSERT_NE(readLog.find("\nSolution converged\n"), std::string::npos) << readLog;
    // An F 130 that a grid read as it stands cannot apply is told of.
    const auto has = [](const std::vector<std::string>& lines, const char* line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    const bool readAsItStands = !has(c.written, "F 297 4") && !has(c.read, "F 112 1");
    EXPECT_EQ(readLog.find("Warning: F 130 is not applied: the grid is read as it stands") != std::string::npos,
              readAsItStands && c.readWithWindow)
        << readLog;
    EXPECT_EQ(generatedLog.find("Warning: F 130"), std::string::npos) << generatedLog;
    ExpectEverySectionCarriesTheInflow();
    ASSERT_EQ(NoCells, cells);
    double largest = 0.0;
    for (int n = 1; n <= NoCells; ++n) largest = std::max(largest, std::fabs(Cu[n] - u[static_cast<size_t>(n)]));
    // The file holds the nodes to a micrometre; the runs take different
    // roads to convergence (73 and 62 iterations) and end within 0.5 mm/s.
    EXPECT_LT(largest, 5e-4);
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefinedWindowReadBack,
    ::testing::Values(ReadBackCase{"Version3", {}, {}},
                      ReadBackCase{"Version3Regenerated", {}, {"F 112 1"}},
                      ReadBackCase{"Version4", {"F 297 4"}, {}},
                      // The grid file holds the refined block: the run that
                      // reads it back need not give the F 130 that made it,
                      // also where it builds the cells from the nodes again.
                      ReadBackCase{"Version3WithoutTheWindow", {}, {}, false},
                      ReadBackCase{"Version3RegeneratedWithoutTheWindow", {}, {"F 112 1"}, false},
                      ReadBackCase{"Version4WithoutTheWindow", {"F 297 4"}, {}, false}),
    [](const ::testing::TestParamInfo<ReadBackCase>& i) { return i.param.name; });

// A second window added to a grid whose file holds one: both refined blocks
// carry the flow, each over its own dry window.
TEST(MultiblockRuns, ASecondWindowBesideAHeldOneRuns) {
    ProjectDir dir;
    WriteCase(dir, "f130-flow", {"F 2 UH", "F 297 4", "G 1 20 30 6 1", "F 130 5 5 3 3"});
    ASSERT_EQ(dir.runInProcess(), 1) << dir.read("boogie");
    const std::string unstruc = dir.read("unstruc");
    dir.write("control", ControlWith(Fixture("multiblock/f130-flow", "control"),
                                     {"F 2 UW", "G 1 20 30 6 1", "F 130 10 10 4 4"}));
    ASSERT_EQ(dir.runInProcess(), 1) << dir.read("boogie");
    const std::string log = dir.read("boogie");
    ASSERT_NE(log.find("\nSolution converged\n"), std::string::npos) << log;
    EXPECT_EQ(NoBlocks, 3);
    ExpectEverySectionCarriesTheInflow();

    // A window whose margin meets the held one's: the teeth between them
    // would face a dry margin.
    dir.write("control", ControlWith(Fixture("multiblock/f130-flow", "control"),
                                     {"F 2 UW", "G 1 20 30 6 1", "F 130 8 9 4 4"}));
    dir.write("unstruc", unstruc);
    EXPECT_EQ(dir.runInProcess(), kRefused);
    EXPECT_NE(dir.read("boogie").find("Error for F 130 in control: the margin of the window (columns 7..10, rows "
                                      "3..5) meets that of the window of columns 5..5 and rows 3..3 (block 2)"),
              std::string::npos)
        << dir.read("boogie");
}

// Windows that cannot be built end with their refusal, which names F 130,
// before any cell is made; built, they ended in a zero cell volume of the
// metric or in an inflow cut off by the wet/dry cleaning.
TEST(MultiblockRuns, WindowsThatCannotBeBuiltAreRefusedByName) {
    const struct {
        const char* window;
        const char* why;
    } rows[] = {
        {"F 130 4 5 3 4", "leaves only column 2 beside the end of block 1"},
        {"F 130 2 3 3 4", "needs its margin of one column"},
        {"F 130 5 7 3 5", "needs its margin of one column"},
        {"F 130 3 4 3 3", "takes column 2, an end column of block 1"},
        {"F 130 5 7 3 9", "lies in no block"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.window);
        ProjectDir dir;
        WriteCase(dir, "f130-flow", {"F 2 UW", r.window});
        EXPECT_EQ(dir.runInProcess(), kRefused);
        const std::string log = dir.read("boogie");
        EXPECT_NE(log.find(std::string("Error for F 130 in control: the ")), std::string::npos) << log;
        EXPECT_NE(log.find(r.why), std::string::npos) << log;
        EXPECT_EQ(log.find("zero volume"), std::string::npos) << log;
        EXPECT_EQ(log.find("residual not set"), std::string::npos) << log;
    }
}

// The outflow group of this connection names no face of block 2 (its points
// lie on the nodes of the finer rows): the water cannot leave, and the run
// ends with its continuity error instead of a converged flow.
TEST(MultiblockRuns, ConnectionWithoutAnOutflowEndsWithTheContinuityError) {
    ProjectDir dir;
    WriteCase(dir, "conn-rows", {});
    EXPECT_EQ(dir.runInProcess(), -1);
    const std::string log = dir.read("boogie");
    EXPECT_NE(log.find("Error in continuity, WaterSolve."), std::string::npos) << log;
    EXPECT_EQ(log.find("Solution converged"), std::string::npos) << log;
}

// F 85 lets the iterations go on past the continuity error, but a flow whose
// water does not balance is never reported converged: the run makes its
// K 1 iterations, says it did not converge and why.
TEST(MultiblockRuns, ConnectionWithoutAnOutflowIsNeverConvergedPastTheContinuityError) {
    ProjectDir dir;
    WriteCase(dir, "conn-rows", {"F 85 1", "K 1 150"});
    EXPECT_EQ(dir.runInProcess(), kNotConvergedStatus);
    const std::string log = dir.read("boogie");
    EXPECT_EQ(log.find("Solution converged"), std::string::npos) << log;
    EXPECT_NE(log.find("Solution not converged after 150 iterations"), std::string::npos) << log;
    // It ends naming its defect; a rigid lid has no surface to wait for.
    EXPECT_NE(log.find("Error in continuity, WaterSolve. Defect = "), std::string::npos) << log;
    EXPECT_EQ(log.find("free surface"), std::string::npos) << log;
}

}  // namespace
