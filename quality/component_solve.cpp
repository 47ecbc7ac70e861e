// The solve of one component's assembled equation.
//
// With the storage term of an unsteady step, the cell equations summed over
// the grid say: what the cells hold now, less what they held before, equals
// what crossed the boundary and what the sources made. The neighbour terms
// cancel face by face where the flow keeps its continuity, and the sum holds
// only as far as the equations are solved: the residual left in the cells,
// summed, is an amount the step makes or loses out of nothing. The two point
// sweeps of a step leave a few parts in a thousand of a moving slug's amount
// so, and steps add them up. Further sweeps follow until the sum is a
// negligible part of what the cells hold and what comes into them: cells held
// at a fixed value are not solved, and what they feed their neighbours is
// no source of those, so it counts as well (into a clean box it is all
// there is).
#include <algorithm>
#include <cmath>

#include "quality/quality_services.h"
#include "solver/cell_stencil.h"
#include "solver/solver_services.h"
#include "state/globals.h"

namespace {

constexpr double kUnsteadyTimeStep = 1e-8;
// The most a step may make or lose, as a part of the amount its equations
// carry (the old amount in store and what comes in over the step). A
// thousand steps stay below 1e-5 of the amount.
constexpr double kBalanceShare = 1e-8;
// Sweeps reduce the sum by about a tenth each; a solve that has not balanced
// after this many more is left as it stands.
constexpr int kMostExtraSolves = 50;

struct Balance {
    double imbalance = 0.0;  // the signed residual sum
    double carried = 0.0;    // the sum of |Csource| and of what fixed cells feed
};

// What the neighbours held at a fixed value feed cell c: |a_nb f_nb| over
// its near neighbours whose diagonal holds them.
double FedByFixedCells(const CellStencil& s, const double* f, int c) {
    double fed = 0.0;
    for (int d = 0; d < kDirections; ++d) {
        const int nb = s.next[d][c];
        if (nb > 0 && !(s.ap[nb] < kFixedValueDiagonal)) fed += std::fabs(s.a[d][c] * f[nb]);
    }
    return fed;
}

template <bool kFar, bool kSplit>
Balance SumBalance(const CellStencil& s, const SplitFaces& sf, double* f, int first, int last) {
    Balance b;
    ForEachCellResidual<kFar, kSplit>(s, sf, f, first, last, [&](int c, double r) {
        b.imbalance += r;
        b.carried += std::fabs(s.source[c]) + FedByFixedCells(s, f, c);
    });
    return b;
}

// The balance over the cells that SolveEquation solves.
Balance CurrentBalance() {
    const CellStencil s = CurrentCellStencil(CurrentConvectionScheme() == 1);
    int first = LayerBlockOption == 1 ? BlockTable[1].firstCell : FirstCell;
    const int last = LayerBlockOption == 1 ? BlockTable[1].lastCell : LastCell;
    if (!PrepareCellRange(first, last, std::min(s.cells, Cf.size()))) return {};
    double* f = Cf.data();
    const bool far = s.far();
    const SplitFaces sf = SplitFaceFlag != 0 ? CurrentSplitFaces(s) : SplitFaces{};
    if (SplitFaceFlag != 0 && SplitFacesInRange(sf, first, last)) {
        return far ? SumBalance<true, true>(s, sf, f, first, last) : SumBalance<false, true>(s, sf, f, first, last);
    }
    return far ? SumBalance<true, false>(s, sf, f, first, last) : SumBalance<false, false>(s, sf, f, first, last);
}

}  // namespace

void SolveComponentEquation() {
    SolveEquation();
    SolveEquation();
    // A steady equation stores nothing: its outer iterations converge it.
    if (!(TimeStep > kUnsteadyTimeStep)) return;
    for (int n = 0; n < kMostExtraSolves; ++n) {
        const Balance b = CurrentBalance();
        if (!(std::fabs(b.imbalance) > kBalanceShare * b.carried)) return;
        SolveEquation();
    }
}
