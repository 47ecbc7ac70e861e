// Column-and-cell generation along stepped slopes (F 64 = 9): bed-anchored
// layers, except that where the layer count steps by two or more down a
// sloping bed the deeper column's layers run on below the bed of the nodes
// on the step line instead of pinching out onto it.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "grid/alternative_columns.h"
#include "grid/cell_sides.h"
#include "grid/grid_generation.h"
#include "grid/grid_services.h"
#include "state/globals.h"
#include "state/grid_data.h"

namespace {

using altgrid::Bed;
using altgrid::Depth;
using altgrid::Surface;

int N(int i, int j) { return GridWetColumn[i][j]; }

// Steps across grid line i (GenColumnWork4) and grid line j (GenColumnWork5).
void FindSteps(const BlockRecord& r) {
    auto isStep = [](int diff, double slope) {
        return (diff < -F232Int1 && slope > F232Value3) || (diff > F232Int1 && slope < F232Value3);
    };
    for (int j = r.jFirst; j <= r.jLast; ++j) {
        for (int i = r.iFirst; i <= r.iLast - 1; ++i) {
            const int diff = N(i + 1, j) - N(i, j);
            const double dx = Gridx[i + 1][j] + Gridx[i + 1][j - 1] - Gridx[i - 1][j] - Gridx[i - 1][j - 1];
            const double dy = Gridy[i + 1][j] + Gridy[i + 1][j - 1] - Gridy[i - 1][j] - Gridy[i - 1][j - 1];
            const double s = 0.25 * (Bed(i + 1, j) + Bed(i + 1, j - 1) - Bed(i - 1, j) - Bed(i - 1, j - 1)) /
                             (0.5 * std::sqrt(dx * dx + dy * dy) + 1e-20);
            if (isStep(diff, s)) GenColumnWork4[i][j] = diff;
        }
    }
    for (int j = r.jFirst; j <= r.jLast - 1; ++j) {
        for (int i = r.iFirst; i <= r.iLast; ++i) {
            const int diff = N(i, j + 1) - N(i, j);
            const double dx = Gridx[i][j + 1] + Gridx[i - 1][j + 1] - Gridx[i][j - 1] - Gridx[i - 1][j - 1];
            const double dy = Gridy[i][j + 1] + Gridy[i - 1][j + 1] - Gridy[i][j - 1] - Gridy[i - 1][j - 1];
            const double s = 0.25 * (Bed(i, j + 1) + Bed(i - 1, j + 1) - Bed(i, j - 1) - Bed(i - 1, j - 1)) /
                             (0.5 * std::sqrt(dx * dx + dy * dy) + 1e-20);
            if (isStep(diff, s)) GenColumnWork5[i][j] = diff;
        }
    }
}

// The four step sides that meet at node (i, j).
void SidesAt(int i, int j, int side[4]) {
    side[0] = GenColumnWork4[i][j];
    side[1] = GenColumnWork4[i][j + 1];
    side[2] = GenColumnWork5[i][j];
    side[3] = GenColumnWork5[i + 1][j];
}

template <class F>
void ForEachNode(const BlockRecord& r, F f) {
    for (int j = r.jFirst - 1; j <= r.jLast; ++j) {
        for (int i = r.iFirst - 1; i <= r.iLast; ++i) f(i, j);
    }
}

void SmallestSteps(const BlockRecord& r) {
    ForEachNode(r, [](int i, int j) {
        int side[4];
        SidesAt(i, j, side);
        int g = 0;
        for (int s : side) {
            if (s != 0 && (g == 0 || std::abs(s) < g)) g = std::abs(s);
        }
        GenColumnWork6[i][j] = g;
    });
}

void Classes(const BlockRecord& r) {
    ForEachNode(r, [&r](int i, int j) {
        int side[4];
        SidesAt(i, j, side);
        int q = 0;
        for (int s : side) q += s != 0 ? 1 : 0;
        // A step line that leaves the block does not end there.
        const bool outer = i == r.iFirst - 1 || i == r.iLast || j == r.jFirst - 1 || j == r.jLast;
        if (outer && q == 1) q = 2;
        GenColumnWork1[i][j] = q;
    });
}

// F 232 second value 1: short step lines vanish, others are carried on.
void CleanStepLines(const BlockRecord& r) {
    for (int sweep = 0; sweep < 10; ++sweep) {
        for (int j = r.jFirst; j <= r.jLast - 1; ++j) {
            for (int i = r.iFirst; i <= r.iLast - 1; ++i) {
                if (GenColumnWork1[i][j] != 1) continue;
                if (GenColumnWork1[i - 1][j] == 1) {
                    GenColumnWork1[i][j] = GenColumnWork1[i - 1][j] = 0;
                    GenColumnWork5[i][j] = 0;
                    continue;
                }
                if (GenColumnWork1[i][j - 1] == 1) {
                    GenColumnWork1[i][j] = GenColumnWork1[i][j - 1] = 0;
                    GenColumnWork4[i][j] = 0;
                    continue;
                }
                if (GenColumnWork4[i][j] != 0 && std::abs(N(i + 1, j + 1) - N(i, j + 1)) > 1) {
                    GenColumnWork4[i][j + 1] = N(i + 1, j + 1) - N(i, j + 1);
                }
                if (GenColumnWork4[i][j + 1] != 0 && std::abs(N(i + 1, j) - N(i, j)) > 1) {
                    GenColumnWork4[i][j] = N(i + 1, j) - N(i, j);
                }
                if (GenColumnWork5[i][j] != 0 && std::abs(N(i + 1, j + 1) - N(i + 1, j)) > 1) {
                    GenColumnWork5[i + 1][j] = N(i + 1, j + 1) - N(i + 1, j);
                }
                if (GenColumnWork5[i + 1][j] != 0 && std::abs(N(i, j + 1) - N(i, j)) > 1) {
                    GenColumnWork5[i][j] = N(i, j + 1) - N(i, j);
                }
            }
        }
        Classes(r);
    }
    SmallestSteps(r);
}

void CloseBetweenLines(const BlockRecord& r) {
    for (int j = r.jFirst; j <= r.jLast; ++j) {
        for (int i = r.iFirst; i <= r.iLast - 1; ++i) {
            if (GenColumnWork4[i][j] != 0 || N(i + 1, j) == N(i, j)) continue;
            const bool upper = GenColumnWork5[i][j] > 1 && GenColumnWork5[i + 1][j] > 1;
            const bool lower = GenColumnWork5[i][j - 1] < -1 && GenColumnWork5[i + 1][j - 1] < -1;
            if (upper || lower) GenColumnWork4[i][j] = N(i + 1, j) - N(i, j);
        }
    }
    for (int j = r.jFirst; j <= r.jLast - 1; ++j) {
        for (int i = r.iFirst; i <= r.iLast; ++i) {
            if (GenColumnWork5[i][j] != 0 || N(i, j + 1) == N(i, j)) continue;
            const bool upper = GenColumnWork4[i][j] > 1 && GenColumnWork4[i][j + 1] > 1;
            const bool lower = GenColumnWork4[i - 1][j] < -1 && GenColumnWork4[i - 1][j + 1] < -1;
            if (upper || lower) GenColumnWork5[i][j] = N(i, j + 1) - N(i, j);
        }
    }
}

// Whether corner c (0..3) of column (i, j) lies where the column is the
// deeper one across exactly one step side at that corner.
bool DeepSide(int i, int j, int c) {
    const int W = GenColumnWork4[i - 1][j], E = GenColumnWork4[i][j];
    const int S = GenColumnWork5[i][j - 1], Nn = GenColumnWork5[i][j];
    switch (c) {
        case 0: return (W == 0 && S > 1) || (W >= 2 && S == 0);
        case 1: return (S == 0 && E < -1) || (S >= 2 && E == 0);
        case 2: return (Nn < -1 && E == 0) || (Nn == 0 && E < -1);
        default: return (Nn < -1 && W == 0) || (Nn == 0 && W > 1);
    }
}

double HeightAt(int a, int b, double f) { return Surface(a, b) - f * std::max(0.0, Depth(a, b)); }

double Floor0(double f) { return f < 1e-10 ? 0.0 : f; }

void PlaceCorners(int i, int j, int k, int layer) {
    const int nz = NoGridLinesZ;
    for (int c = 0; c < 4; ++c) {
        const int a = i + kColumnCornerDi[c], b = j + kColumnCornerDj[c];
        const int m = GridWetPoint[a][b];
        int& q = GenColumnWork1[a][b];
        const int g = GenColumnWork6[a][b];
        double fb = 0.0, ft = 0.0;
        if (m <= 1) {
            // A node with one level has no spacing: the bed cell starts on
            // the bed, everything else lies on the water level.
            fb = layer == 1 ? 1.0 : 0.0;
            ft = 0.0;
        } else {
            const double h = 1.0 / (m - 1 + 1e-20);
            const bool extend = q == 2 && g > 1 && DeepSide(i, j, c);
            // Without an extension a corner still stays within one step of
            // the node's smallest step (at least one layer) below its bed.
            const double reach = (extend ? g : std::max(g, 1)) * h;
            fb = (nz - k + 1) * h;
            if (fb > 1.0) {
                if (q < 1) {
                    q = -1;
                    fb = layer == 1 ? 1.0 : 1.0 - h;
                } else if (q == 1) {
                    fb = 1.0;
                } else {
                    fb = std::min(fb, 1.0 + (layer == 1 ? reach : reach - (extend ? h : 0.0)));
                }
            }
            fb = Floor0(fb);
            ft = (nz - k) * h;
            if (q < 1) {
                ft = Floor0(std::min(ft, 1.0 - h));
            } else if (q == 1) {
                ft = std::min(ft, 1.0);
            } else {
                ft = Floor0(std::min(ft, 1.0 + (extend ? reach - h : reach)));
            }
        }
        CellWork.z[c + 1] = HeightAt(a, b, fb);
        CellWork.z[c + 5] = HeightAt(a, b, ft);
    }
}

// What a block's build changed after the first try: the inner line ends
// that lost a level, and the sides where the cells meet level by level
// although they are no step (indexed as GenColumnWork4 and GenColumnWork5).
struct Mends {
    int rows = 0;
    std::vector<char> dropped, joinedI, joinedJ;
    explicit Mends(int columns, int rowCount)
        : rows(rowCount),
          dropped(static_cast<size_t>(columns) * rowCount, 0),
          joinedI(dropped),
          joinedJ(dropped) {}
    static char& At(std::vector<char>& v, int rows, int i, int j) { return v[static_cast<size_t>(i) * rows + j]; }
    char& Dropped(int i, int j) { return At(dropped, rows, i, j); }
    char& JoinedI(int i, int j) { return At(joinedI, rows, i, j); }
    char& JoinedJ(int i, int j) { return At(joinedJ, rows, i, j); }
    // The side of column (i, j) towards `side` (1 south, 2 east, 3 north, 4 west).
    char& Joined(int i, int j, int side) {
        switch (side) {
            case 1: return JoinedJ(i, j - 1);
            case 2: return JoinedI(i, j);
            case 3: return JoinedJ(i, j);
            default: return JoinedI(i - 1, j);
        }
    }
};

int StepAt(int i, int j, int side) {
    switch (side) {
        case 1: return GenColumnWork5[i][j - 1];
        case 2: return GenColumnWork4[i][j];
        case 3: return GenColumnWork5[i][j];
        default: return GenColumnWork4[i - 1][j];
    }
}

int Neighbour(const BlockRecord& r, Mends& mends, int i, int j, int n, int k, int layer, int side) {
    constexpr int di[5] = {0, 0, 1, 0, -1}, dj[5] = {0, -1, 0, 1, 0};
    const int i2 = i + di[side], j2 = j + dj[side];
    if (!altgrid::InsideBlock(r, i2, j2)) return 0;
    const int n2 = N(i2, j2);
    if (n2 <= 0) return 0;
    const int d = n - n2;
    const bool step = StepAt(i, j, side) != 0 || mends.Joined(i, j, side) != 0;
    if (d == 0) return CellIndex3[i2][j2][k];
    if (layer == 1 && !step) return CellIndex3[i2][j2][NoGridLinesZ] + 1 - n2;
    if (d > 0 && layer <= d + 1 && !step) return 0;
    return CellIndex3[i2][j2][k];
}

bool BuildBlock(const BlockRecord& r, Mends& mends) {
    const int nz = NoGridLinesZ;
    bool built = true;
    for (int j = r.jFirst; j <= r.jLast && built; ++j) {
        for (int i = r.iFirst; i <= r.iLast && built; ++i) {
            const int n = N(i, j);
            if (n <= 0) continue;
            altgrid::PlanCorners(i, j);
            for (int k = nz + 1 - n; k <= nz && built; ++k) {
                const int layer = k - (nz - n);
                PlaceCorners(i, j, k, layer);
                int* nb = CellWork.neighbour;
                for (int s = 1; s <= 4; ++s) nb[s] = Neighbour(r, mends, i, j, n, k, layer, s);
                nb[5] = k > 1 ? CellIndex3[i][j][k - 1] : 0;
                nb[6] = k < nz ? CellIndex3[i][j][k + 1] : 0;
                altgrid::KnownFaces(r, i, j);
                const int cell = CellIndex3[i][j][k];
                built = altgrid::BuildGuarded(cell, [&] { AddHexCellVariant(cell, i, j, k); });
            }
        }
    }
    return built;
}

void DropLineEnds(const BlockRecord& r, Mends& mends) {
    for (int j = r.jFirst; j <= r.jLast - 1; ++j) {
        for (int i = r.iFirst; i <= r.iLast - 1; ++i) {
            // A line end loses a level, but a node keeps at least one.
            if (GenColumnWork1[i][j] != 1 || GridWetPoint[i][j] <= 1) continue;
            --GridWetPoint[i][j];
            mends.Dropped(i, j) = 1;
        }
    }
}

// Calls f(i, j) for the column of every cell of the block that has no height.
template <class F>
void ForEachFlatCell(const BlockRecord& r, F f) {
    for (int j = r.jFirst; j <= r.jLast; ++j) {
        for (int i = r.iFirst; i <= r.iLast; ++i) {
            const int n = N(i, j);
            for (int k = NoGridLinesZ + 1 - n; n > 0 && k <= NoGridLinesZ; ++k) {
                if (CellHasNoHeight(CellIndex3[i][j][k])) f(i, j);
            }
        }
    }
}

// A line end pinches onto its bed the cells of a column below the node's
// levels, and losing a level pinches one more. Where a cell so ends without
// height at every corner (its other corners dry), the line ends at its
// corners keep their levels. Where none of them lost one, the cell may still
// have taken a side face of no height from the bed cell of a deeper
// neighbour that lies flat at a line end: across such a side the cells meet
// level by level, as across the step that ends there, for there the layers
// of both columns pinch onto the bed alike. Where the cell's own sides are
// no such side, the face reached it through the column beside it: then every
// such side at a line end among its corners joins so. Returns whether
// anything changed, so that the block is built again.
bool MendFlatCells(const BlockRecord& r, Mends& mends) {
    bool changed = false;
    ForEachFlatCell(r, [&](int i, int j) {
        for (int c = 0; c < 4; ++c) {
            const int a = i + kColumnCornerDi[c], b = j + kColumnCornerDj[c];
            if (mends.Dropped(a, b) == 0) continue;
            mends.Dropped(a, b) = 0;
            ++GridWetPoint[a][b];
            changed = true;
        }
    });
    if (changed) return true;
    // The two end nodes of each side, in corner order, from side 1 (south) on.
    constexpr int kEnds[5][2] = {{0, 0}, {0, 1}, {1, 2}, {3, 2}, {0, 3}};
    constexpr int di[5] = {0, 0, 1, 0, -1}, dj[5] = {0, -1, 0, 1, 0};
    ForEachFlatCell(r, [&](int i, int j) {
        for (int s = 1; s <= 4; ++s) {
            const int i2 = i + di[s], j2 = j + dj[s];
            if (!altgrid::InsideBlock(r, i2, j2) || N(i2, j2) <= 0 || N(i2, j2) == N(i, j)) continue;
            if (StepAt(i, j, s) != 0 || mends.Joined(i, j, s) != 0) continue;
            bool lineEnd = false;
            for (int e : kEnds[s]) {
                lineEnd = lineEnd || GenColumnWork1[i + kColumnCornerDi[e]][j + kColumnCornerDj[e]] == 1;
            }
            if (!lineEnd) continue;
            mends.Joined(i, j, s) = 1;
            changed = true;
        }
    });
    if (changed) return true;
    // Each side that meets a line end at a corner of such a cell: the face
    // of no height can reach the cell through the column beside it.
    ForEachFlatCell(r, [&](int i, int j) {
        for (int c = 0; c < 4; ++c) {
            const int a = i + kColumnCornerDi[c], b = j + kColumnCornerDj[c];
            if (GenColumnWork1[a][b] != 1) continue;
            // The sides at node (a, b): across grid line a between columns
            // (a, b) and (a + 1, b), and (a, b + 1) and (a + 1, b + 1); across
            // grid line b between (a, b) and (a, b + 1), and (a + 1, b) and
            // (a + 1, b + 1).
            const struct {
                int i1, j1, i2, j2;
                char& joined;
                int step;
            } sides[4] = {{a, b, a + 1, b, mends.JoinedI(a, b), GenColumnWork4[a][b]},
                          {a, b + 1, a + 1, b + 1, mends.JoinedI(a, b + 1), GenColumnWork4[a][b + 1]},
                          {a, b, a, b + 1, mends.JoinedJ(a, b), GenColumnWork5[a][b]},
                          {a + 1, b, a + 1, b + 1, mends.JoinedJ(a + 1, b), GenColumnWork5[a + 1][b]}};
            for (const auto& s : sides) {
                if (s.step != 0 || s.joined != 0) continue;
                if (!altgrid::InsideBlock(r, s.i1, s.j1) || !altgrid::InsideBlock(r, s.i2, s.j2)) continue;
                const int n1 = N(s.i1, s.j1), n2 = N(s.i2, s.j2);
                if (n1 <= 0 || n2 <= 0 || n1 == n2) continue;
                s.joined = 1;
                changed = true;
            }
        }
    });
    return changed;
}

void CountLevels(const BlockRecord& r) {
    const int nz = NoGridLinesZ;
    const double pass = GenerationLargestDepth;
    ForEachNode(r, [&](int i, int j) {
        for (int k = 1; k <= nz; ++k) CellIndex3[i][j][k] = 0;
        const double d = Depth(i, j);
        // A node without water has no level above its bed, also with a dry
        // depth of 0.
        const bool dry = d < DryDepth || d <= 0.0;
        GridWetPoint[i][j] = dry ? 1 : d < SingleCellDepth ? 2 : altgrid::PowerLevels(d, pass, 0.6, nz - 2, 2);
    });
    for (int j = r.jFirst; j <= r.jLast; ++j) {
        for (int i = r.iFirst; i <= r.iLast; ++i) GridWetColumn[i][j] = altgrid::LargestCorner(i, j) - 1;
    }
}

}  // namespace

bool GenerateSteppedSlopeColumns() {
    for (int b = 1; b <= NoBlocks; ++b) {
        BlockRecord& r = BlockTable[b];
        if (r.depthAveraged == 1 || r.layerBlock != 0) continue;
        altgrid::OpenRanges(r);
        if (r.field8 != 1) {
            // A fixed-layer block has no levels to step: it gets no cells.
            for (int j = r.jFirst; j <= r.jLast; ++j) {
                for (int i = r.iFirst; i <= r.iLast; ++i) {
                    GridWetColumn[i][j] = 0;
                    Gridz[i][j][0] = 0.0;
                }
            }
            altgrid::CloseRanges(r);
            continue;
        }
        CountLevels(r);
        altgrid::NumberColumns(r, true);
        FindSteps(r);
        SmallestSteps(r);
        Classes(r);
        if (F232Int2 == 1) CleanStepLines(r);
        CloseBetweenLines(r);
        Mends mends(NoGridLinesX + 2, NoGridLinesY + 2);
        DropLineEnds(r, mends);
        VariantBlock = &r;
        const int surfaces = NoSurfaces, points = NoPoints;
        bool built = BuildBlock(r, mends);
        while (built && MendFlatCells(r, mends)) {
            // Faces and points of the first build are dropped; the cells keep
            // their numbers.
            DropFacesAndPointsAfter(surfaces, points);
            built = BuildBlock(r, mends);
        }
        VariantBlock = nullptr;
        if (!built) {
            GenerationFailedBlock = b;
            return false;
        }
        altgrid::CloseRanges(r);
    }
    return true;
}
