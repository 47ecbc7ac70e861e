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

// The data sets that read their values into their targets and nothing more.
std::span<const FTargets> Plain() {
    static int unusedInt = 0, unusedInt2 = 0;
    static const FTargets kTable[] = {
        {53, {&PrintInterval, &unusedInt, &unusedInt2, &TimeoInterval}}, {56, {&BedSlopeLimitOption, &MaxBedSlope}},
        {60, {&F60Int1, &unusedInt}}, {68, {&Hydrostatic}},
        {69, {&F69Int1, &F69Int2, &F69Int3, &ColumnFluxOption, &F69Int5, &F69Int6, &F69Int7}},
        {70, {&WallLawVariant}}, {71, {&TurbDensFlag}}, {72, {&MinGamma}}, {73, {&WindDragFormula}}, {74, {&F74Flag}},
        {76, {&DiffusivityFactor, &BedDiffusivityFactor, &DampingExponent}},
        {77, {&ConstEddyViscosity, &ConstEddyViscosityBed}}, {78, {&LateralSlopeOption, &LateralSlopeFactor}},
        {79, {&ComponentWorkRows, &NoSizes}}, {81, {&MaxTimeiSteps}},
        {82, {&DampingExpMomentum, &DampingCoefMomentum, &DampingExpScalar, &DampingCoefScalar}},
        {83, {&VanRijnBedLoadCoef, &VanRijnBedLoadExpT, &VanRijnBedLoadExpD, &VanRijnBedLoadExpDiam}},
        {84, {&SedFormulaVariant}}, {85, {&F85Flag}}, {87, {&LayerDepthExponent}}, {88, {&MaxEddyViscosity}},
        {89, {&ShorelineMoveLimit}}, {90, {&RoughnessOption}}, {91, {&iPres, &jPres}}, {92, {&NearBedOption}},
        {96, {&DeadEndCellFlag}}, {98, {&SkipBlockCorrection}}, {99, {&RegridInterval}},
    };
    return kTable;
}

}  // namespace

bool ReadDataSetF50(int n, const ControlValues& in) {
    double unusedReal = 0.0;
    switch (n) {
        case 50: ReadChecked(in, n, {&NoComponents}); break;
        case 51:
            ReadChecked(in, n, {&Coriolis});
            CoriolisFlag = 1;
            break;
        case 52: ReadWind(in, n); break;
        case 54: ReadChecked(in, n, {&InnerConvergence}); break;
        case 58: ReadF58(in, n); break;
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
        case 75:
            ReadF(in, n, kForm, {&WaterTemperature});
            WaterTemperatureFlag = 1;
            break;
        case 80:
            ReadF(in, n, kForm, {&Coriolis, &CoriolisImplicitFactor});
            CoriolisFlag = 1;
            break;
        case 86:
            ReadF(in, n, kForm, {&MinWaterDepth});
            SingleCellDepth = MinWaterDepth;
            DryDepth = MinWaterDepth / 4.0;
            break;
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
        default: return ReadByTable(in, n, kForm, Plain());
    }
    return true;
}
