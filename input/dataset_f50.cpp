// Handlers of the data sets F 50 to F 99.
#include <cmath>
#include <cstdio>

#include "base/fatal.h"
#include "input/control_reader.h"
#include "input/dataset_rules.h"
#include "state/globals.h"

RIVAX_PARAMS_F50(RIVAX_DEFINE_PARAM)

double WindSpeed[3];

void StoreDefaultsF50() {
    RIVAX_PARAMS_F50(RIVAX_STORE_DEFAULT)
    WindSpeed[0] = WindSpeed[1] = WindSpeed[2] = 0.0;
}

namespace {

// Every message of this family is "Error for F n in control" without a line
// end, except the two of F 65.
constexpr FMessage kForm = FMessage::Plain;

constexpr const char kTemperatureName[] = "Temperature        ";

// F 63 switches these equations to second-order upwinding with the far
// coefficients; K 6 sets only the first six.
constexpr int kF63Equations[] = {8, 9};

// Data sets that read their values with one formatted read and check only
// what was stored: a value that does not convert keeps its earlier value.
void ReadChecked(const ControlValues& in, int n, std::initializer_list<ValueRef> values) {
    ReadCount(in, values);
    if (!AllWithin(n, values)) RefuseF(n, kForm);
}

// The top cell of a column is found by walking the cell-above links, except
// for the algorithms that do not need the walk.
int TopCellWalkFor(int algorithm) {
    switch (algorithm) {
        case 3: case 4: case 8: case 10: case 11: case 12: case 13: case 33: case 38:
            return 0;
        default:
            return algorithm > 99 ? 0 : 1;
    }
}

// F 65: the capacities of the unstructured arrays, with messages of their own.
void ReadCapacities(const ControlValues& in) {
    int got = ScanValues(in, {&MaxCeller, &MaxFlater, &MaxPoints, &MaxBoundaryCells, &MaxEdgePairs});
    if (!AllWithin(65, {&MaxCeller, &MaxFlater, &MaxPoints})) {
        FailWithLog(kControlRefusedStatus, "Error for F 65 in control: too low numbers");
    }
    if (got < 5) FailWithLog(kControlRefusedStatus, "Error for F 65 in control: Have only read %d numbers.", got);
    if (MaxBoundaryCells < 2) MaxBoundaryCells = 2;
    if (MaxEdgePairs < 2) MaxEdgePairs = 2;
}

// F 58: only the fourth integer is kept; every value is still checked.
void ReadF58(const ControlValues& in, int n) {
    int i1 = 0, i2 = 0, i3 = 0;
    double r1 = 0.0, r2 = 0.0, r3 = 0.0, r4 = 0.0, r5 = 0.0, r6 = 0.0;
    ReadChecked(in, n, {&i1, &i2, &i3, &F227Int, &r1, &r2, &r3, &r4, &r5, &r6});
}

void ReadWind(const ControlValues& in, int n) {
    ReadF(in, n, kForm, {&WindSpeed[0], &WindSpeed[1], &WindSpeed[2]});
    if (std::fabs(WindSpeed[1]) + std::fabs(WindSpeed[2]) > 2.0) RefuseF(n, kForm);
}

void ReadTemperatureFlag(const ControlValues& in, int n) {
    ReadChecked(in, n, {&TemperatureFlag});
    if (TemperatureFlag != 1) return;
    if (NoComponents <= 0) NoComponents = 1;
    std::snprintf(QNames[0], kQNameSize, "%s", kTemperatureName);
}

}  // namespace

bool ReadDataSetF50(int n, const ControlValues& in) {
    int unusedInt = 0, unusedInt2 = 0;
    double unusedReal = 0.0;
    switch (n) {
        case 50: ReadChecked(in, n, {&NoComponents}); break;
        case 51:
            ReadChecked(in, n, {&Coriolis});
            CoriolisFlag = 1;
            break;
        case 52: ReadWind(in, n); break;
        case 53:
            ReadF(in, n, kForm, {&PrintInterval, &unusedInt, &unusedInt2,
                                 &TimeoInterval});
            break;
        case 54: ReadChecked(in, n, {&InnerConvergence}); break;
        case 56: ReadF(in, n, kForm, {&BedSlopeLimitOption, &MaxBedSlope}); break;
        case 58: ReadF58(in, n); break;
        case 60: ReadF(in, n, kForm, {&F60Int1, &unusedInt}); break;
        case 61:
            // The transient terms divide by 1 - Theta, so a full weight of 1 is refused too.
            ReadF(in, n, kForm, {&Theta});
            if (Theta >= 1.0) RefuseF(n, kForm);
            break;
        case 62: ReadChecked(in, n, {&TransientComponentsFlag}); break;
        case 63:
            ReadChecked(in, n, {&F63Option});
            if (F63Option == 1) {
                for (int e : kF63Equations) ConvectionScheme[e] = 1;
            }
            break;
        case 64:
            ReadF(in, n, kForm, {&GridAlgorithm});
            TopCellWalkFlag = TopCellWalkFor(GridAlgorithm);
            break;
        case 65: ReadCapacities(in); break;
        case 66: ReadChecked(in, n, {&BlockLinkWeight}); break;
        case 67: ReadTemperatureFlag(in, n); break;
        case 68: ReadF(in, n, kForm, {&Hydrostatic}); break;
        case 69:
            ReadF(in, n, kForm, {&F69Int1, &F69Int2, &F69Int3, &ColumnFluxOption, &F69Int5,
                                 &F69Int6, &F69Int7});
            break;
        case 70: ReadF(in, n, kForm, {&WallLawVariant}); break;
        case 71: ReadF(in, n, kForm, {&TurbDensFlag}); break;
        case 72: ReadF(in, n, kForm, {&MinGamma}); break;
        case 73: ReadF(in, n, kForm, {&WindDragFormula}); break;
        case 74: ReadF(in, n, kForm, {&F74Flag}); break;
        case 75:
            ReadF(in, n, kForm, {&WaterTemperature});
            WaterTemperatureFlag = 1;
            break;
        case 76:
            ReadF(in, n, kForm, {&DiffusivityFactor, &BedDiffusivityFactor,
                                 &DampingExponent});
            break;
        case 77: ReadF(in, n, kForm, {&ConstEddyViscosity, &ConstEddyViscosityBed}); break;
        case 78: ReadF(in, n, kForm, {&LateralSlopeOption, &LateralSlopeFactor}); break;
        case 79: ReadF(in, n, kForm, {&ComponentWorkRows, &NoSizes}); break;
        case 80:
            ReadF(in, n, kForm, {&Coriolis, &CoriolisImplicitFactor});
            CoriolisFlag = 1;
            break;
        case 81: ReadF(in, n, kForm, {&MaxTimeiSteps}); break;
        case 82:
            ReadF(in, n, kForm, {&DampingExpMomentum, &DampingCoefMomentum,
                                 &DampingExpScalar, &DampingCoefScalar});
            break;
        case 83:
            ReadF(in, n, kForm, {&VanRijnBedLoadCoef, &VanRijnBedLoadExpT, &VanRijnBedLoadExpD,
                                 &VanRijnBedLoadExpDiam});
            break;
        case 84: ReadF(in, n, kForm, {&SedFormulaVariant}); break;
        case 85: ReadF(in, n, kForm, {&F85Flag}); break;
        case 86:
            ReadF(in, n, kForm, {&MinWaterDepth});
            SingleCellDepth = MinWaterDepth;
            DryDepth = MinWaterDepth / 4.0;
            break;
        case 87: ReadF(in, n, kForm, {&LayerDepthExponent}); break;
        case 88: ReadF(in, n, kForm, {&MaxEddyViscosity}); break;
        case 89: ReadF(in, n, kForm, {&ShorelineMoveLimit}); break;
        case 90: ReadF(in, n, kForm, {&RoughnessOption}); break;
        case 91: ReadF(in, n, kForm, {&iPres, &jPres}); break;
        case 92: ReadF(in, n, kForm, {&NearBedOption}); break;
        case 93:
            ReadF(in, n, kForm, {&unusedReal});
            SupercriticalAveragingFlag = 1;
            break;
        case 94:
            ReadF(in, n, kForm, {&DryDepth, &SingleCellDepth});
            MinWaterDepth = SingleCellDepth;
            break;
        case 95:
            ReadF(in, n, kForm, {&F95Value1, &F95Value2});
            if (NearBedOption == 0) NearBedOption = 2;
            break;
        case 96: ReadF(in, n, kForm, {&DeadEndCellFlag}); break;
        case 98: ReadF(in, n, kForm, {&SkipBlockCorrection}); break;
        case 99: ReadF(in, n, kForm, {&RegridInterval}); break;
        default: return false;
    }
    return true;
}
