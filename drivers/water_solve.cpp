// The default water-flow driver: entry checks, start-up, the outer
// iterations (time steps of an unsteady run) and the end of a call.
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/fatal.h"
#include "base/letter_record.h"
#include "base/log.h"
#include "base/output_file.h"
#include "base/status.h"
#include "drivers/convergence.h"
#include "drivers/flow_drivers.h"
#include "drivers/water_pass.h"
#include "flow/flow_services.h"
#include "grid/grid_services.h"
#include "output/output_services.h"
#include "sediment/sediment_services.h"
#include "solver/solver_services.h"
#include "state/globals.h"
#include "state/run_state_extra.h"
#include "surface/surface_services.h"

namespace {

constexpr int kQueryLetterStatus = -5;
constexpr int kNoActiveCellsStatus = -1;
constexpr int kGridLevelOuterBound = 300;
constexpr double kUnsteadyTimeStep = 1e-8;

bool Unsteady() { return TimeStep > kUnsteadyTimeStep; }

bool ColumnsNeededAtStart() {
    return RoughnessOption > 0 || FreeSurfaceOption == 1 || FreeSurfaceOption > 10 || VegetationOption > 0;
}

// The last cell of the active range that `a` holds.
int LastHeld(const ArrayStorage<int>& a, int last) { return std::min<int>(last, static_cast<int>(a.count()) - 1); }
int LastHeld(const ArrayStorage<double>& a, int last) { return std::min<int>(last, static_cast<int>(a.count()) - 1); }

}  // namespace

void CheckFlowDriverEntry() {
    DefMaxCell = 0;
    ContDefect = 0.0;
    NoFlushes = 0;
    FlowConvergedFlag = 0;
    if (DebugOption == 'Q') {
        LogAppend("Error: The F 1 Q data set in the control file is only used when generating\n");
        FailWithLog(kQueryLetterStatus, "the grid. It is not used when running the program\n\n");
    }
    if (MpiPart > 0) {
        // The partition computes on its own grid alone: a run goes on, and
        // the line is a warning, not an error under a normal end.
        LogAppend("Warning for F 308 data set in the control file. The data set should not be \n");
        LogAppend("used when computing the water flow in a RIVAX version that is not MPI enabled: partition %d "
                  "computes its flow alone, without the other partitions\n\n",
                  MpiPart);
    }
}

namespace {

// The position of `letter` among the F 2 letters; -1 when it is not there.
int LetterPosition(char letter) {
    for (int pos = 0; pos < kRunPositions; ++pos) {
        if (RunChoice[pos] == letter) return pos;
    }
    return -1;
}

// No grid at all: the letters of F 2 left out the one that reads it, or put
// the restart after the computation. Said in the user's terms.
[[noreturn]] void FailWithoutGrid() {
    SetStatusText(" Error for F 2 in control: W needs the grid (U) first ");
    LogAppend("Error for F 2 in control: letter W computes the water flow on the grid, and no grid has been read\n");
    if (LetterPosition('R') > LetterPosition('W')) {
        LogAppend("before it (letter U). Letter R, which restarts from 'result', comes after W and so would not\n");
        FailWithLog(kNoActiveCellsStatus, "restart it: F 2 URW reads the grid, restarts and then computes the flow\n");
    }
    FailWithLog(kNoActiveCellsStatus, "before it. Read the grid first with letter U, as in F 2 UW\n");
}

}  // namespace

// A range without cells would "converge" on nothing computed.
void CheckActiveRange() {
    if (FirstCell >= 1 && LastCell >= FirstCell && LastCell <= NoCells) return;
    if (NoCells <= 0 && NoBlocks < 1) FailWithoutGrid();
    // A grid was read, and a regeneration (F 112, letter Y, a bed change)
    // found no column with water above its bed.
    if (NoCells <= 0) {
        SetStatusText(" Error: the grid holds no cell      ");
        FailWithLog(kNoActiveCellsStatus,
                    "Error: the water flow computation has no cells: a grid was read, but every column of its "
                    "blocks is dry (no water above its bed), so the grid holds none\n");
    }
    FailWithLog(kNoActiveCellsStatus,
                "Error: the water flow computation has no active cells (first cell %d, last cell %d, %d cells)\n",
                FirstCell, LastCell, NoCells);
}

void ZeroStressCounters() {
    if (!CstressCount.exists()) return;
    for (int c = FirstCell; c <= LastHeld(CstressCount, LastCell); ++c) CstressCount[c] = 0;
    if (!CstressRatio.exists()) return;
    for (int c = FirstCell; c <= LastHeld(CstressRatio, LastCell); ++c) CstressRatio[c] = 0.0;
}

void CreateEmptyTimeo() { CloseSideLog(OpenSideLog("timeo", false), "timeo"); }

int OuterIterationBound() {
    if (NoGridLevels >= 1) return kGridLevelOuterBound;
    if (FlagTSC >= 1) return 1;
    return iterGlobalMax;
}

namespace {

void StartUp() {
    metric();
    if (NoBedCells == 0 && ColumnsNeededAtStart() && (FlagTSC == 0 || Iter == 0)) UpdateWaterColumnsAfterRegrid();
    InitialiseFlowRun();
    if (FlagTSC == 0) SetActiveCellRange();
    CheckActiveRange();
    if (FlowInitialisedFlag == 0) {
        ComputeSurfaceFluxes(FirstSurface, LastSurface);
        ResMaxSum = 0.0;
        InnerIterSum = 0;
        OuterIterCount = 0;
    }
    FlowInitialisedFlag = 1;
    if (FlagTSC == 0 && FreeSurfaceOption >= 2 && FreeSurfaceOption <= 10 && NoBedCells == 0) {
        UpdateWaterColumnsAfterRegrid();
    }
    if (stime < 1e-9) ZeroStressCounters();
    if (NoTimeoRecords > 0 && FlagTSC == 0) CreateEmptyTimeo();
    if (FlagTSC == 0 && Unsteady()) StartUnsteadyClock();
    // The levels follow the last block and leave its record alone, so they
    // are built again at every call.
    const int last = std::min(NoBlocks, kMaxBlocks);
    if (MultigridChoice > 0 && last >= 1 && BlockTable[last].depthAveraged == 0) BuildMultigridLevels();
    if (FlagTSC == 0) TimingMarks[0] = omp_get_wtime();
}

void CopyActiveCells(Array1<double>& to, const Array1<double>& from) {
    if (!to.exists() || !from.exists()) return;
    const int last = std::min(LastHeld(to, LastCell), LastHeld(from, LastCell));
    for (int c = FirstCell; c <= last; ++c) to[c] = from[c];
}

void CopyActiveComponents() {
    if (!ComponentsOld.exists() || !Components.exists()) return;
    const int components = std::min({NoComponents, static_cast<int>(Components.extent1()),
                                     static_cast<int>(ComponentsOld.extent1())});
    const int last = std::min({LastCell, static_cast<int>(Components.extent2()) - 1,
                               static_cast<int>(ComponentsOld.extent2()) - 1});
    for (int k = 0; k < components; ++k) {
        for (int c = FirstCell; c <= last; ++c) ComponentsOld[k][c] = Components[k][c];
    }
}

}  // namespace

void BeginTimeStep() {
    if (TimeOrder >= 1) {
        CopyActiveCells(Cu_old2, Cu_old);
        CopyActiveCells(Cv_old2, Cv_old);
        CopyActiveCells(Cw_old2, Cw_old);
    }
    CopyActiveCells(Cu_old, Cu);
    CopyActiveCells(Cv_old, Cv);
    CopyActiveCells(Cw_old, Cw);
    CopyActiveCells(Ck_old, Ck);
    CopyActiveCells(Cepsilon_old, Cepsilon);
    // The components' storage term takes these in every unsteady run: left
    // at their start values, each step would pull the components back
    // towards them and lose what came in. F 62 only asked for what every
    // step needs.
    CopyActiveComponents();
    stime += TimeStep;
}

bool StepPassesMayEnd(double largestResidual) {
    return Unsteady() && largestResidual < InnerConvergence && NoComponents <= 0;
}

// A flush goes back to the fields this outer iteration started from. A time
// step has already copied its velocities and turbulence; a steady run and
// the pressure have nothing else that keeps them.
void KeepFlushCopies() {
    CopyActiveCells(Pres_old, Pres);
    if (Unsteady()) return;
    CopyActiveCells(Cu_old, Cu);
    CopyActiveCells(Cv_old, Cv);
    CopyActiveCells(Cw_old, Cw);
    CopyActiveCells(Ck_old, Ck);
    CopyActiveCells(Cepsilon_old, Cepsilon);
}

namespace {

void GroundwaterAndSlides() {
    if (GroundwaterOption == 2) ComputeGroundwater();
    ComputeSandSlide();
    if (ReduceTimeStepFlag == 1) ReduceTimeStepDuringSlides();
}

}  // namespace

void WriteTimeoWhenDue() {
    if (NoTimeoRecords > 0 && FlagTSC == 0 && stime >= TimeoRecords[0].startTime &&
        (IsMultipleOf(Iter, TimeoInterval) || Iter == 2)) {
        WriteTimeo();
    }
}

void ReferenceCellSurfaceUpdate(double largestResidual) {
    if (IsMultipleOf(Iter, SurfaceUpdateInterval) && ReferenceCell > 0 && largestResidual < SurfaceUpdateResidual &&
        FreeSurfaceOption == 0 && SurfaceUpdateFlag == 1) {
        surface();
    }
}

bool IsMultipleOf(double n, double m) { return std::fabs(std::fmod(n, m)) < 0.001; }

int PrintSkipFor(int iter) {
    if (DebugOption == 'D' || DebugOption == 'E' || iter <= 9 || iter == iterGlobalMax ||
        (iter <= 99 && IsMultipleOf(iter, 10))) {
        return 0;
    }
    return IsMultipleOf(iter, PrintInterval) ? 0 : 1;
}

double ClampRelaxation(double value, double least) { return value <= least || value >= 2.0 ? least : value; }

// A factor of 0 or below would make Cap infinite or negative: the copies
// are held to the same bounds as at the start of a run.
void SetWorkingRelaxationFactors() {
    RelaxVelocity = ClampRelaxation(RelaxationFactors[1], 0.001);
    InvRelaxVelocity = 1.0 / RelaxVelocity;
    RelaxPressure = ClampRelaxation(RelaxationFactors[4], 0.001);
    RelaxK = ClampRelaxation(RelaxationFactors[5], 0.01);
    RelaxEps = ClampRelaxation(RelaxationFactors[6], 0.01);
}

void ReduceTimeStepDuringSlides() {
    if (FirstTimeStep < 0.0) FirstTimeStep = TimeStep;
    TimeStep = ActiveSlides[0] > 0 ? 0.1 * FirstTimeStep : FirstTimeStep;
}

void RunLayerBlockUpdate(int pass) {
    if (LayerBlockOption > 1 && (pass > 1 || Iter == 1)) {
        const int block = NoBlocks >= 2 && BlockTable[2].layerBlock > 0 ? 2 : 1;
        switch (LayerUpdateVariant) {
            case 0: UpdateLayerSlopeA(block); break;
            case 1: UpdateLayerSlopeB(block); break;
            case 2: UpdateLayerSlopeC(block); break;
            case 3: UpdateStressCounters(block); break;
            default: break;
        }
    }
}

void RunLayerBlockTasks(int pass) {
    RunLayerBlockUpdate(pass);
    if (pass == 1 && LayerUpdateVariant == 4) GroundwaterAndSlides();
}

namespace {

// The couplings of F 171 for the calls of this driver only, however the
// call ends.
class CouplingVariantsScope {
public:
    CouplingVariantsScope() : kept_(CouplingVariantsActive) { CouplingVariantsActive = true; }
    ~CouplingVariantsScope() { CouplingVariantsActive = kept_; }
    CouplingVariantsScope(const CouplingVariantsScope&) = delete;
    CouplingVariantsScope& operator=(const CouplingVariantsScope&) = delete;

private:
    bool kept_;
};

}  // namespace

int WaterSolve() {
    const StallWatchScope watch;
    const CouplingVariantsScope couplings;
    CheckFlowDriverEntry();
    RefuseTransientInverseWithoutTransientPart();
    StartUp();
    const int bound = OuterIterationBound();
    double largestResidual = kResidualBeforeFirstPass;
    for (int n = 1; n <= bound; ++n) {
        if (FlagTSC == 0 && NoGridLevels == 0) Iter = n;
        SetWorkingRelaxationFactors();
        if (NoThreads > 0) {
            CellsPerChunk = (LastCell + 1 - FirstCell) / NoThreads;
            SurfacesPerChunk = (LastSurface + 1 - FirstSurface) / NoThreads;
        }
        if (FlagTSC == 0) PrintSkip = PrintSkipFor(Iter);
        // The monitor row holds the values the step starts from: written
        // before the step moves the clock on, it stands at their time.
        WriteTimeoWhenDue();
        if (Unsteady()) BeginTimeStep();
        if (FlushLimit >= 1) KeepFlushCopies();
        if (FlagTSC == 0 && LayerUpdateVariant == 5) GroundwaterAndSlides();

        // The pass at which the step ended: one beyond the last when all ran.
        int pass = 1;
        for (; pass <= NoIterPerStep; ++pass) {
            if (!RunInnerPass(pass, &largestResidual)) return 0;
            if (CheckConvergence(pass) == 1) return 0;
            ReferenceCellSurfaceUpdate(largestResidual);
            if (MpiPart == 0 && StepPassesMayEnd(largestResidual)) break;
        }
        OuterIterCount += 1;
        InnerIterSum += pass;
        ResMaxSum += largestResidual;
        LastInnerIter = pass;
        RunEndOfIterationSchedules(largestResidual);
        // F 335 ends a run in time. A steady flow's clock stands still (at
        // the time of the state it restarted from, which may lie past F 335):
        // it runs to convergence or K 1.
        if (Unsteady() && stime > EndTime) break;
    }
    if (MpiPart >= 1) {
        NoteTaskEnd(TaskEnd::kFlow);
        if (F316Option == 8) ClipPressureToReference();
        if (FlagTSC == 0) {
            WriteResults();
            return 0;
        }
    }
    // Inside the grid levels the bound is the level's, not K 1: their
    // driver decides.
    if (NoGridLevels == 0) EndAtIterationLimit(bound);
    EndFlowDriverCall();
    return 0;
}

void EndFlowDriverCall() {
    WaterFlowActiveFlag = 0;
    SetWorkingRelaxationFactors();
    FluxInterpolationOption = F113InitialValue;
}
