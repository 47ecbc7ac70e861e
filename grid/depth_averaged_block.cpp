// The depth-averaged block: one cell per water column, spanning it from the
// bed to the water surface, appended behind the blocks of a generated grid.
#include <algorithm>

#include "base/log.h"
#include "grid/grid_generation.h"
#include "grid/grid_services.h"
#include "grid/level_blocks.h"
#include "grid/metric_steps.h"
#include "state/globals.h"
#include "state/grid_data.h"

// Column index i of each cell, indexed by cell number. SetCellColumn grows it together with
// CcolumnJ, and a cell never set reads as 0.
std::vector<int> CcolumnI;
std::vector<int> CcolumnJ;

namespace {
std::vector<int> TakenBottom;  // per cell of the block that takes the columns' place
}  // namespace

// The bottom cell that AddDepthAveragedBlockAlt's cell n took over in Gridz[i][j][0]; 0 for any
// cell outside the vector.
int TakenBottomCell(int cell) {
    return cell >= 0 && static_cast<size_t>(cell) < TakenBottom.size() ? TakenBottom[static_cast<size_t>(cell)] : 0;
}

// A negative cell is ignored. Both vectors grow together to cell + 1 entries, and the new entries
// are zero-filled.
void SetCellColumn(int cell, int i, int j) {
    if (cell < 0) return;
    const size_t n = static_cast<size_t>(cell) + 1;
    if (CcolumnI.size() < n) {
        CcolumnI.resize(n, 0);
        CcolumnJ.resize(n, 0);
    }
    CcolumnI[cell] = i;
    CcolumnJ[cell] = j;
}

// Truncates both vectors to `first` entries, so cells from `first` on lose their column. A
// negative `first` clears them all.
void ClearCellColumns(int first) {
    const size_t from = static_cast<size_t>(std::max(first, 0));
    if (CcolumnI.size() > from) {
        CcolumnI.resize(from);
        CcolumnJ.resize(from);
    }
}

int CellColumnI(int cell) { return cell >= 0 && static_cast<size_t>(cell) < CcolumnI.size() ? CcolumnI[cell] : 0; }
int CellColumnJ(int cell) { return cell >= 0 && static_cast<size_t>(cell) < CcolumnJ.size() ? CcolumnJ[cell] : 0; }

// True only when the last block is a non-empty depth-averaged block and some node's bottom cell
// (from ColumnBottomCell) falls in its cell range. AddDepthAveragedBlockAlt makes this happen by
// writing its cells into Gridz[i][j][0].
bool DepthAveragedBlockTakesColumns() {
    if (NoBlocks < 1 || NoBlocks > kMaxBlocks) return false;
    const BlockRecord& r = BlockTable[NoBlocks];
    if (r.depthAveraged != 1 || r.firstCell > r.lastCell) return false;
    for (int i = 0; i <= NoGridLinesX + 1; ++i) {
        for (int j = 0; j <= NoGridLinesY + 1; ++j) {
            const int bottom = ColumnBottomCell(i, j);
            if (bottom >= r.firstCell && bottom <= r.lastCell) return true;
        }
    }
    return false;
}

void ReportBlockCapacity() {
    LogAppend("Error: Unstructured arrays are too small. Increase with the F 65 data set.\n \t\t\t\tNoPoints, "
              "NoSurfaces, NoCells = %d %d %d\n",
              NoPoints, NoSurfaces, NoCells);
}

namespace {

constexpr int kMostPointsOfCell = 8;
constexpr int kMostSurfacesOfCell = 6;

// The last index every per-point, per-surface or per-cell array can take.
int LastHeld(size_t size) { return static_cast<int>(size) - 1; }

// The cell number must stay below MaxCeller - 1 and be a valid index of both C2DFlag and Cvol.
bool CellFits(int cell) {
    return cell < MaxCeller - 1 && cell <= LastHeld(C2DFlag.size()) && cell <= LastHeld(Cvol.size());
}

// A cell that may add eight points and six surfaces must stay inside every
// array, whatever the F 65 capacities say.
bool RoomForCell() {
    // Checked before a cell is added, against the real array sizes: the point count plus 8 must
    // index Px1, and the surface count plus 6 must index both Farea and Fcell1.
    return NoPoints + kMostPointsOfCell <= LastHeld(Px1.size()) &&
           NoSurfaces + kMostSurfacesOfCell <= LastHeld(Farea.size()) &&
           NoSurfaces + kMostSurfacesOfCell <= LastHeld(Fcell1.size());
}

// Checked after a cell is added: building stops once any counter reaches its maximum less one.
bool CapacityReached() { return NoPoints >= MaxPoints - 1 || NoSurfaces >= MaxFlater - 1 || NoCells >= MaxCeller - 1; }

// Level 1 of CellIndex3 holds the depth-averaged cell of column (i, j).
int& ColumnCell(int i, int j) { return CellIndex3[i][j][1]; }

// A neighbour outside the array, such as i - 1 = -1 at the grid edge, counts as no neighbour (0).
int ColumnCellOrZero(int i, int j) {
    if (i < 0 || j < 0 || static_cast<size_t>(i) >= CellIndex3.extent1() ||
        static_cast<size_t>(j) >= CellIndex3.extent2()) {
        return 0;
    }
    return CellIndex3[i][j][1];
}

// Gridz[i][j][0] stores the first cell number of a column, as NumberCells writes it (NoCells + 1).
// A value of 0 or less means the column has no cells.
int BottomCellSlot(int i, int j) { return static_cast<int>(Gridz[i][j][0]); }

// Follows the top links (Ccellt) up from the bottom cell until a link is 0 or above NoCells. The
// step limit ends the walk if the links form a loop.
int TopOfColumn(int bottom) {
    int c = bottom;
    for (int steps = 0; Ccellt[c] > 0 && Ccellt[c] <= NoCells && steps < NoCells; ++steps) c = Ccellt[c];
    return c;
}

// Marks the new record as depth-averaged and as no overlap level. Its cells and surfaces start
// after the current counts.
void StartRecord(BlockRecord& r) {
    r.depthAveraged = 1;
    r.overlapLevel = 0;
    r.firstCell = NoCells + 1;
    r.firstSurface = NoSurfaces + 1;
    r.firstPoint = NoPoints;
}

void SetPointCorner(int corner, int point) {
    CellWork.x[corner] = Px1[point];
    CellWork.y[corner] = Py1[point];
    CellWork.z[corner] = Pz1[point];
}

// Neighbours in the plan among the depth-averaged cells, and the west and
// south surfaces those neighbours already made.
void LinkPlanNeighbours(const BlockRecord& r, int i, int j) {
    int* nb = CellWork.neighbour;
    int* f = CellWork.surface;
    nb[1] = ColumnCellOrZero(i, j - 1);
    nb[2] = ColumnCellOrZero(i + 1, j);
    nb[3] = ColumnCellOrZero(i, j + 1);
    nb[4] = ColumnCellOrZero(i - 1, j);
    nb[5] = nb[6] = 0;
    for (int s = 1; s <= 6; ++s) f[s] = 0;
    if (i > r.iFirst && nb[4] != 0) f[4] = Csurfe[nb[4]];
    if (j > r.jFirst && nb[1] != 0) f[1] = Csurfn[nb[1]];
}

// The bottom corners come from points 1 to 4 of the bottom cell. The top corners keep the same x
// and y but take z from points 5 to 8 of the top cell, so every cell wall stands vertical.
void CornersFromColumn(int bottom, int top) {
    const Array1<int>* low[4] = {&Cpoint1, &Cpoint2, &Cpoint3, &Cpoint4};
    const Array1<int>* high[4] = {&Cpoint5, &Cpoint6, &Cpoint7, &Cpoint8};
    for (int c = 0; c < 4; ++c) {
        SetPointCorner(c + 1, (*low[c])[bottom]);
        CellWork.x[c + 5] = CellWork.x[c + 1];
        CellWork.y[c + 5] = CellWork.y[c + 1];
        CellWork.z[c + 5] = Pz1[(*high[c])[top]];
    }
}

// Each corner node spans from its bed (level 1) to its water surface (level NoGridLinesZ).
void CornersFromStructuredGrid(int i, int j) {
    for (int c = 0; c < 4; ++c) {
        const int a = i + kColumnCornerDi[c], b = j + kColumnCornerDj[c];
        CellWork.x[c + 1] = CellWork.x[c + 5] = Gridx[a][b];
        CellWork.y[c + 1] = CellWork.y[c + 5] = Gridy[a][b];
        CellWork.z[c + 1] = Gridz[a][b][1];
        CellWork.z[c + 5] = Gridz[a][b][NoGridLinesZ];
    }
}

// Numbers the columns of one block that get a cell; false, with NoCells
// untouched, when they would not fit.
bool NumberColumns(const BlockRecord& r, bool everyColumn) {
    // The cells are counted first, so a block that does not fit fails before NoCells or any column
    // changes.
    int wanted = 0;
    for (int j = r.jFirst; j <= r.jLast; ++j) {
        for (int i = r.iFirst; i <= r.iLast; ++i) wanted += everyColumn || BottomCellSlot(i, j) > 0 ? 1 : 0;
    }
    if (wanted > 0 && !CellFits(NoCells + wanted)) return false;
    for (int j = r.jFirst; j <= r.jLast; ++j) {
        for (int i = r.iFirst; i <= r.iLast; ++i) {
            if (!everyColumn && BottomCellSlot(i, j) <= 0) continue;
            const int n = ++NoCells;
            ColumnCell(i, j) = n;
            C2DFlag[n] = 1;
            SetCellColumn(n, i, j);
            // The column's old bottom cell is kept in TakenBottom before Gridz[i][j][0] is pointed
            // at the new cell. TakenBottomCell can then give it back.
            if (everyColumn) {
                // A grid file holds the columns' own bottom cells, not this block.
                if (TakenBottom.size() <= static_cast<size_t>(n)) TakenBottom.resize(static_cast<size_t>(n) + 1, 0);
                TakenBottom[static_cast<size_t>(n)] = BottomCellSlot(i, j);
                Gridz[i][j][0] = n;
            }
        }
    }
    return true;
}

// Builds the numbered cells of one block in numbering order. On a capacity
// stop the cells not built yet are given back.
bool BuildColumns(const BlockRecord& r, bool fromStructuredGrid) {
    for (int j = r.jFirst; j <= r.jLast; ++j) {
        for (int i = r.iFirst; i <= r.iLast; ++i) {
            const int n = ColumnCell(i, j);
            // Skips columns without a number and numbers below the new block's first cell, so only
            // cells of this block are built.
            if (n <= 0 || n < BlockTable[NoBlocks + 1].firstCell) continue;
            if (!RoomForCell()) {
                // Gives back this cell's number and every later one: NoCells falls to n - 1.
                NoCells = n - 1;
                ReportBlockCapacity();
                return false;
            }
            if (fromStructuredGrid) {
                CornersFromStructuredGrid(i, j);
            } else {
                const int bottom = BottomCellSlot(i, j);
                CornersFromColumn(bottom, TopOfColumn(bottom));
            }
            LinkPlanNeighbours(r, i, j);
            AddHexCell(n);
            if (CapacityReached()) {
                // Cell n was added, so NoCells stays at n and the later numbered cells are
                // dropped.
                NoCells = n;
                ReportBlockCapacity();
                return false;
            }
        }
    }
    return true;
}

// The started record becomes block NoBlocks, and FirstCell and LastCell take its range.
// JoinOpenSides runs only when NoEdges is positive.
void CloseBlock() {
    BlockRecord& r = BlockTable[++NoBlocks];
    r.lastCell = NoCells;
    r.lastSurface = NoSurfaces;
    r.lastPoint = NoPoints;
    FirstCell = r.firstCell;
    LastCell = r.lastCell;
    if (NoEdges <= 0) return;
    JoinOpenSides(r.firstCell, r.lastCell);
}

// CellIndex3 must cover nodes 0 to NoGridLinesX + 1 and 0 to NoGridLinesY + 1, and have more than
// one level.
bool ArraysReady() {
    return CellIndex3.exists() && Gridz.exists() && C2DFlag.exists() && CellIndex3.extent3() > 1 &&
           CellIndex3.extent1() > static_cast<size_t>(NoGridLinesX + 1) &&
           CellIndex3.extent2() > static_cast<size_t>(NoGridLinesY + 1);
}

}  // namespace

void AddDepthAveragedBlock() {
    // A depth-averaged block already last in the table is dropped from the count, so the new block
    // takes its place.
    if (NoBlocks > 0 && BlockTable[NoBlocks].depthAveraged == 1) --NoBlocks;
    if (!ArraysReady() || NoBlocks >= kMaxBlocks) {
        ReportBlockCapacity();
        return;
    }
    StartRecord(BlockTable[NoBlocks + 1]);
    ClearCellColumns(NoCells + 1);
    for (int i = 0; i <= NoGridLinesX + 1; ++i) {
        // Column numbers are cleared first, so plan neighbours see only cells numbered by this
        // call.
        for (int j = 0; j <= NoGridLinesY + 1; ++j) ColumnCell(i, j) = 0;
    }
    // Each block is numbered and then built before the next one. Only columns that already have
    // cells get one, with corners from their own cells.
    for (int b = 1; b <= NoBlocks; ++b) {
        const BlockRecord& r = BlockTable[b];
        if (!NumberColumns(r, false)) {
            ReportBlockCapacity();
            return;
        }
        if (!BuildColumns(r, false)) return;
    }
    CloseBlock();
}

// One cell for every column of block 1, even a dry one, spanning bed to surface from the
// structured grid. The columns' bottom-cell slots are pointed at these cells.
void AddDepthAveragedBlockAlt() {
    if (!ArraysReady() || NoBlocks < 1 || NoBlocks >= kMaxBlocks) {
        ReportBlockCapacity();
        return;
    }
    BlockRecord& r = BlockTable[NoBlocks + 1];
    StartRecord(r);
    const BlockRecord& first = BlockTable[1];
    r.iFirst = first.iFirst;
    r.iLast = first.iLast;
    r.jFirst = first.jFirst;
    r.jLast = first.jLast;
    ClearCellColumns(NoCells + 1);
    if (!NumberColumns(first, true)) {
        ReportBlockCapacity();
        return;
    }
    if (!BuildColumns(first, true)) return;
    CloseBlock();
}
