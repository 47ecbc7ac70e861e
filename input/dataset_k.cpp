// Handlers of the data sets K.
#include <cstring>

#include "base/fatal.h"
#include "input/control_reader.h"
#include "input/control_description.h"
#include "state/globals.h"

RIVAX_PARAMS_K(RIVAX_DEFINE_PARAM)

double RelaxationFactors[kEquationTableSize];
int SolverSweeps[kEquationTableSize];
int SolverAcceleration[kEquationTableSize];
int ConvectionScheme[kEquationTableSize];

void StoreDefaultsK() {
    RIVAX_PARAMS_K(RIVAX_STORE_DEFAULT)
    std::memset(RelaxationFactors, 0, sizeof RelaxationFactors);
    const double relaxation[kKEquations + 1] = {0.0, 0.8, 0.8, 0.8, 0.2, 0.5, 0.5};
    for (int e = 1; e <= kKEquations; ++e) RelaxationFactors[e] = relaxation[e];
    for (int& s : SolverSweeps) s = 1;
    SolverSweeps[4] = 5;
    std::memset(SolverAcceleration, 0, sizeof SolverAcceleration);
    std::memset(ConvectionScheme, 0, sizeof ConvectionScheme);
}

namespace {

[[noreturn]] void RefuseK(int n) { FailWithLog(kControlRefusedStatus, "Input error for K %d in control", n); }

// K 3: every factor must be read and lie in its range (NaN never does).
void ReadRelaxationFactors(const ControlValues& in) {
    for (int e = 1; e <= kKEquations; ++e) {
        double v = 0.0;
        if (ScanValues(in, {&v}) != 1) RefuseK(3);
        RelaxationFactors[e] = v;
        if (!ControlValueInRange('K', 3, static_cast<size_t>(e - 1), &v)) RefuseK(3);
    }
}

// K 4..K 6: an entry whose value is missing keeps its earlier value, and so
// does every entry after it, since the next read meets the same text.
void ReadEquationInts(const ControlValues& in, int n, int* table) {
    for (int e = 1; e <= kKEquations; ++e) {
        int v = 0;
        if (ScanValues(in, {&v}) != 1) break;
        if (!ControlValueInRange('K', n, static_cast<size_t>(e - 1), &v)) RefuseK(n);
        table[e] = v;
    }
}

}  // namespace

bool ReadDataSetK(int n, const ControlValues& in) {
    switch (n) {
        case 1:
            ScanValues(in, {&iterGlobalMax, &SurfaceUpdateInterval});
            // A negative count of steps would pass for a computation that
            // made none and still wrote its start state as a result.
            if (!ControlValueInRange('K', 1, 0, &iterGlobalMax)) RefuseK(n);
            break;
        case 2:
            ScanValues(in, {&K2Int1, &SurfaceUpdateFlag});
            if (!ControlValuesInRange('K', 2, {&K2Int1, &SurfaceUpdateFlag})) RefuseK(n);
            break;
        case 3: ReadRelaxationFactors(in); break;
        case 4: ReadEquationInts(in, n, SolverSweeps); break;
        case 5: ReadEquationInts(in, n, SolverAcceleration); break;
        case 6: ReadEquationInts(in, n, ConvectionScheme); break;
        default: return false;
    }
    return true;
}
