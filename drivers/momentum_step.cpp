// The start of an inner pass of WaterSolve and its momentum step: the
// coefficients shared by U, V and W, then each component's sources,
// assembly, relaxation and solve.
//
// Both paths, serial and chunked, add the same terms in the same order, so
// the physics does not depend on F 206: the chunked path runs the cell-local
// steps in parallel regions and every step that reaches across chunks
// serially between them.
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "base/region_fatal.h"
#include "base/status.h"
#include "drivers/flow_drivers.h"
#include "drivers/momentum_sources.h"
#include "drivers/residuals.h"
#include "drivers/water_pass.h"
#include "flow/flow_services.h"
#include "grid/grid_services.h"
#include "solver/face_interpolation.h"
#include "solver/solver_services.h"
#include "state/globals.h"

namespace {

// A time step above this counts as unsteady; Unsteady() gates the transient terms on it, so a
// steady run (time step 0) adds none.
constexpr double kUnsteadyTimeStep = 1e-8;
// FormInverseCoefficients accepts a centre coefficient only within [kLeastCap, kLargestCap]; any
// other value, NaN included, leaves CinvAp of that cell untouched and is noted for a report.
constexpr double kLeastCap = 1e-30;
constexpr double kLargestCap = 1e20;
// A bed cell whose Ckdist over the square root of its bottom face area falls below this counts as
// thin: Ckdist 0.05 over a 100 m2 face gives 0.05 / 10 = 0.005, so its column's inverses are
// averaged.
constexpr double kThinColumnRatio = 0.01;
// Passed to SetModuleName at the start of every inner pass.
constexpr char kPassModuleName[] = " DE-Voru             ";

// G 50 integers of the momentum step.
constexpr int kSwitchMomentumCoefficients = 1;
// Index of OpenMPSwitches for the assembly of each velocity equation.
constexpr int kSwitchMomentumAssembly = 2;

bool Unsteady() { return TimeStep > kUnsteadyTimeStep; }
// Scheme 1 brings the far (second-neighbour) coefficients into play.
bool SecondOrder(int eq) { return ConvectionScheme[eq] == 1; }

// ---- Momentum coefficients ----------------------------------------------

void ZeroNeighbourCoefficients(int first, int last, bool far) {
    // Cleared before the face passes add into them, since those passes accumulate.
    for (Array1<double>* a : {&Cae, &Caw, &Can, &Cas, &Cat, &Cab}) {
        for (int c = first; c <= last; ++c) (*a)[c] = 0.0;
    }
    // The far arrays are cleared only when U's scheme is second order and all six exist.
    if (!far || !FarArraysExist()) return;
    for (Array1<double>* a : {&Caee, &Caww, &Cann, &Cass, &Catt, &Cabb}) {
        for (int c = first; c <= last; ++c) (*a)[c] = 0.0;
    }
}

// Eddy viscosity comes first because the face coefficients built afterwards use it; with a check
// option the zeroed coefficients are then overwritten with -10 so unset ones can be found.
void ResetMomentumCoefficients(int first, int last) {
    ComputeEddyViscosity(first, last);
    ZeroNeighbourCoefficients(first, last, SecondOrder(1));
    if (CoefficientCheckOption > 0) MarkCoefficientsUnset(first, last);
}

// The chunked path computes per-range terms in parallel and then finishes the parts that reach
// across chunks serially.
void ConvectionDiffusionOverActiveSurfaces(bool parallel) {
    if (parallel && FacePassesMayRunInChunks()) {
        RunOverRange(true, FirstSurface, LastSurface, ComputeConvectionDiffusionRange);
        FinishConvectionDiffusion(FirstSurface, LastSurface);
    } else {
        ComputeConvectionDiffusionCoefficients(FirstSurface, LastSurface);
    }
}

}  // namespace

// Equation is 1 because the coefficients are built once for U and shared by V and W.
void BuildMomentumCoefficients() {
    Equation = 1;
    const bool parallel = StepRunsInParallel(kSwitchMomentumCoefficients);
    RunOverRange(parallel, FirstCell, LastCell, ResetMomentumCoefficients);
    // Surface fluxes are refreshed only after SolveVelocityEquation has set the flag, i.e. from
    // the second build on.
    if (CoefficientsInitialisedFlag == 1) {
        if (parallel) {
            RunOverRange(true, FirstSurface, LastSurface, ComputeSurfaceFluxRange);
            FinishSurfaceFluxes();
        } else {
            ComputeSurfaceFluxes(FirstSurface, LastSurface);
        }
    }
    if (TrekantOption >= 8 && TrekantOption <= 23) RelaxTrekantFluxes(FirstCell, LastCell);
    if (SecondOrder(1)) {
        RunOverRange(parallel && FacePassesMayRunInChunks(), FirstSurface, LastSurface, ComputeSecondOrderCoefficients);
        // The solvers read the split-face lists whatever pass built the
        // coefficients; without this they would hold the previous equation's.
        if (SplitFaceFlag > 0) ComputeMultiNeighbourCoefficients();
    } else {
        ConvectionDiffusionOverActiveSurfaces(parallel);
    }
    Stamp(3);
    if (CoefficientCheckOption == 1) CheckCoefficientSigns();
}

// ---- Sources ----------------------------------------------------------------

void DesignateVelocityField(int eq) {
    // Index eq - 1 picks the component, so eq must be 1, 2 or 3.
    Array1<double>* fields[3] = {&Cu, &Cv, &Cw};
    Array1<double>* olds[3] = {&Cu_old, &Cv_old, &Cw_old};
    Array1<double>* olds2[3] = {&Cu_old2, &Cv_old2, &Cw_old2};
    Cf.designate(*fields[eq - 1]);
    Cf_old.designate(*olds[eq - 1]);
    // The second old level is linked only for a time order of at least 1.
    if (TimeOrder >= 1) Cf_old2.designate(*olds2[eq - 1]);
}

// The global option is swapped only for this call and restored, so later callers see their own
// setting.
void PressureGradientWithOption(int option, int first, int last) {
    const int kept = PressureGradientOption;
    PressureGradientOption = option;
    AddPressureGradientForce(first, last);
    PressureGradientOption = kept;
}

// Cap and Csource are cleared per chunk before the wall laws add to them; with a layer block the
// pressure force is left out here and added serially by AddLayerBlockPressureGradient.
void ClearAndAddWallSources(int first, int last) {
    for (int c = first; c <= last; ++c) {
        Cap[c] = 0.0;
        Csource[c] = 0.0;
    }
    ApplyWallLaws(first, last);
    if (LayerBlockOption == 0) AddPressureGradientForce(first, last);
}

namespace {

// A diffusive coupling of the cell above each bed cell of the layer block
// to its bottom face.
void AddBlockFluxSource() {
    int block = 0;
    // Searches from the highest block down, so the layer block with the largest index (capped by
    // kMaxBlocks) is taken.
    for (int b = std::min(NoBlocks, kMaxBlocks); b >= 1 && block == 0; --b) {
        if (BlockTable[b].layerBlock == 1) block = b;
    }
    if (block == 0 || BlockTable[block].lastColumn == 0) return;
    for (int b = BlockTable[block].firstColumn; b <= BlockTable[block].lastColumn; ++b) {
        // The cell directly above each column's bed cell; a column of one cell has none and is
        // skipped.
        const int c = Ccellt[Bcellt[b]];
        if (c == 0) continue;
        // Adds area times eddy viscosity over Ckdist to the diagonal.
        Cap[c] += Farea[Csurfb[c]] * Ceddyvisc[c] / Ckdist[c];
    }
}

// With a layer block the soil and the water blocks take their own variants
// of the pressure gradient.
void AddLayerBlockPressureGradient() {
    // Without TSC or selection values, block 1 takes gradient option 5 and block 2 option 6 over
    // their own cell ranges.
    if (FlagTSC < 1 || NoBlockSelectionValues < 1) {
        AddBlockFluxSource();
        PressureGradientWithOption(5, BlockTable[1].firstCell, BlockTable[1].lastCell);
        if (NoBlocks >= 2) PressureGradientWithOption(6, BlockTable[2].firstCell, BlockTable[2].lastCell);
        return;
    }
    if (AppendedBlockFlag != 0) AddBlockFluxSource();
    // Otherwise the whole active range takes option 5, or 6 when a block is appended.
    PressureGradientWithOption(AppendedBlockFlag == 0 ? 5 : 6, FirstCell, LastCell);
}

}  // namespace

bool FarArraysExist() {
    return Caee.exists() && Caww.exists() && Cass.exists() && Cann.exists() && Catt.exists() && Cabb.exists();
}

// After a chunked run ReportRegionFatal raises, on the calling thread, any fatal error a chunk
// recorded.
void RunOverRange(bool parallel, int first, int last, void (*work)(int, int)) {
    if (parallel) {
        RunInChunks(first, last, NoThreads, work);
        ReportRegionFatal();
    } else {
        work(first, last);
    }
}

double SumOverChunks(int first, int last, double (*work)(int, int)) {
    const int chunks = NoThreads;
    double sum = 0.0;
    // Threads are sized by the item count; schedule(static, 1) deals chunks round-robin and the
    // reduction adds their partial sums; with one thread the loop runs serially.
    const int threads = ThreadsForItems(last - first + 1, chunks);
#pragma omp parallel for num_threads(threads) schedule(static, 1) reduction(+ : sum) if (threads > 1)
    for (int n = 0; n < chunks; ++n) {
        const ChunkBounds b = Chunk(first, last, chunks, n);
        if (b.first <= b.last) sum += work(b.first, b.last);
    }
    ReportRegionFatal();
    return sum;
}

// Adds the split-face neighbour coefficients to each cell's centre; the neighbour count is clamped
// to the stored width so the loop stays inside the arrays.
void AddSplitFaceSums(int first, int last, bool far) {
    if (SplitFaceFlag <= 0 || !Cnocellse.exists() || !CaMultiE.exists()) return;
    far = far && CbMultiE.exists();
    struct Side {
        Array1<int>* count;
        Array2<double>* a;
        Array2<double>* b;
    };
    const Side sides[4] = {{&Cnocellse, &CaMultiE, &CbMultiE},
                           {&Cnocellsw, &CaMultiW, &CbMultiW},
                           {&Cnocellsn, &CaMultiN, &CbMultiN},
                           {&Cnocellss, &CaMultiS, &CbMultiS}};
    for (int c = first; c <= last; ++c) {
        for (const Side& s : sides) {
            const int m = std::min<int>((*s.count)[c], static_cast<int>(s.a->extent2()));
            for (int i = 0; i < m; ++i) {
                Cap[c] += (*s.a)[c][i];
                if (far) Cap[c] += (*s.b)[c][i];
            }
        }
    }
}

void FormTransientInverse(int first, int last) {
    if (!CinvAp_transient.exists()) return;
    // The inverse of the transient and source part alone; a cell without
    // one (a steady run) gets no correction from it rather than 1/0.
    for (int c = first; c <= last; ++c) CinvAp_transient[c] = Cap[c] > 0.0 ? RelaxVelocity / Cap[c] : 0.0;
}

// The order matters: transient and dead-end terms go in before FormTransientInverse reads Cap, and
// the doublings come after CompleteCellEquations so they act on the finished coefficient.
void CompleteMomentumCells(int first, int last) {
    if (first > last) return;
    // With F74Flag set the transient terms are added instead after the wide-column doubling, in
    // AssembleVelocityEquation.
    if (F74Flag == 0 && Unsteady()) AddTransientTerms(first, last);
    if (DeadEndCellFlag == 1 && CdeadEndFlag.exists()) {
        for (int c = first; c <= last; ++c) {
            // A large diagonal (1000 times the volume, e.g. 2000 for 2 m3) holds the dead-end cell
            // near its current value.
            if (CdeadEndFlag[c] == 1) Cap[c] += 1000.0 * Cvol[c];
        }
    }
    // Formed only for U.
    if (SchemeVariant == 1 && Equation == 1) FormTransientInverse(first, last);
    const bool far = SecondOrder(Equation) && FarArraysExist();
    AddSplitFaceSums(first, last, far);
    CompleteCellEquations(first, last, RelaxVelocity, Cf.data(), far);
    // Doubling Cap and adding 0.5 * Cf * (new Cap) keeps the current value a solution: Cap 4, Cf
    // 1.5 gives Cap 8 and a source up by 6 = 4 * 1.5.
    if (TrekantOption == 11 && Ctrekant.exists()) {
        for (int c = first; c <= last; ++c) {
            if (Ctrekant[c] > 0) DoubleCentreCoefficient(c);
        }
    }
    // Integer 1 doubles only wide cells alone in their column, 2 every wide-column cell; 3 reaches
    // into neighbours and runs serially afterwards.
    if (F291Int2 == 1 || F291Int2 == 2) {
        for (int c = first; c <= last; ++c) {
            if ((F291Int2 == 2 || AloneInColumn(c)) && WideColumn(c)) DoubleCentreCoefficient(c);
        }
    }
}

namespace {

// Smallest cell index seen with an out-of-range centre coefficient, 0 for none; atomic because
// chunks note into it concurrently.
std::atomic<int> g_out_of_range_cell{0};

void NoteOutOfRange(int c) {
    int seen = g_out_of_range_cell.load(std::memory_order_relaxed);
    // On failure compare_exchange_weak reloads `seen`; the loop ends once c is stored or a smaller
    // nonzero index is already there.
    while ((seen == 0 || c < seen) && !g_out_of_range_cell.compare_exchange_weak(seen, c, std::memory_order_relaxed)) {
    }
}

double ResidualOfRange(int first, int last) { return first > last ? 0.0 : ComputeResidualRange(first, last); }

// For U the inverses and the residual are formed in the same chunk pass.
double InverseAndResidualOfRange(int first, int last) {
    FormInverseCoefficients(first, last);
    return ResidualOfRange(first, last);
}

void AssembleVelocityEquation(int eq) {
    const bool parallel = StepRunsInParallel(kSwitchMomentumAssembly);
    RunOverRange(parallel, FirstCell, LastCell, ClearAndAddWallSources);
    // Every F 236 but 0 takes the layer block's variants, as the other
    // drivers do: the chunks above leave the pressure force out for them all.
    if (LayerBlockOption != 0) AddLayerBlockPressureGradient();
    Stamp(5);
    SetMomentumBoundarySources();
    AddMomentumForces(eq);
    Stamp(6);
    DesignateVelocityField(eq);
    RunOverRange(parallel, FirstCell, LastCell, CompleteMomentumCells);
    // Serial because it reaches side neighbours that may lie in other chunks.
    if (F291Int2 == 3) DoubleAroundWideColumns();
    if (F74Flag != 0 && Unsteady()) RunOverRange(parallel, FirstCell, LastCell, AddTransientTerms);
    if (BlockInterfaceOption >= 11 && BlockInterfaceOption <= 19) CopyBlockBoundaryValues();
    // Only one out-of-range cell is reported, after the region; thin-column averaging walks whole
    // columns, so it runs after the chunks.
    if (parallel) {
        const double sum = SumOverChunks(FirstCell, LastCell, eq == 1 ? InverseAndResidualOfRange : ResidualOfRange);
        ReportOutOfRangeCap();
        if (eq == 1 && F327Option == 1) AverageThinColumnInverses();
        StoreResidualSum(sum);
    } else {
        if (eq == 1) {
            FormInverseCoefficients(FirstCell, LastCell);
            ReportOutOfRangeCap();
            if (F327Option == 1) AverageThinColumnInverses();
        }
        // The serial path resets the equation's maximum residual before ComputeResidual refills
        // it.
        MaxResidual[eq] = 0.0;
        ComputeResidual(FirstCell, LastCell);
    }
}

}  // namespace

bool StepRunsInParallel(int step) {
    // No worker threads means every step is serial; e.g. switch value 2 makes step 1 parallel but
    // step 2 serial.
    if (NoThreads <= 0) return false;
    const int sw = OpenMPSwitches[step];
    // Integers 0, 2 and 9 make their step serial at any value but 0; the
    // others only at 1.
    if (step == 0 || step == 2 || step == 9) return sw == 0;
    return sw != 1;
}

// Examples: v 11 on pass 1 of a non-turbulence equation gives multigrid, on pass 2 none; v 2 on
// pass 1 gives block correction; turbulence equations (5, 6) get multigrid only with v 10.
Acceleration AccelerationFor(int v, int pass, int iter, bool turbulence) {
    const bool first = pass == 1;
    const bool veryFirst = first && iter == 1;
    if (v >= 10 && v <= 12) {
        const bool due = v == 10 || (!turbulence && ((v == 11 && first) || (v == 12 && veryFirst)));
        return due ? Acceleration::kMultigrid : Acceleration::kNone;
    }
    const bool block = v == 1 || (v == 2 && first) || (v == 3 && veryFirst);
    return block ? Acceleration::kBlockCorrection : Acceleration::kNone;
}

void AccelerateEquation(int pass) {
    const bool turbulence = Equation == 5 || Equation == 6;
    switch (AccelerationFor(SolverAcceleration[Equation], pass, Iter, turbulence)) {
        case Acceleration::kMultigrid:
            if (MultigridChoice > 0) SolveMultigrid3D();
            break;
        case Acceleration::kBlockCorrection: ApplyBlockCorrection(); break;
        case Acceleration::kNone: break;
    }
}

// Undoes DesignateVelocityField, pointing the working fields back at their home arrays.
void PointAtEntryFields() {
    Cf.designate(CfHome);
    Cf_old.designate(Cf_oldHome);
}

// -10 cannot be a valid coefficient, so a later sign check can tell which ones no face pass wrote.
void MarkCoefficientsUnset(int first, int last) {
    for (Array1<double>* a : {&Cae, &Caw, &Can, &Cas, &Cat, &Cab}) {
        for (int c = first; c <= last; ++c) (*a)[c] = -10.0;
    }
    if (!SecondOrder(1) || CoefficientCheckOption != 2 || !FarArraysExist()) return;
    for (Array1<double>* a : {&Caee, &Caww, &Cann, &Cass, &Catt, &Cabb}) {
        for (int c = first; c <= last; ++c) (*a)[c] = -10.0;
    }
}

void FormInverseCoefficients(int first, int last) {
    for (int c = first; c <= last; ++c) {
        const double ap = Cap[c];
        // Also a coefficient that is not a number: it would spread NaN
        // through every face flux of the pressure correction.
        if (!(ap >= kLeastCap && ap <= kLargestCap)) {
            NoteOutOfRange(c);
            continue;
        }
        CinvAp[c] = 1.0 / ap;
    }
}

void ReportOutOfRangeCap() {
    // The exchange clears the note so the next assembly starts with none.
    const int c = g_out_of_range_cell.exchange(0, std::memory_order_relaxed);
    if (c != 0) DumpNegativeCapCell(c);
}

void AverageThinColumnInverses() {
    for (int bed = FirstCell; bed <= LastCell; ++bed) {
        // Only bed cells (none below) start a column.
        if (Ccellb[bed] != 0) continue;
        if (!(Ckdist[bed] / std::sqrt(Fareaz[Csurfb[bed]]) < kThinColumnRatio)) continue;
        double sum = 0.0;
        int count = 0;
        // The walk stops at the top or after NoCells cells; the bed cell itself is counted, so
        // count is at least 1 and the division is defined.
        for (int c = bed; c > 0 && count < NoCells; c = Ccellt[c]) {
            sum += CinvAp[c];
            ++count;
        }
        const double mean = sum / count;
        int walked = 0;
        // Every cell of the column gets the mean: inverses 0.1, 0.2, 0.3 all become 0.2.
        for (int c = bed; c > 0 && walked < count; c = Ccellt[c], ++walked) CinvAp[c] = mean;
    }
}

namespace {

void BlendWithOldValues(int first, int last, double keep, bool (*selected)(int)) {
    for (int c = first; c <= last; ++c) {
        // keep 0.5 with new 2 and old 1 gives 1.5.
        if (selected(c)) Cf[c] = keep * Cf[c] + (1.0 - keep) * Cf_old[c];
    }
}

bool HasTrekantCode(int c) { return Ctrekant[c] > 0; }
bool WideColumnCell(int c) { return WideColumn(c); }
bool WideColumnAlone(int c) { return AloneInColumn(c) && WideColumn(c); }

}  // namespace

void SolveVelocityEquation(int pass) {
    Stamp(7);
    // From now on BuildMomentumCoefficients refreshes the surface fluxes.
    CoefficientsInitialisedFlag = 1;
    // Dumps the trap cell on the iteration after BugtrapIter, for passes 1 and 2 only.
    if (BugtrapIter + 1 == Iter && pass < 3 && BugtrapCell != 0) DumpBugtrapCell(pass);
    AccelerateEquation(pass);
    Stamp(8);
    SolveEquation();
    if (Cf_old.exists() && OldFieldsFollowIterations()) {
        if (TrekantOption == 10 && Ctrekant.exists()) {
            // TrekantValueRelax is the weight of the old value.
            BlendWithOldValues(FirstCell, LastCell, 1.0 - TrekantValueRelax, HasTrekantCode);
        }
        if (F291Int1 == 1) BlendWithOldValues(FirstCell, LastCell, 0.5, WideColumnCell);
        if (F291Int1 == 2) BlendWithOldValues(FirstCell, LastCell, 0.2, WideColumnAlone);
    }
    if (BlockInterfaceOption >= 1 && BlockInterfaceOption <= 9) AverageBlockInterfaces();
    Stamp(9);
}

// The coefficients are shared by U, V and W; a component whose K 6 scheme
// differs from the one before it gets them anew.
void RefreshCoefficients(int eq) {
    // Unlike StepRunsInParallel, a second-order scheme also forces the serial path here.
    const bool serial =
        NoThreads == 0 || OpenMPSwitches[kSwitchMomentumCoefficients] == 1 || SecondOrder(eq);
    ConvectionDiffusionOverActiveSurfaces(!serial);
}

void SolveMomentumEquations(int pass) {
    Stamp(2);
    BuildMomentumCoefficients();
    for (int eq = 1; eq <= 3; ++eq) {
        // With a column flux option W is not solved.
        if (eq == 3 && ColumnFluxOption != 0) break;
        Equation = eq;
        DesignateVelocityField(eq);
        if (eq > 1 && ConvectionScheme[eq] != ConvectionScheme[eq - 1]) RefreshCoefficients(eq);
        Stamp(4);
        AssembleVelocityEquation(eq);
        SolveVelocityEquation(pass);
    }
}

void RebuildAfterGridChange() {
    Equation = 1;
    // Cleared before the rebuild so it runs once per grid change; metric must precede the flow
    // set-up, and the surface fluxes come last because they need the boundary conditions.
    GridChangedFlag = 0;
    metric();
    InitialiseFlowRun();
    SetInflowBoundaryConditions();
    ComputeSurfaceFluxes(FirstSurface, LastSurface);
}

bool RunInnerPass(int pass, double* largestResidual) {
    SetModuleName(kPassModuleName);
    Stamp(1);
    if (GridChangedFlag == 1) RebuildAfterGridChange();
    if (AppendedBlockFlag == 1) RunLayerBlockTasks(pass);
    // Scheme variant 5 replaces the momentum step by the pseudo-velocity step alone.
    if (SchemeVariant == 2 || SchemeVariant == 4 || SchemeVariant == 5) SolvePseudoVelocityStep(pass);
    if (DebugOption == 'A') CheckGridNeighbours();
    if (SchemeVariant != 5) SolveMomentumEquations(pass);
    // The result of the pressure correction and turbulence decides whether iteration goes on; the
    // working fields are reset first whatever it returns.
    const bool goOn = SolvePressureCorrectionAndTurbulence(pass, largestResidual);
    PointAtEntryFields();
    return goOn;
}
