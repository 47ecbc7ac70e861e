// Bed points: the reader, the quadrant search against a scan of every
// point, the node levels, and the interpolation onto a small grid.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/array_allocation.h"
#include "grid/geodata.h"
#include "grid/geodata_search.h"
#include "grid/grid_services.h"
#include "state/globals.h"
#include "tests/support/control_text.h"
#include "tests/support/grid_engine.h"
#include "tests/support/project_dir.h"

namespace {

// The nearest point of each quadrant as a scan of every point finds it.
QuadrantPoints ScanAll(const std::vector<double>& x, const std::vector<double>& y, double xg, double yg, double r) {
    // Reference result for the search test: every point is tried, and for each of the four
    // quadrants the strictly nearest one is kept. Among equal distances the point with the lowest
    // index therefore wins.
    QuadrantPoints q;
    for (int t = 0; t < 4; ++t) {
        // Each quadrant starts empty, with no point index and the empty distance. This is what the
        // search must report for a quadrant that no point reaches.
        q.point[t] = -1;
        q.distance[t] = kGeodataEmptyDistance;
    }
    for (size_t k = 0; k < x.size(); ++k) {
        // Quadrant 0 is x >= xg and y >= yg, 1 is x < xg and y >= yg, 2 is both below, and 3 is x
        // >= xg and y < yg. A point on a node's line goes to the side of the >= test, so a point
        // at (xg, yg) itself falls in quadrant 0.
        const int t = x[k] >= xg ? (y[k] >= yg ? 0 : 3) : (y[k] >= yg ? 1 : 2);
        const double dx = x[k] - xg, dy = y[k] - yg;
        // A radius up to kGeodataWindowLimit keeps only points strictly inside the square of
        // half-width r around the node, and a larger radius keeps every point. With r = 1.2, a
        // point 1.2 away in x alone is left out.
        if (r <= kGeodataWindowLimit && !(std::fabs(dx) < r && std::fabs(dy) < r)) continue;
        // The distance uses the same expression the search must reproduce, because the test
        // compares distances for exact equality.
        const double d = std::sqrt(dx * dx + dy * dy);
        // The comparison is strict, so a later point at the same distance never replaces an
        // earlier one. This fixes the winner among the ties that the lattice clouds create.
        if (d < q.distance[t]) {
            q.distance[t] = d;
            q.point[t] = static_cast<int>(k);
        }
    }
    return q;
}

// One parameter set of the search test: the number of random points, the rectangle they are drawn
// in, the snapping step, the search radius and a shift of every coordinate.
struct PointCloud {
    const char* name;
    int points;
    double step;           // coordinates are multiples of it, so distances tie
    double x0, y0, w, h;   // where the points lie
    // Passed unchanged to both the scan and the search: 1e10 keeps every point, while 1.2 and
    // 10000 try the window.
    double radius;
    double origin = 0.0;   // added to every coordinate, points and nodes alike
};

// gtest prints the parameter with this function, so failures name the cloud.
void PrintTo(const PointCloud& c, std::ostream* os) { *os << c.name; }

class SearchMatchesFullScan : public ::testing::TestWithParam<PointCloud> {};

// Nodes inside, on the lines of, and far outside the points, with ties,
// repeated points and every radius regime.
TEST_P(SearchMatchesFullScan, SamePointsAndDistances) {
    const PointCloud c = GetParam();
    // A fixed seed gives the same clouds and random nodes in every run, so a failure repeats.
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    // With step 0 the coordinates stay as drawn; otherwise they are rounded to the nearest
    // multiple of step. For example, 3.3 with step 0.5 becomes 3.5, which puts many points on
    // shared lines and at equal distances.
    auto snap = [&](double v) { return c.step > 0 ? std::round(v / c.step) * c.step : v; };
    std::vector<double> x, y;
    for (int k = 0; k < c.points; ++k) {
        x.push_back(snap(c.origin + c.x0 + c.w * u(rng)));
        y.push_back(snap(c.origin + c.y0 + c.h * u(rng)));
    }
    const QuadrantSearch search(x.data(), y.data(), c.points);
    std::vector<std::pair<double, double>> nodes;
    // A lattice of nodes from -6 to 26, beyond the 0..20 square of most clouds. It tries nodes
    // inside the points, nodes on the lines of lattice points, and nodes outside with empty
    // quadrants.
    for (double gx = -6.0; gx <= 26.0; gx += 0.5) {
        for (double gy = -6.0; gy <= 26.0; gy += 1.5) nodes.push_back({c.origin + gx, c.origin + gy});
    }
    for (int k = 0; k < 300; ++k) nodes.push_back({c.origin - 10 + 40 * u(rng), c.origin - 10 + 40 * u(rng)});
    // Nodes placed on the first 50 points give distance 0 and put each of those points on its own
    // node's quadrant lines.
    for (int k = 0; k < std::min(c.points, 50); ++k) nodes.push_back({x[static_cast<size_t>(k)], y[static_cast<size_t>(k)]});
    for (auto [gx, gy] : nodes) {
        const QuadrantPoints want = ScanAll(x, y, gx, gy, c.radius);
        const QuadrantPoints got = search.nearest(gx, gy, c.radius);
        for (int t = 0; t < 4; ++t) {
            ASSERT_EQ(got.point[t], want.point[t]) << "node " << gx << " " << gy << " quadrant " << t + 1;
            // Exact equality: the search must give the same point index and the bit-identical
            // distance as the scan.
            ASSERT_EQ(got.distance[t], want.distance[t]) << "node " << gx << " " << gy << " quadrant " << t + 1;
        }
    }
}

// The survey cloud adds 6654321 to every coordinate, so large values meet small differences. A
// width or height of 0 puts the points on a line or on one place, and "none" has no point, so
// every quadrant must stay -1.
INSTANTIATE_TEST_SUITE_P(
    Clouds, SearchMatchesFullScan,
    ::testing::Values(PointCloud{"scattered", 2000, 0.0, 0, 0, 20, 20, 1e10},
                      PointCloud{"on_a_lattice_with_ties", 3000, 0.5, 0, 0, 20, 20, 1e10},
                      PointCloud{"lattice_in_a_window", 3000, 0.5, 0, 0, 20, 20, 1.2},
                      PointCloud{"window_at_the_limit", 500, 0.25, 0, 0, 20, 20, 10000},
                      PointCloud{"in_one_corner", 400, 0.0, 15, 15, 3, 2, 1e10},
                      PointCloud{"survey_coordinates", 3000, 0.5, 0, 0, 20, 20, 1e10, 6654321.0},
                      PointCloud{"along_a_line", 300, 0.5, 4, 0, 0, 20, 1e10},
                      PointCloud{"all_at_one_place", 50, 0.0, 7, 7, 0, 0, 1e10},
                      PointCloud{"one_point", 1, 0.0, 3, 4, 1, 1, 1e10},
                      PointCloud{"none", 0, 0.0, 0, 0, 1, 1, 1e10}),
    EngineCaseName());

// Builds the quadrant points from four distances. A quadrant with a distance below the empty one
// gets its own quadrant number as point index, so it takes the level z[t] of the test; an empty
// distance gives -1. Callers pass four values.
QuadrantPoints Quadrants(std::initializer_list<double> distances) {
    QuadrantPoints q;
    int t = 0;
    for (double d : distances) {
        q.point[t] = d < kGeodataEmptyDistance ? t : -1;
        q.distance[t] = d;
        ++t;
    }
    return q;
}

// One case for LevelFromQuadrants: the quadrant points, the weights flag, the expected level, and
// whether the result must be flagged approximate.
struct LevelCase {
    const char* name;
    QuadrantPoints q;
    int weights;
    double level;
    bool approximate;
};

void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.name; }

class NodeLevels : public ::testing::TestWithParam<LevelCase> {};

TEST_P(NodeLevels, FromTheQuadrantPoints) {
    const LevelCase& c = GetParam();
    // The four levels are distinct, so each weighting rule gives a different result.
    const double z[4] = {1.0, 2.0, 3.0, 6.0};
    const NodeLevel n = LevelFromQuadrants(c.q, z, c.weights);
    EXPECT_NEAR(n.level, c.level, 1e-12);
    EXPECT_EQ(n.approximate, c.approximate);
    // The weights must sum to 1 in every case, including a single point and two points at distance
    // 0.
    double sum = 0.0;
    for (double w : n.weight) sum += w;
    EXPECT_NEAR(sum, 1.0, 1e-12);
}

constexpr double kEmpty = kGeodataEmptyDistance;

// Opposite quadrants (1 and 3, or 2 and 4) form a pair. In first_and_third_only, inverse distances
// 1 and 1/3 give weights 3/4 and 1/4. In no_pair_gives_the_mean, quadrants 1 and 2 are not
// opposite, so the plain mean (1 + 2)/2 = 1.5 is expected rather than the inverse-distance value
// 7/6. In pair_at_the_node, two zero distances still give the mean 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, NodeLevels,
    ::testing::Values(
        LevelCase{"equal_distances_give_the_mean", Quadrants({2, 2, 2, 2}), 0, 3.0, false},
        // 1/1, 1/2, 1/2, 1/4 normalised: 4/9, 2/9, 2/9, 1/9.
        LevelCase{"inverse_distance", Quadrants({1, 2, 2, 4}), 0, (4 * 1.0 + 2 * 2.0 + 2 * 3.0 + 6.0) / 9, false},
        // a = 2/3, b = 2/3, c = 1/3: 1/3 (2/3*2 + 1/3*6) + 2/3 (2/3*1 + 1/3*3).
        LevelCase{"pairwise", Quadrants({1, 2, 2, 4}), 1, (10.0 / 3) / 3 + 2.0 / 3 * (5.0 / 3), false},
        LevelCase{"other_flags_weigh_by_inverse_distance", Quadrants({1, 2, 2, 4}), 7, (4 + 4 + 6 + 6.0) / 9, false},
        LevelCase{"first_and_third_only", Quadrants({1, kEmpty, 3, kEmpty}), 0, 0.75 * 1 + 0.25 * 3, false},
        LevelCase{"second_and_fourth_only", Quadrants({kEmpty, 1, kEmpty, 1}), 0, 4.0, false},
        LevelCase{"no_pair_gives_the_mean", Quadrants({1, 5, kEmpty, kEmpty}), 0, 1.5, true},
        LevelCase{"one_point", Quadrants({kEmpty, kEmpty, kEmpty, 9}), 1, 6.0, true},
        LevelCase{"pair_at_the_node", Quadrants({0, kEmpty, 0, kEmpty}), 0, 2.0, false}),
    EngineCaseName());

TEST(NodeLevels, NoPointGivesZero) {
    const double z[1] = {5.0};
    // Every quadrant holds -1, and z has a single element.
    const NodeLevel n = LevelFromQuadrants(Quadrants({kEmpty, kEmpty, kEmpty, kEmpty}), z, 0);
    EXPECT_EQ(n.level, 0.0);
    EXPECT_EQ(n.found, 0);
    EXPECT_TRUE(n.approximate);
}

// A grid of ni x nj nodes at integer coordinates (1..ni, 1..nj), one block,
// with the engine started as a run starts it.
class GeodataCase : public ::testing::Test {
protected:
    // Writes control for an ni by nj grid plus any extra lines, then starts the engine. The test
    // fails at once if the start ended the run.
    void Start(int ni, int nj, const std::string& extraControl = "") {
        WriteHere("control", "G 1 " + std::to_string(ni) + " " + std::to_string(nj) + " 3 1\nF 65 10 10 10 10 10\n" +
                                 extraControl);
        const EngineCall start = StartEngineHere();
        ASSERT_FALSE(start.ended) << start.log;
        NoBlocks = 1;
        // Block 1 is reset to a default record, then given node rows 2..ni and columns 2..nj.
        // Setting field8 to 1 makes it a block the interpolation fills;
        // BlocksOfOtherKindsKeepTheirBeds sets it to 0 to get the opposite.
        BlockTable[1] = BlockRecord{};
        BlockTable[1].iFirst = 2;
        BlockTable[1].iLast = ni;
        BlockTable[1].jFirst = 2;
        BlockTable[1].jLast = nj;
        BlockTable[1].field8 = 1;
        // Every bed level is set to kUntouched, so a node the interpolation skips stays visible.
        for (int i = 1; i <= ni; ++i) {
            for (int j = 1; j <= nj; ++j) Gridz[i][j][1] = kUntouched;
        }
        ni_ = ni;
        nj_ = nj;
    }

    // An end of the run inside InterpolateGeodata comes back as an EngineCall with its ended flag,
    // status and log.
    EngineCall Interpolate() {
        return CallEngine([] {
            InterpolateGeodata();
            return 0;
        });
    }

    // The bed level of every node, row by row, for exact comparison before and after a call.
    std::vector<double> Beds() const {
        std::vector<double> beds;
        for (int i = 1; i <= ni_; ++i) {
            for (int j = 1; j <= nj_; ++j) beds.push_back(Gridz[i][j][1]);
        }
        return beds;
    }

    // This value is exact in binary, and no point set here produces it, so EXPECT_EQ against it
    // shows that a node was left alone.
    static constexpr double kUntouched = 123.25;
    int ni_ = 0, nj_ = 0;
    InProjectDir here_;
};

struct ReadCase {
    const char* name;
    const char* text;
    std::vector<double> xyz;         // the points held, three values each
    std::vector<const char*> lines;  // lines of `boogie.bed`, in this order
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

// The fixture combined with a ReadCase parameter.
class GeodataRead : public GeodataCase, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(GeodataRead, PointsAndLog) {
    const ReadCase& c = GetParam();
    Start(4, 4, "F 225 2 1\n");
    WriteHere("geodata", c.text);
    EngineCall read = CallEngine([] { return static_cast<int>(ReadGeodataFile()); });
    ASSERT_FALSE(read.ended) << read.log;
    EXPECT_EQ(read.result, 0);
    // Each point contributes three values to xyz, so the count of points held must be a third of
    // its size.
    ASSERT_EQ(NoGeodataPoints * 3, static_cast<int>(c.xyz.size()));
    for (int k = 0; k < NoGeodataPoints; ++k) {
        EXPECT_EQ(GeodataX[k], c.xyz[3 * static_cast<size_t>(k)]) << k;
        EXPECT_EQ(GeodataY[k], c.xyz[3 * static_cast<size_t>(k) + 1]) << k;
        EXPECT_EQ(GeodataZ[k], c.xyz[3 * static_cast<size_t>(k) + 2]) << k;
    }
    // The log must hold exactly these lines: the count found in the file, then the count read.
    EXPECT_EQ(SplitLines(ReadHere(kGeodataLogName)), std::vector<std::string>(c.lines.begin(), c.lines.end()));
}

// F 225 2 1: every value read becomes 2 v + 1.
INSTANTIATE_TEST_SUITE_P(
    Files, GeodataRead,
    ::testing::Values(
        ReadCase{"points_scaled_and_shifted", "E 1 2 3\nE 0.5 -1 10\n", {3, 5, 7, 2, -1, 21},
                 {"Number of points in geodata file: 2", "Number of points read from geodata file: 2"}},
        ReadCase{"lines_of_s_carry_nothing", "S 9 9 9 9\nE 0 0 0\nS 1 2 3 4\nE 1 1 1\n", {1, 1, 1, 3, 3, 3},
                 {"Number of points in geodata file: 2", "Number of points read from geodata file: 2"}},
        ReadCase{"z_ends_the_points", "E 0 0 0\nZ\nE 1 1 1\n", {1, 1, 1},
                 {"Number of points in geodata file: 1", "Number of points read from geodata file: 1"}},
        ReadCase{"a_capital_e_anywhere_starts_a_point", "survey of 2013: E 4 4 4\n", {9, 9, 9},
                 {"Number of points in geodata file: 1", "Number of points read from geodata file: 1"}},
        ReadCase{"notes_between_and_after_the_points", "E 0 0 0\nthe end of line one\nE 1 1 1 from the boat\n",
                 {1, 1, 1, 3, 3, 3},
                 {"Number of points in geodata file: 2", "Number of points read from geodata file: 2"}}),
    EngineCaseName());

// Letter V asked for the bed levels: without bed points the run fails
// (-2 without the file, -6 when it gives no point), and the beds stay.
TEST_F(GeodataCase, MissingOrEmptyFileLeavesTheBedsAndEndsTheRun) {
    Start(4, 4);
    const std::vector<double> before = Beds();
    EngineCall missing = Interpolate();
    ASSERT_TRUE(missing.ended);
    EXPECT_EQ(missing.status, -2);
    EXPECT_EQ(Beds(), before);
    EXPECT_NE(missing.log.find("Error, cannot open the geodata file; the bed levels are not interpolated\n"),
              std::string::npos)
        << missing.log;
    // The failed open is also written to the geodata log, which is then the only line it holds.
    EXPECT_EQ(ReadHere(kGeodataLogName), "Could not open file geodata\n");

    WriteHere("geodata", "no points here\n");
    EngineCall empty = Interpolate();
    ASSERT_TRUE(empty.ended);
    EXPECT_EQ(empty.status, -6);
    EXPECT_EQ(Beds(), before);
    EXPECT_NE(empty.log.find("Error reading the 'geodata' file: it holds no record (E line or S line)"),
              std::string::npos)
        << empty.log;
}

// Every line is read: damage anywhere refuses the file with its line (a
// point cut or unreadable at the end as well), a Z ends the points where
// the user wants them to end and `boogie` says what it leaves out.
TEST_F(GeodataCase, DamageIsRefusedWithItsLineAndAZEndsThePoints) {
    std::string twoHundred;
    for (int n = 1; n <= 200; ++n) {
        const std::string v = std::to_string(n);
        twoHundred += n == 3 ? "E 3 \xFF" "3 3\n" : "E " + v + " " + v + " " + v + "\n";
    }
    // A status of 0 means the read must succeed with exactly `points` points; any other status
    // means the run must end with that status. The log texts must appear in the given order.
    const struct {
        const char* row;
        std::string text;
        int status;  // 0: read
        int points;
        std::vector<std::string> log;
    } rows[] = {
        {"a byte 0xFF on line 3 of 200", twoHundred, -6, 0,
         {"Error reading the 'geodata' file at line 3: byte 5 of the line (\\xFF) is not text\n"}},
        {"an unreadable point with points after it", "E 0 0 0\nE 1 x 1\nE 2 2 2\n", -6, 0,
         {"Error reading the 'geodata' file at line 2: the E line's y (value 2) must be a number from -1000000000 to "
          "1000000000 (m); it is 'x'\n"}},
        {"an unreadable point at the end", "E 0 0 0\nE 1 x 1\n", -6, 0,
         {"Error reading the 'geodata' file at line 2: the E line's y (value 2)"}},
        {"a point without its level", "x y z\nE 1 2\n", -6, 0,
         {"Error reading the 'geodata' file at line 2: the E line holds too few values: its line ends before its z "
          "(value 3)"}},
        {"an empty file", "", -6, 0, {"Error reading the 'geodata' file: it holds no record (E line or S line)"}},
        {"a point beyond 1e9 m", "E 0 0 0\nE 1e12 0 0\n", -6, 0,
         {"Error reading the 'geodata' file at line 2: the E line's x (value 1) must be a number from -1000000000 to "
          "1000000000 (m); it is 1e12\n"}},
        {"a Z before more points", "E 0 0 0\nZ\nE 1 1 1\nE 2 2 2\n", 0, 1,
         {"Warning: 'geodata' ends at its Z on line 2: what follows it is not read\n"}},
        {"a Z at the end", "E 0 0 0\nE 1 1 1\nZ\n", 0, 2, {}},
        // Half of a damaged value is never taken for the value.
        {"a decimal comma", "E 0 0 0\nE 1 1 9,590\nE 2 2 2\n", -6, 0,
         {"Error reading the 'geodata' file at line 2: the E line's z (value 3) must be a number from -1000000 to "
          "1000000 (m); it is '9,590'\n"}},
        {"a hexadecimal level at the end", "E 0 0 0\nE 1 1 0x10\n", -6, 0,
         {"Error reading the 'geodata' file at line 2: the E line's z (value 3) must be a number from -1000000 to "
          "1000000 (m); it is '0x10'\n"}},
        {"a word glued to a level", "E 0 0 0\r\nE 1 1 3m\r\n", -6, 0,
         {"Error reading the 'geodata' file at line 2: the E line's z (value 3) must be a number from -1000000 to "
          "1000000 (m); it is '3m'\n"}},
        {"line ends of every kind", "E 0 0 0\r\nE 1 1 1\r\n\tE 2 2 2", 0, 3, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        // Without W 1 the start reads the file too: the row's file is
        // written after it.
        std::remove("geodata");
        Start(4, 4);
        WriteHere("geodata", row.text);
        const EngineCall read = CallEngine([] { return static_cast<int>(ReadGeodataFile()); });
        // The run must end exactly for the rows that are refused.
        EXPECT_EQ(read.ended, row.status != 0) << read.log;
        if (row.status != 0) {
            EXPECT_EQ(read.status, row.status);
        } else {
            EXPECT_EQ(NoGeodataPoints, row.points);
        }
        // Each expected text is searched for from just after the previous match, so the texts must
        // appear in order. A missing text leaves the position unchanged, so the later texts are
        // still checked.
        size_t at = 0;
        for (const std::string& text : row.log) {
            const size_t found = read.log.find(text, at);
            EXPECT_NE(found, std::string::npos) << "missing in order: " << text << "\n" << read.log;
            if (found != std::string::npos) at = found + text.size();
        }
        // A row without expected text, such as a Z on the last line, must produce no warning at
        // all.
        if (row.log.empty()) {
            EXPECT_EQ(read.log.find("Warning"), std::string::npos) << read.log;
        }
    }
}

TEST_F(GeodataCase, PointsThatCannotBeHeldEndTheRun) {
    Start(4, 4);
    WriteHere("geodata", "E 0 0 0\nE 1 1 1\n");
    // The limit is saved and restored right after the call, before any check, so later tests run
    // with the usual limit whatever this call does.
    const size_t limit = AllocationLimitBytes;
    AllocationLimitBytes = 1000;
    EngineCall call = Interpolate();
    AllocationLimitBytes = limit;
    EXPECT_TRUE(call.ended);
    EXPECT_EQ(call.status, -3);
    EXPECT_NE(call.log.find("Error, could not allocate memory for the 2 bed points of file geodata\n"),
              std::string::npos)
        << call.log;
}

TEST_F(GeodataCase, FourSymmetricPointsGiveTheirMean) {
    Start(4, 4);
    // Four points at (2 ± 0.5, 2 ± 0.5) lie one per quadrant of node (2, 2), all at distance √0.5.
    // Equal weights give the mean (1 + 2 + 4 + 9)/4 = 4.
    WriteHere("geodata", "E 2.5 2.5 1\nE 1.5 2.5 2\nE 1.5 1.5 4\nE 2.5 1.5 9\n");
    ASSERT_FALSE(Interpolate().ended);
    EXPECT_DOUBLE_EQ(Gridz[2][2][1], 4.0);
}

// Only blocks of ordinary cell layers get bed levels: not a block of other
// layers, a depth-averaged block or a coarse level block.
TEST_F(GeodataCase, BlocksOfOtherKindsKeepTheirBeds) {
    Start(8, 4);
    // Level 5 at four corners outside the grid, so a node of block 1 whose four quadrants are
    // filled gets exactly 5.
    WriteHere("geodata", "E 0 0 5\nE 9 0 5\nE 0 9 5\nE 9 9 5\n");
    BlockTable[1].iLast = 4;
    // Copies block 1 into block 2, moves it to rows 6..8, and applies one kind of change.
    auto second = [](void (*kind)(BlockRecord&)) {
        BlockTable[2] = BlockTable[1];
        BlockTable[2].iFirst = 6;
        BlockTable[2].iLast = 8;
        kind(BlockTable[2]);
        NoBlocks = 2;
    };
    // The unary + turns each captureless lambda into a plain function pointer. This gives the
    // three one common type for the initializer list and for the parameter of second.
    for (auto kind : {+[](BlockRecord& b) { b.field8 = 0; }, +[](BlockRecord& b) { b.depthAveraged = 1; },
                      +[](BlockRecord& b) { b.gridLevel = 1; }}) {
        second(kind);
        // Both checked rows are reset on each pass, so a value left by an earlier kind cannot
        // decide the next check.
        for (int j = 1; j <= 4; ++j) Gridz[4][j][1] = Gridz[6][j][1] = kUntouched;
        ASSERT_FALSE(Interpolate().ended);
        for (int j = 1; j <= 4; ++j) {
            EXPECT_DOUBLE_EQ(Gridz[4][j][1], 5.0) << j;  // block 1's last node row
            EXPECT_EQ(Gridz[6][j][1], kUntouched) << j;
        }
    }
}

// Points only in the square of half-width 1 around node (2, 2): the node
// takes them, the node (4, 4) finds none and gets the level 0 with the
// warnings, the other nodes hold a pair or a mean.
TEST_F(GeodataCase, RadiusLimitsThePoints) {
    Start(4, 4, "F 47 0.05 0.9\n");
    WriteHere("geodata", "E 2.5 2.5 1\nE 1.5 2.5 2\nE 1.5 1.5 4\nE 2.5 1.5 9\n");
    ASSERT_FALSE(Interpolate().ended);
    // All four points reach node (2, 2), so it gets the same mean 4 as in
    // FourSymmetricPointsGiveTheirMean.
    EXPECT_DOUBLE_EQ(Gridz[2][2][1], 4.0);
    // No point lies in the window of node (4, 4), so its level is 0.
    EXPECT_EQ(Gridz[4][4][1], 0.0);
    EXPECT_DOUBLE_EQ(Gridz[3][3][1], 1.0);  // only (2.5, 2.5), in its third quadrant
    const std::string log = ReadHere(kGeodataLogName);
    EXPECT_NE(log.find("\nWarning, null value first loop for i,j=4 4\nWarning, scewed value for i,j=4 4\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("\nWarning, using approximate value for i,j=3 3\nWarning, scewed value for i,j=3 3\n"),
              std::string::npos)
        << log;
    // Node (2, 2), with all its quadrants filled, writes no warning line.
    EXPECT_EQ(log.find("i,j=2 2"), std::string::npos) << log;
}

// The first point of the file counts like any other, and with the debug
// option a point nearer than d0 is the node's level.
TEST_F(GeodataCase, DebugOptionTakesAVeryNearPoint) {
    Start(4, 4, "F 1 D\nF 47 0.1\n");
    // The first point, (2.05, 2), lies 0.05 from node (2, 2) in its quadrant 0, and the point (3,
    // 3) lies on node (3, 3) at distance 0.
    WriteHere("geodata", "E 2.05 2 7\nE 1.5 2.5 2\nE 1.5 1.5 4\nE 2.5 1.5 9\nE 3 3 0\n");
    ASSERT_FALSE(Interpolate().ended);
    EXPECT_EQ(Gridz[2][2][1], 7.0);
    const std::string log = ReadHere(kGeodataLogName);
    EXPECT_NE(log.find("Using exact value for 2 2: 7.000000\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Using exact value for 3 3: 0.000000\n"), std::string::npos) << log;
    // Node (4, 4) finds only the point (3, 3), index 4, in its third quadrant at distance √2 =
    // 1.414214. That point takes weight 1 and gives level 0, while the empty quadrants show -1.
    EXPECT_NE(log.find("Interpolation point (     4,     4) from     -1     -1      4     -1\n"
                       "\nWarning, using approximate value for i,j=4 4\nWarning, scewed value for i,j=4 4\n"
                       "Details point (4,4) z-value: 0.000000 d: 10000000000.000000 10000000000.000000 1.414214 "
                       "10000000000.000000, w: 0.000000 0.000000 1.000000 0.000000, zg: 0.000000 0.000000 0.000000 "
                       "0.000000\n"),
              std::string::npos)
        << log;
}

// Random points around the grid and in it: every node within the points it
// used, and the same beds and log for one and for four threads.
TEST_F(GeodataCase, ThreadCountChangesNothingAndLevelsStayWithinThePoints) {
    Start(12, 9);
    std::mt19937 rng(7);
    // x runs from -1 to 14 and y from -0.8 to 11.2, covering nodes 1..12 by 1..9 with a margin
    // around them.
    std::uniform_real_distribution<double> u(-1.0, 14.0);
    std::string text;
    for (int k = 0; k < 400; ++k) {
        const double x = u(rng), y = u(rng) * 0.8;
        // std::to_string writes six decimals, so the stored levels are rounded. The bound check
        // below therefore uses GeodataZ rather than these values.
        text += "E " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(std::sin(x) * y) + "\n";
    }
    WriteHere("geodata", text);
    // The thread count is saved and restored before the assert on the second pass, so a failure
    // cannot leave one thread for later tests.
    const int threads = omp_get_max_threads();
    omp_set_num_threads(4);
    ASSERT_FALSE(Interpolate().ended);
    const std::vector<double> four = Beds();
    const std::string fourLog = ReadHere(kGeodataLogName);

    std::remove("geodata");  // the points read are kept for the second pass
    for (int i = 1; i <= ni_; ++i) {
        for (int j = 1; j <= nj_; ++j) Gridz[i][j][1] = kUntouched;
    }
    omp_set_num_threads(1);
    EngineCall again = Interpolate();
    omp_set_num_threads(threads);
    ASSERT_FALSE(again.ended) << again.log;
    EXPECT_EQ(Beds(), four);
    // The second pass appends the same lines, without reading the file again.
    const std::string bothLogs = ReadHere(kGeodataLogName);
    // Everything up to and including the "Number of points read" line is the header; the second
    // pass appends only what follows it.
    const size_t header = fourLog.find('\n', fourLog.find("Number of points read")) + 1;
    EXPECT_EQ(bothLogs, fourLog + fourLog.substr(header));

    // The same search and radius find each node's quadrant points. A level that is a weighted mean
    // with weights summing to 1 must lie between the least and the greatest of their z values.
    const QuadrantSearch search(GeodataX.data(), GeodataY.data(), NoGeodataPoints);
    for (int i = 1; i <= ni_; ++i) {
        for (int j = 1; j <= nj_; ++j) {
            const QuadrantPoints q = search.nearest(Gridx[i][j], Gridy[i][j], GeodataSearchRadius);
            double lo = 1e300, hi = -1e300;
            for (int t = 0; t < 4; ++t) {
                if (q.point[t] < 0) continue;
                lo = std::min(lo, GeodataZ[q.point[t]]);
                hi = std::max(hi, GeodataZ[q.point[t]]);
            }
            // This also requires every node to find at least one point, because with none lo stays
            // at 1e300.
            ASSERT_LE(lo, hi) << i << " " << j;
            EXPECT_GE(Gridz[i][j][1], lo - 1e-12) << i << " " << j;
            EXPECT_LE(Gridz[i][j][1], hi + 1e-12) << i << " " << j;
        }
    }
}

}  // namespace
