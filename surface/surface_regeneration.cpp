#include "surface/surface_regeneration.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "base/output_file.h"
#include "flow/flow_services.h"
#include "grid/grid_services.h"
#include "grid/level_count_memory.h"
#include "output/output_services.h"
#include "solver/solver_services.h"
#include "state/flow_data.h"
#include "state/run_state_extra.h"
#include "state/surface_data.h"
#include "surface/surface_levels.h"
#include "surface/surface_services.h"

void ClearSurfaceElementZero() {
    for (Array1<int>* a : {&Ccells, &Ccellw, &Ccelln, &Ccelle}) (*a)[0] = 0;
    Pres[0] = 0.0;
    if (Bpressure.exists()) Bpressure[0] = 0.0;
}

bool SurfaceResultsDue() { return ResultStartIteration != 0 && ResultStartIteration < Iter; }

void WriteSurfaceResults(const char* title) {
    std::snprintf(ResultTitle, sizeof ResultTitle, "%s", title);
    WriteResults();
}

void ShiftSurfaceNodes(double dh, bool flat, double flatLevel, bool skipLayerBlocks) {
    const int k = NoGridLinesZ;
    const size_t nj = Gridz.extent2();
    std::vector<char> moved(Gridz.extent1() * nj, 0);
    for (int b = 1; b <= std::min(NoBlocks, kMaxBlocks); ++b) {
        const BlockRecord& r = BlockTable[b];
        if (r.gridLevel != 0 || r.depthAveraged != 0 || (skipLayerBlocks && r.layerBlock != 0)) continue;
        for (int i = r.iFirst - 1; i <= r.iLast; ++i) {
            for (int j = r.jFirst - 1; j <= r.jLast; ++j) {
                if (!IsGridNode(i, j)) continue;
                char& done = moved[static_cast<size_t>(i) * nj + static_cast<size_t>(j)];
                if (done != 0) continue;
                done = 1;
                Gridz[i][j][k] = flat ? flatLevel : Gridz[i][j][k] + dh;
                Gridz[i][j][k + 1] = Gridz[i][j][k];
            }
        }
    }
}

void TraceSurfaceShift(int& headerFlag, double dh, int top, double level) {
    std::FILE* f = OpenSideLog("boogie-t", headerFlag != 0);
    if (headerFlag == 0) {
        std::fputs("Time     dh    Czcenter   Ckdist   iSurfLocal  iPres  jPres   zval   ZRef\n", f);
        headerFlag = 1;
    }
    std::fprintf(f, "%lf %lf %lf %lf %d %d %d %lf %lf\n", stime, dh, Czcenter[top], Ckdist[top], top, iPres, jPres,
                 Gridz[iPres][jPres][NoGridLinesZ], level);
    CloseSideLog(f, "boogie-t");
}

namespace {

void CopyFieldsToOld(const SurfaceRegeneration& how) {
    const int first = how.wholeCellRange ? 1 : FirstCell;
    const int last = how.wholeCellRange ? NoCells : LastCell;
    if (how.secondOld && Cu_old2.exists()) {
        for (int c = first; c <= last; ++c) {
            Cu_old2[c] = Cu_old[c];
            Cv_old2[c] = Cv_old[c];
            Cw_old2[c] = Cw_old[c];
        }
    }
    if (Cu_old.exists()) {
        for (int c = first; c <= last; ++c) {
            Cu_old[c] = Cu[c];
            Cv_old[c] = Cv[c];
            Cw_old[c] = Cw[c];
            Pres_old[c] = Pres[c];
            Ck_old[c] = Ck[c];
            Cepsilon_old[c] = Cepsilon[c];
        }
    }
    // The velocity-correction factor is carried too: without its old copy
    // every carried column would start the next pass with no pressure
    // smoothing in its fluxes.
    if (CinvAp_old.exists()) {
        for (int c = first; c <= last; ++c) CinvAp_old[c] = CinvAp[c];
    }
}

// The neighbours of every cell: equal before and after a regeneration when
// the surface moved without a column gaining or losing a cell, so that each
// cell number still names the same cell.
std::vector<int> CellNeighbourTable() {
    std::vector<int> t;
    t.reserve(4 * static_cast<size_t>(NoCells) + 1);
    t.push_back(NoCells);
    for (int c = 1; c <= NoCells; ++c) {
        for (const Array1<int>* a : {&Ccellb, &Ccellt, &Ccelle, &Ccelln}) t.push_back((*a)[c]);
    }
    return t;
}

}  // namespace

void RegenerateUnderSurface(const SurfaceRegeneration& how) {
    CopyFieldsToOld(how);
    const std::vector<int> cellsBefore = CellNeighbourTable();
    if (how.layerBlock) {
        AppendColumnLayerBlock(1);
    } else {
        // A steady run's surface must settle: a node whose depth sits on a
        // threshold would otherwise add and remove its cells at every update.
        // So must that of a run in time steps that stops once it has
        // converged (F 221 1): it seeks the same steady state by its steps.
        // Off again however the generation ends: a run that ends inside it
        // must not leave the next generation of the process remembering.
        struct Remembering {
            explicit Remembering(bool on) { RememberLevelCountChanges(on); }
            ~Remembering() { RememberLevelCountChanges(false); }
        } remembering(SeeksSteadyState());
        Unstructure();
    }
    metric();
    const bool carried = UpdateWaterColumnsAfterRegrid();
    // Where cells came or went, the factors of 1/aP were carried onto the new
    // cells with the velocities, column by column, and are kept. Cleared, they
    // would take the pressure smoothing out of every flux of the next pass,
    // over the whole grid, each time one column gains or loses a cell: under
    // a surface that keeps crossing a layer's threshold that kick returns
    // with the updates and the flow never settles. Only a regeneration that
    // renumbered the cells without carrying the fields (the layer block's)
    // leaves factors that belong to other cells.
    if (!carried && CellNeighbourTable() != cellsBefore) {
        for (int c = 1; c <= NoCells; ++c) CinvAp[c] = 0.0;
    }
    ComputeSurfaceFluxes(FirstSurface, LastSurface);
    if (how.multigrid && MultigridChoice > 0 && NoBlocks >= 1 &&
        BlockTable[std::min(NoBlocks, kMaxBlocks)].depthAveraged == 0) {
        BuildMultigridLevels();
    }
    if (SurfaceResultsDue()) WriteSurfaceResults(how.title);
}

std::vector<double> TopNodeLevels() {
    std::vector<double> z;
    const int k = NoGridLinesZ;
    ForEachSurfaceBlock([&z, k](const BlockRecord& r) {
        for (int i = r.iFirst - 1; i <= r.iLast; ++i) {
            for (int j = r.jFirst - 1; j <= r.jLast; ++j) {
                if (IsGridNode(i, j)) z.push_back(Gridz[i][j][k]);
            }
        }
    });
    return z;
}

bool SurfaceMovesWholeSteps() {
    return FreeSurfaceOption == 3 || FreeSurfaceOption == 5 || FreeSurfaceOption == 6;
}

// Taken as it stands, a relaxed move of a tenth of each column's defect
// passes for settled while the defects still add up along the channel to
// the whole friction drop: the move is reported before its relaxation.
void MeasureSettling(const std::vector<double>& before, bool relaxed) {
    const std::vector<double> after = TopNodeLevels();
    if (after.size() != before.size() || after.empty()) {
        SurfaceLevelMismatch = 1e20;
        return;
    }
    double move = 0.0, low = after[0], high = after[0];
    for (size_t n = 0; n < after.size(); ++n) {
        move = std::max(move, std::fabs(after[n] - before[n]));
        low = std::min(low, after[n]);
        high = std::max(high, after[n]);
    }
    SurfaceLevelMismatch = relaxed && SurfaceRelaxation < 1.0 ? move / SurfaceRelaxation : move;
    SurfaceLevelSpan = high - low;
    SurfaceLevelMove = move;
    SurfaceMoveIteration = Iter;
}
