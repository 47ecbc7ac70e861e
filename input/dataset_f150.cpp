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

// The data sets that read their values into their targets and nothing more.
std::span<const FTargets> Plain() {
    static int unusedInt = 0;
    static const FTargets kTable[] = {
        {150, {&unusedInt, &F150Int2}}, {152, {&NoGridLevels}}, {153, {&CellResidualFlag}},
        {154, {&SurfaceSmoothingOption, &SurfaceSmoothingValue}}, {156, {&PauseFlag}}, {157, {&SimpleVariant}},
        {160, {&F160Int}}, {162, {&F162Value}}, {163, {&F163Int}}, {164, {&SolverVariant}}, {165, {&F165Flag}},
        {166, {&F166Flag}}, {168, {&MultigridChoice}}, {169, {&HidingOption, &HidingExponent}},
        {170, {&FastSolverFlag}}, {171, {&SchemeVariant}}, {172, {&F172Int1, &F172Value2, &F172Value3}},
        {174, {&CyclicInterval}}, {175, {&F175Value}}, {176, {&ExtraDiffusionOption, &ExtraDiffusionFactor}},
        {177, {&unusedInt}}, {178, {&F178Option}}, {179, {&F179Int1, &F179Int2}}, {180, {&F180Option}},
        {181, {&HydrostaticPressureFlag}}, {182, {&BedThicknessCheckOption}}, {183, {&DebugStopOption}},
        {184, {&F184Option}}, {185, {&WallEpsilonDistanceFlag, &WallEpsilonDistanceFactor}}, {186, {&LineSolverFlag}},
        {187, {&GroupLevelAdjustOption}}, {188, {&MorphologyBlock}}, {191, {&EdgeMatchTolerance}},
        {192, {&F192Value}}, {193, {&F193Value}}, {198, {&BedGridMoveFlag}},
    };
    return kTable;
}

}  // namespace

bool ReadDataSetF150(int n, const ControlValues& in) {
    if (n == 159) {
        ReadGridCleaningVariants(in, n);
        return true;
    }
    return ReadByTable(in, n, kForm, Plain());
}
