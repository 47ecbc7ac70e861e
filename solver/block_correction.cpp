// Additive line corrections of Cf: the cell equations of every line of water
// columns summed into one equation per line, the lines solved as one
// tri-diagonal system and each line's correction added to all its cells.
// First the j lines, then the i lines.
//
// A coefficient counts towards the previous, the same or the next line only
// when its cell lies in that line. Joined columns link cells across blocks
// (the teeth of a refined window, seams): taken by the index direction, such
// a link would tie a line to a neighbour line it does not reach, and with
// walls on both banks the line chain loses its only anchor, so the one line
// whose equation the dead pivot drops takes the whole imbalance, on the bank
// where the chain happens to end. Kept in the diagonal, the link holds the
// line against cells the correction does not move, as a boundary does.
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "solver/face_interpolation.h"
#include "solver/solver_services.h"
#include "state/cell_lookup.h"
#include "state/flow_data.h"
#include "state/grid_data.h"
#include "state/params_f100.h"
#include "state/params_f50.h"
#include "state/params_k.h"
#include "state/run_state.h"
#include "state/solver_data.h"

namespace {

// Cells with a diagonal this large hold a fixed value.
constexpr double kFixedDiagonal = 1e15;
// A line whose reduced diagonal is this small a part of its own sum couples
// to nothing that can carry a correction.
constexpr double kPivotShare = 1e-10;
constexpr double kDeadPivot = 1e30;

struct LineSums {
    double d = 0.0, r = 0.0, lo = 0.0, hi = 0.0;
};

// The line sums and the recursion coefficients of the line chain; grown to
// the longest chain met so far, so a run allocates them once.
std::vector<LineSums> g_sums;
std::vector<double> g_p, g_q, g_r;

// The chain line of each cell while a chain is solved, 0 for cells in none.
std::vector<int> g_lineOf;
// Whether cells may be linked across blocks (several blocks, joined edges):
// only then are the lines marked and each link looked up. In one block every
// neighbour is the index neighbour, which the index rule below counts alike
// without the marking passes.
bool g_byMarks = false;

inline bool InLine(int c, int line) { return line > 0 && c > 0 && c <= NoCells && g_lineOf[c] == line; }

bool Eligible(const BlockRecord& b) { return b.depthAveraged == 0 && b.field11 == 1 && b.jLast >= b.jFirst; }

// The cells of column (i, j) from the bed up, `f(c)` for each.
template <class F>
void ForColumn(int i, int j, F f) {
    for (int c = GridColumnBottom(i, j), n = 0; IsGridCell(c) && n <= NoCells; c = Ccellt[c], ++n) f(c);
}

// The residual of cell c and its part of the line sums; `inLine` the
// coefficients towards cells of the same line, `lo`/`hi` those towards the
// previous and the next line.
void AddCell(int c, double inLine, double lo, double hi, LineSums& s) {
    if (Cap[c] >= kFixedDiagonal) return;
    s.d += Cap[c] - Cat[c] - Cab[c] - inLine;
    s.r += Csource[c] - Cap[c] * Cf[c] + Cae[c] * Cf[Ccelle[c]] + Caw[c] * Cf[Ccellw[c]] + Can[c] * Cf[Ccelln[c]] +
           Cas[c] * Cf[Ccells[c]] + Cat[c] * Cf[Ccellt[c]] + Cab[c] * Cf[Ccellb[c]];
    s.lo += lo;
    s.hi += hi;
}

// Line k of the chain, of fixed j over the columns i0..i1.
LineSums JLine(int k, int j, int i0, int i1) {
    LineSums s;
    for (int i = i0; i <= i1; ++i) {
        if (!g_byMarks) {
            ForColumn(i, j, [&](int c) {
                const double inLine = (i != i1 ? Cae[c] : 0.0) + (i != i0 ? Caw[c] : 0.0);
                AddCell(c, inLine, Cas[c], Can[c], s);
            });
            continue;
        }
        ForColumn(i, j, [&](int c) {
            const double inLine = (InLine(Ccelle[c], k) ? Cae[c] : 0.0) + (InLine(Ccellw[c], k) ? Caw[c] : 0.0);
            AddCell(c, inLine, InLine(Ccells[c], k - 1) ? Cas[c] : 0.0, InLine(Ccelln[c], k + 1) ? Can[c] : 0.0, s);
        });
    }
    return s;
}

void CorrectJLine(int j, int i0, int i1, double r) {
    for (int i = i0; i <= i1; ++i) ForColumn(i, j, [r](int c) { Cf[c] += r; });
}

void MarkJLine(int j, int i0, int i1, int k) {
    for (int i = i0; i <= i1; ++i) ForColumn(i, j, [k](int c) { g_lineOf[c] = k; });
}

// Line k of the chain, of fixed i over the columns j of j0..j1 that
// `covered` marks (all of them without a mask).
LineSums ILine(int k, int i, int j0, int j1, const std::vector<char>* covered) {
    LineSums s;
    for (int j = j0; j <= j1; ++j) {
        if (covered && !(*covered)[j]) continue;
        if (!g_byMarks) {
            ForColumn(i, j, [&](int c) {
                const double inLine = (j != j1 ? Can[c] : 0.0) + (j != j0 ? Cas[c] : 0.0);
                AddCell(c, inLine, Caw[c], Cae[c], s);
            });
            continue;
        }
        ForColumn(i, j, [&](int c) {
            const double inLine = (InLine(Ccelln[c], k) ? Can[c] : 0.0) + (InLine(Ccells[c], k) ? Cas[c] : 0.0);
            AddCell(c, inLine, InLine(Ccellw[c], k - 1) ? Caw[c] : 0.0, InLine(Ccelle[c], k + 1) ? Cae[c] : 0.0, s);
        });
    }
    return s;
}

void CorrectILine(int i, int j0, int j1, const std::vector<char>* covered, double r) {
    for (int j = j0; j <= j1; ++j) {
        if (!covered || (*covered)[j]) ForColumn(i, j, [r](int c) { Cf[c] += r; });
    }
}

void MarkILine(int i, int j0, int j1, const std::vector<char>* covered, int k) {
    for (int j = j0; j <= j1; ++j) {
        if (!covered || (*covered)[j]) ForColumn(i, j, [k](int c) { g_lineOf[c] = k; });
    }
}

// The tri-diagonal solve over lines 1..count: `sums(k)` gives the sums of
// line k, `add(k, r)` receives its correction. Lines hold disjoint cells, so
// the sums and the corrections run line by line on the threads (each line
// summed in its own order, as serially); only the short recursion is serial.
template <class Mark, class Sums, class Add>
void SolveChain(int count, Mark mark, Sums sums, Add add) {
    if (count <= 0) return;
    const size_t need = static_cast<size_t>(count) + 1;
    if (g_p.size() < need) {
        g_sums.resize(need);
        g_p.resize(need);
        g_q.resize(need);
        g_r.resize(need);
    }
    // The lines share the active cells between them.
    const int threads = std::min(ThreadsForItems(LastCell + 1 - FirstCell, omp_get_max_threads()), count);
    // Each line marks its own cells: all are marked before any line is summed.
    if (g_byMarks) {
#pragma omp parallel for schedule(dynamic, 4) num_threads(threads) if (threads > 1)
        for (int k = 1; k <= count; ++k) mark(k, k);
    }
#pragma omp parallel for schedule(dynamic, 4) num_threads(threads) if (threads > 1)
    for (int k = 1; k <= count; ++k) g_sums[k] = sums(k);
    g_p[0] = g_q[0] = 0.0;
    for (int k = 1; k <= count; ++k) {
        const LineSums& s = g_sums[k];
        double d = s.d - s.lo * g_p[k - 1];
        if (std::fabs(d / (s.d + 1e-20)) < kPivotShare) d = kDeadPivot;
        g_p[k] = s.hi / d;
        g_q[k] = (s.lo * g_q[k - 1] + s.r) / d;
    }
    double r = 0.0;
    for (int k = count; k >= 1; --k) g_r[k] = r = r * g_p[k] + g_q[k];
#pragma omp parallel for schedule(dynamic, 4) num_threads(threads) if (threads > 1)
    for (int k = 1; k <= count; ++k) {
        add(k, g_r[k]);
        // The sums that read the marks are done; the line clears its own.
        if (g_byMarks) mark(k, 0);
    }
}

void PerBlockCorrection() {
    for (int b = 1; b <= LastBlock(); ++b) {
        const BlockRecord& r = BlockTable[b];
        if (!Eligible(r)) continue;
        SolveChain(
            r.jLast - r.jFirst + 1, [&](int k, int id) { MarkJLine(r.jFirst + k - 1, r.iFirst, r.iLast, id); },
            [&](int k) { return JLine(k, r.jFirst + k - 1, r.iFirst, r.iLast); },
            [&](int k, double x) { CorrectJLine(r.jFirst + k - 1, r.iFirst, r.iLast, x); });
    }
    for (int b = 1; b <= LastBlock(); ++b) {
        const BlockRecord& r = BlockTable[b];
        if (!Eligible(r) || r.iLast < r.iFirst) continue;
        SolveChain(
            r.iLast - r.iFirst + 1, [&](int k, int id) { MarkILine(r.iFirst + k - 1, r.jFirst, r.jLast, nullptr, id); },
            [&](int k) { return ILine(k, r.iFirst + k - 1, r.jFirst, r.jLast, nullptr); },
            [&](int k, double x) { CorrectILine(r.iFirst + k - 1, r.jFirst, r.jLast, nullptr, x); });
    }
}

// The j lines of all blocks as one chain, then the global i lines. The
// chain is as long as the blocks' lines together, not one grid side; a
// column that the j ranges of two blocks both reach is one column of its i
// line, summed and corrected once.
void ChainedCorrection() {
    struct JLineRef {
        int block, j;
    };
    static std::vector<JLineRef> lines;
    lines.clear();
    int lastI = 2;
    for (int b = 1; b <= LastBlock(); ++b) {
        const BlockRecord& r = BlockTable[b];
        if (!Eligible(r)) continue;
        for (int j = r.jFirst; j <= r.jLast; ++j) lines.push_back({b, j});
        lastI = std::max(lastI, r.iLast);
    }
    SolveChain(
        static_cast<int>(lines.size()),
        [&](int k, int id) {
            const BlockRecord& r = BlockTable[lines[k - 1].block];
            MarkJLine(lines[k - 1].j, r.iFirst, r.iLast, id);
        },
        [&](int k) {
            const BlockRecord& r = BlockTable[lines[k - 1].block];
            return JLine(k, lines[k - 1].j, r.iFirst, r.iLast);
        },
        [&](int k, double x) {
            const BlockRecord& r = BlockTable[lines[k - 1].block];
            CorrectJLine(lines[k - 1].j, r.iFirst, r.iLast, x);
        });

    static std::vector<char> covered;
    int jLow = 0, jHigh = -1;
    for (int b = 1; b <= LastBlock(); ++b) {
        const BlockRecord& r = BlockTable[b];
        if (r.depthAveraged != 0 || r.jLast < r.jFirst || r.jFirst < 0) continue;
        if (jHigh < jLow) {
            jLow = r.jFirst;
            jHigh = r.jLast;
        }
        jLow = std::min(jLow, r.jFirst);
        jHigh = std::max(jHigh, r.jLast);
        if (covered.size() <= static_cast<size_t>(r.jLast)) covered.resize(static_cast<size_t>(r.jLast) + 1);
    }
    if (jHigh < jLow) return;
    std::fill(covered.begin(), covered.end(), 0);
    for (int b = 1; b <= LastBlock(); ++b) {
        const BlockRecord& r = BlockTable[b];
        if (r.depthAveraged != 0 || r.jFirst < 0) continue;
        for (int j = r.jFirst; j <= r.jLast; ++j) covered[j] = 1;
    }
    SolveChain(
        lastI - 1, [&](int k, int id) { MarkILine(k + 1, jLow, jHigh, &covered, id); },
        [&](int k) { return ILine(k, k + 1, jLow, jHigh, &covered); },
        [&](int k, double x) { CorrectILine(k + 1, jLow, jHigh, &covered, x); });
}

}  // namespace

void ApplyBlockCorrection() {
    if (Equation < 0 || Equation >= kEquationTableSize || ConvectionScheme[Equation] == 1 || SplitFaceFlag != 0) {
        return;
    }
    if (SkipBlockCorrection != 0 && SkipBlockCorrection != 1) return;
    // Each chain clears its marks again, so the map is all 0 between chains.
    g_byMarks = NoBlocks > 1 || NoEdgePairs > 0;
    const size_t cells = static_cast<size_t>(std::max(NoCells, 0)) + 1;
    if (g_byMarks && g_lineOf.size() != cells) g_lineOf.assign(cells, 0);
    if (SkipBlockCorrection == 0) {
        PerBlockCorrection();
    } else if (SkipBlockCorrection == 1) {
        ChainedCorrection();
    }
}
