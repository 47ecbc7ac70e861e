// The record of the files a run has written whole, kept by OutputFile.
#pragma once

#include <string>
#include <vector>

// The files committed since ForgetOutputsWritten, each once, in the order of
// their first write: a run that fails after writing some of its results
// tells them from those an earlier run left beside them.
std::vector<std::string> OutputsWrittenThisRun();
void ForgetOutputsWritten();

// "Files written by this run before it failed: a, b and N more; any other
// output here is not this run's", without its line end; empty when the run
// has written none. A stop by a signal shows the same line.
std::string OutputsWrittenLine();

// How many outputs the process has written whole so far: every commit, a
// file written again too, and every report added to a file. A task compares
// the count before and after its writers to tell whether they wrote any.
unsigned long OutputWritesSoFar();
// A report added to the end of an output file (not written whole anew).
void NoteOutputAppended();
