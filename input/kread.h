// The `control` reader.
#pragma once

#include <cstdio>

// Creates `boogie`, stores every default, reads `control` in two passes,
// allocates the structured arrays and reads the boundary profile files.
// Ends the run (RunExit) on any refused input.
void kread();

// Stores the default of every parameter, the fixed settings and the start
// values of the run state.
void StoreAllDefaults();

// The passes over an open `control` stream, each to the end of the file or a
// byte 255 (every byte is read: a long note cannot end a pass early).
void FirstPass(FILE* fp);
void SecondPass(FILE* fp);

// Reads `control` once more through its description (input/file_descriptions.h):
// every byte, each line no longer than a line may be, each data set's number
// and values wholly numbers of their kind. Refuses the file naming the line
// (and the value) of what the passes' scan for data-set letters would pass
// over: a byte that is no text, a damaged number after a data set's values.
void ReadControlLines();

// Combinations of parameters that cannot work together, checked once the
// whole first pass is read: before and after the structured allocation.
void CheckBeforeAllocation();
void CheckAfterAllocation();

// After the first pass: refuses a record whose grid, cell, size or component
// indexes no longer fit the sizes that the whole file set (a G 1, F 50 or F 65
// may follow the record). Each data-set family that stores such indexes adds
// its re-check here (G, F 130, W, S, M, P 3, P 16 and Q), refusing with the
// data set's own message.
void RecheckAgainstFinalSizes();

// The fractions of distribution 0 must sum to 1 within 1e-4 (status -4);
// without sediment sizes nothing is checked.
void CheckGrainFractionSum();
