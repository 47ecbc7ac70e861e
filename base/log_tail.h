// The end of this run's log, for what a failing run tells the terminal.
#pragma once

#include <string>
#include <vector>

// The lines of the last `bytes` of `boogie` (the first may be cut), when
// this run created it; empty otherwise.
std::vector<std::string> LogTailLines(long bytes);
