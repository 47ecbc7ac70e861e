// The five-field kernels of the fast driver. Each writes straight into the
// five-row arrays, so one cell loop serves U, V, W, k and epsilon where the
// default driver assembles each equation on its own. The terms are those of
// the default driver (its turbulence laws and wall laws), so that a faster
// assembly converges to the same flow.
#include "drivers/fast_kernels.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "base/region_fatal.h"
#include "drivers/residuals.h"
#include "drivers/water_pass.h"
#include "flow/cell_chunks.h"
#include "flow/conductance.h"
#include "flow/flow_services.h"
#include "flow/second_order.h"
#include "flow/turbulence_common.h"
#include "solver/cell_stencil.h"
#include "state/cell_lookup.h"
#include "state/globals.h"
#include "state/time_series.h"

namespace {

constexpr int kU = 0, kV = 1, kW = 2, kK = 3, kEps = 4;
constexpr double kFixedInverse = 1e-14;
constexpr double kSmallestScale = 1e-10;

bool Has(int n) { return n > 0; }

constexpr int kEquationOfRow[kFastRows] = {1, 2, 3, 5, 6};

// A side type that has a coefficient slot (1 south .. 6 top).
bool HasSlot(int type) { return type >= 1 && type <= 6; }

// The k or epsilon pass of the default driver takes another eddy viscosity
// than the momentum equations: epsilon's is divided by 1.3 under the
// models that divide it; the Richardson damping of the scalars and the
// bed-form terms of the momentum equations (F 290, F 281 1) set the
// others apart.
bool TakesOwnViscosity(int eq) {
    if (eq == 6 && DividesEpsilonViscosity(TurbulenceModel)) return true;
    return TurbDensFlag > 0 || F290Value1 > 1e-10 || F281Option == 1;
}

// ... or diffuses with another Prandtl factor as well.
bool TakesOwnDiffusion(int eq) { return TakesOwnViscosity(eq) || PrandtlFactor(eq) != PrandtlFactor(1); }

// The viscosities of the k (5) and epsilon (6) passes, where they are their own.
struct OwnViscosity {
    std::vector<double> visc, viscz;
    bool on = false;
};
OwnViscosity g_own[2];

OwnViscosity& OwnViscosityOf(int eq) { return g_own[eq - 5]; }

const double* ViscosityOf(int eq) {
    const OwnViscosity& o = OwnViscosityOf(eq);
    return o.on ? o.visc.data() : Ceddyvisc.data();
}

int LastActive() { return std::min(LastCell, NoCells); }

// The pressure difference along one axis: central with both neighbours,
// one-sided with one; a negative neighbour number gives none. `second`
// takes the second-order one-sided difference where the next cell exists.
double AxisPressureDifference(int c, int lo, int hi, const Array1<int>& towardsLo, const Array1<int>& towardsHi,
                              bool second) {
    if (lo < 0 || hi < 0) return 0.0;
    if (Has(lo) && Has(hi)) return 0.5 * (Pres[hi] - Pres[lo]);
    if (Has(hi)) {
        const int next = towardsHi[hi];
        if (!second || next == 0) return Pres[hi] - Pres[c];
        return next > 0 ? 0.5 * (4.0 * Pres[hi] - 3.0 * Pres[c] - Pres[next]) : 0.0;
    }
    if (Has(lo)) {
        const int next = towardsLo[lo];
        if (!second || next == 0) return Pres[c] - Pres[lo];
        return next > 0 ? 0.5 * (3.0 * Pres[c] - 4.0 * Pres[lo] + Pres[next]) : 0.0;
    }
    return 0.0;
}

// Mass flux per area of inflow group g, or nothing when the group brings
// no water in at this time. A series that takes water out through the group
// gives a flux below 0: the mass source of the pressure correction takes
// the series' discharge as it stands, so the momentum must not bring in the
// group's own discharge there, and the group is an outflow, as in the
// default driver.
std::optional<double> InflowFlux(int g) {
    const DischargeGroupRecord& r = DischargeGroups[g];
    const double area = r.area + 1e-30;
    if (TimeiInflowFlag <= 0) return r.discharge / area;
    // One row is taken as it stands and none leaves the group's own
    // discharge: no interval is ever read before the first row.
    const std::optional<SeriesPoint> at = LocateInTimei(stime);
    double q = r.discharge;
    if (at) q = 1000.0 * at->of([g](int row) { return TimeiDischarge[row][g]; });
    if (q == 0.0 || !std::isfinite(q)) return std::nullopt;
    return q / area;
}

}  // namespace

bool FastArraysReady() {
    const size_t cells = static_cast<size_t>(NoCells) + 1;
    for (const Array2<double>* a : {&CfMulti, &InvApMulti, &CsourceMulti}) {
        if (a->extent1() < static_cast<size_t>(kFastRows) || a->extent2() < cells) return false;
    }
    return true;
}

void KeepTurbulenceViscosities() {
    for (int eq : {5, 6}) {
        OwnViscosity& o = OwnViscosityOf(eq);
        o.on = TurbulenceSolved() && TakesOwnViscosity(eq);
        if (!o.on) continue;
        Equation = eq;
        ComputeEddyViscosity(FirstCell, LastActive());
        const size_t n = static_cast<size_t>(NoCells) + 1;
        o.visc.assign(Ceddyvisc.data(), Ceddyvisc.data() + n);
        o.viscz.assign(Ceddyviscz.data(), Ceddyviscz.data() + n);
    }
}

void ComputeKEpsilonSourcesFast() {
    const int model = TurbulenceModel;
    if (model >= 2 && model <= 7) return;
    // The production of variants 0 and 1 of F 272, as the default driver forms it.
    const int variant = TurbulenceProductionVariant == 1 ? 1 : 0;
    const double* const nuK = ViscosityOf(5);
    const double* const nuEps = ViscosityOf(6);
    const EpsilonLaw epsilon;
    const int last = LastActive();
    for (int c = FirstCell; c <= last; ++c) {
        const double strain = IsWallCell(c) ? 0.0 : CellStrain(c, variant);
        const double k = Ck[c], eps = Cepsilon[c], vol = Cvol[c];
        const TurbulenceCellTerms tk = KTerms(model, k, eps, vol, strain * nuK[c] / vol);
        const TurbulenceCellTerms te = epsilon(k, eps, vol, nuEps[c], strain * nuEps[c] / vol);
        InvApMulti[kK][c] = tk.sink;
        CsourceMulti[kK][c] = tk.source;
        InvApMulti[kEps][c] = te.sink;
        CsourceMulti[kEps][c] = te.source;
    }
}

void ComputeWallLawsFast() {
    const int first = FirstCell, last = LastActive();
    if (first > last) return;
    // Under the usual laws only the cells with a wall-law face change, and
    // the law replaces their terms: those cells are taken over alone.
    // Otherwise (F 305, F 92 1, model 3) every cell goes through the law.
    const bool wallCellsOnly = FaceWallLawFlag != 1 && NearBedOption != 1 && TurbulenceModel != 3;
    static std::vector<int> walls;
    walls.clear();
    if (wallCellsOnly) {
        for (int c = first; c <= last; ++c) {
            if (IsWallCell(c)) walls.push_back(c);
        }
    }
    const int kept = Equation;
    const int rows = TurbulenceSolved() ? kFastRows : kK;
    static std::vector<WallLawRow> alone;
    alone.clear();
    for (int r = 0; r < rows; ++r) {
        double* const ap = &InvApMulti[r][0];
        double* const src = &CsourceMulti[r][0];
        Equation = kEquationOfRow[r];
        if (!wallCellsOnly) {
            std::copy(ap + first, ap + last + 1, Cap.data() + first);
            std::copy(src + first, src + last + 1, Csource.data() + first);
            ApplyWallLaws(first, last);
            std::copy(Cap.data() + first, Cap.data() + last + 1, ap + first);
            std::copy(Csource.data() + first, Csource.data() + last + 1, src + first);
        } else if (WallLawsKeepToWallCells(Equation)) {
            alone.push_back({Equation, ap, src});
        } else {
            ApplyWallLaws(first, last);
            for (const int c : walls) {
                ap[c] = Cap[c];
                src[c] = Csource[c];
            }
        }
    }
    // The listed cells alone, without two more scans of the range per row.
    ApplyWallLawsToWallCells(walls, alone);
    Equation = kept;
}

void AddOwnTurbulenceDiffusion() {
    if (!TurbulenceSolved()) return;
    const int kept = Equation;
    Equation = 1;
    const Conductance shared;
    const bool second = SecondOrderEquation();
    Equation = kept;
    // The shared coefficients of a first-order unsteady run keep 1 - theta
    // of their value (FinishConvectionDiffusion); so does the difference.
    const double keep = !second && TimeStep > 1e-8 && Theta > 1e-8 ? 1.0 - Theta : 1.0;
    const int firstSurface = FirstSurface, lastSurface = LastSurface;
    for (int eq : {5, 6}) {
        if (!TakesOwnDiffusion(eq)) continue;
        Conductance own = shared;
        own.sigma = PrandtlFactor(eq);
        if (const OwnViscosity& o = OwnViscosityOf(eq); o.on) {
            own.visc = o.visc.data();
            own.viscz = o.viscz.data();
        }
        const int row = eq == 5 ? kK : kEps;
        const double* const phi = &CfMulti[row][0];
        double* const src = &CsourceMulti[row][0];
        shared.Dispatch([&]<bool kConstant, bool kDamped, bool kExtra>() {
            for (int s = firstSurface; s <= lastSurface; ++s) {
                const int c1 = shared.cell1[s], c2 = shared.cell2[s];
                if (c1 == 0 || c2 == 0) continue;
                const double f = shared.flux[s];
                const double d = second ? own.DUnweighted<kConstant, kDamped, kExtra>(s, c1, c2) -
                                              shared.DUnweighted<kConstant, kDamped, kExtra>(s, c1, c2)
                                        : own.D<kConstant, kDamped, kExtra>(s, c1, c2, f, false) -
                                              shared.D<kConstant, kDamped, kExtra>(s, c1, c2, f, false);
                const double change = keep * d * (phi[c2] - phi[c1]);
                if (HasSlot(shared.type1[s]) && c1 > 0) src[c1] += change;
                if (HasSlot(shared.type2[s]) && c2 > 0) src[c2] -= change;
            }
        });
    }
}

void ComputePressureGradients() {
    const bool second = F69Int5 != 0;
    const int last = LastActive();
    for (int c = FirstCell; c <= last; ++c) {
        const double di = AxisPressureDifference(c, Ccellw[c], Ccelle[c], Ccellw, Ccelle, second);
        const double dj = AxisPressureDifference(c, Ccells[c], Ccelln[c], Ccells, Ccelln, second);
        const double dk = AxisPressureDifference(c, Ccellb[c], Ccellt[c], Ccellb, Ccellt, false);
        const int e = Csurfe[c], w = Csurfw[c], n = Csurfn[c], s = Csurfs[c], t = Csurft[c], b = Csurfb[c];
        CsourceMulti[kU][c] -= 0.5 * ((Fareax[e] + Fareax[w]) * di + (Fareax[n] + Fareax[s]) * dj + (Fareax[t] + Fareax[b]) * dk);
        CsourceMulti[kV][c] -= 0.5 * ((Fareay[e] + Fareay[w]) * di + (Fareay[n] + Fareay[s]) * dj + (Fareay[t] + Fareay[b]) * dk);
        CsourceMulti[kW][c] -= dk * Fareaz[t];
    }
}

void SetInflowBoundaryConditionsFast() {
    if (NoCells > 0) {
        CdischargeGroup[NoCells] = 0;  // the bounds check of the whole range
        ForCellChunks(1, NoCells, [marks = CdischargeGroup.data()](int first, int last, int) {
            std::fill(marks + first, marks + last + 1, 0);
        });
    }
    for (int g = kFirstGroup; g <= kLastGroup; ++g) {
        const DischargeGroupRecord& r = DischargeGroups[g];
        const int count = GroupListLength(r);
        if (count == 0 || (r.groupType != 0 && r.groupType != 1)) continue;
        std::optional<double> q;
        if (r.groupType == 1) {
            q = InflowFlux(g);
            if (!q) continue;
            if (*q < 0.0) q.reset();  // water taken out: marked as an outflow
        }
        for (int n = 0; n < count; ++n) {
            const int s = r.surfaceList[n];
            const int c = GroupSurfaceCell(s);
            if (c == 0) continue;
            if (!q) {
                CdischargeGroup[c] = -g;
                continue;
            }
            const double a = Farea[s];
            const double inflow = a * *q;
            const double momentum = *q * *q * 0.001 * a;
            for (int row = 0; row < kFastRows; ++row) InvApMulti[row][c] += inflow;
            CdischargeGroup[c] = g;
            CsourceMulti[kU][c] += momentum * Fvecx[s] * Fsign[s];
            CsourceMulti[kV][c] += momentum * Fvecy[s] * Fsign[s];
            CsourceMulti[kK][c] += r.inflowK * inflow;
            CsourceMulti[kEps][c] += r.inflowEps * inflow;
        }
    }
}

void CheckResidualFast() {
    for (int eq = 1; eq <= 6; ++eq) {
        // A run without a scale has nothing to measure against: it fails,
        // as the residual of the other drivers does.
        if (ResidualScale[eq] < kSmallestScale) {
            FailAnywhere(kResidualNotSetStatus, "Error, residual not set for equation no. %d\n", eq);
            return;
        }
    }
    Array1<double>* fields[kFastRows] = {&Cu_res, &Cv_res, &Cw_res, &Ck_res, &Cepsilon_res};
    const int last = LastActive();
    double* slots[kFastRows];
    for (int r = 0; r < kFastRows; ++r) {
        // The per-cell residuals exist only with F 153 = 1.
        slots[r] = CellResidualFlag == 1 && fields[r]->size() > static_cast<size_t>(last) ? fields[r]->data() : nullptr;
    }
    const CellStencil s = CurrentCellStencil(CurrentConvectionScheme() == 1);
    if (s.cells <= static_cast<size_t>(last)) return;
    double sums[kFastRows] = {};
    const auto sweep = [&]<bool kFar>() {
        for (int c = FirstCell; c <= last; ++c) {
            const CellTerms t = LoadCellTerms<kFar>(s, c);
            for (int r = 0; r < kFastRows; ++r) {
                const double d = InvApMulti[r][c];
                if (!(d > kFixedInverse)) continue;
                double* phi = &CfMulti[r][0];
                const double change = (SumCellTerms<PlainField, kFar>(t, phi) + CsourceMulti[r][c] - phi[c] / d) * d;
                sums[r] += std::fabs(change);
                if (slots[r]) slots[r][c] = change;
            }
        }
    };
    if (s.far()) {
        sweep.template operator()<true>();
    } else {
        sweep.template operator()<false>();
    }
    // Under a layer block k and epsilon keep their start values, unsolved, and
    // nothing lowers their equations' residuals: counted, they would hold a
    // settled flow from converging. They count 0, as in the default driver.
    if (AppendedBlockFlag != 0) sums[kK] = sums[kEps] = 0.0;
    for (int r = 0; r < kFastRows; ++r) MaxResidual[kEquationOfRow[r]] = sums[r] / ResidualScale[kEquationOfRow[r]];
}
