// The plan levels of the multigrid behind the grid's own cells: one column
// cell per wet water column of the structured blocks, then coarser levels of
// up to 2 x 2 cells of the level below, linked sideways only. Their cell
// ranges go into the block records behind the last block.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "base/fatal.h"
#include "base/log.h"
#include "solver/multigrid_levels.h"
#include "solver/solver_notices.h"
#include "solver/solver_services.h"
#include "state/cell_lookup.h"
#include "state/flow_data.h"
#include "state/grid_data.h"
#include "state/params_f150.h"
#include "state/params_f200.h"
#include "state/params_f50.h"
#include "state/params_g.h"
#include "state/run_state.h"
#include "state/sediment_data.h"
#include "state/solver_data.h"

namespace {

// Layer-block options from this one on start the column cell at the first
// cell that takes part in the stress count.
constexpr int kCountedColumnsOption = 6;

// The blocks that get column cells and coarser groups: depthAveraged 0, field11 1 and layerBlock
// 0, all three at once.
bool Building(const BlockRecord& r) { return r.depthAveraged == 0 && r.field11 == 1 && r.layerBlock == 0; }

// A cell number beyond the per-cell arrays ends the run.
[[noreturn]] void Overflow() {
    LogAppend("Error: Number of cells in the unstructured arrays are too small\n");
    LogAppend("when using the multi-grid solver, as it needs extra arrays. \n");
    LogAppend("Increase the array sizes on the F 65 data set.\n");
    LogAppend("Current value that needs increase: %d\n", MaxCeller);
    EndRun(-1);
}

class LevelBuilder {
public:
    // room_ is the smallest size among every per-cell array that newCell or the level equations
    // write, so one check on a new cell number covers them all. It starts at the largest size_t so
    // that the first min takes the first size.
    LevelBuilder() {
        for (const size_t n : {Ccelle.size(), Ccellw.size(), Ccelln.size(), Ccells.size(), Ccellt.size(),
                               Ccellb.size(), C2DFlag.size(), Cchildren.extent1(), Cap.size(), Cae.size(),
                               Caw.size(), Can.size(), Cas.size(), Csource.size(), Cwork.size()}) {
            room_ = std::min(room_, n);
        }
        // MaxCeller also caps the room. A negative value counts as 0, so the first newCell then
        // ends the run.
        room_ = std::min(room_, static_cast<size_t>(std::max(MaxCeller, 0)));
    }

    // Level-L cell at grid position (i, j), 0 outside the index.
    int at(int i, int j, int level) const {
        if (i < 0 || j < 0 || static_cast<size_t>(i) >= CellIndex3.extent1() ||
            static_cast<size_t>(j) >= CellIndex3.extent2()) {
            return 0;
        }
        // Level L lives in slot L - 1, so the column level (2) is slot 1 and level 3 is slot 2.
        // Only i and j are checked here; the slot stays in range through the InIndex test on the
        // level count.
        return CellIndex3[i][j][level - 1];
    }

    int newCell() {
        const int n = next_;
        // The check runs before the increment, so with room_ 500 the last cell handed out is 499.
        if (static_cast<size_t>(n) >= room_) Overflow();
        ++next_;
        // A new cell starts with no side links, no children and no parent, and with C2DFlag set to
        // 1.
        Ccelle[n] = Ccellw[n] = Ccelln[n] = Ccells[n] = Ccellt[n] = Ccellb[n] = 0;
        C2DFlag[n] = 1;
        for (int k = 0; k <= kSE; ++k) Cchildren[n][k] = 0;
        return n;
    }
    int last() const { return next_ - 1; }

private:
    size_t room_ = static_cast<size_t>(-1);
    // Level cells are numbered straight after the grid's own cells, so each level's range follows
    // the one before it.
    int next_ = NoCells + 1;
};

bool InIndex(const BlockRecord& r, size_t levels) {
    // The index must hold one position past the block's last i and j, because ColumnLevel reads
    // the neighbour at i + 1 and j + 1. It must also hold a slot for every level, and the block
    // must lie inside Gridz.
    return r.iFirst >= 1 && r.jFirst >= 1 && static_cast<size_t>(r.iLast) + 1 < CellIndex3.extent1() &&
           static_cast<size_t>(r.jLast) + 1 < CellIndex3.extent2() && static_cast<size_t>(r.iLast) < Gridz.extent1() &&
           static_cast<size_t>(r.jLast) < Gridz.extent2() && levels < CellIndex3.extent3();
}

// The cell of the column that the column cell starts at: the bed cell, or
// with counted layer blocks the lowest cell counted more than once.
int ColumnStart(int bed) {
    if (LayerBlockOption < kCountedColumnsOption || !CstressCount.exists()) return bed;
    // The walk follows Ccellt upwards and stops at the first non-grid cell or after NoCells steps,
    // so a loop in the links cannot hang it.
    for (int c = bed, n = 0; IsGridCell(c) && n <= NoCells; c = Ccellt[c], ++n) {
        if (static_cast<size_t>(c) < CstressCount.size() && CstressCount[c] > 1) return c;
    }
    // When no cell of the column is counted more than once, the result is 0 and ColumnLevel gives
    // that column no column cell.
    return 0;
}

int ColumnTop(int c) {
    // Climbs to the highest grid cell above c, again in at most NoCells steps. c itself comes back
    // when nothing lies above it.
    for (int n = 0; IsGridCell(Ccellt[c]) && n < NoCells; ++n) c = Ccellt[c];
    return c;
}

void ColumnLevel(LevelBuilder& lb) {
    for (int b = 1; b <= LastBlock(); ++b) {
        const BlockRecord& r = BlockTable[b];
        if (!Building(r)) continue;
        for (int j = r.jFirst; j <= r.jLast; ++j) {
            for (int i = r.iFirst; i <= r.iLast; ++i) {
                const int start = ColumnStart(GridColumnBottom(i, j));
                if (start == 0) continue;
                const int n = lb.newCell();
                const int top = ColumnTop(start);
                CellIndex3[i][j][1] = n;
                Cchildren[n][kSW] = start;
                Cchildren[n][kNW] = top;
                // Every cell numbered from the start to the top gets this column cell as its
                // parent, so the cells of a column are taken as numbered consecutively from start
                // to top.
                for (int c = start; c <= top; ++c) Cchildren[c][kParent] = n;
            }
        }
    }
    // The side links need a second pass, because a neighbour at i + 1, j + 1 or in a later block
    // only gets its column cell once the first pass is done. A side outside the index, or without
    // a column, stays 0.
    for (int b = 1; b <= LastBlock(); ++b) {
        const BlockRecord& r = BlockTable[b];
        if (!Building(r)) continue;
        for (int j = r.jFirst; j <= r.jLast; ++j) {
            for (int i = r.iFirst; i <= r.iLast; ++i) {
                const int n = CellIndex3[i][j][1];
                if (n == 0) continue;
                Ccelle[n] = lb.at(i + 1, j, 2);
                Ccellw[n] = lb.at(i - 1, j, 2);
                Ccells[n] = lb.at(i, j - 1, 2);
                Ccelln[n] = lb.at(i, j + 1, 2);
            }
        }
    }
}

// Column cells whose column borders another block's across a face the grid
// links but the index does not.
void LinkAcrossBlocks(const LevelBuilder& lb) {
    // This needs more than one block and the arrays that lead from a bed cell to its grid
    // position; otherwise only the index links from ColumnLevel remain.
    if (NoBlocks <= 1 || !Bkooi.exists() || !Bkooj.exists() || !Cbedcell.exists()) return;
    for (int b = 1; b <= LastBlock(); ++b) {
        const BlockRecord& r = BlockTable[b];
        if (r.depthAveraged != 0 || r.field11 != 1) continue;
        for (int j = r.jFirst; j <= r.jLast; ++j) {
            for (int i = r.iFirst; i <= r.iLast; ++i) {
                const int n = CellIndex3[i][j][1];
                const int bed = GridColumnBottom(i, j);
                if (n == 0 || bed == 0) continue;
                for (Array1<int>* side : {&Ccells, &Ccelle, &Ccelln, &Ccellw}) {
                    // The same side arrays hold both the grid cells' links and the level cells'
                    // links. m is the bed cell's neighbour on this side, and the column cell only
                    // takes a link on a side the index left at 0.
                    const int m = (*side)[bed];
                    if ((*side)[n] != 0 || !IsGridCell(m)) continue;
                    // Cbedcell turns the neighbour into a column number, and Bkooi and Bkooj give
                    // that column's grid position. The level-2 cell found there becomes this
                    // side's link.
                    const int col = Cbedcell[m];
                    if (col < 0 || static_cast<size_t>(col) >= Bkooi.size() || static_cast<size_t>(col) >= Bkooj.size()) {
                        continue;
                    }
                    (*side)[n] = lb.at(Bkooi[col], Bkooj[col], 2);
                }
            }
        }
    }
}

int Child(int n, int k) { return n != 0 ? Cchildren[n][k] : 0; }

void CoarserLevel(LevelBuilder& lb, int level) {
    // s is this level's stride in grid positions and h is the stride of the level below. Level 3
    // has s 2 and h 1; level 4 has s 4 and h 2, so a level-4 cell at (1, 1) groups the level-3
    // cells at (1, 1), (1, 3), (3, 1) and (3, 3).
    const int s = 1 << (level - 2), h = s / 2;
    for (int b = 1; b <= LastBlock(); ++b) {
        const BlockRecord& r = BlockTable[b];
        if (!Building(r)) continue;
        for (int j = r.jFirst; j <= r.jLast; j += s) {
            for (int i = r.iFirst; i <= r.iLast; i += s) {
                // At a block's last row or column the group has no north or east half. For
                // example, with jLast 5 at level 3, j = 5 gives 5 + 1 > 5, so only sw and se can
                // be present.
                const bool north = j + h <= r.jLast, east = i + h <= r.iLast;
                const int sw = lb.at(i, j, level - 1);
                const int nw = north ? lb.at(i, j + h, level - 1) : 0;
                const int se = east ? lb.at(i + h, j, level - 1) : 0;
                const int ne = north && east ? lb.at(i + h, j + h, level - 1) : 0;
                // Cell numbers are positive, so the sum is 0 only when all four children are
                // missing, and then no coarse cell is made.
                if (sw + nw + se + ne <= 0) continue;
                const int n = lb.newCell();
                CellIndex3[i][j][level - 1] = n;
                // The children fill slots 1 to 4 in the order SW, NW, NE, SE, and each present
                // child gets the new cell as its parent.
                const int kids[] = {sw, nw, ne, se};
                for (int k = 0; k < 4; ++k) {
                    Cchildren[n][k + 1] = kids[k];
                    if (kids[k] != 0) Cchildren[kids[k]][kParent] = n;
                }
                // The cell at i - s is linked both ways only when the two groups face each other
                // through a child pair: our sw with its SE, or our nw with its NE.
                const int w = i - s > 0 ? lb.at(i - s, j, level) : 0;
                if (w != 0 && ((sw != 0 && Child(w, kSE) != 0) || (nw != 0 && Child(w, kNE) != 0))) {
                    Ccellw[n] = w;
                    Ccelle[w] = n;
                }
                // The same rule holds to the south, our sw against its NW or our se against its
                // NE. East and north links are set from the other cell, since the loops run west
                // to east and south to north.
                const int t = j - s > 0 ? lb.at(i, j - s, level) : 0;
                if (t != 0 && ((sw != 0 && Child(t, kNW) != 0) || (se != 0 && Child(t, kNE) != 0))) {
                    Ccells[n] = t;
                    Ccelln[t] = n;
                }
            }
        }
    }
}

// A side of a cell by the surface types 1 south, 2 east, 3 north, 4 west.
Array1<int>* SideLinks(int type) {
    switch (type) {
        case 1: return &Ccells;
        case 2: return &Ccelle;
        case 3: return &Ccelln;
        case 4: return &Ccellw;
        default: return nullptr;
    }
}

// Gives 0 for cell 0, for negative numbers and for numbers past the child records.
int Parent(int c) { return c > 0 && static_cast<size_t>(c) < Cchildren.extent1() ? Cchildren[c][kParent] : 0; }

// Blocks joined along an edge pair: their level cells at the pair are linked
// on every level.
void LinkEdgePairs() {
    if (!EdgePairs.exists() || MultigridLevels <= 0) return;
    const int pairs = std::min(NoEdgePairs, static_cast<int>(EdgePairs.extent1()) - 1);
    for (int p = 1; p <= pairs; ++p) {
        const int f = EdgePairs[p][0];
        if (!IsGridSurface(f) || static_cast<size_t>(f) >= Fcell1.size()) continue;
        int c1 = Fcell1[f], c2 = Fcell2[f];
        // Both cells must be grid cells, and at least one must have no cell below it.
        if (!IsGridCell(c1) || !IsGridCell(c2) || (Ccellb[c1] != 0 && Ccellb[c2] != 0)) continue;
        Array1<int>* side1 = SideLinks(Ftype1[f]);
        Array1<int>* side2 = SideLinks(Ftype2[f]);
        // Step 1 reaches the column cells and each later step the next coarser level, overwriting
        // the index links there. A surface type outside 1 to 4 leaves that side alone.
        for (int step = 1; step <= MultigridLevels; ++step) {
            c1 = Parent(c1);
            c2 = Parent(c2);
            if (c1 == 0 && c2 == 0) break;
            if (side1 && c1 != 0) (*side1)[c1] = c2;
            if (side2 && c2 != 0) (*side2)[c2] = c1;
        }
    }
}

void ClearLevelRecords() {
    for (int rec = std::max(NoBlocks, 0) + 1; rec <= kMaxBlocks; ++rec) {
        // Only records behind the blocks that are marked as level records are reset, so a rebuild
        // with fewer levels leaves no stale level record behind.
        if (BlockTable[rec].depthAveraged != kLevelRecordKind) continue;
        BlockTable[rec].depthAveraged = 0;
        BlockTable[rec].gridLevel = 0;
    }
}

}  // namespace

void BuildMultigridLevels() {
    // The old records are cleared and the count is set to 0 first, so every early return below
    // leaves no levels at all.
    ClearLevelRecords();
    MultigridLevels = 0;
    if (!Cchildren.exists() || Cchildren.extent2() <= kSE || !CellIndex3.exists() || !C2DFlag.exists() ||
        !Gridz.exists()) {
        NoticeOnce("The multigrid levels need the child records of F 168; no levels are built\n");
        return;
    }
    if (NoBlocks + 1 > kMaxBlocks) {
        NoticeOnce("The block table has no room for the multigrid levels; no levels are built\n");
        return;
    }
    int extent = 0;
    for (int b = 1; b <= LastBlock(); ++b) {
        const BlockRecord& r = BlockTable[b];
        // The extent is the larger count of columns or rows, plus one; a block from i 1 to 10
        // gives 10 + 2 - 1 = 11.
        if (Building(r)) extent = std::max({extent, r.jLast + 2 - r.jFirst, r.iLast + 2 - r.iFirst});
    }
    // No building block, or one with no columns: nothing to build.
    if (extent < 2) return;
    // This is the natural log: an extent of 11 gives floor(2.40) + 3 = 5, that is levels 2 to 5 in
    // the records NoBlocks + 1 to NoBlocks + 4.
    int levels = static_cast<int>(std::log(static_cast<double>(extent))) + 3;
    // Level L takes record NoBlocks + L - 1 and index slot L - 1, so both the block table and the
    // third extent of CellIndex3 cap the count.
    const int fit = std::min(kMaxBlocks - NoBlocks + 1, static_cast<int>(CellIndex3.extent3()) - 1);
    if (levels > fit) {
        NoticeOnce("The block table holds only some of the multigrid levels; the coarsest are left out\n");
        levels = fit;
    }
    for (int b = 1; b <= LastBlock(); ++b) {
        // Every building block is checked before MultigridLevels is set, so a failing block leaves
        // the count at 0.
        if (Building(BlockTable[b]) && !InIndex(BlockTable[b], static_cast<size_t>(levels))) {
            NoticeOnce("A block lies outside the grid index; no multigrid levels are built\n");
            return;
        }
    }
    MultigridLevels = levels;

    BlockRecord& column = BlockTable[NoBlocks + 1];
    column.firstCell = NoCells + 1;
    column.firstSurface = NoSurfaces + 1;
    column.firstPoint = NoPoints;
    column.gridLevel = 2;
    column.depthAveraged = kLevelRecordKind;
    column.overlapLevel = 0;
    column.field11 = 0;
    const int kTop = static_cast<int>(CellIndex3.extent3()) - 1;
    const int iTop = std::min(NoGridLinesX + 1, static_cast<int>(CellIndex3.extent1()) - 1);
    const int jTop = std::min(NoGridLinesY + 1, static_cast<int>(CellIndex3.extent2()) - 1);
    // Index entries from an earlier build are cleared over the whole grid, up to the larger of the
    // level count and NoGridLinesZ, plus one, capped at the last slot.
    const int kClear = std::min(std::max(levels, NoGridLinesZ) + 1, kTop);
    for (int i = 0; i <= iTop; ++i) {
        for (int j = 0; j <= jTop; ++j) {
            for (int k = 0; k <= kClear; ++k) CellIndex3[i][j][k] = 0;
        }
    }

    // A cell that no column of this build takes (dried, regenerated, in a
    // block left out) must not point at the level cell of an earlier build.
    const int gridCells = std::min(NoCells, static_cast<int>(Cchildren.extent1()) - 1);
    for (int c = 1; c <= gridCells; ++c) Cchildren[c][kParent] = 0;

    LevelBuilder lb;
    ColumnLevel(lb);
    LinkAcrossBlocks(lb);
    // With no column cells at all, lastCell stays at NoCells, below firstCell, so Cells reads the
    // range as empty.
    column.lastCell = lb.last();
    column.lastSurface = NoSurfaces;
    column.lastPoint = NoPoints;

    // Each level's range starts right after the last cell of the level before, since newCell
    // numbers consecutively.
    for (int level = 3; level <= levels; ++level) {
        BlockRecord& rec = BlockTable[NoBlocks + level - 1];
        rec.firstCell = lb.last() + 1;
        CoarserLevel(lb, level);
        rec.lastCell = lb.last();
        rec.depthAveraged = kLevelRecordKind;
        rec.gridLevel = level;
    }
    BlockRecord& coarsest = BlockTable[NoBlocks + MultigridLevels - 1];
    // A coarsest level of a single cell is dropped. The count goes down by one and its record
    // stops being a level record, but the cell keeps its number.
    if (coarsest.firstCell == coarsest.lastCell) {
        --MultigridLevels;
        coarsest.depthAveraged = 0;
        coarsest.gridLevel = 0;
    }
    // Level cells see no far neighbours.
    for (Array1<double>* a : {&Caee, &Caww, &Cann, &Cass, &Catt, &Cabb}) {
        // An array too short to hold every level cell is left unchanged.
        if (a->size() <= static_cast<size_t>(lb.last())) continue;
        for (int n = NoCells + 1; n <= lb.last(); ++n) (*a)[n] = 0.0;
    }
    // This comes last because it climbs the parent chain through every level up to the final
    // MultigridLevels.
    LinkEdgePairs();
}
