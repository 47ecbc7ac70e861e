// The five-field kernels of the fast driver on small boxes with their metric.
#include <gtest/gtest.h>

#include <cmath>

#include "drivers/fast_kernels.h"
#include "drivers/residuals.h"
#include "drivers/water_pass.h"
#include "tests/flow/flow_case.h"

namespace {

constexpr int kU = 0, kK = 3, kEps = 4;

class FastKernels : public FlowCase {
protected:
    BoxGrid FastBox(int ni, int nj, int nk, const BoxSpacing& h = {}) {
        const BoxGrid g = Box(ni, nj, nk, h, "F 170 1\n");
        EXPECT_TRUE(FastArraysReady());
        for (int r = 0; r < kFastRows; ++r) {
            for (int c = 0; c <= NoCells; ++c) InvApMulti[r][c] = CsourceMulti[r][c] = CfMulti[r][c] = 0.0;
        }
        return g;
    }
    static bool WallCell(int c) {
        for (const Array1<int>* s : {&Csurfe, &Csurfw, &Csurfs, &Csurfn, &Csurft, &Csurfb}) {
            if (Fflagflow[(*s)[c]] == -1) return true;
        }
        return false;
    }
};

// A shear flow: production in the cell away from the walls, none in a cell
// with a wall-law face, whose k terms come from the wall law alone.
TEST_F(FastKernels, WallCellsHaveNoGradientProduction) {
    const BoxGrid g = FastBox(3, 3, 3);
    for (int c = 1; c <= NoCells; ++c) {
        Cu[c] = 0.2 * Czcenter[c] + 0.1 * Cycenter[c];
        Ck[c] = 1e-3;
        Cepsilon[c] = 1e-4;
        Ceddyvisc[c] = 1.0;
    }
    const int inner = g.cell(1, 1, 1);
    int wall = 0;
    for (int c = 1; c <= NoCells && wall == 0; ++c) {
        if (WallCell(c)) wall = c;
    }
    ASSERT_NE(wall, 0) << "the box has no wall-law face";
    ASSERT_FALSE(WallCell(inner));
    ComputeKEpsilonSourcesFast();
    EXPECT_GT(CsourceMulti[kK][inner], 0.0);
    EXPECT_EQ(CsourceMulti[kK][wall], 0.0);
    EXPECT_NEAR(InvApMulti[kK][wall], 1000.0 * Cvol[wall] * 0.1, 1e-9);
}

// F 16 below the floor of the wall law (1e-6 m, the default driver's): the
// walls use the floor, which the global keeps for every later reader; the
// bed face keeps its cell's own roughness (a zero roughness only gets the
// floor that keeps the logarithm finite).
TEST_F(FastKernels, WallLawRaisesTheGlobalRoughnessAndKeepsTheBeds) {
    const BoxGrid g = FastBox(2, 2, 2);
    const int c = g.cell(0, 0, 0);
    ASSERT_EQ(Fflagflow[Csurfb[c]], -1) << "the bed face of the bottom cell has no wall law";
    auto bedFriction = [&](double ks) {
        for (int n = 1; n <= NoCells; ++n) {
            Ck[n] = 1e-3;
            Cu[n] = 0.5;
            Croughness[n] = ks;
        }
        for (int r = 0; r < kFastRows; ++r) InvApMulti[r][c] = CsourceMulti[r][c] = 0.0;
        WallRoughness = 5e-7;
        ComputeWallLawsFast();
        EXPECT_EQ(WallRoughness, 1e-6);
        EXPECT_EQ(Kappa, 0.4);
        EXPECT_TRUE(std::isfinite(CsourceMulti[kU][c]));
        return InvApMulti[kU][c];
    };
    const double smooth = bedFriction(5e-5);
    const double floor = bedFriction(1e-4);
    const double bare = bedFriction(0.0);
    // Only the bed face differs between the runs: w = 31.62 sqrt(1000 sqrt(Cmu) k) A / u+.
    const double d = Ckdist[c];
    auto wf = [&](double ks) {
        return 31.62 * std::sqrt(1000.0 * std::sqrt(0.09) * 1e-3) * Farea[Csurfb[c]] / (2.5 * std::log(30.0 * d / ks));
    };
    EXPECT_NEAR(floor - smooth, wf(1e-4) - wf(5e-5), 1e-9 * floor);
    EXPECT_NEAR(floor - bare, wf(1e-4) - wf(1e-6), 1e-9 * floor);
}

// A shear flow with k and epsilon that vary from cell to cell.
void ShearFlow() {
    FirstCell = 1;
    LastCell = NoCells;
    FirstSurface = 1;
    LastSurface = NoSurfaces;
    for (int c = 1; c <= NoCells; ++c) {
        Cu[c] = 0.2 * Czcenter[c] + 0.1 * Cycenter[c];
        Cv[c] = 0.05 * Cxcenter[c];
        Cw[c] = 0.01 * Cycenter[c];
        Ck[c] = 1e-3 * (1 + c % 4);
        Cepsilon[c] = 1e-4 * (1 + c % 3);
    }
}

constexpr int kEquationOfRow[kFastRows] = {1, 2, 3, 5, 6};

// The sources of k and epsilon and the wall terms of every row are the
// default driver's, equation by equation: its turbulence laws with each
// pass's own viscosity (epsilon's divided by 1.3 under the standard model,
// whose 1.3 C1 so gives C1) and its wall laws, for the standard, the RNG, a
// column, a mixed and a k-omega model (also with the top-cell omega of
// F 185 on columns of one cell, which reaches beyond the wall cells), and the
// pulled, smooth, transitional and mixed wall laws. Without transported
// turbulence (model 6) the velocities keep their wall friction.
TEST_F(FastKernels, RowsTakeTheDefaultDriversTerms) {
    struct Case {
        int model, wallLaw, topCellOmega, layers;
    };
    for (const Case& t : {Case{0, 0, 0, 3}, Case{1, 0, 0, 3}, Case{8, 0, 0, 3}, Case{14, 0, 0, 3}, Case{16, 0, 0, 3},
                          Case{16, 0, 1, 1}, Case{16, 5, 1, 1}, Case{0, 11, 0, 3}, Case{0, 5, 0, 3}, Case{0, 8, 0, 3},
                          Case{0, 19, 0, 3}, Case{6, 0, 0, 3}}) {
        SCOPED_TRACE(testing::Message() << "model " << t.model << ", wall law " << t.wallLaw << ", F 185 "
                                        << t.topCellOmega << ", " << t.layers << " layers");
        FastBox(3, 3, t.layers);
        TurbulenceModel = t.model;
        WallLaw = t.wallLaw;
        WallEpsilonDistanceFlag = t.topCellOmega;
        ShearFlow();
        KeepTurbulenceViscosities();
        Equation = 1;
        ComputeEddyViscosity(FirstCell, LastCell);
        ComputeKEpsilonSourcesFast();
        ComputeWallLawsFast();
        const int rows = TurbulenceSolved() ? kFastRows : kK;
        for (int r = 0; r < rows; ++r) {
            Equation = kEquationOfRow[r];
            ComputeEddyViscosity(FirstCell, LastCell);
            for (int c = 1; c <= NoCells; ++c) Cap[c] = Csource[c] = 0.0;
            if (r >= kK) AddTurbulenceSources(FirstCell, LastCell);
            ApplyWallLaws(FirstCell, LastCell);
            for (int c = 1; c <= NoCells; ++c) {
                EXPECT_NEAR(InvApMulti[r][c], Cap[c], 1e-12 * std::fabs(Cap[c])) << "row " << r << ", cell " << c;
                EXPECT_NEAR(CsourceMulti[r][c], Csource[c], 1e-12 * std::fabs(Csource[c])) << "row " << r << ", cell " << c;
            }
        }
    }
}

// Sum of a_nb (phi_nb - phi_P) of cell c over its six neighbours.
double NeighbourBalance(int c, const double* phi) {
    double sum = 0.0;
    const struct {
        const Array1<double>* a;
        const Array1<int>* n;
    } sides[] = {{&Cae, &Ccelle}, {&Caw, &Ccellw}, {&Can, &Ccelln}, {&Cas, &Ccells}, {&Cat, &Ccellt}, {&Cab, &Ccellb}};
    for (const auto& side : sides) {
        const int n = (*side.n)[c];
        if (n > 0) sum += (*side.a)[c] * (phi[n] - phi[c]);
    }
    return sum;
}

// With the momentum coefficients and the difference that the k and epsilon
// rows get in their sources, each row balances its cells as the default
// driver's own coefficients of that equation do, for any field: epsilon
// diffuses with 1/1.3 of the viscosity under the standard model, both with
// the Prandtl factor of the RNG model.
TEST_F(FastKernels, TurbulenceRowsDiffuseWithTheirOwnCoefficients) {
    for (const int model : {0, 1}) {
        SCOPED_TRACE(model);
        FastBox(3, 3, 3);
        TurbulenceModel = model;
        ShearFlow();
        for (int s = 1; s <= NoSurfaces; ++s) Fflux[s] = 0.3 * std::sin(1.7 * s);
        for (int c = 1; c <= NoCells; ++c) {
            CfMulti[kK][c] = 1e-3 * (1.0 + std::cos(0.9 * c));
            CfMulti[kEps][c] = 1e-4 * (1.0 + std::sin(1.3 * c));
        }
        KeepTurbulenceViscosities();
        Equation = 1;
        ComputeEddyViscosity(FirstCell, LastCell);
        ComputeConvectionDiffusionCoefficients(FirstSurface, LastSurface);
        double shared[kFastRows][64] = {};
        ASSERT_LT(NoCells, 64);
        for (int r : {kK, kEps}) {
            for (int c = 1; c <= NoCells; ++c) shared[r][c] = NeighbourBalance(c, &CfMulti[r][0]);
        }
        AddOwnTurbulenceDiffusion();
        for (int r : {kK, kEps}) {
            Equation = kEquationOfRow[r];
            ComputeEddyViscosity(FirstCell, LastCell);
            ComputeConvectionDiffusionCoefficients(FirstSurface, LastSurface);
            for (int c = 1; c <= NoCells; ++c) {
                const double own = NeighbourBalance(c, &CfMulti[r][0]);
                EXPECT_NEAR(shared[r][c] + CsourceMulti[r][c], own, 1e-12 * std::fabs(own) + 1e-18)
                    << "row " << r << ", cell " << c;
            }
        }
    }
}

// P = x^2 on cells 1 m long: the central difference inside, first order at
// the end cells, or second order (exact for a parabola) with F 69 5th.
TEST_F(FastKernels, PressureDifferencesAtTheEnds) {
    struct Case {
        int second;
        double west, middle;  // dP across the cells at x = 0.5 and x = 1.5
    };
    for (const Case& t : {Case{0, 2.0, 3.0}, Case{1, 1.0, 3.0}}) {
        SCOPED_TRACE(t.second);
        const BoxGrid g = FastBox(4, 1, 1);
        for (int c = 1; c <= NoCells; ++c) Pres[c] = Cxcenter[c] * Cxcenter[c];
        F69Int5 = t.second;
        ComputePressureGradients();
        const int w = g.cell(0, 0, 0), m = g.cell(1, 0, 0);
        const double area = Farea[Csurfe[w]];
        EXPECT_NEAR(CsourceMulti[kU][w], -area * t.west, 1e-9);
        EXPECT_NEAR(CsourceMulti[kU][m], -area * t.middle, 1e-9);
    }
}

// An inflow group adds its mass flux to every row and its momentum and
// turbulence to the sources; an outflow group only marks its cells.
TEST_F(FastKernels, InflowTermsAndOutflowMarks) {
    const BoxGrid g = FastBox(3, 1, 1);
    const int in = g.cell(0, 0, 0), out = g.cell(2, 0, 0);
    const int sIn = Csurfw[in], sOut = Csurfe[out];
    DischargeGroupRecord& a = DischargeGroups[1];
    a.groupType = 1;
    a.noSurfaces = 1;
    a.surfaceList[0] = sIn;
    a.area = Farea[sIn];
    a.discharge = 500.0 * Farea[sIn];  // 0.5 m/s
    a.inflowK = 0.01;
    DischargeGroupRecord& b = DischargeGroups[2];
    b.groupType = 0;
    b.noSurfaces = 1;
    b.surfaceList[0] = sOut;
    SetInflowBoundaryConditionsFast();
    const double q = 500.0, area = Farea[sIn];
    for (int r = 0; r < kFastRows; ++r) {
        EXPECT_NEAR(InvApMulti[r][in], q * area, 1e-9);
        EXPECT_EQ(InvApMulti[r][out], 0.0);
        EXPECT_EQ(CsourceMulti[r][out], 0.0);
    }
    EXPECT_NEAR(std::fabs(CsourceMulti[kU][in]), q * q * 0.001 * area, 1e-9);
    EXPECT_NEAR(CsourceMulti[kK][in], 0.01 * q * area, 1e-12);
    EXPECT_EQ(CdischargeGroup[in], 1);
    EXPECT_EQ(CdischargeGroup[out], -2);
}

// With a discharge series the inflow group takes the series' discharge,
// which the mass source of the pressure correction takes too: a series that
// takes water out through it makes it an outflow (no terms, marked -1), as
// in the default driver, never an inflow of the group's own discharge.
TEST_F(FastKernels, InflowOfADischargeSeries) {
    struct Case {
        const char* name;
        double series;  // m3/s
        double flux;    // kg/s per m2 brought in, 0 for none
        int mark;
    };
    const Case cases[] = {
        {"in", 0.25, 250.0, 1},
        {"out", -0.25, 0.0, -1},
        {"none", 0.0, 0.0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const BoxGrid g = FastBox(2, 1, 1);
        const int in = g.cell(0, 0, 0);
        const int sIn = Csurfw[in];
        DischargeGroupRecord& a = DischargeGroups[1];
        a.groupType = 1;
        a.noSurfaces = 1;
        a.surfaceList[0] = sIn;
        a.area = 1.0;
        a.discharge = 1000.0;  // the group's own 1 m3/s
        ASSERT_TRUE(TimeiTime.allocate(4));
        ASSERT_TRUE(TimeiDischarge.allocate(4, 10));
        NoTimeiSteps = 2;
        for (int t = 0; t < 2; ++t) {
            TimeiTime[t] = 100.0 * t;
            TimeiDischarge[t][1] = k.series;
        }
        TimeiInflowFlag = 1;
        stime = 50.0;
        SetInflowBoundaryConditionsFast();
        for (int r = 0; r < kFastRows; ++r) EXPECT_NEAR(InvApMulti[r][in], k.flux * Farea[sIn], 1e-9) << r;
        EXPECT_NEAR(std::fabs(CsourceMulti[kU][in]), k.flux * k.flux * 0.001 * Farea[sIn], 1e-9);
        EXPECT_EQ(CdischargeGroup[in], k.mark);
        TimeiInflowFlag = 0;
    }
}

// Rows of fixed values (1/a_P at most 1e-14) add nothing; the others add
// the change a point iteration would make.
TEST_F(FastKernels, ResidualSkipsFixedRows) {
    const BoxGrid g = FastBox(2, 1, 1);
    for (int eq = 1; eq <= 6; ++eq) ResidualScale[eq] = 1.0;
    const int c1 = g.cell(0, 0, 0), c2 = g.cell(1, 0, 0);
    FirstCell = LastCell = c1;
    Equation = 1;
    Cae[c1] = 2.0;
    for (int r = 0; r < kFastRows; ++r) {
        CfMulti[r][c1] = 1.0;
        CfMulti[r][c2] = 3.0;
        InvApMulti[r][c1] = r == kK ? 1e-30 : 0.25;
    }
    CheckResidualFast();
    // (2 * 3 + 0 - 1 / 0.25) * 0.25 = 0.5
    EXPECT_NEAR(MaxResidual[1], 0.5, 1e-12);
    EXPECT_NEAR(MaxResidual[6], 0.5, 1e-12);
    EXPECT_EQ(MaxResidual[5], 0.0);
    EXPECT_EQ(CfMulti[kU][c1], 1.0);
}

TEST_F(FastKernels, ResidualWithoutScaleEndsTheRunAsAFailure) {
    FastBox(2, 1, 1);
    for (int eq = 1; eq <= 6; ++eq) ResidualScale[eq] = eq == 5 ? 0.0 : 1.0;
    const EngineCall call = CallEngine([] {
        CheckResidualFast();
        return 0;
    });
    EXPECT_TRUE(call.ended);
    EXPECT_EQ(call.status, kResidualNotSetStatus);
    EXPECT_NE(log().find("Error, residual not set for equation no. 5\n"), std::string::npos) << log();
}

}  // namespace
