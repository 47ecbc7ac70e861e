// Small services of the free-surface updates: the columns' depths and Froude
// numbers, smoothing of the new node levels, the check of a solved level
// equation, the level correction per column and the water volume.
#include <cmath>

#include "base/log.h"
#include "grid/metric_steps.h"
#include "state/flow_data.h"
#include "state/surface_data.h"
#include "surface/surface_levels.h"
#include "surface/surface_services.h"

namespace {

// A column counts as wet when GridColumnBottom gives it a nonzero bottom cell.
bool Wet(int i, int j) { return GridColumnBottom(i, j) != 0; }

// The new level slot of node (i, j).
double& NewLevel(int i, int j) { return Gridz[i][j][NoGridLinesZ + 1]; }

// Smooths node (i, j) towards m with the F 154 weight, in both top slots.
void Smooth(int i, int j, double m) {
    const double a = SurfaceSmoothingValue;
    // Blends the new level towards m. For example, with weight 0.25, level 10 and m 12, the result
    // is 0.75 × 10 + 0.25 × 12 = 10.5.
    const double v = (1.0 - a) * NewLevel(i, j) + a * m;
    // Both top slots get the result, so they agree after smoothing.
    Gridz[i][j][NoGridLinesZ] = NewLevel(i, j) = v;
}

// Reads the new slot in place. With i and j rising, the neighbours (i-1, j) and (i, j-1) have
// already been smoothed in this sweep, so the result depends on the loop order.
double MeanOfFour(int i, int j) {
    return 0.25 * (NewLevel(i - 1, j) + NewLevel(i, j - 1) + NewLevel(i + 1, j) + NewLevel(i, j + 1));
}
// The two-neighbour means serve nodes on the block's boundary rows, where a four-point mean would
// reach outside the block.
double MeanAlongI(int i, int j) { return 0.5 * (NewLevel(i - 1, j) + NewLevel(i + 1, j)); }
double MeanAlongJ(int i, int j) { return 0.5 * (NewLevel(i, j - 1) + NewLevel(i, j + 1)); }

// Options 1 and 2: every node of the block, whatever its columns hold.
void SmoothWholeBlock(const BlockRecord& r, bool edgeRows) {
    const int k = NoGridLinesZ;
    for (int i = r.iFirst - 1; i <= r.iLast; ++i) {
        // Copies the current level into the new slot first, so the sweep smooths the present
        // levels.
        for (int j = r.jFirst - 1; j <= r.jLast; ++j) Gridz[i][j][k + 1] = Gridz[i][j][k];
    }
    for (int i = r.iFirst; i <= r.iLast - 1; ++i) {
        // Interior nodes take the four-point mean. The boundary rows jFirst-1 and jLast take the
        // mean along i. The four block corners are never smoothed.
        for (int j = r.jFirst; j <= r.jLast - 1; ++j) Smooth(i, j, MeanOfFour(i, j));
        Smooth(i, r.jFirst - 1, MeanAlongI(i, r.jFirst - 1));
        Smooth(i, r.jLast, MeanAlongI(i, r.jLast));
    }
    // Only option 2 also smooths the rows iFirst-1 and iLast.
    if (!edgeRows) return;
    for (int i : {r.iFirst - 1, r.iLast}) {
        for (int j = r.jFirst; j <= r.jLast - 1; ++j) Smooth(i, j, MeanAlongJ(i, j));
    }
}

// Options 3 and 4: only nodes inside wet water; 4 also the edge nodes whose
// two adjacent columns are wet.
void SmoothWetNodes(const BlockRecord& r, bool edges) {
    for (int i = r.iFirst; i <= r.iLast - 1; ++i) {
        for (int j = r.jFirst; j <= r.jLast - 1; ++j) {
            // Unlike the whole-block path, the new slot is not refreshed from slot k first. A node
            // is smoothed only when all four columns around it are wet.
            if (Wet(i, j) && Wet(i + 1, j) && Wet(i, j + 1) && Wet(i + 1, j + 1)) Smooth(i, j, MeanOfFour(i, j));
        }
        if (!edges) continue;
        // An edge node needs both columns beside it along the edge to be wet.
        if (Wet(i, r.jFirst) && Wet(i + 1, r.jFirst)) Smooth(i, r.jFirst - 1, MeanAlongI(i, r.jFirst - 1));
        if (Wet(i, r.jLast) && Wet(i + 1, r.jLast)) Smooth(i, r.jLast, MeanAlongI(i, r.jLast));
    }
    if (!edges) return;
    for (int j = r.jFirst; j <= r.jLast - 1; ++j) {
        if (Wet(r.iFirst, j) && Wet(r.iFirst, j + 1)) Smooth(r.iFirst - 1, j, MeanAlongJ(r.iFirst - 1, j));
        if (Wet(r.iLast, j) && Wet(r.iLast, j + 1)) Smooth(r.iLast, j, MeanAlongJ(r.iLast, j));
    }
}

}  // namespace

void ComputeFroudeNumbers(int first, int last) {
    // The requested range is clamped to the valid bed cells 1..NoBedCells.
    first = std::max(first, 1);
    last = std::min(last, NoBedCells);
    const bool pressure = (SurfaceVariant == 6 || SurfaceVariant == 7) && Bpressure.exists();
    const bool energy = CriticalLevelFlag > 0 && Benergy.exists() && (FreeSurfaceOption == 7 || FreeSurfaceOption == 9);
    for (int b = first; b <= last; ++b) {
        const int bottom = Bcellt[b];
        double h = 0.0, s = 0.0, p = 0.0;
        int n = 0;
        // h sums the cells' Ckdist, s sums the squared horizontal speed weighted by Ckdist, and p
        // and n give the pressure sum and the cell count.
        ForEachCellUp(bottom, [&](int c) {
            h += Ckdist[c];
            s += (Cu[c] * Cu[c] + Cv[c] * Cv[c]) * Ckdist[c];
            p += Pres[c];
            ++n;
        });
        // A column without cells has no depth, no speed and no pressure.
        if (!(h > 0.0)) {
            Bdepth[b] = Bfroude[b] = 0.0;
            if (pressure) Bpressure[b] = 0.0;
            continue;
        }
        // u is the Ckdist-weighted root-mean-square speed, and the depth is 2h. For example, with
        // h = 0.5 and a speed of 1, the depth is 1 and the Froude number is 1/√9.81 ≈ 0.32.
        const double u = std::sqrt(s / h);
        Bfroude[b] = u / std::sqrt(2.0 * h * 9.81);
        Bdepth[b] = 2.0 * h;
        if (energy) {
            const double hc = u * u / (CriticalFroude * CriticalFroude * 9.81);
            // Option 9 stores a level (hc plus the bottom cell's centre minus its Ckdist), while
            // option 7 stores the difference hc − h.
            const double e = FreeSurfaceOption == 9 ? hc + Czcenter[bottom] - Ckdist[bottom] : hc - h;
            // The first iteration takes the new value outright; later ones relax it as 0.9 old
            // plus 0.1 new.
            Benergy[b] = Iter <= 1 ? e : 0.9 * Benergy[b] + 0.1 * e;
        }
        // n is at least 1 here, because h > 0 needs at least one cell.
        if (pressure) Bpressure[b] = p / n;
    }
}

void SmoothWaterSurface() {
    const int option = SurfaceSmoothingOption;
    // Options outside 1..4 leave the levels untouched.
    if (option < 1 || option > 4) return;
    ForEachSurfaceBlock([option](const BlockRecord& r) {
        if (option <= 2) {
            SmoothWholeBlock(r, option == 2);
        } else {
            SmoothWetNodes(r, option == 4);
        }
    });
}

void CheckSurfaceCoefficients() {
    for (int blk = 1; blk <= std::min(NoBlocks, kMaxBlocks); ++blk) {
        const BlockRecord& r = BlockTable[blk];
        // Only blocks with depthAveraged, gridLevel and layerBlock all 0 are checked.
        if (r.depthAveraged != 0 || r.gridLevel != 0 || r.layerBlock != 0) continue;
        for (int c = std::max(r.firstCell, 1); c <= std::min(r.lastCell, NoCells); ++c) {
            if (Ccellb[c] != 0) continue;
            const bool strange = Cap[c] < 1e-5 || Cae[c] < -1e-10 || Caw[c] < -1e-10 || Cas[c] < -1e-10 ||
                                 Can[c] < -1e-10 || std::fabs(Cf[c]) > 1000.0;
            // A cell is reported only when some value is out of range and its solution is not
            // negligible. For example, Cap = 1e-6 with Cf = 0 stays silent.
            if (!strange || !(std::fabs(Cf[c]) > 1e-10)) continue;
            LogAppend("Warning, strange values in surface algorithm, F 36 %d, cell %d\n", FreeSurfaceOption, c);
            LogAppend("Cap, Cae, Caw, Cas, Can, Cf, Csource = %lf %lf %lf %lf %lf %lf %lf\n", Cap[c], Cae[c], Caw[c],
                      Cas[c], Can[c], Cf[c], Csource[c]);
            LogAppend("Froude no.: %lf\n", Bfroude[Cbedcell[c]]);
        }
    }
}

void CopyLevelToColumns() {
    // Runs only for F271Option 3 or 4, and only when the correction array exists.
    if ((F271Option != 3 && F271Option != 4) || !Blevelcorr.exists()) return;
    ForEachSurfaceBlock([](const BlockRecord& r) {
        // The loops include the nodes iFirst-1 and jFirst-1; a zero bottom means there is no
        // column there.
        for (int i = r.iFirst - 1; i <= r.iLast; ++i) {
            for (int j = r.jFirst - 1; j <= r.jLast; ++j) {
                const int c = GridColumnBottom(i, j);
                if (c == 0) continue;
                const int b = Cbedcell[c];
                // Option 4 halves the old value against the new one. For example, an old value of
                // 0.2 and Cf of 0.4 give 0.3.
                Blevelcorr[b] = F271Option == 3 ? Cf[c] : 0.5 * Blevelcorr[b] + 0.5 * Cf[c];
            }
        }
    });
}

double SumWaterVolume() {
    double v = 0.0;
    ForEachSurfaceBlock([&v](const BlockRecord& r) {
        for (int i = r.iFirst; i <= r.iLast; ++i) {
            // Adds the volume of every cell up each column of the surface blocks, starting from i
            // = iFirst and j = jFirst.
            for (int j = r.jFirst; j <= r.jLast; ++j) ForEachCellUp(GridColumnBottom(i, j), [&v](int c) { v += Cvol[c]; });
        }
    });
    return v;
}
