// What the eddy viscosity, the turbulence sources and the wall laws share:
// the models that split the epsilon diffusion from its production, wall
// cells, and the walk over the water columns that a cell range holds.
#pragma once

#include <cmath>
#include <limits>

#include "grid/column_cells.h"
#include "state/flow_data.h"
#include "state/globals.h"
#include "state/grid_data.h"

// Models whose epsilon production is multiplied by 1.3.
inline bool SplitsEpsilonPrandtl(int model) {
    return model == 0 || model == 2 || (model >= 8 && model <= 14) || (model >= 17 && model <= 20);
}

// Models whose epsilon pass diffuses with the eddy viscosity divided by 1.3
// (times 0.7692): the standard model, model 2 and the column models 8 to 13.
// Models 14 and 17 to 20 keep their full viscosity there.
inline bool DividesEpsilonViscosity(int model) { return model == 0 || model == 2 || (model >= 8 && model <= 13); }

// The diagonal (sink) and source of the k or epsilon (omega) equation of one
// cell. Both drivers build their turbulence rows from these, so that the
// fast driver solves the model of the default one.
struct TurbulenceCellTerms {
    double sink, source;
};

// k: dissipation and the production made with the k pass's viscosity.
inline TurbulenceCellTerms KTerms(int model, double k, double eps, double vol, double production) {
    return {model == 16 ? 1000.0 * 0.09 * eps * vol : 1000.0 * eps * vol / (k + 1e-20), production};
}

// The epsilon (omega) law of the run's model. `production` is made with the
// epsilon pass's own viscosity `nu` (divided by 1.3 where the model divides
// it), so that 1.3 C1 of the splitting models gives C1 again.
struct EpsilonLaw {
    int model = TurbulenceModel;
    double c1 = SplitsEpsilonPrandtl(TurbulenceModel) ? 1.3 * C1eps : C1eps;
    double c2 = C2eps;
    // With F 121 the production stands alone, but the sink is still the
    // pass's own.
    bool productionOnly = F121Flag > 0;

    TurbulenceCellTerms operator()(double k, double eps, double vol, double nu, double production) const {
        const double kk = k + 1e-20;
        if (model == 15 || model == 16) {
            return {1000.0 * 0.072 * eps * vol, productionOnly ? production : 0.52 * eps / kk * production};
        }
        if (model == 1) return {RngSink(k, eps, vol, nu, production), productionOnly ? production : 1.42 * eps / kk * production};
        return {1000.0 * c2 * eps * vol / kk, productionOnly ? production : c1 * eps / kk * production};
    }

    // The sink under the renormalisation-group constants.
    static double RngSink(double k, double eps, double vol, double nu, double production) {
        const double nuVol = vol * nu;
        // Without any viscosity the strain is unknown; take no strain.
        const double eta = nuVol > 0.0 ? std::sqrt(production / nuVol) * k / (eps + 1e-20) : 0.0;
        const double eta3 = eta * eta * eta;
        return (0.0845 * eta3 * (1.0 - eta / 4.38) / (1.0 + 0.012 * eta3) + 1.68) * 1000.0 * eps * vol / (k + 1e-20);
    }
};

// A cell with at least one wall-law face among its six surfaces.
inline bool IsWallCell(int c) {
    const int* flag = Fflagflow.data();
    return flag[Csurfe[c]] == -1 || flag[Csurfw[c]] == -1 || flag[Csurfs[c]] == -1 || flag[Csurfn[c]] == -1 ||
           flag[Csurft[c]] == -1 || flag[Csurfb[c]] == -1;
}

// Height of the centre of cell c above the bed of its column, when that bed
// is a wall-law face; otherwise no bed limits the wall distance.
inline double HeightAboveWallBed(int c) {
    double height = Ckdist[c];
    int bottom = c;
    for (int below = Ccellb[c]; below > 0; below = Ccellb[below]) {
        height += 2.0 * Ckdist[below];
        bottom = below;
    }
    return Fflagflow[Csurfb[bottom]] == -1 ? height : std::numeric_limits<double>::infinity();
}

// Calls fn(bed, lowest) once for every run of consecutive cells of one water
// column inside first..last: `bed` is the column's bed cell (which may lie
// outside the range) and `lowest` the lowest cell of the run. The run goes
// up from `lowest` through Ccellt while the cells stay in the range, so each
// cell of the range belongs to exactly one run. Column quantities gathered
// from `bed` are the same whichever chunk holds a cell, so chunked calls
// write only their own cells and give the result of one call over the whole
// range.
template <class Fn>
void ForEachColumnRun(int first, int last, Fn fn) {
    const int* below = Ccellb.data();
    for (int c = first; c <= last; ++c) {
        const int b = below[c];
        if (b >= first && b <= last && b > 0) continue;
        fn(ColumnBedCell(c), c);
    }
}

// True while cell p continues a run of ForEachColumnRun.
inline bool InRun(int p, int first, int last) { return p > 0 && p >= first && p <= last; }

// Component of the unit normal that belongs to the velocity equation.
inline double NormalPart(int equation, double nx, double ny, double nz) {
    return equation == 1 ? nx : equation == 2 ? ny : nz;
}

// The friction acts on the velocity along the wall: f (u - n (n.u)). Its
// normal part is a source from the current field, so nothing here acts on
// the component normal to the wall: in a column of several cells the
// pressure sets it. A cell alone in its column, bed below and surface
// above, has no pressure difference along W, so a W left by the first
// iterations stays for thousands of them, its only pull the neighbour
// coefficients, small against f, and its shear feeds k. There the wall
// holds the cell's own share of the normal part too, so that W decays
// towards what its neighbours carry. The depth-averaged drivers (F 68) keep
// the law as it was: their blocks are one layer by design and their
// columns carry the depth-averaged field.
inline void AddTangentialFriction(int c, double f, double nx, double ny, double nz) {
    const double e = NormalPart(Equation, nx, ny, nz);
    double normal = nx * Cu[c] + ny * Cv[c] + nz * Cw[c];
    if (Ccellt[c] == 0 && Ccellb[c] == 0 && Hydrostatic == 0) {
        normal -= e * (Equation == 1 ? Cu[c] : Equation == 2 ? Cv[c] : Cw[c]);
    }
    Cap[c] += f;
    Csource[c] += f * e * normal;
}
