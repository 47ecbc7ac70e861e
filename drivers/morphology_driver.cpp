// The morphology run of letter S: start-up checks, the initial bed, and the
// time loop of water flow, suspended sediment, bed layers and bed change.
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "base/fatal.h"
#include "base/letter_record.h"
#include "base/log.h"
#include "base/output_file.h"
#include "base/status.h"
#include "base/text_input.h"
#include "drivers/flow_drivers.h"
#include "drivers/water_pass.h"
#include "grid/grid_services.h"
#include "output/output_services.h"
#include "sediment/morphology_steps.h"
#include "sediment/sediment_services.h"
#include "state/cell_lookup.h"
#include "state/globals.h"
#include "surface/surface_services.h"

namespace {

// Status passed to FailWithLog for each input check in CheckInput that refuses the control data,
// apart from those with their own codes.
constexpr int kInputRefusedStatus = -8;
// CheckInput treats a TimeStep below this as no time step given and ends the run with status -7.
constexpr double kLeastTimeStep = 1e-8;
constexpr int kPausePoint = 12;
constexpr int kPauseAgain = 103;

// Block groups already reported as empty in this run.
std::vector<bool> EmptyGroupNoticed;

// StartUp calls this only when DebugOption is 'H'. A missing 'bootime' ends the run with status
// -3, while a missing 'bootimeo' only sets a status text and the run goes on.
void StartTimingFiles() {
    FILE* fp = OpenPlainOutput("bootime", false);
    if (!fp) {
        SetStatusText("cannot open file 'bootime' ");
        EndRun(-3);
    }
    std::fclose(fp);
    // Opened to see that it is there; nothing reads it.
    if (FILE* old = OpenRegularInput("bootimeo", "r", nullptr)) {
        std::fclose(old);
    } else {
        SetStatusText("have not open file 'bootimeo' ");
    }
}

// Returns the largest diameter over sizes 1 to min(NoSizes, kMaxSizes), or 0.0 when there is no
// size. For diameters 0.2e-3 and 1e-3 it gives 1e-3, which StartUp takes as ActiveLayerLimit when
// F106Value is not positive.
double LargestDiameter() {
    double largest = 0.0;
    for (int s = 1; s <= std::min(NoSizes, kMaxSizes); ++s) largest = std::max(largest, Diameter[s]);
    return largest;
}

// Stops at the first block with overlapLevel of at least 1. CheckInput needs at least one such
// block when MorphologyBlock is -1.
bool AnyPartnerBlock() {
    for (int b = 1; b <= std::min(NoBlocks, kMaxBlocks); ++b) {
        if (BlockTable[b].overlapLevel >= 1) return true;
    }
    return false;
}

// Each failing check ends the run at once through FailWithLog or EndRunBecause, so only the first
// failing check is reported. StartUp calls this after checking that the log is available, since
// every check writes to it.
void CheckInput() {
    if (FracresReadFlag == 0 && NoNDataSets < 1 && SkipFracresFlag == 0) {
        LogAppend("Error in input data: it is necessary to specify the grain size distribution\n");
        LogAppend("on the bed. This is done with an N data set in the control file or with a \n");
        FailWithLog(kInputRefusedStatus, "fracres file read with the F 2 O option\n\n");
    }
    if (FlagTSC == 0) {
        LogAppend("In RIVAX 2 you have to specify a value on the F 37 data set \n");
        LogAppend("in the control file to compute sediment transport\n\n");
        // Its lines open with no word of an error: the reason is both of them.
        EndRunBecause(-9, true,
                      "In RIVAX 2 you have to specify a value on the F 37 data set in the control file to compute "
                      "sediment transport");
    }
    if (NoTimeoRecords > 0) {
        FILE* fp = OpenPlainOutput("timeo", false);
        if (!fp) FailWithLog(-3, "cannot open file 'timeo' \n");
        std::fclose(fp);
    }
    if (TimeStep < kLeastTimeStep) {
        LogAppend("Error in control file. To do a transient sediment computation you have\n");
        LogAppend("to include a time step in the control file, for example by using the \n");
        FailWithLog(-7, "F 33 data set\n\n");
    }
    // The upper limit on NoSizes is tested before the test for no size at all, so each run meets
    // at most one of the two.
    if (NoSizes >= 50) FailWithLog(kControlRefusedStatus, "Error- Increase nsm in utsc and recompile\n");
    // Without a size there is nothing to compute, and the run must not end
    // as if it had computed something.
    if (NoSizes < 1) {
        FailWithLog(kInputRefusedStatus,
                    "Error in control file: the G 1 data set gives no sediment size (its 4th value is %d),\n"
                    "so there is no sediment transport to compute\n\n",
                    NoSizes);
    }
    // A size without its S data set would be transported with a diameter
    // and a fall velocity of 0, as no S data set may give them.
    for (int s = 1; s <= NoSizes; ++s) {
        // Sizes are tested in order, so the first size without a positive diameter is named. For
        // example, with NoSizes 3 and Diameter[2] equal to 0, the run ends naming size 2.
        if (Diameter[s] > 0.0) continue;
        FailWithLog(kInputRefusedStatus,
                    "Error in control file: the G 1 data set gives %d sediment sizes, and size %d has no S data set "
                    "(its grain diameter and fall velocity)\n\n",
                    NoSizes, s);
    }
    if (MorphologyBlock == -1 && !AnyPartnerBlock()) {
        FailWithLog(kInputRefusedStatus,
                    "Error in control file: F 188 -1 computes the sediment in the blocks with a partner block,\n"
                    "and no block of the grid has one\n\n");
    }
    // MorphologyBlock values from 1 up to min(NoBlocks, kMaxBlocks) pass, and so do 0 and -1 when
    // a partner block exists.
    if (MorphologyBlock > std::min(NoBlocks, kMaxBlocks)) {
        FailWithLog(kInputRefusedStatus, "Error in control file: F 188 %d names a block the grid does not have (%d blocks)\n\n",
                    MorphologyBlock, NoBlocks);
    }
    // The two-layer updates would leave a stacked top layer untouched.
    if ((FlagTSC == 1 || FlagTSC == 2) && SplitFaceFlag <= 0 && NoBedLayers > 2) {
        FailWithLog(kInputRefusedStatus,
                    "Error in control file: F 37 %d updates two bed layers, and F 134 %d asks for more.\n"
                    "Use F 134 2, F 37 3 or the F 137 multi-layer bed\n\n",
                    FlagTSC, NoBedLayers);
    }
    // Its flow would otherwise find no grid and name letter W.
    if (NoCells < 1) {
        SetStatusText(" Error for F 2 in control: S needs the grid (U) first ");
        LogAppend("Error for F 2 in control: letter S computes the sediment transport on the grid, and no grid has "
                  "been read\n");
        FailWithLog(-1, "before it. Read the grid first with letter U, as in F 2 US\n");
    }
}

// Variant 4 and any value not listed return nullptr, and WriteStartLines then writes no formula
// line.
const char* FormulaLine() {
    switch (SedFormulaVariant) {
        case 0: return "Using van Rijns suspended load formula\n\n";
        case 1: return "Using van Rijns bed load formula\n\n";
        case 2: return "Using van Rijns suspended and bed load formulas\n\n";
        case 3: return "Using Wu's sediment transport formula\n\n";
        case 5: return "Using Mayer-Peter and M\xFCllers sediment transport formula\n\n";
        case 6: return "Using Engelund-Hansens sediment transport formula\n\n";
        case 7: return "Using Hillebrands sediment transport formulas\n\n";
        default: return nullptr;
    }
}

void WriteStartLines() {
    LogAppend("Relaxation: %lf %lf %lf %lf\n", RelaxationFactors[1], RelaxationFactors[4], RelaxationFactors[5],
              RelaxationFactors[6]);
    if (const char* line = FormulaLine()) LogAppend("%s", line);
    // Only groups with a discharge above 1e-20 are logged, so groups with zero or negative
    // discharge are left out.
    for (int g = kFirstGroup; g <= kLastGroup; ++g) {
        const DischargeGroupRecord& r = DischargeGroups[g];
        if (r.discharge > 1e-20) LogAppend("Discharge group %d: Discharge = %lf, Area = %lf\n", g, r.discharge, r.area);
    }
}

// The order matters. The whole grid is selected before the groups are counted, and
// EmptyGroupNoticed gets NoMorphologyGroups + 1 slots so that groups 1 to N index it directly. The
// log is checked before CheckInput writes to it, and Iter starts at 1 only after the initial bed
// is built.
void StartUp() {
    stime = 0.0;
    BedMoveDefectAbs = BedMoveDefect = NonMovableBedDefect = BedOutflowDefect = 0.0;
    for (double& sum : BedLayerChangeBySize) sum = 0.0;
    SedimentBedSum = SedimentInflowSum = SedimentOutflowSum = SuspVolumeChangeDefect = 0.0;
    SelectWholeGrid();
    ResetMorphologyNotices();
    if (FlagTSC != 0) TimingMarks[0] = omp_get_wtime();
    if (DebugOption == 'H') StartTimingFiles();
    ActiveLayerLimit = F106Value > 0.0 ? F106Value : LargestDiameter();
    NoMorphologyGroups = MorphologyGroupCount();
    EmptyGroupNoticed.assign(static_cast<size_t>(NoMorphologyGroups) + 1, false);
    StartSedimentContinuity();
    UpdateWaterColumnsAfterRegrid();
    LastBedCell = NoBedCells;
    if (!LogAvailable()) FailLogUnavailable();
    CheckInput();
    WriteStartLines();
    BuildInitialBedState();
    if (conc_old.exists()) {
        // With a single size, slot 0 of conc_old is left as it is; otherwise slots 0 to NoSizes
        // are cleared over FirstCell to LastCell.
        const int first = NoSizes == 1 ? 1 : 0;
        for (int s = first; s <= NoSizes; ++s) {
            for (int c = FirstCell; c <= LastCell; ++c) conc_old[s][c] = 0.0;
        }
    }
    Iter = 1;
}

// The time step of the `timei` row at or after the present time.
void TimeiTimeStep() {
    if (TimeiTimeStepFlag != 1 || NoTimeiSteps < 1) return;
    // k becomes the first row whose time is not before stime, and past the last row it is clamped
    // to that row. With TimeiTime {0, 100, 200}, stime 150 gives k = 2, and stime 300 gives k = 3,
    // which is clamped to row 2.
    int k = 0;
    while (k < NoTimeiSteps && TimeiTime[k] < stime) ++k;
    AcceptMorphologyTimeStep(TimeiSediment[std::min(k, NoTimeiSteps - 1)], "the timei file");
}

// Hydrostatic 2 computes no flow: the groups' areas follow the grid.
void RecomputeGroupAreas() {
    // Groups with a nonzero discharge of either sign get their area recomputed from the grid, and
    // the others are left as they are.
    for (int g = kFirstGroup; g <= kLastGroup; ++g) {
        DischargeGroupRecord& r = DischargeGroups[g];
        if (std::fabs(r.discharge) > 1e-20) r.area = GroupArea(r);
    }
}

// The flow driver of the options; false when none ran.
bool SolveFlowStep() {
    // The order of the tests sets the priority: block-parallel first, then the fast solver, then
    // the plain WaterSolve, then grid levels, then the hydrostatic variants. A false return tells
    // ChangeBed that it must advance stime itself.
    if (BlockParallelFlag == 1) return SolveFlowBlockParallel(), true;
    if (FastSolverFlag >= 1) return watersolve_fast(), true;
    if (Hydrostatic == 0 && NoGridLevels == 0) return WaterSolve(), true;
    if (NoGridLevels > 0) return SolveFlowGridLevels(), true;
    switch (Hydrostatic) {
        case 1: SolveFlow3DHydrostatic(); return true;
        case 2: RecomputeGroupAreas(); return false;
        case 3: SolveFlow2D(); return true;
        case 4:
            SolveFlow2D();
            WaterSolve();
            return true;
        default: return false;
    }
}

// Step 8: the flow of every block group. Each group computes the same time
// step from the same start time. False when a flow step failed.
bool SolveFlowOfGroups(bool* flowRan) {
    // Each group is reset to this start time, because each flow driver advances stime.
    const double start = stime;
    *flowRan = false;
    for (int g = 1; g <= NoMorphologyGroups; ++g) {
        SelectMorphologyBlock(g);
        // After selection, a FirstCell of 0 marks a group with no block. It is logged once per run
        // and skipped in every step.
        if (FirstCell == 0) {
            if (!EmptyGroupNoticed[static_cast<size_t>(g)]) {
                LogAppend("Block group %d of the G 25 data set holds no block; it is left out\n", g);
                EmptyGroupNoticed[static_cast<size_t>(g)] = true;
            }
            continue;
        }
        stime = start;
        if (SolveFlowStep()) *flowRan = true;
        // On a failed flow step the results are written under an error title and false is
        // returned, so morphology_tsc returns without calling EndMorphologyRun.
        if (FlowFailedFlag == 1) {
            std::snprintf(ResultTitle, sizeof ResultTitle, "Written from morphology due to error");
            WriteResults();
            return false;
        }
    }
    return true;
}

void UpdateBedLayers() {
    // A split-face bed takes precedence over FlagTSC. FlagTSC values other than 1, 2 and 3 leave
    // the bed layers unchanged.
    if (SplitFaceFlag > 0) {
        UpdateBedLayersMultiLayer(ActiveLayerLimit);
        return;
    }
    switch (FlagTSC) {
        case 1: UpdateBedFractionsTsc1(ActiveLayerLimit); break;
        case 2: UpdateBedFractionsTsc2(ActiveLayerLimit); break;
        case 3: UpdateBedLayersTsc3(); break;
        default: break;
    }
}

// Step 22 without a bed-change routine: the bed moves collect at the nodes.
void CollectBedMoves() {
    // Blocks that are depth-averaged or carry a grid level are skipped. Each bed cell's move is
    // shared equally among its four corner nodes: a Bedmove of 0.04 adds 0.01 to nodes (i,j),
    // (i-1,j), (i,j-1) and (i-1,j-1). Moves within 1e-12 of zero are ignored.
    for (int k = 1; k <= std::min(NoBlocks, kMaxBlocks); ++k) {
        const BlockRecord& r = BlockTable[k];
        if (r.depthAveraged != 0 || r.gridLevel != 0) continue;
        for (int i = r.iFirst; i <= r.iLast; ++i) {
            for (int j = r.jFirst; j <= r.jLast; ++j) {
                if (GridColumnBottom(i, j) == 0) continue;
                const int b = pointbed[i][j];
                if (b <= 0 || Bcellt[b] <= 0 || std::fabs(Bedmove[b]) <= 1e-12) continue;
                const double quarter = 0.25 * Bedmove[b];
                GridLevels[1][i][j] += quarter;
                GridLevels[1][i - 1][j] += quarter;
                GridLevels[1][i][j - 1] += quarter;
                GridLevels[1][i - 1][j - 1] += quarter;
            }
        }
    }
}

void ChangeBed(bool flowRan) {
    // Routines 0 and 1 have their own cases, and routine 3 is the default. Hydrostatic 2 and any
    // other routine collect the moves at the nodes instead.
    if (Hydrostatic == 2 || (BedChangeRoutine != 0 && BedChangeRoutine != 1 && BedChangeRoutine != 3)) {
        // The flow drivers advance the clock themselves: one step each.
        if (!flowRan) stime += TimeStep;
        LogAppend("Time: %lf seconds\n", stime);
        char module[kStatusTextSize];
        std::snprintf(module, sizeof module, "Morphology_tsc, %lf sec.", stime);
        SetModuleName(module);
        CollectBedMoves();
        return;
    }
    switch (BedChangeRoutine) {
        case 0: ComputeBedChange(); break;
        case 1: ComputeBedChangeRegrid1(); break;
        default: ComputeBedChangeRegrid3(); break;
    }
}

void PauseBeforeBedChange() {
    PausePoint(kPausePoint, "PauseFlag = 12");
    // After the pause point, a PauseFlag of kPauseAgain is set back to kPausePoint.
    if (PauseFlag == kPauseAgain) PauseFlag = kPausePoint;
}

// One time step; false when the driver must return at once.
bool TimeStepOfRun() {
    PrintSkip = PrintSkipFor(Iter);
    // timeo is written once stime reaches the first record's start time, at multiples of
    // TimeoInterval and also at Iter 2.
    if (NoTimeoRecords > 0 && stime >= TimeoRecords[0].startTime && (IsMultipleOf(Iter, TimeoInterval) || Iter == 2)) {
        WriteTimeo();
    }
    if (DischargeTimeStepFlag == 1) ComputeTimeStepFromDischarge();
    // Concentrations are copied here, before the flow, and again after it, so the
    // suspended-sediment step starts from the values present after the flow has run.
    CopyConcentrations();
    TimeiTimeStep();
    if (LayerBlockOption > 1) SolveFlowLastBlock();
    bool flowRan = false;
    if (!SolveFlowOfGroups(&flowRan)) return false;
    if (F128Option == 1) ZeroActivePressure();
    if (F281Option > 0 && Bfroude.exists()) ComputeFroudeNumbers(BlockTable[1].firstColumn, BlockTable[1].lastColumn);
    SetSedimentRanges();
    if (DebugOption == 'P') TimingMarks[34] = omp_get_wtime();
    // The 1.0 added here is taken off with -1.0 after the bed change, and then each bed cell's
    // Bedmove is added. What remains in Bmorphology is the accumulated bed move.
    if (Bmorphology.exists()) AddToBmorphology(1.0);
    CopyConcentrations();
    if (SolveSuspendedSedimentStep() != 0) {
        NoteTaskShort("its suspended-sediment step stopped in time step %d, as the line before says", Iter);
        return false;
    }
    if (DebugOption == 'P') TimingMarks[35] = omp_get_wtime();
    // Cf is released after the suspended-sediment step and before the bed layers are updated.
    Cf.release();
    UpdateBedLayers();
    if (DebugOption == 'P' || DebugOption == 'D') TimingMarks[36] = omp_get_wtime();
    KeepSuspendedVolumesAndOldFields();
    UpdateGroupDischargesAndOutflow();
    PauseBeforeBedChange();
    ChangeBed(flowRan);
    if (OutputIntervals[0] > 0 && Iter % OutputIntervals[0] == 0) WriteUnstrucSnapshot();
    SumConcentrations();
    UpdateSedimentContinuity();
    if (DebugOption == 'P') WriteTimingReport();
    if (Bmorphology.exists()) {
        AddToBmorphology(-1.0);
        for (int b = FirstBedCell; b <= LastBedCell; ++b) Bmorphology[b] += Bedmove[b];
    }
    if (DebugOption == 'D' || DebugOption == 'E') WriteSedimentContinuityStep();
    if (DebugOption == 'H') AppendTimingRecord();
    if (Hydrostatic == 2 && ResultInterval != 0 && Iter % ResultInterval == 0) WriteResults();
    return true;
}

}  // namespace

// Returns 0 in every case. A failed step returns at once and skips EndMorphologyRun and
// NoteTaskEnd, while a finished run makes both calls.
int morphology_tsc() {
    StartUp();
    while (Iter <= iterGlobalMax) {
        if (!TimeStepOfRun()) return 0;
        // EndTime is tested after the step, so the step that crosses it still runs in full, and
        // Iter is not advanced past it.
        if (stime > EndTime) break;
        ++Iter;
    }
    EndMorphologyRun();
    NoteTaskEnd(TaskEnd::kTask);
    return 0;
}
