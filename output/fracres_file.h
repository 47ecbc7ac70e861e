// Reading the bed fraction file back (letter O).
#pragma once

inline constexpr int kFracresMissing = 2;

// Reads `fracres` (or its partition name) into the bed layers of the water
// columns and sets FracresReadFlag: 0, kFracresMissing without the file,
// also when there is no grid yet. A line naming a position outside the grid
// ends the run with letter O's status (kReadBackRefusedStatus); a layer
// whose fractions do not sum to 1 (an empty layer aside), damage or a value
// out of its range ends it with -3, naming the line.
int ReadFracresFile();

// The line of the `fracres` read last that gave water column b its layers
// (the last line to name it); 0 when none did.
long FracresLineOfColumn(int b);
