// The channel of the physics checks.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

#include "state/globals.h"
#include "tools/channel_project.h"

// 16 m long, 1.5 m wide and 0.25 m deep, in 16 x 3 columns of 8 layers: 64
// depths of run, enough for the flow to develop fully, in few enough cells
// to converge in seconds under the sanitizers. The bed and walls are 1 cm
// rough.
inline ChannelSpec PhysicsChannel(double discharge) {
    ChannelSpec spec;
    spec.columnsAlong = 16;
    spec.columnsAcross = 3;
    spec.gridLinesZ = 10;
    spec.length = 16.0;
    spec.width = 1.5;
    spec.depth = 0.25;
    spec.bedLevel = 10.0;
    spec.version = 3;
    spec.discharge = discharge;
    spec.letters = "UW";
    spec.extraControl = "F 16 0.01\nK 1 3000\nK 3 0.8 0.8 0.8 0.3 0.7 0.7\nK 4 2 2 2 10 3 3\n";
    return spec;
}

// The physics channel written without its cells (version 4), for the runs
// whose grid the engine generates: G 1 of 9 lines in z, as they were tuned
// with.
inline ChannelSpec GeneratedPhysicsChannel(double discharge) {
    ChannelSpec spec = PhysicsChannel(discharge);
    spec.version = 4;
    spec.gridLinesZ = 9;
    return spec;
}

// The channel of examples/channel (README): 40 x 8 columns of 10 layers,
// 20 m by 2 m and 1 m deep over a bed at 10 m, 1 m3/s through a Strickler bed
// of M 50, with the example's relaxation and sweeps; `extra` is appended to
// `control`.
inline ChannelSpec ExampleChannelSpec(const std::string& letters, const std::string& extra) {
    ChannelSpec spec;
    spec.columnsAlong = 40;
    spec.columnsAcross = 8;
    spec.gridLinesZ = 12;
    spec.length = 20.0;
    spec.width = 2.0;
    spec.depth = 1.0;
    spec.bedLevel = 10.0;
    spec.bedSlope = 0.001;
    spec.version = 3;
    spec.discharge = 1.0;
    spec.letters = letters;
    spec.extraControl = "W 1 50 1 11\nF 24 0\nK 3 0.8 0.8 0.8 0.3 0.7 0.7\nK 4 2 2 2 10 3 3\n" + extra;
    return spec;
}

// The example channel cut to 8 x 3 columns of 1 m x 1 m with 6 grid lines in
// z, for sediment runs of a few steps.
inline ChannelSpec SmallExampleChannel(const std::string& letters, const std::string& extra) {
    ChannelSpec spec = ExampleChannelSpec(letters, extra);
    spec.columnsAlong = 8;
    spec.columnsAcross = 3;
    spec.gridLinesZ = 6;
    spec.length = 8.0;
    spec.width = 3.0;
    return spec;
}

// Two sizes in four layers, 0.3 m of sediment over the fixed bed, under
// 3 m3/s on the small example channel: the sand of the upper layer sorts
// within a few steps of 60 s.
inline ChannelSpec LayeredSedimentChannel(const std::string& letters, const std::string& extra) {
    ChannelSpec spec = SmallExampleChannel(
        letters, "G 1 10 5 6 2\nF 329 1 1 0 0 0 1 1 0 0 0 0 0 0 0 0 1\nS 1 0.001 0.1\nS 2 0.0002 0.02\n"
                 "N 0 1 0.5\nN 0 2 0.5\nF 37 3\nF 134 4\nF 106 0.01\nF 41 0.3\nF 33 60 5\n" +
                     extra);
    spec.discharge = 3.0;
    return spec;
}

// The bed cell of the column whose centre lies nearest to (x, y), after a run.
inline int BedCellNear(double x, double y) {
    int best = 0;
    double bestDistance = HUGE_VAL;
    for (int c = 1; c <= NoCells; ++c) {
        if (Ccellb[c] != 0) continue;
        const double d = std::hypot(Cxcenter[c] - x, Cycenter[c] - y);
        if (d < bestDistance) {
            best = c;
            bestDistance = d;
        }
    }
    return best;
}

// The small pool of the sediment and water-quality runs: 4 m long, 2 m wide
// and 1 m deep in 4 x 2 columns of 5 layers (40 cells).
inline ChannelSpec PoolChannel(double discharge, const std::string& letters, const std::string& control) {
    ChannelSpec spec;
    spec.columnsAlong = 4;
    spec.columnsAcross = 2;
    spec.gridLinesZ = 7;
    spec.length = 4.0;
    spec.width = 2.0;
    spec.depth = 1.0;
    spec.version = 3;
    spec.discharge = discharge;
    spec.letters = letters;
    spec.extraControl = control;
    return spec;
}

// The control data sets of the uniform-flow channels: bed (and wall)
// roughness ks, and the relaxation and sweeps that bring them to convergence.
// Mean water level of the wet nodes of node line i.
inline double LineLevel(int i) {
    double sum = 0.0;
    int n = 0;
    for (int j = 1; j <= NoGridLinesY; ++j) {
        if (Gridz[i][j][0] <= 0.0 && Gridz[i > 1 ? i : 2][j][0] <= 0.0) continue;
        sum += Gridz[i][j][NoGridLinesZ];
        ++n;
    }
    return n > 0 ? sum / n : 0.0;
}

inline std::string UniformFlowControl(double ks) {
    char text[400];
    std::snprintf(text, sizeof text,
                  "F 16 %.6g\nF 202 2 %.6g\nF 24 0\nK 1 8000\nK 3 0.8 0.8 0.8 0.3 0.8 0.8\n"
                  "K 4 2 2 2 5 3 3\nK 5 0 0 0 1 0 0\n",
                  ks, ks);
    return text;
}

// Volume-weighted mean pressure of the cells whose centres lie within
// halfColumn of x, after a run.
inline double SectionPressure(double x, double halfColumn) {
    double sum = 0.0, volume = 0.0;
    for (int c = 1; c <= NoCells; ++c) {
        if (std::fabs(Cxcenter[c] - x) > halfColumn) continue;
        sum += Pres[c] * Cvol[c];
        volume += Cvol[c];
    }
    return volume > 0.0 ? sum / volume : 0.0;
}
