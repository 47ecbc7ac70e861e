// `wlinit` as the damage table takes it: read by the first groundwater step
// on a strip of three surface columns over the soil block of F 262.
#include <cstdio>
#include <stdexcept>
#include <string>

#include "base/fatal.h"
#include "grid/grid_services.h"
#include "state/globals.h"
#include "state/grid_data.h"
#include "state/surface_data.h"
#include "surface/groundwater.h"
#include "surface/surface_services.h"
#include "tests/support/damage_subjects.h"
#include "tests/support/grid_engine.h"

namespace {

constexpr int kColumns = 3;
constexpr int kSoilRow = 6;

// G 1 5 9 4: the surface columns i 2..4 in the rows j 2 and 3, bed at 0.5 m
// and water at 1 m, the soil block of F 262 below them in the rows 6 and 7.
void SoilStrip() {
    const int nx = kColumns + 2;
    WriteHere("control", "G 1 " + std::to_string(nx) +
                             " 9 4 1\nF 65 2000 4000 4000 50 50\nF 94 0.05 0.2\nF 262 2 0.0001\nF 33 10 0\n");
    const EngineCall start = StartEngineHere();
    if (start.ended || start.result != 0) throw std::runtime_error("the engine did not start:\n" + start.log);
    ResetGroundwaterState();
    NoBlocks = 1;
    BlockRecord& b = BlockTable[1];
    b.iFirst = 2;
    b.iLast = nx - 1;
    b.jFirst = 2;
    b.jLast = 3;
    b.field8 = 1;
    for (int i = 1; i <= nx - 1; ++i) {
        for (int j = 1; j <= 8; ++j) {
            Gridx[i][j] = i - 1;
            Gridy[i][j] = j - 1;
            Gridz[i][j][1] = 0.5;
            Gridz[i][j][NoGridLinesZ] = 1.0;
            GridLevels[3][i][j] = 0.5 - 10.0;
        }
    }
    const EngineCall grid = CallEngine([] {
        const int result = Unstructure();
        metric();
        UpdateWaterColumnsAfterRegrid();
        return result;
    });
    if (grid.ended || FindGroundwaterBlock() != 2) throw std::runtime_error("no soil block:\n" + grid.log);
}

// Every soil column its own start level.
std::string WlinitLines() {
    std::string text;
    char line[80];
    for (int j = kSoilRow; j <= kSoilRow + 1; ++j) {
        for (int i = 2; i <= kColumns + 1; ++i) {
            std::snprintf(line, sizeof line, "%d %d %.3f\n", i, j, -1.0 - 0.25 * i - 0.1 * j);
            text += line;
        }
    }
    return text;
}

// The first groundwater step reads the file; the soil levels after it.
std::string SoilLevels() {
    const int result = ComputeGroundwater();
    std::string digest = "result " + std::to_string(result) + "\n";
    char value[80];
    for (int j = kSoilRow; j <= kSoilRow + 1; ++j) {
        for (int i = 2; i <= kColumns + 1; ++i) {
            std::snprintf(value, sizeof value, "%d %d %.17g\n", i, j, Bgroundwater[pointbed[i][j]]);
            digest += value;
        }
    }
    return digest;
}

const RegisterDamageSubject kWlinit(DamageSubject{
    "wlinit", WlinitLines(), SoilStrip, SoilLevels,
    {{"a byte-order mark", "same: an editor's mark before the first line is passed over"},
     {"a line doubled", "same: a column given twice takes the same level twice"},
     {"a line deleted", "a column left out starts from the level every column without a line starts from"},
     {"a line swapped with the next", "same: each line names its column"}}});

}  // namespace
