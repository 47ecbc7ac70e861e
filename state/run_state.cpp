/*
 * Defines the run-state globals from the X-macro lists of run_state.h and brings them back to
 * their start values. StoreRunStateStartValues stores each list's defaults, zeroes the residual,
 * timing and error tables, and calls the reset routines of the other state parts.
 * StartUnsteadyClock hands RestartTime to stime once. Stamp takes wall-clock marks, and PausePoint
 * turns pause requests into reports.
 */
#include "state/run_state.h"

#include <cstring>

#include <omp.h>

#include "base/log.h"
#include "state/globals.h"
#include "state/grid_data.h"
#include "state/run_state_extra.h"

RIVAX_RUN_STATE(RIVAX_DEFINE_PARAM)
RIVAX_FIXED_SETTINGS(RIVAX_DEFINE_PARAM)
RIVAX_EQUATION_STATE(RIVAX_DEFINE_PARAM)

int GridChangedFlag = 0;
int NoErrorsTrekant[kNoErrorsTrekant];
double GroupDischarge[kGroupDischargeSlots];
double MaxResidual[kEquationTableSize];
double ResidualScale[kEquationTableSize];
double TimingMarks[kTimingMarks];
double SurfaceEquationImbalance = 0.0;
double SurfaceLevelMove = 0.0;
int SurfaceMoveIteration = 0;
double RestartTime = 0.0;
bool FastDriverWarnedFlag = false;
bool CouplingVariantsActive = false;

void StartUnsteadyClock() {
    stime = RestartTime;
    // Cleared after use, so a later unsteady run in the same pass starts at 0.
    RestartTime = 0.0;
}

// A TimeStep of 1e-8 or less counts as steady; a TimeStep of 0.5 with UnsteadyConvergenceFlag 0
// gives false.
bool SeeksSteadyState() { return !(TimeStep > 1e-8) || UnsteadyConvergenceFlag == 1; }

void StoreRunStateStartValues() {
    RIVAX_RUN_STATE(RIVAX_STORE_DEFAULT)
    RIVAX_FIXED_SETTINGS(RIVAX_STORE_DEFAULT)
    RIVAX_EQUATION_STATE(RIVAX_STORE_DEFAULT)
    std::memset(MaxResidual, 0, sizeof MaxResidual);
    std::memset(ResidualScale, 0, sizeof ResidualScale);
    std::memset(TimingMarks, 0, sizeof TimingMarks);
    SurfaceEquationImbalance = 0.0;
    SurfaceLevelMove = 0.0;
    SurfaceMoveIteration = 0;
    RestartTime = 0.0;
    FastDriverWarnedFlag = false;
    CouplingVariantsActive = false;
    ActiveTaskCode = 0;
    std::memset(NoErrorsTrekant, 0, sizeof NoErrorsTrekant);
    ResetSlideState();
    LayerBlockFirstRunDone = false;
    SedimentBedSum = 0.0;
    SedimentOutflowSum = 0.0;
    NonMovableBedDefect = 0.0;
    std::memset(BedLayerChangeBySize, 0, sizeof BedLayerChangeBySize);
    ResetSedimentContinuity();
    StoreDriverStartValues();
    for (double& q : GroupDischarge) q = -1.0;
    ResetBlocksAndGroups();
    ResetBoundaryProfiles();
    ResetInspaceData();
    ResetVegdataState();
}

// omp_get_wtime gives wall-clock seconds; slot must lie in 0..kTimingMarks-1.
void Stamp(int slot) { TimingMarks[slot] = omp_get_wtime(); }

// A batch run has no observer that could lift a pause, so a pause point is
// reported and the pass goes on. 100 and 101 ask for a pause later.
void PausePoint(int flag) {
    if (PauseFlag == flag) {
        SetStatusText("PauseFlag = %d", flag);
        LogAppend("PauseFlag = %d\n", flag);
    } else if (flag == 3 && PauseFlag == 100) {
        PauseFlag = 3;
    } else if (flag == 3 && PauseFlag == 101) {
        PauseFlag = 1;
    }
}
