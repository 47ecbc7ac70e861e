// The solve of a component's equation: the two solves of every step, and in
// an unsteady step more until the residual left in the cells sums to a
// negligible part of what their sources carry and the fixed cells feed them.
#include <gtest/gtest.h>

#include <cmath>

#include "quality/quality_services.h"
#include "state/globals.h"
#include "tests/support/equation_fixture.h"

namespace {

int g_solves = 0;

void CountingSerial(int first, int last, int sweeps) {
    ++g_solves;
    SolveCellRange(first, last, sweeps);
}

constexpr double kHeld = 1e30;  // the diagonal of a cell held at a fixed value

// The signed residual sum of the solved cells, and the amount that comes
// into them: |Csource| and what the held cells feed through the west side.
void Balance(double* imbalance, double* carried) {
    *imbalance = *carried = 0.0;
    for (int c = 1; c <= NoCells; ++c) {
        if (Cap[c] >= kHeld) continue;
        *imbalance += Cae[c] * Cf[Ccelle[c]] + Caw[c] * Cf[Ccellw[c]] + Can[c] * Cf[Ccelln[c]] +
                      Cas[c] * Cf[Ccells[c]] + Cat[c] * Cf[Ccellt[c]] + Cab[c] * Cf[Ccellb[c]] + Csource[c] -
                      Cap[c] * Cf[c];
        *carried += std::fabs(Csource[c]);
        if (Cap[Ccellw[c]] >= kHeld) *carried += std::fabs(Caw[c] * Cf[Ccellw[c]]);
    }
}

struct SolveCase {
    const char* name;
    double timeStep;
    double coupling;  // the neighbour coefficients, against a storage of 1
    bool held;        // the first two columns held at 1, the rest clean; else a slug there
    int fewest, most;  // solves of the step
};

class ComponentSolveTest : public EquationTest {
protected:
    ComponentSolveTest() {
        SolverKernels.serial = CountingSerial;
        g_solves = 0;
    }
};

// A box of 8 x 1 x 4 cells: water from the west at 0 (upwind weight 1 on
// the west side), diffusion `coupling` to every neighbour and a storage of
// 1. Its first two columns hold a slug, or are held at a fixed value that
// feeds the clean rest: the extra solves, 50 at most, stop once it balances.
TEST_F(ComponentSolveTest, SolvesOnOnlyWhileAnUnsteadyStepMakesOrLosesAmount) {
    const SolveCase cases[] = {
        {"steady keeps the two solves", 1e-20, 2.0, false, 2, 2},
        {"unsteady, uncoupled cells balance at once", 1.0, 0.0, false, 2, 2},
        {"unsteady, coupled cells take more", 1.0, 2.0, false, 3, 52},
        {"unsteady, held cells feeding a clean box balance before the most", 1.0, 2.0, true, 3, 40},
    };
    for (const SolveCase& k : cases) {
        SCOPED_TRACE(k.name);
        const BoxGrid g = MakeBoxGrid(8, 1, 4);
        TimeStep = k.timeStep;
        Equation = 8;
        for (int c = 1; c <= NoCells; ++c) {
            Cae[c] = Ccelle[c] ? k.coupling : 0.0;
            Caw[c] = 1.0 + (Ccellw[c] ? k.coupling : 0.0);
            Cat[c] = Ccellt[c] ? k.coupling : 0.0;
            Cab[c] = Ccellb[c] ? k.coupling : 0.0;
            Cap[c] = Cae[c] + Caw[c] + Cat[c] + Cab[c] + 1.0;
            const bool first = c <= 2 * g.nk;
            Csource[c] = first ? 1.0 : 0.0;
            if (first && k.held) {
                Cap[c] = kHeld;
                Csource[c] = kHeld;
            }
            Cf[c] = 0.0;
        }
        SolveComponentEquation();
        double imbalance = 0.0, carried = 0.0;
        Balance(&imbalance, &carried);
        EXPECT_GE(g_solves, k.fewest);
        EXPECT_LE(g_solves, k.most);
        if (g_solves > 2) {
            EXPECT_GT(carried, 0.0);
            EXPECT_LE(std::fabs(imbalance), 1e-8 * carried);
        }
        g_solves = 0;
    }
}

}  // namespace
