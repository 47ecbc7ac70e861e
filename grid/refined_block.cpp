// The refined window of F 130: a window of columns rebuilt three times finer
// in both directions as a block of its own beyond the existing blocks, its
// outer ring dry but for every third column (the teeth), whose sides are
// joined to the coarse grid by the side-edge matching.
#include <algorithm>

#include "base/log.h"
#include "grid/grid_generation.h"
#include "grid/grid_services.h"
#include "state/globals.h"
#include "state/grid_data.h"
#include "state/run_state.h"

namespace {

struct Window {
    int i1, i2, j1, j2;  // coarse columns
    int I0, I1, J0, J1;  // refined block columns
};

Window RefinedWindow(int previousJLast) {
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

// A grid holds the refinement of this window when a block has its shape and
// the node pairs that tie its first window corner to the coarse grid: the
// block then came from an earlier generation or from the grid file. Returns
// that block, 0 for none.
int HeldRefinementBlock() {
    if (F130Int1 <= 0) return 0;
    for (int b = 2; b <= std::min(NoBlocks, kMaxBlocks); ++b) {
        const BlockRecord& r = BlockTable[b];
        const Window w = RefinedWindow(r.jFirst - 2);
        if (r.iFirst != w.I0 || r.iLast != w.I1 || r.jLast != w.J1 || r.overlapLevel != 2 || r.field14 != 1 ||
            r.field15 != 0 || r.field16 != 1) {
            continue;
        }
        EdgeRecord pairs[12];
        NodePairs(w, pairs);
        for (int e = 0; e < NoEdges && e < kMaxEdges; ++e) {
            const EdgeRecord& a = EdgeList[e];
            const EdgeRecord& p = pairs[1];
            if (a.iA == p.iA && a.iB == p.iB && a.jA == p.jA && a.jB == p.jB) return b;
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

}  // namespace

int HeldRefinedBlock() { return HeldRefinementBlock(); }

bool RefinedToothPartner(int block, int i, int j, int* ci, int* cj) {
    if (block < 2 || block > std::min(NoBlocks, kMaxBlocks)) return false;
    const Window w = RefinedWindow(BlockTable[block].jFirst - 2);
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

void AppendRefinedBlock() {
    if (NoBlocks < 1) return;
    if (const int held = HeldRefinementBlock(); held > 0) {
        RefreshWindowBoundary(RefinedWindow(BlockTable[held].jFirst - 2));
        return;
    }
    // A refinement is appended only to a grid of fewer than nine blocks.
    if (NoBlocks >= std::min(9, kMaxBlocks)) return;
    const Window w = RefinedWindow(BlockTable[NoBlocks].jLast);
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
