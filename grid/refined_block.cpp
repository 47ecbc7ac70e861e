// The refined window of F 130: a window of columns rebuilt three times finer
// in both directions as a block of its own beyond the existing blocks, its
// outer ring dry but for every third column (the teeth), whose sides are
// joined to the coarse grid by the side-edge matching.
#include <algorithm>
#include <utility>

#include "base/fatal.h"
#include "base/log.h"
#include "grid/grid_generation.h"
#include "grid/grid_services.h"
#include "state/globals.h"
#include "state/grid_data.h"
#include "state/run_state.h"

namespace {

using Window = RefinedWindow;

// This run's F 130 window, as a block above the block whose last row is
// `previousJLast`.
Window WindowAbove(int previousJLast) {
    Window w{F130Int1, F130Int2, F130Int3, F130Int4, 0, 0, 0, 0};
    w.I0 = 2;
    w.I1 = 3 * (w.i2 - w.i1) + 10;
    w.J0 = previousJLast + 2;
    w.J1 = previousJLast + 10 + 3 * (w.j2 - w.j1);
    return w;
}

// The 12 node pairs: for each window corner its two copies with each other,
// then each copy with the coarse node.
void NodePairs(const Window& w, EdgeRecord out[12]) {
    struct Corner {
        int ci, cj;          // coarse node
        int ai, aj, bi, bj;  // its two copies
    };
    const Corner corners[4] = {
        {w.i1 - 2, w.j1 - 2, w.I0 + 1, w.J0, w.I0, w.J0 + 1},
        {w.i2 + 1, w.j2 + 1, w.I1 - 1, w.J1 - 2, w.I1 - 2, w.J1 - 1},
        {w.i2 + 1, w.j1 - 2, w.I1 - 2, w.J0, w.I1 - 1, w.J0 + 1},
        {w.i1 - 2, w.j2 + 1, w.I0, w.J1 - 2, w.I0 + 1, w.J1 - 1},
    };
    int n = 0;
    for (const Corner& c : corners) {
        out[n++] = {c.ai, c.bi, c.aj, c.bj};
        out[n++] = {c.ai, c.ci, c.aj, c.cj};
        out[n++] = {c.bi, c.ci, c.bj, c.cj};
    }
}

// The refined block of this run's F 130 window that the grid already holds
// (from an earlier generation or from the grid file), 0 for none.
int HeldRefinementBlock() {
    if (F130Int1 <= 0) return 0;
    for (int b = 2; b <= std::min(NoBlocks, kMaxBlocks); ++b) {
        Window w{};
        if (FindRefinedWindow(b, &w) && w.i1 == F130Int1 && w.i2 == F130Int2 && w.j1 == F130Int3 && w.j2 == F130Int4) {
            return b;
        }
    }
    return 0;
}

void CopyNode(int fi, int fj, int ti, int tj) {
    Gridx[ti][tj] = Gridx[fi][fj];
    Gridy[ti][tj] = Gridy[fi][fj];
    Gridz[ti][tj][1] = Gridz[fi][fj][1];
    Gridz[ti][tj][NoGridLinesZ] = Gridz[fi][fj][NoGridLinesZ];
}

// Each coarse column split 3 x 3 with the exact bilinear weights, so a
// planar bed and straight grid lines come out exact far from the origin.
//
// The water level (the top slot) is split alike: nodes of the refined block
// that kept the start level would give its columns a water surface of their
// own, off the coarse columns they are joined to, and a regeneration would
// take the depth of the whole grid from them.
void RefineNodes(const Window& w) {
    const int top = NoGridLinesZ;
    for (int a = w.i1 - 2; a <= w.i2; ++a) {
        for (int c = w.j1 - 2; c <= w.j2; ++c) {
            const int t = 1 + 3 * (a - w.i1 + 2);
            const int u = w.J0 - 1 + 3 * (c - w.j1 + 2);
            for (int m = 0; m < 3; ++m) {
                for (int n = 0; n < 3; ++n) {
                    const double s = m / 3.0, r = n / 3.0;
                    const double w00 = (1 - s) * (1 - r), w10 = s * (1 - r), w01 = (1 - s) * r, w11 = s * r;
                    auto mix = [&](double p00, double p10, double p01, double p11) {
                        return w00 * p00 + w10 * p10 + w01 * p01 + w11 * p11;
                    };
                    Gridx[t + m][u + n] = mix(Gridx[a][c], Gridx[a + 1][c], Gridx[a][c + 1], Gridx[a + 1][c + 1]);
                    Gridy[t + m][u + n] = mix(Gridy[a][c], Gridy[a + 1][c], Gridy[a][c + 1], Gridy[a + 1][c + 1]);
                    for (int k : {1, top}) {
                        Gridz[t + m][u + n][k] =
                            mix(Gridz[a][c][k], Gridz[a + 1][c][k], Gridz[a][c + 1][k], Gridz[a + 1][c + 1][k]);
                    }
                }
            }
        }
    }
    // The last node lines (i = I1 on coarse line i2 + 1, j = J1 on j2 + 1)
    // belong to no 3 x 3 split above. Left as they were, a regeneration would
    // find nodes of bed 0 there and take the depth of the whole grid from
    // them, so they get the coarse lines' values by the same subdivision.
    auto lineNode = [](int ti, int tj, int a0, int c0, int a1, int c1, double r) {
        Gridx[ti][tj] = (1 - r) * Gridx[a0][c0] + r * Gridx[a1][c1];
        Gridy[ti][tj] = (1 - r) * Gridy[a0][c0] + r * Gridy[a1][c1];
        for (int k : {1, NoGridLinesZ}) Gridz[ti][tj][k] = (1 - r) * Gridz[a0][c0][k] + r * Gridz[a1][c1][k];
    };
    const int lastA = w.i2 + 1, lastC = w.j2 + 1;
    for (int c = w.j1 - 2; c <= w.j2; ++c) {
        const int u = w.J0 - 1 + 3 * (c - w.j1 + 2);
        for (int n = 0; n < 3; ++n) lineNode(w.I1, u + n, lastA, c, lastA, c + 1, n / 3.0);
    }
    for (int a = w.i1 - 2; a <= w.i2; ++a) {
        const int t = 1 + 3 * (a - w.i1 + 2);
        for (int m = 0; m < 3; ++m) lineNode(t + m, w.J1, a, lastC, a + 1, lastC, m / 3.0);
    }
    lineNode(w.I1, w.J1, lastA, lastC, lastA, lastC, 0.0);
}

void MarkRegions(const Window& w) {
    for (int i = w.i1 - 1; i <= w.i2 + 1; ++i) {
        for (int j = w.j1 - 1; j <= w.j2 + 1; ++j) GridRegion[i][j] = 1;
    }
    for (int i = w.I0; i <= w.I1; ++i) {
        for (int j = w.J0; j <= w.J1; ++j) {
            const bool inner = i > w.I0 && i < w.I1 && j > w.J0 && j < w.J1;
            GridRegion[i][j] = inner ? 0 : 1;
        }
    }
    GridRegion[w.I0 + 1][w.J0 + 1] = GridRegion[w.I0 + 1][w.J1 - 1] = 1;
    GridRegion[w.I1 - 1][w.J0 + 1] = GridRegion[w.I1 - 1][w.J1 - 1] = 1;
    for (int i = w.I0 + 4; i < w.I1 - 3; i += 3) GridRegion[i][w.J0] = GridRegion[i][w.J1] = 0;
    for (int j = w.J0 + 4; j < w.J1 - 3; j += 3) GridRegion[w.I0][j] = GridRegion[w.I1][j] = 0;
}

// The bed and the cumulative bed movement of a node.
void CopyBedNode(int fi, int fj, int ti, int tj) {
    Gridz[ti][tj][1] = Gridz[fi][fj][1];
    const bool movement = GridLevels.exists() && GridLevels.extent1() > 1 &&
                          static_cast<size_t>(std::max(fi, ti)) < GridLevels.extent2() &&
                          static_cast<size_t>(std::max(fj, tj)) < GridLevels.extent3();
    if (movement) GridLevels[1][ti][tj] = GridLevels[1][fi][fj];
}

void CopyWindowBoundary(const Window& w, void (*copy)(int, int, int, int) = CopyNode) {
    copy(w.i1 - 2, w.j1 - 2, w.I0 + 1, w.J0);
    copy(w.i1 - 2, w.j1 - 2, w.I0, w.J0 + 1);
    copy(w.i2 + 1, w.j2 + 1, w.I1 - 2, w.J1 - 1);
    copy(w.i2 + 1, w.j2 + 1, w.I1 - 1, w.J1 - 2);
    copy(w.i1 - 2, w.j2 + 1, w.I0 + 1, w.J1 - 1);
    copy(w.i1 - 2, w.j2 + 1, w.I0, w.J1 - 2);
    copy(w.i2 + 1, w.j1 - 2, w.I1 - 1, w.J0 + 1);
    copy(w.i2 + 1, w.j1 - 2, w.I1 - 2, w.J0);
    for (int a = w.i1, t = w.I0 + 4; t < w.I1 - 3; ++a, t += 3) {
        copy(a - 1, w.j1 - 2, t - 1, w.J0 - 1);
        copy(a - 1, w.j1 - 2, t - 2, w.J0);
        copy(a, w.j1 - 2, t, w.J0 - 1);
        copy(a, w.j1 - 2, t + 1, w.J0);
        copy(a - 1, w.j2 + 1, t - 1, w.J1);
        copy(a - 1, w.j2 + 1, t - 2, w.J1 - 1);
        copy(a, w.j2 + 1, t, w.J1);
        copy(a, w.j2 + 1, t + 1, w.J1 - 1);
    }
    for (int c = w.j1, u = w.J0 + 4; u < w.J1 - 3; ++c, u += 3) {
        copy(w.i1 - 2, c - 1, w.I0 - 1, u - 1);
        copy(w.i1 - 2, c - 1, w.I0, u - 2);
        copy(w.i1 - 2, c, w.I0 - 1, u);
        copy(w.i1 - 2, c, w.I0, u + 1);
        copy(w.i2 + 1, c - 1, w.I1, u - 1);
        copy(w.i2 + 1, c - 1, w.I1 - 1, u - 2);
        copy(w.i2 + 1, c, w.I1, u);
        copy(w.i2 + 1, c, w.I1 - 1, u + 1);
    }
}

// The refined block's copies of the window boundary take the coarse nodes'
// bed again: the coarse columns around the window and the teeth move the
// coarse nodes, while the copies would keep the bed of the generation that
// made them and tear the join apart.
void RefreshWindowBoundary(const Window& w) { CopyWindowBoundary(w, CopyBedNode); }

// A window is built from the coarse nodes one column around it (its
// margin), and the coarse columns left beside the margin must still reach
// the rest of the flow. A window that breaks either is refused before any
// node is written: built, it ended in a zero cell volume of the metric or in
// an inflow cut off by the wet/dry cleaning, far from its cause.
void RefuseWindowThatCannotBeBuilt(const Window& w) {
    const int mi1 = w.i1 - 1, mi2 = w.i2 + 1, mj1 = w.j1 - 1, mj2 = w.j2 + 1;
    int block = 0;
    for (int b = 1; b <= std::min(NoBlocks, kMaxBlocks) && block == 0; ++b) {
        const BlockRecord& r = BlockTable[b];
        if (w.i1 >= r.iFirst && w.i2 <= r.iLast && w.j1 >= r.jFirst && w.j2 <= r.jLast) block = b;
    }
    if (block == 0) {
        FailWithLog(kControlRefusedStatus,
                    "Error for F 130 in control: the window of columns %d..%d and rows %d..%d lies in no block\n",
                    w.i1, w.i2, w.j1, w.j2);
    }
    const BlockRecord& r = BlockTable[block];
    if (mi1 < r.iFirst || mi2 > r.iLast || mj1 < r.jFirst || mj2 > r.jLast) {
        FailWithLog(kControlRefusedStatus,
                    "Error for F 130 in control: the window of columns %d..%d and rows %d..%d needs its margin of one "
                    "column, %d..%d and %d..%d, inside block %d (columns %d..%d, rows %d..%d)\n",
                    w.i1, w.i2, w.j1, w.j2, mi1, mi2, mj1, mj2, block, r.iFirst, r.iLast, r.jFirst, r.jLast);
    }
    // The teeth of a window meet the coarse columns just beyond its margin,
    // which must not be the dry margin of another window.
    for (int b = 2; b <= std::min(NoBlocks, kMaxBlocks); ++b) {
        Window held{};
        if (!FindRefinedWindow(b, &held)) continue;
        const bool apartI = mi1 > held.i2 + 2 || mi2 < held.i1 - 2;
        const bool apartJ = mj1 > held.j2 + 2 || mj2 < held.j1 - 2;
        if (!apartI && !apartJ) {
            FailWithLog(kControlRefusedStatus,
                        "Error for F 130 in control: the margin of the window (columns %d..%d, rows %d..%d) meets "
                        "that of the window of columns %d..%d and rows %d..%d (block %d); leave a column between\n",
                        mi1, mi2, mj1, mj2, held.i1, held.i2, held.j1, held.j2, b);
        }
    }
    // Columns along the block: the end columns are the flow's way in and
    // out. Where the margin takes one, or leaves a single column beside it
    // and reaches a side of the block, the end column (or its corner column,
    // which then has one wet side) is taken out of the grid.
    const bool side = mj1 == r.jFirst || mj2 == r.jLast;
    const int before = mi1 - r.iFirst, after = r.iLast - mi2;
    for (const auto& [left, end] : {std::pair{before, r.iFirst}, std::pair{after, r.iLast}}) {
        if (left == 0) {
            FailWithLog(kControlRefusedStatus,
                        "Error for F 130 in control: the margin of the window (columns %d..%d) takes column %d, an "
                        "end column of block %d\n",
                        mi1, mi2, end, block);
        }
        if (left == 1 && side && F159Int1 == 1) {
            FailWithLog(kControlRefusedStatus,
                        "Error for F 130 in control: the margin of the window (columns %d..%d, rows %d..%d) leaves "
                        "only column %d beside the end of block %d and reaches its side: the corner column there "
                        "keeps one wet side and is taken out of the grid; leave two columns\n",
                        mi1, mi2, mj1, mj2, end, block);
        }
    }
}

}  // namespace

// The window of refined block `block`, found from its record and from the
// node pairs that tie its first and last window corners to the coarse grid:
// a grid read from its file holds both, but not the F 130 that made them,
// and a grid may hold the windows of earlier runs beside that of this one.
bool FindRefinedWindow(int block, RefinedWindow* out) {
    if (block < 2 || block > std::min(NoBlocks, kMaxBlocks)) return false;
    const BlockRecord& r = BlockTable[block];
    if (r.overlapLevel != 2 || r.field14 != 1 || r.field15 != 0 || r.field16 != 1) return false;
    // The coarse node paired with copy (ai, aj), that copy's twin being (ti, tj).
    auto coarse = [](int ai, int aj, int ti, int tj, int* ci, int* cj) {
        for (int e = 0; e < NoEdges && e < kMaxEdges; ++e) {
            const EdgeRecord& a = EdgeList[e];
            if (a.iA == ai && a.jA == aj && (a.iB != ti || a.jB != tj)) {
                *ci = a.iB;
                *cj = a.jB;
                return true;
            }
        }
        return false;
    };
    int fi = 0, fj = 0, li = 0, lj = 0;
    if (!coarse(r.iFirst + 1, r.jFirst, r.iFirst, r.jFirst + 1, &fi, &fj) ||
        !coarse(r.iLast - 1, r.jLast - 2, r.iLast - 2, r.jLast - 1, &li, &lj)) {
        return false;
    }
    RefinedWindow w{fi + 2, li - 1, fj + 2, lj - 1, 0, 0, 0, 0};
    if (w.i1 > w.i2 || w.j1 > w.j2) return false;
    const int I0 = 2, I1 = 3 * (w.i2 - w.i1) + 10;
    w.I0 = r.iFirst;
    w.I1 = r.iLast;
    w.J0 = r.jFirst;
    w.J1 = r.jLast;
    if (w.I0 != I0 || w.I1 != I1 || w.J1 - w.J0 != 8 + 3 * (w.j2 - w.j1)) return false;
    *out = w;
    return true;
}

bool RefinedToothPartner(const RefinedWindow& w, int i, int j, int* ci, int* cj) {
    const bool southOrNorth = (j == w.J0 || j == w.J1) && i >= w.I0 + 4 && i < w.I1 - 3 && (i - w.I0 - 4) % 3 == 0;
    const bool westOrEast = (i == w.I0 || i == w.I1) && j >= w.J0 + 4 && j < w.J1 - 3 && (j - w.J0 - 4) % 3 == 0;
    if (southOrNorth) {
        *ci = w.i1 + (i - w.I0 - 4) / 3;
        *cj = j == w.J0 ? w.j1 - 2 : w.j2 + 2;
        return true;
    }
    if (westOrEast) {
        *ci = i == w.I0 ? w.i1 - 2 : w.i2 + 2;
        *cj = w.j1 + (j - w.J0 - 4) / 3;
        return true;
    }
    return false;
}

int CoarseToothSide(const RefinedWindow& w, int i, int j) {
    if (j >= w.j1 && j <= w.j2 && (i == w.i1 - 2 || i == w.i2 + 2)) return i == w.i1 - 2 ? kToothEast : kToothWest;
    if (i >= w.i1 && i <= w.i2 && (j == w.j1 - 2 || j == w.j2 + 2)) return j == w.j1 - 2 ? kToothNorth : kToothSouth;
    return 0;
}

void AppendRefinedBlock() {
    if (NoBlocks < 1) return;
    // Every refined block the grid holds keeps its window and ring dry and
    // its boundary copies on the coarse nodes, whether this generation made
    // it, an earlier one did, or it came with the grid file (which holds the
    // block but not the dry flags), with or without this run's F 130.
    for (int b = 2; b <= std::min(NoBlocks, kMaxBlocks); ++b) {
        Window held{};
        if (!FindRefinedWindow(b, &held)) continue;
        MarkRegions(held);
        RefreshWindowBoundary(held);
    }
    if (F130Int1 <= 0 || HeldRefinementBlock() > 0) return;
    // A depth-averaged block left by the grid's reading or an earlier
    // generation is no block of the grid: it keeps no rows of its own, so a
    // window placed after it would land on block 1's rows. It is built anew
    // after the generation anyway.
    if (BlockTable[NoBlocks].depthAveraged == 1 && NoBlocks > 1) --NoBlocks;
    // A refinement is appended only to a grid of fewer than nine blocks; a
    // run that asked for one must not end as if it had it.
    if (NoBlocks >= std::min(9, kMaxBlocks)) {
        if (RefinementSkipNoted) return;
        RefinementSkipNoted = true;
        LogAppend("Warning: the F 130 refinement (columns %d..%d, rows %d..%d) is not built: the grid holds %d "
                  "blocks, and a window is added only to a grid of fewer than 9; no refined block\n",
                  F130Int1, F130Int2, F130Int3, F130Int4, NoBlocks);
        return;
    }
    const Window w = WindowAbove(BlockTable[NoBlocks].jLast);
    RefuseWindowThatCannotBeBuilt(w);
    // The grid file reader takes blocks only below the last grid line.
    if (w.I1 >= NoGridLinesX || w.J1 >= NoGridLinesY || NoEdges < 0 || NoEdges + 12 > kMaxEdges) {
        LogAppend("Warning: the F 130 refinement (columns %d..%d, rows %d..%d, NX %d, NY %d, %d side edges) does not "
                  "fit the grid; no refined block\n",
                  w.I0, w.I1, w.J0, w.J1, NoGridLinesX, NoGridLinesY, NoEdges);
        return;
    }
    ++NoBlocks;
    BlockRecord& r = BlockTable[NoBlocks];
    r.iFirst = w.I0;
    r.iLast = w.I1;
    r.jFirst = w.J0;
    r.jLast = w.J1;
    r.overlapLevel = 2;
    r.depthAveraged = 0;
    r.field8 = 1;
    r.field9 = NoGridLinesZ;
    r.field14 = 1;
    r.field15 = 0;
    r.field16 = 1;
    r.real1 = r.real2 = 0.0;

    RefineNodes(w);
    MarkRegions(w);
    CopyWindowBoundary(w);
    EdgeRecord pairs[12];
    NodePairs(w, pairs);
    std::copy(pairs, pairs + 12, EdgeList + NoEdges);
    NoEdges += 12;
}
