// Blocks coupled to a partner block (F 238): the pressure shifted to match
// the partner's on average, and the node levels taken from the partner
// columns.
#include <algorithm>
#include <cmath>

#include "grid/grid_services.h"
#include "state/cell_lookup.h"
#include "state/flow_data.h"
#include "state/surface_data.h"
#include "surface/surface_levels.h"
#include "surface/surface_services.h"

namespace {

// The partner entry of column (i, j); a column number that is not positive or lies past the end of
// Bconnection reads as 0, unconnected.
int ConnectionOf(int i, int j) {
    const int n = ColumnNumber(i, j);
    return n > 0 && n < static_cast<int>(Bconnection.size()) ? Bconnection[n] : 0;
}

double& Level(int i, int j) { return Gridz[i][j][NoGridLinesZ]; }

void SmoothNode(int i, int j) {
    // The weights 4 × 0.125 + 0.5 sum to 1, so this is a weighted mean keeping half the node's own
    // level. Neighbours already visited in the sweep enter with their new values.
    Level(i, j) = 0.125 * (Level(i - 1, j) + Level(i, j - 1) + Level(i + 1, j) + Level(i, j + 1)) + 0.5 * Level(i, j);
}

void TakePartnerLevels(const BlockRecord& r) {
    const int i1 = r.iFirst, i2 = r.iLast, j1 = r.jFirst, j2 = r.jLast;
    for (int j = j1 - 1; j <= j2; ++j) {
        for (int i = i1 - 1; i <= i2; ++i) {
            if (!IsGridNode(i, j)) continue;
            // Nodes on the low edge (i1 - 1 or j1 - 1) use the block's first column. If that
            // column has no partner, its four neighbours are tried and the first nonzero entry
            // wins.
            const int ii = std::max(i, i1), jj = std::max(j, j1);
            int p = ConnectionOf(ii, jj);
            for (const auto& [di, dj] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
                if (p != 0) break;
                p = ConnectionOf(ii + di, jj + dj);
            }
            if (p <= 0 || p > NoBedCells || !IsGridCell(Bcellt[p])) continue;
            Level(i, j) = CellLevel(TopCellAbove(Bcellt[p]));
        }
    }
    // Only interior nodes are smoothed, forward then backward, so the block's outer node lines
    // keep the partner levels.
    for (int j = j1; j <= j2 - 1; ++j) {
        for (int i = i1; i <= i2 - 1; ++i) SmoothNode(i, j);
    }
    for (int j = j2 - 1; j >= j1; --j) {
        for (int i = i2 - 1; i >= i1; --i) SmoothNode(i, j);
    }
}

}  // namespace

void AverageCoupledPressure() {
    const bool links = Clink.exists();
    for (int b = 1; b <= LastBlock(); ++b) {
        const BlockRecord& r = BlockTable[b];
        if (r.overlapLevel <= 0) continue;
        const int first = std::max(r.firstCell, 1), last = std::min(r.lastCell, NoCells);
        double own = 0.0, linked = 0.0;
        int n = 0;
        for (int c = first; links && c <= last; ++c) {
            const int l = Clink[c];
            if (!IsGridCell(l)) continue;
            own += Pres[c];
            linked += Pres[l];
            ++n;
        }
        if (n == 0) continue;
        // The block is shifted by the difference of the two means. With an own mean of 100 and a
        // linked mean of 103, every cell of the block, linked or not, rises by 3.
        const double d = linked / n - own / n;
        for (int c = first; c <= last; ++c) Pres[c] += d;
    }
}

void AdjustCoupledBlockLevels() {
    if (!Bconnection.exists()) return;
    Bconnection[0] = 0;
    if (BlockCouplingOption == 5) ComputeColumnConnections();
    for (int b = 2; b <= LastBlock(); ++b) {
        if (BlockTable[b].overlapLevel > 0) TakePartnerLevels(BlockTable[b]);
    }
}
