// The V letter end to end: the channel's bed taken from a plane of points.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "grid/geodata.h"
#include "state/globals.h"
#include "tests/grid/unstruc_case.h"
#include "tests/support/project_dir.h"

namespace {

double Plane(double x, double y) { return -0.01 * x + 0.002 * y; }

// A lattice half a node spacing off the channel's nodes (1 m by 0.5 m), so
// that every node has four points at one distance around it, reaching two
// spacings beyond the channel.
std::string PlaneLattice(int* points, double below = 0.0) {
    std::string text = "S 0 0 0 0\n";
    *points = 0;
    for (double x = -1.5; x <= 5.6; x += 1.0) {
        for (double y = -0.75; y <= 2.3; y += 0.5) {
            char line[128];
            std::snprintf(line, sizeof line, "E %.17g %.17g %.17g\n", x, y, Plane(x, y) - below);
            text += line;
            ++*points;
        }
    }
    return text + "Z\n";
}

TEST(GeodataEngine, ChannelBedLiesOnThePlaneOfThePoints) {
    ProjectDir dir;
    ChannelSpec spec = GridTestChannel(3);
    spec.letters = "UVHX";
    ASSERT_TRUE(WriteChannelProject(dir.path(), spec));
    int points = 0;
    dir.write("geodata", PlaneLattice(&points));
    ASSERT_EQ(dir.runInProcess(), 0) << JoinLines(dir.boogieLines());

    for (int i = 1; i <= spec.columnsAlong + 1; ++i) {
        for (int j = 1; j <= spec.columnsAcross + 1; ++j) {
            EXPECT_NEAR(Gridz[i][j][1], Plane(Gridx[i][j], Gridy[i][j]), 1e-9) << i << " " << j;
            // The level the bed change is measured from, and outflow nodes return to.
            EXPECT_EQ(GridLevels[0][i][j], Gridz[i][j][1]) << i << " " << j;
        }
    }
    const std::string log = dir.read(kGeodataLogName);
    EXPECT_NE(log.find("Number of points read from geodata file: " + std::to_string(points) + "\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("Warning"), std::string::npos) << log;

    // The grid written after the interpolation carries the new bed.
    int nodes = 0;
    for (const std::string& line : SplitLines(dir.read("koordina.t"))) {
        int i, j;
        double x, y, bed, water;
        ASSERT_EQ(std::sscanf(line.c_str(), "%d %d %lf %lf %lf %lf", &i, &j, &x, &y, &bed, &water), 6) << line;
        if (i < 1 || i > spec.columnsAlong + 1 || j < 1 || j > spec.columnsAcross + 1) continue;
        EXPECT_NEAR(bed, Plane(x, y), 1e-6) << line;
        ++nodes;
    }
    EXPECT_EQ(nodes, (spec.columnsAlong + 1) * (spec.columnsAcross + 1));
}

// A restart (letter R) takes the fixed bed of `bedres`, except where the
// project's `koomin` gives one: that is the fixed bed asked for now (the
// flow run's `bedres` holds its default, 10 m below the bed), compared with
// the bed of `bedres`, and `boogie` says which stands where.
TEST(GeodataEngine, KoominOfARestartedRunHoldsWhereItGivesLevels) {
    ProjectDir dir;
    ChannelSpec spec = GridTestChannel(3);
    spec.letters = "UVM";
    spec.extraControl += "F 329 1 1\n";
    ASSERT_TRUE(WriteChannelProject(dir.path(), spec));
    int points = 0;
    dir.write("geodata", PlaneLattice(&points, -0.5));
    ASSERT_EQ(dir.run().status, 1) << dir.read("boogie");
    ASSERT_TRUE(dir.exists("bedres.t"));
    dir.write("bedres", dir.read("bedres.t"));
    // The upstream end's nodes, 0.05 m above the bed.
    std::string koomin;
    for (const std::string& line : SplitLines(MakeChannelProject(spec).koordina)) {
        int i, j;
        double x, y;
        ASSERT_EQ(std::sscanf(line.c_str(), "%d %d %lf %lf", &i, &j, &x, &y), 4) << line;
        char row[128];
        std::snprintf(row, sizeof row, "%d %d %.6f %.6f %.6f\n", i, j, x, y, Plane(x, y) + 0.55);
        if (i == 1) koomin += row;
    }
    dir.write("koomin", koomin);
    spec.letters = "UVRX";
    dir.write("control", MakeChannelProject(spec).control);
    ASSERT_EQ(dir.runInProcess(), 0) << JoinLines(dir.boogieLines());
    for (int i = 1; i <= spec.columnsAlong + 1; ++i) {
        for (int j = 1; j <= spec.columnsAcross + 1; ++j) {
            const double bed = Plane(Gridx[i][j], Gridy[i][j]) + 0.5;
            ASSERT_NEAR(Gridz[i][j][1], bed, 2e-6) << i << " " << j;
            EXPECT_NEAR(GridLevels[3][i][j], i == 1 ? Gridz[i][j][1] : bed - 10.0, 2e-6) << i << " " << j;
        }
    }
    const std::string log = dir.read("boogie");
    EXPECT_NE(log.find("Fixed bed: the 4 nodes that 'koomin' gives take its levels, and the others keep the fixed "
                       "bed of 'bedres' (its column 6)\n"),
              std::string::npos)
        << log;
}

enum class KoominFile { None, Deep, AboveTheSurvey };

struct FixedBedCase {
    const char* name;
    std::string control;  // data sets added to the channel's
    double surveyBelow;   // the survey this far below the grid file's placeholder bed at 0 m
    KoominFile koomin;    // a koomin file at -100 m, or 0.05 m above the survey's bed
    double belowBed;      // the fixed bed this far below the survey's bed ...
    double level;         // ... or at this level (belowBed < 0)
};

void PrintTo(const FixedBedCase& c, std::ostream* os) { *os << c.name; }

class SurveyFarFromTheGridBed : public ::testing::TestWithParam<FixedBedCase> {};

// The grid file carries a placeholder bed at 0 m, the survey lies 20 m
// below it (or 0.5 m above it). Where no file gives the fixed bed, it
// stands below the bed the run uses, the survey's; a koomin file's levels
// hold as they were read, and where they lie above the bed they are
// lowered to the survey's, not to the placeholder.
TEST_P(SurveyFarFromTheGridBed, FixedBedStandsBelowTheSurveyedBed) {
    const FixedBedCase& c = GetParam();
    ProjectDir dir;
    ChannelSpec spec = GridTestChannel(3);
    spec.letters = "UVX";
    spec.extraControl += c.control;
    ASSERT_TRUE(WriteChannelProject(dir.path(), spec));
    int points = 0;
    dir.write("geodata", PlaneLattice(&points, c.surveyBelow));
    if (c.koomin != KoominFile::None) {
        std::string koomin;
        for (const std::string& line : SplitLines(MakeChannelProject(spec).koordina)) {
            int i, j;
            double x, y;
            ASSERT_EQ(std::sscanf(line.c_str(), "%d %d %lf %lf", &i, &j, &x, &y), 4) << line;
            const double level = c.koomin == KoominFile::Deep ? -100.0 : Plane(x, y) - c.surveyBelow + 0.05;
            char row[128];
            std::snprintf(row, sizeof row, "%d %d %.6f %.6f %.6f\n", i, j, x, y, level);
            koomin += row;
        }
        dir.write("koomin", koomin);
    }
    ASSERT_EQ(dir.runInProcess(), 0) << JoinLines(dir.boogieLines());
    for (int i = 1; i <= spec.columnsAlong + 1; ++i) {
        for (int j = 1; j <= spec.columnsAcross + 1; ++j) {
            const double bed = Plane(Gridx[i][j], Gridy[i][j]) - c.surveyBelow;
            ASSERT_NEAR(Gridz[i][j][1], bed, 1e-9) << i << " " << j;
            const double fixed = c.belowBed >= 0.0 ? bed - c.belowBed : c.level;
            EXPECT_NEAR(GridLevels[3][i][j], fixed, 1e-9) << i << " " << j;
            EXPECT_LE(GridLevels[3][i][j], Gridz[i][j][1]) << "the fixed bed above the bed at node " << i << " " << j;
        }
    }
    // Each node of the file lowered once, to the survey's bed (0.45 to 0.5 m).
    int lowered = 0;
    for (const std::string& line : dir.boogieLines()) {
        double from = 0.0, to = 0.0;
        if (std::sscanf(line.c_str(), "Lowering koomin level from %lf m. to %lf m.", &from, &to) != 2) continue;
        ++lowered;
        EXPECT_GT(to, 0.44) << line;
        EXPECT_NEAR(from - to, 0.05, 2e-6) << line;
    }
    const int nodes = (spec.columnsAlong + 1) * (spec.columnsAcross + 1);
    EXPECT_EQ(lowered, c.koomin == KoominFile::AboveTheSurvey ? nodes : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SurveyFarFromTheGridBed,
    ::testing::Values(FixedBedCase{"TenMetresBelowByDefault", "", 20.0, KoominFile::None, 10.0, 0.0},
                      FixedBedCase{"F41DepthBelowTheBed", "F 41 2.5\n", 20.0, KoominFile::None, 2.5, 0.0},
                      FixedBedCase{"F42Level", "F 42 -40\n", 20.0, KoominFile::None, -1.0, -40.0},
                      FixedBedCase{"KoominFileHolds", "F 41 2.5\n", 20.0, KoominFile::Deep, -1.0, -100.0},
                      FixedBedCase{"KoominAboveTheSurveyIsLoweredToIt", "", -0.5, KoominFile::AboveTheSurvey, 0.0,
                                   0.0}),
    [](const ::testing::TestParamInfo<FixedBedCase>& i) { return std::string(i.param.name); });

}  // namespace
