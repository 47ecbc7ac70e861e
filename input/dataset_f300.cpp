// Handlers of the data sets F 300 to F 355.
//
// What a data set must fit that another sets (the grid of G 1, the part of
// F 308) is checked once the whole file has been read, in
// RecheckDataSetsF300, so that the order of the lines does not matter.
#include <climits>
#include <cstdio>
#include <cstring>

#include "base/fatal.h"
#include "base/log.h"
#include "input/control_description.h"
#include "input/control_reader.h"
#include "input/dataset_rules.h"
#include "state/globals.h"

RIVAX_PARAMS_F300(RIVAX_DEFINE_PARAM)

int F317Values[kF317Slots];
int OutputFlags[kOutputFlags];

namespace {
bool F337Given = false;
}  // namespace

void StoreDefaultsF300() {
    RIVAX_PARAMS_F300(RIVAX_STORE_DEFAULT)
    F337Given = false;
    std::memset(F317Values, 0, sizeof F317Values);
    std::memset(OutputFlags, 0, sizeof OutputFlags);
    OutputFlags[0] = 1;
    OutputFlags[1] = 1;
}

bool FaceWallLawSupported() { return FaceWallLawFlag != 1 || WallLaw == 0 || WallLaw == 5 || WallLaw == 8; }

namespace {

constexpr FMessage kLine = FMessage::Line;

// Data sets of one integer with "Error for F n in control\n".
const IntRule kIntRules[] = {
    {303, nullptr},
    {304, &F304Option},
    {306, &SkipFracresFlag},
    {308, &MpiPart},
    {309, &InterresVariant},
    {310, &F310Option},
    {311, &ShallowWaterOption},
    {312, &F312Option},
    {313, nullptr},
    {315, nullptr},
    {316, &F316Option},
    {319, nullptr},
    {320, &InflowBedCellOption},
    {321, nullptr},
    {323, &SurfaceUpdateByOptionFlag},
    {324, &NormalStressOption},
    {325, &SlideVariant},
    {327, &F327Option},
    {328, &BlockParallelFlag},
    {331, nullptr},
    {333, &F333Option},
    {336, &ReduceTimeStepFlag},
    {339, &F339Option},
    {340, &F340Group},
    {341, &StepLossFlag},
    {342, nullptr},
    {343, &PlanSolverOption},
    {344, &MultigridVariant},
    {346, &F346Option},
    {347, &F347Option},
    {348, &InterfaceSide},
    {349, &F349Option},
    {353, &F353Option},
};

void ReadFaceWallLawFlag(const ControlValues& in, int n) {
    ReadF(in, n, kLine, {&FaceWallLawFlag});
}

constexpr int kIndexedValues = 317;

// F 317 and F 318: an index into the table and a value. Entry 1 of F 317 is a
// j grid line, so it must lie on the final grid.
void ReadIndexedValue(const ControlValues& in, int n) {
    int index = 0, value = 0;
    ReadF(in, n, kLine, {&index, &value});
    if (n != kIndexedValues) return;
    F317Values[index] = value;
}

// F 329 never ends the run: it stops at the first value it cannot take.
void ReadOutputFlags(const ControlValues& in) {
    int stored = 0;
    for (int k = 0; k < kOutputFlagsRead; ++k) {
        int v = 0;
        if (ScanValues(in, {&v}) != 1 || v < 0 || v > 99) break;
        OutputFlags[k] = v;
        ++stored;
    }
    LogAppend("Have read %d integers from the F 329 data set\n", stored);
}

// F 337 needs the part that F 308 gives, checked once the file is read.
void ReadF337(const ControlValues& in) {
    F337Given = true;
    int group = 0, block = 0;
    double discharge = 0.0;
    if (ReadCount(in, {&group, &block, &discharge}) < 3) {
        FailWithLog(kControlRefusedStatus, "Error for F 337 in control: have not read three numbers\n");
    }
    if (!ControlValueInRange('F', 337, 1, &block)) FailWithLog(kControlRefusedStatus, "Error for F 337 in control: 2nd integer not between 1 and 9\n");
    if (!ControlValueInRange('F', 337, 2, &discharge)) FailWithLog(kControlRefusedStatus, "Error for F 337, group %d, block %d: discharge is too low\n", group, block);
}

void ReadDischargeTimeStep(const ControlValues& in, int n) {
    ReadF(in, n, kLine,
          {&DischargeTimeStepBase, &MinDischargeTimeStep, &ReferenceDischarge,
           &DischargeTimeStepExponent});
    if (MinDischargeTimeStep > DischargeTimeStepBase) RefuseF(n, kLine);
    DischargeTimeStepFlag = 1;
}

}  // namespace

bool ReadDataSetF300(int n, const ControlValues& in) {
    if (ReadByIntRule(in, n, kLine, kIntRules)) return true;
    int unusedInt = 0;
    double unusedReal = 0.0, unusedReal2 = 0.0;
    switch (n) {
        case 301: ReadF(in, n, kLine, {&DivergenceLimit}); break;
        case 305: ReadFaceWallLawFlag(in, n); break;
        case 314: ReadF(in, n, kLine, {&F314Int1, &F314Int2}); break;
        case 317:
        case 318: ReadIndexedValue(in, n); break;
        case 322: ReadF(in, n, kLine, {&SurfaceTimeTermOption, &SurfaceExtraTermsFlag}); break;
        case 326: ReadF(in, n, kLine, {&unusedInt, &unusedReal}); break;
        case 329: ReadOutputFlags(in); break;
        case 330:
            ReadF(in, n, kLine, {&unusedReal, &unusedReal2});
            break;
        case 332: ReadF(in, n, kLine, {&F332Value}); break;
        case 334: ReadF(in, n, kLine, {&F334Value1, &F334Value2}); break;
        case 335: ReadF(in, n, kLine, {&EndTime}); break;
        case 337: ReadF337(in); break;
        case 338: ReadF(in, n, kLine, {&LayerBaseViscosity}); break;
        case 345: ReadF(in, n, kLine, {&PlanSolverTolerance}); break;
        case 350: ReadDischargeTimeStep(in, n); break;
        case 351: ReadF(in, n, kLine, {&CriticalLevelFlag, &CriticalFroude}); break;
        case 352: ReadF(in, n, kLine, {&F352Int1, &F352Int2}); break;
        case 354: ReadF(in, n, kLine, {&Alpha1PrintI, &Alpha1PrintJ}); break;
        case 355: ReadF(in, n, kLine, {&SigmaCorrectionOption, &SigmaCorrectionFactor}); break;
        default: return false;
    }
    return true;
}

void RecheckDataSetsF300() {
    if (F317Values[1] > NoGridLinesY) RefuseF(kIndexedValues, kLine);
    if (F337Given && MpiPart == 0) {
        LogAppend("Error in control file. The F 337 data set can only be used\n");
        FailWithLog(-1, "when preceded by an F 308 (MPI) data set\n\n");
    }
}
