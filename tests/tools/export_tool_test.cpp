// The command-line entry of the exports, `rivax-export openfoam|stl DIR`, run
// as a user would on a copy of the example project.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "output/output_services.h"
#include "tests/support/project_dir.h"
#include "tools/channel_project.h"

namespace {

namespace fs = std::filesystem;

constexpr char kFoamEnv[] = "/usr/share/openfoam/etc/bashrc";

// The tool with these arguments, from another directory than the project's.
ShellRun Export(const std::string& args) {
    return RunShell("cd / && " + SanitizerEnvironment() + "'" RIVAX_EXPORT_BINARY "' " + args);
}

void CopyExample(const ProjectDir& dir) {
    fs::copy(RIVAX_EXAMPLES "/channel", dir.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// Every edge of the STL's triangles, by its two vertex lines, with the number
// of triangles that share it.
std::map<std::pair<std::string, std::string>, int> EdgeUses(const std::string& stl, int* triangles) {
    std::map<std::pair<std::string, std::string>, int> edges;
    std::istringstream in(stl);
    std::vector<std::string> corners;
    *triangles = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("   vertex ", 0) == 0) corners.push_back(line.substr(10));
        if (line != "  endloop") continue;
        if (corners.size() == 3) {
            ++*triangles;
            for (int k = 0; k < 3; ++k) {
                std::string a = corners[k], b = corners[(k + 1) % 3];
                if (b < a) std::swap(a, b);
                ++edges[{a, b}];
            }
        }
        corners.clear();
    }
    return edges;
}

TEST(ExportTool, OpenFoamCaseOfTheExampleMeshes) {
    ProjectDir dir;
    CopyExample(dir);
    const ShellRun run = Export("openfoam '" + dir.path() + "'");
    ASSERT_EQ(run.status, 0) << run.out;
    // Its own line alone: the engine's progress texts (the example has no
    // `bedrough`: "have not used bedrough file ") are no news of the export.
    EXPECT_EQ(run.out, "rivax-export: 3200 cells of '" + dir.path() + "' written as the OpenFOAM case '" + dir.path() +
                           "/openfoam'\n");
    for (const char* f : {"system/blockMeshDict", "system/controlDict", "system/fvSchemes", "system/fvSolution",
                          "0/alpha1", "0/alpha.water",
                          "0/U", "0/k", "0/epsilon", "0/nut", "0/p_rgh", "levels"}) {
        EXPECT_TRUE(dir.exists(std::string("openfoam/") + f)) << f;
    }
    // The project itself is left as it was: no case file among its inputs.
    for (const char* f : {"alpha1", "U", "blockMeshDict"}) EXPECT_FALSE(dir.exists(f)) << f;
    if (!fs::exists(kFoamEnv)) GTEST_SKIP() << "OpenFOAM is not installed (" << kFoamEnv << "): the case is not meshed";
    const ShellRun mesh = RunShell("cd '" + dir.file("openfoam") + "' && bash -c '. " + kFoamEnv +
                                " >/dev/null 2>&1; blockMesh && checkMesh'");
    EXPECT_EQ(mesh.status, 0) << mesh.out;
    EXPECT_NE(mesh.out.find("Mesh OK."), std::string::npos) << mesh.out;
    EXPECT_NE(mesh.out.find("    cells:            3200\n"), std::string::npos) << mesh.out;
}

// The export as a user runs it: the user's `constant/` and `system/` set-up
// put into the case first (the export keeps them), then the mesh, its check
// and ten steps of the two-phase solver. With both ends' velocities fixed the
// solver stops at once unless the inflow and the outflow agree to a part in
// 1e8, and unless the ends are the inlet and outlet patches.
struct FoamRunCase {
    const char* row;
    const char* example;
    std::string control;  // data sets added to the example's
};

void PrintTo(const FoamRunCase& c, std::ostream* os) { *os << c.row; }

class InterFoamRuns : public ::testing::TestWithParam<FoamRunCase> {};

TEST_P(InterFoamRuns, TenStepsWithTheUsersSetUp) {
    if (!fs::exists(kFoamEnv)) GTEST_SKIP() << "OpenFOAM is not installed (" << kFoamEnv << "): the case is not run";
    const FoamRunCase& c = GetParam();
    ProjectDir dir;
    fs::copy(std::string(RIVAX_EXAMPLES "/") + c.example, dir.path(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    dir.write("control", dir.read("control") + c.control);
    fs::copy(RIVAX_FIXTURES "/interfoam_setup", dir.file("openfoam"), fs::copy_options::recursive);
    const ShellRun run = Export("openfoam '" + dir.path() + "'");
    ASSERT_EQ(run.status, 0) << run.out;
    const ShellRun foam = RunShell("cd '" + dir.file("openfoam") + "' && bash -c '. " + kFoamEnv +
                                   " >/dev/null 2>&1; blockMesh >/dev/null && checkMesh >checkMesh.log && interFoam'");
    ASSERT_EQ(foam.status, 0) << foam.out;
    EXPECT_NE(dir.read("openfoam/checkMesh.log").find("Mesh OK."), std::string::npos) << dir.read("openfoam/checkMesh.log");
    int steps = 0;
    for (size_t at = foam.out.find("\nTime = "); at != std::string::npos; at = foam.out.find("\nTime = ", at + 1)) ++steps;
    EXPECT_EQ(steps, 10) << foam.out;
    EXPECT_NE(foam.out.find("\nEnd\n"), std::string::npos) << foam.out;
    EXPECT_EQ(foam.out.find("nan"), std::string::npos) << foam.out;
    for (const char* f : {"alpha.water", "U", "p_rgh", "k", "epsilon"}) {
        EXPECT_TRUE(dir.exists(std::string("openfoam/0.01/") + f)) << f;
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, InterFoamRuns,
                         ::testing::Values(FoamRunCase{"channel", "channel", ""},
                                           FoamRunCase{"channel, frictionless sides", "channel", "F 70 1\n"},
                                           FoamRunCase{"river", "river", ""},
                                           FoamRunCase{"river, patches from the groups", "river", "F 298 2 1e20 1e20\n"}),
                         [](const ::testing::TestParamInfo<FoamRunCase>& row) {
                             std::string name;
                             for (const char* p = row.param.row; *p; ++p) {
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             }
                             return name;
                         });

// The written case as the mesher reads it: the hex blocks and, per patch,
// its type and faces, each face by its sorted points.
using FacePoints = std::array<int, 4>;

struct WrittenPatch {
    std::string type;
    std::vector<FacePoints> faces;    // sorted points
    std::vector<FacePoints> written;  // in the order written
};

struct WrittenMesh {
    std::vector<std::array<int, 8>> blocks;
    std::map<std::string, WrittenPatch> patches;
};

FacePoints Sorted(FacePoints f) {
    std::sort(f.begin(), f.end());
    return f;
}

WrittenMesh ReadBlockMeshDict(const std::string& text) {
    WrittenMesh mesh;
    std::istringstream in(text);
    bool inPatches = false;
    std::string patch;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "hex") {
            std::array<int, 8> b{};
            char open = 0;
            words >> open;
            for (int& p : b) words >> p;
            mesh.blocks.push_back(b);
        } else if (first == "patches") {
            inPatches = true;
        } else if (first == "mergePatchPairs") {
            inPatches = false;
        } else if (inPatches && line.rfind("          (", 0) == 0) {
            FacePoints f{};
            char open = 0;
            words.str(line);
            words.clear();
            words >> open;
            for (int& p : f) words >> p;
            mesh.patches[patch].faces.push_back(Sorted(f));
            mesh.patches[patch].written.push_back(f);
        } else if (inPatches && line.rfind("        ", 0) == 0 && first != "(" && first != ")") {
            words >> patch;
            mesh.patches[patch].type = first;
        }
    }
    return mesh;
}

// The faces that one block alone has: those the mesher makes boundary faces
// and must find in a patch.
std::set<FacePoints> BoundaryFaces(const WrittenMesh& mesh) {
    static const int kSides[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {3, 2, 6, 7}, {0, 3, 7, 4}, {1, 2, 6, 5}};
    std::map<FacePoints, int> uses;
    for (const auto& b : mesh.blocks) {
        for (const auto& side : kSides) ++uses[Sorted({b[side[0]], b[side[1]], b[side[2]], b[side[3]]})];
    }
    std::set<FacePoints> boundary;
    for (const auto& [face, n] : uses) {
        // A side collapsed to a line or a point is no face.
        const bool collapsed = std::set<int>(face.begin(), face.end()).size() < 3;
        if (n == 1 && !collapsed) boundary.insert(face);
    }
    return boundary;
}

// The sides of every block in the order that turns their normal out of the
// block, by their sorted points: the mesher wants a boundary face so.
std::multimap<FacePoints, FacePoints> OutwardSides(const WrittenMesh& mesh) {
    static const int kOutward[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 4, 7, 3}, {1, 2, 6, 5}};
    std::multimap<FacePoints, FacePoints> sides;
    for (const auto& b : mesh.blocks) {
        for (const auto& side : kOutward) {
            const FacePoints f = {b[side[0]], b[side[1]], b[side[2]], b[side[3]]};
            sides.emplace(Sorted(f), f);
        }
    }
    return sides;
}

// True when `f` is `side` started at another of its points.
bool SameTurn(const FacePoints& f, const FacePoints& side) {
    for (int shift = 0; shift < 4; ++shift) {
        bool same = true;
        for (int k = 0; k < 4; ++k) same = same && f[k] == side[(k + shift) % 4];
        if (same) return true;
    }
    return false;
}

struct PatchCase {
    const char* row;
    std::string control;                 // data sets added to the example's
    std::map<std::string, int> patches;  // name: faces
    const char* example = "channel";
    size_t cells = 3200;
};

void PrintTo(const PatchCase& c, std::ostream* os) { *os << c.row; }

class ExportPatches : public ::testing::TestWithParam<PatchCase> {};

// Every boundary face of the grid lies in exactly one written patch, so
// that none is left to an empty default patch; sides without a wall law lie
// in a symmetry patch, and every field has an entry for every patch.
TEST_P(ExportPatches, EveryBoundaryFaceInOnePatch) {
    const PatchCase& c = GetParam();
    ProjectDir dir;
    fs::copy(std::string(RIVAX_EXAMPLES "/") + c.example, dir.path(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    dir.write("control", dir.read("control") + c.control);
    const ShellRun run = Export("openfoam '" + dir.path() + "'");
    ASSERT_EQ(run.status, 0) << run.out;
    const WrittenMesh mesh = ReadBlockMeshDict(dir.read("openfoam/system/blockMeshDict"));
    ASSERT_EQ(mesh.blocks.size(), c.cells);
    const std::set<FacePoints> boundary = BoundaryFaces(mesh);
    std::map<FacePoints, int> listed;
    std::map<std::string, int> counts;
    for (const auto& [name, patch] : mesh.patches) {
        counts[name] = static_cast<int>(patch.faces.size());
        for (const FacePoints& f : patch.faces) ++listed[f];
    }
    EXPECT_EQ(counts, c.patches);
    int unlisted = 0, twice = 0, inner = 0;
    for (const FacePoints& f : boundary) unlisted += listed.count(f) == 0;
    for (const auto& [face, n] : listed) {
        twice += n > 1;
        inner += boundary.count(face) == 0;
    }
    EXPECT_EQ(unlisted, 0);
    EXPECT_EQ(twice, 0);
    EXPECT_EQ(inner, 0);
    const std::multimap<FacePoints, FacePoints> outward = OutwardSides(mesh);
    for (const auto& [name, patch] : mesh.patches) {
        int inward = 0;
        for (const FacePoints& f : patch.written) {
            const auto [from, to] = outward.equal_range(Sorted(f));
            inward += std::none_of(from, to, [&f](const auto& side) { return SameTurn(f, side.second); });
        }
        EXPECT_EQ(inward, 0) << name << ": faces whose normal points into the grid";
    }
    if (mesh.patches.count("freeSides")) {
        EXPECT_EQ(mesh.patches.at("freeSides").type, "symmetry");
    }
    for (const char* field : {"alpha1", "alpha.water", "U", "k", "epsilon", "nut", "p_rgh"}) {
        const std::string text = dir.read(std::string("openfoam/0/") + field);
        for (const auto& [name, patch] : mesh.patches) {
            EXPECT_NE(text.find("\n    " + name + "\n    {\n"), std::string::npos) << field << " has no " << name;
        }
        if (mesh.patches.count("freeSides")) {
            EXPECT_NE(text.find("    freeSides\n    {\n        type            symmetry;\n"), std::string::npos) << field;
        }
    }
}

// The example: 40 x 8 columns of 10 layers; 320 tops and bottoms, 80 faces
// on each end, 800 on the two sides.
const std::map<std::string, int> kWallSides = {
    {"freeSurface", 320}, {"inlet", 80}, {"outlet1", 80}, {"fixedBedSides", 1120}};
const std::map<std::string, int> kFreeSides = {
    {"freeSurface", 320}, {"inlet", 80}, {"outlet1", 80}, {"fixedBedSides", 320}, {"freeSides", 800}};

// The river: 60 x 16 columns of 5 or 6 layers, 90 faces on each end; the
// faces of no area at the banks, which have no wall law, frictionless.
const std::map<std::string, int> kRiver = {
    {"freeSurface", 960}, {"inlet", 90}, {"outlet1", 90}, {"fixedBedSides", 1508}, {"freeSides", 34}};

INSTANTIATE_TEST_SUITE_P(
    Example, ExportPatches,
    ::testing::Values(PatchCase{"side walls with a wall law", "", kWallSides},
                      PatchCase{"frictionless side walls", "F 70 1\n", kFreeSides},
                      PatchCase{"frictionless sides, lateral patch", "F 70 1\nF 298 1 1e20 1e20\n", kFreeSides},
                      PatchCase{"frictionless sides, patches from the groups", "F 70 1\nF 298 2 1e20 1e20\n", kFreeSides},
                      PatchCase{"no wall law but at the bed and lid", "F 70 5\n", kFreeSides},
                      // The river's grid is generated anew by letter Y: the whole
                      // upstream end is inlet and the whole downstream end outlet,
                      // from the block's end columns as from the discharge groups.
                      PatchCase{"river", "", kRiver, "river", 5399},
                      PatchCase{"river, patches from the groups", "F 298 2 1e20 1e20\n", kRiver, "river", 5399},
                      // The depth-averaged block of F 68 covers the channel's water a
                      // second time: the case holds the 3D cells once, whether the
                      // block is added to a grid read (channel) or generated (river).
                      PatchCase{"depth-averaged block of F 68 1", "F 68 1\n", kWallSides},
                      PatchCase{"depth-averaged block of F 68 3", "F 68 3\n", kWallSides},
                      PatchCase{"river, depth-averaged block of F 68 3", "F 68 3\n", kRiver, "river", 5399}));

// A grid with the depth-averaged block of F 68 is written as the same case
// as without it: the 3D cells once, their points and nothing else, so the
// mesh holds one region of the channel's volume (40 m x 2 m x 0.3 m less
// the cells of no depth). OpenFOAM's checkMesh confirms it where installed.
TEST(ExportTool, DepthAveragedBlockIsNotWrittenOverTheGrid) {
    ProjectDir plain, block;
    CopyExample(plain);
    CopyExample(block);
    block.write("control", block.read("control") + "F 68 1\n");
    const ShellRun plainRun = Export("openfoam '" + plain.path() + "'");
    ASSERT_EQ(plainRun.status, 0) << plainRun.out;
    const ShellRun run = Export("openfoam '" + block.path() + "'");
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("rivax-export: 3200 cells of"), std::string::npos) << run.out;
    for (const char* f : {"system/blockMeshDict", "0/alpha1", "0/alpha.water", "0/U", "levels"}) {
        EXPECT_EQ(block.read(std::string("openfoam/") + f), plain.read(std::string("openfoam/") + f)) << f;
    }
    // Every vertex written is a corner of a written cell.
    const std::string dict = block.read("openfoam/system/blockMeshDict");
    const WrittenMesh mesh = ReadBlockMeshDict(dict);
    std::set<int> used;
    for (const auto& b : mesh.blocks) used.insert(b.begin(), b.end());
    const size_t from = dict.find("\nvertices"), to = dict.find("\nblocks", from);
    ASSERT_NE(from, std::string::npos);
    const std::string vertices = dict.substr(from, to - from);
    const size_t written = static_cast<size_t>(std::count(vertices.begin(), vertices.end(), '\n')) - 4;
    EXPECT_EQ(used.size(), written);
    EXPECT_EQ(*used.rbegin(), static_cast<int>(written) - 1);
    if (!fs::exists(kFoamEnv)) GTEST_SKIP() << "OpenFOAM is not installed (" << kFoamEnv << "): the case is not meshed";
    const ShellRun check = RunShell("cd '" + block.file("openfoam") + "' && bash -c '. " + kFoamEnv +
                                    " >/dev/null 2>&1; blockMesh && checkMesh'");
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_NE(check.out.find("Mesh OK."), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("    cells:            3200\n"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("Number of regions: 1 (OK)."), std::string::npos) << check.out;
}

// The shallow-water block of F 311 1 on a grid the engine generates takes
// the place of each column's bottom cell: no 3D grid to write, and the
// export says so and writes nothing.
TEST(ExportTool, ShallowWaterBlockInPlaceOfTheColumnsIsRefused) {
    ProjectDir dir;
    ChannelSpec spec;
    spec.discharge = 0.5;
    spec.letters = "U";
    spec.extraControl = "F 311 1\n";
    ASSERT_TRUE(WriteChannelProject(dir.path(), spec));
    const ShellRun run = Export("openfoam '" + dir.path() + "'");
    EXPECT_EQ(run.status, 186) << run.out;
    EXPECT_NE(run.out.find("Error for F 311 in control"), std::string::npos) << run.out;
    EXPECT_NE(dir.read("boogie").find("Error for F 311 in control: the grid's columns start on its shallow-water block"),
              std::string::npos)
        << dir.read("boogie");
    EXPECT_FALSE(dir.exists("openfoam/system/blockMeshDict"));
    EXPECT_FALSE(dir.exists("openfoam/0/alpha1"));
    // With F 68 1 the block is theirs, appended behind the 3D cells, which are written.
    spec.extraControl = "F 311 1\nF 68 1\n";
    ASSERT_TRUE(WriteChannelProject(dir.path(), spec));
    const ShellRun written = Export("openfoam '" + dir.path() + "'");
    ASSERT_EQ(written.status, 0) << written.out;
    // 8 x 3 columns of 3 layers.
    EXPECT_EQ(ReadBlockMeshDict(dir.read("openfoam/system/blockMeshDict")).blocks.size(), 72u);
}

// A case directory the user has set up keeps the run settings written there.
TEST(ExportTool, OwnCaseSettingsAreKept) {
    ProjectDir dir;
    CopyExample(dir);
    fs::create_directories(dir.file("openfoam/system"));
    dir.write("openfoam/system/controlDict", "mine\n");
    const ShellRun run = Export("openfoam '" + dir.path() + "'");
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(dir.read("openfoam/system/controlDict"), "mine\n");
    EXPECT_TRUE(dir.exists("openfoam/system/blockMeshDict"));
    // The files the export checks before it writes are the files it writes.
    size_t files = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir.file("openfoam"))) files += e.is_regular_file();
    EXPECT_EQ(files, OpenFoamCaseFiles().size() + 3);
    for (const std::string& name : OpenFoamCaseFiles()) EXPECT_TRUE(dir.exists("openfoam/" + name)) << name;
}

TEST(ExportTool, StlOfTheExampleWeirIsClosed) {
    ProjectDir dir;
    CopyExample(dir);
    const ShellRun run = Export("stl '" + dir.path() + "'");
    ASSERT_EQ(run.status, 0) << run.out;
    int triangles = 0;
    const auto edges = EdgeUses(dir.read("weir.stl"), &triangles);
    // Four sides of two triangles and two caps of two.
    EXPECT_EQ(triangles, 12);
    ASSERT_FALSE(edges.empty());
    for (const auto& [edge, uses] : edges) {
        EXPECT_EQ(uses, 2) << "edge " << edge.first << " - " << edge.second;
    }
}

// A grid the engine builds, as a project whose F 2 letters make it: a
// channel (read with its cells, or generated from its nodes), a fixture, or
// a channel whose flow the engine computed first, so that the lid is a
// surface the flow shaped.
struct GridKindCase {
    const char* row;
    const char* project = nullptr;  // a fixture or an example; else the channel
    ChannelSpec channel = {};
    std::string letters = "U";      // the grid letters: U, UY to generate anew, UVY with a survey
    bool bank = false;              // a bank across the channel that rises out of the water
    bool flowFirst = false;         // F 2 UWH first: the grid with the surface the flow computed
};

// `control` with the F 2 letters given, and `more` after it.
std::string WithLetters(const std::string& control, const std::string& letters, const std::string& more = "") {
    std::istringstream in(control);
    std::string out;
    for (std::string line; std::getline(in, line);) out += (line.rfind("F 2 ", 0) == 0 ? "F 2 " + letters : line) + "\n";
    return out + more;
}

// 4 by 3 columns of 3 cells and a discharge.
ChannelSpec SmallChannel(int version, const std::string& extra = "") {
    return {.columnsAlong = 4, .columnsAcross = 3, .length = 4.0, .width = 1.5, .version = version,
            .discharge = 0.25, .extraControl = "F 65 2000 4000 2000 100 100\n" + extra};
}

// Node lines of the 4 by 3 channel whose last line across lies 0.2 m above
// the 1 m water level and the one before it 0.1 m under.
std::string BankNodes() {
    std::string text;
    for (int i = 1; i <= 5; ++i) {
        for (int j = 1; j <= 4; ++j) {
            const double bed = j == 4 ? 1.2 : j == 3 ? 0.9 : 0.3 * (j - 1);
            text += std::to_string(i) + " " + std::to_string(j) + " " + std::to_string(i - 1.0) + " " +
                    std::to_string(0.5 * (j - 1)) + " " + std::to_string(bed) + " 1.0\n";
        }
    }
    return text;
}

void MakeGridProject(const GridKindCase& c, const ProjectDir& dir) {
    if (c.project != nullptr) {
        fs::copy(c.project, dir.path(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    } else {
        ChannelSpec spec = c.channel;
        spec.letters = c.flowFirst ? "UWH" : c.letters;
        ASSERT_TRUE(WriteChannelProject(dir.path(), spec));
        if (c.bank) dir.write("koordina", BankNodes());
    }
    if (c.flowFirst) {
        // Whether it converges or not, H writes the grid it reached.
        const EngineRun flow = dir.run();
        ASSERT_TRUE(flow.status == 1 || flow.status == -76) << JoinLines(flow.boogie);
        ASSERT_EQ(dir.read("unstruc").substr(0, 2), "3 ");
    }
    dir.write("control", WithLetters(dir.read("control"), c.letters));
}

// The number of cells the export says it wrote.
int CellsWritten(const std::string& out) {
    const size_t at = out.find("rivax-export: ");
    return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + 14);
}

// Every kind of grid the engine builds is exported as a case that meshes:
// its lid is a symmetry patch, which holds a surface that is no plane, and
// the case's water fraction reads back into the engine (F 349 1) on the
// same grid, whether the grid is read with its cells or generated from its
// nodes (version 4, or by letter Y after U), where the fraction is read on
// the cells built last, those the case holds.
TEST(ExportTool, EveryGridKindMeshesAndItsWaterFractionReadsBack) {
    const std::string flow = "K 1 150\nF 36 2\nF 91 5 3\nF 105 10\nW 1 35 1 11\nK 3 0.8 0.8 0.8 0.3 0.7 0.7\n";
    const std::string layers = "G 1 6 10 5 1\nF 236 2 0 0 0.8\n";
    const GridKindCase kinds[] = {
        {"generated from its nodes", nullptr, SmallChannel(4)},
        {"read with its cells", nullptr, SmallChannel(3)},
        {"surface computed by the flow", nullptr, SmallChannel(4, flow), "U", false, true},
        {"multi-block", RIVAX_FIXTURES "/two_blocks_v4"},
        {"refined window", RIVAX_FIXTURES "/multiblock/f130-flow"},
        {"split faces", RIVAX_FIXTURES "/multiblock/split-readback"},
        {"the river: its survey, then generated anew", RIVAX_EXAMPLES "/river", {}, "UVY"},
        {"shoreline F 102 1", nullptr, SmallChannel(4, "F 102 1\nF 94 0.025 0.2\n"), "U", true},
        {"shoreline F 102 2", nullptr, SmallChannel(4, "F 102 2\nF 94 0.025 0.2\n"), "U", true},
        {"shoreline F 102 3", nullptr, SmallChannel(4, "F 102 3\nF 94 0.025 0.2\n"), "U", true},
        {"shoreline F 102 4", nullptr, SmallChannel(4, "F 102 4\nF 94 0.025 0.2\n"), "U", true},
        {"layer block F 236 2", nullptr, SmallChannel(3, layers), "UY"},
        {"layer block F 236 1", nullptr, SmallChannel(3, "G 1 6 10 5 1\nF 236 1 0 0 0.8\n"), "UY"},
        {"layer block F 236 2, generated by U", nullptr, SmallChannel(4, layers)},
    };
    std::vector<std::unique_ptr<ProjectDir>> dirs;
    std::vector<int> cells;
    for (const GridKindCase& c : kinds) {
        SCOPED_TRACE(c.row);
        dirs.push_back(std::make_unique<ProjectDir>());
        const ProjectDir& dir = *dirs.back();
        MakeGridProject(c, dir);
        const ShellRun run = Export("openfoam '" + dir.path() + "'");
        ASSERT_EQ(run.status, 0) << run.out;
        // Optional files the project lacks are no news of the export.
        EXPECT_EQ(run.out.find("have not used"), std::string::npos) << run.out;
        cells.push_back(CellsWritten(run.out));
        ASSERT_GT(cells.back(), 0) << run.out;
        const WrittenMesh mesh = ReadBlockMeshDict(dir.read("openfoam/system/blockMeshDict"));
        ASSERT_TRUE(mesh.patches.count("freeSurface"));
        EXPECT_EQ(mesh.patches.at("freeSurface").type, "symmetry");
        EXPECT_EQ(mesh.patches.at("freeSurface").faces.size(), mesh.patches.at("freeSurface").written.size());

        // The water fraction read back by the engine.
        ProjectDir back;
        for (const auto& e : fs::directory_iterator(dir.path())) {
            if (e.is_regular_file()) fs::copy_file(e.path(), back.file(e.path().filename().string()));
        }
        fs::copy_file(dir.file("openfoam/0/alpha1"), back.file("alpha1"));
        back.write("control", WithLetters(dir.read("control"), c.letters, "F 349 1\n"));
        // In this process: the engine's reading, not its start, is what is tried.
        EXPECT_EQ(back.runInProcess(), 1) << back.read("boogie");
    }
    if (!fs::exists(kFoamEnv)) GTEST_SKIP() << "OpenFOAM is not installed (" << kFoamEnv << "): the cases are not meshed";
    // One shell for all the cases: OpenFOAM's environment takes a while to set up.
    std::string script = ". " + std::string(kFoamEnv) + " >/dev/null 2>&1";
    for (const auto& dir : dirs) {
        script += "; (cd " + ShellQuoted(dir->file("openfoam")) + " && blockMesh >blockMesh.log 2>&1 && checkMesh "
                  ">checkMesh.log 2>&1; echo $? >meshed)";
    }
    const ShellRun mesh = RunShell("bash -c " + ShellQuoted(script));
    ASSERT_EQ(mesh.status, 0) << mesh.out;
    for (size_t k = 0; k < dirs.size(); ++k) {
        SCOPED_TRACE(kinds[k].row);
        const ProjectDir& dir = *dirs[k];
        EXPECT_EQ(dir.read("openfoam/meshed"), "0\n") << dir.read("openfoam/blockMesh.log");
        const std::string check = dir.read("openfoam/checkMesh.log");
        EXPECT_NE(check.find("Mesh OK."), std::string::npos) << check;
        char line[64];
        std::snprintf(line, sizeof line, "    cells:            %d\n", cells[k]);
        EXPECT_NE(check.find(line), std::string::npos) << check;
    }
}

TEST(ExportTool, WrongUseIsRefused) {
    ProjectDir dir;
    dir.write("control", "F 2 W\nG 1 4 4 3 1\n");
    ProjectDir empty;
    const struct {
        const char* row;
        std::string args;
        int status;
        std::string says;
    } rows[] = {
        {"no arguments", "", 2, "usage: rivax-export openfoam DIR"},
        // Asked for, the usage is an answer, not a refusal (as for the engine).
        {"help", "--help", 0, "usage: rivax-export openfoam DIR"},
        {"short help", "-h", 0, "usage: rivax-export openfoam DIR"},
        {"unknown export", "vtk '" + dir.path() + "'", 2, "usage: rivax-export openfoam DIR"},
        {"no such directory", "stl '" + dir.path() + "/none'", 1, "cannot enter the project directory"},
        {"no weir outline", "stl '" + dir.path() + "'", 1, "cannot open file 'weir,txt'"},
        {"no grid letter", "openfoam '" + dir.path() + "'", 1, "must name letter U (read unstruc) or Y"},
        // The engine's own fault: no `control` (status -4).
        {"no control", "openfoam '" + empty.path() + "'", 252, "rivax-export:"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        const ShellRun run = Export(row.args);
        EXPECT_EQ(run.status, row.status) << run.out;
        EXPECT_NE(run.out.find(row.says), std::string::npos) << run.out;
    }
    EXPECT_FALSE(empty.exists("control"));
    EXPECT_FALSE(dir.exists("openfoam"));
}

}  // namespace
