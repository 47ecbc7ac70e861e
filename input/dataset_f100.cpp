// Handlers of the data sets F 100 to F 149.
//
// What a data set must fit that another sets (the grid sizes of G 1, the
// variant of F 60) is checked once the whole file has been read, in
// RecheckDataSetsF100, so that the order of the lines does not matter.
#include <climits>
#include <cmath>
#include <cstring>

#include "base/fatal.h"
#include "input/control_description.h"
#include "input/control_reader.h"
#include "input/dataset_rules.h"
#include "state/globals.h"

RIVAX_PARAMS_F100(RIVAX_DEFINE_PARAM)

int OutputIntervals[kOutputIntervals];
double Cohesion[kCohesionSize];

namespace {
bool F110Given = false;
}  // namespace

void StoreDefaultsF100() {
    RIVAX_PARAMS_F100(RIVAX_STORE_DEFAULT)
    F110Given = false;
    std::memset(OutputIntervals, 0, sizeof OutputIntervals);
    std::memset(Cohesion, 0, sizeof Cohesion);
}

namespace {

// Up to F 130 the message has no line end, from F 134 on it has one.
FMessage FormOf(int n) { return n >= 134 ? FMessage::Line : FMessage::Plain; }

void ReadOutputIntervals(const ControlValues& in, int n) {
    ReadF(in, n, FormOf(n),
          {&OutputIntervals[1], &OutputIntervals[2], &OutputIntervals[3], &OutputIntervals[4]});
    OutputIntervals[0] = 1000000;
    for (int k = 1; k <= 4; ++k) {
        if (OutputIntervals[k] > 0 && OutputIntervals[k] < OutputIntervals[0]) OutputIntervals[0] = OutputIntervals[k];
    }
}

// F 130: one more block, i from F130Int1 to F130Int2 and j from F130Int3 to
// F130Int4, inside the final grid.
void ReadAppendedBlockRange(const ControlValues& in, int n) {
    ReadF(in, n, FormOf(n), {&F130Int1, &F130Int2, &F130Int3, &F130Int4});
    if (F130Int1 > F130Int2 || F130Int3 > F130Int4) RefuseF(n, FormOf(n));
}

constexpr int kAppendedBlockRange = 130;
constexpr int kBedConcentrationValues = 110;

void ReadCohesion(const ControlValues& in) {
    int size = 0;
    if (ScanValues(in, {&size}) != 1 || !ControlValueInRange('F', 131, 0, &size)) {
        FailWithLog(kControlRefusedStatus, "Error for F 131 in control - index\n");
    }
    if (ScanValues(in, {&Cohesion[size]}) != 1 || !ControlValueInRange('F', 131, 1, &Cohesion[size])) {
        FailWithLog(kControlRefusedStatus, "Error for F 131 in control - negative cohesion\n");
    }
}

// F 139: the wall value starts from the bed value, and both are required.
void ReadMinUplus(const ControlValues& in) {
    if (ScanValues(in, {&MinUplus}) != 1 || !ControlValueInRange('F', 139, 0, &MinUplus)) {
        FailWithLog(kControlRefusedStatus, "Error for F 139 in control, 1st. parameter\n");
    }
    MinUplusWall = MinUplus;
    if (ScanValues(in, {&MinUplusWall}) != 1 || !ControlValueInRange('F', 139, 1, &MinUplusWall)) {
        FailWithLog(kControlRefusedStatus, "Error for F 139 in control, 2nd. parameter\n");
    }
}

}  // namespace

bool ReadDataSetF100(int n, const ControlValues& in) {
    const FMessage form = FormOf(n);
    int unusedInt = 0;
    double unusedReal = 0.0;
    switch (n) {
        case 101: ReadOutputIntervals(in, n); break;
        case 102: ReadF(in, n, form, {&ShorelineOption}); break;
        case 103: ReadF(in, n, form, {&F103Flag}); break;
        case 104: ReadF(in, n, form, {&IsolatedCellDamping}); break;
        case 105: ReadF(in, n, form, {&SurfaceInterval}); break;
        case 106:
            ReadF(in, n, form, {&F106Value});
            if (!(std::fabs(F106Value) >= 1e-10 && std::fabs(F106Value) <= 100000.0)) RefuseF(n, form);
            break;
        case 109:
            ReadF(in, n, form, {&CotAngle1, &CotAngle2, &AngleFactor});
            break;
        case 110:
            ReadF(in, n, form, {&F110Value1, &F110Value2});
            F110Given = true;
            break;
        case 111: ReadF(in, n, form, {&unusedInt}); break;
        case 112: ReadF(in, n, form, {&RegenerateGridFlag}); break;
        case 113:
            ReadF(in, n, form, {&FluxInterpolationOption});
            F113InitialValue = FluxInterpolationOption;
            break;
        case 114: ReadF(in, n, form, {&PressureGradientOption}); break;
        case 115: ReadF(in, n, form, {&VegetationOption}); break;
        case 116: ReadF(in, n, form, {&Surface2DOption}); break;
        case 120:
            // Any accepted value leaves the wall laws without a law.
            ReadF(in, n, form, {&WallLaw});
            WallLaw = 1000;
            break;
        case 121: ReadF(in, n, form, {&F121Flag}); break;
        case 125: ReadF(in, n, form, {&unusedInt}); break;
        case 126: ReadF(in, n, form, {&F126Flag}); break;
        case 128: ReadF(in, n, form, {&F128Option}); break;
        case 129: ReadF(in, n, form, {&F129Flag}); break;
        case 130: ReadAppendedBlockRange(in, n); break;
        case 131: ReadCohesion(in); break;
        case 132:
            if (ScanValues(in, {&FroudeLimit}) != 1 || !ControlValueInRange('F', n, 0, &FroudeLimit)) {
                FailWithLog(kControlRefusedStatus, "Error for F 132 in control - negative value\n");
            }
            break;
        case 134: ReadF(in, n, form, {&NoBedLayers}); break;
        case 135: ReadF(in, n, form, {&SurfaceSlopeGravityFlag}); break;
        case 136: ReadF(in, n, form, {&BoundarySlopeLimit}); break;
        case 137: ReadF(in, n, form, {&SplitFaceFlag}); break;
        case 138: ReadF(in, n, form, {&MinK}); break;
        case 139: ReadMinUplus(in); break;
        case 140: ReadF(in, n, form, {&unusedInt}); break;
        case 141: ReadF(in, n, form, {&unusedReal}); break;
        case 143: ReadF(in, n, form, {&TimeAveragingOption}); break;
        case 144: ReadF(in, n, form, {&F144Option, &F144Value}); break;
        case 147:
            ReadF(in, n, form,
                  {&ExtrapolationPasses, &F147Int2, &F147Int3, &F147Value4,
                   &F147Value5, &F147Value6});
            break;
        case 148: ReadF(in, n, form, {&MaxLevelSlope}); break;
        case 149:
            ReadF(in, n, form, {&VerticalEddyViscFactor, &HorizontalEddyViscFactor});
            break;
        default: return false;
    }
    return true;
}

void RecheckDataSetsF100() {
    // Only meaningful for the bed-concentration variant that F 60 selects.
    if (F110Given && F60Int1 != 1) RefuseF(kBedConcentrationValues, FormOf(kBedConcentrationValues));
    // The block's range must lie inside the final grid.
    if (F130Int2 > NoGridLinesX || F130Int4 > NoGridLinesY) {
        RefuseF(kAppendedBlockRange, FormOf(kAppendedBlockRange));
    }
}
