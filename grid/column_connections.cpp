// The partner column of every column of a coupled block (F 238), and the
// node of the next finer block under each node, found by distance in plan.
#include <algorithm>
#include <cmath>

#include "grid/grid_services.h"
#include "state/cell_lookup.h"
#include "state/globals.h"

namespace {

// The search radius around block b: the half extents of its middle column,
// at least the side of that column's plan area. `wet` tells whether the
// middle column holds a cell.
double SearchRadius(const BlockRecord& r, bool* wet = nullptr) {
    // The middle column comes from integer halving: columns 2..7 give im = 4, and the same for jm.
    const int im = (r.iFirst + r.iLast) / 2, jm = (r.jFirst + r.jLast) / 2;
    const int cm = GridColumnBottom(im, jm);
    if (wet != nullptr) *wet = cm != 0;
    double radius = Cidist[cm] + Cjdist[cm];
    // The plan area counts only when the array exists and (im, jm) lies inside it. A negative area
    // counts as zero, so the radius never drops below the summed extents.
    if (PlanArea.exists() && im >= 0 && jm >= 0 && static_cast<size_t>(im) < PlanArea.extent1() &&
        static_cast<size_t>(jm) < PlanArea.extent2()) {
        radius = std::max(radius, std::sqrt(std::max(PlanArea[im][jm], 0.0)));
    }
    return radius;
}

// An i of -1 marks that no node was found.
struct Nearest {
    int i = -1, j = -1;
    bool found() const { return i >= 0; }
};

// The node of (i1..i2, j1..j2) nearest to (x, y) below `radius` that `take`
// accepts; strictly nearer wins.
template <class Take>
Nearest NearestNode(double x, double y, double radius, int i1, int i2, int j1, int j2, Take take) {
    Nearest best;
    // Starting at the radius keeps every node at or beyond it out. On a tie the earlier node
    // stays: lower i first, then lower j.
    double bestDistance = radius;
    for (int i = i1; i <= i2; ++i) {
        for (int j = j1; j <= j2; ++j) {
            if (!IsGridNode(i, j) || !take(i, j)) continue;
            const double d = std::hypot(Gridx[i][j] - x, Gridy[i][j] - y);
            if (d < bestDistance) {
                bestDistance = d;
                best = {i, j};
            }
        }
    }
    return best;
}

void FindPartnerColumns() {
    for (int b = 1; b <= LastBlock(); ++b) {
        const BlockRecord& r = BlockTable[b];
        // Only blocks above level 0 have a coarser level to look in.
        if (r.overlapLevel <= 0) continue;
        for (int i = r.iFirst; i <= r.iLast; ++i) {
            for (int j = r.jFirst; j <= r.jLast; ++j) {
                const int own = ColumnNumber(i, j);
                // Columns without a number, or beyond the end of Bconnection, are skipped.
                if (own <= 0 || own >= static_cast<int>(Bconnection.size())) continue;
                for (int b2 = 1; b2 <= LastBlock(); ++b2) {
                    const BlockRecord& p = BlockTable[b2];
                    // Every block one level coarser is searched. Where several hold a node in
                    // reach, the last such block in table order sets the partner.
                    if (p.overlapLevel != r.overlapLevel - 1) continue;
                    // The radius is that of the block being searched, and only nodes whose column
                    // has a bed cell qualify.
                    const Nearest n = NearestNode(Gridx[i][j], Gridy[i][j], SearchRadius(p), p.iFirst, p.iLast,
                                                  p.jFirst, p.jLast,
                                                  [](int a, int c) { return GridColumnBottom(a, c) != 0; });
                    if (n.found()) Bconnection[own] = ColumnNumber(n.i, n.j);
                }
            }
        }
    }
}

void FindChildNodes() {
    if (!GridSlideLevel.exists()) return;
    // Clearing covers the node range iFirst-1..iLast of every block, the same range the search
    // below writes. Nodes with no child found therefore end at 0.
    auto clear = [](int i, int j) {
        if (IsGridNode(i, j) && static_cast<size_t>(i) < GridSlideLevel.extent1() &&
            static_cast<size_t>(j) < GridSlideLevel.extent2()) {
            GridSlideLevel[i][j][0] = GridSlideLevel[i][j][1] = 0;
        }
    };
    for (int b = 1; b <= LastBlock(); ++b) {
        const BlockRecord& r = BlockTable[b];
        for (int i = r.iFirst - 1; i <= r.iLast; ++i) {
            for (int j = r.jFirst - 1; j <= r.jLast; ++j) clear(i, j);
        }
    }
    for (int b = 1; b <= LastBlock(); ++b) {
        const BlockRecord& r = BlockTable[b];
        // Only levels 0 and 1 look for nodes one level finer.
        if (r.overlapLevel != 0 && r.overlapLevel != 1) continue;
        bool wet = false;
        const double radius = SearchRadius(r, &wet);
        // A block whose middle column is dry looks for no children, so its nodes stay cleared.
        if (!wet) continue;
        for (int i = r.iFirst - 1; i <= r.iLast; ++i) {
            for (int j = r.jFirst - 1; j <= r.jLast; ++j) {
                if (!IsGridNode(i, j) || static_cast<size_t>(i) >= GridSlideLevel.extent1() ||
                    static_cast<size_t>(j) >= GridSlideLevel.extent2()) {
                    continue;
                }
                for (int b2 = 1; b2 <= LastBlock(); ++b2) {
                    const BlockRecord& c = BlockTable[b2];
                    if (c.overlapLevel != r.overlapLevel + 1) continue;
                    // Unlike the partner search, this uses the parent's own radius and accepts any
                    // node of the finer block, wet or dry. A later finer block in reach overwrites
                    // an earlier one.
                    const Nearest n = NearestNode(Gridx[i][j], Gridy[i][j], radius, c.iFirst - 1, c.iLast,
                                                  c.jFirst - 1, c.jLast, [](int, int) { return true; });
                    if (!n.found()) continue;
                    GridSlideLevel[i][j][0] = n.i;
                    GridSlideLevel[i][j][1] = n.j;
                }
            }
        }
    }
}

}  // namespace

void ComputeColumnConnections() {
    if (Bconnection.exists()) {
        // Partners of columns 1..NoBedCells, clipped to the array, are reset before the search, so
        // columns with no partner end at 0.
        for (int n = 1; n <= std::min(NoBedCells, static_cast<int>(Bconnection.size()) - 1); ++n) Bconnection[n] = 0;
        FindPartnerColumns();
    }
    // Child nodes are found whether or not Bconnection exists.
    FindChildNodes();
}
