// The water-column tables after the cells were built or rebuilt.
#include <omp.h>

#include "base/fatal.h"
#include "base/log.h"
#include "base/status.h"
#include "grid/grid_services.h"
#include "state/flow_data.h"
#include "state/globals.h"
#include "state/grid_data.h"
#include "state/surface_data.h"

namespace {

// Only blocks with depthAveraged 0 and gridLevel 0 get water columns. NumberColumns and
// FillColumns both use this test, so their running counts n stay in step.
bool HasColumns(const BlockRecord& b) { return b.depthAveraged == 0 && b.gridLevel == 0; }

template <typename F>
void ForEachColumnNode(F f) {
    // Blocks go from 1 to NoBlocks and nodes i-major then j, which is the order NumberColumns
    // hands out numbers in. So the n-th call to f handles column n.
    for (int b = 1; b <= NoBlocks; ++b) {
        const BlockRecord& r = BlockTable[b];
        if (!HasColumns(r)) continue;
        for (int i = r.iFirst; i <= r.iLast; ++i) {
            for (int j = r.jFirst; j <= r.jLast; ++j) f(i, j);
        }
    }
}

void NumberColumns() {
    long total = 0;
    for (int b = 1; b <= NoBlocks; ++b) {
        const BlockRecord& r = BlockTable[b];
        if (HasColumns(r)) total += static_cast<long>(r.iLast - r.iFirst + 1) * (r.jLast - r.jFirst + 1);
    }
    // Column numbers start at 1, so a table of size s holds columns 1 to s-1. With s = 101, a
    // total of 100 fits and a total of 101 fails.
    if (total >= static_cast<long>(Bcellt.size()) && total > 0) {
        FailWithLog(-1, "Error: %ld water columns exceed the %zu allocated for them\n", total,
                    Bcellt.size() == 0 ? 0 : Bcellt.size() - 1);
    }
    NoBedCells = static_cast<int>(total);
    for (int i = 0; i <= NoGridLinesX + 1; ++i) {
        for (int j = 0; j <= NoGridLinesY + 1; ++j) pointbed[i][j] = 0;
    }
    int n = 0;
    for (int b = 1; b <= NoBlocks; ++b) {
        BlockRecord& r = BlockTable[b];
        // A block without columns gets firstColumn = n+1 and lastColumn = n, an empty range.
        r.firstColumn = n + 1;
        if (HasColumns(r)) {
            for (int i = r.iFirst; i <= r.iLast; ++i) {
                for (int j = r.jFirst; j <= r.jLast; ++j) {
                    ++n;
                    pointbed[i][j] = n;
                    Barea[n] = PlanArea[i][j];
                    Bkooi[n] = i;
                    Bkooj[n] = j;
                    Bnocells[n] = Bcellt[n] = 0;
                    Bdepth[n] = 0.0;
                }
            }
        }
        r.lastColumn = n;
    }
    for (int k = 1; k <= NoBedCells; ++k) {
        if (Binspace.exists()) Binspace[k] = 0.0;
        if (Bslide.exists()) Bslide[k] = 0;
    }
}

// Walks each column from its bottom cell up, giving its cells the column number.
void FillColumns() {
    for (int c = 0; c < MaxCeller && c < static_cast<int>(Cbedcell.size()); ++c) Cbedcell[c] = 0;
    int n = 0;
    ForEachColumnNode([&n](int i, int j) {
        // n still counts past NoBedCells, so the numbering matches NumberColumns, but nothing
        // beyond the tables is written.
        if (++n > NoBedCells) return;
        // Each node's bottom cell is stored as a double in level 0 of Gridz. A value outside 0 to
        // NoCells becomes 0, which gives an empty column.
        int c = static_cast<int>(Gridz[i][j][0]);
        if (c < 0 || c > NoCells) c = 0;
        Bcellt[n] = c;
        Bnocells[n] = 0;
        double sum = 0.0;
        // The step bound keeps a damaged top-neighbour chain from looping.
        for (int steps = 0; c > 0 && c <= NoCells && steps <= NoCells; ++steps) {
            Cbedcell[c] = n;
            ++Bnocells[n];
            sum += Ckdist[c];
            c = Ccellt[c];
        }
        // Twice the summed Ckdist of the chain. For example, cells with Ckdist 0.5 and 1.0 give a
        // Bdepth of 3.0.
        Bdepth[n] = 2.0 * sum;
    });
    if (Cbedcell.exists()) Cbedcell[0] = 0;
}

}  // namespace

bool UpdateWaterColumnsAfterRegrid() {
    if (!pointbed.exists() || !Bcellt.exists() || !Cbedcell.exists()) return false;
    PausePoint(5, "PauseFlag = 5, before interpolation");
    // Numbering and the column connections happen only while NoBedCells is still 0. Later calls
    // keep the numbers and only refill the columns' cells.
    const bool numbering = NoBedCells == 0;
    if (numbering) NumberColumns();
    // On a regenerated grid, the column tables are copied to the _old arrays before FillColumns
    // overwrites them.
    if (GridRegeneratedFlag == 1) {
        for (int n = 1; n <= NoBedCells; ++n) {
            Bcellt_old[n] = Bcellt[n];
            Bnocells_old[n] = Bnocells[n];
            Bdepth_old[n] = Bdepth[n];
        }
    }
    FillColumns();
    if (numbering && Bconnection.exists() && NoBoundaryCells > 1) ComputeColumnConnections();
    if (Blevelcorr.exists()) {
        for (int n = 1; n <= NoBedCells; ++n) Blevelcorr[n] = 0.0;
    }
    bool carried = false;
    if (Bnocells.exists()) {
        const bool regenerated = GridRegeneratedFlag == 1;
        TimingMarks[49] = omp_get_wtime();
        // Interpolation runs only for a regenerated grid that has Cu_old, and its result is what
        // this function returns.
        if (regenerated && Cu_old.exists()) carried = InterpolateToNewGrid();
        TimingMarks[50] = omp_get_wtime();
        FindDischargeGroupsParallel();
        // The metric of a regenerated grid flagged the surfaces of the groups
        // of the grid before; they are located on this one only now.
        if (regenerated) SetFlowFlags();
    }
    PausePoint(6, "PauseFlag = 6, after interpolation");
    // F147Int2 picks the cell array copied to its _old table: 0 copies Czcenter, 2 copies Ckdist,
    // and any other value copies nothing.
    if (F147Int2 == 0 && Czcenter_old.exists()) {
        for (int c = 1; c <= NoCells; ++c) Czcenter_old[c] = Czcenter[c];
    } else if (F147Int2 == 2 && Ckdist_old.exists()) {
        for (int c = 1; c <= NoCells; ++c) Ckdist_old[c] = Ckdist[c];
    }
    return carried;
}
