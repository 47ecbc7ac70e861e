// The run inputs beside the control file, and the control files the run writes.
#pragma once

// 0 when read completely, missing, or not wanted; else a positive error code.
int ReadTimeiFile();
void ReadCyclicFile();
void ReadInflowFile();
void ReadInspaceFile();

// Reads `vegdata` on the first call; on every call sets the vegetation
// parameter of each cell at `stime` and adds the vegetation drag to the
// momentum equation being assembled (`Equation`).
void ReadVegdataFile();
// True when that call adds a drag: F 115 1 or 2 with the vegetation arrays.
bool VegetationDragActs();

// Writes `control.new`: the configuration of this run in the syntax of
// `control`, for the user to copy from after a failed grid generation.
void WriteControlNew();
// Writes a new `control` with a minimal configuration of the structured grid.
void WriteMinimalControl();
