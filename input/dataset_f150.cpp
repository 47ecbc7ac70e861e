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

void ReadGridCleaningVariants(FILE* fp, int n) {
    std::initializer_list<ValueRef> values = {&F159Int1, &F159Int2, &F159Int3,
                                             &F159Int4, &F159Int5};
    if (ReadCount(fp, values) < static_cast<int>(values.size()) || !AllWithin(n, values)) {
        LogAppend("Error for F %d in control\n", n);
        FailWithLog(kControlRefusedStatus, "Default F 159: 1 0 0 1 0\n");
    }
}

}  // namespace

bool ReadDataSetF150(int n, FILE* fp) {
    int unusedInt = 0;
    switch (n) {
        case 150: ReadF(fp, n, kForm, {&unusedInt, &F150Int2}); break;
        case 152: ReadF(fp, n, kForm, {&NoGridLevels}); break;
        case 153: ReadF(fp, n, kForm, {&CellResidualFlag}); break;
        case 154: ReadF(fp, n, kForm, {&SurfaceSmoothingOption, &SurfaceSmoothingValue}); break;
        case 156: ReadF(fp, n, kForm, {&PauseFlag}); break;
        case 157: ReadF(fp, n, kForm, {&SimpleVariant}); break;
        case 159: ReadGridCleaningVariants(fp, n); break;
        case 160: ReadF(fp, n, kForm, {&F160Int}); break;
        case 162: ReadF(fp, n, kForm, {&F162Value}); break;
        case 163: ReadF(fp, n, kForm, {&F163Int}); break;
        case 164: ReadF(fp, n, kForm, {&SolverVariant}); break;
        case 165: ReadF(fp, n, kForm, {&F165Flag}); break;
        case 166: ReadF(fp, n, kForm, {&F166Flag}); break;
        case 168: ReadF(fp, n, kForm, {&MultigridChoice}); break;
        case 169: ReadF(fp, n, kForm, {&HidingOption, &HidingExponent}); break;
        case 170: ReadF(fp, n, kForm, {&FastSolverFlag}); break;
        case 171: ReadF(fp, n, kForm, {&SchemeVariant}); break;
        case 172: ReadF(fp, n, kForm, {&F172Int1, &F172Value2, &F172Value3}); break;
        case 174: ReadF(fp, n, kForm, {&CyclicInterval}); break;
        case 175: ReadF(fp, n, kForm, {&F175Value}); break;
        case 176: ReadF(fp, n, kForm, {&ExtraDiffusionOption, &ExtraDiffusionFactor}); break;
        case 177: ReadF(fp, n, kForm, {&unusedInt}); break;
        case 178: ReadF(fp, n, kForm, {&F178Option}); break;
        case 179: ReadF(fp, n, kForm, {&F179Int1, &F179Int2}); break;
        case 180: ReadF(fp, n, kForm, {&F180Option}); break;
        case 181: ReadF(fp, n, kForm, {&HydrostaticPressureFlag}); break;
        case 182: ReadF(fp, n, kForm, {&BedThicknessCheckOption}); break;
        case 183: ReadF(fp, n, kForm, {&DebugStopOption}); break;
        case 184: ReadF(fp, n, kForm, {&F184Option}); break;
        case 185: ReadF(fp, n, kForm, {&WallEpsilonDistanceFlag, &WallEpsilonDistanceFactor}); break;
        case 186: ReadF(fp, n, kForm, {&LineSolverFlag}); break;
        case 187: ReadF(fp, n, kForm, {&GroupLevelAdjustOption}); break;
        case 188: ReadF(fp, n, kForm, {&MorphologyBlock}); break;
        case 191: ReadF(fp, n, kForm, {&EdgeMatchTolerance}); break;
        case 192: ReadF(fp, n, kForm, {&F192Value}); break;
        case 193: ReadF(fp, n, kForm, {&F193Value}); break;
        case 198: ReadF(fp, n, kForm, {&BedGridMoveFlag}); break;
        default: return false;
    }
    return true;
}
