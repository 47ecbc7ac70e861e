// The drivers over a depth-averaged block: every outer iteration first
// solves the depth-averaged block, then hands its result to the 3D columns.
// SolveFlow2D gives the columns the whole depth-averaged flow;
// SolveFlow3DHydrostatic only its pressure, and solves U and V in 3D under it
// with W from continuity.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "base/fatal.h"
#include "base/letter_record.h"
#include "base/log.h"
#include "base/status.h"
#include "drivers/convergence.h"
#include "drivers/depth_averaged.h"
#include "drivers/flow_drivers.h"
#include "drivers/flow_failure.h"
#include "drivers/water_pass.h"
#include "flow/flow_services.h"
#include "grid/grid_services.h"
#include "output/output_services.h"
#include "quality/quality_services.h"
#include "state/cell_lookup.h"
#include "state/globals.h"
#include "state/run_state_extra.h"
#include "surface/surface_services.h"

namespace {

constexpr double kUnsteadyTimeStep = 1e-8;
// As for the other combinations a run cannot make.
constexpr int kCombinationStatus = -5;
// The 3D field of the hydrostatic driver may lose no more than this part of
// the inflow over all its cells at the end of a run: every section then
// carries the inflow within it.
constexpr double kThreeDimensionalContinuityLimit = 1e-3;
// A column's profile keeps its shape (one factor) while its sum is within
// these bounds of the target; beyond them one velocity is added instead, so
// that a column nearly at rest or flowing the other way is not blown up.
constexpr double kLeastFactor = 0.5;
constexpr double kLargestFactor = 2.0;
constexpr int kPassesPerStep = 20;
constexpr char kDepthAveragedModule[] = " DE-Voru 2D ";
constexpr char kHydrostaticModule[] = " DE-Voru 3D-Hystat    ";

bool Unsteady() { return TimeStep > kUnsteadyTimeStep; }
bool TurbulenceTransported() { return !(TurbulenceModel >= 4 && TurbulenceModel <= 7); }

enum class Driver { kDepthAveraged, kHydrostatic };

// The 3D continuity of the last hydrostatic iteration, a part of the inflow.
double ThreeDimensionalDefect = 0.0;

void CopyCells(Array1<double>& to, const Array1<double>& from) {
    if (!to.exists() || !from.exists()) return;
    for (int c = 1; c <= NoCells; ++c) to[c] = from[c];
}

void KeepOldTimeLevel() {
    // The second order in time (F 208) takes the level before the old one
    // too; left at its start value, its U and V would be driven towards
    // 4/3 of the old velocity at every step.
    if (TimeOrder >= 1) {
        CopyCells(Cu_old2, Cu_old);
        CopyCells(Cv_old2, Cv_old);
        CopyCells(Cw_old2, Cw_old);
    }
    CopyCells(Cu_old, Cu);
    CopyCells(Cv_old, Cv);
    CopyCells(Cw_old, Cw);
    CopyCells(Ck_old, Ck);
    CopyCells(Cepsilon_old, Cepsilon);
    // Whatever F 62 says: the components' storage term takes the old values.
    if (Components.exists() && ComponentsOld.exists()) {
        const int n = std::min({NoComponents, static_cast<int>(Components.extent1()),
                                static_cast<int>(ComponentsOld.extent1())});
        for (int k = 0; k < n; ++k) {
            for (int c = 1; c <= NoCells; ++c) ComponentsOld[k][c] = Components[k][c];
        }
    }
    stime += TimeStep;
}

void SetRange(int firstCell, int lastCell, int firstSurface, int lastSurface) {
    FirstCell = firstCell;
    LastCell = lastCell;
    FirstSurface = firstSurface;
    LastSurface = lastSurface;
}

// Every block but the depth-averaged one; record 0 spans a single block.
void SetThreeDimensionalRange() {
    const BlockRecord& r = NoBlocks >= 2 ? BlockTable[NoBlocks - 1] : BlockTable[0];
    SetRange(1, r.lastCell, 1, r.lastSurface);
}

bool StartUp() {
    FlowConvergedFlag = 0;
    metric();
    InitialiseFlowRun();
    if (FlowInitialisedFlag == 0) {
        SetInflowBoundaryConditions();
        ComputeSurfaceFluxes(FirstSurface, LastSurface);
    }
    FlowInitialisedFlag = 1;
    if (NoTimeoRecords > 0 && FlagTSC == 0) CreateEmptyTimeo();
    if (!PairDepthAveragedColumns()) {
        WaterFlowActiveFlag = 0;
        return false;
    }
    for (int c = 0; c <= NoCells; ++c) C2DFlag[c] = 0;
    const BlockRecord& last = BlockTable[NoBlocks];
    for (int c = last.firstCell; c <= last.lastCell; ++c) C2DFlag[c] = 1;
    if (FlagTSC == 0) Iter = 1;
    // A sediment step goes on from the caller's clock.
    if (FlagTSC == 0 && Unsteady()) StartUnsteadyClock();
    return true;
}

bool PassDiverged() { return ResMax > DivergenceLimit || std::isnan(ResMax); }

// Stops the call: the divergence and continuity stops of a pass.
bool PassFailed() {
    if (PassDiverged()) {
        LogFlowFailure("Solution diverged");
        SetStatusText("Solution diverged  ");
        FlowFailedFlag = 1;
        WaterFlowActiveFlag = 0;
        return true;
    }
    if (RigidLidContinuityBroken()) {
        LogFlowFailure("Error in continuity");
        SetStatusText("Error in continuity  ");
        FlowFailedFlag = 1;
        WaterFlowActiveFlag = 0;
        return true;
    }
    return false;
}

// The depth-averaged passes of one outer iteration; false when the call
// must end (divergence, continuity, a failed momentum step).
bool DepthAveragedPasses() {
    SetModuleName(kDepthAveragedModule);
    const int last = kPassesPerStep * NoIterPerStep;
    for (int p = 1; p <= last; ++p) {
        if (GridChangedFlag == 1) {
            GridChangedFlag = 0;
            metric();
            InitialiseFlowRun();
            SetInflowBoundaryConditions();
            ComputeSurfaceFluxes(FirstSurface, LastSurface);
        }
        if (!(p == 1 && Iter == 1)) SetInflowBoundaryConditions();
        Equation = 1;
        const BlockRecord& r = BlockTable[NoBlocks];
        SetRange(r.firstCell, r.lastCell, r.firstSurface, r.lastSurface);
        ComputeEddyViscosity(FirstCell, LastCell);
        ComputeConvectionDiffusionCoefficients(FirstSurface, LastSurface);
        SolveMomentumSimple(2);
        PointAtEntryFields();
        // U was left unsolved and CinvAp half made: nothing to correct.
        if (FlowFailedFlag == 1) {
            WaterFlowActiveFlag = 0;
            return false;
        }
        SolvePressureCorrectionParallel(p);
        if (TurbulenceTransported()) {
            SolveTransportParallel(5);
            SolveTransportParallel(6);
        }
        PointAtEntryFields();
        const int equation = LargestResidualEquation();
        // The line shows the last pass that the outer iteration makes: the
        // one its end, and the run's, is judged by.
        const bool settled = Unsteady() && ResMax < InnerConvergence;
        const bool lastPass = p == last || settled || PassDiverged() || RigidLidContinuityBroken();
        if (lastPass && PrintSkip == 0) {
            LogAppend("Iter: %d, Resid: %8.2e %8.2e %8.2e %8.2e %8.2e %8.2e\n", Iter, MaxResidual[1], MaxResidual[2],
                      MaxResidual[3], MaxResidual[4], MaxResidual[5], MaxResidual[6]);
            AppendResidualRowIfKept();
        }
        SetStatusText("%d ResMax: %8.2e for eq: %d", Iter, ResMax, equation);
        if (PassFailed()) return false;
        if (settled) break;
    }
    return true;
}

void TransferToColumns(Driver driver) {
    for (const ColumnPair& pair : ColumnPairs) {
        const int n = pair.depthAveraged;
        ForEachCellOfColumn(pair.top, [&](int c) {
            Pres[c] = Pres[n];
            if (driver == Driver::kHydrostatic) return;
            Cu[c] = Cu[n];
            Cv[c] = Cv[n];
            Cw[c] = 0.0;
            Ck[c] = Ck[n];
            Cepsilon[c] = Cepsilon[n];
            Ceddyvisc[c] = Ceddyvisc[n];
        });
    }
}

// Brings sum(value[k] * weight[k]) to `target`: by one factor where the sum
// lies near the target, else by adding to each value its share[k] of what
// is missing.
void CarryTarget(std::vector<double*>& values, const std::vector<double>& weights, const std::vector<double>& shares,
                 double target) {
    double sum = 0.0, total = 0.0;
    for (size_t k = 0; k < values.size(); ++k) {
        sum += *values[k] * weights[k];
        total += shares[k] * weights[k];
    }
    if (!(total > 0.0)) return;
    const double factor = sum != 0.0 ? target / sum : 0.0;
    if (factor >= kLeastFactor && factor <= kLargestFactor) {
        for (double* v : values) *v *= factor;
        return;
    }
    const double missing = (target - sum) / total;
    for (size_t k = 0; k < values.size(); ++k) *values[k] += missing * shares[k];
}

// The velocities of every column carry the depth-averaged cell's: the depth
// mean of U and of V over the column is made the cell's.
void CarryDepthAveragedVelocities() {
    std::vector<double*> u, v;
    std::vector<double> heights, ones;
    for (const ColumnPair& pair : ColumnPairs) {
        u.clear();
        v.clear();
        heights.clear();
        double depth = 0.0;
        ForEachCellOfColumn(pair.top, [&](int c) {
            u.push_back(&Cu[c]);
            v.push_back(&Cv[c]);
            heights.push_back(Ckdist[c]);
            depth += Ckdist[c];
        });
        ones.assign(heights.size(), 1.0);
        CarryTarget(u, heights, ones, Cu[pair.depthAveraged] * depth);
        CarryTarget(v, heights, ones, Cv[pair.depthAveraged] * depth);
    }
}

// A face of the column's side that carries water: between two cells, or a
// boundary face with a discharge (inflow, outflow).
bool CarriesWater(int s) { return s > 0 && ((Fcell1[s] > 0 && Fcell2[s] > 0) || Fflux[s] != 0.0); }

// The side faces of a column, one side at a time, carry the mass flux of
// the depth-averaged cell's face on that side. Every face between two
// columns is the east or the north side of one of them; the west and the
// south sides are taken where the column has no neighbour there.
void CarryDepthAveragedFluxes() {
    const Array1<int>* const sides[4] = {&Csurfe, &Csurfn, &Csurfw, &Csurfs};
    const Array1<int>* const neighbours[4] = {nullptr, nullptr, &Ccellw, &Ccells};
    std::vector<double*> fluxes;
    std::vector<double> areas, ones;
    for (const ColumnPair& pair : ColumnPairs) {
        for (int k = 0; k < 4; ++k) {
            if (neighbours[k] != nullptr && (*neighbours[k])[pair.top] != 0) continue;
            const Array1<int>& side = *sides[k];
            fluxes.clear();
            areas.clear();
            ForEachCellOfColumn(pair.top, [&](int c) {
                const int s = side[c];
                if (!CarriesWater(s)) return;
                fluxes.push_back(&Fflux[s]);
                areas.push_back(Farea[s]);
            });
            const int face = side[pair.depthAveraged];
            if (fluxes.empty() || face <= 0) continue;
            ones.assign(fluxes.size(), 1.0);
            CarryTarget(fluxes, ones, areas, Fflux[face]);
        }
    }
}

// The boundary discharges of the 3D cells (kg/s, into the cell): the
// groups' water enters and leaves the cells as a source, not through the
// faces' fluxes.
std::vector<double> GroupSources;

// What the 3D cells of the range lose, over all of them, as a part of the
// inflow (of the continuity residual's scale without one): the bed and the
// water surface are closed, so whatever a column's vertical fluxes do not
// carry counts.
double ThreeDimensionalContinuity() {
    double lost = 0.0;
    for (int c = FirstCell; c <= LastCell; ++c) {
        double out = Fflux[Csurfe[c]] - Fflux[Csurfw[c]] + Fflux[Csurfn[c]] - Fflux[Csurfs[c]];
        if (Ccellt[c] > 0) out += Fflux[Csurft[c]];
        if (Ccellb[c] > 0) out -= Fflux[Csurfb[c]];
        lost += std::fabs(out - GroupSources[static_cast<size_t>(c)]);
    }
    double inflow = 0.0;
    for (int g = kFirstGroup; g <= kLastGroup; ++g) {
        if (DischargeGroups[g].groupType == 1 && DischargeGroups[g].noSurfaces > 0) inflow += GroupDischarge[g];
    }
    const double scale = inflow > 0.0 ? inflow : ResidualScale[4];
    return scale > 0.0 ? lost / scale : lost;
}

void ContinuityDefects() {
    GroupSources = BoundaryGroupInflows();
    for (int c = FirstCell; c <= LastCell; ++c) {
        Csource[c] = GroupSources[static_cast<size_t>(c)] -
                     (Fflux[Csurfe[c]] - Fflux[Csurfw[c]] + Fflux[Csurfn[c]] - Fflux[Csurfs[c]]);
    }
}

void HydrostaticThreeDimensionalPart() {
    SetModuleName(kHydrostaticModule);
    for (int p = 1; p <= NoIterPerStep; ++p) {
        Equation = 1;
        ComputeEddyViscosity(FirstCell, LastCell);
        ComputeConvectionDiffusionCoefficients(FirstSurface, LastSurface);
        SolveMomentumSimple(3);
        if (TurbulenceTransported()) {
            SolveTransportParallel(5);
            SolveTransportParallel(6);
        }
        PointAtEntryFields();
    }
    // The 3D k and epsilon count at the end of the run with the
    // depth-averaged block's residuals (RunDriver): the log shows them.
    const double k3D = MaxResidual[5], epsilon3D = MaxResidual[6];
    // U and V were solved without a pressure correction: the depth-averaged
    // block's discharges are what keeps the water.
    CarryDepthAveragedVelocities();
    ComputeSurfaceFluxes(FirstSurface, LastSurface);
    CarryDepthAveragedFluxes();
    ContinuityDefects();
    ComputeColumnFluxes(ColumnFluxOption);
    ThreeDimensionalDefect = ThreeDimensionalContinuity();
    if (PrintSkip == 0 && NoIterPerStep >= 1) {
        if (TurbulenceTransported()) {
            LogAppend("Iter: %d, 3D continuity: %8.2e, 3D k: %8.2e, 3D epsilon: %8.2e\n", Iter, ThreeDimensionalDefect,
                      k3D, epsilon3D);
        } else {
            LogAppend("Iter: %d, 3D continuity: %8.2e\n", Iter, ThreeDimensionalDefect);
        }
    }
    if (NoComponents > 0) {
        SolveComponentsSimple();
        if (CompresInterval != 0 && IsMultipleOf(Iter, CompresInterval)) WriteCompresFile();
    }
}

// The depth-averaged driver gives the columns its velocities; their faces
// carry its discharges too, and the vertical faces what continuity leaves
// from the surface down, so that the 3D field written (and read by later
// letters) holds the flow's fluxes rather than none. The columns keep the
// model's W of 0.
void CarryFluxesToColumns() {
    ComputeSurfaceFluxes(FirstSurface, LastSurface);
    CarryDepthAveragedFluxes();
    ContinuityDefects();
    ComputeColumnFluxes(0);
    for (const ColumnPair& pair : ColumnPairs) ForEachCellOfColumn(pair.top, [](int c) { Cw[c] = 0.0; });
}

// The 3D field must balance at the end of a hydrostatic run: its results
// are not taken for a normal end otherwise.
void CheckThreeDimensionalContinuity() {
    if (!(ThreeDimensionalDefect > kThreeDimensionalContinuityLimit)) return;
    LogFlowFailure("Error in continuity of the 3D field: %8.2e of the inflow", ThreeDimensionalDefect);
    SetStatusText("Error in continuity  ");
    FlowFailedFlag = 1;
}

// The drivers hand the depth-averaged pressure only to the columns of blocks
// without a partner block; a refined window's columns would get none and
// take no flow, which shows only as a continuity stop thousands of
// iterations later.
void RefuseRefinedWindow() {
    for (int b = 2; b <= std::min(NoBlocks, kMaxBlocks); ++b) {
        RefinedWindow w{};
        if (!FindRefinedWindow(b, &w)) continue;
        FailWithLog(kCombinationStatus,
                    "Error: the refined window of F 130 (columns %d..%d, rows %d..%d, block %d) cannot be combined "
                    "with the depth-averaged block of F 68 1 or 3: their flow drivers solve no refined block\n",
                    w.i1, w.i2, w.j1, w.j2, b);
    }
}

void RunDriver(Driver driver) {
    RefuseRefinedWindow();
    if (!StartUp()) return;
    ThreeDimensionalDefect = 0.0;
    if (Iter > iterGlobalMax) {
        WaterFlowActiveFlag = 0;
        return;
    }
    double depthAveraged[7] = {};
    for (; Iter <= iterGlobalMax; ++Iter) {
        if (FlagTSC == 0) PrintSkip = PrintSkipFor(Iter);
        SetRange(1, NoCells, 1, NoSurfaces);
        // Before the step moves the clock on: the row stands at the time of
        // the values it holds, as the other drivers write it.
        WriteTimeoWhenDue();
        if (Unsteady()) KeepOldTimeLevel();
        if (!DepthAveragedPasses()) return;
        for (int eq = 1; eq <= 6; ++eq) depthAveraged[eq] = MaxResidual[eq];
        TransferToColumns(driver);
        SetThreeDimensionalRange();
        if (driver == Driver::kHydrostatic) {
            HydrostaticThreeDimensionalPart();
        } else {
            CarryFluxesToColumns();
        }
        if (ResultInterval != 0 && IsMultipleOf(Iter, ResultInterval)) WriteResults();
    }
    // The loop stops one past the last iteration it made; the files written
    // at the end name the last one, as the other drivers' do. A sediment
    // step's clock is its caller's.
    if (FlagTSC == 0) Iter = iterGlobalMax;
    if (driver == Driver::kHydrostatic) {
        CheckThreeDimensionalContinuity();
        // The 3D momentum residuals measure U and V before they are carried
        // to the depth-averaged discharges, a step that no solve of theirs can
        // take: they stay where they are however long the flow runs. The
        // discharges are the depth-averaged block's, which the residual lines
        // show; the 3D turbulence and continuity count with them.
        MaxResidual[1] = depthAveraged[1];
        MaxResidual[2] = depthAveraged[2];
        MaxResidual[3] = depthAveraged[3];
        for (int eq = 4; eq <= 6; ++eq) MaxResidual[eq] = std::max(MaxResidual[eq], depthAveraged[eq]);
    }
    // These drivers make every outer iteration: the last pass tells whether
    // the flow converged. A settled flow is the run's result, written as a
    // converged one is; an unsteady run is written at its last step.
    LargestResidualEquation();
    // A partition makes every iteration and ends with its results at the
    // state reached, as under the other drivers: the end at K 1 writes
    // nothing for it.
    if (MpiPart > 0) {
        NoteTaskEnd(TaskEnd::kFlow);
        if (F316Option == 8) ClipPressureToReference();
        if (FlowFailedFlag == 0 && FlagTSC == 0) WriteResults();
        WaterFlowActiveFlag = 0;
        return;
    }
    // Time steps that seek the steady state (F 221 1) are judged as a steady
    // run: the end at K 1 takes them for one. Iterations without passes
    // (F 33's second value 0) computed no residual: they did not converge.
    if (NoIterPerStep >= 1 && ResMax < kConvergedResidual && SeeksSteadyState()) {
        FlowConvergedFlag = 1;
        if (FlowFailedFlag == 0 && FlagTSC == 0 && MpiPart == 0) {
            LogAppend("Solution converged\n");
            SetStatusText("Solution converged  ");
            std::snprintf(ResultTitle, sizeof ResultTitle, "Written from watersolver due to convergence");
            WriteResults();
        }
    }
    EndAtIterationLimit(iterGlobalMax);
    WaterFlowActiveFlag = 0;
}

// One column, top first, into a reused buffer.
std::vector<int>& ColumnCells(int top) {
    static std::vector<int> cells;
    cells.clear();
    ForEachCellOfColumn(top, [](int c) { cells.push_back(c); });
    return cells;
}

double WFromFaces(int c) { return 0.0005 * (Fflux[Csurft[c]] + Fflux[Csurfb[c]]) / Farea[Csurft[c]]; }

void FluxesDownFromTop(const std::vector<int>& col) {
    double s = 0.0;
    for (size_t k = 0; k + 1 < col.size(); ++k) {
        s -= Csource[col[k]];
        Fflux[Csurfb[col[k]]] = s;
    }
}

void FluxesUpFromBottom(const std::vector<int>& col) {
    double s = 0.0;
    for (size_t k = col.size() - 1; k >= 1; --k) {
        s -= Csource[col[k]];
        Fflux[Csurft[col[k]]] = s;
    }
}

void ColumnFluxes(int option, const std::vector<int>& col) {
    switch (option) {
        case 4: {
            double d = 0.0, h = 0.0;
            for (int c : col) {
                d += Csource[c];
                h += Ckdist[c];
            }
            for (int c : col) Csource[c] -= Ckdist[c] * d / (h + 1e-20);
            [[fallthrough]];
        }
        case 0: FluxesDownFromTop(col); break;
        case 1: FluxesUpFromBottom(col); break;
        case 2:
        case 3:
            for (int c : col) {
                const double area = Farea[Csurft[c]];
                Cw[c] = option == 2 ? -0.001 * Csource[c] / area : 0.8 * Cw[c] - 0.0002 * Csource[c] / area;
            }
            for (size_t k = 1; k < col.size(); ++k) {
                const int c = col[k], above = col[k - 1];
                const double area = Farea[Csurft[c]];
                const double base = option == 2 ? 0.0 : 0.8 * Fflux[Csurft[c]];
                Fflux[Csurft[c]] = base + (option == 2 ? 500.0 : 100.0) * (Cw[c] + Cw[above]) * area;
            }
            return;
        default: return;
    }
    for (int c : col) Cw[c] = WFromFaces(c);
}

bool InRange(int c) { return c >= FirstCell && c <= LastCell; }

}  // namespace

void ComputeColumnFluxes(int option) {
    if (option < 0 || option > 4) return;
    const bool byTop = option == 0 || option == 4;
    for (int c = FirstCell; c <= LastCell; ++c) {
        if (Ccellt[c] != 0) continue;
        std::vector<int>& col = ColumnCells(c);
        if (col.size() < 2) continue;
        if (!byTop && !InRange(col.back())) continue;
        ColumnFluxes(option, col);
    }
}

int SolveFlow2D() {
    RunDriver(Driver::kDepthAveraged);
    return 0;
}

int SolveFlow3DHydrostatic() {
    RunDriver(Driver::kHydrostatic);
    return 0;
}
