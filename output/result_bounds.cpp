// One pass over the fields the outputs carry, before any of them is written.
#include "output/result_bounds.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "base/fatal.h"
#include "base/log.h"
#include "base/output_guard.h"
#include "base/status.h"
#include "output/bed_state_layout.h"
#include "state/flow_data.h"
#include "state/globals.h"
#include "state/grid_data.h"
#include "state/sediment_data.h"
#include "state/timei_data.h"

namespace {

bool DisplacementsHeld = false;
double GridDepthAsRead = 0.0;

// The readers of `bedres` and `con2res` take a fraction a rounding outside
// 0 to 1 (a solver step may leave one there); so does the check.
constexpr double kFractionRounding = 1e-6;
// The readers refuse a level beyond this (m): a run must not write one.
constexpr double kLevelLimit = 1e6;
// Small grids are checked faster than threads are woken.
constexpr int kParallelFrom = 20000;

// The first index of first..last for which `bad` holds, 0 for none. The
// smallest such index whatever the threads, so that the cell named does not
// depend on their number.
template <class Bad>
int FirstBad(int first, int last, const Bad& bad) {
    int found = INT_MAX;
#pragma omp parallel for reduction(min : found) if (last - first >= kParallelFrom)
    for (int n = first; n <= last; ++n) {
        if (bad(n)) found = std::min(found, n);
    }
    return found == INT_MAX ? 0 : found;
}

[[noreturn]] __attribute__((format(printf, 1, 2))) void Refuse(const char* fmt, ...) {
    char what[400];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(what, sizeof what, fmt, args);
    va_end(args);
    SetStatusText(" Error: a result no run can hold ");
    FailWithLog(kImpossibleResultStatus, "Error: %s: no run can hold it, and no file of this result is written\n",
                what);
}

// Cells whose arrays reach them.
int CheckedCells(const Array1<double>& a) {
    return a.exists() ? std::min(NoCells, static_cast<int>(a.size()) - 1) : 0;
}

// The largest distance two points of the grid can be apart: the diagonal of
// the box of the cell centres, widened by the largest distance from a centre
// to a face on either side.
double GridSize() {
    const int cells = std::min({CheckedCells(Cxcenter), CheckedCells(Cycenter), CheckedCells(Czcenter)});
    if (cells < 1) return 0.0;
    double lo[3] = {Cxcenter[1], Cycenter[1], Czcenter[1]}, hi[3] = {lo[0], lo[1], lo[2]};
    for (int c = 2; c <= cells; ++c) {
        const double p[3] = {Cxcenter[c], Cycenter[c], Czcenter[c]};
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    }
    double half = 0.0;
    const int surfaces = std::min({NoSurfaces, static_cast<int>(Fdist1.size()) - 1, static_cast<int>(Fdist2.size()) - 1});
    for (int s = 1; s <= surfaces; ++s) half = std::max({half, Fdist1[s], Fdist2[s]});
    return std::hypot(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]) + 2.0 * half;
}

void CheckCellFields() {
    const bool displacements = DisplacementsHeld;
    const struct {
        const Array1<double>* field;
        const char* name;
    } fields[] = {
        {&Cu, displacements ? "displacement x" : "velocity u"},
        {&Cv, displacements ? "displacement y" : "velocity v"},
        {&Cw, displacements ? "displacement z" : "velocity w"},
        {&Ck, "turbulent kinetic energy k"},
        {&Cepsilon, "dissipation epsilon"},
        {&Pres, "pressure"},
    };
    for (const auto& f : fields) {
        const Array1<double>& a = *f.field;
        const int c = FirstBad(1, CheckedCells(a), [&a](int n) { return !std::isfinite(a[n]); });
        if (c == 0) continue;
        Refuse("the %s of cell %d is not a finite number (%g)", f.name, c, a[c]);
    }
    if (!displacements) return;
    const int cells = std::min({CheckedCells(Cu), CheckedCells(Cv), CheckedCells(Cw)});
    const double size = GridSize();
    const int c = FirstBad(1, cells, [size](int n) { return std::hypot(Cu[n], Cv[n], Cw[n]) > size; });
    if (c == 0) return;
    Refuse("the displacement of cell %d, %g m, is larger than the grid (%g m from corner to corner)", c,
           std::hypot(Cu[c], Cv[c], Cw[c]), size);
}

bool OutsideFraction(double x) { return !(x >= -kFractionRounding && x <= 1.0 + kFractionRounding); }

void CheckConcentrations() {
    if (!conc.exists() || conc.extent1() < 1) return;
    const int cells = std::min(NoCells, static_cast<int>(conc.extent2()) - 1);
    const int sizes = std::min(NoSizes, static_cast<int>(conc.extent1()) - 1);
    for (int s = 0; s <= sizes; ++s) {
        const int c = FirstBad(1, cells, [s](int n) { return OutsideFraction(conc[s][n]); });
        if (c == 0) continue;
        if (s == 0) Refuse("the total concentration of cell %d is %g, outside 0 to 1 (a volume fraction)", c, conc[0][c]);
        Refuse("the concentration of size %d in cell %d is %g, outside 0 to 1 (a volume fraction)", s, c,
               conc[s][c]);
    }
}

// The fractions of the layers that `bedres` holds.
void CheckBedFractions() {
    if (NoBedCells < 1 || !BSedDistrib.exists()) return;
    const int columns = std::min(NoBedCells, static_cast<int>(BSedDistrib.extent3()) - 1);
    const int sizes = std::min(NoSizes, static_cast<int>(BSedDistrib.extent2()) - 1);
    ForEachBedStateLayer(false, [columns, sizes](int layer) {
        if (layer < 0 || static_cast<size_t>(layer) >= BSedDistrib.extent1()) return;
        for (int s = 1; s <= sizes; ++s) {
            const int b = FirstBad(1, columns, [layer, s](int n) { return OutsideFraction(BSedDistrib[layer][s][n]); });
            if (b == 0) continue;
            Refuse("the fraction of size %d in bed layer %d of water column %d is %g, outside 0 to 1", s, layer, b,
                   BSedDistrib[layer][s][b]);
        }
    });
}

// The bed and water levels of the nodes `bedres` holds. The water stands
// within the grid's levels, its lowest bed to its highest bed and its depth
// (the largest depth of the grid letter U or Y read or made, which a free
// surface or a bed change cannot move) and the levels of a `timei` series,
// widened below by that depth and above by a hundred of it.
constexpr double kRiseDepths = 100.0;

void CheckLevels() {
    if (!Gridz.exists() || NoGridLinesZ < 1 || Gridz.extent3() <= static_cast<size_t>(NoGridLinesZ)) return;
    double lowBed = INFINITY, highBed = -INFINITY;
    ForEachBedStateNode([&](int i, int j) {
        const double bed = Gridz[i][j][1], water = BedStateWaterLevel(i, j);
        if (!std::isfinite(bed) || std::fabs(bed) > kLevelLimit) {
            Refuse("the bed level at node (%d, %d) is %g m, not a finite level within 1e6 m", i, j, bed);
        }
        if (!std::isfinite(water) || std::fabs(water) > kLevelLimit) {
            Refuse("the water level at node (%d, %d) is %g m, not a finite level within 1e6 m", i, j, water);
        }
        lowBed = std::min(lowBed, bed);
        highBed = std::max(highBed, bed);
    });
    const double depth = GridDepthAsRead;
    if (!(depth > 0.0) || !(lowBed <= highBed)) return;
    // The levels a `timei` series gives the water belong to the grid's
    // extent: a series may raise the surface above the grid as read.
    double lowLevel = lowBed, highLevel = highBed + depth;
    const int rows = TimeiLevel.exists() ? std::min<int>(NoTimeiSteps, static_cast<int>(TimeiLevel.size())) : 0;
    for (int t = 0; t < rows; ++t) {
        for (const double z : {TimeiLevelFlag != 0 ? TimeiLevel[t] : NAN,
                               TimeiLevel2Flag != 0 && TimeiLevel2.exists() && t < static_cast<int>(TimeiLevel2.size())
                                   ? TimeiLevel2[t]
                                   : NAN}) {
            if (!std::isfinite(z) || std::fabs(z) > kLevelLimit) continue;
            lowLevel = std::min(lowLevel, z);
            highLevel = std::max(highLevel, z);
        }
    }
    // Above, a surface drawn up by the flow (backwater of a narrow or
    // steep reach, a transient surface) may stand several depths over the
    // grid as read; a hundred depths it never reaches but by running away.
    const double low = lowLevel - depth, high = highLevel + kRiseDepths * depth;
    ForEachBedStateNode([&](int i, int j) {
        if (!BedStateNodeWet(i, j)) return;
        const double water = BedStateWaterLevel(i, j);
        if (water >= low && water <= high) return;
        Refuse("the water level at node (%d, %d) is %g m, outside the grid's levels (%g to %g m) widened by its "
               "depth (%g m) below and %g times it above",
               i, j, water, lowLevel, highLevel, depth, kRiseDepths);
    });
}

}  // namespace

void NoteDisplacementFields(bool held) { DisplacementsHeld = held; }
void NoteGridAsRead() {
    double largest = MaxGridDepth > 0.0 ? MaxGridDepth : 0.0;
    if (Gridz.exists() && NoGridLinesZ >= 1 && Gridz.extent3() > static_cast<size_t>(NoGridLinesZ)) {
        ForEachBedStateNode([&largest](int i, int j) {
            if (BedStateNodeWet(i, j)) largest = std::max(largest, BedStateWaterLevel(i, j) - Gridz[i][j][1]);
        });
    }
    GridDepthAsRead = std::isfinite(largest) ? largest : 0.0;
}

void BeginResultChecks() {
    DisplacementsHeld = false;
    GridDepthAsRead = 0.0;
    SetOutputFileGuard(CheckResultFieldsBeforeWriting);
}

void EndResultChecks() { SetOutputFileGuard(nullptr); }

void CheckResultFieldsBeforeWriting(const std::string&) {
    if (FlowFailedFlag == 1) return;
    CheckCellFields();
    CheckConcentrations();
    CheckBedFractions();
    CheckLevels();
}
