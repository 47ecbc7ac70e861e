// Whole channel flows of the fast driver (F 170 1) and of the F 171
// couplings of WaterSolve on the channel of examples/channel: the default
// driver converges there to a mean U of Q/A, a depth-mean u of 0.5355 m/s
// in the column at (15.25, 0.875) and a pressure drop of 38.8 Pa from x
// 2.75 to 17.25 (35.8 Pa of Strickler friction, the rest the development of
// the flow). The variants reach the same flow within their tolerances; the
// fast driver solves the default driver's model and so reaches its k and
// epsilon too, in the middle of the channel and beside its side wall.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "state/globals.h"
#include "tests/physics/physics_channel.h"
#include "tests/support/project_dir.h"
#include "tools/channel_project.h"

namespace {

constexpr double kMeanU = 0.5;      // Q / A
constexpr double kProbe = 0.5355;   // m/s
constexpr double kDrop = 38.8;      // Pa
// The default driver's depth means of k (m2/s2) and epsilon (m2/s3) in the
// probe column, and of u, k and epsilon in the column at (15.25, 0.125)
// beside the side wall.
constexpr double kProbeK = 1.1059e-3;
constexpr double kProbeEps = 2.7637e-4;
constexpr double kWallU = 0.4270;
constexpr double kWallK = 3.6060e-3;
constexpr double kWallEps = 7.7913e-4;

ChannelSpec ExampleChannel(const std::string& extra, double discharge = 1.0) {
    ChannelSpec spec;
    spec.columnsAlong = 40;
    spec.columnsAcross = 8;
    spec.gridLinesZ = 12;
    spec.length = 20.0;
    spec.width = 2.0;
    spec.depth = 1.0;
    spec.bedLevel = 10.0;
    spec.bedSlope = 0.001;
    spec.version = 3;
    spec.discharge = discharge;
    spec.letters = "UW";
    spec.extraControl = "W 1 50 1 11\nF 24 0\nK 3 0.8 0.8 0.8 0.3 0.7 0.7\nK 4 2 2 2 10 3 3\n" + extra;
    return spec;
}

struct Flow {
    int status = 0;
    std::string log;
    double meanU = 0.0;
    double probe = 0.0;
    double drop = 0.0;
    // Depth means of k and epsilon in the probe column, and of u, k and
    // epsilon in the column beside the side wall at (15.25, 0.125).
    double probeK = 0.0, probeEps = 0.0;
    double wallU = 0.0, wallK = 0.0, wallEps = 0.0;
};

template <class F>
double MeanAt(double x, double y, F value) {
    double sum = 0.0, volume = 0.0;
    for (int c = 1; c <= NoCells; ++c) {
        if (std::fabs(Cxcenter[c] - x) > 1e-3 || (y >= 0.0 && std::fabs(Cycenter[c] - y) > 1e-3)) continue;
        sum += value(c) * Cvol[c];
        volume += Cvol[c];
    }
    return volume > 0.0 ? sum / volume : NAN;
}

Flow RunChannel(const std::string& extra, double discharge = 1.0) {
    ProjectDir dir;
    EXPECT_TRUE(WriteChannelProject(dir.path(), ExampleChannel(extra, discharge)));
    Flow f;
    f.status = dir.runInProcess();
    f.log = dir.read("boogie");
    if (NoCells <= 0 || !Cu.exists()) return f;
    double volume = 0.0;
    for (int c = 1; c <= NoCells; ++c) {
        f.meanU += Cu[c] * Cvol[c];
        volume += Cvol[c];
    }
    f.meanU /= volume;
    f.probe = MeanAt(15.25, 0.875, [](int c) { return Cu[c]; });
    f.drop = MeanAt(2.75, -1.0, [](int c) { return Pres[c]; }) - MeanAt(17.25, -1.0, [](int c) { return Pres[c]; });
    f.probeK = MeanAt(15.25, 0.875, [](int c) { return Ck[c]; });
    f.probeEps = MeanAt(15.25, 0.875, [](int c) { return Cepsilon[c]; });
    f.wallU = MeanAt(15.25, 0.125, [](int c) { return Cu[c]; });
    f.wallK = MeanAt(15.25, 0.125, [](int c) { return Ck[c]; });
    f.wallEps = MeanAt(15.25, 0.125, [](int c) { return Cepsilon[c]; });
    std::printf("%s: iterations %d, mean U %.5f, probe %.5f, drop %.3f Pa\n", extra.c_str(), Iter, f.meanU, f.probe,
                f.drop);
    std::printf("  probe k %.6e eps %.6e; wall column u %.5f k %.6e eps %.6e\n", f.probeK, f.probeEps, f.wallU,
                f.wallK, f.wallEps);
    return f;
}

bool Converged(const Flow& f) { return f.log.find("\nSolution converged\n") != std::string::npos; }

void ExpectNear(double value, double expected, double relative, const char* what) {
    EXPECT_NEAR(value, expected, relative * std::fabs(expected)) << what;
}

void ExpectExampleFlow(const Flow& f) {
    ExpectNear(f.meanU, kMeanU, 0.005, "mean U");
    ExpectNear(f.probe, kProbe, 0.03, "depth-mean u of the probe column");
    ExpectNear(f.drop, kDrop, 0.05, "pressure drop");
}

// The default driver's flow: a speed option keeps the physics. The bounds
// are the converged runs' own spread (the default driver stops at a largest
// residual of 1e-3 too), not the model's.
void ExpectDefaultDriverFlow(const Flow& f) {
    ExpectNear(f.probe, kProbe, 0.002, "depth-mean u of the probe column");
    ExpectNear(f.drop, kDrop, 0.01, "pressure drop");
    ExpectNear(f.wallU, kWallU, 0.002, "depth-mean u beside the side wall");
    ExpectNear(f.probeK, kProbeK, 0.005, "depth-mean k of the probe column");
    ExpectNear(f.probeEps, kProbeEps, 0.005, "depth-mean epsilon of the probe column");
    ExpectNear(f.wallK, kWallK, 0.005, "depth-mean k beside the side wall");
    ExpectNear(f.wallEps, kWallEps, 0.005, "depth-mean epsilon beside the side wall");
}

// Every residual line is followed by the continuity line, whose sum stays
// within 1e-6 of the inflow.
void ExpectContinuityLines(const std::string& log) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = log.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(log.substr(start, end - start));
    }
    int reports = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind("Iter:", 0) != 0) continue;
        ++reports;
        ASSERT_LT(i + 1, lines.size());
        ASSERT_EQ(lines[i + 1].rfind("Cont: ", 0), 0u) << lines[i + 1];
        const double cont = std::strtod(lines[i + 1].c_str() + 6, nullptr);
        EXPECT_LT(std::fabs(cont), 1.01e-3) << lines[i + 1];
    }
    EXPECT_GT(reports, 10);
}

// The runs of WaterSolve to convergence take minutes under the sanitizers:
// they run when RIVAX_LONG_PHYSICS is set (in a release build, seconds).
bool LongRunsWanted() { return std::getenv("RIVAX_LONG_PHYSICS") != nullptr; }

TEST(FastDriverFlow, ConvergesToTheChannelFlowWithoutThreads) {
    const Flow f = RunChannel("F 170 1\nK 1 5000\n");
    ASSERT_EQ(f.status, 1) << f.log;
    ASSERT_TRUE(Converged(f)) << f.log;
    ExpectExampleFlow(f);
    ExpectDefaultDriverFlow(f);
    ExpectContinuityLines(f.log);
}

TEST(FastDriverFlow, ConvergesToTheChannelFlowInThreadBlocks) {
    const Flow f = RunChannel("F 170 1\nF 206 4\nK 1 5000\n");
    ASSERT_EQ(f.status, 1) << f.log;
    ASSERT_TRUE(Converged(f)) << f.log;
    ExpectExampleFlow(f);
    ExpectDefaultDriverFlow(f);
}

TEST(FastDriverFlow, ConvergesWithoutCellResiduals) {
    const Flow f = RunChannel("F 170 1\nF 153 0\nK 1 5000\n");
    ASSERT_EQ(f.status, 1) << f.log;
    ASSERT_TRUE(Converged(f)) << f.log;
    ExpectExampleFlow(f);
    ExpectDefaultDriverFlow(f);
}

// Time steps weighted by F 61 to the steady state: the old field gives the
// part of the neighbour terms that the weighting takes from the coefficients,
// so the steps settle on the steady flow (without it they carried the flow at
// half its speed and never settled).
TEST(FastDriverFlow, TimeWeightedStepsSettleOnTheChannelFlow) {
    const Flow f = RunChannel("F 170 1\nF 33 1 1\nF 221 1\nF 61 0.5\nK 1 3000\n");
    ASSERT_EQ(f.status, 1) << f.log;
    ASSERT_TRUE(Converged(f)) << f.log;
    ExpectExampleFlow(f);
    ExpectNear(f.probe, kProbe, 0.005, "depth-mean u of the probe column");
}

// A bed smoother than 0.1 mm keeps its own roughness: its bed cells run
// faster than under a bed of 0.1 mm. The walls take the default driver's
// law, whose floor (1e-6 m) lies far below, so F 16 stays as given for
// every later reader (the result header, the next run start).
TEST(FastDriverFlow, BedSmootherThanTheFloorKeepsItsRoughness) {
    if (!LongRunsWanted()) GTEST_SKIP() << "two whole runs: set RIVAX_LONG_PHYSICS to run";
    auto bedU = [](const char* roughness) {
        const Flow f = RunChannel(std::string("F 170 1\nK 1 5000\nF 16 ") + roughness + "\n");
        EXPECT_EQ(f.status, 1) << f.log;
        EXPECT_TRUE(Converged(f)) << f.log;
        EXPECT_EQ(WallRoughness, std::strtod(roughness, nullptr));
        const int bed = BedCellNear(15.25, 0.875);
        return bed > 0 ? Cu[bed] : NAN;
    };
    const double atFloor = bedU("0.0001");
    const double smooth = bedU("0.00005");
    std::printf("bed cell U at (15.25, 0.875): %.4f with ks 0.1 mm, %.4f with ks 0.05 mm\n", atFloor, smooth);
    EXPECT_GT(smooth, 1.01 * atFloor);
}

TEST(FastDriverFlow, RunWithoutInflowEndsOnTheUnsetResidual) {
    const Flow f = RunChannel("F 170 1\nK 1 50\n", 0.0);
    EXPECT_EQ(f.status, -1) << f.log;
    EXPECT_NE(f.log.find("Error, residual not set for equation no. "), std::string::npos) << f.log;
    EXPECT_EQ(f.log.find("Solution converged"), std::string::npos);
}

// The transient-only inverse needs the transient part in Cap where it is
// taken: a steady run has none, and F 74 1 and 2 add it after the relaxation
// (the flow diverged in its first iteration).
TEST(SchemeVariantFlow, TransientInverseNeedsItsTransientPart) {
    const struct {
        const char* name;
        const char* control;
        const char* message;
    } rows[] = {
        {"Steady", "F 171 1\nK 1 10\n", "Error for F 171 in control. The value 1 needs a time step (F 17)\n"},
        {"UnsteadyTermsAfterRelaxation", "F 171 1\nF 17 1\nF 74 1\nK 1 10\n",
         "Error for F 171 in control. The value 1 needs the unsteady terms in the central coefficient before the "
         "relaxation (F 74 0); F 74 1 adds them after it\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Flow f = RunChannel(row.control);
        EXPECT_EQ(f.status, -5) << f.log;
        EXPECT_NE(f.log.find(row.message), std::string::npos) << f.log;
        EXPECT_EQ(f.log.find("diverged"), std::string::npos) << f.log;
    }
}

TEST(SchemeVariantFlow, TransientInverseRunsTimeSteps) {
    const Flow f = RunChannel("F 171 1\nF 17 1\nF 33 1 5\nK 1 30\n");
    EXPECT_EQ(f.status, 1) << f.log;
    EXPECT_EQ(f.log.find("diverged"), std::string::npos) << f.log;
    EXPECT_TRUE(std::isfinite(f.meanU) && std::isfinite(f.drop));
    EXPECT_GT(f.meanU, 0.0);
}

TEST(SchemeVariantLongFlow, DefaultDriverReachesTheChannelFlow) {
    if (!LongRunsWanted()) GTEST_SKIP() << "set RIVAX_LONG_PHYSICS to run";
    const Flow f = RunChannel("K 1 5000\n");
    ASSERT_EQ(f.status, 1) << f.log;
    ASSERT_TRUE(Converged(f)) << f.log;
    ExpectExampleFlow(f);
    ExpectDefaultDriverFlow(f);
}

// The six residuals of the first "Iter:" line of a log; empty without one.
std::vector<double> FirstResiduals(const std::string& log) {
    const size_t at = log.find("Iter: 1, Resid:");
    if (at == std::string::npos) return {};
    std::vector<double> r;
    const char* p = log.c_str() + at + 15;
    for (int n = 0; n < 6; ++n) {
        char* end = nullptr;
        r.push_back(std::strtod(p, &end));
        if (end == p) return {};
        p = end;
    }
    return r;
}

// Started from the default driver's converged field, the fast driver finds
// every equation already satisfied: its first residuals are all small, the
// epsilon equation's as well.
TEST(FastDriverLongFlow, FindsTheDefaultDriversFieldConverged) {
    if (!LongRunsWanted()) GTEST_SKIP() << "set RIVAX_LONG_PHYSICS to run";
    ProjectDir dir;
    ChannelSpec spec = ExampleChannel("K 1 5000\n");
    ASSERT_TRUE(WriteChannelProject(dir.path(), spec));
    ASSERT_EQ(dir.runInProcess(), 1) << dir.read("boogie");
    ASSERT_TRUE(Converged({1, dir.read("boogie")}));
    spec.letters = "URW";
    spec.extraControl += "F 170 1\nK 1 1\n";
    ASSERT_TRUE(WriteChannelProject(dir.path(), spec));
    dir.write("boogie", "");
    dir.runInProcess();
    const std::string log = dir.read("boogie");
    const std::vector<double> r = FirstResiduals(log);
    ASSERT_EQ(r.size(), 6u) << log;
    for (int eq = 0; eq < 6; ++eq) EXPECT_LT(r[eq], 1e-4) << "equation " << eq + 1 << "\n" << log;
}

// At the fixed point the second correction vanishes.
TEST(SchemeVariantLongFlow, SecondCorrectorReachesTheSameFlow) {
    if (!LongRunsWanted()) GTEST_SKIP() << "set RIVAX_LONG_PHYSICS to run";
    const Flow f = RunChannel("F 171 3\nK 1 5000\n");
    ASSERT_EQ(f.status, 1) << f.log;
    ASSERT_TRUE(Converged(f)) << f.log;
    // Within 1 % of the F 171 0 flow, which the constants hold to 0.1 %.
    ExpectNear(f.meanU, kMeanU, 0.011, "mean U");
    ExpectNear(f.probe, kProbe, 0.011, "probe");
    ExpectNear(f.drop, kDrop, 0.011, "drop");
}

TEST(SchemeVariantLongFlow, PseudoVelocityStepRunsWithoutDiverging) {
    if (!LongRunsWanted()) GTEST_SKIP() << "set RIVAX_LONG_PHYSICS to run";
    const Flow f = RunChannel("F 171 2\nK 1 1000\n");
    EXPECT_EQ(f.log.find("diverged"), std::string::npos) << f.log;
    EXPECT_TRUE(std::isfinite(f.meanU) && std::isfinite(f.drop));
    ExpectNear(f.meanU, kMeanU, 0.031, "mean U");
    ExpectNear(f.probe, kProbe, 0.031, "probe");
    ExpectNear(f.drop, kDrop, 0.031, "drop");
}

}  // namespace
