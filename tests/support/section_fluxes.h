// The water that crosses each plane between two column lines of a straight
// reach whose column lines run across the flow.
#pragma once

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "state/globals.h"

// Mass flux through each such plane (kg/s), keyed by its x in millimetres:
// each cell adds the flux through its east face, so a plane sums every cell of
// every column on its upstream side, wet or dry; the last column, whose cells
// have no east neighbour, adds none. The faces of one plane lie at the same x
// only to within the rounding of the metric, so faces closer than a
// centimetre along belong to one plane.
inline std::map<long, double> SectionMassFluxes() {
    std::vector<std::pair<double, double>> faces;
    for (int c = 1; c <= NoCells; ++c) {
        if (Ccelle[c] == 0) continue;
        faces.emplace_back(Cxcenter[c] + Cidist[c], Fflux[Csurfe[c]]);
    }
    std::sort(faces.begin(), faces.end());
    std::map<long, double> sections;
    double planeStart = -HUGE_VAL, previous = -HUGE_VAL;
    for (const auto& [x, flux] : faces) {
        if (x - previous > 0.01) planeStart = x;
        sections[std::lround(1000.0 * planeStart)] += flux;
        previous = x;
    }
    return sections;
}
