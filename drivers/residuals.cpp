/*
 * Measures how far the field in Cf is from satisfying the assembled equation of Equation, and
 * turns that into the normalised entries of MaxResidual. ResidualSum checks the equation and cell
 * range, builds the stencil, and then picks one summing loop. The pressure correction sums the
 * continuity defect held in the source. Every other equation sums the neighbour balance, with or
 * without far coefficients and split faces. ComputeResidual accumulates the result for serial
 * callers; ComputeResidualRange returns one chunk's result and StoreResidualSum stores the
 * combined total. While g_keepCells is on, each sum also records its largest cell into the shared
 * g_largestCells under an OpenMP critical section.
 */
#include "drivers/residuals.h"

#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "base/guarded_read.h"
#include "base/region_fatal.h"
#include "drivers/log_lines.h"
#include "solver/cell_stencil.h"
#include "state/flow_data.h"
#include "state/grid_data.h"
#include "state/params_f1.h"
#include "state/params_f100.h"
#include "state/params_f150.h"
#include "state/params_f50.h"
#include "state/params_k.h"
#include "state/run_state.h"
#include "state/sediment_data.h"

namespace {

// Cells above this residual are reported whatever the threshold says.
constexpr double kReportLimit = 10000.0;
// ScaleSet treats a ResidualScale below this as never set, so normalising by it would blow the
// residual up.
constexpr double kSmallestScale = 1e-10;
// The equation whose residual is the continuity defect in the source, rather than a neighbour
// balance of f.
constexpr int kPressureCorrection = 4;

// ---- Reports -------------------------------------------------------------

// Seven values of one array: the cell, then its west, east, north, south,
// bottom and top neighbours (the first `count` of them).
void AddNeighbourLine(LogLines& t, const char* label, const Array1<double>& a, const int* cells, int count) {
    // The loop stops when snprintf fails (a negative return) or the text no longer fits, so line +
    // used never passes the buffer; a truncated line is still printed.
    char line[512];
    int used = std::snprintf(line, sizeof line, "%s:", label);
    for (int i = 0; i < count && used > 0 && static_cast<size_t>(used) < sizeof line; ++i) {
        used += std::snprintf(line + used, sizeof line - used, " %lg", ValueAt(a, cells[i]));
    }
    t.add("%s\n", line);
}

void AddEpsData(LogLines& t, const char* where, int c, const char* end) {
    t.add("Eps-data %s: %d %d %d %d %d %d %lg %lg %lg %lg%s", where, ValueAt(Fflagflow, ValueAt(Csurfw, c)),
          ValueAt(Fflagflow, ValueAt(Csurfe, c)), ValueAt(Fflagflow, ValueAt(Csurfn, c)),
          ValueAt(Fflagflow, ValueAt(Csurfs, c)), ValueAt(Fflagflow, ValueAt(Csurft, c)),
          ValueAt(Fflagflow, ValueAt(Csurfb, c)), ValueAt(Cidist, c), ValueAt(Cjdist, c), ValueAt(Ckdist, c),
          ValueAt(conc, 0, c), end);
}

void AddCellDump(LogLines& t, int c, bool far, bool pressure) {
    const int w = ValueAt(Ccellw, c), e = ValueAt(Ccelle, c), n = ValueAt(Ccelln, c), s = ValueAt(Ccells, c);
    const int b = ValueAt(Ccellb, c), tp = ValueAt(Ccellt, c);
    const int cells[7] = {c, w, e, n, s, b, tp};
    // The pressure dump covers only c and its four horizontal neighbours (w, e, n, s), dropping
    // bottom and top.
    const int count = pressure ? 5 : 7;
    t.add("Source, ap, anb = %lg %lg %lg %lg %lg %lg %lg %lg\n", ValueAt(Csource, c), ValueAt(Cap, c), ValueAt(Caw, c),
          ValueAt(Cae, c), ValueAt(Can, c), ValueAt(Cas, c), ValueAt(Cat, c), ValueAt(Cab, c));
    if (far && !pressure) {
        t.add("anbb = %lg %lg %lg %lg %lg %lg\n", ValueAt(Caww, c), ValueAt(Caee, c), ValueAt(Cann, c),
              ValueAt(Cass, c), ValueAt(Catt, c), ValueAt(Cabb, c));
    }
    t.add("Vol, Ckdist, areas: %lg %lg %lg %lg %lg %lg\n", ValueAt(Cvol, c), ValueAt(Ckdist, c),
          ValueAt(Farea, ValueAt(Csurfw, c)), ValueAt(Farea, ValueAt(Csurfe, c)), ValueAt(Farea, ValueAt(Csurfn, c)),
          ValueAt(Farea, ValueAt(Csurfs, c)));
    AddNeighbourLine(t, "InvAp", CinvAp, cells, count);
    t.add("Fluxes: %lg %lg %lg %lg %lg %lg\n", ValueAt(Fflux, ValueAt(Csurfw, c)), ValueAt(Fflux, ValueAt(Csurfe, c)),
          ValueAt(Fflux, ValueAt(Csurfn, c)), ValueAt(Fflux, ValueAt(Csurfs, c)), ValueAt(Fflux, ValueAt(Csurfb, c)),
          ValueAt(Fflux, ValueAt(Csurft, c)));
    AddNeighbourLine(t, "X-velocities", Cu, cells, count);
    AddNeighbourLine(t, "Y-velocities", Cv, cells, count);
    AddNeighbourLine(t, "Z-velocities", Cw, cells, count);
    AddNeighbourLine(t, "kinen", Ck, cells, count);
    AddNeighbourLine(t, "epsilon", Cepsilon, cells, count);
    if (far && !pressure) {
        // Second neighbours, such as the west neighbour of the west neighbour, which are the cells
        // the far coefficients reach.
        t.add("epsilon,nbb: %lg %lg %lg %lg %lg %lg\n", ValueAt(Cepsilon, ValueAt(Ccellw, w)),
              ValueAt(Cepsilon, ValueAt(Ccelle, e)), ValueAt(Cepsilon, ValueAt(Ccelln, n)),
              ValueAt(Cepsilon, ValueAt(Ccells, s)), ValueAt(Cepsilon, ValueAt(Ccellb, b)),
              ValueAt(Cepsilon, ValueAt(Ccellt, tp)));
    }
    AddNeighbourLine(t, "gamma", Ceddyvisc, cells, count);
    if (!pressure) AddNeighbourLine(t, "Pressure", Pres, cells, count);
    t.add("TurbDensFlag: %d, TurbulenceModel %d, MinGamma %lg, ArtEddyVisc %lg\n", TurbDensFlag, TurbulenceModel,
          MinGamma, ArtEddyVisc);
    AddEpsData(t, "central", c, "\n");
    AddEpsData(t, "west", w, "\n");
    AddEpsData(t, "east", e, "\n");
    AddEpsData(t, "north", n, "\n");
    AddEpsData(t, "south", s, "\n\n");
}

// The one-line report is always written; the full cell dump is added only under debug option 'E'.
// All lines are gathered and then flushed once.
void ReportLargeResidual(int c, double residual, double value, bool far, bool pressure) {
    LogLines t;
    t.add("Large residual for f(%d,%d) : %lg, value: %lf\n", c, Equation, residual, value);
    if (DebugOption == 'E') AddCellDump(t, c, far, pressure);
    t.flush();
}

// ---- Where the largest residual lies ---------------------------------------

bool g_keepCells = false;
// Indexed by Equation; an entry whose cell is 0 or less is empty and takes the next chunk's
// result.
std::array<ResidualCell, kEquationTableSize> g_largestCells{};

// Ties go to the lower cell, so the merged result does not depend on the order of the chunks. For
// example, size 2.0 at cells 7 and 3 keeps cell 3.
bool Larger(const ResidualCell& a, const ResidualCell& b) {
    return a.size > b.size || (a.size == b.size && a.cell < b.cell);
}

// A chunk's largest cell into the equation's, one thread at a time.
void MergeLargestCell(const ResidualCell& chunk) {
    // A cell of 0 or less means the chunk summed no cell, so it has nothing to merge.
    if (chunk.cell <= 0 || Equation < 0 || Equation >= kEquationTableSize) return;
#pragma omp critical(rivax_residual_cell)
    {
        ResidualCell& kept = g_largestCells[Equation];
        if (kept.cell <= 0 || Larger(chunk, kept)) kept = chunk;
    }
}

// ---- Sums ----------------------------------------------------------------

// Where the per-cell residuals go, or null when none are kept.
double* CellResidualSlots(Array1<double>* a, int last) {
    // Per-cell residuals are stored only when CellResidualFlag is 1 and the array can be indexed
    // up to last. Otherwise every write is skipped.
    if (CellResidualFlag != 1 || !a || static_cast<size_t>(last) >= a->size()) return nullptr;
    return a->data();
}

double ReportThreshold() {
    // The threshold is LargeResidualFactor times the equation's scale, spread over the cells, with
    // a floor of 0.01. Factor 10, scale 5 and 1000 cells give 0.05; scale 0.5 gives 0.005, raised
    // to 0.01. With no cells the threshold is infinite.
    const double scaled = NoCells > 0 ? LargeResidualFactor * ResidualScale[Equation] / NoCells : HUGE_VAL;
    return scaled > 0.01 ? scaled : 0.01;
}

// |r| summed over the cells not held at a fixed value, with
// r = neighbour sum + Csource - Cap f. A cell with a split side sums its
// facing cells, as the solvers do, whether or not the per-cell residuals are
// kept: Cap holds their coefficients, and a residual without them would
// never fall however well the equations were solved.
// A sum that keeps its largest cell (kKeep) is instantiated apart, so that
// the loop of every other sum stays as it was.
template <bool kFar, bool kSplit, bool kKeep>
double CellResidualSum(const CellStencil& s, const SplitFaces& sf, double* f, int first, int last, double* slots,
                       bool report) {
    const double threshold = ReportThreshold();
    double sum = 0.0;
    ResidualCell largest;
    ForEachCellResidual<kFar, kSplit>(s, sf, f, first, last, [&](int c, double r) {
        const double size = std::fabs(r);
        sum += size;
        if constexpr (kKeep) {
            // The strict > keeps the earlier of two equal sizes within one chunk.
            if (largest.cell <= 0 || size > largest.size) largest = ResidualCell{size, c};
        }
        // Dividing by the diagonal stores the residual as the change in f that would cancel it.
        // For example, r = 2 with ap = 4 stores 0.5.
        if (slots) slots[c] = r / s.ap[c];
        // Reports are written only when per-cell residuals are not stored. kReportLimit catches
        // cells even when a large scale has pushed the threshold up.
        if (report && (size > threshold || size > kReportLimit)) ReportLargeResidual(c, size, f[c], kFar, false);
    });
    // The merge runs once per call rather than per cell, so each chunk enters the critical section
    // only once.
    if constexpr (kKeep) MergeLargestCell(largest);
    return sum;
}

template <bool kFar, bool kSplit>
double CellResidualSumOf(const CellStencil& s, const SplitFaces& sf, double* f, int first, int last, double* slots,
                         bool report) {
    // The runtime flag chooses between two compiled loops, so the keeping branch costs nothing
    // when it is off.
    return g_keepCells ? CellResidualSum<kFar, kSplit, true>(s, sf, f, first, last, slots, report)
                       : CellResidualSum<kFar, kSplit, false>(s, sf, f, first, last, slots, report);
}

// The continuity defect of every cell, fixed or not.
template <bool kKeep>
double ContinuityDefectSum(const CellStencil& s, double* f, int first, int last) {
    // Continuity defects go to Cpres_res, which is the pressure-correction slot array.
    double* slots = CellResidualSlots(&Cpres_res, last);
    const bool report = CellResidualFlag != 1;
    const double threshold = ReportThreshold();
    double sum = 0.0;
    ResidualCell largest;
    for (int c = first; c <= last; ++c) {
        const double defect = s.source[c];
        const double size = std::fabs(defect);
        sum += size;
        if constexpr (kKeep) {
            if (largest.cell <= 0 || size > largest.size) largest = ResidualCell{size, c};
        }
        if (slots) slots[c] = defect;
        // Unlike the neighbour-balance sum, kReportLimit does not apply here.
        if (report && size > threshold) ReportLargeResidual(c, size, f[c], false, true);
    }
    if constexpr (kKeep) MergeLargestCell(largest);
    return sum;
}

// The unnormalised residual of cells first..last; false when the equation or
// the range does not fit the arrays (reported).
bool ResidualSum(int first, int last, double* sum) {
    *sum = 0.0;
    // Checked before anything indexes ResidualScale or the tables by Equation.
    if (Equation < 0 || Equation >= kEquationTableSize) {
        FailAnywhere(-1, "Error, equation no. %d has no residual\n", Equation);
        return false;
    }
    const CellStencil s = CurrentCellStencil(CurrentConvectionScheme() == 1);
    // The range is limited to the smaller of the stencil's cells and Cf. An empty range returns
    // true with a sum of 0, while a range past the arrays returns false.
    if (!PrepareCellRange(first, last, s.cells < Cf.size() ? s.cells : Cf.size())) {
        // An empty range adds nothing; a range beyond the arrays has been reported.
        return last < first;
    }
    double* f = Cf.data();
    const bool far = s.far();
    // The pressure correction takes neither split faces nor far coefficients into its sum.
    if (Equation == kPressureCorrection) {
        *sum = g_keepCells ? ContinuityDefectSum<true>(s, f, first, last) : ContinuityDefectSum<false>(s, f, first, last);
        return true;
    }
    const SplitFaces sf = SplitFaceFlag > 0 ? CurrentSplitFaces(s) : SplitFaces{};
    // The split-face loop is used only when some split face lies in first..last. Otherwise the
    // plain loop runs.
    const bool split = SplitFaceFlag > 0 && SplitFacesInRange(sf, first, last);
    double* slots = CellResidualSlots(CellResidualField(Equation), last);
    const bool report = CellResidualFlag != 1;
    if (split) {
        *sum = far ? CellResidualSumOf<true, true>(s, sf, f, first, last, slots, report)
                   : CellResidualSumOf<false, true>(s, sf, f, first, last, slots, report);
    } else {
        *sum = far ? CellResidualSumOf<true, false>(s, sf, f, first, last, slots, report)
                   : CellResidualSumOf<false, false>(s, sf, f, first, last, slots, report);
    }
    return true;
}

bool ScaleSet() { return ResidualScale[Equation] >= kSmallestScale; }

}  // namespace

void ComputeResidual(int first, int last) {
    double sum;
    if (!ResidualSum(first, last, &sum)) return;
    // The offset is taken off before normalising. For example, a sum of 3 with an offset of 1
    // gives 2, which is then divided by the scale.
    if (Equation == kPressureCorrection) sum = std::fabs(sum - ContinuityResidualOffset);
    // Without a scale the failure is reported and MaxResidual is left unchanged.
    if (!ScaleSet()) {
        FailAnywhere(kResidualNotSetStatus,
                     "Error, residual not set for Equation no. %d\n"
                     "This error often occur when inflow discharges are not set.\n\n",
                     Equation);
        return;
    }
    // Accumulates, so callers summing several ranges must zero the slot first.
    MaxResidual[Equation] += sum / ResidualScale[Equation];
}

double ComputeResidualRange(int first, int last) {
    double sum;
    // A failed chunk returns 0, so it adds nothing to the total the master stores. The offset is
    // not applied here.
    if (!ResidualSum(first, last, &sum)) return 0.0;
    if (!ScaleSet()) {
        FailAnywhere(kResidualNotSetStatus,
                     "Error residual not set\n"
                     "This error often occurs when the inflow discharge is not set\n\n");
        return 0.0;
    }
    return sum / ResidualScale[Equation];
}

void StoreResidualSum(double sum) {
    if (Equation < 0 || Equation >= kEquationTableSize) {
        FailAnywhere(-1, "Error, equation no. %d has no residual\n", Equation);
        return;
    }
    // The total is already normalised, so the offset is divided by the scale first. Chunks summing
    // to 0.3 with offset 1 and scale 5 store |0.3 − 0.2| = 0.1. Without a scale the sum is stored
    // as it is.
    if (Equation == kPressureCorrection && ScaleSet()) {
        sum = std::fabs(sum - ContinuityResidualOffset / ResidualScale[Equation]);
    }
    // Overwrites the slot, unlike ComputeResidual.
    MaxResidual[Equation] = sum;
}

void KeepLargestResidualCells(bool keep) {
    // Turning keeping on clears the old cells, so a new watch starts empty. Turning it on while it
    // is already on leaves them.
    if (keep && !g_keepCells) ForgetLargestResidualCells();
    g_keepCells = keep;
}

bool LargestResidualCellsKept() { return g_keepCells; }

ResidualCell LargestResidualCell(int equation) {
    // An equation outside the table gives an empty cell (cell 0).
    if (equation < 0 || equation >= kEquationTableSize) return ResidualCell{};
    return g_largestCells[equation];
}

void ForgetLargestResidualCells() { g_largestCells.fill(ResidualCell{}); }
