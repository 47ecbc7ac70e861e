// The bed-slope limiter after the bed change (F 56, F 270): a column whose
// bed plane is too steep is tilted back to the largest slope about its
// mean level (options 200 and 201), or the two nodes of every too steep
// column edge are moved towards each other (any other option, which is also
// the number of sweeps) without changing the bed volume. Every move is
// booked in the node's cumulative movement, as the bed change's own are, so
// that the bed state's change column follows the bed.
#include <algorithm>
#include <cmath>

#include "sediment/active_layer_transfer.h"
#include "sediment/bed_change.h"
#include "sediment/bed_concentration.h"
#include "sediment/bed_nodes.h"
#include "sediment/sediment_services.h"
#include "state/globals.h"

namespace {

// The column being limited: its block, place and bottom cell.
struct LimitedColumn {
    const BlockRecord& r;
    int i, j, c;
};

GridNode CornerNode(const LimitedColumn& col, int k) { return {col.i + kCornerDi[k], col.j + kCornerDj[k]}; }

// The copies of corner k in the neighbouring blocks move by dz.
void MoveCopies(const LimitedColumn& col, int k, double dz) {
    const NodeCopies copies = CornerCopies(col.i, col.j, col.c, {col.r.iFirst, col.r.iLast, col.r.jFirst, col.r.jLast}, k);
    for (int n = 0; n < copies.count; ++n) MoveNodeAndRecord({copies.i[n], copies.j[n]}, dz);
}

// Corner k of the column and its copies move alike.
void MoveCorner(const LimitedColumn& col, int k, double dz) {
    MoveNodeAndRecord(CornerNode(col, k), dz);
    MoveCopies(col, k, dz);
}

// ---- Plane limiter ----------------------------------------------------------

struct Vec3 {
    double x = 0.0, y = 0.0, z = 0.0;
};

Vec3 NodePoint(GridNode n) { return {Gridx[n.i][n.j], Gridy[n.i][n.j], NodeBedLevel(n)}; }

Vec3 Minus(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

Vec3 Cross(const Vec3& a, const Vec3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

double CosOfSlope(double tangent) { return std::cos(std::atan(tangent)); }

// The cosine of the largest bed inclination for column (c, b). Option 201
// blends the two slopes by the flow direction against the bed's plan
// normal; option 200 takes the column's own bedangle slope when that file
// was read.
double LimitCosine(int c, int b, double callCosine) {
    if (BedSlopeLimitOption == 201) {
        const int f = Csurfb[c];
        const double cs = IsGridSurface(f) ? CosAngle2D(Fvecx[f], Fvecy[f], Cu[c], Cv[c]) : 0.0;
        const double w = (cs + 1.0) * 0.5;
        return CosOfSlope((1.0 - w) * F270Value2 + w * MaxBedSlope);
    }
    if (BedAngleFileOption > 1 && BslopeLimit.exists() && static_cast<size_t>(b) < BslopeLimit.size()) {
        return CosOfSlope(BslopeLimit[b]);
    }
    return callCosine;
}

// A corner held at its fixed bed stands higher than the plane, so the
// column's mean level has to come down by `delta` (below 0). Lowering all
// four corners alike would put the held one below its fixed bed again: the
// corners with sediment above their fixed bed share the lowering instead,
// each as far as its sediment goes.
void KeepMeanAboveFixedBed(const GridNode k[4], double level[4], double delta) {
    double lower = -4.0 * delta;
    for (int round = 0; round < 4 && lower > 0.0; ++round) {
        int free = 0;
        for (int m = 0; m < 4; ++m) free += level[m] > NodeFixedLevel(k[m]);
        if (free == 0) break;
        const double share = lower / free;
        for (int m = 0; m < 4; ++m) {
            const double room = level[m] - NodeFixedLevel(k[m]);
            if (!(room > 0.0)) continue;
            const double take = std::min(share, room);
            level[m] -= take;
            lower -= take;
        }
    }
}

void LimitPlane(const LimitedColumn& col, double cmax) {
    // Corners in the order the new levels are set: NE, NW, SW, SE.
    constexpr int kOrder[4] = {0, 3, 2, 1};
    GridNode k[4];
    for (int m = 0; m < 4; ++m) k[m] = CornerNode(col, kOrder[m]);
    const Vec3 ne = NodePoint(k[0]), nw = NodePoint(k[1]), sw = NodePoint(k[2]), se = NodePoint(k[3]);
    const Vec3 n = Cross(Minus(se, nw), Minus(ne, sw));
    const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    const double cosT = n.z / (len + 1e-20);
    if (!(cosT < cmax) || cmax <= 0.0 || 1.0 - cosT * cosT <= 1e-20) return;
    double sediment = HUGE_VAL;
    for (const GridNode& g : k) sediment = std::min(sediment, NodeBedLevel(g) - NodeFixedLevel(g));
    const double needed = 2.0 * std::sqrt(len) * std::tan(ClampedAcos(cosT) - ClampedAcos(cmax));
    if (!(sediment > needed)) return;

    const double s = std::sqrt((1.0 - cmax * cmax) / (1.0 - cosT * cosT));
    const double a = s * n.x / (len + 1e-20), bb = s * n.y / (len + 1e-20);
    const Vec3 mean{(ne.x + nw.x + sw.x + se.x) * 0.25, (ne.y + nw.y + sw.y + se.y) * 0.25,
                    (ne.z + nw.z + sw.z + se.z) * 0.25};
    const double d = a * mean.x + bb * mean.y + cmax * mean.z;
    double level[4];
    bool held = false;
    double newMean = 0.0;
    for (int m = 0; m < 4; ++m) {
        const GridNode g = k[m];
        const double plane = (d - a * Gridx[g.i][g.j] - bb * Gridy[g.i][g.j]) / cmax;
        level[m] = std::max(plane, NodeFixedLevel(g));
        held = held || level[m] != plane;
        newMean += 0.25 * level[m];
    }
    if (held) KeepMeanAboveFixedBed(k, level, mean.z - newMean);
    for (int m = 0; m < 4; ++m) MoveCorner(col, kOrder[m], level[m] - NodeBedLevel(k[m]));
    if (held) return;
    const double delta = mean.z - newMean;
    for (const int corner : kOrder) MoveCorner(col, corner, delta);
}

void PlaneLimiter() {
    const double callCosine = CosOfSlope(MaxBedSlope);
    ForEachMorphologyBlock([callCosine](const BlockRecord& r) {
        ForEachWetColumn(r, [&r, callCosine](int i, int j, int c, int b) {
            LimitPlane({r, i, j, c}, LimitCosine(c, b, callCosine));
        });
    });
}

// ---- Edge limiter -------------------------------------------------------------

int Across(const Array1<int>& link, int c) { return IsGridCell(c) ? link[c] : 0; }

int FirstOf(int a, int b) { return a > 0 ? a : b; }

// The eight neighbour cells of cell c (a missing one is 0).
struct Neighbours {
    int e = 0, s = 0, w = 0, n = 0, se = 0, sw = 0, nw = 0, ne = 0;
};

Neighbours NeighboursOf(int c) {
    Neighbours k;
    k.e = Across(Ccelle, c);
    k.s = Across(Ccells, c);
    k.w = Across(Ccellw, c);
    k.n = Across(Ccelln, c);
    k.se = FirstOf(Across(Ccelle, k.s), Across(Ccells, k.e));
    k.sw = FirstOf(Across(Ccellw, k.s), Across(Ccells, k.w));
    k.nw = FirstOf(Across(Ccellw, k.n), Across(Ccelln, k.w));
    k.ne = FirstOf(Across(Ccelle, k.n), Across(Ccelln, k.e));
    return k;
}

double ColumnBarea(int cell) {
    const int b = BedCellOf(cell);
    return b > 0 && static_cast<size_t>(b) < Barea.size() ? Barea[b] : 0.0;
}

double BlockPlanArea(const BlockRecord& r, int i, int j) {
    const bool inside = i >= r.iFirst && i <= r.iLast && j >= r.jFirst && j <= r.jLast;
    return inside && static_cast<size_t>(i) < PlanArea.extent1() && static_cast<size_t>(j) < PlanArea.extent2()
               ? PlanArea[i][j]
               : 0.0;
}

// The plan area a node stands for (four times the area its level moves the
// bed volume by): the four columns that share corner k of the column, each
// by its plan area inside the block and across the block's edge by the area
// of the neighbour column there. The diagonal column across an edge counts
// too: the node's copy in that block moves with it.
double NodeArea(const LimitedColumn& col, const Neighbours& k, int corner) {
    struct Sharer {
        int di, dj;
        int Neighbours::*cell;
    };
    static constexpr Sharer kSharers[4][3] = {
        {{1, 0, &Neighbours::e}, {0, 1, &Neighbours::n}, {1, 1, &Neighbours::ne}},
        {{1, 0, &Neighbours::e}, {0, -1, &Neighbours::s}, {1, -1, &Neighbours::se}},
        {{-1, 0, &Neighbours::w}, {0, -1, &Neighbours::s}, {-1, -1, &Neighbours::sw}},
        {{-1, 0, &Neighbours::w}, {0, 1, &Neighbours::n}, {-1, 1, &Neighbours::nw}},
    };
    double a = BlockPlanArea(col.r, col.i, col.j);
    for (const Sharer& s : kSharers[corner]) {
        const int i = col.i + s.di, j = col.j + s.dj;
        const bool inside = i >= col.r.iFirst && i <= col.r.iLast && j >= col.r.jFirst && j <= col.r.jLast;
        a += inside ? BlockPlanArea(col.r, i, j) : ColumnBarea(k.*s.cell);
    }
    return a;
}

// The largest level difference between the two nodes of an edge: the slope
// over their distance in plan.
double AllowedDifference(GridNode p, GridNode q) {
    return std::hypot(Gridx[p.i][p.j] - Gridx[q.i][q.j], Gridy[p.i][p.j] - Gridy[q.i][q.j]) * MaxBedSlope;
}

// The columns of an edge seen from the column being limited: the one
// across the edge and, for each end node (corners pk and qk), the side and
// diagonal columns that share only that node.
struct EdgeColumns {
    int pk, qk;
    int shared = 0;
    int pSide = 0, pDiagonal = 0;
    int qSide = 0, qDiagonal = 0;
};

// One grain size: the higher node H comes down and the lower node L goes up
// by the same volume until the edge has the allowed difference, but H never
// below its fixed bed.
void LimitEdgeGeometric(const LimitedColumn& col, const Neighbours& k, const EdgeColumns& e) {
    const GridNode p = CornerNode(col, e.pk), q = CornerNode(col, e.qk);
    const double excess = std::fabs(NodeBedLevel(p) - NodeBedLevel(q)) - AllowedDifference(p, q);
    if (!(excess > 0.0)) return;
    const bool pHigher = NodeBedLevel(p) > NodeBedLevel(q);
    const GridNode h = pHigher ? p : q;
    const int hk = pHigher ? e.pk : e.qk, lk = pHigher ? e.qk : e.pk;
    const double ah = NodeArea(col, k, hk), al = NodeArea(col, k, lk);
    if (ah <= 0.0 || al <= 0.0) return;
    const double drop = std::clamp(excess * al / (ah + al), 0.0, std::max(NodeBedLevel(h) - NodeFixedLevel(h), 0.0));
    MoveCorner(col, hk, -drop);
    MoveCorner(col, lk, drop * ah / al);
}

// Several sizes: half the excess per sweep, through the active layers.
void LimitEdgeThroughLayers(const LimitedColumn& col, int b, const EdgeColumns& e) {
    const GridNode p = CornerNode(col, e.pk), q = CornerNode(col, e.qk);
    const double excess = (std::fabs(NodeBedLevel(p) - NodeBedLevel(q)) - AllowedDifference(p, q)) * 0.5;
    if (!(excess > 0.0)) return;
    const bool pHigher = NodeBedLevel(p) > NodeBedLevel(q);
    const GridNode h = pHigher ? p : q, l = pHigher ? q : p;
    const double amount = std::min(excess, NodeBedLevel(h) - NodeFixedLevel(h));
    if (!(amount > 1e-12)) return;
    const int hSide = BedCellOf(pHigher ? e.pSide : e.qSide), hDiagonal = BedCellOf(pHigher ? e.pDiagonal : e.qDiagonal);
    const int lSide = BedCellOf(pHigher ? e.qSide : e.pSide), lDiagonal = BedCellOf(pHigher ? e.qDiagonal : e.pDiagonal);
    const double hBefore = NodeBedLevel(h), lBefore = NodeBedLevel(l);
    UpdateActiveLayerForBedMove(b, BedCellOf(e.shared), hSide, hDiagonal, lSide, lDiagonal, h.i, h.j, l.i, l.j, amount);
    // The transfer moves the column's own nodes; their movement is booked
    // here, and their copies follow.
    const double hMove = NodeBedLevel(h) - hBefore, lMove = NodeBedLevel(l) - lBefore;
    GridLevels[1][h.i][h.j] += hMove;
    GridLevels[1][l.i][l.j] += lMove;
    MoveCopies(col, pHigher ? e.pk : e.qk, hMove);
    MoveCopies(col, pHigher ? e.qk : e.pk, lMove);
}

void LimitColumnEdges(const LimitedColumn& col, int b, bool geometric) {
    const Neighbours k = NeighboursOf(col.c);
    // Corners: 0 NE, 1 SE, 2 SW, 3 NW.
    const EdgeColumns edges[4] = {
        {0, 3, k.n, k.e, k.ne, k.w, k.nw},
        {1, 2, k.s, k.e, k.se, k.w, k.sw},
        {3, 2, k.w, k.n, k.nw, k.s, k.sw},
        {0, 1, k.e, k.n, k.ne, k.s, k.se},
    };
    for (const EdgeColumns& e : edges) {
        if (geometric) {
            LimitEdgeGeometric(col, k, e);
        } else {
            LimitEdgeThroughLayers(col, b, e);
        }
    }
}

void EdgeLimiter(int sweeps, bool geometric) {
    for (int n = 0; n < sweeps; ++n) {
        ForEachMorphologyBlock([geometric](const BlockRecord& r) {
            ForEachWetColumn(r, [&r, geometric](int i, int j, int c, int b) { LimitColumnEdges({r, i, j, c}, b, geometric); });
        });
    }
}

}  // namespace

void MoveGridPointsFromBedChange() {
    const int option = BedSlopeLimitOption;
    if (option < 1 || !Gridx.exists() || !Gridy.exists()) return;
    if (option == 200 || option == 201) {
        PlaneLimiter();
        return;
    }
    if (NoSizes < 1 || !PlanArea.exists() || !Barea.exists()) return;
    EdgeLimiter(option, NoSizes == 1);
}
