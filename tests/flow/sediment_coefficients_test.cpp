// Neighbour coefficients of the suspended-sediment equations: settling on the
// top faces, the Peclet weight on horizontal faces only, the diffusivity
// floor, the sizes sharing their side coefficients, and the plan variant.
#include <cmath>
#include <functional>
#include <string>

#include "state/sediment_data.h"
#include "tests/flow/flow_case.h"

namespace {

// Sets the horizontal (Ceddyvisc) and vertical (Ceddyviscz) eddy viscosity of cells 1 to NoCells.
// On the unit cells below, these are the diffusion conductances of the side and vertical faces.
void Viscosities(double side, double vertical) {
    for (int c = 1; c <= NoCells; ++c) {
        Ceddyvisc[c] = side;
        Ceddyviscz[c] = vertical;
    }
}

// Per-size rows for `sizes` sizes, all coefficients at `fill`.
void PerSizeArrays(int sizes, double fill) {
    // Cells are numbered from 1, so each row needs NoCells + 1 slots, with slot 0 included.
    const size_t slots = static_cast<size_t>(NoCells) + 1;
    for (Array2<double>* a : {&CatMulti, &CabMulti}) {
        // Reallocates only when row index `sizes` or cell index NoCells would fall outside the
        // existing storage. Otherwise the storage is kept and only refilled.
        if (a->extent1() <= static_cast<size_t>(sizes) || a->extent2() < slots) {
            a->release();
            ASSERT_TRUE(a->allocate(static_cast<size_t>(sizes) + 1, slots));
        }
        // Fills every existing row, not just rows 1 to `sizes`, so no value left by an earlier
        // case can pass a check.
        for (size_t s = 0; s < a->extent1(); ++s) {
            for (size_t c = 0; c < slots; ++c) (*a)[static_cast<std::ptrdiff_t>(s)][static_cast<std::ptrdiff_t>(c)] = fill;
        }
    }
}

// Writes slots 0 to NoCells of all six neighbour arrays with a sentinel, so a check can tell which
// coefficients an assembly rewrote.
void FillSides(double fill) {
    for (Array1<double>* a : {&Cae, &Caw, &Can, &Cas, &Cat, &Cab}) {
        for (int c = 0; c <= NoCells; ++c) (*a)[c] = fill;
    }
}

// A row: a box, a set-up, the operation, and what must come out. The cells
// are a (bed, west), b (bed, east of a) and t (on top of a).
struct Row {
    std::string name;
    int ni, nk;
    // Runs after the test body's defaults (zero viscosities, fall velocity 0.01), so a row can
    // override them. Cells missing from the box arrive as 0.
    std::function<void(int a, int b, int t)> setUp;
    // Called with FirstSurface and LastSurface.
    void (*assemble)(int, int);
    std::function<void(int a, int b, int t)> check;
};

// Makes gtest print a row by its name alone.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

class SedimentCoefficients : public FlowCase, public ::testing::WithParamInterface<Row> {};

TEST_P(SedimentCoefficients, Assemble) {
    const Row& r = GetParam();
    const BoxGrid g = Box(r.ni, 1, r.nk);
    Viscosities(0.0, 0.0);
    FallVelocity[1] = 0.01;
    const int a = g.cell(0, 0, 0);
    // b and t are 0 when the box has no such cell. Rows with ni or nk of 1 do not check them.
    const int b = r.ni > 1 ? g.cell(1, 0, 0) : 0;
    const int t = r.nk > 1 ? g.cell(0, 0, 1) : 0;
    r.setUp(a, b, t);
    r.assemble(FirstSurface, LastSurface);
    r.check(a, b, t);
}

void Nothing(int, int, int) {}

// Unit cells: Farea 1, Fareaz 1 on the horizontal faces, Fdist 0.5 a side,
// so the conductance is the eddy viscosity itself.
const Row kRows[] = {
    {"StillColumnSettlesThroughEveryTopFace", 1, 2, Nothing, AssembleSedimentCoefficients,
     [](int a, int, int t) {
         // Settling at 0.01 through a unit top face gives 10, on the surface face of t as well. No
         // bottom face carries it.
         EXPECT_DOUBLE_EQ(Cat[a], 10.0);
         EXPECT_DOUBLE_EQ(Cab[a], 0.0);
         EXPECT_DOUBLE_EQ(Cab[t], 0.0);
         EXPECT_DOUBLE_EQ(Cat[t], 10.0);
     }},
    {"UpwardFluxAgainstSettling", 1, 2, [](int a, int, int) { Fflux[Csurft[a]] = 20.0; }, AssembleSedimentCoefficients,
     [](int a, int, int t) {
         // Upward flux 20 against settling 10 leaves 10 moving up, so a loses its top coefficient
         // and t gains it on its bottom.
         EXPECT_DOUBLE_EQ(Cat[a], 0.0);
         EXPECT_DOUBLE_EQ(Cab[t], 10.0);
         EXPECT_DOUBLE_EQ(Cat[t], 10.0);
     }},
    {"PecletAboveTwentyKeepsTheFloorOnly", 1, 2,
     [](int a, int, int) {
         FallVelocity[1] = 0.0;
         Viscosities(0.0, 0.01);
         // Peclet is flux over conductance: 5 / 0.01 = 500.
         Fflux[Csurft[a]] = 5.0;  // Peclet 500
     },
     AssembleSedimentCoefficients,
     [](int a, int, int t) {
         // Above Peclet 20 the diffusion weight is gone and only MinGamma is left. The upwind side
         // also carries the flux of 5.
         EXPECT_NEAR(Cat[a], MinGamma, 1e-15);
         EXPECT_NEAR(Cab[t], 5.0 + MinGamma, 1e-15);
     }},
    {"PecletWeightBelowTwenty", 1, 2,
     [](int a, int, int) {
         FallVelocity[1] = 0.0;
         Viscosities(0.0, 0.1);
         // Peclet 0.5 / 0.1 = 5, giving a weight of (1 − 0.1·5)^5 = 0.5^5.
         Fflux[Csurft[a]] = 0.5;  // Peclet 5
     },
     AssembleSedimentCoefficients,
     [](int a, int, int t) {
         EXPECT_NEAR(Cat[a], 0.1 * std::pow(0.5, 5), 1e-15);
         EXPECT_NEAR(Cab[t], 0.5 + 0.1 * std::pow(0.5, 5), 1e-15);
     }},
    {"SideDiffusionDoesNotFallWithPeclet", 2, 1,
     [](int a, int, int) {
         Viscosities(0.2, 0.0);
         // Peclet 500 on a side face, yet Cae keeps the full 0.2, because horizontal faces take no
         // Peclet weight.
         Fflux[Csurfe[a]] = 100.0;  // Peclet 500
     },
     AssembleSedimentCoefficients,
     [](int a, int b, int) {
         EXPECT_NEAR(Cae[a], 0.2, 1e-15);
         EXPECT_NEAR(Caw[b], 100.2, 1e-12);
     }},
    {"TurbDensFlagThreeTakesTheLeastViscosityAcrossLayers", 2, 2,
     [](int, int, int) {
         FallVelocity[1] = 0.0;
         Viscosities(0.2, 5.0);
         // With the vertical viscosity at 5, the vertical faces still come out at MinGamma alone,
         // while the sides keep 0.2.
         TurbDensFlag = 3;
     },
     AssembleSedimentCoefficients,
     [](int a, int, int t) {
         EXPECT_NEAR(Cat[a], MinGamma, 1e-15);
         EXPECT_NEAR(Cab[t], MinGamma, 1e-15);
         EXPECT_NEAR(Cae[a], 0.2, 1e-15);  // the sides keep their own
     }},
    {"ConstantViscosityOfModelSix", 2, 2,
     [](int, int, int) {
         FallVelocity[1] = 0.0;
         // Model 6 replaces the zero viscosities with constants: 0.07 on vertical faces and 0.3 on
         // side faces.
         TurbulenceModel = 6;
         ConstEddyViscosity = 0.3;
         ConstEddyViscosityBed = 0.07;
     },
     AssembleSedimentCoefficients,
     [](int a, int b, int t) {
         EXPECT_NEAR(Cat[a], 0.07, 1e-15);
         EXPECT_NEAR(Cab[t], 0.07, 1e-15);
         EXPECT_NEAR(Cae[a], 0.3, 1e-15);
         EXPECT_NEAR(Caw[b], 0.3, 1e-15);
     }},
    {"TimeWeightingLeavesTheSedimentImplicit", 2, 2,
     [](int a, int, int) {
         Viscosities(0.2, 0.05);
         Fflux[Csurfe[a]] = 1.0;
         // A time step and Theta of 0.5 must not scale the coefficients.
         TimeStep = 1.0;
         Theta = 0.5;
     },
     AssembleSedimentCoefficients,
     [](int a, int b, int t) {
         EXPECT_NEAR(Cae[a], 0.2, 1e-15);
         EXPECT_NEAR(Caw[b], 1.2, 1e-15);
         // Settling 10 over conductance 0.05 gives Peclet 200.
         EXPECT_NEAR(Cat[a], 10.0 + MinGamma, 1e-12);  // Peclet 200: the floor
         EXPECT_NEAR(Cat[t], 10.0, 1e-15);
     }},
    {"NoSizesLeavesEverythingAlone", 2, 2,
     [](int a, int, int) {
         Viscosities(0.2, 0.05);
         Fflux[Csurfe[a]] = 1.0;
         PerSizeArrays(1, 7.0);
         FillSides(7.0);
         // With no sizes, the per-size assembly must leave the 7.0 sentinel in every array.
         NoSizes = 0;
     },
     AssembleSedimentCoefficientsPerSize,
     [](int, int, int) {
         for (int c = 0; c <= NoCells; ++c) {
             for (const Array1<double>* x : {&Cae, &Caw, &Can, &Cas, &Cat, &Cab}) EXPECT_EQ((*x)[c], 7.0) << c;
             EXPECT_EQ(CatMulti[1][c], 7.0);
             EXPECT_EQ(CabMulti[1][c], 7.0);
         }
     }},
    {"PlanVariantRewritesTheSidesOnly", 2, 2,
     [](int a, int, int) {
         Viscosities(0.2, 0.05);
         Fflux[Csurfe[a]] = 100.0;
         // The plan variant must rewrite the side coefficients but leave the 7.0 sentinel in Cat
         // and Cab.
         FillSides(7.0);
     },
     AssembleSedimentCoefficients2D,
     [](int a, int b, int t) {
         EXPECT_NEAR(Cae[a], 0.2, 1e-15);
         EXPECT_NEAR(Caw[b], 100.2, 1e-12);
         EXPECT_EQ(Cat[a], 7.0);
         EXPECT_EQ(Cab[t], 7.0);
         EXPECT_EQ(Cat[t], 7.0);
     }},
};

// Test names come from the row names, so each name must be a valid identifier and unique.
INSTANTIATE_TEST_SUITE_P(Rows, SedimentCoefficients, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& i) { return i.param.name; });

using SedimentCoefficientsBySize = FlowCase;

// Two sizes of different fall velocity: the side coefficients are those of
// either size alone, the vertical ones are each size's own.
TEST_F(SedimentCoefficientsBySize, SizesShareTheirSides) {
    const BoxGrid g = Box(2, 2, 2);
    const int a = g.cell(0, 0, 0), t = g.cell(0, 0, 1);
    auto flow = [&] {
        Viscosities(0.2, 0.05);
        Fflux[Csurfe[a]] = 1.5;
        Fflux[Csurfn[a]] = -0.5;
        Fflux[Csurft[a]] = 3.0;
    };
    // Slot 0 is unused, so that fall[size] lines up with sizes 1 and 2.
    const double fall[3] = {0.0, 0.01, 0.001};
    // Indexed by size, then coefficient in the order Cae, Caw, Can, Cas, Cat, Cab, then cell (8
    // cells plus slot 0).
    double single[3][7][9] = {};
    for (int size = 1; size <= 2; ++size) {
        // Restores the same fluxes and viscosities before each size's run.
        flow();
        FallVelocity[1] = fall[size];
        AssembleSedimentCoefficients(FirstSurface, LastSurface);
        for (int c = 1; c <= NoCells; ++c) {
            const Array1<double>* x[6] = {&Cae, &Caw, &Can, &Cas, &Cat, &Cab};
            for (int k = 0; k < 6; ++k) single[size][k][c] = (*x[k])[c];
        }
    }
    NoSizes = 2;
    PerSizeArrays(2, 0.0);
    // Side coefficients start at −1, so the per-size call must actually write them.
    FillSides(-1.0);
    flow();
    FallVelocity[1] = fall[1];
    FallVelocity[2] = fall[2];
    AssembleSedimentCoefficientsPerSize(FirstSurface, LastSurface);
    for (int c = 1; c <= NoCells; ++c) {
        // Sides do not depend on fall velocity, so either size's single-size result must match
        // exactly.
        EXPECT_EQ(Cae[c], single[1][0][c]) << c;
        EXPECT_EQ(Caw[c], single[2][1][c]) << c;
        EXPECT_EQ(Can[c], single[1][2][c]) << c;
        EXPECT_EQ(Cas[c], single[2][3][c]) << c;
        for (int size = 1; size <= 2; ++size) {
            EXPECT_EQ(CatMulti[size][c], single[size][4][c]) << size << " " << c;
            EXPECT_EQ(CabMulti[size][c], single[size][5][c]) << size << " " << c;
        }
    }
    EXPECT_NE(CatMulti[1][a], CatMulti[2][a]);
    // Upward 3 kg/s against 10 and 1 kg/s of settling; Peclet above 20 in
    // both, so the floor diffusion.
    EXPECT_NEAR(CatMulti[1][a], 7.0 + MinGamma, 1e-12);
    // Size 1: 3 up minus 10 settling is 7 downward, so a takes 7 plus the floor and t only the
    // floor (Peclet 7 / 0.05 = 140).
    EXPECT_NEAR(CabMulti[1][t], MinGamma, 1e-12);
    // Size 2: 3 minus 1 is 2 upward, so the flux moves to Cab of t (Peclet 40).
    EXPECT_NEAR(CatMulti[2][a], MinGamma, 1e-12);
    EXPECT_NEAR(CabMulti[2][t], 2.0 + MinGamma, 1e-12);
}

}  // namespace
