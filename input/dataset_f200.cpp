// Handlers of the data sets F 200 to F 249.
#include <omp.h>

#include "base/fatal.h"
#include "base/log.h"
#include "input/control_description.h"
#include "input/control_reader.h"
#include "input/dataset_rules.h"
#include "state/globals.h"

RIVAX_PARAMS_F200(RIVAX_DEFINE_PARAM)

double GivenGroupDischarge[kGivenGroupDischargeSlots];

namespace {
// The runtime's thread count before the file is read: the limit of every
// F 206 of the file, so that an earlier F 206 does not cap a later one.
int RuntimeThreadLimit = 1;
}  // namespace

void StoreDefaultsF200() {
    RuntimeThreadLimit = omp_get_max_threads();
    RIVAX_PARAMS_F200(RIVAX_STORE_DEFAULT)
    for (double& q : GivenGroupDischarge) q = -1.0;
}

namespace {

constexpr FMessage kPlain = FMessage::Plain;
constexpr FMessage kLine = FMessage::Line;

// F 200: the given start values of k and epsilon; option 2 adds the two
// references of the inflow condition.
void ReadInitialTurbulence(const ControlValues& in, int n) {
    ReadF(in, n, kPlain, {&InitialTurbulenceOption, &InitialK, &InitialEpsilon});
    if (InitialTurbulenceOption == 2) ReadF(in, n, kPlain, {&F200Value4, &F200Value5}, 3);
}

// F 206: the runtime never gets fewer than one thread; without a positive
// count the reader sets one thread after the pass.
void ReadThreadCount(const ControlValues& in, int n) {
    int requested = 0;
    ReadF(in, n, kPlain, {&requested});
    const int most = RuntimeThreadLimit;
    ThreadsAsked = requested;
    LogAppend("Max. number of threads: %d, value F 206: %d\n", most, requested);
    NoThreads = requested < most ? requested : most;
    if (NoThreads > 0) {
        omp_set_num_threads(NoThreads);
        omp_set_dynamic(0);
    }
}

constexpr int kBugtrap = 218;

// F 218: the second value is optional. The cell must be one the cell arrays
// hold, which F 65 may size after it.
void ReadBugtrap(const ControlValues& in, int n) {
    ReadF(in, n, kPlain, {&BugtrapIter});
    if (ScanValues(in, {&BugtrapCell}) != 1) BugtrapCell = 0;
    if (!ControlValueInRange('F', n, 1, &BugtrapCell)) RefuseF(n, kPlain);
}

void ReadTrekantOption(const ControlValues& in, int n) {
    ReadF(in, n, kLine, {&TrekantOption});
    if (TrekantOption == 1 || TrekantOption == 5 || TrekantOption == 10 || TrekantOption == 21) return;
    LogAppend("Warning: The F 235 %d data set will only work when\n", TrekantOption);
    LogAppend("not used in combination with the F 206 data set\n\n");
}

// F 237: the group is checked before anything is stored under it.
void ReadGroupDischarge(const ControlValues& in, int n) {
    int group = 0;
    double discharge = 0.0;
    ReadF(in, n, kLine, {&group, &discharge});
    if (discharge < 1e-20) FailWithLog(kControlRefusedStatus, "Error for F 237, group %d: discharge is too low\n", group);
    GivenGroupDischarge[group] = discharge;
}

void ReadBlockCoupling(const ControlValues& in, int n) {
    std::initializer_list<ValueRef> values = {&BlockCouplingOption, &F238Value2};
    const int got = ReadCount(in, values);
    if (got == 2 && AllWithin(n, values)) return;
    LogAppend("Error for F %d in control\n", n);
    if (got < 2) LogAppend("You have to give in two numbers: an integer and a float\n\n");
    EndRun(kControlRefusedStatus);
}

void ReadF242(const ControlValues& in) {
    if (ScanValues(in, {&F242Int}) != 1) {
        LogAppend("Error for F 242 in control\n");
        FailWithLog(kControlRefusedStatus, "Have not read any integer\n");
    }
    if (!ControlValueInRange('F', 242, 0, &F242Int)) {
        LogAppend("Error for F 242 in control\n");
        FailWithLog(kControlRefusedStatus, "Invalid number on data set: %d\n", F242Int);
    }
}

// F 247: lambda divides by 1 - 2 nu, so nu must stay below 0.5.
void ReadElasticity(const ControlValues& in, int n) {
    ReadF(in, n, kLine, {&YoungModulus, &PoissonRatio});
    if (!(PoissonRatio < 0.5)) RefuseF(n, kLine);
    LameLambda = YoungModulus * PoissonRatio / ((1.0 + PoissonRatio) * (1.0 - 2.0 * PoissonRatio));
}

constexpr int kInflowProfile = 202;

// F 202 alone or with its option only is refused as any data set short of
// its values is, but the refusal names the value a newcomer leaves out: the
// logarithmic profile divides by its roughness height.
void ReadInflowProfile(const ControlValues& in) {
    const int given = ReadCount(in, {&InflowProfileOption, &InflowRoughness});
    if (given < 2) {
        LogAppend("Error for F 202 in control\n");
        FailWithLog(kControlRefusedStatus,
                    "F 202 takes two values: the inflow profile (0 none; 1 or more the logarithmic profile) and its "
                    "roughness height in m, as in F 202 1 0.02\n");
    }
    if (!AllWithin(kInflowProfile, {&InflowProfileOption, &InflowRoughness})) {
        RefuseF(kInflowProfile, kPlain);
    }
}

// The data sets that read their values into their targets and nothing more.
std::span<const FTargets> Plain() {
    static int unusedInt = 0;
    static const FTargets kTable[] = {
        {201, {&VegVariableCount, &VegLevelCount, &VegTimeCount}}, {203, {&VerticalVelocityLimit}},
        {204, {&F204Value}}, {205, {&BedChangeVariant}}, {209, {&MaxGridDepth}}, {210, {&unusedInt}},
        {219, {&FlushLimit}}, {221, {&UnsteadyConvergenceFlag}}, {222, {&BedOutflowDefectOption}},
        {223, {&CoefficientCheckOption}}, {224, {&SurfaceResidualLimit}}, {225, {&GeodataScale, &GeodataOffset}},
        {226, {&F226Option}}, {227, {&F227Int}}, {229, {&FroudeLevelLimitOption}}, {230, {&F230Option}},
        {231, {&F231Option}}, {232, {&F232Int1, &F232Int2, &F232Value3}}, {233, {&SurfaceVariant}},
    };
    return kTable;
}

// The same, refused with a line end.
std::span<const FTargets> PlainWithLineEnd() {
    static int unusedInt = 0;
    static double unusedReal = 0.0;
    static const FTargets kTable[] = {
        {208, {&TimeOrder}}, {212, {&DiagnosticOutputOption}}, {213, {&unusedInt, &unusedReal}},
        {214, {&BedSlopeCorrectionA, &BedSlopeAngleA, &BedSlopeCoefA1, &BedSlopeCoefA2, &BedSlopeCoefA3}},
        {215, {&BedSlopeCorrectionB, &BedSlopeCoefB}}, {216, {&BedSlopeCorrectionC, &BedSlopeAngleC}},
        {217, {&BedSlopeCorrectionD, &BedSlopeCoefD, &BedSlopeAngleD}}, {234, {&F234Option}},
        {236, {&LayerBlockOption, &LayerBlockViscosity, &SoilCohesion, &SoilFrictionCoef}},
        {239, {&PlanSolverSweeps1, &PlanSolverSweeps2}}, {241, {&F241Option}},
        {244, {&TrekantValueRelax, &TrekantRelax}}, {245, {&TrekantOption, &F245Int2, &unusedInt}},
        {248, {&StressComputationOption}}, {249, {&F249Option}},
    };
    return kTable;
}

}  // namespace

bool ReadDataSetF200(int n, const ControlValues& in) {
    switch (n) {
        case 200: ReadInitialTurbulence(in, n); break;
        case kInflowProfile: ReadInflowProfile(in); break;
        case 206: ReadThreadCount(in, n); break;
        case 218: ReadBugtrap(in, n); break;
        case 235: ReadTrekantOption(in, n); break;
        case 237: ReadGroupDischarge(in, n); break;
        case 238: ReadBlockCoupling(in, n); break;
        case 242: ReadF242(in); break;
        case 246: {
            std::initializer_list<ValueRef> values = {&F246Int1, &F246Int2, &F246Int3,
                                                     &SurfaceSlopeLimit};
            if (ReadCount(in, values) < 4) {
                FailWithLog(kControlRefusedStatus, "Error for F 246 in control, not correct number of parameters\n");
            }
            break;
        }
        case 247: ReadElasticity(in, n); break;
        default: return ReadByTable(in, n, kPlain, Plain()) || ReadByTable(in, n, kLine, PlainWithLineEnd());
    }
    return true;
}

// The logarithmic inflow profile divides by its roughness, which F 16 may
// also have set, before or after F 202.
void RecheckDataSetsF200() {
    if (InflowProfileOption > 0 && InflowRoughness <= 0.0) {
        LogAppend("Error for F 202 in control\n");
        FailWithLog(kControlRefusedStatus,
                    "F 202 %d gives the inflow a logarithmic profile, which needs a roughness height above 0 m: give "
                    "it as the second value of F 202 (F 202 %d 0.02) or with F 16\n",
                    InflowProfileOption, InflowProfileOption);
    }
    if (BugtrapCell >= MaxCeller) RefuseF(kBugtrap, kPlain);
}
