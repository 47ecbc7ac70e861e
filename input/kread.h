// The `control` reader.
#pragma once

#include <cstdio>
#include <string>

// Creates `boogie`, stores every default, reads `control` in one pass,
// allocates the structured arrays and reads the boundary profile files.
// Ends the run (RunExit) on any refused input.
void kread();

// The bytes of `control` as kread read them, once (empty before it has).
// A step after it that takes lines the pass stores nothing of (the Z data
// sets) reads them here, never the file again: the run is the file it
// started from.
const std::string& ControlBytesAsRead();

// Stores the default of every parameter, the fixed settings and the start
// values of the run state.
void StoreAllDefaults();

// Reads the bytes of `control` from `fp` to its end, once; false on a read
// error.
bool ReadControlBytes(FILE* fp, std::string& bytes);

// The one pass over the bytes of `control`, to the end or a byte 255 (every
// byte is read: a long note cannot end the pass early): the handlers read
// the data sets the scan for data-set letters finds, every line is checked as
// text, and every data set is checked as the description of `control` reads
// it (its number wholly one within 32 bits, a value after those its handler
// took wholly a number within 1e100). The B ranges are kept for
// ApplyBlockRanges.
void ReadControlText(const std::string& bytes);
// The same for the stream `fp`, read to its end.
void ReadControl(FILE* fp);

// Takes the B ranges the pass kept, against the allocated grid.
void ApplyBlockRanges();

// Combinations of parameters that cannot work together, checked once the
// whole pass is read: before and after the structured allocation.
void CheckBeforeAllocation();
void CheckAfterAllocation();

// After the pass: refuses a record whose grid, cell, size or component
// indexes no longer fit the sizes that the whole file set (a G 1, F 50 or F 65
// may follow the record). Each data-set family that stores such indexes adds
// its re-check here (G, F 130, W, S, M, P 3, P 16 and Q), refusing with the
// data set's own message.
void RecheckAgainstFinalSizes();

// The fractions of distribution 0 must sum to 1 within 1e-4 (status -4);
// without sediment sizes nothing is checked.
void CheckGrainFractionSum();
