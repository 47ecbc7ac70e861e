// Program entry and run driver: the F 2 letters, pass after pass.
#include "app/run_driver.h"
#include "base/placeholder.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "base/fatal.h"
#include "base/letter_record.h"
#include "base/log.h"
#include "base/project_lock.h"
#include "base/stop_signals.h"
#include "base/written_outputs.h"
#include "drivers/flow_drivers.h"
#include "drivers/flow_failure.h"
#include "flow/flow_services.h"
#include "grid/companion_files.h"
#include "grid/grid_generation.h"
#include "grid/grid_services.h"
#include "grid/level_blocks.h"
#include "input/input_services.h"
#include "input/kread.h"
#include "output/output_services.h"
#include "output/result_bounds.h"
#include "output/shallow_water_records.h"
#include "quality/quality_services.h"
#include "sediment/sand_slides.h"
#include "sediment/sediment_services.h"
#include "state/allocation.h"
#include "state/globals.h"
#include "surface/surface_services.h"

namespace {

constexpr int kAllocationFailedStatus = -3;
constexpr int kNoTaskStatus = -4;
constexpr char kNoValuesText[] = "no values given\n";
constexpr char kOutOfMemoryText[] = "Error: out of memory: the engine could not get the memory it needs to go on";

// An allocation beyond the arrays' own checks ran out of memory, perhaps
// before `control` was read: the log, emptied at the start, is told if it can
// still take a line, so that it never stands for an earlier run that ended
// well. True when it took it.
bool LogOutOfMemory() { return LogAppendQuietly("%s\n", kOutOfMemoryText); }

// Set when this run wrote the placeholder `control`: the directory had none,
// which is what the user must hear, rather than only that it names no task.
bool ControlCreated = false;

// Creates `control` with its placeholder text only when nothing of that name
// exists (the exclusive create): an existing file that merely cannot be read
// is never truncated, and nothing is opened that could block the run.
void EnsureControlFile() {
    ControlCreated = false;
    int fd = open("control", O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return;  // the reader reports what it finds
    ssize_t len = static_cast<ssize_t>(sizeof kNoValuesText - 1);
    ssize_t written = write(fd, kNoValuesText, static_cast<size_t>(len));
    close(fd);
    if (written != len) {
        unlink("control");
        return;
    }
    ControlCreated = true;
}

// A `timei` that cannot be read ends the run: its reader has said why in
// `boogie`, and the status is the negative of the reader's error code.
void ReadTimeiIfTransient() {
    if (TimeStep <= 1e-8) return;
    const int code = ReadTimeiFile();
    if (code > 0) EndRun(-code);
    CheckSedimentInflowSources();
}

void CheckNoF37ForWaterFlow() {
    if (FlagTSC > 0) {
        LogAppend("Error in control file. The F 37 data set should not be used\n");
        FailWithLog(-5, "when computing only water flow (F 2 W)\n\n");
    }
    if (FlagTSC < 0) {
        FailWithLog(-7, "Error in control file: Remove the F 37 data set when computing the water flow only\n");
    }
}

// The shallow-water block of F 311 (letter L) takes the bottom-cell place of
// every column of block 1, and there the drivers of the 3D cells find their
// inflow, outflow and water columns: the block would carry the discharge,
// the 3D cells none, and the run would still end converged. The block of the
// depth-averaged drivers (F 68 1 and 3) leaves the columns to their 3D cells;
// the grid levels refuse F 311 themselves.
// Letter S builds the block again as it regenerates the grid, on a grid read
// with its cells too: for S, F 311 1 alone is enough to refuse it.
void RefuseThreeDimensionalFlowOnShallowWaterBlock(char letter) {
    const bool threeDimensional = BlockParallelFlag == 1 || FastSolverFlag >= 1 || (NoGridLevels == 0 && Hydrostatic == 0);
    const bool blockTakesColumns = letter == 'S' ? ShallowWaterOption == 1 : DepthAveragedBlockTakesColumns();
    if (!threeDimensional || !blockTakesColumns) return;
    LogAppend("Error for F 311 in control\n");
    LogAppend("F 311 1 puts the shallow-water block of letter L in the place of the bottom cell of every column, where\n");
    LogAppend("the flow of letter %c finds its inflow, outflow and water columns: the block would carry the discharge and "
              "the 3D cells none\n",
              letter);
    SetStatusText(" Error for F 311 in control ");
    FailWithLog(kControlRefusedStatus,
                "Leave F 311 out of a run of letter %c; letter L computes the shallow-water equations\n\n", letter);
}

void RunWaterFlowDriver() {
    if (BlockParallelFlag == 1) {
        SolveFlowBlockParallel();
    } else if (FastSolverFlag >= 1) {
        watersolve_fast();
    } else if (NoGridLevels > 0) {
        SolveFlowGridLevels();
    } else if (Hydrostatic == 0 && NoGridLevels == 0) {
        WaterSolve();
    } else if (Hydrostatic == 1) {
        SolveFlow3DHydrostatic();
    } else if (Hydrostatic == 3) {
        SolveFlow2D();
    } else {
        NoteTaskShort("F 68 %d selects no water-flow driver for it, so no flow is computed (F 68 0, 1 and 3 "
                      "compute the flow; 2 and 4 are modes of the sediment run, letter S)",
                      Hydrostatic);
    }
}

// A G 25 whose groups hold no block of the grid (G 25 1 0) leaves letter S
// no cell to compute the flow on: its steps would move neither the flow nor
// the clock, and the bed would change at 0 s.
bool SedimentGroupsHoldNoBlock() {
    if (NoBlockSelectionValues == 0 || NoCells <= 0) return false;
    const int groups = MorphologyGroupCount();
    bool empty = true;
    for (int g = 1; g <= groups && empty; ++g) {
        SelectMorphologyBlock(g);
        empty = FirstCell == 0;
    }
    SelectWholeGrid();
    return empty;
}

// F 68 5 and above choose no flow for the steps of letter S, and its steps
// then move the clock only where a flow driver or F 68 2 moves it: the bed
// would change step after step at 0 s, and K 1, not F 335, end the run.
bool SedimentStepsTakeNoTime() {
    return BlockParallelFlag != 1 && FastSolverFlag < 1 && NoGridLevels == 0 && Hydrostatic >= 5;
}

// The time step of letter L carries the shallow-water block in time; without
// one its K 1 steps would be steps of no time, its start state the result.
// Without F 311 or its block the solver's own refusal says what is missing.
void RefuseShallowWaterWithoutTimeStep() {
    if (TimeStep > 1e-8 || ShallowWaterOption == 0) return;
    if (NoBlocks < 1 || NoBlocks > kMaxBlocks || !ShallowWaterBlockUsable(BlockTable[NoBlocks])) return;
    LogAppend("Error in control file. To compute the shallow-water equations (letter L) you have\n");
    LogAppend("to include a time step in the control file, for example by using the \n");
    FailWithLog(-7, "F 17 data set\n\n");
}

// A grid that cannot be read leaves nothing to compute on: the run ends with
// the reader's (negative) result, and `boogie` gets the status text as well,
// since some of these faults have no message of their own there.
[[noreturn]] void FailGridRead(int result) {
    switch (result) {
        case -58: SetStatusText(" Error in x or y values in koomin file       "); break;
        case -54: SetStatusText(" Error on 2nd integer, G 1 data set "); break;
        case -55: SetStatusText(" Error on 1st integer, G 1 data set "); break;
        case -1: break;  // the arrays could not be allocated: the reader said so
        default: SetStatusText(" Error reading unstruc file  "); break;
    }
    // The reader's own message says what it found (the line, the block, the
    // cell); the status text after it in `boogie` only says which file.
    if (KeepLogEndingMessageAsReason()) {
        const std::string reason = StopReason();
        LogAppend("%s\n", StatusText);
        EndRunBecause(result, true, "%s", reason.c_str());
    }
    FailWithLog(result, "%s\n", StatusText);
}

// A grid file that cannot be written must not pass for a written one.
void WriteUnstrucOrFail() {
    WritingFilesFlag = 1;
    const int result = WriteUnstrucFile();
    WritingFilesFlag = 0;
    if (result == kOutputUnwritableStatus) EndRun(result);  // a companion file: the writer said which
    if (result < 0) {
        SetStatusText(" Error writing unstruc file  ");
        EndRun(result);
    }
}

// Letter R puts the stored flow onto the grid that U read (or Y built): on no
// grid it would only find that the file's counts do not fit.
void RequireGridForRestart() {
    if (NoCells > 0) return;
    SetStatusText(" Error for F 2 in control: R needs the grid (U) first ");
    LogAppend("Error for F 2 in control: letter R restarts from 'result' on the grid, and no grid has been read\n");
    FailWithLog(kRestartRefusedStatus, "before it. Read the grid first with letter U: F 2 URW restarts the flow and "
                                       "computes it further\n");
}

bool IsTaskLetter(char c) { return c != '\0' && std::strchr(RunLetters(), c) != nullptr; }

// The letters that give the nodes their bed (the grid, a survey, a
// restart) and those that neither read nor change it.
bool LeavesFixedBedWaiting(char letter) { return std::strchr("UVRYO", letter) != nullptr; }

// F 329 (and F 48) may ask for no file at all: a letter whose task ends in
// the files they ask for then writes none, which must not pass for results
// written. True when it wrote none.
bool WarnWhenNoFileWritten(char letter, unsigned long writesBefore) {
    if (OutputWritesSoFar() != writesBefore) return false;
    LogAndShowLine("Warning: letter '%c' of F 2 writes the files that F 329 and F 48 ask for, and they ask for none: "
                   "no file is written\n",
                   letter);
    return true;
}

// Runs one letter.
void RunLetter(char letter, int pass) {
    // The levels of a `koomin` are compared with the bed the run computes
    // on: the one the letters before this one gave.
    if (IsTaskLetter(letter) && !LeavesFixedBedWaiting(letter)) SettleFixedBed();
    switch (letter) {
        case 'A':
            if (MpiPart < 1) {
                NoteTaskShort("it writes the grid-surface files of the partitions of F 308, and F 308 gives none");
            } else if (NoBlocks < 1) {
                NoteTaskShort("it writes the grid-surface files of the partitions, and no grid has been read before it");
            } else if (WriteKoosurfMpi() == 0) {
                NoteTaskEnd(TaskEnd::kTask);
            }
            break;
        case 'C':
            ReadTimeiIfTransient();
            ComponentsActiveFlag = 1;
            ComputeComponents();
            ComponentsActiveFlag = 0;
            break;
        case 'D':
            if (SolveFlowLastBlock() < 0) {
                NoteTaskShort("it computes the flow of the layer block (F 236), and the grid has none");
            }
            break;
        case 'E':
            // A `compres` of no cells would stand in for the last good one.
            if (NoComponents > 0 && NoCells < 1) {
                NoteTaskShort("it writes the water-quality components of the grid's cells, and no grid has been read "
                              "before it (letter U), so 'compres' is not written");
                break;
            }
            WritingFilesFlag = 1;
            if (WriteCompresFile() == 0) {
                NoteTaskEnd(TaskEnd::kTask);
            } else {
                NoteTaskShort("there are no water-quality components (F 50), so 'compres' is not written");
            }
            WritingFilesFlag = 0;
            break;
        case 'F':
            // A `con2res.new` of no cells would stand in for the last good one.
            if (NoCells < 1) {
                NoteTaskShort("it writes the concentrations of the grid's cells, and no grid has been read before it "
                              "(letter U), so 'con2res.new' is not written");
                break;
            }
            WritingFilesFlag = 1;
            if (WriteCon2resFile() != 0) EndRun(kOutputUnwritableStatus);
            WritingFilesFlag = 0;
            NoteTaskEnd(TaskEnd::kTask);
            break;
        case 'G':
            ReadTimeiIfTransient();
            // Without F 262 1 there is no task here, and the start of the run
            // has said so: the groundwater of F 262 2 goes with the flow.
            if (GroundwaterOption != 1) {
                NoteTaskEnd(TaskEnd::kIdle);
            } else if (ComputeGroundwater() == 0) {
                NoteTaskEnd(TaskEnd::kTask);
            }
            break;
        case 'H':
            WriteUnstrucOrFail();
            NoteTaskEnd(TaskEnd::kTask);
            break;
        case 'I':
            concRijn();
            // Its every return before the bed concentrations has noted why.
            if (!TaskShortReason().empty()) break;
            if (FlagTSC > 0) CopyConcentrationsToOld();
            NoteTaskEnd(TaskEnd::kTask);
            break;
        case 'K':
            if (ComputeBedRoughness() == 1) NoteTaskEnd(TaskEnd::kTask);
            break;
        case 'L':
            RefuseShallowWaterWithoutTimeStep();
            if (SolveShallowWater() == 1) NoteTaskEnd(TaskEnd::kTask);
            break;
        case 'M': {
            // Results of no cells would replace those of the last run.
            if (NoCells < 1) {
                NoteTaskShort("it writes the results of the grid, and no grid has been read before it (letter U), so "
                              "no result file is written");
                break;
            }
            WritingFilesFlag = 1;
            std::snprintf(ResultTitle, sizeof ResultTitle, "Written from initial");
            const unsigned long writesBefore = OutputWritesSoFar();
            WriteResults();
            WritingFilesFlag = 0;
            // M then has no task.
            NoteTaskEnd(WarnWhenNoFileWritten('M', writesBefore) ? TaskEnd::kIdle : TaskEnd::kTask);
            break;
        }
        case 'N':
            // Without F 248 N has no task, as its row of the manual says, and
            // the start of the run has said so.
            if (StressComputationOption != 1 && StressComputationOption != 2) {
                NoteTaskEnd(TaskEnd::kIdle);
                break;
            }
            if (NoCells < 1) {
                NoteTaskShort("it computes the %s of F 248 %d on the grid, and no grid has been read before it "
                              "(letter U)",
                              StressComputationOption == 1 ? "stresses" : "sand slides", StressComputationOption);
                break;
            }
            InitialiseFlowRun();
            if (StressComputationOption == 2 && LayerBlockNumber(true) == 0) {
                NoteTaskShort("it computes the sand slides of F 248 2 in the layer block (F 236), and the grid has "
                              "none");
                break;
            }
            if (StressComputationOption == 1) {
                ComputeElasticStresses();
            } else {
                ComputeSandSlide();
            }
            NoteTaskEnd(TaskEnd::kTask);
            break;
        case 'O':
            // Start values of no cells would pass for the files read back.
            if (NoCells < 1) {
                NoteTaskShort("it reads back the cells' values of an earlier run, and no grid has been read before it "
                              "(letter U)");
                break;
            }
            ReadingFilesFlag = 1;
            ReadCon2resFiles();
            ReadingFilesFlag = 0;
            if (TaskShortReason().empty()) NoteTaskEnd(TaskEnd::kTask);
            break;
        case 'R':
            RequireGridForRestart();
            RestartFromFiles();
            break;
        case 'S':
            ReadTimeiIfTransient();
            RefuseThreeDimensionalFlowOnShallowWaterBlock('S');
            if (SedimentGroupsHoldNoBlock()) {
                NoteTaskShort("the G 25 data set puts no block of the grid in any of its groups, so no flow is "
                              "computed and the clock would stand at 0 while the bed changes");
                break;
            }
            if (SedimentStepsTakeNoTime()) {
                NoteTaskShort("F 68 %d selects no flow for its time steps, and the clock would stand at 0 while the "
                              "bed changes (F 68 0 to 4 compute the flow of a sediment run, 2 on the flow it "
                              "starts with)",
                              Hydrostatic);
                break;
            }
            SedimentActiveFlag = 1;
            ActiveTaskCode = 2;
            morphology_tsc();
            SedimentActiveFlag = 0;
            ActiveTaskCode = 0;
            break;
        case 'U': {
            // The grid of the first pass stands for the later ones.
            if (pass == 1) {
                ReadingFilesFlag = 1;
                int result = ReadUnstructure();
                if (result < 0) FailGridRead(result);
                ReadingFilesFlag = 0;
            }
            NoteTaskEnd(TaskEnd::kTask);
            break;
        }
        case 'V':
            InterpolateGeodata();
            // Its return before the interpolation, on no grid, has noted why.
            if (TaskShortReason().empty()) NoteTaskEnd(TaskEnd::kTask);
            break;
        case 'W':
            ReadTimeiIfTransient();
            CheckNoF37ForWaterFlow();
            RefuseThreeDimensionalFlowOnShallowWaterBlock('W');
            DropShallowWaterState();
            WaterFlowActiveFlag = 1;
            SetActiveCellRange();
            ActiveTaskCode = 1;
            if (LayerBlockOption > 0) AppendedBlockFlag = 1;
            {
                const unsigned long writesBefore = OutputWritesSoFar();
                RunWaterFlowDriver();
                if (FlowFailedFlag != 1) WarnWhenNoFileWritten('W', writesBefore);
            }
            WaterFlowActiveFlag = 0;
            ActiveTaskCode = 0;
            break;
        case 'X': EndRun(0);
        case 'Y':
            if (NoBlocks < 1) {
                NoteTaskShort("it generates the cells from the nodes of the grid, and no grid has been read before it "
                              "(letter U)");
                break;
            }
            // The generator has said why in `boogie`; a later letter must not
            // compute on arrays that were never held.
            if (Unstructure() < 0) EndRun(kAllocationFailedStatus);
            // The new grid numbers its cells and surfaces afresh: the geometry,
            // the columns and the discharge groups' surfaces must follow it, or
            // the boundary discharges land on whatever cells now hold the old
            // surface numbers.
            if (GridRegeneratedFlag == 1 && NoCells > 0) {
                metric();
                UpdateWaterColumnsAfterRegrid();
            }
            if (ReadAlpha1OnGeneratedCells() < 0) EndRun(kAllocationFailedStatus);
            NoteTaskEnd(TaskEnd::kTask);
            break;
        default: break;
    }
}

// The end the task of a letter must note to have done its work: its flow
// computation's for W and D, its whole task's for every other run letter;
// none for a byte that runs no task.
const TaskEnd* EndOfWork(char letter) {
    static constexpr TaskEnd kFlow = TaskEnd::kFlow, kTask = TaskEnd::kTask;
    if (!IsTaskLetter(letter)) return nullptr;
    return letter == 'D' || letter == 'W' ? &kFlow : &kTask;
}

}  // namespace

// A task that returned before its work was done, without a failure of its
// own, fails as a flow computation does: the later letters run, and the run
// ends failing with the letter and why as its last line. A letter whose
// options leave it nothing to do says why as well.
void CheckLetterDidItsWork(char letter) {
    const TaskEnd* end = EndOfWork(letter);
    std::string why = TaskShortReason();
    if (FlowFailedFlag == 1) return;
    const bool done = end == nullptr || TaskEndNoted(*end) || TaskEndNoted(TaskEnd::kIdle);
    if (why.empty() && done) return;
    if (why.empty() && *end == TaskEnd::kFlow) {
        why = "its flow computation returned in iteration " + std::to_string(Iter) +
              ", before it converged, failed or reached its iteration limit (K 1) or end time, and wrote no final "
              "result";
    } else if (why.empty()) {
        why = "its task returned before its end";
    }
    LogFlowFailure("Error: letter %c of F 2 did not do its work: %s", letter, why.c_str());
    SetStatusText(" Error: letter %c did not do its work ", letter);
    NoteLetterFellShort();
}

namespace {

// A flow computation that failed (diverged, lost its water, a 2D block it
// could not build) lets the later letters run; its driver said why in the
// status text where it stopped, unless it gave the reason itself.
void RunLetterKeepingFailure(char letter, int pass) {
    const int failedBefore = FlowFailedFlag;
    const unsigned reasonsBefore = StopReasonSerial();
    BeginLetterRecord();
    // These letters put a grid, a restart or a flow into the velocity arrays.
    if (std::strchr("UYRWDSLG", letter) != nullptr) NoteDisplacementFields(false);
    RunLetter(letter, pass);
    if (letter == 'U' || letter == 'Y') NoteGridAsRead();
    CheckLetterDidItsWork(letter);
    if (FlowFailedFlag != 1 || failedBefore == 1 || StopReasonSerial() != reasonsBefore) return;
    SetStopReason(true, "%s", TrimmedStatusText().c_str());
}

// The letters whose work K 1 counts and which end normally at its count:
// the time steps of an unsteady run (N: the outer iterations of the
// stresses). K 1 0 leaves them at the start state, as a stage run for its
// start-state files asks; they end 1 and say so. A steady flow (W, D) has no
// result without iterations and ends -76 instead. A letter that a missing
// time step refuses is not told of its steps first.
bool CountedByK1(char letter) {
    const bool unsteady = TimeStep > 1e-8;
    switch (letter) {
        case 'C':
        case 'D':
        case 'L':
        case 'S':
        case 'W': return unsteady;
        case 'G': return GroundwaterOption == 1 && unsteady;
        case 'N': return StressComputationOption == 1;
        default: return false;
    }
}

// A letter among the run letters that runs no task (F 2 UQ for UW) would pass
// for a run of what was written. The letters are the words of the F 2 text
// that hold a capital; a word of small letters only is a note, not letters.
void WarnLettersWithoutTask() {
    for (int pos = 0; pos < kRunPositions;) {
        const auto inWord = [](char c) { return c > ' ' && c <= '~'; };
        if (!inWord(RunChoice[pos])) {
            ++pos;
            continue;
        }
        int end = pos;
        bool capital = false;
        for (; end < kRunPositions && inWord(RunChoice[end]); ++end) {
            capital = capital || std::isupper(static_cast<unsigned char>(RunChoice[end]));
        }
        for (; capital && pos < end; ++pos) {
            const char c = RunChoice[pos];
            if (std::isalpha(static_cast<unsigned char>(c)) && !IsTaskLetter(c)) {
                LogAppend("Warning: letter '%c' of F 2 runs no task: ignored\n", c);
            }
            // The groundwater of F 262 2 goes with the flow; G computes only F 262 1.
            if (c == 'G' && GroundwaterOption != 1) {
                LogAndShowLine("Warning: letter 'G' of F 2 computes the groundwater only with F 262 1: it runs no "
                               "task here\n");
            }
            if (c == 'N' && StressComputationOption != 1 && StressComputationOption != 2) {
                LogAndShowLine("Warning: letter 'N' of F 2 computes the stresses (F 248 1) or the sand slides (F 248 "
                               "2) only with F 248: it runs no task here\n");
            }
            if (iterGlobalMax == 0 && CountedByK1(c)) {
                LogAndShowLine("Warning: K 1 0 gives letter '%c' of F 2 no %s to compute: it ends at the start "
                               "state\n",
                               c, c == 'N' ? "iteration" : "time step");
            }
        }
        pos = end;
    }
}

// A `control` that names no task would end as a finished run that did
// nothing; say what is missing instead.
void CheckRunLetters() {
    for (int pos = 0; pos < kRunPositions; ++pos) {
        if (IsTaskLetter(RunChoice[pos])) {
            WarnLettersWithoutTask();
            return;
        }
    }
    if (RunChoice[0] == '\0') {
        SetStatusText(" No F 2 data set in control  ");
        if (ControlCreated) {
            LogAppend("There was no 'control' in this directory: a 'control' without data sets was written. "
                      "Run rivax in a project directory, or write the data sets of the run (F 2 and the others) "
                      "into 'control'\n");
        }
        FailWithLog(kNoTaskStatus, "Error in control: no F 2 data set, so there is no task to run\n");
    }
    SetStatusText(" Error for F 2 in control  ");
    LogAppend("Error for F 2 in control\n");
    // Capitals that run no task (B, J, P, Q, T) are not small letters.
    std::string capitals;
    for (int pos = 0; pos < kRunPositions && RunChoice[pos] != '\0'; ++pos) {
        const char c = RunChoice[pos];
        if (std::isupper(static_cast<unsigned char>(c)) && capitals.find(c) == std::string::npos) capitals += c;
    }
    if (!capitals.empty()) {
        FailWithLog(kNoTaskStatus, "The F 2 data set names no task: %s '%s' %s no task; the letters of the tasks are "
                                   "%s, as in F 2 UW\n",
                    capitals.size() == 1 ? "letter" : "letters", capitals.c_str(),
                    capitals.size() == 1 ? "runs" : "run", RunLetters());
    }
    FailWithLog(kNoTaskStatus, "The F 2 data set names no task: its letters (A to Y) must be capitals, "
                               "as in F 2 UW\n");
}

}  // namespace

const char* RunLetters() { return "ACDEFGHIKLMNORSUVWXY"; }

// Sizes 1..NoSizes only: size 0 holds the total, which the transient
// sediment computation forms anew.
void CopyConcentrationsToOld() {
    if (!conc_old.exists() || !conc.exists() || NoSizes < 1) return;
    const size_t sizes = std::min<size_t>(static_cast<size_t>(NoSizes) + 1, std::min(conc.extent1(), conc_old.extent1()));
    const size_t cells = std::min<size_t>(static_cast<size_t>(NoCells) + 1, std::min(conc.extent2(), conc_old.extent2()));
    for (size_t s = 1; s < sizes; ++s) {
        for (size_t c = 1; c < cells; ++c) conc_old[s][c] = conc[s][c];
    }
}

// A run that takes sediment inflow from both `timei` and the M data sets
// cannot be told which to use; refuse it as soon as both are known.
void CheckSedimentInflowSources() {
    if (FlagTSC > 0 && TimeiInflowFlag > 0 && NoMDataSets > 0) {
        LogAppend("Error: Sediment inflow can not be specified in both the timei file and\n");
        FailWithLog(-6, "on the M data sets in the control file\n\n");
    }
}

namespace {

// Letter D computes the flow of the layer block (F 236) with the same free
// surface as the flow of W.
bool RunsLayerBlockFlow() { return std::memchr(RunChoice, 'D', kRunPositions) != nullptr; }

// The 3D free-surface options move the levels towards what the pressures
// (or the level equations) ask, a share per update, with no link to the time
// step: an unsteady run with one of them neither stores the water of an
// inflow surplus nor carries a wave at its speed. Said once, where the user
// looks first.
bool RunsTheFlow() { return std::memchr(RunChoice, 'W', kRunPositions) || std::memchr(RunChoice, 'S', kRunPositions); }

void WarnWhenLevelsRelaxInTime() {
    const bool relaxedSurface = FreeSurfaceOption >= 1 && FreeSurfaceOption <= 19;
    if (!(TimeStep > 1e-8) || !relaxedSurface || !RunsTheFlow()) return;
    LogAndShowLine("Warning: the water levels of F 36 %d follow the flow by relaxation, not in time: the water "
                   "volumes and waves in time are not those of the flow; the shallow-water solver (letter L, F 311 1) "
                   "is the time-accurate route\n",
                   FreeSurfaceOption);
}

// The open top of F 36 50 (and F 226 1, its flux step alone) lets each top
// face carry the flux of its cell's velocity. Nothing balances that flux:
// the pressure correction sees the top as closed, and the level update books
// only what enters the top cell from below, so the water that leaves through
// the top is lost and a flow held at its discharges has no continuity to
// converge to (it diverges even where the levels never move). Refused before
// the flow starts rather than after its divergence, also for letter D, whose
// flow of the layer block takes the same top fluxes.
void RefuseOpenTopFluxes() {
    if (!RunsTheFlow() && !RunsLayerBlockFlow()) return;
    const bool option50 = FreeSurfaceOption == 50;
    if (!option50 && F226Option != 1) return;
    LogAppend(option50 ? "Error for F 36 in control\n" : "Error for F 226 in control\n");
    LogAppend("%s lets the top faces carry the flux of their cells' velocities, which neither the pressure\n",
              option50 ? "F 36 50" : "F 226 1");
    LogAppend("correction balances nor the level update stores: the water that leaves through the top is lost\n");
    SetStatusText(" Error for %s in control ", option50 ? "F 36" : "F 226");
    FailWithLog(kControlRefusedStatus, "and the flow cannot conserve mass; use another free-surface option (F 36)\n\n");
}

// In a steady run (no F 17) some options cannot move the surface: the
// column fluxes of F 36 5 and 6 move it by the time step (5 never moves it
// then, and 6 ends the flow in its first iteration without a result), and
// the rigid shift of 3 follows the level of `timei`, which a steady run does
// not read. A run that ends "converged" with the surface where it started
// would pass for a free-surface result: 5 and 6 are refused, also for the
// flow of the layer block (letter D), and 3 is told that it is a rigid lid.
constexpr const char* kSteadySurfaceOptions = "F 36 2, 4, 7, 8, 9 or 10";

void CheckSteadySurfaceOption() {
    if (TimeStep > 1e-8 || FlagTSC != 0 || !(RunsTheFlow() || RunsLayerBlockFlow())) return;
    if (FreeSurfaceOption == 3) {
        if (!RunsTheFlow()) return;
        LogAndShowLine("Warning: F 36 3 shifts the whole surface to the level of 'timei', which a steady run (no "
                       "F 17) does not read: the surface stays where it starts, a rigid lid; %s move it with the "
                       "flow\n",
                       kSteadySurfaceOptions);
        return;
    }
    if (FreeSurfaceOption != 5 && FreeSurfaceOption != 6) return;
    LogAppend("Error for F 36 in control\n");
    LogAppend("F 36 %d moves the water surface by the time step (F 17), which a steady run does not have: %s\n",
              FreeSurfaceOption,
              FreeSurfaceOption == 5 ? "its surface would never move"
                                     : "its flow would end in the first iteration, without a result");
    SetStatusText(" Error for F 36 in control ");
    FailWithLog(kControlRefusedStatus, "In a steady run the surface moves with %s\n\n", kSteadySurfaceOptions);
}

// F 36 6 moves the surface inside the pressure correction of the last pass
// and ends the flow computation there. In a time step of the sediment run
// (letter S, F 37) that ends the step's flow, and the run goes on with its
// next step; in a flow computation of its own (letters W and D) it ends the
// whole computation in its first iteration, without a result. F 36 5 moves
// the surface by the same column fluxes and lets the flow go on.
void RefuseColumnFluxSixOutsideSediment() {
    if (FreeSurfaceOption != 6 || FlagTSC != 0) return;
    const char* letter = static_cast<const char*>(std::memchr(RunChoice, 'W', kRunPositions));
    if (letter == nullptr) letter = static_cast<const char*>(std::memchr(RunChoice, 'D', kRunPositions));
    if (letter == nullptr) return;
    LogAppend("Error for F 36 in control\n");
    LogAppend("F 36 6 moves the water surface inside the flow of a sediment time step (letter S, F 37) and ends that "
              "flow there: letter %c would end its flow computation in the first iteration, without a result\n",
              *letter);
    SetStatusText(" Error for F 36 in control ");
    FailWithLog(kControlRefusedStatus,
                "With a time step (F 17), F 36 5 moves the surface by the same column fluxes and lets letter %c "
                "compute all its steps\n\n",
                *letter);
}

// F 246's fourth value bounds the slope of the level difference that the
// pressures ask between two columns to [-L, L]. Below 0 the bounds cross and
// no slope lies between them: the equations take a bound whatever the
// pressures, and the channel diverges under F 36 4 within 20 iterations. Refused where a level
// equation reads it: F 36 4, 7 and 8, and 9 on the flow's own update.
void RefuseNegativeSlopeLimit() {
    const bool reads = FreeSurfaceOption == 4 || FreeSurfaceOption == 7 || FreeSurfaceOption == 8 ||
                       (FreeSurfaceOption == 9 && SurfaceUpdateByOptionFlag == 0);
    if (!reads || SurfaceSlopeLimit >= 0.0) return;
    if (!RunsTheFlow() && !RunsLayerBlockFlow() && !std::memchr(RunChoice, 'G', kRunPositions)) return;
    LogAppend("Error for F 246 in control\n");
    LogAppend("F 246's fourth value %g is the largest level difference per metre that the level equation of F 36 %d "
              "takes from the pressures, and below 0 it bounds nothing\n",
              SurfaceSlopeLimit, FreeSurfaceOption);
    SetStatusText(" Error for F 246 in control ");
    FailWithLog(kControlRefusedStatus, "Give 0 or more (0.1 when F 246 is left out)\n\n");
}

// Variant 2 of the stress coefficients gives a cell a stiffness only on the
// sides its displacement flux enters, and never towards the cell below it
// (the stress computation takes the top coefficient of a top cell away): a
// cell above the bed cells hangs on nothing, its equation keeps only the
// floor of its centre coefficient, and the weight of a body moves it by
// about 1e9 m. Refused before the run starts rather than written as a result.
void RefuseUnheldStressVariant() {
    if (StressComputationOption != 1 || StressVariant != 2 || !std::memchr(RunChoice, 'N', kRunPositions)) return;
    LogAppend("Error for F 259 in control\n");
    LogAppend("F 259 2 gives a cell a stiffness only on the sides its displacement flux enters and none towards the "
              "cell below it: the cells above the bed hold on to nothing, and the displacements of letter N grow "
              "without bound\n");
    SetStatusText(" Error for F 259 in control ");
    FailWithLog(kControlRefusedStatus, "The elastic stresses of F 248 1 are computed with F 259 9 (the default) or 5\n\n");
}

// The threads of F 206 are started once the arrays are held and before any
// result is written; the runtime keeps them for the run's parallel loops.
// A system that refuses one (a memory or process limit) makes the runtime
// end the process with its own exit, which the exit guard turns into a
// failing status with this count in its line.
void StartThreads() {
    // The runtime gives at most what OMP_NUM_THREADS and the CPUs the process
    // may run on allow: a run on fewer threads than asked is slower than
    // its user planned for, and only the log said so.
    const int taken = std::max(NoThreads, 1);
    if (ThreadsAsked > taken) {
        LogAndShowLine("Warning: F 206 asks for %d threads, and the run takes %d: the most that OpenMP allows it "
                       "(OMP_NUM_THREADS, the CPUs the process may run on)\n",
                       ThreadsAsked, taken);
    }
    if (NoThreads <= 1) return;
    ExpectThreadStart(NoThreads);
    // A region with nothing to do would be compiled away.
    std::atomic<int> started{0};
#pragma omp parallel
    started.fetch_add(1, std::memory_order_relaxed);
    ExpectThreadStart(0);
}

// A value of F 64 without a generator would let a generated grid end with
// no cell, and the flow say that every column is dry.
void RefuseGeneratorWithoutCells() {
    if (SplitFaceFlag >= 1 || GridAlgorithmBuildsCells(GridAlgorithm)) return;
    LogAppend("Error for F 64 in control\n");
    LogAppend("F 64 %d names no grid generator: a grid generated under it would hold no cell\n", GridAlgorithm);
    SetStatusText(" Error for F 64 in control ");
    FailWithLog(kControlRefusedStatus,
                "The generators are F 64 0 to 15, 30 to 33, 35 to 38 and the values above 99\n\n");
}

// The configuration and the arrays that every task needs.
void StartRun() {
    kread();
    // Once the run's log has begun: a line before it would be emptied with it.
    LogProjectLockProblem();
    ControlReadFlag = 1;
    CheckRunLetters();
    RefuseGeneratorWithoutCells();

    if (AllocateUnstructuredArrays() < -0.01) {
        LogAppend("Error in allocation of arrays. The array size is probably\n");
        LogAppend("larger than what is available of memory on your computer\n\n");
        SetStatusText(" Error in array allocation       ");
        EndRunBecause(kAllocationFailedStatus, true,
                      "Error in allocation of arrays. The array size is probably larger than what is available of "
                      "memory on your computer");
    }

    PartitionRunFlag = std::memchr(RunChoice, 'A', kRunPositions) ? 1 : 0;
    StartThreads();
}

}  // namespace

void ReadProjectGrid(const char* letters) {
    StartRun();
    for (int pos = 0; pos < kRunPositions; ++pos) {
        if (std::strchr(letters, RunChoice[pos]) && RunChoice[pos] != '\0') RunLetter(RunChoice[pos], 1);
    }
    SettleFixedBed();
}

void RunDriver() {
    StartRun();
    RefuseOpenTopFluxes();
    CheckSteadySurfaceOption();
    RefuseColumnFluxSixOutsideSediment();
    RefuseNegativeSlopeLimit();
    RefuseUnheldStressVariant();
    WarnWhenLevelsRelaxInTime();

    for (int pass = 1; pass <= NoRunPasses; ++pass) {
        ForgetUnavailableReports();
        for (int pos = 0; pos < kRunPositions; ++pos) {
            RunLetterKeepingFailure(RunChoice[pos], pass);
        }
    }
    // A flow computation that failed let the later letters run: the run has
    // not finished well, and its last line says why (RunEngine).
    // A steady flow that ran out of iterations ends -76, one that stopped
    // changing -80 (RunEngine): its last status text says so, not that the
    // run finished.
    if (FlowFailedFlag != 1 && !LetterFellShort()) {
        if (FlowStalledFlag == 1) {
            SetStatusText(" Run finished, flow stopped changing ");
        } else {
            SetStatusText(FlowNotConvergedFlag == 1 ? " Run finished, flow not converged (K 1) "
                                                    : " Initial run finished       ");
        }
    }
    CheckSedimentInflowSources();
}

int CallFracresWriter() {
    WriteFracresFile(0);
    return 0;
}

void EmptyStub() {}

namespace {
constexpr int kFlowFailedStatus = -1;

// A run that fails must not leave the terminal on the text of its last
// letter (" Initial run finished") as if it had ended well: its last line
// says why, as the place where the run stopped gave it, and where to look.
void ShowFailure(int status) {
    const std::string& reason = StopReason();
    char text[1200];
    if (reason.empty()) {
        std::snprintf(text, sizeof text, "The run failed with exit status %d\n", status);
    } else if (StopReasonLogged()) {
        std::snprintf(text, sizeof text, "%s (exit status %d; see 'boogie')\n", reason.c_str(), status);
    } else {
        std::snprintf(text, sizeof text, "%s (exit status %d)\n", reason.c_str(), status);
    }
    ShowLine(text);
}

// A run that fails after writing some of its outputs leaves them beside
// those of an earlier run (a new `result` beside an old `bedres.t`): it names
// its own, so that the old ones are not taken for its results.
void TellOutputsOfThisRun() {
    const std::string line = OutputsWrittenLine();
    if (line.empty()) return;
    LogAppendQuietly("%s\n", line.c_str());
    ShowLine((line + "\n").c_str());
}

}  // namespace

void ClearRunState() {
    ReadingFilesFlag = WritingFilesFlag = WaterFlowActiveFlag = 0;
    SedimentActiveFlag = ComponentsActiveFlag = ControlReadFlag = EngineStartedFlag = 0;
    GridChangedFlag = 0;
    ResetGlobals();
    ClearStopReason();
    ForgetOutputsWritten();
    ClearLetterRecord();
    EngineStartedFlag = 1;
}

int RunEngine() {
    int status = 1;
    // The process entry has taken the signals for its whole life; a test
    // that runs the engine in-process gets its own back after the run.
    const bool ownSignals = InstallStopSignals();
    // A stop with status 1 (a data set that cannot be read) is a failure
    // too, though a normal end has the same status.
    bool stopped = false;
    // Whatever letter writes a file, the fields it writes are checked first.
    BeginResultChecks();
    try {
        ClearRunState();
        EnsureControlFile();
        RunDriver();
    } catch (const RunExit& e) {
        status = e.status;
        stopped = status != 0;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "rivax: out of memory\n");
        status = kAllocationFailedStatus;
        SetStopReason(LogOutOfMemory(), "%s", kOutOfMemoryText);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rivax: %s\n", e.what());
        status = -1;
    }
    // A flow computation that diverged or stopped on an error must not end
    // with the status of a normal end, or a script would take its results.
    if (FlowFailedFlag == 1 && (status == 0 || status == 1)) status = kFlowFailedStatus;
    // Nor a letter that did not do its work.
    if (LetterFellShort() && (status == 0 || status == 1)) status = kFlowFailedStatus;
    // Nor may a steady flow that ran out of iterations before converging.
    if (FlowNotConvergedFlag == 1 && (status == 0 || status == 1)) status = kNotConvergedStatus;
    // Nor one that stopped changing: more iterations would not converge it.
    if (FlowStalledFlag == 1 && (status == 0 || status == 1)) status = kFlowStalledStatus;
    EndResultChecks();
    StatusFlush();
    if (stopped || (status != 0 && status != 1)) {
        TellOutputsOfThisRun();
        ShowFailure(status);
    }
    if (ownSignals) RestoreStopSignals();
    return status;
}

void RestartFromFiles() {
    // The surface updates to come hold the water at the reference level of
    // the grid the run was given, as the run restarted from did. The levels
    // of `bedres` are a surface that its updates moved: the reference column
    // stands off that level by the pressure head the flow puts there (a
    // tenth of a millimetre in a river reach), and taken as the reference it
    // would move the converged surface by as much at every restart.
    const double givenReference = GridReferenceLevel();
    ReadingFilesFlag = 1;
    if (readres()) KeepReferenceLevel(givenReference);
    ReadingFilesFlag = 0;
}
