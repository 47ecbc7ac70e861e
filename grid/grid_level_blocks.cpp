// The grid levels of the multi-level driver: level 2 has one cell per wet
// water column, every further level one cell per 2 x 2 group of the level
// below. Each level is a block behind the structured blocks, with its own
// surfaces on corner points of the 3D cells and parent and child links
// through Cchildren.
#include <algorithm>

#include "base/log.h"
#include "grid/grid_services.h"
#include "grid/level_blocks.h"
#include "state/globals.h"
#include "state/grid_data.h"
#include "state/solver_data.h"

namespace {

// MakeSurfaces adds at most six surfaces per cell: four sides, a bottom and a top. SurfacesFit
// therefore asks for room for six before each cell is built.
constexpr int kMostSurfacesOfCell = 6;

// Sides of a level cell: the corners of its surface, whether the cell is
// Fcell1 of it, and the neighbour's side that shares it.
struct LevelSide {
    Array1<int>* surface;
    Array1<int>* neighbour;
    int corners[4];
    bool first;
    // This is the index in kSides of the neighbour's side that shares this surface. It is -1 for
    // bottom and top, which MakeSurfaces never shares with a neighbour.
    int opposite;
};
// East, west, south, north, bottom, top.
const LevelSide kSides[6] = {
    {&Csurfe, &Ccelle, {2, 3, 7, 6}, true, 1},  {&Csurfw, &Ccellw, {1, 4, 8, 5}, false, 0},
    {&Csurfs, &Ccells, {2, 1, 5, 6}, false, 3}, {&Csurfn, &Ccelln, {3, 4, 8, 7}, true, 2},
    {&Csurfb, &Ccellb, {1, 2, 3, 4}, false, -1}, {&Csurft, &Ccellt, {5, 6, 7, 8}, true, -1},
};
// Slot 0 is empty so that the corner numbers 1 to 8 in LevelSide::corners index this table
// directly.
Array1<int>* const kCorners[9] = {nullptr, &Cpoint1, &Cpoint2, &Cpoint3, &Cpoint4,
                                  &Cpoint5, &Cpoint6, &Cpoint7, &Cpoint8};
Array1<int>* const kFacePoints[4] = {&Fpoint1, &Fpoint2, &Fpoint3, &Fpoint4};

// Entities are numbered from 1 with slot 0 kept as none, so an array of size entries holds indices
// up to size - 1. A size of 0 gives -1, and then nothing fits.
int LastHeld(size_t size) { return static_cast<int>(size) - 1; }

// upperLevel only changes the indentation of the second report line.
void ReportSurfaces(bool upperLevel) {
    LogAppend("Error: Unstructured arrays are too small. Increase NoSurfaces with the F 65 data set.\n %s"
              "NoPoints, NoSurfaces, NoCells = %d %d %d\n",
              upperLevel ? "\t\t\t\t\t\t" : "\t\t\t\t\t", NoPoints, NoSurfaces, NoCells);
}

void ReportCells() {
    LogAppend("Error: Unstructured arrays are too small. Increase cell numbers in the F 65 data set.\n \t\t\t\t"
              "NoPoints, NoSurfaces, NoCells = %d %d %d\n",
              NoPoints, NoSurfaces, NoCells);
}

// Room for one more cell in every per-cell array, below the F 65 limit.
bool CellFits() {
    // n is the number the next cell will get. It must stay below MaxCeller - 2 and be an index
    // that Cvol, C2DFlag and, when allocated, the first extent of Cchildren hold.
    const int n = NoCells + 1;
    return n < MaxCeller - 2 && n <= LastHeld(Cvol.size()) && n <= LastHeld(C2DFlag.size()) &&
           (!Cchildren.exists() || n <= LastHeld(Cchildren.extent1()));
}

// The test is on NoSurfaces + 6, so every surface MakeSurfaces may add for one cell has a slot in
// Farea and Fcell1.
bool SurfacesFit() {
    return NoSurfaces + kMostSurfacesOfCell <= LastHeld(Farea.size()) &&
           NoSurfaces + kMostSurfacesOfCell <= LastHeld(Fcell1.size());
}

// The range includes the ghost rows 0 and NoGridLines + 1, the same range BuildGridLevelBlocks
// clears in CellIndex3.
bool InGrid(int i, int j) { return i >= 0 && j >= 0 && i <= NoGridLinesX + 1 && j <= NoGridLinesY + 1; }

// A position outside the grid yields 0, which MakeSurfaces takes as no neighbour.
int LevelCell(int i, int j, int slot) { return InGrid(i, j) ? CellIndex3[i][j][slot] : 0; }

// The write is dropped when Cchildren is not allocated or the entry is beyond its second extent.
// Entry 0 holds the parent, and entries 1 to 4 the children. At level 2, entry 1 is the bed cell
// and entry 4 the top cell.
void SetChild(int cell, int entry, int value) {
    if (Cchildren.exists() && static_cast<size_t>(entry) < Cchildren.extent2()) Cchildren[cell][entry] = value;
}

// The record is filled at NoBlocks + 1 without raising NoBlocks. While a level is built, its
// firstCell separates the new cells from those of earlier levels. No points are added, so
// firstPoint stays at NoPoints.
void StartLevel(int level) {
    BlockRecord& r = BlockTable[NoBlocks + 1];
    r.gridLevel = level;
    r.depthAveraged = 0;
    r.overlapLevel = 0;
    r.layerBlock = 0;
    r.firstCell = NoCells + 1;
    r.firstSurface = NoSurfaces + 1;
    r.firstPoint = NoPoints;
}

// The active range FirstCell..LastCell becomes the level just closed. After the last level it is
// therefore the coarsest one.
void CloseLevel() {
    BlockRecord& r = BlockTable[++NoBlocks];
    r.lastCell = NoCells;
    r.lastSurface = NoSurfaces;
    r.lastPoint = NoPoints;
    FirstCell = r.firstCell;
    LastCell = NoCells;
    if (NoEdges <= 0) return;
    JoinOpenSides(r.firstCell, r.lastCell);
}

// MakeSurfaces takes a zero side surface to mean the side is not yet made, so each new cell must
// start with all six cleared.
void NewCell(int n) {
    for (const LevelSide& side : kSides) {
        (*side.surface)[n] = 0;
        (*side.neighbour)[n] = 0;
    }
    C2DFlag[n] = 0;
    for (int e = 0; e < 5; ++e) SetChild(n, e, 0);
}

// The surfaces of level cell n whose corners and neighbours are set: a side
// surface the neighbour has not made yet, then always a bottom and a top.
void MakeSurfaces(int n) {
    // A side surface the neighbour already made and stored through opposite is skipped. For
    // example, with cell 10 east of cell 11 in the same block, 10 makes surface f with Fcell1 = 10
    // and Fcell2 = 11 and sets Csurfw[11] = f. Cell 11 then skips its west side.
    for (int k = 0; k < 6; ++k) {
        const LevelSide& side = kSides[k];
        if (k < 4 && (*side.surface)[n] != 0) continue;
        const int f = ++NoSurfaces;
        // A neighbour of 0 gives a surface with a cell on one side only.
        const int other = (*side.neighbour)[n];
        Fcell1[f] = side.first ? n : other;
        Fcell2[f] = side.first ? other : n;
        for (int p = 0; p < 4; ++p) (*kFacePoints[p])[f] = (*kCorners[side.corners[p]])[n];
        (*side.surface)[n] = f;
        if (k < 4 && other > 0) (*kSides[side.opposite].surface)[other] = f;
    }
}

void SetNeighbours(int n, int south, int north, int east, int west) {
    Ccells[n] = south;
    Ccelln[n] = north;
    Ccelle[n] = east;
    Ccellw[n] = west;
}

// The walk climbs through Ccellt and stops at 0 or at an index beyond NoCells. The step limit ends
// it even if the links form a loop.
int TopOfColumn(int bottom) {
    int c = bottom;
    for (int steps = 0; Ccellt[c] > 0 && Ccellt[c] <= NoCells && steps < NoCells; ++steps) c = Ccellt[c];
    return c;
}

// Gridz[i][j][0] holds the bed cell number of column (i, j) as a floating value. Anything outside
// 1..NoCells is read as no column.
int BottomCellSlot(int i, int j) {
    const int c = static_cast<int>(Gridz[i][j][0]);
    return c >= 1 && c <= NoCells ? c : 0;
}

// Numbering a whole block before BuildColumns lets neighbours within the block be found in
// CellIndex3. Every 3D cell of the column gets the new cell as its parent.
bool NumberColumns(const BlockRecord& r) {
    for (int j = r.jFirst; j <= r.jLast; ++j) {
        for (int i = r.iFirst; i <= r.iLast; ++i) {
            const int bottom = BottomCellSlot(i, j);
            if (bottom == 0) continue;
            if (!CellFits()) {
                ReportCells();
                return false;
            }
            const int n = ++NoCells;
            NewCell(n);
            CellIndex3[i][j][1] = n;
            SetChild(n, 1, bottom);
            for (int c = bottom, steps = 0; c > 0 && c < n && steps < n; c = Ccellt[c], ++steps) SetChild(c, 0, n);
            SetCellColumn(n, i, j);
            if (NoGridLevels > 2) SetChild(n, 4, TopOfColumn(bottom));
        }
    }
    return true;
}

// Corners 1 to 4 come from the bed cell and 5 to 8 from the top cell, so the level cell spans the
// full height of its column.
bool BuildColumns(const BlockRecord& r) {
    for (int j = r.jFirst; j <= r.jLast; ++j) {
        for (int i = r.iFirst; i <= r.iLast; ++i) {
            const int n = CellIndex3[i][j][1];
            // This skips positions holding no cell or a cell of an earlier level.
            if (n < BlockTable[NoBlocks + 1].firstCell) continue;
            const int bottom = Cchildren.exists() ? Cchildren[n][1] : BottomCellSlot(i, j);
            const int top = TopOfColumn(bottom);
            for (int c = 1; c <= 4; ++c) (*kCorners[c])[n] = (*kCorners[c])[bottom];
            for (int c = 5; c <= 8; ++c) (*kCorners[c])[n] = (*kCorners[c])[top];
            SetNeighbours(n, LevelCell(i, j - 1, 1), LevelCell(i, j + 1, 1), LevelCell(i + 1, j, 1),
                          LevelCell(i - 1, j, 1));
            if (!SurfacesFit()) {
                ReportSurfaces(false);
                return false;
            }
            MakeSurfaces(n);
            // This second test holds the surface count below the MaxFlater limit after the cell's
            // surfaces are added.
            if (NoSurfaces >= MaxFlater - 1) {
                ReportSurfaces(false);
                return false;
            }
        }
    }
    return true;
}

bool BuildLevelTwo() {
    StartLevel(2);
    // NoBlocks still excludes the level record here, so only the file's blocks with gridLevel 0
    // are walked.
    for (int b = 1; b <= NoBlocks; ++b) {
        const BlockRecord& r = BlockTable[b];
        if (r.gridLevel != 0) continue;
        if (!NumberColumns(r) || !BuildColumns(r)) return false;
    }
    CloseLevel();
    return true;
}

// A member of a group: a position beyond the grid lines holds no cell.
int Member(int i, int j, int slot) {
    return i >= 0 && j >= 0 && i <= NoGridLinesX && j <= NoGridLinesY ? CellIndex3[i][j][slot] : 0;
}

// A neighbour position before index 0 reads index 0.
int CoarseNeighbour(int i, int j, int slot) {
    if (i > NoGridLinesX || j > NoGridLinesY) return 0;
    return CellIndex3[std::max(i, 0)][std::max(j, 0)][slot];
}

bool GroupLevel(int level, int blocks) {
    // s is the spacing of this level's cells in grid lines, and h the spacing of the level below.
    // At level 3, s = 2 and h = 1, so the group is the level-2 cells at (i,j), (i,j+1), (i+1,j+1)
    // and (i+1,j). At level 4, s = 4 and h = 2.
    const int s = 1 << (level - 2), h = 1 << (level - 3);
    for (int b = 1; b <= blocks; ++b) {
        const BlockRecord& r = BlockTable[b];
        if (r.gridLevel != 0) continue;
        for (int i = r.iFirst; i <= r.iLast; i += s) {
            for (int j = r.jFirst; j <= r.jLast; j += s) {
                const int c[4] = {Member(i, j, level - 2), Member(i, j + h, level - 2),
                                  Member(i + h, j + h, level - 2), Member(i + h, j, level - 2)};
                // A group with any member missing gets no coarse cell, so coarse cells appear only
                // where all four children exist.
                if (c[0] == 0 || c[1] == 0 || c[2] == 0 || c[3] == 0) continue;
                if (!CellFits()) {
                    ReportCells();
                    return false;
                }
                const int n = ++NoCells;
                NewCell(n);
                // Level L stores its cells in slot L - 1 at the group's first position, which is
                // where Member reads them for level L + 1.
                CellIndex3[i][j][level - 1] = n;
                for (int k = 0; k < 4; ++k) {
                    SetChild(c[k], 0, n);
                    SetChild(n, k + 1, c[k]);
                }
            }
        }
    }
    return true;
}

bool BuildGroupedLevel(int level, int blocks) {
    const int s = 1 << (level - 2);
    const int slot = level - 1;
    for (int b = 1; b <= blocks; ++b) {
        const BlockRecord& r = BlockTable[b];
        if (r.gridLevel != 0) continue;
        for (int i = r.iFirst; i <= r.iLast; i += s) {
            for (int j = r.jFirst; j <= r.jLast; j += s) {
                const int n = CellIndex3[i][j][slot];
                if (n < BlockTable[NoBlocks + 1].firstCell) continue;
                // Corners 1 and 5 from the first child, 2 and 6 from the
                // fourth, 3 and 7 from the third, 4 and 8 from the second.
                const int from[5] = {0, 1, 4, 3, 2};
                for (int k = 1; k <= 4; ++k) {
                    const int child = Cchildren[n][from[k]];
                    (*kCorners[k])[n] = (*kCorners[k])[child];
                    (*kCorners[k + 4])[n] = (*kCorners[k + 4])[child];
                }
                // Neighbours lie one group away, s grid lines along i or j, in the same slot.
                SetNeighbours(n, CoarseNeighbour(i, j - s, slot), CoarseNeighbour(i, j + s, slot),
                              CoarseNeighbour(i + s, j, slot), CoarseNeighbour(i - s, j, slot));
                if (!SurfacesFit()) {
                    ReportSurfaces(true);
                    return false;
                }
                MakeSurfaces(n);
                if (NoSurfaces >= MaxFlater - 1) {
                    ReportSurfaces(true);
                    return false;
                }
            }
        }
    }
    return true;
}

// CellIndex3 must hold indices 0..NoGridLines + 1 in both plan directions.
bool ArraysReady() {
    return CellIndex3.exists() && Gridz.exists() && C2DFlag.exists() &&
           CellIndex3.extent1() > static_cast<size_t>(NoGridLinesX + 1) &&
           CellIndex3.extent2() > static_cast<size_t>(NoGridLinesY + 1);
}

}  // namespace

void BuildGridLevelBlocks() {
    // The counts of blocks, surfaces, edges and edge pairs return to the file's values, so level
    // blocks are appended again after the structured blocks.
    NoBlocks = FileNoBlocks;
    NoSurfaces = FileNoSurfaces;
    NoEdges = FileNoEdges;
    NoEdgePairs = FileNoEdgePairs;
    // Level 2 is always built. The checks ask for room for levels - 1 level blocks and for slot
    // levels - 1 in CellIndex3. They also ask for Cchildren with 5 entries when more levels follow
    // and 2 otherwise.
    const int levels = std::max(NoGridLevels, 2);
    if (!ArraysReady() || NoBlocks + levels - 1 > kMaxBlocks ||
        static_cast<size_t>(levels - 1) >= CellIndex3.extent3() || (levels > 2 && !Cchildren.exists()) ||
        (Cchildren.exists() && Cchildren.extent2() < (levels > 2 ? 5u : 2u))) {
        ReportCells();
        return;
    }
    // Every slot of every position is cleared, including the ghost rows, so the levels see only
    // the cells of this build.
    const int nz = static_cast<int>(CellIndex3.extent3()) - 1;
    for (int i = 0; i <= NoGridLinesX + 1; ++i) {
        for (int j = 0; j <= NoGridLinesY + 1; ++j) {
            for (int k = 0; k <= nz; ++k) CellIndex3[i][j][k] = 0;
        }
    }
    ClearCellColumns(NoCells + 1);
    if (!BuildLevelTwo()) return;
    // The grouping loops are limited to the file's blocks, which leaves out the level blocks
    // appended since.
    const int structured = FileNoBlocks;
    for (int level = 3; level <= NoGridLevels; ++level) {
        StartLevel(level);
        // A level that fails returns without CloseLevel, so NoBlocks still ends at the last
        // completed level.
        if (!GroupLevel(level, structured) || !BuildGroupedLevel(level, structured)) return;
        CloseLevel();
    }
}
