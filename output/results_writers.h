// Writers that only the results dispatcher calls.
#pragma once

#include <string>

// The bed state file `bedres.t`, "bedres.mpi%d.t" or numbered; ends the run
// with status -3 when it cannot be written.
void WriteBedStateFile();

// The state of a flow that ran out of iterations: `result.notconverged`
// (`resultb.notconverged` with F 48 15) and `bedres.notconverged`, in the
// forms of `result` and `bedres.t`. Each returns the name written and ends
// the run with status -3 when it cannot be written.
std::string WriteNotConvergedResultFile();
std::string WriteNotConvergedBedStateFile();

// The reports in `boogie.spe`; each returns false when the file cannot be
// written, which ends the dispatcher's call.
bool WriteSlopingAreaReport();
bool WriteDischargeReport();
bool WriteProfileReport();
bool AppendProfileReport();

// Cell numbers read from the grid: the bottom cell stored in node column
// (i, j), and the top cell of the column of cell c; 0 where there is none.
int NodeColumnBottomCell(int i, int j);
int ColumnTopCell(int c);
