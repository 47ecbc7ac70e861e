/*
 * Calls f on each cell of a column, from the top cell down through Ccellb.
 */
#pragma once

#include "state/globals.h"

template <typename F>
void ForEachCellOfColumn(int top, F f) {
    /* Stops at cell 0 or a cell beyond NoCells; the step count ends the walk after NoCells cells
       even if the links loop. */
    for (int c = top, steps = 0; c > 0 && c <= NoCells && steps < NoCells; c = Ccellb[c], ++steps) f(c);
}
