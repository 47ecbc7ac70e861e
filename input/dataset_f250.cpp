// Handlers of the data sets F 250 to F 299.
#include <climits>
#include <cstdio>

#include "base/fatal.h"
#include "base/log.h"
#include "base/output_file.h"
#include "input/control_description.h"
#include "input/control_reader.h"
#include "input/dataset_rules.h"
#include "state/globals.h"

RIVAX_PARAMS_F250(RIVAX_DEFINE_PARAM)

int F263GroupValues[kF263GroupSlots];

namespace {
// An F 260 that asks for the option, for the note once F 37 is known.
bool F260Asked = false;
}  // namespace

void StoreDefaultsF250() {
    RIVAX_PARAMS_F250(RIVAX_STORE_DEFAULT)
    F260Asked = false;
    for (int& v : F263GroupValues) v = -1;
}

namespace {

constexpr FMessage kLine = FMessage::Line;

// Data sets of one integer with "Error for F n in control\n".
const IntRule kIntRules[] = {
    {250, &ReferenceLevelGroup},
    {251, &F251Option},
    {253, &ActiveLayerErosionLimit},
    {255, &BedChangeRoutine},
    {257, &DebugFilesOption},
    {258, &SimpleCorrectionMode},
    {259, &StressVariant},
    {264, &F264Option},
    {267, nullptr},
    {268, &PlotZoneBlock},
    {271, &F271Option},
    {272, &TurbulenceProductionVariant},
    {273, &WallPressureGradientOption},
    {274, &BedAngleFileOption},
    {276, &RaiseGroupTopFlag},
    {277, &F277Option},
    {278, &SurfaceWeightOption},
    {279, &F279Option},
    {280, &F280Option},
    {282, &LevelCorrectionVariant},
    {283, &F283Option},
    {284, &F284Option},
    {294, &InspaceTimeCount},
    {296, &F296Option},
    {297, &UnstrucVersion},
    {299, &F299Option},
};

void ReadF256(const ControlValues& in) {
    if (ScanValues(in, {&F256Value}) != 1) {
        LogAppend("Error for F 256 in control\n");
        FailWithLog(kControlRefusedStatus, "Have not read any floating point number\n");
    }
    if (!ControlValueInRange('F', 256, 0, &F256Value)) RefuseF(256, kLine);
}

void ReadF260(const ControlValues& in, int n) {
    int value = 0;
    ReadF(in, n, kLine, {&value});
    F260Asked = value > 0;
}

void ReadBlockInterface(const ControlValues& in, int n) {
    ReadF(in, n, kLine, {&BlockInterfaceOption, &BlockInterfaceRelax});
    // Options 11 to 15 divide the diagonal by 1 - r.
    if (BlockInterfaceOption >= 11 && BlockInterfaceOption <= 15 && BlockInterfaceRelax >= 1.0) RefuseF(261, kLine);
}

// F 263: the group is checked before anything is stored under it.
void ReadGroupMode(const ControlValues& in, int n) {
    int group = 0, value = 0;
    ReadF(in, n, kLine, {&group, &value});
    F263GroupValues[group] = value;
}

void ReadParallelSwitches(const ControlValues& in, int n) {
    std::initializer_list<ValueRef> values = {&OpenMPSwitches[10], &OpenMPSwitches[11]};
    const int got = ReadCount(in, values);
    if (got == 2 && AllWithin(n, values)) return;
    LogAppend("Error for F %d in control\n", n);
    if (got == 1) LogAppend("The data set needs two integers. Default F 269 1 1\n");
    EndRun(kControlRefusedStatus);
}

void ReadReservoirBalance(const ControlValues& in, int n) {
    ReadF(in, n, kLine, {&ReservoirBalanceMode});
    if (ReservoirBalanceMode != 6) return;
    std::initializer_list<ValueRef> factors = {&BalanceLowFactor, &BalanceHighFactor};
    if (ReadCount(in, factors) < 2 || !AllWithin(n, factors, 1) || BalanceLowFactor > BalanceHighFactor) {
        FailWithLog(kControlRefusedStatus, "Error for F 287 6 in control\n");
    }
}

void ReadLayerUpdate(const ControlValues& in, int n) {
    int unused = 0;
    std::initializer_list<ValueRef> values = {&LayerUpdateVariant, &LayerBlockGridVariant,
                                             &unused, &BlockingOption};
    const int got = ReadCount(in, values);
    if (got == 4 && AllWithin(n, values)) return;
    LogAppend("Error for F %d in control\n", n);
    if (got < 4) LogAppend("There should be four integers on the data set. Now there is %d\n", got);
    EndRun(kControlRefusedStatus);
}

void ReadF291(const ControlValues& in, int n) {
    ReadF(in, n, kLine, {&F291Int1, &F291Int2, &F291Int3});
    LogAppend("Warning: The F 291 data set parameters will mostly only work\n");
    LogAppend("with F 206 0\n\n");
}

// F 293 starts the residual history afresh with its header line.
void ReadResidualFileFlag(const ControlValues& in, int n) {
    ReadF(in, n, kLine, {&ResidualFileFlag});
    FILE* out = OpenPlainOutput(kResidualFileName, false);
    if (!out) FailWithLog(-4, "Error, cannot open file 'quorva'\n");
    std::fputs("Iteration, Residuals: Ux, Uy, Uz, Continuity, k, epsilon\n", out);
    CloseSideLog(out, kResidualFileName);
}

}  // namespace

bool ReadDataSetF250(int n, const ControlValues& in) {
    if (ReadByIntRule(in, n, kLine, kIntRules)) return true;
    int unusedInt = 0, unusedInt2 = 0;
    double unusedReal = 0.0;
    switch (n) {
        case 252: ReadF(in, n, kLine, {&SedimentInflowFluxWeight}); break;
        case 254: ReadF(in, n, kLine, {&F254Value}); break;
        case 256: ReadF256(in); break;
        case 260: ReadF260(in, n); break;
        case 261: ReadBlockInterface(in, n); break;
        case 262: ReadF(in, n, kLine, {&GroundwaterOption, &GroundwaterConductivity}); break;
        case 263: ReadGroupMode(in, n); break;
        case 265: ReadF(in, n, kLine, {&GrainPercentile}); break;
        case 266:
            ReadF(in, n, kLine, {&BankFailureOption, &BankFrictionCoef, &BankCohesion});
            break;
        case 269: ReadParallelSwitches(in, n); break;
        case 270:
            ReadF(in, n, FMessage::Plain,
                  {&BedSlopeLimitOption, &F270Value2, &MaxBedSlope});
            break;
        case 275: ReadF(in, n, kLine, {&C1eps, &C2eps}); break;
        case 281: ReadF(in, n, kLine, {&F281Option, &F281Value2}); break;
        case 285: ReadF(in, n, kLine, {&unusedInt, &unusedInt2}); break;
        case 287: ReadReservoirBalance(in, n); break;
        case 289: ReadLayerUpdate(in, n); break;
        case 290: ReadF(in, n, kLine, {&F290Value1, &unusedReal}); break;
        case 291: ReadF291(in, n); break;
        case 292:
            // A positive step keeps every false-time-step mode from dividing by zero.
            ReadF(in, n, kLine, {&FalseTimeStepMode, &FalseTimeStep});
            break;
        case 293: ReadResidualFileFlag(in, n); break;
        case 295: ReadF(in, n, kLine, {&BedRoughnessFactor}); break;
        case 298:
            ReadF(in, n, kLine,
                  {&OpenFoamPatchOption, &OpenFoamInletLevel,
                   &OpenFoamOutlet2Level});
            break;
        default: return false;
    }
    return true;
}

// The notes on combinations: F 37 and F 206 may come before or after.
void RecheckDataSetsF250() {
    if (F260Asked && FlagTSC <= 1) {
        LogAppend("Warning: the F 260 data set in the control file will only work\n");
        LogAppend("when the F 37 data set is set to 2 or 3\n\n");
    }
    if (NoThreads > 0 && (BlockInterfaceOption == 16 || BlockInterfaceOption == 18)) {
        LogAppend("Warning: The combination of F 206 and F 261 data sets in the control file will\n");
        LogAppend("give incorrect residuals\n");
    }
}
