// Handlers of the data sets F 150 to F 199.
#include "base/fatal.h"
#include "base/log.h"
#include "input/control_reader.h"
#include "input/dataset_rules.h"
#include "state/globals.h"

RIVAX_PARAMS_F150(RIVAX_DEFINE_PARAM)

void StoreDefaultsF150() {
    RIVAX_PARAMS_F150(RIVAX_STORE_DEFAULT)
    PauseFlag = 0;
}

namespace {

constexpr FMessage kForm = FMessage::Line;

void ReadGridCleaningVariants(const ControlValues& in, int n) {
    std::initializer_list<ValueRef> values = {&F159Int1, &F159Int2, &F159Int3,
                                             &F159Int4, &F159Int5};
    if (ReadCount(in, values) < static_cast<int>(values.size()) || !AllWithin(n, values)) {
        LogAppend("Error for F %d in control\n", n);
        FailWithLog(kControlRefusedStatus, "Default F 159: 1 0 0 1 0\n");
    }
}

}  // namespace

bool ReadDataSetF150(int n, const ControlValues& in) {
    int unusedInt = 0;
    switch (n) {
        case 150: ReadF(in, n, kForm, {&unusedInt, &F150Int2}); break;
        case 152: ReadF(in, n, kForm, {&NoGridLevels}); break;
        case 153: ReadF(in, n, kForm, {&CellResidualFlag}); break;
        case 154: ReadF(in, n, kForm, {&SurfaceSmoothingOption, &SurfaceSmoothingValue}); break;
        case 156: ReadF(in, n, kForm, {&PauseFlag}); break;
        case 157: ReadF(in, n, kForm, {&SimpleVariant}); break;
        case 159: ReadGridCleaningVariants(in, n); break;
        case 160: ReadF(in, n, kForm, {&F160Int}); break;
        case 162: ReadF(in, n, kForm, {&F162Value}); break;
        case 163: ReadF(in, n, kForm, {&F163Int}); break;
        case 164: ReadF(in, n, kForm, {&SolverVariant}); break;
        case 165: ReadF(in, n, kForm, {&F165Flag}); break;
        case 166: ReadF(in, n, kForm, {&F166Flag}); break;
        case 168: ReadF(in, n, kForm, {&MultigridChoice}); break;
        case 169: ReadF(in, n, kForm, {&HidingOption, &HidingExponent}); break;
        case 170: ReadF(in, n, kForm, {&FastSolverFlag}); break;
        case 171: ReadF(in, n, kForm, {&SchemeVariant}); break;
        case 172: ReadF(in, n, kForm, {&F172Int1, &F172Value2, &F172Value3}); break;
        case 174: ReadF(in, n, kForm, {&CyclicInterval}); break;
        case 175: ReadF(in, n, kForm, {&F175Value}); break;
        case 176: ReadF(in, n, kForm, {&ExtraDiffusionOption, &ExtraDiffusionFactor}); break;
        case 177: ReadF(in, n, kForm, {&unusedInt}); break;
        case 178: ReadF(in, n, kForm, {&F178Option}); break;
        case 179: ReadF(in, n, kForm, {&F179Int1, &F179Int2}); break;
        case 180: ReadF(in, n, kForm, {&F180Option}); break;
        case 181: ReadF(in, n, kForm, {&HydrostaticPressureFlag}); break;
        case 182: ReadF(in, n, kForm, {&BedThicknessCheckOption}); break;
        case 183: ReadF(in, n, kForm, {&DebugStopOption}); break;
        case 184: ReadF(in, n, kForm, {&F184Option}); break;
        case 185: ReadF(in, n, kForm, {&WallEpsilonDistanceFlag, &WallEpsilonDistanceFactor}); break;
        case 186: ReadF(in, n, kForm, {&LineSolverFlag}); break;
        case 187: ReadF(in, n, kForm, {&GroupLevelAdjustOption}); break;
        case 188: ReadF(in, n, kForm, {&MorphologyBlock}); break;
        case 191: ReadF(in, n, kForm, {&EdgeMatchTolerance}); break;
        case 192: ReadF(in, n, kForm, {&F192Value}); break;
        case 193: ReadF(in, n, kForm, {&F193Value}); break;
        case 198: ReadF(in, n, kForm, {&BedGridMoveFlag}); break;
        default: return false;
    }
    return true;
}
