// The run state a `timei` is read in, and what the reader stored, as text:
// two readings that give the same text took the same values.
#pragma once

#include <cstdio>
#include <string>

#include "state/allocation.h"
#include "state/globals.h"

// An unsteady run with the series' arrays; the grid capacities are small,
// only the series matter.
inline void PrepareTimeiRun() {
    ResetGlobals();
    TimeStep = 1.0;
    MaxCeller = MaxFlater = MaxPoints = 100;
    NoGridLinesX = NoGridLinesY = 5;
    if (!TimeiTime.exists()) (void)AllocateUnstructuredArrays();
}

inline std::string TimeiNumber(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

inline std::string TimeiDigest() {
    using std::to_string;
    const auto n = TimeiNumber;
    std::string text = "rows " + to_string(NoTimeiSteps) + " flags step " + to_string(TimeiTimeStepFlag) + " level " +
                       to_string(TimeiLevelFlag) + " level2 " + to_string(TimeiLevel2Flag) + " inflow " +
                       to_string(TimeiInflowFlag) + "\n";
    for (int t = 0; t < NoTimeiSteps; ++t) {
        text += n(TimeiTime[t]) + ":";
        for (int g = 0; g <= 9; ++g) (text += ' ') += n(TimeiDischarge[t][g]);
        text += " | " + n(TimeiLevel2[t]) + " " + n(TimeiLevel[t]);
        text += " | " + n(TimeiSediment[t]) + " " + n(TimeiKinetics[t]) + " " + n(TimeiComponentIn[t]) + " |";
        for (int w = 0; w < 3; ++w) (text += ' ') += n(TimeiWind[t][w]);
        text += " |";
        for (size_t k = 0; k < TimeiConc.extent2(); ++k) {
            if (TimeiConc[t][k] != 0.0) text += " c" + to_string(k) + "=" + n(TimeiConc[t][k]);
        }
        text += "\n";
    }
    for (int r = 0; r < NoTimeoRecords; ++r) {
        const TimeoRecord& o = TimeoRecords[r];
        text += "O " + n(o.startTime) + " " + to_string(o.noItems) + ":";
        for (int i = 0; i < o.noItems && i < kTimeoItems; ++i) {
            // A node's two indexes are kept for h and z alone.
            const bool node = o.letter[i] == 'h' || o.letter[i] == 'z';
            text += std::string(" ") + o.letter[i] + " " + to_string(o.value[i]) + "/" + to_string(o.size[i]);
            if (node) (((text += '/') += to_string(o.value2[i])) += '/') += to_string(o.value3[i]);
        }
        text += "\n";
    }
    return text;
}
