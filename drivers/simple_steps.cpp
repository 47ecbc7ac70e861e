// The momentum and component steps of the drivers over a depth-averaged
// block: serial assemblies of U, V and the water-quality components.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/fatal.h"
#include "base/log.h"
#include "base/status.h"
#include "drivers/depth_averaged.h"
#include "drivers/flow_drivers.h"
#include "drivers/flow_failure.h"
#include "drivers/residuals.h"
#include "drivers/water_pass.h"
#include "flow/flow_services.h"
#include "flow/momentum_forces.h"
#include "quality/quality_services.h"
#include "solver/solver_services.h"
#include "solver/cell_stencil.h"
#include "state/globals.h"
#include "state/grid_data.h"

namespace {

// Unsteady() treats any TimeStep above this as an unsteady run; at or below it, neither momentum
// nor components get transient terms.
constexpr double kUnsteadyTimeStep = 1e-8;
// FormInverse stops at a diagonal below this; the test is written as !(Cap >= least), so a zero,
// negative or NaN diagonal also stops it.
constexpr double kLeastCap = 1e-30;
constexpr double kAirDensityDrag = 0.0012;
constexpr double kGravityDensity = 9810.0;
// Component k is solved as equation 8 + k, and its convection scheme is looked up under that
// number.
constexpr int kFirstComponentEquation = 8;

bool Unsteady() { return TimeStep > kUnsteadyTimeStep; }

// Points ref at row `row` of a row-major Array2, extent2 values long, so the solver reads and
// writes that row of the array in place.
void DesignateRow(FieldRef<double>& ref, Array2<double>& a, int row) {
    ref.designate(a.data() + static_cast<size_t>(row) * a.extent2(), a.extent2());
}

// ---- Wind ---------------------------------------------------------------------

double WindDrag(double w) {
    // Drag as a function of wind speed w. For case 0, below 5.6 it is w squared; at w = 11.2 the
    // factor is 1 + 1.9 * 0.5^2 = 1.475, giving 1.475 * 125.44 = 185.0. Any other formula number
    // returns w unchanged.
    switch (WindDragFormula) {
        case 0: return w > 5.6 ? (1.0 + 1.9 * std::pow(1.0 - 5.6 / w, 2)) * w * w : w * w;
        case 1: return 1.1 * w * w;
        case 2:
            if (w < 1.0) return 1.25 * std::sqrt(w) * w;
            if (w < 15.0) return 0.5 * std::sqrt(w) * w * w;
            return 2.6 * w * w;
        default: return w;
    }
}

void AddWind(int e) {
    // The default driver's wind: held at the series' first row before its
    // first time, never a negative speed (the drag of F 73 2 would be NaN).
    const SurfaceWind wind = CurrentWind();
    const double drag = WindDrag(wind.speed);
    const double part = e == 1 ? wind.x : wind.y;
    for (int c = FirstCell; c <= LastCell; ++c) {
        // Only cells with no cell above them take the wind, scaled by the area of their top face
        // and by the x or y part of the wind chosen by e.
        if (Ccellt[c] == 0) Csource[c] += part * kAirDensityDrag * drag * Farea[Csurft[c]];
    }
}

// ---- Density-driven force ------------------------------------------------------

double Density(int c) { return RelativeWaterDensity(Components[0][c]); }

// The density-weighted distance from the level above to the centre of the
// cell: from its top at the top level.
double Increment(int cell, int above) {
    // A missing cell (index 0 or below) adds nothing, so a column edge takes a zero increment
    // instead of reading cell 0.
    if (cell <= 0) return 0.0;
    double d = Density(cell) * Ckdist[cell];
    if (above > 0) d += Density(above) * Ckdist[above];
    return d;
}

// Central half-difference when both neighbours exist, e.g. plus 3 and minus 1 give 1. With one
// neighbour it is one-sided against the cell's own value, and with none it is 0.
double Difference(double plus, double minus, double own, int nPlus, int nMinus) {
    if (nPlus >= 1 && nMinus >= 1) return (plus - minus) / 2.0;
    if (nMinus == 0 && nPlus > 0) return plus - own;
    if (nPlus == 0 && nMinus > 0) return own - minus;
    return 0.0;
}

// Calls f(cell, force) for every cell of the column under top cell `top`.
template <typename F>
void ColumnDensityForces(int e, int top, F f) {
    const Array1<double>& area = e == 1 ? Fareax : Fareay;
    // gx and gy keep the sums over the cells visited before, so each cell's force uses the
    // gradients accumulated down to and including it.
    double gx = 0.0, gy = 0.0;
    int above = 0;
    ForEachCellOfColumn(top, [&](int p) {
        const int ne = Ccelle[p], nw = Ccellw[p], nn = Ccelln[p], ns = Ccells[p];
        // A neighbour's level above is the matching neighbour of this cell's level above. The
        // first cell visited has none, so its neighbours are measured from their own top.
        auto side = [&](const Array1<int>& nb) { return above > 0 ? nb[above] : 0; };
        const double dp = Increment(p, above);
        const double de = ne > 0 ? Increment(ne, side(Ccelle)) : 0.0;
        const double dw = nw > 0 ? Increment(nw, side(Ccellw)) : 0.0;
        const double dn = nn > 0 ? Increment(nn, side(Ccelln)) : 0.0;
        const double ds = ns > 0 ? Increment(ns, side(Ccells)) : 0.0;
        gx += Difference(de, dw, dp, ne, nw);
        gy += Difference(dn, ds, dp, nn, ns);
        // The gradient sums times half the summed areas of the two opposite faces, negative so
        // that the force points from denser toward lighter water; e picks x or y face areas.
        const double force =
            -((area[Csurfe[p]] + area[Csurfw[p]]) * gx + (area[Csurfn[p]] + area[Csurfs[p]]) * gy) * kGravityDensity * 0.5;
        f(p, force);
        above = p;
    });
}

void AddDensityForces(int e, int mode) {
    if (!Components.exists()) return;
    // Mode 3 gives each 3D cell its own force. Otherwise the forces of the whole 3D column under
    // pair.top are summed into its depth-averaged cell.
    if (mode == 3) {
        for (int c = FirstCell; c <= LastCell; ++c) {
            if (Ccellt[c] == 0) ColumnDensityForces(e, c, [](int p, double force) { Csource[p] += force; });
        }
        return;
    }
    for (const ColumnPair& pair : ColumnPairs) {
        double sum = 0.0;
        ColumnDensityForces(e, pair.top, [&](int, double force) { sum += force; });
        Csource[pair.depthAveraged] += sum;
    }
}

// ---- Assembly ---------------------------------------------------------------------

void ClearThreeDimensionalCells() {
    // Zeroing the 3D cells first lets SumColumnsIntoDepthAveraged carry only what
    // SetInflowBoundaryConditions writes there, not terms left from earlier steps.
    for (const ColumnPair& pair : ColumnPairs) {
        ForEachCellOfColumn(pair.top, [](int c) {
            Cap[c] = 0.0;
            Csource[c] = 0.0;
        });
    }
}

// The inflow and outflow terms set on the 3D cells go to the
// depth-averaged cell of their column.
void SumColumnsIntoDepthAveraged() {
    for (const ColumnPair& pair : ColumnPairs) {
        double cap = 0.0, source = 0.0;
        ForEachCellOfColumn(pair.top, [&](int c) {
            cap += Cap[c];
            source += Csource[c];
        });
        Cap[pair.depthAveraged] += cap;
        Csource[pair.depthAveraged] += source;
    }
}

// U gains a term in v and V loses one in u, each scaled by the cell volume, so the pair turns the
// velocity rather than adding energy.
void AddCoriolis(int e) {
    for (int c = FirstCell; c <= LastCell; ++c) {
        if (e == 1) {
            Csource[c] += Coriolis * 1000.0 * Cvol[c] * Cv[c];
        } else {
            Csource[c] -= Coriolis * 1000.0 * Cvol[c] * Cu[c];
        }
    }
}

void AddNeighbourSums(int e) {
    // Second-neighbour coefficients join the diagonal only under scheme 1 for equation 1 and when
    // the far arrays were allocated.
    const bool far = ConvectionScheme[1] == 1 && FarArraysExist();
    for (int c = FirstCell; c <= LastCell; ++c) {
        Cap[c] += Caw[c] + Cae[c] + Cas[c] + Can[c] + Cab[c] + Cat[c];
        if (far) Cap[c] += Caww[c] + Caee[c] + Cass[c] + Cann[c] + Cabb[c] + Catt[c];
    }
    if (SplitFaceFlag > 0) AddSplitFaceSums(FirstCell, LastCell, ConvectionScheme[e] == 1);
}

// Under-relaxation: the diagonal grows by InvRelaxVelocity and the source gains (1 -
// RelaxVelocity) times the new diagonal times the current field. For example, with RelaxVelocity
// 0.5 and InvRelaxVelocity 2, a diagonal of 4 becomes 8 and the source gains 4 * field.
void Relax(const Array1<double>& field) {
    for (int c = FirstCell; c <= LastCell; ++c) {
        Cap[c] *= InvRelaxVelocity;
        Csource[c] += (1.0 - RelaxVelocity) * Cap[c] * field[c];
    }
}

void WriteCapDump(int c) {
    // The first line is what the run's failing end names; the rest locate the cell.
    LogFlowFailure("Error 4, Cap(%d) = %e", c, Cap[c]);
    LogAppend("Velocities: %e %e %e\n", Cu[c], Cv[c], Cw[c]);
    LogAppend("Volume = %e\n", Cvol[c]);
    LogAppend("Neighbour indexes: %d %d %d %d %d %d\n", Ccellt[c], Ccellb[c], Ccelle[c], Ccelln[c], Ccellw[c],
              Ccells[c]);
    // Walks to the bed and surface cells of the column for the levels printed below. Each walk is
    // bounded by NoCells steps and by valid indices, so a bad link ends the walk rather than the
    // dump.
    int bottom = c, top = c;
    for (int steps = 0; Ccellb[bottom] > 0 && Ccellb[bottom] <= NoCells && steps < NoCells; ++steps) bottom = Ccellb[bottom];
    for (int steps = 0; Ccellt[top] > 0 && Ccellt[top] <= NoCells && steps < NoCells; ++steps) top = Ccellt[top];
    // Each on a line of its own: run together, they and the next message of the log could not be told apart.
    LogAppend("Bed level: %e\n", Czcenter[bottom] - Ckdist[bottom]);
    const int b = Cbedcell.exists() ? Cbedcell[bottom] : 0;
    if (b > 0 && Bkooi.exists() && static_cast<size_t>(b) < Bkooi.size()) {
        LogAppend("b = %d, i = %d, j = %d\n", b, Bkooi[b], Bkooj[b]);
    }
    LogAppend("Water level: %e\n", Czcenter[top] + Ckdist[top]);
    SetStatusText("Error, Cap(%d) = %e\n", c, Cap[c]);
    FlowFailedFlag = 1;
}

// CinvAp of the U equation; false after the dump of the first cell whose
// diagonal is below the least value.
bool FormInverse() {
    for (int c = FirstCell; c <= LastCell; ++c) {
        // The first bad cell is dumped and the run is flagged failed; CinvAp is left filled only
        // up to the cell before it.
        if (!(Cap[c] >= kLeastCap)) {
            WriteCapDump(c);
            return false;
        }
        CinvAp[c] = 1.0 / Cap[c];
    }
    return true;
}

void LinkBlocks() {
    // Skipped without boundary cells, without links, or when the weight is negligible. Otherwise
    // each linked cell's value is pulled toward that of its linked cell by BlockLinkWeight.
    if (NoBoundaryCells <= 0 || BlockLinkWeight <= 1e-8 || !Clink.exists()) return;
    for (int c = 1; c <= NoCells; ++c) {
        const int l = Clink[c];
        if (l > 0 && l <= NoCells) Cf[c] = BlockLinkWeight * Cf[l] + (1.0 - BlockLinkWeight) * Cf[c];
    }
}

}  // namespace

// e = 1 assembles and solves U, e = 2 assembles and solves V. Each starts from a cleared diagonal
// and source, and with F 74 1 the transient terms come before relaxation instead of after it.
void SolveMomentumSimple(int mode) {
    for (int e = 1; e <= 2; ++e) {
        Equation = e;
        DesignateVelocityField(e);
        for (int c = FirstCell; c <= LastCell; ++c) {
            Cap[c] = 0.0;
            Csource[c] = 0.0;
        }
        ApplyWallLaws(FirstCell, LastCell);
        AddPressureGradientForce(FirstCell, LastCell);
        // Mode 2 routes the boundary terms set on 3D cells into their depth-averaged cells; other
        // modes set them in place.
        if (mode == 2) {
            ClearThreeDimensionalCells();
            SetInflowBoundaryConditions();
            SumColumnsIntoDepthAveraged();
        } else {
            SetInflowBoundaryConditions();
        }
        if (CoriolisFlag == 1) AddCoriolis(e);
        if (WindSpeed[0] > 1e-10) AddWind(e);
        if (TemperatureFlag == 1 && StratificationFactor > 0.0) AddDensityForces(e, mode);
        if (F74Flag == 1 && Unsteady()) AddTransientTerms(FirstCell, LastCell);
        AddNeighbourSums(e);
        Relax(e == 1 ? Cu : Cv);
        if (F74Flag != 1 && Unsteady()) AddTransientTerms(FirstCell, LastCell);
        // Only the U diagonal is inverted; if it fails, the return leaves V unsolved for this
        // pass.
        if (e == 1 && !FormInverse()) return;
        DesignateVelocityField(e);
        MaxResidual[e] = 0.0;
        ComputeResidual(FirstCell, LastCell);
        SolveEquation();
        LinkBlocks();
    }
}

void SolveComponentsSimple() {
    if (NoComponents <= 0 || !Components.exists()) return;
    Equation = kFirstComponentEquation;
    ComputeEddyViscosity(FirstCell, LastCell);
    ComputeSurfaceFluxes(FirstSurface, LastSurface);
    ComputeConvectionDiffusionCoefficients(FirstSurface, LastSurface);
    // The coefficients are built once for the first component's scheme and rebuilt only when a
    // later component's scheme differs.
    int builtScheme = ConvectionSchemeOf(kFirstComponentEquation);
    // Solves no more components than Components has rows, even if NoComponents is larger.
    const int components = std::min(NoComponents, static_cast<int>(Components.extent1()));
    for (int k = 0; k < components; ++k) {
        // A component of the other scheme (F 63 1: the third on) has the
        // coefficients built again for its own, as in WaterSolve.
        const int equation = kFirstComponentEquation + k;
        if (ConvectionSchemeOf(equation) != builtScheme) {
            Equation = equation;
            builtScheme = ConvectionSchemeOf(equation);
            ComputeConvectionDiffusionCoefficients(FirstSurface, LastSurface);
        }
        const bool far = builtScheme == 1 && FarArraysExist();
        for (int c = FirstCell; c <= LastCell; ++c) {
            // The component diagonal is the plain sum of neighbour coefficients, with no
            // relaxation, and the source restarts from zero for each component.
            Cap[c] = Caw[c] + Cae[c] + Cas[c] + Can[c] + Cab[c] + Cat[c];
            if (far) Cap[c] += Caww[c] + Caee[c] + Cass[c] + Cann[c] + Cabb[c] + Catt[c];
            Csource[c] = 0.0;
        }
        if (SplitFaceFlag > 0) AddSplitFaceSums(FirstCell, LastCell, far);
        // Resets Equation for the source routines, since no rebuild may have set it for this
        // component.
        Equation = kFirstComponentEquation + k;
        if (Unsteady() && ComponentsOld.exists() && static_cast<size_t>(k) < ComponentsOld.extent1()) {
            DesignateRow(Cf_old, ComponentsOld, k);
            for (int c = FirstCell; c <= LastCell; ++c) {
                // Implicit Euler term, 1000 * volume / dt; e.g. a volume of 0.5 with dt = 10 adds
                // 50 to the diagonal and 50 times the old value to the source.
                const double t = 1000.0 * Cvol[c] / TimeStep;
                Cap[c] += t;
                Csource[c] += t * ComponentsOld[k][c];
            }
        }
        if (NoBoundaryCells > 0) AddBlockInterfaceSources();
        ComputeComponentSources();
        // Cf now aliases row k of Components, so the solve writes the component in place.
        DesignateRow(Cf, Components, k);
        SolveComponentEquation();
    }
}
