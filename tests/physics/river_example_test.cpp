// The river example of the manual, run as a user runs it: the flow from a bed
// survey to convergence with a free surface, then the sediment computation
// restarted from it. Its output files are read by the column lists of the
// manual, so that the manual and the files cannot drift apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/fatal.h"
#include "state/globals.h"
#include "tests/support/project_dir.h"
#include "tests/support/section_fluxes.h"
#include "tests/support/text_words.h"

namespace fs = std::filesystem;

namespace {

constexpr double kDensity = 1000.0;
constexpr double kDischarge = 2.4;  // m3/s, the example's inflow
constexpr double kStrickler = 35.0;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// The columns of one line kind as the manual lists them: a literal word where
// the manual writes it in backquotes, else a number.
struct ManualColumns {
    std::vector<std::string> literal;  // empty for a number
};

// The first column table ("| Column | Content |") of the manual's section
// `heading` in docs/files.md.
ManualColumns ColumnsOf(const std::string& manual, const std::string& heading) {
    ManualColumns cols;
    const size_t at = manual.find("\n" + heading + "\n");
    if (at == std::string::npos) return cols;
    const size_t next = manual.find("\n### ", at + 1);
    const size_t table = manual.find("| Column | Content |", at);
    if (table == std::string::npos || table > next) return cols;
    std::istringstream in(manual.substr(table));
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line) && line.rfind("|", 0) == 0) {
        if (line.rfind("|---", 0) == 0) continue;
        std::vector<std::string> cells;
        std::stringstream row(line.substr(1));
        for (std::string c; std::getline(row, c, '|');) cells.push_back(c);
        if (cells.size() < 2) break;
        const std::string content = cells[1];
        const size_t open = content.find_first_not_of(' ');
        std::string literal;
        if (open != std::string::npos && content[open] == '`') {
            const size_t close = content.find('`', open + 1);
            literal = content.substr(open + 1, close - open - 1);
        }
        cols.literal.push_back(literal);
    }
    return cols;
}

// A number as the engine prints it; the iteration of a residual line is
// followed by a comma.
bool IsNumber(std::string w) {
    if (!w.empty() && w.back() == ',') w.pop_back();
    if (w.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(w.c_str(), &end);
    return end == w.c_str() + w.size() && std::isfinite(v);
}

// Why `line` does not follow the manual's columns, or "".
std::string Mismatch(const std::string& line, const ManualColumns& cols) {
    const std::vector<std::string> w = Words(line);
    if (w.size() != cols.literal.size()) {
        return "has " + std::to_string(w.size()) + " columns, the manual lists " + std::to_string(cols.literal.size());
    }
    for (size_t k = 0; k < w.size(); ++k) {
        const std::string& lit = cols.literal[k];
        if (!lit.empty() && w[k] != lit) return "column " + std::to_string(k + 1) + " is not '" + lit + "'";
        if (lit.empty() && !IsNumber(w[k])) return "column " + std::to_string(k + 1) + " is not a number";
    }
    return "";
}

double Number(const std::string& w) { return std::strtod(w.c_str(), nullptr); }

// The words of a file, as the manual's layouts count them, with the place of
// the next one; each read fails the test on a word that is not what the
// manual says stands there.
class WordReader {
public:
    explicit WordReader(const std::string& text) : words_(Words(text)) {}
    bool done() const { return at_ >= words_.size(); }
    size_t left() const { return words_.size() - at_; }
    std::string word() { return at_ < words_.size() ? words_[at_++] : std::string(); }
    long integer() {
        const std::string w = word();
        char* end = nullptr;
        const long v = std::strtol(w.c_str(), &end, 10);
        EXPECT_TRUE(!w.empty() && *end == '\0') << "word " << at_ << " '" << w << "' is not an integer";
        return v;
    }
    double real() {
        const std::string w = word();
        EXPECT_TRUE(IsNumber(w)) << "word " << at_ << " '" << w << "' is not a number";
        return Number(w);
    }

private:
    std::vector<std::string> words_;
    size_t at_ = 0;
};

// `unstruc` of version 3 as docs/files.md lays it out: the header, points,
// cells, faces, blocks, side edges, edge pairs, nine discharge groups, ten
// source-cell groups, the column data per block node and the block-boundary
// records. Returns the discharge (l/s) of each group, 0 for an unused one,
// with the sign of its type: inflow (type 1) positive, outflow negative.
std::vector<double> ReadUnstrucAsTheManualSays(const std::string& text) {
    WordReader w(text);
    EXPECT_EQ(w.integer(), 3) << "version";
    const long cells = w.integer(), faces = w.integer(), blocks = w.integer(), edges = w.integer(),
               pairs = w.integer(), boundary = w.integer(), points = w.integer();
    EXPECT_GT(cells, 0);
    for (long k = 0; k < 3 * points; ++k) w.real();
    for (long c = 1; c <= cells; ++c) {
        for (int k = 0; k < 8; ++k) EXPECT_LE(w.integer(), points) << "a corner of cell " << c;
        for (int k = 0; k < 6; ++k) EXPECT_LE(w.integer(), faces) << "a face of cell " << c;
        for (int k = 0; k < 6; ++k) EXPECT_LE(w.integer(), cells) << "a neighbour of cell " << c;
    }
    for (long f = 1; f <= faces; ++f) {
        for (int k = 0; k < 4; ++k) EXPECT_LE(w.integer(), points) << "a corner of face " << f;
        for (int k = 0; k < 2; ++k) EXPECT_LE(w.integer(), cells) << "a cell of face " << f;
    }
    std::vector<std::array<long, 4>> ranges;
    for (long b = 1; b <= blocks; ++b) {
        std::array<long, 17> v{};
        for (long& x : v) x = w.integer();
        ranges.push_back({v[0], v[1], v[2], v[3]});
        EXPECT_EQ(v[10], 1) << "the first cell of block " << b;
        EXPECT_EQ(v[11], cells) << "the last cell of block " << b;
        EXPECT_EQ(v[13], faces) << "the last face of block " << b;
        EXPECT_EQ(v[15], points) << "the last point of block " << b;
        w.real();
        w.real();
    }
    for (long k = 0; k < 4 * edges + 2 * pairs; ++k) w.integer();
    std::vector<double> groups;
    for (int g = 1; g <= 9; ++g) {
        const long type = w.integer();
        w.integer();  // mode
        w.integer();  // component
        w.integer();  // from level
        w.integer();  // to level
        const long groupFaces = w.integer(), groupPoints = w.integer();
        const double discharge = w.real();
        w.real();  // concentration
        for (long k = 0; k < groupFaces; ++k) EXPECT_LE(w.integer(), faces) << "a face of group " << g;
        for (long k = 0; k < 2 * groupPoints; ++k) w.real();
        groups.push_back(groupFaces == 0 ? 0.0 : (type == 1 ? discharge : -discharge));
    }
    for (int g = 0; g < 10; ++g) {
        w.integer();
        const long n = w.integer();
        w.real();
        for (long k = 0; k < n; ++k) w.integer();
    }
    for (const auto& r : ranges) {
        for (long node = 0; node < (r[1] - r[0] + 2) * (r[3] - r[2] + 2); ++node) {
            EXPECT_LE(w.integer(), cells) << "the bottom cell of node " << node;
            w.real();
            w.real();
            w.real();
            w.real();
        }
    }
    EXPECT_EQ(boundary, 0) << "the example has one block";
    EXPECT_TRUE(w.done()) << w.left() << " words after the last section the manual names";
    return groups;
}

class RiverExample : public ::testing::Test {
protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "a run of minutes under the sanitizers: run it in the release build";
#endif
        const fs::path example = fs::path(RIVAX_EXAMPLES) / "river";
        for (const auto& e : fs::directory_iterator(example)) {
            fs::copy_file(e.path(), fs::path(dir_.path()) / e.path().filename());
        }
        manual_ = ReadWholeFile((fs::path(RIVAX_TESTS_DIR) / ".." / "docs" / "files.md").string());
    }

    // Mean water level and the Strickler friction slope of the node line i.
    static void LineHydraulics(int i, double* level, double* frictionSlope) {
        double sum = 0.0, conveyance = 0.0;
        int n = 0;
        for (int j = 2; j <= NoGridLinesY - 1; ++j) {
            const double water = Gridz[i][j][NoGridLinesZ], bed = Gridz[i][j][1];
            const double width = std::fabs(Gridy[i][j] - Gridy[i][j - 1]);
            const double depth = std::max(0.0, water - 0.5 * (bed + Gridz[i][j - 1][1]));
            conveyance += kStrickler * width * std::pow(depth, 5.0 / 3.0);
            sum += water;
            ++n;
        }
        *level = sum / n;
        *frictionSlope = std::pow(kDischarge / conveyance, 2.0);
    }

    struct SedimentBalance {
        double bedChange = 0, inflow = 0, outflow = 0, outflowDefect = 0, totalChange = 0;
        std::string log;
    };

    // Runs the sediment stage from the flow stage's restart files, with the
    // control lines `more` added, and reads its balance from the log.
    // Each stage starts from the flow's files, which a stage overwrites: the
    // first call keeps them.
    SedimentBalance RunSedimentStage(const std::vector<std::string>& more) {
        SedimentBalance b;
        for (const char* name : {"result", "bedres.t"}) {
            const std::string kept = std::string(name) + ".flow";
            if (!fs::exists(dir_.file(kept))) fs::copy_file(dir_.file(name), dir_.file(kept));
        }
        fs::copy_file(dir_.file("result.flow"), dir_.file("result"), fs::copy_options::overwrite_existing);
        fs::copy_file(dir_.file("bedres.t.flow"), dir_.file("bedres"), fs::copy_options::overwrite_existing);
        std::string control = ReadWholeFile(dir_.file("control.sediment"));
        for (const std::string& line : more) control += line + "\n";
        dir_.write("control", control);
        EXPECT_EQ(dir_.runInProcess(), 1) << dir_.read("boogie");
        return ReadBalance(dir_.read("boogie"));
    }

    // The sediment balance at the end of a stage's log.
    static SedimentBalance ReadBalance(const std::string& log) {
        SedimentBalance b;
        b.log = log;
        const size_t balance = b.log.rfind("Continuity: Bedchange");
        const size_t defect = b.log.rfind("Bed outflow move defect: ");
        const size_t total = b.log.rfind("Total change in bed levels: ");
        if (balance == std::string::npos || defect == std::string::npos || total == std::string::npos) {
            ADD_FAILURE() << "no balance in the log:\n" << b.log;
            return b;
        }
        EXPECT_EQ(std::sscanf(b.log.c_str() + balance, "Continuity: Bedchange %lf kg, Inflow %lf kg, Outflow %lf kg",
                              &b.bedChange, &b.inflow, &b.outflow),
                  3);
        EXPECT_EQ(std::sscanf(b.log.c_str() + defect, "Bed outflow move defect: %lf", &b.outflowDefect), 1);
        b.totalChange = std::strtod(b.log.c_str() + total + 28, nullptr);
        return b;
    }

    // The bed level of every node in a `bedres.t`, keyed by (i, j).
    static std::map<std::pair<int, int>, double> NodeBeds(const std::string& bedres) {
        std::map<std::pair<int, int>, double> beds;
        const std::vector<std::string> lines = Lines(bedres);
        for (size_t k = 2; k < lines.size(); ++k) {  // after the title and the counts
            const std::vector<std::string> w = Words(lines[k]);
            if (w.size() == 7) beds[{std::atoi(w[0].c_str()), std::atoi(w[1].c_str())}] = Number(w[3]);
        }
        return beds;
    }

    ProjectDir dir_;
    std::string manual_;
};

TEST_F(RiverExample, FlowConvergesAndSedimentSettlesFromTheRestart) {
    // Stage 1: the survey onto the plan grid, the cells on that bed, the flow.
    ASSERT_EQ(dir_.runInProcess(), 1) << dir_.read("boogie");
    const std::string flowLog = dir_.read("boogie");
    EXPECT_NE(flowLog.find("\nSolution converged\n"), std::string::npos) << flowLog;
    EXPECT_EQ(flowLog.find("F 112"), std::string::npos) << "the example runs without that warning";

    // The bed is the survey's: 1 in 1000 along, a thalweg 0.2 m below the
    // mean bed and banks up to 0.6 m above it.
    EXPECT_NEAR(Gridz[31][9][1] - Gridz[31][2][1], -0.5, 0.45);

    // Every section carries the inflow.
    const std::map<long, double> sections = SectionMassFluxes();
    EXPECT_EQ(sections.size(), 59u);
    for (const auto& [x, flux] : sections) {
        EXPECT_NEAR(flux, kDensity * kDischarge, 0.001 * kDensity * kDischarge) << "section at x = " << x << " mm";
    }

    // The surface falls downstream with the friction of the bed: between node
    // lines 11 and 51 (40 m) its slope is that of the Strickler law on the
    // mean of the two sections' friction slopes, within the spread of the
    // pool and the thalweg's swing.
    double upLevel = 0, upSlope = 0, downLevel = 0, downSlope = 0;
    LineHydraulics(11, &upLevel, &upSlope);
    LineHydraulics(51, &downLevel, &downSlope);
    const double slope = (upLevel - downLevel) / (Gridx[51][9] - Gridx[11][9]);
    const double friction = 0.5 * (upSlope + downSlope);
    EXPECT_GT(slope, 0.5 * friction) << "surface slope " << slope << ", friction slope " << friction;
    EXPECT_LT(slope, 2.0 * friction) << "surface slope " << slope << ", friction slope " << friction;

    // The files, read by the manual's columns.
    const ManualColumns resultCells = ColumnsOf(manual_, "### `result`");
    const ManualColumns bedNodes = ColumnsOf(manual_, "### `bedres.t`");
    const ManualColumns residuals = ColumnsOf(manual_, "### `boogie`");
    ASSERT_FALSE(resultCells.literal.empty()) << "docs/files.md lists no columns of result";
    ASSERT_FALSE(bedNodes.literal.empty()) << "docs/files.md lists no columns of bedres.t";
    ASSERT_FALSE(residuals.literal.empty()) << "docs/files.md lists no columns of the residual lines";

    const std::vector<std::string> result = Lines(dir_.read("result"));
    ASSERT_GT(result.size(), 6u);
    // The head of `result`: the simulated time and "seconds" (no title), the
    // iteration, the six residuals, the roughness, the counts, the header.
    EXPECT_EQ(Words(result[0]), (std::vector<std::string>{"0.000000", "seconds"})) << result[0];
    EXPECT_EQ(result[1].rfind("Results, iter = ", 0), 0u) << result[1];
    EXPECT_EQ(Words(result[2]).size(), 7u) << result[2];
    EXPECT_EQ(result[2].rfind("Residuals: ", 0), 0u) << result[2];
    EXPECT_EQ(result[3].rfind("Roughness : ", 0), 0u) << result[3];
    EXPECT_EQ(Words(result[5]), (std::vector<std::string>{"i", "u", "v", "w", "k", "e", "p"})) << result[5];
    const std::vector<std::string> counts = Words(result[4]);
    ASSERT_EQ(counts.size(), 7u) << result[4];
    EXPECT_EQ(counts[0], "U");
    int cellLines = 0;
    double largestSpeed = 0.0;
    for (const std::string& l : result) {
        if (l.rfind("C ", 0) != 0) continue;
        ASSERT_EQ(Mismatch(l, resultCells), "") << l;
        const std::vector<std::string> w = Words(l);
        largestSpeed = std::max(largestSpeed, std::hypot(Number(w[2]), Number(w[3])));
        ++cellLines;
    }
    EXPECT_EQ(cellLines, std::atoi(counts[2].c_str()));
    EXPECT_EQ(cellLines, NoCells);
    // Then a line `F face flux` per face and a line `I cell value` per cell;
    // the boundary faces, inflow and outflow too, carry 0 (the sections'
    // fluxes above are the kg/s of the inflow, positive towards +i).
    int faceLines = 0, inverseLines = 0;
    for (const std::string& l : result) {
        const std::vector<std::string> w = Words(l);
        if (!w.empty() && w[0] == "F") {
            ASSERT_EQ(w.size(), 3u) << l;
            EXPECT_EQ(std::atoi(w[1].c_str()), ++faceLines) << l;
            EXPECT_TRUE(IsNumber(w[2])) << l;
        }
        if (!w.empty() && w[0] == "I") {
            ASSERT_EQ(w.size(), 3u) << l;
            EXPECT_EQ(std::atoi(w[1].c_str()), ++inverseLines) << l;
        }
    }
    EXPECT_EQ(faceLines, std::atoi(counts[3].c_str()));
    EXPECT_EQ(inverseLines, cellLines);
    for (int c = 1; c <= NoCells; ++c) {
        if (Ccelle[c] == 0) {
            EXPECT_EQ(Fflux[Csurfe[c]], 0.0) << "the outflow face of cell " << c;
        }
        if (Ccellw[c] == 0) {
            EXPECT_EQ(Fflux[Csurfw[c]], 0.0) << "the inflow face of cell " << c;
        }
    }
    EXPECT_GT(largestSpeed, 0.2);
    EXPECT_LT(largestSpeed, 2.0);

    const std::vector<std::string> bed = Lines(dir_.read("bedres.t"));
    ASSERT_GT(bed.size(), 2u);
    EXPECT_EQ(bed[0].rfind("Results from RIVAX 2.0, iter = ", 0), 0u) << bed[0];
    // `K`, the grid lines along, across, up, the sizes, the bed columns, the
    // largest depth, the cells.
    const std::vector<std::string> sizes = Words(bed[1]);
    ASSERT_EQ(sizes.size(), 8u) << bed[1];
    EXPECT_EQ(sizes[0], "K");
    EXPECT_EQ(sizes[1], "62");
    EXPECT_EQ(sizes[2], "18");
    EXPECT_EQ(sizes[3], "8");
    EXPECT_EQ(sizes[4], "1");
    const int bedColumns = std::atoi(sizes[5].c_str());
    EXPECT_EQ(bedColumns, 60 * 16);
    EXPECT_GT(Number(sizes[6]), 0.5) << "the largest depth of the generated grid";
    EXPECT_LT(Number(sizes[6]), 3.0);
    EXPECT_EQ(std::atoi(sizes[7].c_str()), NoCells);
    int nodeLines = 0;
    for (size_t k = 2; k < bed.size() && Words(bed[k]).size() == bedNodes.literal.size(); ++k) {
        ASSERT_EQ(Mismatch(bed[k], bedNodes), "") << bed[k];
        const std::vector<std::string> w = Words(bed[k]);
        EXPECT_GT(Number(w[3]), 9.0) << bed[k];
        EXPECT_LT(Number(w[3]), 11.0) << bed[k];
        EXPECT_GT(Number(w[4]), Number(w[3])) << "every node of the reach is wet: " << bed[k];
        ++nodeLines;
    }
    EXPECT_EQ(nodeLines, 61 * 17);
    // The nodes run from one line before the block's first i and j (2) to its
    // last: i 1 to 61, j 1 to 17, i outer.
    EXPECT_EQ(Words(bed[2])[0] + " " + Words(bed[2])[1], "1 1");
    EXPECT_EQ(Words(bed[2 + 61 * 17 - 1])[0] + " " + Words(bed[2 + 61 * 17 - 1])[1], "61 17");
    // Then a line per bed column: number, bottom cell, roughness, the bed
    // cell's roughness, bed-form height, and two layers (F 37 is not 3) of a
    // thickness and one fraction per size.
    int columnLines = 0;
    for (size_t k = 2 + 61 * 17; k < bed.size(); ++k) {
        const std::vector<std::string> w = Words(bed[k]);
        ASSERT_EQ(w.size(), 5u + 2u * (1u + 1u)) << bed[k];
        EXPECT_EQ(std::atoi(w[0].c_str()), ++columnLines) << bed[k];
        for (const std::string& v : w) EXPECT_TRUE(IsNumber(v)) << bed[k];
    }
    EXPECT_EQ(columnLines, bedColumns);

    // `unstruc` as letter H writes it for the example (version 3), read by the
    // manual's layout: the inflow and the outflow group carry the 2400 l/s.
    {
        const std::string control = dir_.read("control");
        std::string withH;
        for (const std::string& l : Lines(control)) withH += (l.rfind("F 2 ", 0) == 0 ? "F 2 UVYH" : l) + "\n";
        const fs::path kept = dir_.file("unstruc.example");
        fs::copy_file(dir_.file("unstruc"), kept);
        dir_.write("control", withH);
        ASSERT_EQ(dir_.runInProcess(), 1) << dir_.read("boogie");
        const std::vector<double> groups = ReadUnstrucAsTheManualSays(dir_.read("unstruc"));
        ASSERT_EQ(groups.size(), 9u);
        EXPECT_NEAR(groups[0], 1000.0 * kDischarge, 1e-6);
        EXPECT_NEAR(groups[1], -1000.0 * kDischarge, 1e-6) << "the outflow group, of type 0";
        for (size_t g = 2; g < groups.size(); ++g) EXPECT_EQ(groups[g], 0.0) << "group " << g + 1;
        fs::copy_file(kept, dir_.file("unstruc"), fs::copy_options::overwrite_existing);
        dir_.write("control", control);
    }

    // The residuals fall: the largest of the last line is a small part of the
    // first's (convergence itself, below 0.001, may come between two lines).
    std::vector<double> largest;
    for (const std::string& l : Lines(flowLog)) {
        if (l.rfind("Iter:", 0) != 0) continue;
        ASSERT_EQ(Mismatch(l, residuals), "") << l;
        const std::vector<std::string> w = Words(l);
        double r = 0.0;
        for (size_t k = 3; k < w.size(); ++k) r = std::max(r, Number(w[k]));
        largest.push_back(r);
    }
    ASSERT_GT(largest.size(), 5u);
    EXPECT_LT(largest.back(), 0.01 * largest.front());
    EXPECT_LT(largest.back(), 0.01);

    // Stage 2: the sediment computation from the flow's restart files.
    const SedimentBalance b = RunSedimentStage({});
    // 600 s of 2.4 m3/s at a volume concentration of 0.0005 and 2650 kg/m3.
    EXPECT_NEAR(b.inflow, 600.0 * kDischarge * 0.0005 * 2650.0, 0.01 * b.inflow);
    // Most of it settles; what is not on the bed is still in suspension or left.
    EXPECT_GT(b.bedChange, 0.5 * b.inflow);
    EXPECT_LE(b.bedChange + b.outflow, 1.001 * b.inflow);
    // The bed levels rise by the settled grains and their pores (F 26 0.5),
    // less what the outflow edge cut off.
    const double settled = (b.bedChange - b.outflowDefect) / (2650.0 * 0.5);
    EXPECT_NEAR(b.totalChange, settled, 0.005 * std::fabs(settled)) << b.log.substr(b.log.rfind("Continuity: "));
    const double totalChange = b.totalChange, bedChange = b.bedChange, inflow = b.inflow;
    std::printf("surface slope %.3g, friction slope %.3g; settled %.1f of %.1f kg, bed change %.3f m3 for %.3f m3\n",
                slope, friction, bedChange, inflow, totalChange, settled);
}

// The sediment stage started from the flow's `result` alone: the grid the
// letters rebuild stands on the 11 m of `unstruc`, not on the surface the
// flow left, and the refusal names the file that gives it.
TEST_F(RiverExample, SedimentStageWithoutBedresNamesIt) {
    ASSERT_EQ(dir_.runInProcess(), 1) << dir_.read("boogie");
    dir_.write("control", ReadWholeFile(dir_.file("control.sediment")));
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(dir_.runInProcess(), kRestartRefusedStatus) << dir_.read("boogie");
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string why =
        "Error: no restart from 'result': its counts (the U line) do not fit the grid, and no 'bedres' was read: the "
        "grid stands on the levels of 'unstruc', not on the bed and water surface of the run that wrote 'result' "
        "(read its 'bedres.t' as 'bedres')";
    EXPECT_TRUE(HasLine(dir_.boogieLines(), why)) << dir_.read("boogie");
    EXPECT_NE(out.find(why + " (exit status -71; see 'boogie')\n"), std::string::npos) << out;
}

// The converged flow restarted twice in a chain (result, and bedres.t as
// bedres, under F 2 URW) is still converged: each restart ends within a few
// surface updates, holds the water at the reference level the flow stage was
// given (11 m, the level of the plan grid's nodes) and leaves every water
// level where the flow stage left it. Taken from the restored surface, whose
// reference column stands a tenth of a millimetre above it, the reference
// lifted the whole surface by as much at every restart.
TEST_F(RiverExample, ConvergedFlowRestartedStaysWhereItConverged) {
    ASSERT_EQ(dir_.runInProcess(), 1) << dir_.read("boogie");
    const double reference = SurfaceZRef;
    EXPECT_NEAR(reference, 11.0, 1e-9);
    auto waterLevels = [] {
        std::vector<double> levels;
        for (int i = 1; i < NoGridLinesX; ++i) {
            for (int j = 1; j < NoGridLinesY; ++j) levels.push_back(Gridz[i][j][NoGridLinesZ]);
        }
        return levels;
    };
    const std::vector<double> converged = waterLevels();
    std::string control;
    for (const std::string& l : Lines(ReadWholeFile(dir_.file("control")))) {
        control += (l.rfind("F 2 ", 0) == 0 ? "F 2 URW" : l) + "\n";
    }
    dir_.write("control", control);
    for (int restart = 1; restart <= 2; ++restart) {
        SCOPED_TRACE("restart " + std::to_string(restart));
        fs::copy_file(dir_.file("bedres.t"), dir_.file("bedres"), fs::copy_options::overwrite_existing);
        ASSERT_EQ(dir_.runInProcess(), 1) << dir_.read("boogie");
        EXPECT_NE(dir_.read("boogie").find("\nSolution converged\n"), std::string::npos);
        EXPECT_LE(Iter, 50);
        EXPECT_NEAR(SurfaceZRef, reference, 1e-9);
        const std::vector<double> levels = waterLevels();
        ASSERT_EQ(levels.size(), converged.size());
        double moved = 0.0;
        for (size_t n = 0; n < levels.size(); ++n) moved = std::max(moved, std::fabs(levels[n] - converged[n]));
        EXPECT_LT(moved, 1e-5);
    }
}

// What the bed levels gained is what the balance booked into the bed less
// what the outflow edge cut off and carried out of the grid: with the cut
// (F 222 1, the default) and without it, with no sediment coming in, where
// the bed only loses, and with the edge held (F 222 2 and 3).
TEST_F(RiverExample, BedLevelsChangeByTheBookedBedChangeLessTheOutflowCut) {
    ASSERT_EQ(dir_.runInProcess(), 1) << dir_.read("boogie");
    for (const auto& more : {std::vector<std::string>{"F 222 0"}, std::vector<std::string>{"M 1 1 0"},
                             std::vector<std::string>{"M 1 1 0", "F 222 0"}, std::vector<std::string>{"F 222 2"},
                             std::vector<std::string>{"F 222 3"}}) {
        SCOPED_TRACE(more.front() + (more.size() > 1 ? ", " + more.back() : std::string()));
        const SedimentBalance b = RunSedimentStage(more);
        if (more.back() == "F 222 0") {
            EXPECT_EQ(b.outflowDefect, 0.0);
        }
        const double expected = (b.bedChange - b.outflowDefect) / (2650.0 * 0.5);
        EXPECT_NEAR(b.totalChange, expected, 0.005 * std::fabs(expected)) << b.log.substr(b.log.rfind("Continuity: "));
    }
}

// The sediment stage goes on for one step from its own files (`result`,
// `con2res.new` as `con2res`, `bedres.t` as `bedres`) under each F 222: the
// stage cut the outflow edge (F 222 1), and a step that holds the edge holds
// it at the bed it started from, so no node of the outflow's node line moves
// more than the step moves the bed elsewhere; what the edge moved is booked,
// so that the step's bed levels change by its booked bed change.
TEST_F(RiverExample, RestartUnderEveryOutflowModeKeepsTheEdgeAndTheBalance) {
    ASSERT_EQ(dir_.runInProcess(), 1) << dir_.read("boogie");
    const SedimentBalance stage = RunSedimentStage({});
    ASSERT_GT(stage.outflowDefect, 100.0) << "the stage cut the outflow edge";
    const std::string result = dir_.read("result"), con2res = dir_.read("con2res.new"), bedres = dir_.read("bedres.t");
    const std::map<std::pair<int, int>, double> start = NodeBeds(bedres);
    ASSERT_EQ(start.size(), 61u * 17u);
    std::string control;
    for (const std::string& l : Lines(ReadWholeFile(dir_.file("control.sediment")))) {
        control += (l.rfind("F 2 ", 0) == 0 ? "F 2 UVYROS" : l) + "\n";
    }
    for (const int mode : {1, 2, 3}) {
        SCOPED_TRACE("F 222 " + std::to_string(mode));
        dir_.write("result", result);
        dir_.write("con2res", con2res);
        dir_.write("bedres", bedres);
        dir_.write("control", control + "K 1 1\nF 222 " + std::to_string(mode) + "\n");
        ASSERT_EQ(dir_.runInProcess(), 1) << dir_.read("boogie");
        const SedimentBalance b = ReadBalance(dir_.read("boogie"));
        const std::map<std::pair<int, int>, double> end = NodeBeds(dir_.read("bedres.t"));
        ASSERT_EQ(end.size(), start.size());
        double inside = 0.0, outflow = 0.0;
        for (const auto& [node, level] : start) {
            const double moved = std::fabs(end.at(node) - level);
            double& largest = node.first == 61 ? outflow : inside;  // node line 61: the outflow
            largest = std::max(largest, moved);
        }
        EXPECT_GT(inside, 0.0);
        EXPECT_LT(inside, 0.001) << "one step of 10 s";
        EXPECT_LE(outflow, inside);
        const double expected = (b.bedChange - b.outflowDefect) / (2650.0 * 0.5);
        EXPECT_NEAR(b.totalChange, expected, 0.005 * std::fabs(expected)) << b.log.substr(b.log.rfind("Continuity: "));
    }
}

}  // namespace
