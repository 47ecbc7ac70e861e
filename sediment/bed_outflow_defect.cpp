// The bed where water leaves the grid (F 222): an outflow edge cut down to
// its column's depth below the water, or outflow nodes held at the bed
// level the run started from; never below the fixed bed.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "sediment/bed_change.h"
#include "sediment/bed_concentration.h"
#include "sediment/bed_nodes.h"
#include "sediment/sediment_services.h"
#include "state/globals.h"

namespace {

struct SideCells {
    bool e, w, n, s;
};

SideCells SidesOf(int c) { return {Ccelle[c] > 0, Ccellw[c] > 0, Ccelln[c] > 0, Ccells[c] > 0}; }

bool OnBlockEdge(const BlockRecord& r, int i, int j) {
    return i == r.iFirst || i == r.iLast || j == r.jFirst || j == r.jLast;
}

// A column of a selected block whose corners the step treats.
struct EdgeColumn {
    const BlockRecord& r;
    int i, j, c;
    GridNode corner(int k) const { return {i + kCornerDi[k], j + kCornerDj[k]}; }
    NodeCopies copies(int k) const { return CornerCopies(i, j, c, {r.iFirst, r.iLast, r.jFirst, r.jLast}, k); }
};

double KgPerVolume() { return 1000.0 * SedRelativeDensity * BedSolidFraction; }

// Puts a node's bed at `level` and books the bed that left the grid with
// the move, or came into it when the node rises: the node's whole area, so
// that the balance of the bed volume closes whatever the edge does. No
// node goes below its fixed bed (one already below it keeps its level): the
// move is booked as far as the fixed bed lets it go, as the holds book
// theirs. What it keeps stays in the grid and is no mass of the balance;
// booked at every step the edge asks again, the same bed would be counted
// once a step.
void PutNode(GridNode n, double level) {
    const double z = NodeBedLevel(n);
    const double held = std::max(level, std::min(z, NodeFixedLevel(n)));
    const double dz = held - z;
    if (dz == 0.0) return;
    SetNodeAndRecord(n, held);
    BedOutflowDefect -= dz * NodeBedArea(n) * KgPerVolume();
}

// The level each treated node is asked to take in one call: the lowest any
// column asks, put once at the end, so that a node shared by two columns
// has its move and what its fixed bed keeps booked once.
class EdgeTargets {
public:
    EdgeTargets() : nj_(Gridz.extent2()), level_(Gridz.extent1() * Gridz.extent2(), kNone) {}
    void ask(GridNode n, double level) {
        double& slot = level_[static_cast<size_t>(n.i) * nj_ + static_cast<size_t>(n.j)];
        slot = std::min(slot, level);
    }
    void put() const {
        for (size_t k = 0; k < level_.size(); ++k) {
            if (level_[k] == kNone) continue;
            PutNode({static_cast<int>(k / nj_), static_cast<int>(k % nj_)}, level_[k]);
        }
    }

private:
    static constexpr double kNone = std::numeric_limits<double>::infinity();
    size_t nj_;
    std::vector<double> level_;
};

// A node on a block edge exists once in each block that meets there: every
// copy takes the same move, or the blocks' beds tear apart at the outflow.
template <class Level>
void AskCornerAndCopies(EdgeTargets& targets, const EdgeColumn& col, int k, Level level) {
    const GridNode n = col.corner(k);
    targets.ask(n, level(n));
    const NodeCopies copies = col.copies(k);
    for (int m = 0; m < copies.count; ++m) {
        const GridNode copy{copies.i[m], copies.j[m]};
        targets.ask(copy, level(copy));
    }
}

// Mode 1: the nodes of the one open side may stand no higher than the
// column's depth below their water level; what is cut off leaves the grid.
void CutOutflowEdge(EdgeTargets& targets, const EdgeColumn& col) {
    const SideCells k = SidesOf(col.c);
    int a = 0, z = 0;
    if (!k.e && k.w && k.n && k.s) {
        a = 0;  // east: NE, SE
        z = 1;
    } else if (k.e && !k.w && k.n && k.s) {
        a = 3;  // west: NW, SW
        z = 2;
    } else if (k.e && k.w && k.n && !k.s) {
        a = 2;  // south: SW, SE
        z = 1;
    } else if (k.e && k.w && !k.n && k.s) {
        a = 0;  // north: NE, NW
        z = 3;
    } else {
        return;
    }
    double depth = 0.0, speedDepth = 0.0;
    ColumnDepth(col.c, &depth, &speedDepth);
    for (const int corner : {a, z}) {
        const GridNode n = col.corner(corner);
        const double cut = Gridz[n.i][n.j][NoGridLinesZ] - depth;
        if (cut - NodeBedLevel(n) >= 0.0) continue;
        // A neighbouring column that cuts the node (or its copy) deeper
        // asks for the lower level.
        AskCornerAndCopies(targets, col, corner, [cut](GridNode m) { return std::min(cut, NodeBedLevel(m)); });
    }
}

// Mode 2: the nodes on the open side of a column on the block's edge.
void HoldOutflowEdge(EdgeTargets& targets, const EdgeColumn& col) {
    const BlockRecord& r = col.r;
    const SideCells k = SidesOf(col.c);
    auto hold = [&targets, &col](int a, int z) {
        AskCornerAndCopies(targets, col, a, NodeStartLevel);
        AskCornerAndCopies(targets, col, z, NodeStartLevel);
    };
    if (col.i == r.iLast && !k.e && k.w) hold(0, 1);
    if (col.i == r.iFirst && !k.w && k.e) hold(3, 2);
    if (col.j == r.jFirst && !k.s && k.n) hold(2, 1);
    if (col.j == r.jLast && !k.n && k.s) hold(0, 3);
}

// Mode 3: the four corners of an outflow column.
void HoldOutflowColumn(EdgeTargets& targets, const EdgeColumn& col) {
    for (int k = 0; k < 4; ++k) AskCornerAndCopies(targets, col, k, NodeStartLevel);
}

}  // namespace

void KeepStartBedLevels() {
    if (!Gridz.exists() || !GridLevels.exists() || GridLevels.extent1() <= kStartBedPlane || Gridz.extent3() < 2) return;
    const size_t ni = std::min(Gridz.extent1(), GridLevels.extent2());
    const size_t nj = std::min(Gridz.extent2(), GridLevels.extent3());
    for (size_t i = 0; i < ni; ++i) {
        for (size_t j = 0; j < nj; ++j) GridLevels[kStartBedPlane][i][j] = Gridz[i][j][1];
    }
}

void ComputeBedOutflowDefect() {
    const int mode = BedOutflowDefectOption;
    if (mode < 1 || mode > 3 || !Binspace.exists() || !Barea.exists() || !PlanArea.exists()) return;
    if (NoGridLinesZ < 1 || !Gridz.exists() || static_cast<size_t>(NoGridLinesZ) >= Gridz.extent3()) return;
    if (GridLevels.extent1() <= kStartBedPlane) return;
    EdgeTargets targets;
    ForEachMorphologyBlock([mode, &targets](const BlockRecord& r) {
        ForEachWetColumn(r, [&r, mode, &targets](int i, int j, int c, int b) {
            const double in = Binspace[b];
            const EdgeColumn col{r, i, j, c};
            if (mode == 1 && in < -1e-10 && OnBlockEdge(r, i, j)) CutOutflowEdge(targets, col);
            if (mode == 2 && std::fabs(in) > 1e-10) HoldOutflowEdge(targets, col);
            if (mode == 3 && in < -1e-10) HoldOutflowColumn(targets, col);
        });
    });
    targets.put();
}
