// Letter C: the water-quality components carried through the frozen flow
// field, one convection-diffusion equation per component on the shared
// coefficients, with the sources of the Q data sets.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "base/fatal.h"
#include "base/letter_record.h"
#include "base/log.h"
#include "base/output_file.h"
#include "base/status.h"
#include "drivers/flow_drivers.h"
#include "flow/flow_services.h"
#include "grid/grid_services.h"
#include "quality/component_terms.h"
#include "quality/quality_services.h"
#include "solver/cell_stencil.h"
#include "state/globals.h"

namespace {

constexpr int kFirstComponentEquation = 8;
constexpr double kUnsteadyTimeStep = 1e-8;

bool Unsteady() { return TimeStep > kUnsteadyTimeStep; }

bool FarCoefficientsInUse(int equation) {
    return ConvectionSchemeOf(equation) == 1 && Caee.exists() && Cann.exists() && Cass.exists() && Caww.exists() &&
           Catt.exists() && Cabb.exists();
}

// The diagonal of the shared equation: the neighbour sums (nothing crosses
// the water surface) and the storage of an unsteady run. A second-order
// equation takes its far neighbours in all six directions, as the solver
// does: a diagonal without the vertical ones let a conservative component
// lose some of what it stored at every step.
void BuildCentralCoefficients(int equation) {
    const bool far = FarCoefficientsInUse(equation);
    for (int c = 1; c <= NoCells; ++c) {
        if (Ccellt[c] == 0) Cat[c] = 0.0;
        Cap[c] = Cae[c] + Caw[c] + Cat[c] + Cab[c] + Cas[c] + Can[c];
        if (far) Cap[c] += Caee[c] + Cann[c] + Cass[c] + Caww[c] + Catt[c] + Cabb[c];
    }
    if (!Unsteady()) return;
    for (int c = 1; c <= NoCells; ++c) Cap[c] += Cvol[c] * kWaterDensity / TimeStep;
}

bool ComponentRowsHeld() {
    const size_t rows = static_cast<size_t>(NoComponents);
    const size_t cells = static_cast<size_t>(NoCells) + 1;
    if (!Components.exists() || Components.extent1() < rows || Components.extent2() < cells) return false;
    return !Unsteady() || (ComponentsOld.exists() && ComponentsOld.extent1() >= rows && ComponentsOld.extent2() >= cells);
}

// Gives Cf back as the driver found it, also when a solve ends the run.
class ComponentField {
public:
    explicit ComponentField(int k) : saved_(Cf.save()) {
        Cf.designate(Components.data() + static_cast<size_t>(k) * Components.extent2(), Components.extent2());
    }
    ~ComponentField() { Cf.restore(saved_); }
    ComponentField(const ComponentField&) = delete;
    ComponentField& operator=(const ComponentField&) = delete;

private:
    FieldRef<double>::Saved saved_;
};

// Csource of component k before its sources: the storage of the old values
// in an unsteady run, nothing in a steady one.
void StartComponentSource(int k) {
    if (Unsteady()) {
        for (int c = 1; c <= NoCells; ++c) Csource[c] = Cvol[c] * kWaterDensity * ComponentsOld[k][c] / TimeStep;
    } else {
        for (int c = FirstCell; c <= LastCell; ++c) Csource[c] = 0.0;
    }
}

// The coefficients every component shares, built for the convection scheme
// the solver takes for the component. F 63 1 makes the first two
// components second-order and leaves the others first-order: a component
// solved without the far coefficients of second-order neighbour terms
// gains from its neighbours more than its diagonal holds and grows without
// bound, so a component of the other scheme has the coefficients built
// again for its own.
class SharedEquation {
public:
    explicit SharedEquation(int equation) : scheme_(ConvectionSchemeOf(equation)) { Keep(); }

    void PrepareFor(int equation) {
        if (ConvectionSchemeOf(equation) == scheme_) return;
        Equation = equation;
        scheme_ = ConvectionSchemeOf(equation);
        for (int c = FirstCell; c <= LastCell; ++c) Cap[c] = 0.0;
        ComputeConvectionDiffusionCoefficients(FirstSurface, LastSurface);
        BuildCentralCoefficients(equation);
        Keep();
    }

    // The sources of one component (inflow water, fixed values) add to
    // Cap: every component and pass starts from the shared one.
    void RestoreCap() const { std::copy(baseCap_.begin(), baseCap_.end(), Cap.data()); }

private:
    void Keep() { baseCap_.assign(Cap.data(), Cap.data() + NoCells + 1); }

    int scheme_;
    std::vector<double> baseCap_;
};

void SolveStep(int step, SharedEquation& shared) {
    if (Unsteady()) {
        for (int k = 0; k < NoComponents; ++k) {
            for (int c = 1; c <= NoCells; ++c) ComponentsOld[k][c] = Components[k][c];
        }
        stime += TimeStep;
    }
    for (int pass = 0; pass < NoIterPerStep; ++pass) {
        for (int k = 0; k < NoComponents; ++k) {
            SetStatusText("Loop0 %d %d %d", step, pass, k);
            shared.PrepareFor(kFirstComponentEquation + k);
            Equation = kFirstComponentEquation + k;
            shared.RestoreCap();
            StartComponentSource(k);
            ComputeComponentSources();
            if (NoBoundaryCells > 0) AddBlockInterfaceSources();
            const ComponentField field(k);
            SolveComponentEquation();
        }
    }
}

}  // namespace

int ComputeComponents() {
    LogAppend("Started components\n");
    if (NoCells <= 0 || !Cap.exists()) {
        NoteTaskShort("the component computation has no cells (no grid before it, letter U), so no component is "
                      "computed");
        return 0;
    }
    if (NoComponents > 0 && !ComponentRowsHeld()) {
        NoteTaskShort("the component arrays do not hold %d components of %d cells", NoComponents, NoCells);
        return 0;
    }
    metric();
    InitialiseFlowRun();
    // Without a flow computation before it the active range is not set yet.
    SetActiveCellRange();
    if (FirstCell < 1 || LastCell < FirstCell || LastCell > NoCells) {
        NoteTaskShort("the component computation has no active cells (first cell %d, last cell %d)", FirstCell,
                      LastCell);
        return 0;
    }
    if (FlowInitialisedFlag == 0) {
        SetInflowBoundaryConditions();
        ComputeSurfaceFluxes(FirstSurface, LastSurface);
    }
    FlowInitialisedFlag = 1;

    Equation = kFirstComponentEquation;
    ComputeEddyViscosity(FirstCell, LastCell);
    for (int c = FirstCell; c <= LastCell; ++c) Cap[c] = 0.0;
    stime = 0.0;
    ComputeConvectionDiffusionCoefficients(FirstSurface, LastSurface);
    BuildCentralCoefficients(kFirstComponentEquation);
    if (Unsteady()) {
        for (int k = 0; k < NoComponents; ++k) {
            for (int c = 1; c <= NoCells; ++c) Components[k][c] = 0.0;
        }
    }
    if (NoBoundaryCells > 0) AddBlockInterfaceSources();
    // The component steps write no monitor line, so `timeo` stays as the
    // flow before them left it: emptied here, `F 2 UWC` lost the W steps' lines.

    const int steps = Unsteady() ? iterGlobalMax : 1;
    if (NoComponents <= 0) {
        NoteTaskShort("F 50 gives no water-quality component to compute");
        return 0;
    }
    SharedEquation shared(kFirstComponentEquation);
    for (int step = 0; step < steps; ++step) SolveStep(step, shared);
    NoteTaskEnd(TaskEnd::kTask);
    return 0;
}
