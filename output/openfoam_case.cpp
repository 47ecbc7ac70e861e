// The grid and a set of start fields as an OpenFOAM case for a two-phase
// computation: the mesh as `blockMeshDict` (one hex block per cell), the
// fields `alpha1` (also as `alpha.water`), `U`, `k`, `epsilon`, `nut` and `p_rgh`, and `levels`.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/described_file.h"
#include "base/fatal.h"
#include "base/guarded_read.h"
#include "base/output_file.h"
#include "base/status.h"
#include "grid/companion_files.h"
#include "input/file_descriptions.h"
#include "output/output_names.h"
#include "output/output_services.h"
#include "output/results_writers.h"
#include "state/globals.h"

namespace {

constexpr double kNoLevel = 1e10;  // a split level at or above this is not given
constexpr char kSeparator[] = "// * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * //\n\n";

// The cells and points the case holds: those of the blocks with water
// columns of their own, cells 1 to `cells` and points 1 to `points`. The
// depth-averaged block of F 68 1 and 3 (or F 311 1) and the coarser grid
// levels of F 152 are appended behind them and hold the same water a second
// time: written too, they would lie on top of the 3D cells.
struct CaseGrid {
    int cells = 0;
    int points = 0;
};
CaseGrid CaseMesh;

bool AppendedBlock(const BlockRecord& r) { return r.depthAveraged != 0 || r.gridLevel != 0; }

CaseGrid FindCaseGrid() {
    CaseGrid g{CellsBeforeAppendedBlocks(), 0};
    for (int b = 1; b <= NoBlocks && b <= kMaxBlocks; ++b) {
        const BlockRecord& r = BlockTable[b];
        if (!AppendedBlock(r) && r.firstCell <= r.lastCell && r.lastCell > g.cells) {
            SetStatusText(" Blocks out of order for the export ");
            FailWithLog(kOutputUnwritableStatus,
                        "Error: block %d of the grid lies behind its depth-averaged block or a grid level: the "
                        "OpenFOAM case would not hold its cells once\n",
                        b);
        }
    }
    // Where the shallow-water block of F 311 takes the place of each
    // column's bottom cell, the columns lead to it and not to the 3D cells.
    for (int i = 0; i <= NoGridLinesX + 1; ++i) {
        for (int j = 0; j <= NoGridLinesY + 1; ++j) {
            if (NodeColumnBottomCell(i, j) <= g.cells) continue;
            SetStatusText(" Error for F 311 in control ");
            FailWithLog(kControlRefusedStatus,
                        "Error for F 311 in control: the grid's columns start on its shallow-water block, which is "
                        "no 3D grid; the OpenFOAM case is not written. Export the project without F 311 1\n");
        }
    }
    if (g.cells < 1) {
        SetStatusText(" No 3D cells to export ");
        FailWithLog(kOutputUnwritableStatus, "Error: the grid has no 3D cells to write as an OpenFOAM case\n");
    }
    const Array1<int>* const corners[8] = {&Cpoint1, &Cpoint2, &Cpoint3, &Cpoint4,
                                           &Cpoint5, &Cpoint6, &Cpoint7, &Cpoint8};
    for (int c = 1; c <= g.cells; ++c) {
        for (const Array1<int>* corner : corners) g.points = std::max(g.points, ValueAt(*corner, c));
    }
    return g;
}

bool PatchesFromGroups() { return OpenFoamPatchOption == 2; }
bool FreeSidesPatch() { return OpenFoamPatchOption == 1; }
bool HasOutlet2() { return OpenFoamOutlet2Level < kNoLevel; }

bool IsWall(int s) { return s > 0 && ValueAt(Fflagflow, s) == -1; }
double Area(int s) { return s > 0 ? ValueAt(Farea, s) : 0.0; }
double Corner1Level(int c) { return ValueAt(Pz1, ValueAt(Cpoint1, c)); }

// The cells of the column stored at node (i, j) from the bed up; none for a
// dry column.
std::vector<int> ColumnCells(int i, int j) {
    std::vector<int> cells;
    const int last = CaseMesh.cells;
    for (int c = NodeColumnBottomCell(i, j); c > 0 && c <= last && static_cast<int>(cells.size()) < last;
         c = ValueAt(Ccellt, c)) {
        cells.push_back(c);
    }
    return cells;
}

// The cells of the columns of block 1 at i, for j from JFirst to JLast.
template <class F>
void ForSideCells(int i, F f) {
    const BlockRecord& r = BlockTable[1];
    for (int j = r.jFirst; j <= r.jLast; ++j) {
        for (int c : ColumnCells(i, j)) f(c);
    }
}

const Array1<int>* const kCellCorners[9] = {nullptr,  &Cpoint1, &Cpoint2, &Cpoint3, &Cpoint4,
                                            &Cpoint5, &Cpoint6, &Cpoint7, &Cpoint8};
const Array1<int>* const kSurfacePoints[5] = {nullptr, &Fpoint1, &Fpoint2, &Fpoint3, &Fpoint4};

// A boundary face by its four points, numbered from 0 as OpenFOAM counts
// points, in the order that turns its normal out of the grid.
using Face = std::array<int, 4>;
using Faces = std::vector<Face>;

// A face of cell c by its corners.
Face CellFace(int c, int a, int b, int d, int e) {
    return {ValueAt(*kCellCorners[a], c) - 1, ValueAt(*kCellCorners[b], c) - 1, ValueAt(*kCellCorners[d], c) - 1,
            ValueAt(*kCellCorners[e], c) - 1};
}

Face SurfaceFace(int s, int a, int b, int d, int e) {
    return {ValueAt(*kSurfacePoints[a], s) - 1, ValueAt(*kSurfacePoints[b], s) - 1,
            ValueAt(*kSurfacePoints[d], s) - 1, ValueAt(*kSurfacePoints[e], s) - 1};
}

double SurfaceLevel(int s) { return ValueAt(Pz1, ValueAt(Fpoint1, s)); }

// The surfaces of discharge group g.
std::vector<int> GroupSurfaces(int g) {
    std::vector<int> surfaces;
    const DischargeGroupRecord& r = DischargeGroups[g];
    for (int k = 0; k < r.noSurfaces && k < kGroupSurfaces; ++k) {
        if (r.surfaceList[k] > 0 && r.surfaceList[k] <= NoSurfaces) surfaces.push_back(r.surfaceList[k]);
    }
    return surfaces;
}

// Outlet faces below the outlet-2 level (`upper` false) or at and above it.
// A layer of faces whose corner lies on the level itself belongs to the upper
// outlet: in neither, it would close a band of the outlet as a frictionless
// side, where the water has to leave.
Faces OutletFaces(bool upper) {
    Faces faces;
    const double limit = upper ? 1e-10 : 1e-8;
    const auto onSide = [upper](double level) { return (level < OpenFoamOutlet2Level) != upper; };
    if (PatchesFromGroups()) {
        for (int s : GroupSurfaces(2)) {
            if (Area(s) > 1e-10 && onSide(SurfaceLevel(s))) faces.push_back(SurfaceFace(s, 1, 2, 3, 4));
        }
        return faces;
    }
    ForSideCells(BlockTable[1].iLast, [&](int c) {
        const int s = ValueAt(Csurfe, c);
        if (onSide(Corner1Level(c)) && !IsWall(s) && Area(s) > limit) faces.push_back(CellFace(c, 2, 3, 7, 6));
    });
    return faces;
}

Faces InletFaces() {
    Faces faces;
    if (PatchesFromGroups()) {
        for (int s : GroupSurfaces(1)) {
            if (Area(s) > 1e-10 && SurfaceLevel(s) < OpenFoamInletLevel) faces.push_back(SurfaceFace(s, 4, 3, 2, 1));
        }
        return faces;
    }
    ForSideCells(BlockTable[1].iFirst, [&](int c) {
        const int s = ValueAt(Csurfw, c);
        if (Corner1Level(c) < OpenFoamInletLevel && !IsWall(s) && Area(s) > 1e-8) {
            faces.push_back(CellFace(c, 1, 5, 8, 4));
        }
    });
    return faces;
}

Faces FreeSurfaceFaces() {
    Faces faces;
    for (int c = 1; c <= CaseMesh.cells; ++c) {
        if (ValueAt(Ccellt, c) == 0) faces.push_back(CellFace(c, 5, 6, 7, 8));
    }
    return faces;
}

// The south and north side faces that the lateral patch takes.
bool FreeSouthSide(int c, int j) { return FreeSidesPatch() && j == BlockTable[1].jFirst && Area(ValueAt(Csurfs, c)) > 1e-10; }
bool FreeNorthSide(int c, int j) { return FreeSidesPatch() && j == BlockTable[1].jLast && Area(ValueAt(Csurfn, c)) > 1e-10; }

// Inflow faces that the inlet patch leaves out for their level: the inlet
// side above the inlet level is closed, so these faces go to the walls
// rather than to no patch at all.
bool AboveInletLevel(double level) { return OpenFoamInletLevel < kNoLevel && !(level < OpenFoamInletLevel); }

Faces WallFaces() {
    Faces faces;
    if (PatchesFromGroups()) {
        for (int s = 1; s <= NoSurfaces; ++s) {
            if (IsWall(s)) faces.push_back(SurfaceFace(s, 4, 3, 2, 1));
        }
        for (int s : GroupSurfaces(1)) {
            if (!IsWall(s) && Area(s) > 1e-10 && AboveInletLevel(SurfaceLevel(s))) {
                faces.push_back(SurfaceFace(s, 4, 3, 2, 1));
            }
        }
        return faces;
    }
    const BlockRecord& r = BlockTable[1];
    for (int i = r.iFirst; i <= r.iLast; ++i) {
        for (int j = r.jFirst; j <= r.jLast; ++j) {
            // A dry column has no cells and so no faces.
            const std::vector<int> cells = ColumnCells(i, j);
            if (cells.empty()) continue;
            faces.push_back(CellFace(cells.front(), 4, 3, 2, 1));
            // A face belongs to one patch only: the lateral patch keeps its own.
            for (int c : cells) {
                if (IsWall(ValueAt(Csurfs, c)) && !FreeSouthSide(c, j)) faces.push_back(CellFace(c, 1, 2, 6, 5));
                if (IsWall(ValueAt(Csurfn, c)) && !FreeNorthSide(c, j)) faces.push_back(CellFace(c, 4, 8, 7, 3));
            }
        }
    }
    ForSideCells(r.iFirst, [&](int c) {
        if (AboveInletLevel(Corner1Level(c)) && Area(ValueAt(Csurfw, c)) > 1e-10) faces.push_back(CellFace(c, 1, 5, 8, 4));
    });
    return faces;
}

Faces FreeSideFaces() {
    Faces faces;
    const BlockRecord& r = BlockTable[1];
    for (int i = r.iFirst; i <= r.iLast; ++i) {
        for (int c : ColumnCells(i, r.jFirst)) {
            if (FreeSouthSide(c, r.jFirst)) faces.push_back(CellFace(c, 1, 2, 6, 5));
        }
    }
    for (int i = r.iFirst; i <= r.iLast; ++i) {
        for (int c : ColumnCells(i, r.jLast)) {
            if (FreeNorthSide(c, r.jLast)) faces.push_back(CellFace(c, 4, 8, 7, 3));
        }
    }
    return faces;
}

struct FoamPatch {
    const char* header;
    const char* name;
    Faces faces;
};

// Symmetry rather than a symmetry plane: the two sides together are not one
// plane, which OpenFOAM refuses for a symmetry plane.
constexpr char kFreeSidesHeader[] = "        symmetry freeSides ";
constexpr char kFreeSides[] = "freeSides";
constexpr char kWalls[] = "fixedBedSides";

// The six sides of a cell by the surface across them and their corners, the
// normal turned out of the cell.
const struct {
    const Array1<int>* surface;
    int corners[4];
} kCellSides[] = {
    {&Csurfb, {4, 3, 2, 1}}, {&Csurft, {5, 6, 7, 8}}, {&Csurfs, {1, 2, 6, 5}},
    {&Csurfn, {4, 8, 7, 3}}, {&Csurfw, {1, 5, 8, 4}}, {&Csurfe, {2, 3, 7, 6}},
};

Face SortedPoints(Face f) {
    std::sort(f.begin(), f.end());
    return f;
}

int DistinctPoints(const Face& sorted) {
    int n = 1;
    for (size_t k = 1; k < sorted.size(); ++k) n += sorted[k] != sorted[k - 1];
    return n;
}

// The mesher makes a boundary face of every face that one cell alone has,
// and puts each one that no patch lists into an empty patch, with which a 3D
// case does not run. Such faces are those the lists above leave out, as the
// sides without a wall law (F 70): a wall-flagged one joins the walls, any
// other the frictionless patch, which does not brake the flow.
struct CellSide {
    Face face, points;
    bool wall;
};

// Every side of every cell, its normal turned out of the cell, and how many
// cells have each (by its sorted points).
std::vector<CellSide> AllCellSides(std::map<Face, int>& uses) {
    std::vector<CellSide> sides;
    for (int c = 1; c <= CaseMesh.cells; ++c) {
        for (const auto& side : kCellSides) {
            const Face f = CellFace(c, side.corners[0], side.corners[1], side.corners[2], side.corners[3]);
            sides.push_back({f, SortedPoints(f), IsWall(ValueAt(*side.surface, c))});
            ++uses[sides.back().points];
        }
    }
    return sides;
}

// `uses` is a copy: the faces the patches list are struck from it.
void AddUnlistedBoundaryFaces(std::vector<FoamPatch>& patches, const std::vector<CellSide>& sides,
                              std::map<Face, int> uses) {
    for (const FoamPatch& p : patches) {
        for (const Face& f : p.faces) uses.erase(SortedPoints(f));
    }
    Faces walls, free;
    for (const CellSide& s : sides) {
        // A face collapsed to a line or a point is no face of the mesh.
        if (DistinctPoints(s.points) < 3) continue;
        const auto at = uses.find(s.points);
        if (at == uses.end() || at->second != 1) continue;
        uses.erase(at);
        (s.wall ? walls : free).push_back(s.face);
    }
    const auto named = [&patches](const std::string& name) {
        return std::find_if(patches.begin(), patches.end(), [&name](const FoamPatch& p) { return p.name == name; });
    };
    const auto wall = named(kWalls);
    wall->faces.insert(wall->faces.end(), walls.begin(), walls.end());
    if (free.empty()) return;
    auto lateral = named(kFreeSides);
    if (lateral == patches.end()) lateral = patches.insert(patches.end(), FoamPatch{kFreeSidesHeader, kFreeSides, {}});
    lateral->faces.insert(lateral->faces.end(), free.begin(), free.end());
}

// True when `f` is `side` started at another of its points.
bool SameTurn(const Face& f, const Face& side) {
    for (size_t shift = 0; shift < f.size(); ++shift) {
        bool same = true;
        for (size_t k = 0; k < f.size(); ++k) same = same && f[k] == side[(k + shift) % f.size()];
        if (same) return true;
    }
    return false;
}

// The mesher wants the normal of a boundary face out of the grid. A face
// taken from a surface keeps the surface's turn, which points into the grid
// on one of every two opposite sides: such a face is turned round.
void TurnFacesOutOfTheGrid(std::vector<FoamPatch>& patches, const std::vector<CellSide>& sides,
                           const std::map<Face, int>& uses) {
    std::map<Face, Face> outward;
    for (const CellSide& s : sides) outward.emplace(s.points, s.face);
    for (FoamPatch& p : patches) {
        for (Face& f : p.faces) {
            const Face points = SortedPoints(f);
            const auto at = outward.find(points);
            if (at == outward.end() || uses.at(points) != 1 || SameTurn(f, at->second)) continue;
            f = {f[0], f[3], f[2], f[1]};
        }
    }
}

std::vector<FoamPatch> CasePatches() {
    std::vector<FoamPatch> patches;
    // The lid is the water surface the engine computed, which is no plane
    // (a slope, a hump over a sill): a symmetry patch holds its faces
    // whatever their shape, where a symmetry plane stops the mesher.
    patches.push_back({"        symmetry freeSurface", "freeSurface", FreeSurfaceFaces()});
    patches.push_back({"        patch inlet", "inlet", InletFaces()});
    patches.push_back({"        patch outlet1", "outlet1", OutletFaces(false)});
    if (HasOutlet2()) patches.push_back({"        patch outlet2", "outlet2", OutletFaces(true)});
    patches.push_back({"        wall fixedBedSides ", kWalls, WallFaces()});
    if (FreeSidesPatch()) patches.push_back({kFreeSidesHeader, kFreeSides, FreeSideFaces()});
    // The surfaces of the blocks left out (taken from the discharge groups
    // or the wall flags) are no faces of the case.
    for (FoamPatch& p : patches) {
        std::erase_if(p.faces, [](const Face& f) {
            return std::any_of(f.begin(), f.end(), [](int point) { return point < 0 || point >= CaseMesh.points; });
        });
    }
    // A face in two patches makes no mesh. From the discharge groups, the
    // inflow and outflow surfaces may carry the wall flag too: where the
    // water passes wins over the wall.
    std::set<Face> listed;
    for (FoamPatch& p : patches) {
        std::erase_if(p.faces, [&listed](const Face& f) { return !listed.insert(SortedPoints(f)).second; });
    }
    std::map<Face, int> uses;
    const std::vector<CellSide> sides = AllCellSides(uses);
    AddUnlistedBoundaryFaces(patches, sides, uses);
    TurnFacesOutOfTheGrid(patches, sides, uses);
    return patches;
}

bool HasPatch(const std::vector<FoamPatch>& patches, const char* name) {
    return std::any_of(patches.begin(), patches.end(), [name](const FoamPatch& p) { return std::string(p.name) == name; });
}

void WritePatches(FILE* fp, const std::vector<FoamPatch>& patches) {
    std::fprintf(fp, "patches    \n%c\n", '(');
    for (const FoamPatch& p : patches) {
        std::fprintf(fp, "%s\n        %c\n", p.header, '(');
        for (const Face& f : p.faces) std::fprintf(fp, "          (%d %d %d %d)\n", f[0], f[1], f[2], f[3]);
        std::fprintf(fp, "        %c\n", ')');
    }
    std::fprintf(fp, "%c%c\n\n", ')', ';');
}

void WriteBlockMeshDict(FILE* fp, const std::vector<FoamPatch>& patches) {
    std::fprintf(fp, "/* OpenFOAM grid file from RIVAX 2 %s */\n\n", Title + 1);
    std::fprintf(fp, "FoamFile \n{\n");
    std::fprintf(fp, "    version      2.0;\n");
    std::fprintf(fp, "    format       ascii;\n\n");
    std::fprintf(fp, "    root         %c%c;\n", '"', '"');
    std::fprintf(fp, "    case         %c%c;\n", '"', '"');
    std::fprintf(fp, "    instance     %c%c;\n", '"', '"');
    std::fprintf(fp, "    local        %c%c;\n\n", '"', '"');
    std::fprintf(fp, "    class        dictionary;\n");
    std::fprintf(fp, "    object       blockMeshDict;\n}\n\n");
    std::fprintf(fp, "%s", kSeparator);
    std::fprintf(fp, "convertToMeters 1.0;\n\n");
    std::fprintf(fp, "vertices        \n%c\n", '(');
    for (int p = 1; p <= CaseMesh.points; ++p) {
        std::fprintf(fp, "     %c%lf %lf %lf%c\n", '(', ValueAt(Px1, p), ValueAt(Py1, p), ValueAt(Pz1, p), ')');
    }
    std::fprintf(fp, "%c%c\n\n", ')', ';');
    std::fprintf(fp, "blocks      \n(\n");
    for (int c = 1; c <= CaseMesh.cells; ++c) {
        int corner[9];
        for (int k = 1; k <= 8; ++k) corner[k] = ValueAt(*kCellCorners[k], c) - 1;
        std::fprintf(fp, "     hex (%d %d %d %d %d %d %d %d)  (1 1 1) simpleGrading (1 1 1)\n", corner[1], corner[2],
                     corner[3], corner[4], corner[5], corner[6], corner[7], corner[8]);
    }
    std::fprintf(fp, "%c%c\n\n", ')', ';');
    std::fprintf(fp, "edges \n%c\n%c%c\n\n", '(', ')', ';');
    WritePatches(fp, patches);
    std::fprintf(fp, "mergePatchPairs\n%c\n%c%c\n\n", '(', ')', ';');
    std::fprintf(fp, "\n\n");
    std::fprintf(fp, "//**************************************************************//\n\n");
}

// Inlet and outlet areas: x and y components of the west faces of the inlet
// side below the inlet level, and of the east faces of the outlet side below
// the outlet-2 level and at or above it, as the two outlets take them.
struct SideAreas {
    double inX = 0, inY = 0, out1X = 0, out1Y = 0, out2X = 0, out2Y = 0;
};

SideAreas ComputeSideAreas() {
    SideAreas a;
    const BlockRecord& r = BlockTable[1];
    if (r.jFirst > r.jLast) return a;
    ForSideCells(r.iFirst, [&](int c) {
        if (Corner1Level(c) >= OpenFoamInletLevel) return;
        const int s = ValueAt(Csurfw, c);
        a.inX += ValueAt(Fareax, s);
        a.inY += ValueAt(Fareay, s);
    });
    ForSideCells(r.iLast, [&](int c) {
        const int s = ValueAt(Csurfe, c);
        const double level = Corner1Level(c);
        if (level < OpenFoamOutlet2Level) {
            a.out1X += ValueAt(Fareax, s);
            a.out1Y += ValueAt(Fareay, s);
        } else {
            a.out2X += ValueAt(Fareax, s);
            a.out2Y += ValueAt(Fareay, s);
        }
    });
    return a;
}

// The velocity that carries the inflow discharge (l/s) through an area; 0
// when the side has no faces, where the quotient would not be a number that
// OpenFOAM can read.
double SideVelocity(double area) {
    const double q = 0.001 * DischargeGroups[1].discharge;
    return area != 0.0 ? q / area : 0.0;
}

// A coordinate as the mesher reads it back from `blockMeshDict`.
double WrittenCoordinate(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%lf", v);
    return std::strtod(text, nullptr);
}

// The x part of the area of a patch's faces as the solver measures them,
// from the points as written: half the sum of the cross products of each
// face's edges, whatever point it is split around. With both ends' velocities
// fixed, the solver refuses a case whose inflow and outflow differ by a part
// in 1e8; the engine's own areas, or points rounded to six decimals, already
// miss that on a surveyed bed.
double WrittenAreaX(const Faces& faces) {
    double sum = 0.0;
    for (const Face& f : faces) {
        for (size_t k = 0; k < f.size(); ++k) {
            const int a = f[k] + 1, b = f[(k + 1) % f.size()] + 1;
            const double ya = WrittenCoordinate(ValueAt(Py1, a)), za = WrittenCoordinate(ValueAt(Pz1, a));
            const double yb = WrittenCoordinate(ValueAt(Py1, b)), zb = WrittenCoordinate(ValueAt(Pz1, b));
            sum += ya * zb - za * yb;
        }
    }
    return 0.5 * std::fabs(sum);
}

const Faces& PatchFaces(const std::vector<FoamPatch>& patches, const char* name) {
    static const Faces none;
    for (const FoamPatch& p : patches) {
        if (std::string(p.name) == name) return p.faces;
    }
    return none;
}

// One entry of a field's boundaryField.
struct PatchEntry {
    const char* patch;
    std::string body;  // the lines between the braces
};

std::string TypeLine(const char* type) {
    char line[96];
    std::snprintf(line, sizeof line, "        type            %s;\n", type);
    return line;
}

std::string ValueLine(const char* value) { return std::string("        value           ") + value + ";\n"; }

struct FieldFile {
    const char* name;
    const char* cls;
    const char* dimensions;
    std::function<void(FILE*)> internalField;
    std::vector<PatchEntry> patches;  // outlet2 only where it exists
};

void WriteField(FILE* fp, const FieldFile& f, bool freeSides) {
    const bool vector = std::string(f.name) == "U";
    std::fprintf(fp, "/* OpenFOAM %s file from RIVAX 2 %s */\n\n", f.name, Title + 1);
    if (vector) {
        const SideAreas a = ComputeSideAreas();
        std::fprintf(fp, "/* Inlet area_x: %20.12lf m2, area_y: %20.12lf m2 */\n", a.inX, a.inY);
        std::fprintf(fp, "/* Outlet area1_x: %20.12lf m2, outlet area1_y: %20.12lf m2 (lower) */\n", a.out1X, a.out1Y);
        std::fprintf(fp, "/* Outlet area2_x: %20.12lf m2, outlet area2_y: %20.12lf m2 (upper) */\n", a.out2X, a.out2Y);
        std::fprintf(fp, "/* Use the area information when giving the velocities in the inlet and outlet */\n");
        std::fprintf(fp, "/* sections below, by computing the velocity as discharge divided by area.     */\n\n");
    }
    std::fprintf(fp, "FoamFile \n{\n");
    std::fprintf(fp, "    version      2.0;\n");
    std::fprintf(fp, "    format       ascii;\n");
    std::fprintf(fp, "    class        %s;\n", f.cls);
    if (!vector) std::fprintf(fp, "    location     %c0%c;\n", '"', '"');
    std::fprintf(fp, "    object       %s;\n}\n\n", f.name);
    std::fprintf(fp, "%s", kSeparator);
    std::fprintf(fp, "dimensions      %s;\n\n", f.dimensions);
    f.internalField(fp);
    std::fprintf(fp, "boundaryField\n{\n");
    for (const PatchEntry& e : f.patches) {
        if (std::string(e.patch) == "outlet2" && !HasOutlet2()) continue;
        std::fprintf(fp, "    %s\n    {\n%s    }\n", e.patch, e.body.c_str());
    }
    // Every field needs an entry for every patch the mesh has.
    if (freeSides) std::fprintf(fp, "    freeSides\n    {\n%s    }\n", TypeLine("symmetry").c_str());
    std::fprintf(fp, "    defaultFaces\n    {\n        type            empty;\n    }\n}\n");
    std::fprintf(fp, "\n%s", kSeparator);
}

// The water the engine computed: its grid ends at the water surface, the
// lid of the case, so every cell lies below that surface and is water. (A
// block of water in the upstream half of the bed layer, the rest air, would
// start the solver on a twentieth of the water in a channel that is full.)
void WriteWaterFraction(FILE* fp) {
    // The count and the list through the description the engine reads
    // `alpha1` by; a stream that fails fails the file's commit.
    const FileDescription d = DescribeAlpha1(CaseMesh.cells);
    std::fprintf(fp, "internalField   nonuniform List<scalar>\n");
    if (WriteDescribedRecord(fp, d.records.at(0), {static_cast<double>(CaseMesh.cells)})) {
        WriteDescribedRecord(fp, d.records.at(1), std::vector<double>(static_cast<size_t>(CaseMesh.cells), 1.0));
    }
    std::fprintf(fp, ";\n\n");
}

std::function<void(FILE*)> Uniform(const char* value) {
    return [value](FILE* fp) { std::fprintf(fp, "internalField   uniform %s;\n\n", value); };
}

// Every digit, for the same part in 1e8.
std::string VelocityBody(double u) {
    char line[96];
    std::snprintf(line, sizeof line, "        value           uniform (%.17g 0 0);\n", u);
    return TypeLine("fixedValue") + line;
}

std::vector<FieldFile> FieldFiles(const std::vector<FoamPatch>& patches) {
    // Each field's lid entry has the constraint type of its patch.
    const std::string zeroGradient = TypeLine("zeroGradient"), lid = TypeLine("symmetry");
    const auto typed = [](const char* type, const char* value) { return TypeLine(type) + ValueLine(value); };
    const std::string fluxPressure = typed("fixedFluxPressure", "uniform 0");
    const std::vector<PatchEntry> fractionPatches = {
        {"fixedBedSides", zeroGradient},
        {"freeSurface", lid},
        {"inlet", TypeLine("inletOutlet") + "        inletValue      uniform 1;\n" + ValueLine("uniform 1")},
        {"outlet1", zeroGradient},
        {"outlet2", zeroGradient}};
    return {
        {"alpha1", "volScalarField", "[0 0 0 0 0 0 0]", WriteWaterFraction, fractionPatches},
        // A current interFoam reads the fraction only as alpha.<first phase>;
        // the same field under the name of a first phase called water.
        {"alpha.water", "volScalarField", "[0 0 0 0 0 0 0]", WriteWaterFraction, fractionPatches},
        {"U", "volVectorField", "[0 1 -1 0 0 0 0]", Uniform("(0.01 0 0)"),
         {{"freeSurface", lid},
          {"fixedBedSides", typed("fixedValue", "uniform (0 0 0)")},
          {"inlet", VelocityBody(SideVelocity(WrittenAreaX(PatchFaces(patches, "inlet"))))},
          {"outlet1", VelocityBody(SideVelocity(WrittenAreaX(PatchFaces(patches, "outlet1"))))},
          {"outlet2", typed("fixedValue", "uniform (0 0 0)")}}},
        {"k", "volScalarField", "[0 2 -2 0 0 0 0]", Uniform("0.375"),
         {{"fixedBedSides", typed("kqRWallFunction", "uniform 0.375")},
          {"freeSurface", lid},
          {"inlet", typed("fixedValue", "uniform 0.375")},
          {"outlet1", zeroGradient},
          {"outlet2", zeroGradient}}},
        {"epsilon", "volScalarField", "[0 2 -3 0 0 0 0]", Uniform("14.0"),
         {{"fixedBedSides", typed("epsilonWallFunction", "uniform 0.375")},
          {"freeSurface", lid},
          {"inlet", typed("fixedValue", "uniform 14.0")},
          {"outlet1", zeroGradient},
          {"outlet2", zeroGradient}}},
        {"nut", "volScalarField", "[0 2 -1 0 0 0 0]", Uniform("0"),
         {{"fixedBedSides", typed("nutkWallFunction", "uniform 0")},
          {"freeSurface", lid},
          {"inlet", typed("calculated", "uniform 0")},
          {"outlet1", typed("calculated", "uniform 0")},
          {"outlet2", typed("calculated", "uniform 0")}}},
        // The pressure gradient that carries the patch's flux; its older
        // name, buoyantPressure, no current OpenFOAM reads.
        {"p_rgh", "volScalarField", "[1 -1 -2 0 0 0 0]", Uniform("0"),
         {{"fixedBedSides", fluxPressure},
          {"freeSurface", lid},
          {"inlet", fluxPressure},
          {"outlet1", fluxPressure},
          {"outlet2", fluxPressure}}},
    };
}

void WriteLevels(FILE* fp) {
    std::fprintf(fp, "Cell no.     levels[m]\n");
    for (int c = 1; c <= CaseMesh.cells; ++c) std::fprintf(fp, "%d    %lf\n", c, ValueAt(Czcenter, c));
}

// Where the files go: all into the working directory, or laid out as an
// OpenFOAM case under a case directory (the mesh description in `system`, the
// start fields in `0`).
std::string CaseDirectory;

std::string CasePath(const char* subdirectory, const std::string& name) {
    if (CaseDirectory.empty()) return name;
    return CaseDirectory + "/" + subdirectory + name;
}

// The status text names the file as the letter has always named it; the
// export's files lie in its case directory and are named by their path.
void WriteCaseFile(const std::string& name, const std::string& shown, const std::function<void(FILE*)>& body) {
    if (!WriteOutputFile(name, body)) FailOutputFile(name, CaseDirectory.empty() ? shown : name);
}

void WriteCase() {
    CaseMesh = FindCaseGrid();
    const std::vector<FoamPatch> patches = CasePatches();
    WriteCaseFile(CasePath("system/", "blockMeshDict"), "polyMeshDict",
                  [&patches](FILE* fp) { WriteBlockMeshDict(fp, patches); });
    const bool freeSides = HasPatch(patches, kFreeSides);
    for (const FieldFile& f : FieldFiles(patches)) {
        WriteCaseFile(CasePath("0/", f.name), f.name, [&f, freeSides](FILE* fp) { WriteField(fp, f, freeSides); });
    }
    WriteCaseFile(CasePath("", "levels"), "levels", WriteLevels);
}

}  // namespace

int WriteOpenFoamCase() {
    CaseDirectory.clear();
    WriteCase();
    return 0;
}

int WriteOpenFoamCaseIn(const std::string& caseDirectory) {
    CaseDirectory = caseDirectory;
    struct Restore {
        ~Restore() { CaseDirectory.clear(); }
    } restore;
    WriteCase();
    return 0;
}

int OpenFoamCaseCells() { return CaseMesh.cells; }

std::vector<std::string> OpenFoamCaseFiles() {
    return {"system/blockMeshDict", "0/alpha1", "0/alpha.water", "0/U", "0/k", "0/epsilon", "0/nut", "0/p_rgh",
            "levels"};
}
