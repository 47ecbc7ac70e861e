// The flow terms of wedge cells at the waterline (vertical edges of zero
// height, side faces of little or no area) and of columns of one shallow
// cell, on rows of one-cell columns whose depths are given node line by node
// line.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/flow/flow_case.h"

namespace {

class ThinFaces : public FlowCase {
protected:
    // A row of one-cell columns, 1 m square in plan, along i; node line i
    // (both of its nodes) stands `depth[i]` deep. A depth of 0 gives the
    // cells beside that line two vertical edges of zero height and makes the
    // face between them (or the wall face) one of zero area.
    BoxGrid Row(const std::vector<double>& depth, int nk = 1) {
        const int ni = static_cast<int>(depth.size()) - 1;
        return Box(ni, 1, nk, {1.0, 1.0, 1.0}, [depth, nk](const BoxGrid& g) {
            for (int i = 0; i < static_cast<int>(depth.size()); ++i) {
                for (int j = 0; j <= 1; ++j) {
                    const double bed = Pz1[BoxPoint(g, i, j, 0)];
                    for (int k = 1; k <= nk; ++k) Pz1[BoxPoint(g, i, j, k)] = bed + depth[i] * k / nk;
                }
            }
        });
    }

    // A checkerboard pressure along the row (the same in every cell of a
    // column), a flow with all three components and the same 1/a_P
    // everywhere.
    static void Fields() {
        for (int c = 1; c <= NoCells; ++c) {
            Pres[c] = static_cast<int>(Cxcenter[c]) % 2 ? 1000.0 : -1000.0;
            CinvAp[c] = 1e-3;
            Cu[c] = 1.0;
            Cv[c] = 0.5;
            Cw[c] = 0.1;
        }
    }
};

double FluxWith(int option, int s) {
    FluxInterpolationOption = option;
    ComputeSurfaceFluxes(FirstSurface, LastSurface);
    return Fflux[s];
}

// F 113 = 2 shuts a side face lower than F 86's depth; a face of the same
// row that is high enough carries what the standard variant gives it.
TEST_F(ThinFaces, FluxVariantTwoShutsALowSideFace) {
    struct Case {
        double faceHeight, minDepth;
        bool shut;
    };
    const Case cases[] = {{0.0005, 0.001, true}, {0.0005, 0.0004, false}, {0.0, 0.001, true}, {0.002, 0.001, false}};
    for (const Case& k : cases) {
        const BoxGrid g = Row({0.5, 0.5, k.faceHeight, 0.5, 0.5});
        Fields();
        MinWaterDepth = k.minDepth;
        const int low = East(g.cell(1, 0, 0)), high = East(g.cell(2, 0, 0));
        const double standardLow = FluxWith(1, low), standardHigh = FluxWith(1, high);
        EXPECT_EQ(FluxWith(2, low), k.shut ? 0.0 : standardLow) << "face " << k.faceHeight << " m";
        EXPECT_EQ(Fflux[high], standardHigh) << "face " << k.faceHeight << " m";
        EXPECT_NE(standardHigh, 0.0);
        if (k.faceHeight > 0.0) {
            EXPECT_NE(standardLow, 0.0);
        }
    }
}

// A side face of zero area between two wedge cells passes nothing in any
// variant of the flux interpolation, whatever the velocities and pressures.
TEST_F(ThinFaces, AFaceOfZeroAreaCarriesNoFlux) {
    const BoxGrid g = Row({0.5, 0.5, 0.0, 0.5, 0.5});
    Fields();
    const int s = East(g.cell(1, 0, 0));
    ASSERT_EQ(Farea[s], 0.0);
    for (int option = 0; option <= 8; ++option) {
        Fflux[s] = 99.0;
        EXPECT_EQ(FluxWith(option, s), 0.0) << "F 113 " << option;
    }
    // Nor does the SIMPLE correction open it.
    for (int c = 1; c <= NoCells; ++c) Cf[c] = c % 2 ? 1.0 : -1.0;
    for (const int variant : {0, 1, 3, 6}) {
        SimpleVariant = variant;
        Fflux[s] = 0.0;
        ApplySimpleCorrections(1, s, s, 1, 0);
        EXPECT_EQ(Fflux[s], 0.0) << "F 157 " << variant;
    }
}

// F 113 = 5 drops the pressure term between two columns of one cell when
// either is shallower (in half height) than F 94's dry depth; a column of
// two cells keeps it.
TEST_F(ThinFaces, FluxVariantFiveDropsThePressureTermOfShallowSingleCells) {
    struct Case {
        int nk;
        double depth, dryDepth;
        bool dropped;
    };
    // Half heights: 0.002 m for depth 0.004 with one cell, 0.001 with two.
    const Case cases[] = {{1, 0.004, 0.01, true}, {1, 0.004, 0.001, false}, {1, 0.004, -0.001, false},
                          {2, 0.004, 0.01, false}};
    for (const Case& k : cases) {
        const BoxGrid g = Row({k.depth, k.depth, k.depth, k.depth, k.depth}, k.nk);
        Fields();
        DryDepth = k.dryDepth;
        const int s = East(g.cell(1, 0, 0));
        const double q = 1000.0 * (Fareax[s] * 1.0 + Fareay[s] * 0.5 + Fareaz[s] * 0.1);
        const double flux = FluxWith(5, s);
        if (k.dropped) {
            EXPECT_DOUBLE_EQ(flux, q) << k.nk << " cells, F 94 " << k.dryDepth;
        } else {
            EXPECT_GT(std::fabs(flux - q), 1e-6 * std::fabs(q)) << k.nk << " cells, F 94 " << k.dryDepth;
        }
    }
}

// Csource of every cell after the pressure force of U with F 114 `option`.
std::vector<double> PressureForceOfU(int option) {
    for (int c = 0; c <= NoCells; ++c) Csource[c] = 0.0;
    PressureGradientOption = option;
    Equation = 1;
    AddPressureGradientForce(1, NoCells);
    return std::vector<double>(Csource.data(), Csource.data() + NoCells + 1);
}

// The closed-face test of F 114 = 9 to 20 on a real wedge: the cell whose
// west face is lower than both limits takes the difference towards the
// east, its western neighbour (whose east face it is) the one towards the
// west. With F 86 small enough the face counts as open.
TEST_F(ThinFaces, PressureForceTurnsAwayFromALowFace) {
    for (const double minDepth : {0.01, 0.001}) {
        const BoxGrid g = Row({0.5, 0.5, 0.0005, 0.5, 0.5});
        for (int c = 1; c <= NoCells; ++c) Pres[c] = 100.0 * Cxcenter[c] * Cxcenter[c];
        MinWaterDepth = minDepth;
        const bool closed = 0.0005 < 0.1 * minDepth;
        const int w = g.cell(0, 0, 0), a = g.cell(1, 0, 0), b = g.cell(2, 0, 0), e = g.cell(3, 0, 0);
        auto half = [](int c) { return 0.5 * (Fareax[Csurfe[c]] + Fareax[Csurfw[c]]); };
        const double central = 0.5 * (Pres[b] - Pres[w]), centralB = 0.5 * (Pres[e] - Pres[a]);
        for (const int option : {9, 20}) {
            const std::vector<double> f = PressureForceOfU(option);
            EXPECT_NEAR(f[a], -half(a) * (closed ? Pres[a] - Pres[w] : central), 1e-9)
                << "F 114 " << option << ", F 86 " << minDepth;
            EXPECT_NEAR(f[b], -half(b) * (closed ? Pres[e] - Pres[b] : centralB), 1e-9)
                << "F 114 " << option << ", F 86 " << minDepth;
        }
    }
}

// The velocity correction of F 157 = 10 takes the same closed-face rule.
TEST_F(ThinFaces, VelocityCorrectionTurnsAwayFromALowFace) {
    const BoxGrid g = Row({0.5, 0.5, 0.0005, 0.5, 0.5});
    for (int c = 1; c <= NoCells; ++c) {
        Cf[c] = Cxcenter[c] * Cxcenter[c];
        CinvAp[c] = 1e-3;
        Cu[c] = 0.0;
    }
    MinWaterDepth = 0.01;
    SimpleVariant = 10;
    CorrectCellVelocities(1, NoCells);
    const int w = g.cell(0, 0, 0), a = g.cell(1, 0, 0), b = g.cell(2, 0, 0), e = g.cell(3, 0, 0);
    auto du = [](int c, double dpi) { return -CinvAp[c] * Careax[c] * Careax[c] * Cdxdi[c] * dpi / Cvol[c]; };
    EXPECT_NEAR(Cu[a], du(a, Cf[a] - Cf[w]), 1e-15);
    EXPECT_NEAR(Cu[b], du(b, Cf[e] - Cf[b]), 1e-15);
}

// The near-bed treatment (F 92 = 1) of a cell without wall faces: a cell
// lower than F 86's depth is cleared, and when its whole column is that
// shallow it carries the bed law at its height above the bed; a cell at
// least that high keeps what it had.
TEST_F(ThinFaces, NearBedTreatmentOfShallowWedges) {
    struct Case {
        int nk;
        double depth, minDepth;
        enum { kKept, kCleared, kBedLaw } expect;
    };
    // The wedge's half height is a quarter of the depth of its deep side.
    const Case cases[] = {{1, 0.04, 0.05, Case::kBedLaw},
                          {1, 0.04, 0.008, Case::kKept},
                          {2, 0.04, 0.008, Case::kCleared},
                          {2, 0.04, 0.011, Case::kBedLaw}};
    for (const Case& k : cases) {
        const BoxGrid g = Row({0.0, k.depth, k.depth}, k.nk);
        const int c = g.cell(0, 0, 0);
        for (int s = 1; s <= NoSurfaces; ++s) Fflagflow[s] = Fcell1[s] > 0 && Fcell2[s] > 0 ? 1 : 0;
        for (int x = 1; x <= NoCells; ++x) {
            Ck[x] = 0.01;
            Cu[x] = 0.5;
            Croughness[x] = 0.01;
        }
        ASSERT_NEAR(Ckdist[c], 0.25 * k.depth / k.nk, 1e-15);
        NearBedOption = 1;
        MinWaterDepth = k.minDepth;
        Equation = 1;
        Cap[c] = Csource[c] = 7.0;
        ApplyWallLaws(1, NoCells);
        const double y = Ckdist[c];
        const double bedLaw =
            31.62 * std::sqrt(300.0 * 0.01) * 0.4 * Farea[Csurfb[c]] / std::max(std::log(30.0 * y / 0.01), 0.4);
        const double expected = k.expect == Case::kKept ? 7.0 : k.expect == Case::kCleared ? 0.0 : bedLaw;
        EXPECT_NEAR(Cap[c], expected, 1e-12) << k.nk << " cells, F 86 " << k.minDepth;
        EXPECT_TRUE(std::isfinite(Csource[c]));
        // Every equation gives finite terms on the wedge.
        for (const int equation : {5, 6}) {
            Equation = equation;
            Cap[c] = Csource[c] = 0.0;
            ApplyWallLaws(1, NoCells);
            EXPECT_TRUE(std::isfinite(Cap[c]) && std::isfinite(Csource[c])) << "equation " << equation;
        }
    }
}

// Flux change of interior surface s at full strength.
double FullFluxCorrection(int s) {
    const int c1 = Fcell1[s], c2 = Fcell2[s];
    const double invAp = (Fdist1[s] * CinvAp[c2] + Fdist2[s] * CinvAp[c1]) / (Fdist1[s] + Fdist2[s]);
    return 1000.0 * Farea[s] * Farea[s] * invAp * (Cf[c1] - Cf[c2]);
}

// F 157 = 6 damps the flux correction between shallow columns by the square
// of their mean depth over F 86's depth, and the velocity correction of a
// cell by the square of its column's depth over that depth.
TEST_F(ThinFaces, DepthWeightedCorrectionsOfShallowColumns) {
    struct Case {
        double left, right;  // depths of the two columns beside the face
        double fluxShare, velocityShareLeft;
    };
    const double m = 0.001;
    const Case cases[] = {{0.5 * m, 0.5 * m, 0.25, 0.25},
                          {0.25 * m, 0.75 * m, 0.25, 0.140625},
                          {m, m, 1.0, 1.0},
                          {2.0 * m, 0.5 * m, 1.0, 1.0}};
    for (const Case& k : cases) {
        const BoxGrid g = Box(2, 1, 1, {1.0, 1.0, 1.0}, [k](const BoxGrid& b) {
            for (int j = 0; j <= 1; ++j) {
                Pz1[BoxPoint(b, 0, j, 1)] = Pz1[BoxPoint(b, 0, j, 0)] + k.left;
                Pz1[BoxPoint(b, 1, j, 1)] = Pz1[BoxPoint(b, 1, j, 0)] + 0.5 * (k.left + k.right);
                Pz1[BoxPoint(b, 2, j, 1)] = Pz1[BoxPoint(b, 2, j, 0)] + k.right;
            }
        });
        const int a = g.cell(0, 0, 0), b = g.cell(1, 0, 0), s = East(a);
        for (int c = 1; c <= NoCells; ++c) CinvAp[c] = 1e-3;
        Cf[a] = 2.0;
        Cf[b] = -1.0;
        MinWaterDepth = m;
        SimpleVariant = 6;
        const std::string what = "depths " + std::to_string(k.left) + ", " + std::to_string(k.right);
        Fflux[s] = 0.0;
        ApplySimpleCorrections(1, s, s, 1, 0);
        EXPECT_NEAR(Fflux[s], k.fluxShare * FullFluxCorrection(s), 1e-12 * std::fabs(FullFluxCorrection(s))) << what;

        Cu[a] = 0.0;
        CorrectCellVelocities(a, a);
        const double basic = -CinvAp[a] * Careax[a] * Careax[a] * Cdxdi[a] * (Cf[b] - Cf[a]) / Cvol[a];
        EXPECT_NEAR(Cu[a], k.velocityShareLeft * basic, 1e-12 * std::fabs(basic)) << what;
    }
}

// The velocity corrections that leave shallow or dry margin cells alone or
// halve their one-sided difference: F 157 = 1 (a shallow single cell with a
// side open to no neighbour), 7 (a single cell below half F 94's depth with
// a side face of zero area) and 8 (the face on the side of the missing
// neighbour has no area).
TEST_F(ThinFaces, VelocityCorrectionOfWedgesAtTheWaterline) {
    struct Case {
        const char* name;
        int variant;
        double minDepth, dryDepth;
        double share;  // of the basic correction of the wedge
    };
    // The wedge's half height is 0.002 / 4 = 0.0005 m.
    const Case cases[] = {
        {"F 157 1, shallow single cell", 1, 0.002, -0.001, 0.0},
        {"F 157 1, deep enough", 1, 0.0009, -0.001, 1.0},
        {"F 157 7, below half the dry depth", 7, 0.001, 0.002, 0.0},
        {"F 157 7, above half the dry depth", 7, 0.001, 0.0009, 1.0},
        {"F 157 8, no area on the missing side", 8, 0.001, -0.001, 0.5},
    };
    for (const Case& k : cases) {
        const BoxGrid g = Row({0.0, 0.002, 0.002});
        const int c = g.cell(0, 0, 0), e = g.cell(1, 0, 0);
        ASSERT_EQ(Farea[Csurfw[c]], 0.0);
        for (int x = 1; x <= NoCells; ++x) {
            CinvAp[x] = 1e-3;
            Cf[x] = -Cxcenter[x];
        }
        const double basic = -CinvAp[c] * Careax[c] * Careax[c] * Cdxdi[c] * (Cf[e] - Cf[c]) / Cvol[c];
        ASSERT_NE(basic, 0.0);
        MinWaterDepth = k.minDepth;
        DryDepth = k.dryDepth;
        SimpleVariant = k.variant;
        Cu[c] = 0.0;
        CorrectCellVelocities(c, c);
        EXPECT_NEAR(Cu[c], k.share * basic, 1e-12 * std::fabs(basic)) << k.name;
    }
}

}  // namespace
