#include "output/plan_points.h"

#include "base/log.h"
#include "output/shallow_water_records.h"
#include "output/plot_variables.h"
#include "output/results_writers.h"
#include "state/globals.h"

namespace {

// The two node lines of the point at index n of first - 1 .. last + 1: the
// lines on either side of the column, or the outer line twice on the ring.
void NodePair(int n, int first, int last, int* pair) {
    pair[0] = n - 1;
    pair[1] = n;
    if (n == first - 1) pair[0] = n;
    if (n == last + 1) pair[1] = n - 1;
}

int Clamp(int n, int first, int last) { return n < first ? first : n > last ? last : n; }

}  // namespace

bool LayoutPlanBlock(int b, const char* file, PlanLayout* layout) {
    const BlockRecord& r = BlockTable[b >= 0 && b <= kMaxBlocks ? b : 1];
    const bool inGrid = NoBlocks >= 1 && r.iFirst <= r.iLast && r.jFirst <= r.jLast && r.iFirst >= 1 &&
                        r.jFirst >= 1 && IndexIn(r.iLast, Gridz.extent1()) && IndexIn(r.jLast, Gridz.extent2());
    if (!inGrid) {
        LogAppend("Warning: block %d does not lie inside the structured grid; '%s' is not written\n", b, file);
        return false;
    }
    layout->pointsPerRow = r.iLast - r.iFirst + 3;
    layout->rows = r.jLast - r.jFirst + 3;
    layout->points.clear();
    for (int j = r.jFirst - 1; j <= r.jLast + 1; ++j) {
        for (int i = r.iFirst - 1; i <= r.iLast + 1; ++i) {
            PlanPoint p{i, j, Clamp(i, r.iFirst, r.iLast), Clamp(j, r.jFirst, r.jLast), {}, {}};
            NodePair(i, r.iFirst, r.iLast, p.ni);
            NodePair(j, r.jFirst, r.jLast, p.nj);
            layout->points.push_back(p);
        }
    }
    return true;
}

int PlanCell(int i, int j) { return CellUp(NodeColumnBottomCell(i, j), PlanCellLevel - 1); }

// The shallow-water block of letter L carries the water in its own cells,
// not in the grid's levels: its depth and level are those of the solver,
// the level over the bed the point stands on. A column without cells (G 13
// or the drying of the grid took them) holds no water, though the levels of
// its nodes, shared with the wet columns beside it or left as they were
// read, stand above its bed: it is dry, its level that of its bed.
double PlanNodeLetterValue(char letter, const PlanPoint& p) {
    if (letter == 'v' || letter == 'y') {
        const int bottom = NodeColumnBottomCell(p.ci, p.cj);
        double depth = 0.0;
        if (bottom != 0 && !ShallowWaterDepth(bottom, &depth)) {
            return PlanNodeMean(p, [letter](int i, int j) { return PlotNodeValue(letter, i, j); });
        }
        return letter == 'y' ? depth : PlanNodeMean(p, [](int i, int j) { return PlotNodeValue('z', i, j); }) + depth;
    }
    return PlanNodeMean(p, [letter](int i, int j) { return PlotNodeValue(letter, i, j); });
}
