// The weir outline of `weir,txt` as a closed STL surface, checked with VTK.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "base/status.h"
#include "tests/output/results_case.h"

namespace {

namespace fs = std::filesystem;

// What check_stl.py found, by name.
std::map<std::string, double> CheckStl() {
    const LoadResult r = LoadWithVtk(fs::current_path().string(), {"weir.stl"}, "check_stl.py");
    std::map<std::string, double> found;
    if (r.status != 0) {
        found["status"] = r.status;
        return found;
    }
    for (const std::string& line : SplitLines(r.out)) {
        const std::vector<std::string> w = Words(line);
        if (w.size() == 2) found[w[0]] = std::stod(w[1]);
    }
    return found;
}

size_t Facets(const std::string& stl) {
    size_t n = 0;
    for (size_t at = stl.find(" facet normal "); at != std::string::npos; at = stl.find(" facet normal ", at + 1)) ++n;
    return n;
}

struct Facet {
    std::array<double, 3> normal;
    std::array<std::array<double, 3>, 3> corners;
};

std::vector<Facet> ReadFacets(const std::string& stl) {
    std::vector<Facet> facets;
    int corner = 0;
    for (const std::string& line : SplitLines(stl)) {
        const std::vector<std::string> w = Words(line);
        if (w.size() == 5 && w[0] == "facet") {
            facets.push_back({{std::stod(w[2]), std::stod(w[3]), std::stod(w[4])}, {}});
            corner = 0;
        } else if (w.size() == 4 && w[0] == "vertex" && !facets.empty() && corner < 3) {
            facets.back().corners[corner++] = {std::stod(w[1]), std::stod(w[2]), std::stod(w[3])};
        }
    }
    return facets;
}

std::array<double, 3> Minus(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

std::array<double, 3> Cross(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double Dot(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Every edge of the written surface, by its corners as written, runs once
// each way (each edge shared by exactly two facets that wind alike): the
// surface is closed. The volume it encloses is positive when the facets wind
// outward. Facets without area are counted.
struct Closure {
    size_t edgesNotPairedOnce = 0;
    size_t facetsWithoutArea = 0;
    double volume = 0.0;
};

Closure ClosureOf(const std::string& stl) {
    std::map<std::pair<std::string, std::string>, int> directed;
    Closure c;
    std::vector<std::string> corners;
    std::vector<std::array<double, 3>> points;
    for (const std::string& line : SplitLines(stl)) {
        const std::vector<std::string> w = Words(line);
        if (w.size() != 4 || w[0] != "vertex") continue;
        corners.push_back(w[1] + " " + w[2] + " " + w[3]);
        points.push_back({std::stod(w[1]), std::stod(w[2]), std::stod(w[3])});
        if (corners.size() < 3) continue;
        for (int k = 0; k < 3; ++k) ++directed[{corners[k], corners[(k + 1) % 3]}];
        const std::array<double, 3> n = Cross(Minus(points[1], points[0]), Minus(points[2], points[0]));
        if (!(Dot(n, n) > 0.0)) ++c.facetsWithoutArea;
        c.volume += Dot(points[0], Cross(points[1], points[2])) / 6.0;
        corners.clear();
        points.clear();
    }
    for (const auto& [edge, n] : directed) {
        const auto back = directed.find({edge.second, edge.first});
        if (n != 1 || back == directed.end() || back->second != 1) ++c.edgesNotPairedOnce;
    }
    return c;
}

EngineCall Export() { return CallEngine([] { return WriteWeirStl(); }); }

// A 2 m by 0.5 m rectangle, 1 m high.
const char kBox[] = "0 0 0 0 0 1\n2 0 0 2 0 1\n2 0.5 0 2 0.5 1\n0 0.5 0 0 0.5 1\n";

TEST(WeirStl, ClosedSurfaceOfTheOutline) {
    InProjectDir here;
    WriteHere("weir,txt", kBox);
    const EngineCall call = Export();
    ASSERT_FALSE(call.ended) << call.log;
    EXPECT_EQ(call.result, 0);
    const std::string stl = ReadHere("weir.stl");
    // Four sides of two facets, and two caps of two.
    EXPECT_EQ(Facets(stl), 12u);
    // The first band facet, its winding and normal turned out of the box.
    EXPECT_EQ(stl.rfind("solid weir_construction\n facet normal 0 -1 0\n  outer loop\n   vertex 0.000000 0.000000 0.000000\n"
                        "   vertex 2.000000 0.000000 0.000000\n   vertex 0.000000 0.000000 1.000000\n  endloop\n endfacet\n",
                        0),
              0u);
    EXPECT_EQ(stl.substr(stl.size() - 27), "\nendsolid weir_construction");
    std::map<std::string, double> v = CheckStl();
    if (v.count("status") && (v["status"] == 77 || v["status"] == 127)) GTEST_SKIP() << "no vtk in /usr/bin/python3";
    ASSERT_FALSE(v.count("status")) << v["status"];
    EXPECT_EQ(v["points"], 8);
    EXPECT_EQ(v["triangles"], 12);
    EXPECT_EQ(v["boundary"], 0);
    EXPECT_EQ(v["nonmanifold"], 0);
    // Euler's formula of a closed surface without holes.
    EXPECT_EQ(v["points"] - v["edges"] + v["triangles"], 2);
    EXPECT_NEAR(v["volume"], 1.0, 1e-6);
    EXPECT_NEAR(v["area"], 7.0, 1e-6);
}

// Readers take the outside from the winding (counter-clockwise seen from
// outside) and the normals: both point out of the weir whichever way round
// the outline is given and whichever ring lies above.
TEST(WeirStl, FacetsFaceOutwardForEveryOrderOfTheOutline) {
    const struct {
        const char* row;
        const char* text;
        double volume;
    } rows[] = {
        {"counter-clockwise from above", kBox, 1.0},
        {"clockwise from above", "0 0.5 0 0 0.5 1\n2 0.5 0 2 0.5 1\n2 0 0 2 0 1\n0 0 0 0 0 1\n", 1.0},
        {"upper ring first", "0 0 1 0 0 0\n2 0 1 2 0 0\n2 0.5 1 2 0.5 0\n0 0.5 1 0 0.5 0\n", 1.0},
        {"the example's sill", "10.0 0.0 9.9 10.0 0.0 10.3\n10.5 0.0 9.9 10.5 0.0 10.3\n10.5 2.0 9.9 10.5 2.0 10.3\n"
                               "10.0 2.0 9.9 10.0 2.0 10.3\n", 0.4},
        {"the example's sill, lines reversed", "10.0 2.0 9.9 10.0 2.0 10.3\n10.5 2.0 9.9 10.5 2.0 10.3\n"
                                               "10.5 0.0 9.9 10.5 0.0 10.3\n10.0 0.0 9.9 10.0 0.0 10.3\n", 0.4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        InProjectDir here;
        WriteHere("weir,txt", row.text);
        const EngineCall call = Export();
        ASSERT_FALSE(call.ended) << call.log;
        const std::vector<Facet> facets = ReadFacets(ReadHere("weir.stl"));
        ASSERT_EQ(facets.size(), 12u);
        double volume = 0.0;
        for (const Facet& f : facets) {
            const auto& [a, b, c] = f.corners;
            volume += Dot(a, Cross(b, c)) / 6.0;
            const std::array<double, 3> n = Cross(Minus(b, a), Minus(c, a));
            const double length = std::sqrt(Dot(n, n));
            ASSERT_GT(length, 0.0);
            // The written normal is the unit normal of the winding.
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(f.normal[k], n[k] / length, 1e-8);
        }
        EXPECT_NEAR(volume, row.volume, 1e-6);
    }
}

TEST(WeirStl, LineCounts) {
    // A 499-sided prism: points along one straight line would enclose nothing.
    std::string longFile;
    for (int n = 0; n < 499; ++n) {
        char line[96];
        const double a = 2.0 * std::numbers::pi * n / 499.0;
        std::snprintf(line, sizeof line, "%.9f %.9f 0 %.9f %.9f 1\n", std::cos(a), std::sin(a), std::cos(a), std::sin(a));
        longFile += line;
    }
    const struct {
        const char* row;
        std::string text;
        size_t facets;
    } rows[] = {
        // The last band facets join line 3 back to line 1; each cap is one facet.
        {"three lines", "0 0 0 0 0 1\n1 0 0 1 0 1\n0 1 0 0 1 1\n", 8},
        // Blank lines, line ends of either kind and a last line without one.
        {"blank lines and CRLF", "\n0 0 0 0 0 1\r\n\n1 0 0 1 0 1\r\n  \t\n0 1 0 0 1 1", 8},
        // The band, and caps of n - 2 facets.
        {"499 lines", longFile, 2u * 499u + 2u * 497u},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        InProjectDir here;
        WriteHere("weir,txt", row.text);
        const EngineCall call = Export();
        ASSERT_FALSE(call.ended) << call.log;
        EXPECT_EQ(Facets(ReadHere("weir.stl")), row.facets);
    }
}

// GIS tools close a ring by repeating its first point last, and a line may
// be given twice: the repeat adds no corner. A point that repeats on one ring
// only (a ring drawn to a point, a line whose two points meet) leaves out the
// facets that would have no area. The surface stays closed and outward.
TEST(WeirStl, RepeatedPointsLeaveTheSurfaceClosed) {
    std::string closed499;
    for (int n = 0; n <= 499; ++n) {
        char line[96];
        const double a = 2.0 * std::numbers::pi * (n % 499) / 499.0;
        std::snprintf(line, sizeof line, "%.9f %.9f 0 %.9f %.9f 1\n", std::cos(a), std::sin(a), std::cos(a), std::sin(a));
        closed499 += line;
    }
    const struct {
        const char* row;
        std::string text;
        size_t facets;
        double volume;
    } rows[] = {
        {"last line repeats the first", std::string(kBox) + "0 0 0 0 0 1\n", 12, 1.0},
        {"a line given twice", "0 0 0 0 0 1\n2 0 0 2 0 1\n2 0 0 2 0 1\n2 0.5 0 2 0.5 1\n0 0.5 0 0 0.5 1\n", 12, 1.0},
        {"both, and blank lines between", "0 0 0 0 0 1\n0 0 0 0 0 1\n\n2 0 0 2 0 1\n2 0.5 0 2 0.5 1\n0 0.5 0 0 0.5 1\n"
                                          "\n0 0 0 0 0 1\n0 0 0 0 0 1\n", 12, 1.0},
        // A pyramid: the lower ring drawn to one point under the box's top.
        {"a ring drawn to a point", "1 0.25 0 0 0 1\n1 0.25 0 2 0 1\n1 0.25 0 2 0.5 1\n1 0.25 0 0 0.5 1\n", 6,
         1.0 / 3.0},
        // The upper ring a triangle: its second point repeats its first.
        {"a point repeated on one ring", "0 0 0 0 0 1\n2 0 0 0 0 1\n2 0.5 0 2 0.5 1\n0 0.5 0 0 0.5 1\n", 10, 0.0},
        {"499 lines and the closing repeat", closed499, 2u * 499u + 2u * 497u, 0.0},
        // A crest drawn to a ridge along the sill: a ring that lies on a
        // line, gone along and back, needs no cap.
        {"a ridge", "0 0 0 0 0.25 1\n1 0 0 1 0.25 1\n2 0 0 2 0.25 1\n2 0.5 0 2 0.25 1\n1 0.5 0 1 0.25 1\n"
                    "0 0.5 0 0 0.25 1\n", 14, 0.5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        InProjectDir here;
        WriteHere("weir,txt", row.text);
        const EngineCall call = Export();
        ASSERT_FALSE(call.ended) << call.log;
        const std::string stl = ReadHere("weir.stl");
        EXPECT_EQ(Facets(stl), row.facets);
        const Closure c = ClosureOf(stl);
        EXPECT_EQ(c.edgesNotPairedOnce, 0u);
        EXPECT_EQ(c.facetsWithoutArea, 0u);
        EXPECT_GT(c.volume, 0.0);
        if (row.volume > 0.0) {
            EXPECT_NEAR(c.volume, row.volume, 1e-6);
        }
    }
}

// Outlines that are not convex (a sill along a bank, a U round a pier, a
// chevron, a labyrinth): each cap covers the outline once, every facet of
// the lower cap faces down and every one of the upper faces up, and the
// surface is closed and encloses the prism, in either order of the lines.
TEST(WeirStl, CapsOfOutlinesThatAreNotConvexWindOutward) {
    using Plan = std::vector<std::array<double, 2>>;
    const struct {
        const char* row;
        Plan plan;
    } rows[] = {
        {"L", {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}}},
        {"U", {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}},
        {"chevron", {{0, 0}, {2, 1}, {4, 0}, {4, 1}, {2, 2}, {0, 1}}},
        {"labyrinth", {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 2}, {4, 2}, {4, 3}, {1, 3}, {1, 4}, {4, 4}, {4, 5}, {0, 5}}},
        {"labyrinth at UTM coordinates",
         {{512000, 6543000}, {512004, 6543000}, {512004, 6543001}, {512001, 6543001}, {512001, 6543002},
          {512004, 6543002}, {512004, 6543003}, {512001, 6543003}, {512001, 6543004}, {512004, 6543004},
          {512004, 6543005}, {512000, 6543005}}},
        {"a corner on an edge", {{0, 0}, {2, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}, {0, 2}}},
    };
    for (const auto& row : rows) {
        // The plan's area by the shoelace formula, from its first corner.
        double area = 0.0;
        for (size_t k = 0; k < row.plan.size(); ++k) {
            const auto& a = row.plan[k];
            const auto& b = row.plan[(k + 1) % row.plan.size()];
            area += 0.5 * ((a[0] - row.plan[0][0]) * (b[1] - row.plan[0][1]) -
                           (b[0] - row.plan[0][0]) * (a[1] - row.plan[0][1]));
        }
        for (const bool reversed : {false, true}) {
            SCOPED_TRACE(std::string(row.row) + (reversed ? ", lines reversed" : ""));
            Plan plan = row.plan;
            if (reversed) std::reverse(plan.begin(), plan.end());
            std::string text;
            for (const auto& [x, y] : plan) {
                char line[160];
                std::snprintf(line, sizeof line, "%.3f %.3f 9 %.3f %.3f 10\n", x, y, x, y);
                text += line;
            }
            InProjectDir here;
            WriteHere("weir,txt", text);
            const EngineCall call = Export();
            ASSERT_FALSE(call.ended) << call.log;
            const std::string stl = ReadHere("weir.stl");
            const Closure c = ClosureOf(stl);
            EXPECT_EQ(c.edgesNotPairedOnce, 0u);
            EXPECT_EQ(c.facetsWithoutArea, 0u);
            // Band and caps: n sides of two facets, caps of n - 2.
            EXPECT_EQ(Facets(stl), 4 * plan.size() - 4);
            double down = 0.0, up = 0.0;
            for (const Facet& f : ReadFacets(stl)) {
                const auto& [a, b, cc] = f.corners;
                const std::array<double, 3> n = Cross(Minus(b, a), Minus(cc, a));
                if (a[2] == 9 && b[2] == 9 && cc[2] == 9) down += n[2] < 0 ? -0.5 * n[2] : 1e9;
                if (a[2] == 10 && b[2] == 10 && cc[2] == 10) up += n[2] > 0 ? 0.5 * n[2] : 1e9;
            }
            EXPECT_NEAR(down, std::fabs(area), 1e-6);
            EXPECT_NEAR(up, std::fabs(area), 1e-6);
        }
        // The volume the facets enclose, where its sum about the origin keeps its digits.
        if (row.plan[0][0] == 0.0) {
            InProjectDir here;
            std::string text;
            for (const auto& [x, y] : row.plan) text += std::to_string(x) + " " + std::to_string(y) + " 9 " +
                                                          std::to_string(x) + " " + std::to_string(y) + " 10\n";
            WriteHere("weir,txt", text);
            ASSERT_FALSE(Export().ended);
            EXPECT_NEAR(ClosureOf(ReadHere("weir.stl")).volume, std::fabs(area), 1e-6);
        }
    }
}

// What cannot be read as an outline is refused with its line, and no surface
// is written: a ring closed early, an empty solid or a ring that is no
// outline (its cap folded over itself) would pass for the weir.
TEST(WeirStl, DamagedOutlineIsRefused) {
    std::string tooLong;
    for (int n = 0; n < 500; ++n) tooLong += std::to_string(n) + " 0 0 " + std::to_string(n) + " 1 1\n";
    const struct {
        const char* row;
        std::string text;
        std::string says;
    } rows[] = {
        {"empty", "", ": it holds no outline"},
        {"only blank lines", "\n \n\t\n", ": it holds no outline"},
        {"a word", "0 0 0 0 0 1\n1 0 0 1 0 1\n0 1 0 end 1 1\n5 5 5 5 5 5\n", " at line 3: 'end' is not a finite number"},
        {"decimal commas", "0 0 0 0 0 1\n1,5 0 0 1,5 0 1\n", " at line 2: '1,5' is not a finite number"},
        {"nan", "0 0 0 0 0 1\n1 0 nan 1 0 1\n", " at line 2: 'nan' is not a finite number"},
        {"hex", "0 0 0 0 0 0x1\n", " at line 1: '0x1' is not a finite number"},
        {"a byte 0xFF", "0 0 0 0 0 1\n1 0 0 1 0 \xff\n", " at line 2: '\\xFF' is not a finite number"},
        {"five numbers", "0 0 0 0 0 1\n1 0 0 1 0\n", " at line 2: a line of the outline holds six numbers"},
        {"seven numbers", "0 0 0 0 0 1 7\n", " at line 1: a line of the outline holds six numbers"},
        {"500 lines", tooLong, " at line 500: an outline has at most 499 lines"},
        {"a line of 5000 bytes", std::string(5000, ' ') + "0 0 0 0 0 1\n", " at line 1: the line is longer than 4096"},
        {"too large to average", "1e308 0 0 0 0 1\n1.5e308 0 0 0 0 1\n", ": its coordinates are too large to be averaged"},
        // A ring that is no outline would give a cap folded over itself.
        {"closed and then retraced", std::string(kBox) + "0 0 0 0 0 1\n2 0 0 2 0 1\n",
         " at line 5: the ring of its first points (x1 y1 z1) comes back to its point of line 1 and goes on"},
        {"the upper ring retraced", "0 0 0 0 0 1\n2 0 0 2 0 1\n2 0.5 0 2 0.5 1\n0 0.5 0 0 0 1\n1 0.25 0 2 0 1\n",
         " at line 4: the ring of its second points (x2 y2 z2) comes back to its point of line 1 and goes on"},
        {"a bow tie", "0 0 0 0 0 1\n3 0 0 3 0 1\n0 1 0 0 1 1\n1 1 0 1 1 1\n",
         " at line 4: the ring of its first points (x1 y1 z1) crosses itself: its edge from line 2 to line 3 meets "
         "its edge from line 4 to line 1"},
        {"turning back along its edge", "0 0 0 0 0 1\n2 0 0 2 0 1\n1 0 0 1 0 1\n1 1 0 1 1 1\n",
         " at line 2: the ring of its first points (x1 y1 z1) turns back on itself at this line"},
        {"a corner on another edge", "0 0 0 0 0 1\n4 0 0 4 0 1\n4 2 0 4 2 1\n2 0 0 2 0 1\n0 2 0 0 2 1\n",
         " at line 3: the ring of its first points (x1 y1 z1) crosses itself: its edge from line 1 to line 2 meets "
         "its edge from line 3 to line 4"},
        // Three points in a line, gone round once: the edge from the last
        // back to the first has no facet on its other side.
        {"a ring on a line gone round once", "0 0 0 0 0.5 1\n2 0 0 1 0.5 1\n2 1 0 2 0.5 1\n0 1 0 0 0.5 1\n",
         ": its rings give no closed surface"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        InProjectDir here;
        WriteHere("weir,txt", row.text);
        const EngineCall call = Export();
        EXPECT_TRUE(call.ended);
        EXPECT_EQ(call.status, -6);
        EXPECT_NE(call.log.find("Error reading the 'weir,txt' file" + row.says), std::string::npos) << call.log;
        EXPECT_FALSE(fs::exists("weir.stl"));
    }
}

// An outline whose surface encloses nothing would be written as facets
// without area or normal (0 0 0), or facing both ways: refused, naming the
// file, and nothing is written.
TEST(WeirStl, OutlineWithoutVolumeIsRefused) {
    const char kNoVolume[] = ": it encloses no volume";
    const struct {
        const char* row;
        std::string text;
        const char* says;
    } rows[] = {
        {"one line", "0 0 0 0 0 1\n", kNoVolume},
        {"identical lines", "0 0 0 0 0 1\n0 0 0 0 0 1\n0 0 0 0 0 1\n", kNoVolume},
        {"one point repeated", "3 4 5 3 4 5\n3 4 5 3 4 5\n3 4 5 3 4 5\n3 4 5 3 4 5\n", kNoVolume},
        {"two lines", "0 0 0 0 0 1\n2 0 0 2 0 1\n", kNoVolume},
        {"both rings in one plane", "0 0 0 0 0 0\n2 0 0 2 0 0\n2 0.5 0 2 0.5 0\n0 0.5 0 0 0.5 0\n", kNoVolume},
        {"far from the origin, no height", "500000 6000000 9 500000 6000000 9\n500002 6000000 9 500002 6000000 9\n"
                                           "500002 6000000.5 9 500002 6000000.5 9\n", kNoVolume},
        {"coordinates of 1e308", "1e308 0 0 1e308 0 1\n-1e308 0 0 -1e308 0 1\n0 1e308 0 0 1e308 1\n",
         ": its coordinates are too large for the volume it encloses to be computed"},
        {"one line at 1e308", "1e308 1e308 1e308 1e308 1e308 1e308\n", kNoVolume},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        InProjectDir here;
        WriteHere("weir,txt", row.text);
        const EngineCall call = Export();
        EXPECT_TRUE(call.ended);
        EXPECT_EQ(call.status, -6);
        EXPECT_NE(call.log.find(std::string("Error reading the 'weir,txt' file") + row.says), std::string::npos)
            << call.log;
        EXPECT_EQ(std::string(StatusText), " Error reading weir,txt file ");
        EXPECT_FALSE(fs::exists("weir.stl"));
    }
    // A thin sill far from the origin still encloses its volume.
    InProjectDir here;
    WriteHere("weir,txt", "500000 6000000 9 500000 6000000 9.01\n500002 6000000 9 500002 6000000 9.01\n"
                          "500002 6000000.01 9 500002 6000000.01 9.01\n500000 6000000.01 9 500000 6000000.01 9.01\n");
    const EngineCall call = Export();
    ASSERT_FALSE(call.ended) << call.log;
    EXPECT_EQ(Facets(ReadHere("weir.stl")), 12u);
}

TEST(WeirStl, MissingOutlineOrUnwritableSurface) {
    {
        InProjectDir here;
        const EngineCall call = Export();
        ASSERT_FALSE(call.ended);
        EXPECT_EQ(call.result, 1);
        EXPECT_FALSE(fs::exists("weir.stl"));
    }
    {
        InProjectDir here;
        WriteHere("weir,txt", kBox);
        fs::create_directory("weir.stl");
        const EngineCall call = Export();
        EXPECT_TRUE(call.ended);
        EXPECT_EQ(call.status, -3);
        EXPECT_EQ(std::string(StatusText), "cannot open file 'weir.stl' ");
        EXPECT_TRUE(fs::is_empty("weir.stl"));
    }
}

}  // namespace
