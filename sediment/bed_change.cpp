// The default bed change of a morphology time step (F 255 0) and the
// follow-up that all bed-change routines share: node links of coupled
// blocks, outflow defect, slope limiting, intermediate results and the
// grid regenerated every F 99 iterations.
#include "sediment/bed_change.h"

#include <algorithm>
#include <cmath>

#include "flow/flow_services.h"
#include "grid/grid_services.h"
#include "grid/level_blocks.h"
#include "sediment/sediment_services.h"
#include "state/cell_lookup.h"
#include "state/globals.h"
#include "surface/groundwater.h"
#include "surface/surface_levels.h"
#include "surface/surface_regeneration.h"
#include "surface/surface_services.h"

namespace {

// Only blocks whose record has depthAveraged 0, gridLevel 0 and field11 1 get the corner
// distribution.
bool SelectedBlock(const BlockRecord& r) { return r.depthAveraged == 0 && r.gridLevel == 0 && r.field11 == 1; }

// The suspended sediment of the active cells, sizes 1..NoSizes (m3).
double SuspendedVolume() {
    // Without conc or Cvol it gives 0, so the regeneration then books no change.
    if (!conc.exists() || !Cvol.exists()) return 0.0;
    const int sizes = std::min(NoSizes, static_cast<int>(conc.extent1()) - 1);
    const int last = std::min({LastCell, static_cast<int>(conc.extent2()) - 1, static_cast<int>(Cvol.size()) - 1});
    double sum = 0.0;
    for (int s = 1; s <= sizes; ++s) {
        for (int c = std::max(FirstCell, 1); c <= last; ++c) sum += Cvol[c] * conc[s][c];
    }
    return sum;
}

void CopyNode(int fromI, int fromJ, int toI, int toJ) {
    if (!IsGridNode(fromI, fromJ) || !IsGridNode(toI, toJ)) return;
    // The bed slot of Gridz and plane 1 of GridLevels are copied together so the two stay equal.
    Gridz[toI][toJ][1] = Gridz[fromI][fromJ][1];
    GridLevels[1][toI][toJ] = GridLevels[1][fromI][fromJ];
}

void Regenerate(bool timeStamps) {
    // Marks 41 to 51 are taken only when timeStamps is set; the rebuild itself runs either way.
    auto stamp = [timeStamps](int slot) {
        if (timeStamps) Stamp(slot);
    };
    stamp(41);
    Unstructure();
    stamp(42);
    if (NoGridLevels > 0) BuildGridLevelBlocks();
    stamp(43);
    metric();
    stamp(48);
    UpdateWaterColumnsAfterRegrid();
    stamp(51);
    // CinvAp of the active cells is zeroed before the surface fluxes are computed on the new grid.
    for (int c = std::max(FirstCell, 1); c <= std::min(LastCell, static_cast<int>(CinvAp.size()) - 1); ++c) CinvAp[c] = 0.0;
    ComputeSurfaceFluxes(FirstSurface, LastSurface);
    if (SurfaceResultsDue()) WriteSurfaceResults("Written from bedchange, after grid update");
}

}  // namespace

void DistributeBedChangeToCorners() {
    // Columns run in block, i, j order and each reads corner levels that earlier columns already
    // moved, since the limits come from the current Gridz.
    const CornerRules rules;
    for (int k = 1; k <= std::min(NoBlocks, kMaxBlocks); ++k) {
        const BlockRecord& r = BlockTable[k];
        if (!SelectedBlock(r)) continue;
        const ColumnBlock block{r.iFirst, r.iLast, r.jFirst, r.jLast};
        for (int i = r.iFirst; i <= r.iLast; ++i) {
            for (int j = r.jFirst; j <= r.jLast; ++j) {
                const int c = GridColumnBottom(i, j);
                if (c < 1) continue;
                // The column's change is indexed by its bed cell, while c gives the neighbours and
                // geometry.
                DistributeColumnChange(i, j, Cbedcell[c], c, block, rules);
            }
        }
    }
}

void FollowChildBlockNodes() {
    if (!GridSlideLevel.exists() || NoBoundaryCells <= 1 || NoBlocks <= 0) return;
    for (int k = std::min(NoBlocks, kMaxBlocks); k >= 1; --k) {
        const BlockRecord& r = BlockTable[k];
        if (r.overlapLevel > 1) continue;
        // A block's columns iFirst..iLast have corner nodes from iFirst - 1 to iLast, hence the
        // lower bounds.
        for (int i = r.iFirst - 1; i <= r.iLast; ++i) {
            for (int j = r.jFirst - 1; j <= r.jLast; ++j) {
                if (!IsGridNode(i, j) || static_cast<size_t>(i) >= GridSlideLevel.extent1() ||
                    static_cast<size_t>(j) >= GridSlideLevel.extent2()) {
                    continue;
                }
                const int li = GridSlideLevel[i][j][0], lj = GridSlideLevel[i][j][1];
                // A positive first entry names the linked node (li, lj), whose level this node
                // takes.
                if (li > 0) CopyNode(li, lj, i, j);
            }
        }
    }
}

void FollowConnectedColumns() {
    if (!Bconnection.exists() || NoBoundaryCells <= 1 || NoBedCells <= 0) return;
    const int last = std::min(NoBedCells, static_cast<int>(Bconnection.size()) - 1);
    for (int b = 1; b <= last; ++b) {
        const int p = Bconnection[b];
        // Only the node at each column's own (Bkooi, Bkooj) is copied, from column b to its
        // partner p; a partner out of range is skipped.
        if (p > 0 && p <= NoBedCells) CopyNode(Bkooi[b], Bkooj[b], Bkooi[p], Bkooj[p]);
    }
}

void FinishBedChange(bool timeStamps) {
    if (BedOutflowDefectOption != 0) ComputeBedOutflowDefect();
    if (BedSlopeLimitOption > 0 || BedGridMoveFlag >= 1) MoveGridPointsFromBedChange();
    if (SurfaceResultsDue()) WriteSurfaceResults("Written from bedchange, before grid update");
    // Taken before the regeneration so the suspended volume it changes can be booked after it.
    const double before = SuspendedVolume();
    if (timeStamps) {
        Stamp(39);
        Stamp(40);
    }
    // Example: RegridInterval 10 regenerates at Iter 1, 11, 21; an interval of 0 makes fmod return
    // NaN, so no regeneration runs.
    if (std::fabs(std::fmod(static_cast<double>(Iter - 1), static_cast<double>(RegridInterval))) < 0.001) {
        Regenerate(timeStamps);
    }
    const double after = SuspendedVolume();
    // The lost volume is booked as mass, 1000 times SedRelativeDensity per unit volume.
    SuspVolumeChangeDefect += (before - after) * 1000.0 * SedRelativeDensity;
}

void ComputeBedChange() {
    if (DebugOption == 'P') Stamp(37);
    // Bed cell 0 stands for no column; zeroing its area lets a neighbour without a bed cell add
    // nothing to the corner weights.
    if (Barea.exists()) Barea[0] = 0.0;
    if (F144Option == 5) ComputeBedMoveFromFluxes();
    DistributeBedChangeToCorners();
    if (DebugOption == 'P') Stamp(38);
    if (F144Option == 1 || F144Option == 3 || F144Option == 6) ComputeBedMoveFromFluxes();
    if (BankFailureOption > 0) ComputeSeepageBankErosion();
    // The child-block nodes follow only after every column and the seepage bank erosion have moved
    // their nodes.
    FollowChildBlockNodes();
    FinishBedChange(true);
}
