// Work that sets the cell, surface and bed-cell ranges for itself (the whole
// grid, the columns an option selects) while the run works on other ones.
#pragma once

#include "state/run_state.h"

// Puts back the ranges it found when it goes, on every way out.
class SavedRanges {
public:
    SavedRanges()
        : firstCell_(FirstCell),
          lastCell_(LastCell),
          firstSurface_(FirstSurface),
          lastSurface_(LastSurface),
          firstBedCell_(FirstBedCell),
          lastBedCell_(LastBedCell) {}
    ~SavedRanges() {
        FirstCell = firstCell_;
        LastCell = lastCell_;
        FirstSurface = firstSurface_;
        LastSurface = lastSurface_;
        FirstBedCell = firstBedCell_;
        LastBedCell = lastBedCell_;
    }
    SavedRanges(const SavedRanges&) = delete;
    SavedRanges& operator=(const SavedRanges&) = delete;

private:
    int firstCell_, lastCell_, firstSurface_, lastSurface_, firstBedCell_, lastBedCell_;
};
