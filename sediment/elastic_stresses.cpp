// Linear-elastic displacements and stresses of the cells under their own
// weight (letter N with F 248 1). The three displacement components are
// solved in the velocity arrays with the cell-equation machinery of the flow.
#include <cmath>
#include <cstdio>

#include "base/fatal.h"
#include "base/log.h"
#include "base/status.h"
#include "flow/flow_services.h"
#include "grid/grid_services.h"
#include "output/result_bounds.h"
#include "sediment/cell_gradients.h"
#include "sediment/sediment_services.h"
#include "solver/solver_services.h"
#include "state/flow_data.h"
#include "state/globals.h"
#include "state/grid_data.h"
#include "state/sediment_data.h"
#include "surface/surface_services.h"

namespace {

constexpr int kStressRows = 13;
constexpr int kReportCell = 950;
constexpr int kPausePoint = 4;
constexpr int kPauseLater = 101;

// A time step above 1e-8 makes the solve unsteady: only then are the old displacement fields
// zeroed at the start and refreshed after each equation.
bool Unsteady() { return TimeStep > 1e-8; }

// Each row of Cstress holds one quantity per cell, indexed 1..NoCells. Rows 0 and 2 hold the
// normal stresses from the u and w gradients. Rows 3, 5 and 6 hold the coupling terms. Rows 1 and
// 4 hold ratios to row 2.
double* StressRow(int r) { return &Cstress[r][0]; }

struct Component {
    Array1<double>* field;
    Array1<double>* old;
};

// Equation 3 solves Cw and equation 2 solves Cv; any other number solves Cu, each paired with its
// own _old array.
Component ComponentOf(int e) {
    switch (e) {
        case 3: return {&Cw, &Cw_old};
        case 2: return {&Cv, &Cv_old};
        default: return {&Cu, &Cu_old};
    }
}

// Cells are indexed from 1, so every array needs NoCells + 1 entries. The extent checks turn an
// array left shorter than that into a false return rather than a later overrun.
bool EnsureArrays() {
    const size_t cells = static_cast<size_t>(NoCells) + 1;
    return Cstress.allocate(kStressRows, cells) && CstressRatio.allocate(cells) && CstressCount.allocate(cells) &&
           Cstress.extent2() >= cells && CstressRatio.size() >= cells && CstressCount.size() >= cells;
}

// Every run starts from zero displacements and zero rows 0 to 2. The old fields are cleared only
// when the solve is unsteady and all three exist, because only then are they read.
void ZeroStart() {
    double* r0 = StressRow(0);
    double* r1 = StressRow(1);
    double* r2 = StressRow(2);
    const bool old = Unsteady() && Cu_old.exists() && Cv_old.exists() && Cw_old.exists();
    for (int c = 1; c <= NoCells; ++c) {
        Cu[c] = Cv[c] = Cw[c] = 0.0;
        r0[c] = r1[c] = r2[c] = 0.0;
        if (old) Cu_old[c] = Cv_old[c] = Cw_old[c] = 0.0;
    }
}

// The top faces carry the displacement flux of the top cells.
void TopSurfaceFluxes() {
    // A cell with no cell above it (Ccellt 0) is a top cell. Its top surface gets 1000 * (w *
    // z-area + u * x-area). This overwrites the flux that ComputeSurfaceFluxes has just set there.
    for (int c = 1; c <= NoCells; ++c) {
        if (Ccellt[c] != 0) continue;
        const int st = Csurft[c];
        Fflux[st] = 1000.0 * (Cw[c] * Fareaz[st] + Cu[c] * Fareax[st]);
    }
}

// The stiffnesses of equation e. Coefficients of the equation solved before
// must not stay behind on faces the variant does not write; a variant with
// no stiffnesses of its own solves with those of variant 9.
void AssembleEquation(int e) {
    for (int c = 1; c <= NoCells; ++c) Cae[c] = Caw[c] = Can[c] = Cas[c] = Cat[c] = Cab[c] = 0.0;
    const int variant = StressVariant;
    // StressVariant is switched to 9 only for the assembly and restored right after. A run with
    // variant 4 therefore assembles with variant 9's stiffnesses but still gets the variant 4
    // stresses from Stresses().
    if (variant != 2 && variant != 5 && variant != 9) StressVariant = 9;
    AssembleStressCoefficients(e, FirstSurface, LastSurface);
    StressVariant = variant;
    // Faces with no neighbour to the top, east or west lose their coefficient. The diagonal never
    // drops below 1e-5, so a cell whose coefficients sum to 0 still has a solvable row.
    for (int c = 1; c <= NoCells; ++c) {
        if (Ccellt[c] == 0) Cat[c] = 0.0;
        if (Ccelle[c] == 0) Cae[c] = 0.0;
        if (Ccellw[c] == 0) Caw[c] = 0.0;
        const double sum = Cab[c] + Cat[c] + Cas[c] + Can[c] + Cae[c] + Caw[c];
        Cap[c] = sum < 1e-5 ? 1e-5 : sum;
    }
}

void AddSources(int e) {
    const double nu = PoissonRatio;
    // The vertical equation is driven by the cell's own weight, 9810 N per cubic metre of cell
    // volume, pointing down.
    if (e == 3) {
        for (int c = 1; c <= NoCells; ++c) Csource[c] = -9810.0 * Cvol[c];
        return;
    }
    // The horizontal equations are driven by gradients of row 2, which Stresses() writes at the
    // end of an outer iteration. In the first iteration that row is still zero from ZeroStart, so
    // these sources are zero.
    const double* sz = StressRow(2);
    const double factor = 2.0 * (1.0 + nu) / (1.0 - nu * nu);
    const Array1<double>& half = e == 2 ? Cjdist : Cidist;
    for (int c = 1; c <= NoCells; ++c) {
        const double az = Fareaz[Csurft[c]];
        Csource[c] = nu * GradientDirA(sz, e, c) * Ckdist[c] / half[c] + factor * az * GradientDirB(sz, e, c);
    }
}

// A zero denominator gives 0, so a cell with no side area or no vertical stress gets 0 instead of
// inf or NaN.
double Ratio(double a, double b) { return b != 0.0 ? a / b : 0.0; }

// The coupling forces of the horizontal displacement (rows 3, 5 and 6) from
// the coefficients of equation 1.
void ForceTerms() {
    // This must run right after equation 1 is solved: it reads the new Cu together with the
    // coefficients that equation 1 left in Caw, Cae, Cat and Cab.
    const double* f = Cu.data();
    double* r3 = StressRow(3);
    double* r5 = StressRow(5);
    double* r6 = StressRow(6);
    for (int c = 1; c <= NoCells; ++c) {
        const int W = Ccellw[c], E = Ccelle[c], T = Ccellt[c], B = Ccellb[c];
        const double az = Fareaz[Csurft[c]];
        const double sideArea = Fareax[Csurfe[c]] + Fareax[Csurfw[c]];
        r6[c] = Ratio(2.0 * ((f[W] - f[c]) * Caw[c] + (f[E] - f[c]) * Cae[c]), sideArea);
        const double up = Cat[c] * (f[T] - f[c]), down = Cab[c] * (f[B] - f[c]);
        // A top cell only has the difference to the cell below, negated; a bottom cell only has
        // the one to the cell above. An interior cell takes half their sum for row 3 and half
        // their difference for row 5.
        if (T == 0) {
            r3[c] = r5[c] = Ratio(-down, az);
        } else if (B == 0) {
            r3[c] = r5[c] = Ratio(up, az);
        } else {
            r3[c] = Ratio(0.5 * (up + down), az);
            r5[c] = Ratio(0.5 * (up - down), az);
        }
    }
    // Forces and stresses are logged only for cell 950, and only when the grid has that many
    // cells.
    if (NoCells < kReportCell) return;
    const int c = kReportCell;
    const double az = Fareaz[Csurft[c]];
    LogAppend("Forces cell %d (Newton): %lf %lf %lf %lf %lf\n", c,
              0.5 * (Fareax[Csurfe[c]] + Fareax[Csurfw[c]]) * r5[c], az * r6[c], az * r3[c], Csource[c], Ckdist[c]);
    LogAppend("Stresses cell %d (Pa): %lf %lf %lf %lf\n", c, r5[c], r6[c], r3[c], StressRow(2)[c]);
}

void Stresses() {
    const double E = YoungModulus, nu = PoissonRatio;
    const double lambda = LameLambda, a = TwiceShearModulus;
    double* r0 = StressRow(0);
    double* r1 = StressRow(1);
    double* r2 = StressRow(2);
    double* r4 = StressRow(4);
    const double* r5 = StressRow(5);
    const double* r6 = StressRow(6);
    const double* u = Cu.data();
    const double* w = Cw.data();
    // Variant 4 and the default divide GradientDirA by the cell volume; variant 9 uses
    // GradientDirC as it is. Only variant 9 fills the ratio rows 4 and 1, from rows 6 and 5, which
    // ForceTerms writes only under that variant.
    switch (StressVariant) {
        case 4:
            for (int c = 1; c <= NoCells; ++c) {
                const double du = GradientDirA(u, 1, c), dw = GradientDirA(w, 3, c);
                r0[c] = ((2.0 * a + lambda) * du + lambda * dw) / Cvol[c];
                r2[c] = ((2.0 * a + lambda) * dw + lambda * du) / Cvol[c];
            }
            break;
        case 9:
            for (int c = 1; c <= NoCells; ++c) {
                const double dw = GradientDirC(w, 3, c);
                r0[c] = E / (1.0 - nu * nu) * GradientDirC(u, 1, c) + nu * E * dw;
                r2[c] = E * dw / (1.0 - nu * nu);
                // A cell without vertical stress has no ratio to it.
                r4[c] = Ratio(r6[c], r2[c]);
                r1[c] = Ratio(r5[c], r2[c]);
            }
            break;
        default:
            for (int c = 1; c <= NoCells; ++c) {
                r0[c] = a * GradientDirA(u, 1, c) / Cvol[c];
                r2[c] = a * GradientDirA(w, 3, c) / Cvol[c];
            }
            break;
    }
}

void RatioAndCount() {
    const double* s0 = StressRow(0);
    const double* s2 = StressRow(2);
    for (int c = 1; c <= NoCells; ++c) {
        // The 1e-20 keeps a cell with both stresses zero finite, giving 0. For example, s0 = 10
        // and s2 = 0 gives a ratio of 1 and a count of 1, while s0 = 3 and s2 = 1 gives 0.5 and a
        // count of 0.
        const double r = std::fabs((s0[c] - s2[c]) / (s2[c] + s0[c] + 1e-20));
        CstressRatio[c] = r;
        CstressCount[c] = r > 1.1 ? 2 : (r >= 0.9 ? 1 : 0);
    }
}

void PauseAndProgress(int it) {
    PausePoint(kPausePoint, "PauseFlag = 4");
    char module[kStatusTextSize];
    std::snprintf(module, sizeof module, "Iter %d", it);
    SetModuleName(module);
    // A PauseFlag of 101 becomes 4 here when FlagTSC is 0, so the pause point of the next
    // iteration sees 4.
    if (PauseFlag == kPauseLater && FlagTSC == 0) PauseFlag = kPausePoint;
}

void OuterIteration(int it) {
    ComputeSurfaceFluxes(FirstSurface, LastSurface);
    TopSurfaceFluxes();
    // The equations are solved in the order w, v, u. Cf and Cf_old are pointed at the component,
    // so the solver writes straight into Cu, Cv or Cw.
    for (int e = 3; e >= 1; --e) {
        Equation = e;
        const Component k = ComponentOf(e);
        Cf.designate(*k.field);
        Cf_old.designate(*k.old);
        AssembleEquation(e);
        AddSources(e);
        SolveEquation();
        if (Unsteady() && k.old->exists()) {
            for (int c = 1; c <= NoCells; ++c) (*k.old)[c] = (*k.field)[c];
        }
        if (e == 1 && StressVariant == 9) ForceTerms();
    }
    Stresses();
    RatioAndCount();
    PauseAndProgress(it);
}

}  // namespace

void ComputeElasticStresses() {
    FirstCell = 1;
    LastCell = NoCells;
    FirstSurface = 1;
    LastSurface = NoSurfaces;
    const double E = YoungModulus, nu = PoissonRatio;
    // A Poisson ratio of 0.5 or more makes 1 - 2nu zero or negative; at 0.5, for example, lambda
    // divides by zero.
    if (StressVariant == 4 && !(nu < 0.5)) {
        FailWithLog(-1, "Poisson's ratio %lf of F 247 makes the stresses of F 259 variant 4 infinite\n", nu);
    }
    // The moduli are computed even when there are no cells, before the early return.
    LameLambda = E * nu / ((1.0 - 2.0 * nu) * (1.0 + nu));
    TwiceShearModulus = E / (1.0 + nu);
    if (NoCells < 1) return;
    // Cell index 0 stands for a missing neighbour; its volume is set to 0.
    Cvol[0] = 0.0;
    if (NoBedCells == 0) UpdateWaterColumnsAfterRegrid();
    if (!EnsureArrays()) FailWithLog(-3, "Elastic stresses: the stress arrays cannot be allocated\n");
    ZeroStart();
    // The displacements borrow the names of the fields being solved; a later
    // task that solves into Cf as it finds it must not write into them.
    const auto savedField = Cf.save();
    const auto savedOld = Cf_old.save();
    // With iterGlobalMax 0 the displacements stay zero, yet the fields are still noted as
    // displacements.
    for (int it = 0; it < iterGlobalMax; ++it) OuterIteration(it);
    NoteDisplacementFields(true);
    Cf.restore(savedField);
    Cf_old.restore(savedOld);
}
