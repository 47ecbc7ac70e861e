// Allocation of the global arrays, once the sizes are read.
#pragma once

// 0 on success, -1 when an allocation failed.
int AllocateStructuredArrays();
// Bytes allocated by this call, or -1.0 when an allocation failed.
double AllocateUnstructuredArrays();

// Whether the pressure force or the velocity correction takes missing side
// neighbours from the bed cell of the column (the arrays Ccellw_bottom ..
// Ccelln_bottom are then allocated and must be built with the grid).
bool BedNeighboursNeeded();
