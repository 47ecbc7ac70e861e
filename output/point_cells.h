// The cells around each grid point, from which the 3D plot files average
// their point values.
#pragma once

#include <string>
#include <vector>

// Pkooi and Pkooj of the corners of every cell of every structured column:
// the structured node each point stands on.
void SetPointGridNodes();

// Pmerge[p] = p for p = first..last; then the corners of the first surface of
// each edge pair take the corners of the second, so that the two sides of a
// joined interface show the same values.
void SetPointMerges(int first, int last);

// The cells that have point Pmerge[p] as a corner, from the four columns
// around the point's structured node, each column walked from its bottom cell
// up. With `substitute`, a dry column of a grid of several blocks is replaced
// by the diagonal neighbour of an adjacent column's bottom cell.
void CellsAtPoint(int p, bool substitute, std::vector<int>* cells);

// Ends the run as for a plot file `name` that cannot be written when the
// point, cell or edge-pair counts pass the arrays they index.
void RequirePointCellCounts(const std::string& name);

// True when cell c is a bed cell (the bottom cell of its column) and point
// Pmerge[p] a corner of its bed face: the point lies on the bed there.
bool PointOnBedOfCell(int p, int c);

// The bed value of a bed letter (m, the bed shear) at point p from the cells
// around it: the mean over those on whose bed the point lies, and 0 at a
// point above the bed, which a mean with the cells above would give part of
// the bed's value.
template <class CellValue>
double BedPointMean(int p, const std::vector<int>& cells, CellValue value) {
    double sum = 0.0;
    int n = 0;
    for (int c : cells) {
        if (!PointOnBedOfCell(p, c)) continue;
        sum += value(c);
        ++n;
    }
    return n > 0 ? sum / n : 0.0;
}
