// The fast water-flow driver (F 170 >= 1): one set of neighbour coefficients
// per pass serves U, V, W, k and epsilon, whose diagonals and sources the
// five-field kernels build and one sweep solves together. The pressure
// correction, the free surface, the components and the results are those of
// the default driver. It decides convergence inline, with a report of its
// own, and opens no parallel region of its own. A run with an option whose
// term its kernels lack is told so in `boogie` once.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "base/fatal.h"
#include "base/guarded_read.h"
#include "base/letter_record.h"
#include "base/log.h"
#include "base/status.h"
#include "drivers/convergence.h"
#include "drivers/fast_kernels.h"
#include "drivers/flow_drivers.h"
#include "drivers/flow_failure.h"
#include "drivers/log_lines.h"
#include "drivers/momentum_sources.h"
#include "drivers/residuals.h"
#include "drivers/water_pass.h"
#include "flow/flow_services.h"
#include "flow/momentum_forces.h"
#include "flow/second_order.h"
#include "grid/grid_services.h"
#include "input/input_services.h"
#include "output/output_services.h"
#include "solver/solver_services.h"
#include "state/globals.h"
#include "state/run_state_extra.h"
#include "surface/surface_services.h"

namespace {

constexpr double kUnsteadyTimeStep = 1e-8;
constexpr double kConverged = kConvergedResidual;
constexpr double kSurfaceResidual = 1e6;
constexpr double kLeastPivot = 1e-30;
constexpr double kPivotReplacement = 1e30;
constexpr double kLeastEpsilon = 1e-16;
constexpr char kPassModuleName[] = " DE-Voru             ";

bool Unsteady() { return TimeStep > kUnsteadyTimeStep; }

void StartUp() {
    FlowConvergedFlag = 0;
    metric();
    if (RoughnessOption > 0 && NoBedCells == 0) UpdateWaterColumnsAfterRegrid();
    InitialiseFlowRun();
    if (FlagTSC == 0) SetActiveCellRange();
    CheckActiveRange();
    if (FlowInitialisedFlag == 0) ComputeSurfaceFluxes(FirstSurface, LastSurface);
    FlowInitialisedFlag = 1;
    if (FlagTSC == 0 && FreeSurfaceOption >= 2 && FreeSurfaceOption <= 10 && NoBedCells == 0) {
        UpdateWaterColumnsAfterRegrid();
    }
    if (NoTimeoRecords > 0 && FlagTSC == 0) CreateEmptyTimeo();
    if (FlagTSC == 0 && Unsteady()) StartUnsteadyClock();
    const int last = std::min(NoBlocks, kMaxBlocks);
    if (MultigridChoice > 0 && last >= 1 && BlockTable[last].depthAveraged == 0) BuildMultigridLevels();
}

void SetPassRange() {
    if (NoGridLevels != 0) return;
    FirstCell = FirstSurface = 1;
    if (NoBoundaryCells == 0) {
        LastCell = NoCells;
        LastSurface = NoSurfaces;
        return;
    }
    for (int b = 1; b <= std::min(NoBlocks, kMaxBlocks); ++b) {
        const BlockRecord& r = BlockTable[b];
        if (r.depthAveraged != 0) continue;
        LastCell = r.lastCell;
        LastSurface = r.lastSurface;
    }
}

void ZeroNeighbourCoefficients(bool far) {
    for (Array1<double>* a : {&Cae, &Caw, &Can, &Cas, &Cat, &Cab}) {
        for (int c = FirstCell; c <= LastCell; ++c) (*a)[c] = 0.0;
    }
    if (!far) return;
    for (Array1<double>* a : {&Caee, &Caww, &Cann, &Cass, &Catt, &Cabb}) {
        for (int c = FirstCell; c <= LastCell; ++c) (*a)[c] = 0.0;
    }
}

Array1<double>* const kFields[kFastRows] = {&Cu, &Cv, &Cw, &Ck, &Cepsilon};
Array1<double>* const kOldFields[kFastRows] = {&Cu_old, &Cv_old, &Cw_old, &Ck_old, &Cepsilon_old};

void CopyFieldsIn() {
    for (int r = 0; r < kFastRows; ++r) {
        const Array1<double>& f = *kFields[r];
        for (int c = 1; c <= NoCells; ++c) CfMulti[r][c] = f[c];
        for (int c = FirstCell; c <= LastCell; ++c) InvApMulti[r][c] = CsourceMulti[r][c] = 0.0;
    }
}

void CopyFieldsBack() {
    // Without transported turbulence the default driver leaves k and
    // epsilon as they are; so does this one.
    const int rows = TurbulenceSolved() ? kFastRows : 3;
    for (int r = 0; r < rows; ++r) {
        Array1<double>& f = *kFields[r];
        for (int c = 1; c <= NoCells; ++c) f[c] = CfMulti[r][c];
    }
    for (int c = FirstCell; c <= LastCell; ++c) {
        Ck[c] = std::max(Ck[c], MinK);
        Cepsilon[c] = std::max(Cepsilon[c], kLeastEpsilon);
    }
}

void AddTransientRows(bool far) {
    if (!Unsteady()) return;
    // The shared coefficients kept 1 - Theta of their value (F 61) where the
    // scheme is of first order; the old field gives the rest, or the steps
    // would carry every field at 1 - Theta of the flow's speed.
    const bool explicitPart = Theta > 1e-8 && !far;
    const double weight = explicitPart ? Theta / (1.0 - Theta) : 0.0;
    for (int r = 0; r < kFastRows; ++r) {
        const Array1<double>& old = *kOldFields[r];
        if (!old.exists()) continue;
        for (int c = FirstCell; c <= LastCell; ++c) {
            const double t = 1000.0 * Cvol[c] / TimeStep;
            InvApMulti[r][c] += t;
            CsourceMulti[r][c] += t * old[c];
            if (explicitPart) CsourceMulti[r][c] += ExplicitNeighbourPart(c, old.data(), weight);
        }
    }
}

// Neighbour sums, relaxation and the inverse of every row. Only the active
// range was assembled; a vanishing diagonal (a cell without neighbour
// coefficients) is taken as a fixed value instead of 1/0.
void CompleteAndInvertRows(bool far) {
    const double relax[kFastRows] = {RelaxVelocity, RelaxVelocity, RelaxVelocity, RelaxK, RelaxEps};
    for (int c = FirstCell; c <= LastCell; ++c) {
        double s = Can[c] + Cas[c] + Cae[c] + Caw[c] + Cat[c] + Cab[c];
        if (far) s += Cann[c] + Cass[c] + Caee[c] + Caww[c] + Catt[c] + Cabb[c];
        for (int r = 0; r < kFastRows; ++r) {
            double ap = (InvApMulti[r][c] + s) / relax[r];
            CsourceMulti[r][c] += (1.0 - relax[r]) * (*kFields[r])[c] * ap;
            if (!(std::fabs(ap) >= kLeastPivot)) ap = kPivotReplacement;
            InvApMulti[r][c] = 1.0 / ap;
        }
        CinvAp[c] = InvApMulti[0][c];
    }
}

void AssembleAndSolveFiveFields() {
    Equation = 1;
    const bool far = ConvectionScheme[1] == 1 && FarArraysExist();
    KeepTurbulenceViscosities();
    Equation = 1;
    ComputeEddyViscosity(FirstCell, LastCell);
    ZeroNeighbourCoefficients(far);
    ComputeConvectionDiffusionCoefficients(FirstSurface, LastSurface);
    CopyFieldsIn();
    ComputeKEpsilonSourcesFast();
    ComputeWallLawsFast();
    ComputePressureGradients();
    SetInflowBoundaryConditionsFast();
    AddOwnTurbulenceDiffusion();
    AddTransientRows(far);
    CompleteAndInvertRows(far);
    CheckResidualFast();
    CoefficientsInitialisedFlag = 1;
    SolveFiveFields();
    CopyFieldsBack();
}

void IsolatedCellDampingTerms() {
    if (IsolatedCellDamping == 0) return;
    for (int c = FirstCell; c <= LastCell; ++c) {
        const int sideways = (Ccelle[c] > 0) + (Ccells[c] > 0) + (Ccelln[c] > 0) + (Ccellw[c] > 0);
        if (sideways <= 1 && Ccellt[c] <= 0 && Ccellb[c] <= 0) Cap[c] += IsolatedCellDamping * Cvol[c];
    }
}

void SolvePressureCorrectionFast(int pass) {
    ComputeFaceValuesParallel();
    ComputeMassDefectSource();
    if (NoBoundaryCells > 0) AddBlockInterfaceSources();
    for (int c = FirstCell; c <= LastCell; ++c) {
        const double sum = Can[c] + Cas[c] + Cae[c] + Caw[c] + Cat[c] + Cab[c];
        Cap[c] = sum < kLeastPivot ? 1.0 : sum;
    }
    IsolatedCellDampingTerms();
    MaxResidual[4] = 0.0;
    ComputeResidual(FirstCell, LastCell);
    for (int c = FirstCell; c <= LastCell; ++c) {
        Cf[c] = 0.0;
        Cwork[c] = 0.0;
    }
    AccelerateEquation(pass);
    SolveEquation();
    if (HydrostaticPressureFlag == 0 && DebugStopOption == 0) ShiftToReference();
    if (SupercriticalAveragingFlag == 1) AverageSupercriticalColumns();
    WriteSnapshot("Before SIMPLE-corrections", pass);
    PausePoint(3);
    ApplySimpleCorrections(pass, FirstSurface, LastSurface, FirstCell, LastCell);
    LimitBoundarySlopes();
    PausePoint(4);
    WriteSnapshot("After SIMPLE-corrections", pass);
    if (ColumnFluxOption > 0) ComputeColumnVerticalFluxes(BoundaryGroupInflows());
    if (NoBoundaryCells > 0 && BlockLinkWeight > 1e-8) BlendLinkedVelocities();
    SummariseContinuity();
}

bool SurfaceDueInPass(int pass, double resMax) {
    if (pass != NoIterPerStep || !(resMax < kSurfaceResidual) || SurfaceUpdateFlag != 1) return false;
    return FlagTSC == 0 || (Iter != 0 && IsMultipleOf(Iter, SurfaceInterval));
}

void WriteReport(int pass, bool converged) {
    if (!converged && (pass != NoIterPerStep || PrintSkip != 0)) return;
    LogLines out;
    out.add("Iter: %d, Resid: %8.2e %8.2e %8.2e %8.2e %8.2e %8.2e\n", Iter, MaxResidual[1], MaxResidual[2],
            MaxResidual[3], MaxResidual[4], MaxResidual[5], MaxResidual[6]);
    const int c = DefMaxCell;
    out.add("Cont: %8.2e, DefMax: %8.2e, U,V,W(%d): %8.2e %8.2e %8.2e\n", ContDefect, DefMax, c, ValueAt(Cu, c),
            ValueAt(Cv, c), ValueAt(Cw, c));
    AddMonitorLine(out);
    out.flush();
    AppendResidualRowIfKept();
}

enum class PassEnd { kGoOn, kReturn };

// The report and the decisions after every pass.
PassEnd ReportAndDecide(int pass, double* resMax) {
    PointAtEntryFields();
    if (!LogAvailable()) FailLogUnavailable();
    const int equation = LargestResidualEquation();
    *resMax = ResMax;
    // Time steps that stop at convergence (F 221 1) stop here too, as the
    // end at K 1 takes them to seek it.
    const bool converged = ResMax < kConverged && (TimeStep < kUnsteadyTimeStep || UnsteadyConvergenceFlag == 1) &&
                           !RigidLidContinuityBroken();
    // The converged iteration's residuals stand above "Solution converged".
    WriteReport(pass, converged);
    SetStatusText("%d ResMax: %8.2e for eq: %d", Iter, ResMax, equation);
    if (converged) {
        LogAppend("Solution converged\n");
        SetStatusText("Solution converged  ");
        WaterFlowActiveFlag = 0;
        FlowConvergedFlag = 1;
        NoteTaskEnd(TaskEnd::kFlow);
        WriteResults();
        return PassEnd::kReturn;
    }
    // A residual that is not a number has diverged as surely as a large one.
    if (ResMax > DivergenceLimit || std::isnan(ResMax)) {
        LogFlowFailure("Solution diverged");
        SetStatusText("Solution diverged  ");
        FlowFailedFlag = 1;
        WaterFlowActiveFlag = 0;
        return PassEnd::kReturn;
    }
    if (RigidLidContinuityBroken() && F85Flag == 0) {
        LogFlowFailure("Error in continuity");
        SetStatusText("Error in continuity  ");
        WaterFlowActiveFlag = 0;
        FlowFailedFlag = 1;
        return PassEnd::kReturn;
    }
    ReferenceCellSurfaceUpdate(ResMax);
    return PassEnd::kGoOn;
}

bool ResultsDueInPass(int pass) { return pass == NoIterPerStep && ResultsDue(); }

// One inner pass; kReturn when the call ends with it.
PassEnd RunFastPass(int pass, double* resMax) {
    SetModuleName(kPassModuleName);
    SetPassRange();
    if (GridChangedFlag == 1) RebuildAfterGridChange();
    AssembleAndSolveFiveFields();
    Equation = 4;
    PointAtEntryFields();
    ComputeSurfaceFluxes(FirstSurface, LastSurface);
    if (FreeSurfaceOption == 6 && SurfaceDueInPass(pass, *resMax)) {
        surface();
        return PassEnd::kReturn;
    }
    SolvePressureCorrectionFast(pass);
    if (NoComponents > 0) SolveWaterQualityComponents(pass);
    if (ResultsDueInPass(pass)) {
        std::snprintf(ResultTitle, sizeof ResultTitle, "Written from watersolve_fast");
        WriteResults();
    }
    return ReportAndDecide(pass, resMax);
}

void FreeSurfaceAfterIteration(double resMax) {
    if (FreeSurfaceOption < 2 || FreeSurfaceOption > 10 || FreeSurfaceOption == 6) return;
    if (!(resMax < kSurfaceResidual) || SurfaceUpdateFlag != 1) return;
    if (FlagTSC == 0 || (Iter != 0 && IsMultipleOf(Iter, SurfaceInterval))) surface();
}

// The options of this run whose terms the default driver adds and these
// kernels lack, each under the condition on which the default driver adds
// it (W only where it solves W, k and epsilon only where it solves them).
// G 22 and F 341 are not among them: only the block-parallel driver adds
// them, and F 328 1 runs that driver instead of this one.
std::string OptionsWithoutTerms() {
    const bool w = ColumnFluxOption == 0;
    const bool turbulence = TurbulenceSolved();
    const auto limited = [](int eq) { return TvdCorrectionActs(ConvectionScheme[eq]); };
    const bool limitedScheme =
        limited(1) || limited(2) || (w && limited(3)) || (turbulence && (limited(5) || limited(6)));
    // These kernels convect all five fields by U's scheme, and under
    // second-order upwind also where a wall law fixes k or epsilon, where
    // the default driver keeps first-order upwind.
    const auto otherThanU = [](int eq) { return ConvectionScheme[eq] != ConvectionScheme[1]; };
    const bool schemeOfU = otherThanU(2) || (w && otherThanU(3)) ||
                           (turbulence && (otherThanU(5) || otherThanU(6) ||
                                           (FarArraysExist() && ConvectionScheme[1] == 1)));
    const struct {
        bool on;
        const char* name;
    } options[] = {
        {w && SedBuoyancyFactor > 0.001 && NoSizes > 0, "F 18"},
        {CoriolisFlag == 1 && (Coriolis != 0.0 || CoriolisImplicitFactor > 0.0), "F 51/F 80"},
        {WindSpeed[0] > 1e-10, "F 52"},
        {TemperatureFlag == 1 && WaterTemperatureFlag == 0 && (DensityForceActs(1) || (w && DensityForceActs(3))),
         "F 67"},
        {WaterTemperatureFlag == 1 && w && TemperatureBuoyancyActs(), "F 75"},
        {VegetationDragActs(), "F 115"},
        {SurfaceSlopeGravityFlag > 0, "F 135"},
        {CyclicInterval != 0, "F 174"},
        {w && LayerBlockOption == 0 && HydrostaticPressureFlag >= 1 && HydrostaticPressureFlag <= 3, "F 181"},
        {InflowProfileOption > 0, "F 202"},
        {NoInflowPoints > 0, "the inflow file"},
        {limitedScheme || schemeOfU, "K 6"},
    };
    std::string names;
    for (const auto& o : options) {
        if (!o.on) continue;
        if (!names.empty()) names += ", ";
        names += o.name;
    }
    return names;
}

void WarnOfOptionsWithoutTerms() {
    if (FastDriverWarnedFlag) return;
    FastDriverWarnedFlag = true;
    const std::string names = OptionsWithoutTerms();
    if (names.empty()) return;
    LogAppend("Warning: the fast driver (F 170) has no term for %s; this run's flow differs from the default driver's: "
              "run it without F 170\n",
              names.c_str());
}

}  // namespace

int watersolve_fast() {
    // Its kernels take the six ordinary neighbours of every cell.
    if (SplitFaceFlag > 0) {
        FailWithLog(kSplitFaceCombinationStatus,
                    "Error: the split faces of F 137 cannot be combined with the fast solver of F 170\n");
    }
    if (!FastArraysReady()) {
        FailWithLog(-1, "Error: the arrays of the fast solver (F 170) are not allocated for %d cells\n", NoCells);
    }
    WarnOfOptionsWithoutTerms();
    StartUp();
    const int bound = OuterIterationBound();
    double resMax = kResidualBeforeFirstPass;
    for (int n = 1; n <= bound; ++n) {
        if (FlagTSC == 0 && NoGridLevels == 0) Iter = n;
        if (NoGridLevels == 0) {
            FirstCell = FirstSurface = 1;
            LastCell = NoCells;
            LastSurface = NoSurfaces;
        }
        if (FlagTSC == 0) PrintSkip = PrintSkipFor(Iter);
        // Before the step moves the clock on: the row stands at the time
        // of the values it holds.
        WriteTimeoWhenDue();
        if (Unsteady()) BeginTimeStep();
        for (int pass = 1; pass <= NoIterPerStep; ++pass) {
            if (RunFastPass(pass, &resMax) == PassEnd::kReturn) return 0;
            if (StepPassesMayEnd(resMax)) break;
        }
        if (TimeAveragingOption > 0) AddTrendSample();
        FreeSurfaceAfterIteration(resMax);
    }
    // A partition's run ends with its results at the state reached, as under
    // the other drivers: the end at K 1 writes nothing for it, and the fields
    // it computed would be lost.
    if (MpiPart > 0) {
        NoteTaskEnd(TaskEnd::kFlow);
        if (F316Option == 8) ClipPressureToReference();
        if (FlagTSC == 0) {
            WriteResults();
            WaterFlowActiveFlag = 0;
            return 0;
        }
    }
    EndAtIterationLimit(bound);
    WaterFlowActiveFlag = 0;
    return 0;
}
