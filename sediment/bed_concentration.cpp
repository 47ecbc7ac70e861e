// The equilibrium sediment concentration at the bed of every wet water column
// of the active blocks, per size, from the bed shear of the bottom cell and
// the grain sizes of the surface layer; with it the d90, the bed-form height
// and the bed roughness of the column.
#include "sediment/bed_concentration.h"

#include <algorithm>
#include <cmath>

#include "base/letter_record.h"
#include "base/log.h"
#include "sediment/sediment_services.h"
#include "state/cell_lookup.h"
#include "state/globals.h"

namespace {

// Used as the kinematic viscosity in the grain Reynolds number u* d / kViscosity of CriticalShear;
// Dstar's 9.81e12 is 9.81 over the square of this value.
constexpr double kViscosity = 1e-6;
constexpr double kExcess = 1e-6;  // an excess shear up to this moves nothing

// Dimensionless grain size d ((s - 1) g / nu^2)^0.3333; Dstar(1.0) is the factor alone, which the
// cohesive input takes as dstarFactor.
double Dstar(double d) { return d * std::pow((SedRelativeDensity - 1.0) * 9.81e12, 0.3333); }

// The critical shear of size s before the slope factor, hiding and cohesion;
// `shields` gets the Shields number the slope factor scales.
double CriticalShear(const BedColumnState& col, double d, double* shields) {
    // Submerged specific weight (s - 1) rho g, with 9810 = 1000 x 9.81.
    const double weight = (SedRelativeDensity - 1.0) * 9810.0;
    // A positive CriticalShields fixes the Shields number for every size; otherwise it comes from
    // the F 251 curve at the grain Reynolds number.
    if (CriticalShields > 0.0) {
        *shields = CriticalShields;
        // The added 1e-20 keeps tauc above zero, so the stage e / tauc in BedConcentrationOfSize
        // never divides by zero.
        return CriticalShields * weight * d + 1e-20;
    }
    // u* = sqrt(tau / 1000); for example tau = 1 N/m2 gives u* = 0.0316 m/s.
    const double ustar = std::sqrt(0.001 * col.tau);
    *shields = CriticalShieldsCurve(F251Option, ustar * d / kViscosity);
    // For variant 7 the returned critical shear is that of d50, while *shields still holds the
    // curve value for d, which the slope-factor branch of BedConcentrationOfSize reads instead.
    if (SedFormulaVariant == 7) {
        // The cohesive formulas scale the transport stage by hiding themselves.
        const double d50 = col.d50;
        return CriticalShieldsCurve(0, ustar * d50 / kViscosity) * d50 * weight + 1e-20;
    }
    return *shields * weight * d + 1e-20;
}

// Returns 1 for a single size and for any option other than 2 or 4; option 2 with d = 2 d50 and
// exponent 0.5 gives 1.414.
double HidingFactor(const BedColumnState& col, double d) {
    if (NoSizes <= 1) return 1.0;
    if (HidingOption == 2) return std::pow(d / col.d50, HidingExponent);
    if (HidingOption == 4) {
        double num = 0.0;
        double den = 0.0;
        // Option 4 weights each size i by its fraction, with d/(Di + d) on top and Di/(Di + d)
        // below; two equal fractions, d = D1 = 1 and D2 = 2 give 0.4167 / 0.5833 = 0.714 before
        // the exponent.
        for (int i = 1; i <= NoSizes; ++i) {
            num += col.fractions[i] * d / (Diameter[i] + d);
            den += col.fractions[i] * Diameter[i] / (Diameter[i] + d);
        }
        // A layer whose fractions are all zero leaves den at 0 and gets no hiding.
        return den > 0.0 ? std::pow(num / den, HidingExponent) : 1.0;
    }
    return 1.0;
}

// The van Rijn reference concentration carried from level a to the centre of
// the bottom cell along the Rouse profile.
double ProfileToCellCentre(double ca, double tau, double w, double a, double z, double depth) {
    // Rouse number 2.5 w / u*, that is w over 0.4 u*, capped at F110Value1; the 1e-20 keeps the
    // root positive at zero shear.
    const double rouse = std::min(2.5 * w / std::sqrt(0.001 * tau + 1e-20), F110Value1);
    // Each profile ratio is held between F110Value2 and 1, so the carried concentration changes by
    // a bounded factor.
    auto limited = [](double p) { return std::clamp(p, F110Value2, 1.0); };
    // A cell centre above a lowers the concentration; for example depth 10, a 0.1, z 0.5 and Rouse
    // number 1 give 19 x 0.0101 = 0.192 times ca. A centre below a divides by the same kind of
    // ratio, which raises it. Within 1e-5 m of a, ca is kept.
    if (z - a > 1e-5) return ca * limited(std::pow((depth - z) / z * a / (depth - a), rouse));
    if (z - a < -1e-5) return ca / limited(std::pow((depth - a) / a * z / (depth - z), rouse));
    return ca;
}

// Share of the grain shear that exceeds the critical one (F 90 5), from the
// normal distribution of the turbulent shear.
double ExceedanceShare(double tauc, double tau) {
    // x is the distance from tau to tauc in units of 0.45 tau.
    const double x = (tauc / tau - 1.0) / 0.45;
    // t and the polynomial below form the usual approximation of the normal upper tail at |x|. At
    // x = 0 they give q of about 0.5, so a shear equal to the critical one keeps half the
    // concentration.
    const double t = 1.0 / (1.0 + 0.2316419 * std::fabs(x));
    const double q = 0.3989422804 * std::exp(-x * x / 2.0) * t *
                     (0.31938153 + t * (-0.35653782 + t * (1.781477937 + t * (-1.821255978 + 1.3130274429 * t))));
    return 1.0 - q;
}

}  // namespace

double CriticalShieldsCurve(int option, double rstar) {
    if (option == 0) {
        // Option 0 is a cubic in log10 R* between 0.2 and 500, with constant values outside. At R*
        // = 10 the exponent is -1.4657, giving 0.0342.
        if (rstar > 500.0) return 0.0624927;
        if (rstar < 0.2) return 0.6;
        const double x = std::log10(rstar);
        return std::pow(10.0, -0.99863612 - 0.92539586 * x + 0.54283631 * x * x - 0.084544063 * x * x * x);
    }
    // Options 1, 2 and any other value clamp R* to [0.01, 1e5] and use a (1 - 0.699 e^(-0.015 R*))
    // + b / (c + R*). Option 1 at R* = 100 gives 0.0253 + 0.0007 = 0.0261.
    const double r = std::clamp(rstar, 0.01, 100000.0);
    const double e = std::exp(-0.015 * r);
    switch (option) {
        case 1: return 0.03 * (1.0 - 0.699 * e) + 0.075 / (0.5 + r);
        case 2: return 0.075 * (1.0 - 0.699 * e) + 0.028 / (1.2 + r);
        default: return 0.0475 * (1.0 - 0.699 * e) + 0.188 / (1.0 + r);
    }
}

namespace {

// The diameter at cumulative fraction `threshold`, walking from the finest
// size up. A walk that reaches the coarsest size without passing the
// threshold (an empty layer, for one) takes the coarsest diameter.
double PercentileDiameter(const double* f, int n, double threshold) {
    // Each size's fraction is centred on its diameter, so a step from size s+1 to s adds half of
    // both fractions.
    double cum = f[n] / 2.0;
    int s = n;
    while (cum <= threshold && s > 1) {
        --s;
        cum += f[s + 1] / 2.0 + f[s] / 2.0;
    }
    // The finest half-fraction already passes the threshold: take the finest diameter.
    if (s == n) return Diameter[n];
    if (cum <= threshold) return Diameter[1];
    // x is the overshoot as a share of the last step. For example f[1] = 0.4, f[2] = 0.6 and
    // threshold 0.5 reach cum 0.8, so x = 0.6 and the result is 0.4 D1 + 0.6 D2.
    const double x = 2.0 * (cum - threshold) / (f[s] + f[s + 1]);
    return Diameter[s] * (1.0 - x) + Diameter[s + 1] * x;
}

}  // namespace

LayerDiameters ComputeLayerDiameters(const double* f, int n) {
    LayerDiameters d;
    if (n <= 1) {
        d.d90 = d.d50 = d.dm = Diameter[1];
        return d;
    }
    d.d90 = PercentileDiameter(f, n, 0.9);
    d.d50 = PercentileDiameter(f, n, 0.5);
    // dm is the fraction-weighted mean, not normalised, so fractions summing to 0.9 give a dm 10%
    // below the mean diameter.
    for (int s = 1; s <= n; ++s) d.dm += Diameter[s] * f[s];
    return d;
}

double GrainShearFactor(int variant, double depth, double d90, double bedformHeight) {
    if (variant < 1 || variant > 3) return 1.0;
    // Variant 1 lowers the flow by half of d90 plus the bed-form height, variants 2 and 3 by half
    // the bed-form height. Depth 2 m and Delta 0.4 m under variant 2 give a ratio of 2 / 1.8 =
    // 1.111 before F172Value3.
    const double lowered = variant == 1 ? 0.5 * (d90 + bedformHeight) : 0.5 * bedformHeight;
    const double below = depth - lowered;
    double ratio = F172Value2;
    if (below > 0.0) {
        ratio = depth / below;
        if (variant == 3) ratio = std::max(ratio - 0.25, 1.0);
        ratio = std::min(ratio, F172Value2);
    }
    return std::pow(ratio, F172Value3);
}

SizeConcentration BedConcentrationOfSize(const BedColumnState& col, int s) {
    const double sr = SedRelativeDensity;
    const double d = Diameter[s];
    const double w = FallVelocity[s];
    double shields = 0.0;
    // Order matters: hiding scales the critical shear; a slope factor then rebuilds it from the
    // Shields number, dropping the d50 value of variant 7; cohesion is added last.
    double tauc = CriticalShear(col, d, &shields);
    const double hf = HidingFactor(col, d);
    tauc *= hf;
    if (col.slopeFactorApplied) tauc = shields * (sr - 1.0) * 9810.0 * d * col.slopeFactor * hf + 1e-20;
    if (Cohesion[s] > 1e-10) tauc += Cohesion[s];
    // Ckdist is half the bottom cell, so this is its full height.
    const double cellHeight = 2.0 * col.halfCell;

    double c0 = 0.0;
    // Variants 6 and 7 compute c0 before the excess test, and c0 becomes the result even when the
    // grain shear is below critical.
    if (SedFormulaVariant == 6) {
        const double theta = col.tau / (col.slopeFactor * hf * (sr - 1.0) * 1000.0 * 9.81 * d);
        c0 = 0.05 * col.engelundRatio * col.engelundRatio * col.speed * std::sqrt(d / ((sr - 1.0) * 9.81)) *
             std::pow(theta, 1.5) / cellHeight;
    } else if (SedFormulaVariant == 7) {
        CohesiveBedInput in;
        in.option = F60Int1;
        in.tau = col.tau;
        in.tauc = tauc;
        in.d = d;
        in.d50 = col.d50;
        in.dstarFactor = Dstar(1.0);
        in.roughness = col.roughness;
        in.fallVelocity = w;
        in.layerValue = col.layerValue;
        in.fractions = col.fractions;
        in.sizes = NoSizes;
        in.coef = VanRijnCoef;
        in.expT = VanRijnExpT;
        in.expD = VanRijnExpD;
        in.halfCell = col.halfCell;
        in.depth = col.depth;
        c0 = ComputeCohesiveBedConcentration(in);
    }

    // Option 6 scales both excesses by (3 d90 / ks)^0.25, capped at 1; d90 1 mm and ks 0.03 m give
    // 0.562.
    const double r6 = RoughnessOption == 6 ? std::pow(std::min(3.0 * col.d90 / col.roughness, 1.0), 0.25) : 1.0;
    SizeConcentration out;
    const double e1 = (col.tau - tauc) * r6;
    // The bed-form stage uses the total shear and stays 0 up to kExcess.
    if (e1 > kExcess) out.bedformStage = e1 / tauc;
    double e = (col.tauPrime - tauc) * r6;
    // With slope correction A or B on, the transport excess takes bankA times the grain shear and
    // no option-6 factor.
    if (BedSlopeCorrectionA > 0 || BedSlopeCorrectionB > 0) e = col.bankA * col.tauPrime - tauc;

    double c = c0;
    if (e > kExcess) {
        const double t = e / tauc;
        // The reference level below: with F60Int1 1 it is max(3 d90, Delta/2, H/100) capped at
        // H/2, so d90 1 mm, Delta 0.2 m and H 4 m give 0.1 m; otherwise it is half the bottom
        // cell.
        const double dstar = Dstar(d);
        // The reference level stays inside the water column, so that the
        // profile step has a depth above it.
        const double a = F60Int1 == 1
                             ? std::min(std::max({3.0 * col.d90, 0.5 * col.bedformHeight, 0.01 * col.depth}),
                                        0.5 * col.depth)
                             : col.halfCell;
        const double sg = std::sqrt((sr - 1.0) * 9.81);
        // The bed-load formulas give a rate; the bottom cell carries it as
        // rate / (speed x height). Water that does not flow carries none,
        // rather than the concentration cap of F 256.
        const bool flowing = col.speed * cellHeight > 0.0;
        // The bed-load rate coef d^expDiam t^expT sqrt((s-1)g) / Dstar^expD is turned into a cell
        // concentration by dividing by speed times cell height.
        const double cb = !flowing ? 0.0
                                   : VanRijnBedLoadCoef * std::pow(d, VanRijnBedLoadExpDiam) *
                                         std::pow(t, VanRijnBedLoadExpT) * sg /
                                         (std::pow(dstar, VanRijnBedLoadExpD) * cellHeight * col.speed + 1e-20);
        // Reference concentration at a; for example coef 0.015, d 0.2 mm, t 1, Dstar 5, expD 0.3
        // and a 0.1 m give about 1.85e-5.
        double ca = VanRijnCoef * d * std::pow(t, VanRijnExpT) / (std::pow(dstar, VanRijnExpD) * a);
        // Only the suspended part (variants 0 and 2) with F60Int1 1 is carried from a to the cell
        // centre.
        const bool profile = F60Int1 == 1 && (SedFormulaVariant == 0 || SedFormulaVariant == 2);
        if (profile) ca = ProfileToCellCentre(ca, col.tau, w, a, col.halfCell, col.depth);
        switch (SedFormulaVariant) {
            case 0: c = ca; break;
            case 1: c = cb; break;
            case 2: c = ca + cb; break;
            case 3:
                c = !flowing ? 0.0
                             : 0.0053 * std::pow(t, 2.2) * std::sqrt((sr - 1.0) * 9.81 * d * d * d) /
                                   (col.speed * cellHeight);
                break;
            case 4: c = VanRijnBedLoadCoef * t; break;
            case 5:
                c = !flowing ? 0.0
                             : std::pow(e, 1.5) / (2.5 * 9.81 * std::pow((sr - 1.0) / sr, 0.666667) * 1000.0 * sr *
                                                   cellHeight * col.speed);
                break;
            case 6:
            case 7: c = c0; break;
            default: c = 0.0; break;
        }
        // Option 5 weights the concentration by the share of turbulent shear above critical, using
        // the total shear.
        if (RoughnessOption == 5) c *= ExceedanceShare(tauc, col.tau);
    }
    // The bank factors also apply below critical, so bankD can give a concentration where no grain
    // moves.
    if (col.slopeSwitch) c = c * col.bankB + col.bankD;
    // The cap of F256Value comes after every variant and the bank factors.
    out.conc = std::min(c, F256Value);
    return out;
}

double BedformHeight(double depth, double dm, double tm, double sediment) {
    double delta = 0.0;
    // Only a mean stage up to 25 makes bed forms; stage 25 and above give a flat bed. Depth 2 m,
    // dm 1 mm and stage 5 give 0.22 x 0.102 x 0.918 x 20 = 0.41 m before the caps.
    if (tm <= 25.0) delta = 0.11 * depth * std::pow(dm / depth, 0.3) * (1.0 - std::exp(-0.5 * tm)) * (25.0 - tm);
    return std::min({delta, 0.5 * sediment, 3.0 * depth});
}

double RelaxedBedformHeight(double previous, double target, double cellHeight, double speed, double timeStep,
                            double depth, double weightedConc) {
    // A flat target bed under transport is reached at once; without
    // transport the bed forms stay.
    const double r = cellHeight * speed * timeStep / (7.3 * target * 0.5 * depth + 1e-20) * weightedConc;
    return previous + (target - previous) * std::min(r, 1.0);
}

bool BedRoughness(int roughnessOption, int f103, double d90, double bedformHeight, double depth, double sediment,
                  double wallRoughness, double* roughness) {
    // Out-of-range options return false, and the caller keeps the old roughness.
    if (roughnessOption < 2 || roughnessOption > 6 || f103 < 0 || f103 > 3) return false;
    const double grain =
        roughnessOption == 2
            ? 3.0 * d90
            : 3.0 * d90 + 1.1 * bedformHeight * (1.0 - std::exp(-25.0 * bedformHeight / (7.3 * depth)));
    // With more sediment than d90 the alluvial roughness applies. Otherwise the bare bed takes the
    // wall roughness under F103 1, max(wall, 3 sediment) under F103 3, and max(3 sediment,
    // min(d90, wall)) under F103 0 or 2.
    if (sediment > d90) {
        *roughness = grain;
    } else if (f103 == 1) {
        *roughness = wallRoughness;
    } else if (f103 == 3) {
        *roughness = std::max(wallRoughness, 3.0 * sediment);
    } else {
        *roughness = std::max(3.0 * sediment, std::min(d90, wallRoughness));
    }
    return true;
}

double CosAngle2D(double a1, double a2, double b1, double b2) {
    // The 1e-20 makes a zero vector give a cosine of 0 instead of a division by zero.
    return (a1 * b1 + a2 * b2) / (std::sqrt((a1 * a1 + a2 * a2) * (b1 * b1 + b2 * b2)) + 1e-20);
}

double ClampedAcos(double x) { return std::acos(std::clamp(x, -1.0, 1.0)); }
double ClampedAsin(double x) { return std::asin(std::clamp(x, -1.0, 1.0)); }

double SlopeAngle(double nx, double ny, double nz, double wx, double wy) {
    const double p = nx * wy - ny * wx;
    // p is the vertical component of n x w; a flat bed (nx = ny = 0) gives 0, and |p| makes either
    // side of the slope give the same angle.
    return ClampedAsin(std::fabs(p) / (std::sqrt(nz * wy * nz * wy + nz * wx * nz * wx + p * p) + 1e-20));
}

namespace {

// The surface layer whose fractions feed the formulas.
int SurfaceLayer(int b) {
    // With two layers and FlagTSC not 3 the surface is layer 1; otherwise BNoLayers, clamped to
    // the layer count, picks it, or layer 1 (0 without layers).
    if (NoBedLayers == 2 && FlagTSC != 3) return 1;
    return BNoLayers.exists() ? std::clamp(BNoLayers[b], 0, NoBedLayers) : std::min(1, NoBedLayers);
}

// Only logs; the fractions are read unchanged afterwards. Entry 0 of each layer holds its total,
// and an empty layer (total up to 1e-15) is not reported for a wrong sum.
void CheckFractions(int b, int c, int layer) {
    const double tl = BSedDistrib[layer][0][b];
    const double t0 = BSedDistrib[0][0][b];
    double sum = 0.0;
    for (int s = 1; s <= NoSizes; ++s) {
        const double f = BSedDistrib[layer][s][b];
        sum += f;
        if (f > 1.01) {
            LogAppend("Warning 1 in concRijn: One size fraction is above unity\n");
            LogAppend("At iteration %d, bed cell %d, cell %d, size %d, 2d index (%d,%d), Top=%d\n", Iter, b, c, s,
                      Bkooi[b], Bkooj[b], layer);
            LogAppend("BSedDistrib[%d,%d] = %lf %lf %lf %lf\n", s, b, f, tl, BSedDistrib[0][s][b], t0);
        }
    }
    if ((sum < 0.99 || sum > 1.01) && tl > 1e-15) {
        LogAppend("Warning 2 in concRijn. Fractions do not sum up to unity but to %lf\n", sum);
        LogAppend("At iteration %d, bed cell %d, cell no %d, 2d cell no (%d,%d)\n", Iter, b, c, Bkooi[b], Bkooj[b]);
        for (int s = 1; s <= NoSizes; ++s) {
            LogAppend("BSedDistrib[%d], size[%d] = %lf %lf %lf %lf\n", b, s, BSedDistrib[layer][s][b], tl,
                      BSedDistrib[0][s][b], t0);
        }
    }
}

bool DryNode(int i, int j) {
    // Without Gridz, or outside it, a node counts as wet.
    if (!Gridz.exists() || i < 0 || j < 0 || static_cast<size_t>(i) >= Gridz.extent1() ||
        static_cast<size_t>(j) >= Gridz.extent2()) {
        return false;
    }
    return static_cast<int>(Gridz[i][j][0]) == 0;
}

int DryNeighbours(const BlockRecord& r, int i, int j) {
    int nd = 0;
    // Neighbours across the block edge are not counted, so nd runs from 0 to 4.
    if (i != r.iFirst && DryNode(i - 1, j)) ++nd;
    if (i != r.iLast && DryNode(i + 1, j)) ++nd;
    if (j != r.jFirst && DryNode(i, j - 1)) ++nd;
    if (j != r.jLast && DryNode(i, j + 1)) ++nd;
    return nd;
}

double BedShear(int b, int c) {
    double tau = 300.0 * Ck[c];
    // F279 1 also takes the shear of the cell above. F279 2 takes the largest of the four
    // horizontal neighbours when the bed surface covers less than 95% of the column area. Index 0
    // stands for no neighbour.
    if (F279Option == 1 && Ccellt[c] > 0) tau = std::max(tau, 300.0 * Ck[Ccellt[c]]);
    if (F279Option == 2 && Fareaz[Csurfb[c]] < 0.95 * Barea[b]) {
        for (int k : {Ccellw[c], Ccelle[c], Ccelln[c], Ccells[c]}) {
            if (k > 0) tau = std::max(tau, 300.0 * Ck[k]);
        }
    }
    return tau;
}

bool SlopeSwitchOn() {
    return BedSlopeCorrectionA > 0 || BedSlopeCorrectionB > 0 || BedSlopeCorrectionC > 0 || BedSlopeCorrectionD > 0;
}

void ComputeColumn(const BlockRecord& r, int b) {
    const int c = Bcellt[b];
    const int layer = SurfaceLayer(b);
    const int n = NoSizes;
    // Per column: check and copy the fractions, build the state, compute every size, then the
    // bed-form height and roughness from the results.
    CheckFractions(b, c, layer);
    const int nd = DryNeighbours(r, Bkooi[b], Bkooj[b]);

    // col.fractions points into this local array, so col must not outlive this call.
    double fractions[kMaxSizes + 1] = {};
    for (int s = 1; s <= n; ++s) fractions[s] = BSedDistrib[layer][s][b];
    const LayerDiameters dia = ComputeLayerDiameters(fractions, n);
    Bd90[b] = dia.d90;

    BedColumnState col;
    double speedDepth = 0.0;
    ColumnDepth(c, &col.depth, &speedDepth);
    col.halfCell = Ckdist[c];
    col.speed = CellSpeed(c);
    col.d90 = dia.d90;
    col.d50 = dia.d50;
    col.dm = dia.dm;
    col.fractions = fractions;
    col.roughness = Croughness[c];
    // This is the previous step's height, read before it is overwritten below, so every size sees
    // the same value.
    col.bedformHeight = BbedformHeight[b];
    col.tau = BedShear(b, c);
    col.tauPrime = col.tau * GrainShearFactor(F172Int1, col.depth, dia.d90, col.bedformHeight);
    // Options 4 and 5 reduce the grain shear here; option 6 reduces the excess inside
    // BedConcentrationOfSize instead.
    if (RoughnessOption == 4 || RoughnessOption == 5) {
        col.tauPrime *= std::pow(std::min(3.0 * dia.d90 / col.roughness, 1.0), 0.25);
    }
    col.slopeSwitch = SlopeSwitchOn();
    if (col.slopeSwitch) BankSlopeFactors(c, nd, col.depth, &col.bankA, &col.bankB, &col.bankD);
    if (SedFormulaVariant == 7) col.layerValue = BlayerValue.exists() ? BlayerValue[layer][b] : BedSolidFraction;
    if (SedFormulaVariant == 6) {
        // Still water has no ratio of speeds: take the uniform column's.
        const double ratio = col.speed > 0.0 ? speedDepth / col.depth / col.speed : 1.0;
        // A zero depth makes the ratio non-finite, which falls back to 1.
        col.engelundRatio = std::isfinite(ratio) ? std::clamp(ratio, 1.0, 10.0) : 1.0;
    }
    col.slopeFactor = CriticalShearSlopeFactor(b, c, nd, &col.slopeFactorApplied);

    double stageSum = 0.0;
    double weighted = 0.0;
    for (int s = 1; s <= n; ++s) {
        const SizeConcentration sc = BedConcentrationOfSize(col, s);
        BpotentialConc[s][b] = sc.conc;
        stageSum += sc.bedformStage;
        weighted += sc.conc * fractions[s];
    }

    // Sediment is the total of the surface layer plus layer 0, the amount that caps the bed forms
    // and picks the roughness case.
    const double sediment = BSedDistrib[layer][0][b] + BSedDistrib[0][0][b];
    // The stage is averaged over sizes without fraction weights.
    double delta = BedformHeight(col.depth, dia.dm, stageSum / n, sediment);
    if (F103Flag == 2) {
        delta = RelaxedBedformHeight(col.bedformHeight, delta, 2.0 * col.halfCell, col.speed, TimeStep, col.depth,
                                     weighted);
    }
    BbedformHeight[b] = delta;
    double ks = 0.0;
    if (BedRoughness(RoughnessOption, F103Flag, dia.d90, delta, col.depth, sediment, WallRoughness, &ks)) {
        Broughness[b] = ks;
    }
}

}  // namespace

double CellSpeed(int c) { return std::sqrt(Cu[c] * Cu[c] + Cv[c] * Cv[c]); }

void ColumnDepth(int c, double* depth, double* speedDepth) {
    *depth = 0.0;
    *speedDepth = 0.0;
    // Walks upwards through Ccellt until index 0; the counter stops after NoCells + 1 cells if the
    // links form a loop.
    for (int k = c, n = 0; k > 0 && n <= NoCells; k = Ccellt[k], ++n) {
        *depth += 2.0 * Ckdist[k];
        *speedDepth += 2.0 * Ckdist[k] * CellSpeed(k);
    }
}

void AdjustInflowBedCells() {
    // Copies k into bottom cells at inflow surfaces, so BedShear in the column loop, which runs
    // after this, sees the shear from inside the flow.
    if (!DischargeGroups) return;
    const bool twice = InflowBedCellOption == 2 || InflowBedCellOption == 12;
    for (int g = kFirstGroup; g <= kLastGroup; ++g) {
        const DischargeGroupRecord& group = DischargeGroups[g];
        if (group.groupType != 1 || group.noSurfaces <= 0) continue;
        for (int n = 0; n < GroupListLength(group); ++n) {
            const int sf = group.surfaceList[n];
            const int c = GroupSurfaceCell(sf);
            if (c == 0 || Ccellb[c] != 0) continue;
            // The side type of the surface picks the neighbour away from it: 1 north, 2 west, 3
            // south, 4 east; other types are skipped.
            const int side = c == Fcell1[sf] ? Ftype1[sf] : Ftype2[sf];
            const Array1<int>* across = nullptr;
            switch (side) {
                case 1: across = &Ccelln; break;
                case 2: across = &Ccellw; break;
                case 3: across = &Ccells; break;
                case 4: across = &Ccelle; break;
                default: break;
            }
            if (across == nullptr) continue;
            int from = (*across)[c];
            if (!IsGridCell(from)) continue;
            // Options 2 and 12 step one cell further when that cell is in the grid.
            if (twice && IsGridCell((*across)[from])) from = (*across)[from];
            Ck[c] = Ck[from];
        }
    }
}

void concRijn() {
    if (NoSizes < 1) {
        LogAppend("No bed concentration: the G 1 data set gives no sediment size\n");
        NoteTaskShort("the G 1 data set gives no sediment size, so no bed concentration is computed");
        return;
    }
    // Letter S refuses a size without its S data set before it gets here;
    // letter I would divide by its diameter of 0 and give every column `nan`.
    for (int s = 1; s <= NoSizes; ++s) {
        if (Diameter[s] > 0.0) continue;
        NoteTaskShort("size %d of the %d sediment sizes of the G 1 data set has no S data set (its grain diameter and "
                      "fall velocity), so no bed concentration is computed",
                      s, NoSizes);
        return;
    }
    if (NoCells < 1 || NoBedCells < 1 || !Bcellt.exists() || !BSedDistrib.exists() || !BpotentialConc.exists()) {
        NoteTaskShort("the bed concentration has no bed cells or grain-size distribution to work on (no grid, letter "
                      "U, before it)");
        return;
    }
    if (InflowBedCellOption > 0) AdjustInflowBedCells();
    // Blocks beyond kMaxBlocks are ignored; only blocks with field11 equal to 1 are computed, and
    // only columns with a bottom cell.
    for (int k = 1; k <= std::min(NoBlocks, kMaxBlocks); ++k) {
        const BlockRecord& r = BlockTable[k];
        if (r.field11 != 1) continue;
        for (int b = std::max(r.firstColumn, 1); b <= r.lastColumn; ++b) {
            if (Bcellt[b] > 0) ComputeColumn(r, b);
        }
    }
}
