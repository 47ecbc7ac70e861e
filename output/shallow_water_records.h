// The state of the shallow-water block (letter L) that the result file
// keeps beside the block's velocities, so that a restart goes on from it and
// the plan files show the water the solver holds.
#pragma once

#include "state/grid_data.h"

// One cell's record: its water depth and the depth its west face stood at in
// the last step (the inflow face's points stand there; interior faces get
// theirs anew every step, and 0 before the first).
struct ShallowWaterCellRecord {
    double depth = 0.0;
    double westFaceDepth = 0.0;
};

// The last block can carry the solver: a depth-averaged block inside the
// grid whose cells and faces the solver's arrays hold.
bool ShallowWaterBlockUsable(const BlockRecord& r);

// True when the run holds the solver's state of the last block: letter L
// set it, or letter R read it.
bool ShallowWaterStateHeld();
ShallowWaterCellRecord ShallowWaterRecordOf(int cell);
// The depth the solver holds for `cell`; false when it holds none for it.
bool ShallowWaterDepth(int cell, double* depth);

// Letter R: keeps the record of one cell of the block; false when the run
// has no shallow-water arrays (no F 311) or the cell lies outside them.
bool TakeShallowWaterRecord(int cell, const ShallowWaterCellRecord& record);
// A record as letter L writes it: a positive depth, a face depth of at least
// 0, both finite.
bool ShallowWaterRecordSound(const ShallowWaterCellRecord& record);
// Letter R read the record of every cell of the block, written after
// `steps` steps at `time` s: the next letter L goes on from them.
void GoOnFromShallowWaterRecords(int steps, double time);
// Another driver computes the block (letter W under F 68 1 or 3): the depths
// held or read are no longer its state, and no letter goes on from them.
void DropShallowWaterState();
// True when the grid holds a shallow-water block that no records were read
// for and the run has letter L, which will start it from its start state.
bool ShallowWaterRecordsMissing();
