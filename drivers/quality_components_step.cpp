// The water-quality components inside an inner pass of WaterSolve: one
// convection-diffusion equation per component on the whole grid, with the
// coefficients of the flow shared by all of them and no relaxation.
#include <algorithm>

#include "drivers/flow_drivers.h"
#include "drivers/water_pass.h"
#include "flow/flow_services.h"
#include "quality/quality_services.h"
#include "state/cell_lookup.h"
#include "solver/cell_stencil.h"
#include "state/globals.h"
#include "state/range_scope.h"

namespace {

constexpr double kUnsteadyTimeStep = 1e-8;
constexpr int kFirstComponentEquation = 8;
// Without relaxation the completion only adds the neighbour sums.
constexpr double kNoRelaxation = 1.0;

bool Unsteady() { return TimeStep > kUnsteadyTimeStep; }

// Cells linked across a block boundary carry the flow of their partner.
void TakeLinkedFlow() {
    if (!Clink.exists()) return;
    for (int c = 1; c <= NoCells; ++c) {
        const int l = Clink[c];
        if (!IsGridCell(l)) continue;
        for (Array1<double>* a : {&Cu, &Cv, &Cw, &Ck, &Cepsilon, &Pres, &Ceddyvisc}) (*a)[c] = (*a)[l];
    }
}

void DesignateRow(FieldRef<double>& ref, Array2<double>& a, int row) {
    ref.designate(a.data() + static_cast<size_t>(row) * a.extent2(), a.extent2());
}

// The far coefficients follow the scheme the solver takes for the component.
void AssembleComponent(int component) {
    const bool far = ConvectionSchemeOf(kFirstComponentEquation + component) == 1 && FarArraysExist();
    for (int c = 1; c <= NoCells; ++c) {
        Cap[c] = 0.0;
        Csource[c] = 0.0;
    }
    DesignateRow(Cf, Components, component);
    AddSplitFaceSums(1, NoCells, far);
    CompleteCellEquations(1, NoCells, kNoRelaxation, Cf.data(), far);
    Equation = kFirstComponentEquation + component;
    if (NoBoundaryCells > 0) AddBlockInterfaceSources();
    ComputeComponentSources();
    if (Unsteady() && ComponentsOld.exists() && static_cast<size_t>(component) < ComponentsOld.extent1() &&
        ComponentsOld.extent2() > static_cast<size_t>(NoCells)) {
        DesignateRow(Cf_old, ComponentsOld, component);
        for (int c = 1; c <= NoCells; ++c) {
            const double storage = 1000.0 * Cvol[c] / TimeStep;
            Cap[c] += storage;
            Csource[c] += storage * Cf_old[c];
        }
    }
    DesignateRow(Cf, Components, component);
}

}  // namespace

void SolveWaterQualityComponents(int pass) {
    if (NoComponents <= 0 || !Components.exists() || Components.extent2() <= static_cast<size_t>(NoCells)) return;
    // The components cover every cell while the flow may work on part of
    // the grid: the flow's range is put back when the components are done.
    const SavedRanges flowRanges;
    FirstCell = FirstSurface = 1;
    LastCell = NoCells;
    LastSurface = NoSurfaces;
    if (NoBoundaryCells > 0) TakeLinkedFlow();
    Equation = kFirstComponentEquation;
    ComputeEddyViscosity(1, NoCells);
    ComputeSurfaceFluxes(1, NoSurfaces);
    ComputeConvectionDiffusionCoefficients(1, NoSurfaces);
    int builtScheme = ConvectionSchemeOf(kFirstComponentEquation);
    const int components = std::min(NoComponents, static_cast<int>(Components.extent1()));
    for (int component = 0; component < components; ++component) {
        // F 63 1 makes the first two components second-order and leaves the
        // others first-order. Second-order neighbour terms without their far
        // coefficients give a cell more from its neighbours than its diagonal
        // holds, and the component grows without bound: a component of the
        // other scheme has the coefficients built again for its own.
        const int equation = kFirstComponentEquation + component;
        if (ConvectionSchemeOf(equation) != builtScheme) {
            Equation = equation;
            builtScheme = ConvectionSchemeOf(equation);
            ComputeConvectionDiffusionCoefficients(1, NoSurfaces);
        }
        AssembleComponent(component);
        SolveComponentEquation();
    }
    if (FlagTSC == 0 && CompresInterval != 0 && pass == NoIterPerStep && IsMultipleOf(Iter, CompresInterval)) {
        WriteCompresFile();
    }
}
