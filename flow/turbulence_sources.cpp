// Production and dissipation of the k and epsilon (or omega) equations.
#include <atomic>
#include <cmath>
#include <vector>

#include "flow/flow_services.h"
#include "flow/turbulence_common.h"
#include "state/flow_data.h"
#include "state/globals.h"
#include "state/grid_data.h"

namespace {

struct Vec3 {
    double x, y, z;
};

// Half the sum of the area vectors of two opposite faces of a cell.
inline Vec3 MeanArea(int s1, int s2) {
    return {0.5 * (Fareax[s1] + Fareax[s2]), 0.5 * (Fareay[s1] + Fareay[s2]), 0.5 * (Fareaz[s1] + Fareaz[s2])};
}

// Differences of U, V and W between the two faces of one direction of cell
// p; a missing neighbour gives its face the cell's own value.
struct FaceDifference {
    double u, v, w;
};

FaceDifference Across(int p, int plus, int minus, const double* half) {
    const int hi = plus > 0 ? plus : p;
    const int lo = minus > 0 ? minus : p;
    const double ae = half[p] / (half[p] + half[hi]);
    const double aw = half[p] / (half[p] + half[lo]);
    auto diff = [&](const Array1<double>& f) { return ae * f[hi] - aw * f[lo] + (aw - ae) * f[p]; };
    return {diff(Cu), diff(Cv), diff(Cw)};
}

// The strain of the k equation's call, for the epsilon equation of the same
// pass: the velocities do not change between the two, and the strain is the
// costly part of the production (gathers from six neighbours and six faces,
// six divisions).
struct SharedStrain {
    std::vector<double> strain;
    bool on = false;
    std::atomic<bool> kept{false};
} g_shared;

double Production(double strain, int p) { return strain * Ceddyvisc[p] / Cvol[p]; }

void ProduceAndKeep(int first, int last, int variant, double* src) {
    double* const kept = g_shared.strain.data();
    for (int p = first; p <= last; ++p) {
        if (IsWallCell(p)) {
            src[p] = 0.0;
            continue;
        }
        const double strain = CellStrain(p, variant);
        kept[p] = strain;
        src[p] = Production(strain, p);
    }
    g_shared.kept.store(true, std::memory_order_relaxed);
}

}  // namespace

// The squared strain rate (variant 0), or its reduced form (variant 1), of
// cell p: the production of k without the viscosity and the volume.
double CellStrain(int p, int variant) {
    const FaceDifference di = Across(p, Ccelle[p], Ccellw[p], Cidist.data());
    const FaceDifference dj = Across(p, Ccelln[p], Ccells[p], Cjdist.data());
    const FaceDifference dk = Across(p, Ccellt[p], Ccellb[p], Ckdist.data());
    const Vec3 ai = MeanArea(Csurfe[p], Csurfw[p]);
    const Vec3 aj = MeanArea(Csurfs[p], Csurfn[p]);
    const Vec3 ak = MeanArea(Csurft[p], Csurfb[p]);
    const double gux = di.u * ai.x + dj.u * aj.x + dk.u * ak.x;
    const double guy = di.u * ai.y + dj.u * aj.y + dk.u * ak.y;
    const double gvx = di.v * ai.x + dj.v * aj.x + dk.v * ak.x;
    const double gvy = di.v * ai.y + dj.v * aj.y + dk.v * ak.y;
    const double gwx = di.w * ai.x + dj.w * aj.x + dk.w * ak.x;
    const double gwy = di.w * ai.y + dj.w * aj.y + dk.w * ak.y;
    const double guz = dk.u * ak.z, gvz = dk.v * ak.z, gwz = dk.w * ak.z;
    const double qn = gux * gux + gvy * gvy + gwz * gwz;
    const double qs = (guy + gvx) * (guy + gvx) + (guz + gwx) * (guz + gwx) + (gvz + gwy) * (gvz + gwy);
    return variant == 0 ? 2.0 * qn + qs : std::sqrt(std::fabs((2.0 * qn - qs) * (2.0 * qn + qs)));
}

void AddTurbulenceSources(int first, int last) {
    const int model = TurbulenceModel;
    if (model >= 2 && model <= 7) return;
    double* const ap = Cap.data();
    double* const src = Csource.data();

    const int variant = TurbulenceProductionVariant;
    if (variant == 0 || variant == 1) {
        const bool fits = g_shared.on && static_cast<size_t>(last) < g_shared.strain.size();
        if (fits && Equation == 5) {
            ProduceAndKeep(first, last, variant, src);
        } else if (fits && Equation == 6 && g_shared.kept.load(std::memory_order_relaxed)) {
            const double* const kept = g_shared.strain.data();
            for (int p = first; p <= last; ++p) src[p] = IsWallCell(p) ? 0.0 : Production(kept[p], p);
        } else {
            for (int p = first; p <= last; ++p) src[p] = IsWallCell(p) ? 0.0 : Production(CellStrain(p, variant), p);
        }
    } else {
        // Production switched off is none: the array still holds the source
        // of the equation solved before, which as a production drove k
        // anywhere (the channel diverged in its seventh iteration).
        for (int p = first; p <= last; ++p) src[p] = 0.0;
    }

    if (Equation == 5) {
        for (int p = first; p <= last; ++p) {
            const TurbulenceCellTerms t = KTerms(model, Ck[p], Cepsilon[p], Cvol[p], src[p]);
            ap[p] = t.sink;
            src[p] = t.source;
        }
    } else if (Equation == 6) {
        const EpsilonLaw law;
        for (int p = first; p <= last; ++p) {
            const TurbulenceCellTerms t = law(Ck[p], Cepsilon[p], Cvol[p], Ceddyvisc[p], src[p]);
            ap[p] = t.sink;
            src[p] = t.source;
        }
    }
}

void ShareStrainOfPass(bool on) {
    g_shared.kept.store(false, std::memory_order_relaxed);
    g_shared.on = on;
    if (on && g_shared.strain.size() < static_cast<size_t>(NoCells) + 1) {
        g_shared.strain.resize(static_cast<size_t>(NoCells) + 1);
    }
}
