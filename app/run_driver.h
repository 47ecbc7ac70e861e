// The run driver: reads the configuration and runs the F 2 letters.
#pragma once

// Runs the whole engine in the current directory as the process entry does
// and returns the exit status.
int RunEngine();

void RunDriver();

// The letters of F 2 that run a task, in alphabetical order. Every one of
// them notes the end its task reached (base/letter_record.h).
const char* RunLetters();

// After the task of `letter` has returned: a task that noted neither the end
// of its work nor why it fell short of it (base/letter_record.h) fails the
// run, its letter and why in `boogie`; the later letters still run.
void CheckLetterDidItsWork(char letter);

// The run flags cleared and every global array emptied, as at the start of a run.
void ClearRunState();

// Reads `control` and builds the grid as a run would before its first task:
// the grid letters of F 2 (U reads `unstruc`, V interpolates `geodata`, Y
// generates the cells) in their order, the others skipped; `letters` may
// name fewer of them.
void ReadProjectGrid(const char* letters = "UVY");

// Letter R once a grid is there: the restart from `bedres` and `result`
// (readres), and the reference level that the surface updates to come keep.
void RestartFromFiles();

// Ends the run (-6) when sediment inflow comes from both `timei` and M data sets.
void CheckSedimentInflowSources();

// Writes the bed-fraction file; no task of the engine calls it.
int CallFracresWriter();
void EmptyStub();

// Letter I with transient sediment: concentrations of every size to their old values.
void CopyConcentrationsToOld();
