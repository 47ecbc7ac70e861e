// A check every output file of a run passes before it is opened.
#pragma once

#include <string>

// Called with the target name before every output file (OutputFile,
// WriteOutputFile) is opened, while set: a run checks there that what it is
// about to write is a result at all, and ends (throws RunExit) before any
// file of it is written when it is not.
using OutputFileGuard = void (*)(const std::string& name);
void SetOutputFileGuard(OutputFileGuard guard);
