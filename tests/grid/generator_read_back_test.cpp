// Every grid generator on small channels whose beds emerge, step, slope and
// hollow: the grid written by letter H reads back through the engine's own
// grid check, no cell stands on its head or rises out of the water, and the
// cells hold the water under the water level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "grid/grid_invariants.h"
#include "state/globals.h"
#include "tests/support/project_dir.h"
#include "tools/channel_project.h"

namespace {

constexpr double kWater = 11.0;

// A profile of node beds along i (across j constant) or across j.
struct Shape {
    const char* name;
    bool alongI;
    double column;  // m, plan size of every column
    std::vector<double> beds;
    int others;  // columns in the other direction
};

// How a variant's cells hold the water, by its own rules.
enum class Holds {
    Water,      // they follow bed and surface at the nodes
    Thinned,    // a column whose bed falls by more than its side gives up lower layers
    StairStep,  // every column reaches down to a level at or below its deepest corner
    SteepBank,  // below a bank steeper than 2 the layers go on below the bed
    StepLines,  // the layers of the deeper column go on below the bed at step lines
    Shoreline,  // dry corners of a bed cell move in plan towards the shoreline
};

struct Variant {
    const char* name;
    std::string control;
    Holds holds = Holds::Water;
};

struct Row {
    Variant variant;
    Shape shape;
};

void PrintTo(const Variant& v, std::ostream* os) { *os << v.name; }

// Ten levels of G 3 from the bed of the deepest node to the water level: the
// fixed-level generators take them as elevations.
const char* kLevels = "G 3 10 10.111111111 10.222222222 10.333333333 10.444444444 10.555555556 10.666666667 "
                      "10.777777778 10.888888889 11\n";

const Variant kVariants[] = {
    {"F64_0", std::string("F 64 0\n") + kLevels, Holds::StairStep},
    {"F64_1", std::string("F 64 1\n") + kLevels, Holds::Thinned},
    {"F64_2", "F 64 2\n", Holds::Thinned},
    {"F64_32", "F 64 32\n", Holds::Thinned},
    {"F64_4", "F 64 4\n"},
    {"F64_6", "F 64 6\n"},
    {"F64_7", "F 64 7\n", Holds::SteepBank},
    {"F64_9", "F 64 9\n", Holds::StepLines},
    {"F64_9_F232", "F 64 9\nF 232 5 0 0\n", Holds::StepLines},
    {"F64_10", "F 64 10\n", Holds::Shoreline},
    {"F64_11", "F 64 11\n"},
    {"F64_12", "F 64 12\n"},
    {"F64_14", "F 64 14\n", Holds::Thinned},
    {"F64_15", "F 64 15\n", Holds::Thinned},
};

const Shape kShapes[] = {
    // A bank that emerges from the water.
    {"BankAlongI", true, 0.25, {10.95, 10.6, 10.2, 10.0}, 2},
    {"BankAcrossJ", false, 0.25, {10.95, 10.6, 10.2, 10.0}, 2},
    // A one-cell shelf beside a deep step.
    {"StepAlongI", true, 0.25, {10.97, 10.96, 10.0}, 1},
    {"StepAcrossJ", false, 0.25, {10.97, 10.96, 10.0}, 1},
    // A gentle slope whose deeper column lies on the +i or +j side, and its mirror.
    {"SlopeUpI", true, 0.25, {10.9, 10.78, 10.66}, 1},
    {"SlopeDownI", true, 0.25, {10.66, 10.78, 10.9}, 1},
    {"SlopeUpJ", false, 0.25, {10.9, 10.78, 10.66}, 1},
    {"SlopeDownJ", false, 0.25, {10.66, 10.78, 10.9}, 1},
    // A pond: shallow edges, a deep middle.
    {"PondAlongI", true, 0.25, {10.9, 10.5, 10.1, 10.5, 10.9}, 2},
    {"PondAcrossJ", false, 0.25, {10.9, 10.5, 10.1, 10.5, 10.9}, 2},
    // A dry node 2 m above the water.
    {"DryNodeAlongI", true, 5.0, {13.0, 10.5, 10.0}, 1},
    {"DryNodeAcrossJ", false, 5.0, {13.0, 10.5, 10.0}, 1},
};

double NodeBed(const Shape& s, int i, int j) { return s.beds[static_cast<size_t>((s.alongI ? i : j) - 1)]; }

// The largest fall of the bed across one column.
double SteepestFall(const Shape& s) {
    double fall = 0.0;
    for (size_t k = 1; k < s.beds.size(); ++k) fall = std::max(fall, std::fabs(s.beds[k] - s.beds[k - 1]));
    return fall;
}

// The channel tool's project with the shape's node beds in `koordina`.
void WriteProject(const ProjectDir& dir, const Row& row, const std::string& letters) {
    const Shape& s = row.shape;
    const int profile = static_cast<int>(s.beds.size()) - 1;
    ChannelSpec spec;
    spec.columnsAlong = s.alongI ? profile : s.others;
    spec.columnsAcross = s.alongI ? s.others : profile;
    spec.gridLinesZ = 10;
    spec.length = spec.columnsAlong * s.column;
    spec.width = spec.columnsAcross * s.column;
    spec.depth = kWater - 10.0;
    spec.bedLevel = 10.0;
    spec.version = 4;
    spec.letters = letters;
    spec.extraControl = "F 94 0.01 0.05\nF 65 3000 8000 6000 100 100\n" + row.variant.control;
    const ChannelProject p = MakeChannelProject(spec);
    std::string koordina;
    for (int i = 1; i <= spec.columnsAlong + 1; ++i) {
        for (int j = 1; j <= spec.columnsAcross + 1; ++j) {
            char line[160];
            std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f %.6f\n", i, j, (i - 1) * s.column,
                          (j - 1) * s.column, NodeBed(s, i, j), kWater);
            koordina += line;
        }
    }
    dir.write("control", p.control);
    dir.write("unstruc", p.unstruc);
    dir.write("koordina", koordina);
}

// The water between the nodes' beds and the water level over the columns
// that have cells (which columns are wet is the wet and dry rules' choice):
// each column holds its plan area times the mean depth of its four corners,
// a dry corner counting as no depth. A grid whose cells follow bed and
// surface at the nodes holds exactly this.
double WetVolume(const Shape& s) {
    double v = 0.0;
    for (int i = 2; i < NoGridLinesX; ++i) {
        for (int j = 2; j < NoGridLinesY; ++j) {
            if (Gridz[i][j][0] < 1.0) continue;
            double depth = 0.0;
            for (int a = i - 1; a <= i; ++a) {
                for (int b = j - 1; b <= j; ++b) depth += std::max(kWater - NodeBed(s, a, b), 0.0);
            }
            v += s.column * s.column * 0.25 * depth;
        }
    }
    return v;
}

// The plan area of the columns with cells times the largest depth: the
// most that water cells can hold.
double FullColumns(const Shape& s) {
    double v = 0.0;
    for (int i = 2; i < NoGridLinesX; ++i) {
        for (int j = 2; j < NoGridLinesY; ++j) {
            if (Gridz[i][j][0] >= 1.0) v += s.column * s.column * (kWater - *std::min_element(s.beds.begin(), s.beds.end()));
        }
    }
    return v;
}

Array1<int>* const kCorners[8] = {&Cpoint1, &Cpoint2, &Cpoint3, &Cpoint4, &Cpoint5, &Cpoint6, &Cpoint7, &Cpoint8};

// One shape under one variant.
void CheckRow(const Row& row) {
    SCOPED_TRACE(row.shape.name);
    ProjectDir dir;
    WriteProject(dir, row, "UH");
    ASSERT_EQ(dir.runInProcess(), 1) << dir.read("boogie");
    // The grid as written, read back with its own cells.
    const std::string written = dir.read("unstruc");
    ASSERT_EQ(written.substr(0, 2), "3 ") << "letter H writes the cells";
    ProjectDir back;
    WriteProject(back, row, "U");
    back.write("unstruc", written);
    ASSERT_EQ(back.runInProcess(), 1) << back.read("boogie");
    const std::string log = back.read("boogie");
    EXPECT_EQ(log.find("Grid check"), std::string::npos) << log;
    EXPECT_EQ(log.find("negative"), std::string::npos) << log;
    ASSERT_GT(NoCells, 0);
    const GridCheck check = CheckGridInvariants();
    EXPECT_TRUE(check.ok()) << (check.messages.empty() ? "" : check.messages.front());

    double volume = 0.0;
    for (int c = 1; c <= NoCells; ++c) {
        EXPECT_GE(Cvol[c], -1e-12) << "cell " << c;
        volume += Cvol[c];
        for (int k = 0; k < 4; ++k) {
            const int bottom = (*kCorners[k])[c], top = (*kCorners[k + 4])[c];
            EXPECT_GE(Pz1[top] - Pz1[bottom], -1e-9) << "cell " << c << " corner " << k + 1;
            EXPECT_LE(Pz1[top], kWater + 1e-9) << "cell " << c << " corner " << k + 5;
        }
    }
    const Shape& shape = row.shape;
    const double wet = WetVolume(shape);
    // Bilinear bed and flat surface over rectangles: where the cells follow
    // them, the metric's volume is exact but for rounding and the six
    // decimals of the written points (5e-7 m over depths of 0.03 m and more).
    const double exact = 1e-4 * wet;
    const bool thinned = SteepestFall(shape) > shape.column;
    const bool steepBank = SteepestFall(shape) > 2.0 * shape.column;
    const bool dryNode = *std::max_element(shape.beds.begin(), shape.beds.end()) > kWater;
    switch (row.variant.holds) {
        case Holds::Water: EXPECT_NEAR(volume, wet, exact); break;
        case Holds::Thinned:
        case Holds::Shoreline:
            if ((row.variant.holds == Holds::Thinned && !thinned) || (row.variant.holds == Holds::Shoreline && !dryNode)) {
                EXPECT_NEAR(volume, wet, exact);
            } else {
                EXPECT_GT(volume, 0.0);
                EXPECT_LT(volume, wet);
            }
            break;
        case Holds::StairStep:
        case Holds::SteepBank:
        case Holds::StepLines:
            if (row.variant.holds == Holds::SteepBank && !steepBank) {
                EXPECT_NEAR(volume, wet, exact);
            } else {
                EXPECT_GE(volume, wet - exact);
                EXPECT_LE(volume, FullColumns(shape) + exact);
            }
            break;
    }
}

// A 20 x 8 channel whose bank emerges, on the default generator: columns
// that collapse their lower layers onto the bank meet the bed cells of the
// shallower columns beside them at another level.
const Shape kBankChannel{"BankChannel", false, 0.25, {10.0, 10.0, 10.0, 10.0, 10.2, 10.4, 10.7, 11.0, 11.3}, 20};

// One test per variant over every shape: each row is a few engine runs in
// the test process, a process of its own per row would cost more than them.
class GeneratorReadBack : public ::testing::TestWithParam<Variant> {};

TEST_P(GeneratorReadBack, WrittenGridsReadBackSound) {
    for (const Shape& s : kShapes) CheckRow({GetParam(), s});
}

INSTANTIATE_TEST_SUITE_P(Variants, GeneratorReadBack, ::testing::ValuesIn(kVariants),
                         [](const ::testing::TestParamInfo<Variant>& i) { return std::string(i.param.name); });

TEST(GeneratorReadBackDefault, BankChannelReadsBackSound) {
    const Variant variants[] = {{"Default", ""}, {"DefaultF159", "F 159 1 7 0 1 0\n"}};
    for (const Variant& v : variants) CheckRow({v, kBankChannel});
}

}  // namespace
