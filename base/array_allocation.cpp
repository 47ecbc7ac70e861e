/*
 * Holds the per-call allocation limit, unbounded until lowered, and the out-of-memory log line.
 */
#include "base/array_allocation.h"

#include "base/log.h"

size_t AllocationLimitBytes = SIZE_MAX;

void ArrayAllocation::ReportOutOfMemory() const {
    LogAppend("Allocated %lf Mbyte when out of memory\n", static_cast<double>(total_) * 1e-6);
}
