// Small input files around the 4 x 3 column test channel, shared by the
// tests that damage them line by line: each file's line numbers are fixed.
#pragma once

#include <string>

// Bed points around the channel, 0.5 m apart; line 3 is "E -0.5 0.5 0.1".
inline std::string ChannelGeodata() {
    std::string text;
    for (int i = 0; i <= 10; ++i) {
        for (int j = 0; j <= 5; ++j) {
            text += "E " + std::to_string(-0.5 + 0.5 * i) + " " + std::to_string(-0.5 + 0.5 * j) + " " +
                    std::to_string(0.1 + 0.01 * i) + "\n";
        }
    }
    return text;
}

// An inflow table of 4 points by 5 levels; line 3 is "D 1 3 ...". The
// channel's inflow section takes the points 2 to 4 and the levels 2 to 4;
// other corners give other tables.
inline std::string ChannelInflow(int firstPoint = 1, int lastPoint = 4, int firstLevel = 1, int lastLevel = 5) {
    std::string text;
    for (int i = firstPoint; i <= lastPoint; ++i) {
        for (int j = firstLevel; j <= lastLevel; ++j) {
            text += "D " + std::to_string(i) + " " + std::to_string(j) + " 0.5 0 0 0.001 0.0001\n";
        }
    }
    return text;
}

// The roughness of the 4 by 3 interior nodes and more; line 5 is "B 2 1 0.05".
inline std::string ChannelBedrough() {
    std::string text;
    for (int i = 1; i <= 5; ++i) {
        for (int j = 1; j <= 4; ++j) text += "B " + std::to_string(i) + " " + std::to_string(j) + " 0.05\n";
    }
    return text;
}
