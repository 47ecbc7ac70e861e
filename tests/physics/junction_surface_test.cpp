// A side branch of the same width joining a 0.914 m channel at right angles,
// 0.170 m3/s with three quarters from the branch, under a free surface: the
// smallest junction on which the surface's updates keep the flow from
// settling. At 24 columns across a width the jet of the branch raises level
// swings from node to node that grow with each update; the smoothing of
// F 154 damps them. Where the surface dips behind the junction, columns
// lose one of their ten layers as it settles, and each such update rebuilds
// the cells: the flow under them must go on from where it stood.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "state/globals.h"
#include "tests/support/grid_engine.h"
#include "tests/support/project_dir.h"
#include "tests/support/text_words.h"
#include "tools/channel_project.h"

namespace {

constexpr double kWidth = 0.914;
constexpr double kDischarge = 0.170;
constexpr int kGridLinesZ = 12;

struct Junction {
    int across = 24;  // columns across one channel width
    // Lengths in channel widths: the main channel above the branch, the
    // branch, the main channel below it.
    int up = 1, branch = 1, down = 2;
    double share = 0.75;  // of the discharge, from the branch

    double dx() const { return kWidth / across; }
    int columnsAlong() const { return (up + 1 + down) * across; }
    int columnsAcross() const { return (1 + branch) * across; }
    // The columns of the main channel and of the branch; the plan block's
    // others are emptied.
    int wetColumns() const { return columnsAlong() * across + across * branch * across; }
};

std::string Point(double x, double y) {
    char line[96];
    std::snprintf(line, sizeof line, "%.6f %.6f", x, y);
    return line;
}

// The channel's `unstruc` with its first three discharge groups put at the
// main inflow (x = 0), the outflow (x = L) and the branch's far end.
std::string JunctionUnstruc(const Junction& g, const std::string& channel) {
    const std::vector<std::string> in = SplitLines(channel);
    std::vector<std::string> out = {in.at(0), in.at(1)};
    size_t pos = 2;
    std::vector<std::vector<std::string>> groups;
    for (int n = 0; n < 9; ++n) {
        const size_t points = std::stoul(Words(in.at(pos)).at(6));
        groups.emplace_back(in.begin() + static_cast<long>(pos), in.begin() + static_cast<long>(pos + 2 + points));
        pos += 2 + points;
    }
    const std::string levelWord = Words(groups[0][0]).at(4);
    const double length = g.columnsAlong() * g.dx();
    const double width = g.columnsAcross() * g.dx();
    const double branchStart = g.up * g.across * g.dx();
    auto group = [&](int type, double litres, bool alongX, double fixed, double start) {
        char head[128];
        std::snprintf(head, sizeof head, "%d 0 0 1 %s 0 %d %.6f 0.000000", type, levelWord.c_str(), g.across, litres);
        out.push_back(head);
        out.push_back("");
        for (int k = 0; k < g.across; ++k) {
            const double along = start + (k + 0.5) * g.dx();
            out.push_back(alongX ? Point(along, fixed) : Point(fixed, along));
        }
    };
    group(1, (1.0 - g.share) * kDischarge * 1000.0, false, 0.0, 0.0);
    group(0, kDischarge * 1000.0, false, length, 0.0);
    group(1, g.share * kDischarge * 1000.0, true, width, branchStart);
    for (int n = 3; n < 9; ++n) out.insert(out.end(), groups[n].begin(), groups[n].end());
    out.insert(out.end(), in.begin() + static_cast<long>(pos), in.end());
    std::string text;
    for (const std::string& l : out) text += l + "\n";
    return text;
}

// The project: no `koordina`, so the engine generates the cells of every
// wet column from `unstruc`'s levels; the reference column of the surface
// at the outlet, in the middle of the main channel.
void WriteJunction(const ProjectDir& dir, const Junction& g, const std::string& extra) {
    ChannelSpec spec;
    spec.columnsAlong = g.columnsAlong();
    spec.columnsAcross = g.columnsAcross();
    spec.gridLinesZ = kGridLinesZ;
    spec.length = g.columnsAlong() * g.dx();
    spec.width = g.columnsAcross() * g.dx();
    spec.depth = 0.296;
    spec.bedLevel = 10.0;
    spec.version = 4;
    spec.discharge = kDischarge;
    spec.letters = "UW";
    const ChannelProject p = MakeChannelProject(spec);
    dir.write("unstruc", JunctionUnstruc(g, p.unstruc));

    std::string control = "T Side branch at 90 deg\nF 2 UW\n";
    for (const std::string& l : SplitLines(p.control)) {
        if (l.rfind("G 1 ", 0) == 0 || l.rfind("F 65", 0) == 0) control += l + "\n";
    }
    const int branchFirst = 2 + g.up * g.across, branchLast = 1 + (g.up + 1) * g.across;
    const int j0 = g.across + 2, j1 = g.columnsAcross() + 1;
    char lines[512];
    std::snprintf(lines, sizeof lines,
                  "G 13 0 2 %d %d %d 2 %d\nG 13 0 %d %d %d %d 2 %d\nW 1 80 1 10.296\nF 24 0\nF 36 2\nF 91 %d %d\n"
                  "F 105 10\nK 3 0.8 0.8 0.8 0.3 0.8 0.8\nK 4 2 2 2 5 3 3\nK 5 0 0 0 1 0 0\nF 206 2\n",
                  branchFirst - 1, j0, j1, kGridLinesZ, branchLast + 1, g.columnsAlong() + 1, j0, j1, kGridLinesZ,
                  g.columnsAlong(), 2 + g.across / 2);
    dir.write("control", control + lines + extra);
}

// The epsilon residual of each "Iter:" line of the log.
std::vector<std::pair<int, double>> EpsilonResiduals(const std::string& log) {
    std::vector<std::pair<int, double>> r;
    for (const std::string& l : SplitLines(log)) {
        if (l.rfind("Iter: ", 0) != 0) continue;
        const std::vector<std::string> w = Words(l);
        if (w.size() < 9) continue;
        r.emplace_back(std::stoi(w[1]), std::stod(w.back()));
    }
    return r;
}

class JunctionSurface : public ::testing::Test {
protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "runs of 30,000 cells for a thousand iterations and more: run them in the release build";
#endif
    }

    void Run(const Junction& g, const std::string& extra) {
        WriteJunction(dir_, g, extra);
        status_ = dir_.runInProcess();
        log_ = dir_.read("boogie");
    }

    // The water level of every node of the main channel and the branch.
    static std::vector<double> Levels(const Junction& g) {
        std::vector<double> z;
        const int n = g.across;
        for (int i = 1; i <= g.columnsAlong() + 1; ++i) {
            for (int j = 1; j <= n + 1; ++j) z.push_back(Gridz[i][j][NoGridLinesZ]);
        }
        for (int i = 1 + g.up * n; i <= 1 + (g.up + 1) * n; ++i) {
            for (int j = n + 2; j <= g.columnsAcross() + 1; ++j) z.push_back(Gridz[i][j][NoGridLinesZ]);
        }
        return z;
    }

    std::string Tail() const { return log_.substr(log_.size() > 3000 ? log_.size() - 3000 : 0); }

    ProjectDir dir_;
    int status_ = 0;
    std::string log_;
};

// Without the smoothing the swings grow from about iteration 1,900 on and
// the run ends -76 after 3,000 iterations with the epsilon residual near
// 0.3; with it the surface settles in about 1,140. Columns lose layers on
// the way (the cells end fewer than ten layers a column), and the residual
// falls without the jumps of a rebuild that drops the pressure smoothing of
// the fluxes: with the factors of 1/aP cleared at each rebuild, the
// smoothed run swung between 0.07 and 9 until its 3,000 iterations ran out.
TEST_F(JunctionSurface, SmoothedSurfaceSettlesWhileColumnsLoseLayers) {
    const Junction g;
    Run(g, "K 1 3000\nF 154 3 0.2\n");
    ASSERT_EQ(status_, 1) << Tail();
    ASSERT_NE(log_.find("\nSolution converged\nFree surface: the last update"), std::string::npos) << Tail();
    EXPECT_LT(Iter, 1600);
    EXPECT_LT(NoCells, g.wetColumns() * (kGridLinesZ - 2));
    const auto residuals = EpsilonResiduals(log_);
    ASSERT_GT(residuals.size(), 10u);
    for (size_t n = 1; n < residuals.size(); ++n) {
        if (residuals[n].first < 300) continue;
        EXPECT_LT(residuals[n].second, 4.0 * residuals[n - 1].second)
            << "iteration " << residuals[n].first << " after " << residuals[n - 1].first;
    }
}

TEST_F(JunctionSurface, UnsmoothedSurfaceKeepsTheFlowFromSettling) {
    Run(Junction{}, "K 1 3000\n");
    EXPECT_EQ(status_, -76) << Tail();
    const auto residuals = EpsilonResiduals(log_);
    ASSERT_FALSE(residuals.empty());
    EXPECT_GT(residuals.back().second, 0.01);
}

// The smoothing settles the surface where the unsmoothed updates had it
// before their swings grew (iteration 1,800, the epsilon residual near
// 6e-3): 0.27 mm apart on the mean, 3.1 mm at the most, beside the branch's
// downstream corner. A finer grid moves the levels more than that (the
// reach above this junction stands 1.6 mm lower at 24 columns across than
// at 12), so the smoothing is held against the same grid.
TEST_F(JunctionSurface, SmoothingKeepsTheLevelsOfTheSameGrid) {
    const Junction g;
    Run(g, "K 1 1800\n");
    ASSERT_EQ(status_, -76) << Tail();
    const auto residuals = EpsilonResiduals(log_);
    ASSERT_FALSE(residuals.empty());
    ASSERT_LT(residuals.back().second, 0.02) << "the unsmoothed surface had not come near its levels";
    const std::vector<double> unsmoothed = Levels(g);

    Run(g, "K 1 3000\nF 154 3 0.2\n");
    ASSERT_EQ(status_, 1) << Tail();
    const std::vector<double> smoothed = Levels(g);
    ASSERT_EQ(smoothed.size(), unsmoothed.size());
    double sum = 0.0, largest = 0.0;
    size_t within = 0;
    for (size_t n = 0; n < smoothed.size(); ++n) {
        const double d = std::fabs(smoothed[n] - unsmoothed[n]);
        sum += d;
        largest = std::max(largest, d);
        within += d <= 0.002 ? 1 : 0;
    }
    EXPECT_LT(sum / smoothed.size(), 0.0006);
    EXPECT_GE(within, smoothed.size() * 99 / 100);
    EXPECT_LT(largest, 0.005);
}

}  // namespace
