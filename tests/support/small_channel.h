// A small channel whose grid the engine generates (version 4), as the
// depth-averaged and grid-level drivers need it: 8 x 3 columns of 5 layers,
// 0.25 m deep, 0.075 m3/s; far from converged after a few iterations and
// near convergence after a few hundred.
#pragma once

#include <string>

#include "tools/channel_project.h"

inline constexpr double kSmallChannelDischarge = 0.075;  // m3/s

inline ChannelSpec SmallChannel(const std::string& control) {
    ChannelSpec spec;
    spec.columnsAlong = 8;
    spec.columnsAcross = 3;
    spec.gridLinesZ = 7;
    spec.length = 8.0;
    spec.width = 1.5;
    spec.depth = 0.25;
    spec.bedLevel = 10.0;
    spec.version = 4;
    spec.discharge = kSmallChannelDischarge;
    spec.letters = "UW";
    spec.extraControl = "F 16 0.01\nK 3 0.8 0.8 0.8 0.3 0.7 0.7\n" + control;
    return spec;
}

// 8 x 3 columns of 3 cells whose cells the engine builds (version 4), 1.5 m
// wide and 0.5 m deep, carrying 0.2 m3/s: converges in a few seconds under
// the sanitizers.
inline ChannelSpec ConvergingChannel(const std::string& letters, const std::string& extraControl, int version = 4) {
    ChannelSpec spec;
    spec.columnsAlong = 8;
    spec.columnsAcross = 3;
    spec.gridLinesZ = 5;
    spec.length = 8.0;
    spec.width = 1.5;
    spec.depth = 0.5;
    spec.version = version;
    spec.discharge = 0.2;
    spec.letters = letters;
    spec.extraControl = "K 1 3000\nK 3 0.8 0.8 0.8 0.3 0.7 0.7\nK 4 2 2 2 10 3 3\n" + extraControl;
    return spec;
}
