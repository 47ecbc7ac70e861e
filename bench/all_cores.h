// The thread count of the benchmarks that measure the whole machine.
#pragma once

#include <omp.h>

// Every core the process may run on. The runtime's own count is no measure
// of that: a benchmark that runs the engine sets it as its F 206 asks, and
// the count stays set for the benchmarks that follow in the same process.
inline int AllCores() { return omp_get_num_procs(); }
