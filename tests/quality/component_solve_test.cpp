// The solve of a component's equation: the two solves of every step, and in
// an unsteady step more until the residual left in the cells sums to a
// negligible part of what their sources carry.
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

// The signed residual sum and the sum of |Csource| over the box.
void Balance(double* imbalance, double* carried) {
    *imbalance = *carried = 0.0;
    for (int c = 1; c <= NoCells; ++c) {
        *imbalance += Cae[c] * Cf[Ccelle[c]] + Caw[c] * Cf[Ccellw[c]] + Can[c] * Cf[Ccelln[c]] +
                      Cas[c] * Cf[Ccells[c]] + Cat[c] * Cf[Ccellt[c]] + Cab[c] * Cf[Ccellb[c]] + Csource[c] -
                      Cap[c] * Cf[c];
        *carried += std::fabs(Csource[c]);
    }
}

struct SolveCase {
    const char* name;
    double timeStep;
    double coupling;  // the neighbour coefficients, against a storage of 1
    bool moreThanTwo;
};

class ComponentSolveTest : public EquationTest {
protected:
    ComponentSolveTest() {
        SolverKernels.serial = CountingSerial;
        g_solves = 0;
    }
};

// A slug in a box of 8 x 1 x 4 cells: water from the west at 0 (upwind
// weight 1 on the west side), diffusion `coupling` to every neighbour and a
// storage of 1.
TEST_F(ComponentSolveTest, SolvesOnOnlyWhileAnUnsteadyStepMakesOrLosesAmount) {
    const SolveCase cases[] = {
        {"steady keeps the two solves", 1e-20, 2.0, false},
        {"unsteady, uncoupled cells balance at once", 1.0, 0.0, false},
        {"unsteady, coupled cells take more", 1.0, 2.0, true},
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
            Csource[c] = c <= 2 * g.nk ? 1.0 : 0.0;
            Cf[c] = 0.0;
        }
        SolveComponentEquation();
        double imbalance = 0.0, carried = 0.0;
        Balance(&imbalance, &carried);
        if (k.moreThanTwo) {
            EXPECT_GT(g_solves, 2);
            EXPECT_LE(std::fabs(imbalance), 1e-8 * carried);
        } else {
            EXPECT_EQ(g_solves, 2);
        }
        g_solves = 0;
    }
}

}  // namespace
