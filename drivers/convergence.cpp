// The decision after every inner pass of the water-flow iteration: the
// residual line and its monitors, the residual history, and whether the
// iteration stops (converged, diverged, continuity error, debug stop) or is
// flushed back to its previous fields.
#include "drivers/convergence.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "base/guarded_read.h"
#include "base/letter_record.h"
#include "base/log.h"
#include "base/output_file.h"
#include "base/status.h"
#include "drivers/flow_drivers.h"
#include "drivers/flow_failure.h"
#include "drivers/log_lines.h"
#include "drivers/residuals.h"
#include "drivers/stall_watch.h"
#include "grid/grid_services.h"
#include "output/output_names.h"
#include "output/output_services.h"
#include "state/flow_data.h"
#include "state/globals.h"
#include "state/grid_data.h"
#include "state/quality_data.h"
#include "state/run_state_extra.h"

namespace {

constexpr double kConverged = kConvergedResidual;
constexpr double kUnsteadyTimeStep = 1e-8;
constexpr double kFlushResidual = 5e8;
constexpr double kRelativeContinuityLimit = 1e-6;
constexpr int kDebugStop = 99;
constexpr int kPlanVtkSelector = 91;
constexpr int kTimingLines = 32;

// The last cell of the active range that every array read here holds.
int LastReadable() {
    int last = LastCell;
    if (static_cast<size_t>(last) >= Cvol.size()) last = static_cast<int>(Cvol.size()) - 1;
    return last;
}

void OpenLogOrEnd() {
    if (!LogAvailable()) FailLogUnavailable();
}

void AddResidualLine(LogLines& out) {
    out.add("Iter: %d, Resid: %8.2le %8.2le %8.2le %8.2le %8.2le %8.2le\n", Iter, MaxResidual[1], MaxResidual[2],
            MaxResidual[3], MaxResidual[4], MaxResidual[5], MaxResidual[6]);
}

void AddDefectLine(LogLines& out) {
    const int c = DefMaxCell;
    out.add("Cont: %14.8e, DefMax: %4.8e, U,V,W(%d): %14.8e %14.8e %14.8e\n", ContDefect, DefMax, c, ValueAt(Cu, c),
            ValueAt(Cv, c), ValueAt(Cw, c));
}

// "all": every group with a discharge above 0; otherwise groups 1 and 2 always.
void AddDischargeLines(LogLines& out, bool all) {
    for (int g = 1; g <= 9 && g < kGroupDischargeSlots; ++g) {
        if ((all || g > 2) && !(GroupDischarge[g] > 0.0)) break;
        out.add("Water discharge (l/s), group %d: %lf\n", g, GroupDischarge[g]);
    }
}

void AddTimingLines(LogLines& out) {
    for (int i = 1; i <= kTimingLines && i < kTimingMarks; ++i) {
        out.add("OpenMP %d = %.16g, %16lf\n", i, TimingMarks[i] - TimingMarks[0], TimingMarks[i] - TimingMarks[i - 1]);
    }
}

// A steady flow under a free surface has not converged while the surface is
// still on its way: the residuals fall below the limit between two updates
// long before a relaxed surface settles, and the levels would be reported
// short of their settled slope. The surface has settled when the last update
// asked for no node to move by more than 0.1 mm or 1 % of the span of the
// levels. The update by option (F 323) is held to the same test, and its
// level equation of F 36 = 9 besides to the water its solved levels leave
// unbalanced: its solve may stop before it moved the levels at all. Solved
// to the end (F 239 50 20000, F 345 1e-9) the equation of a straight channel
// still leaves about 2 % of the inflow; 5 % is taken as balanced.
constexpr double kSettledMove = 1e-4;
constexpr double kSettledShare = 0.01;
constexpr double kBalancedShare = 0.05;

// The steady flow's convergence waits for the surface to settle.
bool SurfaceHeldToSettle() {
    const bool byOption = SurfaceUpdateByOptionFlag > 0;
    const bool updates = FreeSurfaceOption >= 2 && FreeSurfaceOption <= 10 && FreeSurfaceOption != 6 &&
                         SurfaceUpdateFlag == 1 && (byOption || Surface2DOption == 0);
    return updates && FlagTSC == 0;
}

double SettledMismatch() { return std::max(kSettledMove, kSettledShare * SurfaceLevelSpan); }

bool SurfaceStillSettling() {
    if (!SurfaceHeldToSettle()) return false;
    if (SurfaceUpdateByOptionFlag > 0 && SurfaceEquationImbalance > kBalancedShare) return true;
    return !(SurfaceLevelMismatch < SettledMismatch());
}

// What "converged" vouches for under a free surface: the last update's move
// and the step it asked for, against the bound the test held it to. A
// converged surface may still creep by that move an update.
void ReportSettledSurface() {
    if (!SurfaceHeldToSettle() || NoSurfaceUpdates == 0) return;
    LogAppend("Free surface: the last update (iteration %d) moved the levels by at most %.2g mm, a step of %.2g mm "
              "before relaxation, below the %.2g mm allowed (0.1 mm or 1 %% of the %.1f mm span of the levels)\n",
              SurfaceMoveIteration, 1000.0 * SurfaceLevelMove, 1000.0 * SurfaceLevelMismatch,
              1000.0 * SettledMismatch(), 1000.0 * SurfaceLevelSpan);
}

}  // namespace

void AppendResidualRowIfKept() {
    if (ResidualFileFlag != 1) return;
    FILE* fp = OpenSideLog("quorva", true);
    std::fprintf(fp, "%d %lf %lf %lf %lf %lf %lf\n", Iter, MaxResidual[1], MaxResidual[2], MaxResidual[3],
                 MaxResidual[4], MaxResidual[5], MaxResidual[6]);
    CloseSideLog(fp, "quorva");
}

void AddMonitorLine(LogLines& out) {
    const int last = LastReadable();
    switch (MonitorOption) {
        case 1:
            if (NoComponents > 1) {
                double amount = 0.0;
                for (int c = FirstCell; c <= last; ++c) amount += ValueAt(Components, 1, c) * Cvol[c];
                out.add("Amount: %e\n", amount);
            }
            break;
        case 2:
            if (NoComponents > 0) {
                double weighted = 0.0, volume = 0.0;
                for (int c = FirstCell; c <= last; ++c) {
                    if (ValueAt(Ccellt, c) != 0) continue;
                    weighted += ValueAt(Components, 0, c) * Cvol[c];
                    volume += Cvol[c];
                }
                out.add("Average surface conc.: %e\n", weighted / volume);
            }
            break;
        case 3: {
            double u = 0.0, v = 0.0;
            int n = 0;
            for (int c = FirstCell; c <= last; ++c) {
                if (ValueAt(Ccellt, c) != 0) continue;
                u += ValueAt(Cu, c);
                v += ValueAt(Cv, c);
                ++n;
            }
            u /= n;
            v /= n;
            out.add("Average top velocity: %e\n", std::sqrt(u * u + v * v));
            break;
        }
        case 4:
            out.add("Number of cells: %d, surfaces: %d, points: %d\n", NoCells, NoSurfaces, NoPoints);
            break;
        default:
            break;
    }
}

namespace {

bool ResidualLineDue(int pass) {
    if (PrintSkip != 0) return false;
    return pass == NoIterPerStep || (TimeStep > kUnsteadyTimeStep && ResMax < InnerConvergence && MpiPart == 0);
}

void WriteResidualReport(int pass) {
    LogLines out;
    AddResidualLine(out);
    if (DebugOption == 'D') {
        AddDefectLine(out);
        if (TimeStep > kUnsteadyTimeStep && NoTimeiSteps > 0) {
            out.add("Time: %lf seconds\n", stime);
            AddDischargeLines(out, false);
        }
    }
    // The history row follows the residual line of the same pass.
    out.flush();
    out = LogLines();
    AppendResidualRowIfKept();
    if (DebugOption == 'D') {
        out.add("NoCells = %d, NoSurfaces = %d, NoPoints = %d, InnerIter = %d\n", NoCells, NoSurfaces, NoPoints, pass);
    }
    if (DebugOption == 'P') AddTimingLines(out);
    AddMonitorLine(out);
    out.flush();
}

void ServeOutputRequest() {
    const int request = OutputRequestFlag;
    if (request <= 0) return;
    OutputRequestFlag = 0;
    switch (request) {
        case 1: WriteResultFile(0); break;
        case 2: WriteTecplot2D(0, 1); break;
        case 3: WriteTecplot3D(0); break;
        case 4: WriteParaView3U(0); break;
        case 5: WriteParaView2D(0, 1); break;
        default: break;
    }
}

void CopyBack(Array1<double>& to, const Array1<double>& from) {
    if (!to.exists() || !from.exists()) return;
    int last = LastCell;
    if (static_cast<size_t>(last) >= to.size()) last = static_cast<int>(to.size()) - 1;
    if (static_cast<size_t>(last) >= from.size()) last = static_cast<int>(from.size()) - 1;
    for (int c = FirstCell; c <= last; ++c) to[c] = from[c];
}

bool FlushDue() {
    return FlushLimit >= 1 && ResMax > kFlushResidual && ResMax > ResMaxPrevious && NoFlushes < FlushLimit;
}

void Flush(int pass) {
    NoFlushes += 1;
    LogAppend("Solution flushed at Iter=%d, InnerIter=%d, Residual=%lf, relax = %lf\n", Iter, pass, ResMax,
              RelaxPressure);
    CopyBack(Pres, Pres_old);
    CopyBack(Cu, Cu_old);
    CopyBack(Cv, Cv_old);
    CopyBack(Cw, Cw_old);
    CopyBack(Ck, Ck_old);
    CopyBack(Cepsilon, Cepsilon_old);
    if (NoFlushes == 1) {
        for (int c = FirstCell; c <= LastCell && static_cast<size_t>(c) < Pres.size(); ++c) Pres[c] = 0.0;
    } else if (NoFlushes == 2) {
        FluxInterpolationOption = FluxInterpolationOption == 0 ? 7 : 0;
    } else {
        RelaxPressure *= 0.5;
        RelaxVelocity *= 0.5;
        RelaxK *= 0.5;
        RelaxEps *= 0.5;
        InvRelaxVelocity *= 2.0;
    }
}

void Diverge(int pass) {
    LogLines out;
    out.add("Solution diverged after %d inner and %d outer iterations\n", pass, Iter);
    out.add("Max residual is %le\n", ResMax);
    if (ReadUnstrucVersion <= 1) {
        out.add("A possible reason is that an older version of the unstruc file is used\n");
        out.add("and the corresponding koordina file is not read or the G 1 data set is changed\n\n");
    }
    out.flush();
    SetStopReason(true, "Solution diverged after %d inner and %d outer iterations", pass, Iter);
    SetStatusText("Solution diverged  ");
    FlowFailedFlag = 1;
    WaterFlowActiveFlag = 0;
    PrintDivergenceDetails();
}

const char* EquationName(int equation) {
    static const char* const kNames[] = {"", "U", "V", "W", "pressure correction", "k", "epsilon"};
    return equation >= 1 && equation <= 6 ? kNames[equation] : "";
}

// A run given too few iterations must not start again from the beginning:
// the state it reached goes beside the `result` and `bedres.t` of an earlier
// run (perhaps the converged flow it restarted from), never over them, and
// renamed it is what letter R goes on from.
void KeepStateReached() {
    if (NoCells < 1) return;
    const std::vector<std::string> names = WriteNotConvergedState();
    const auto restartName = [](const std::string& name) {
        return name.substr(0, name.size() - std::strlen(kNotConvergedSuffix));
    };
    std::string written, renamed;
    for (size_t n = 0; n < names.size(); ++n) {
        const std::string joint = n == 0 ? "" : " and ";
        written += joint + "'" + names[n] + "'";
        renamed += joint + "'" + restartName(names[n]) + "'";
    }
    LogAndShowLine("The state the flow reached at iteration %d is written to %s (not over '%s'): renamed %s, letter "
                   "R (F 2 URW) goes on from it\n",
                   Iter, written.c_str(), restartName(names.front()).c_str(), renamed.c_str());
}

constexpr double kAdvisedDepths[] = {0.01, 0.02, 0.05, 0.1, 0.2, 0.5};
// A column this shallow, or a cell this low, is a margin the advice fits.
constexpr double kShallowColumn = 0.2;
constexpr double kThinCell = 0.02;
// Eddies that steady iterations keep moving (beside a bar, in a pool below a
// riffle, along a floodplain's edge) settle in time steps that stop at
// convergence; on the test reaches 5 of the 8 that ended so converged that way.
constexpr char kDeepResidualAdvice[] =
    "It is not in a shallow column: where the residuals still fall, more iterations (K 1) help; where they have "
    "stayed level for hundreds of iterations, the flow there keeps changing, and time steps that stop at "
    "convergence let it settle: give F 33 1.5 1, F 221 1 and K 1 15000 (see docs/convergence.md, a flow that keeps "
    "changing)";
// The same place in a run whose time steps already seek the steady state:
// a pool whose free surface keeps it moving settles under a rigid lid, and
// the wake of a large island sheds eddies, which no steady state holds.
constexpr char kDeepResidualAdviceInTime[] =
    "It is not in a shallow column: where the residuals still fall, more time steps (K 1) help; where they have "
    "stayed level for hundreds of steps, the flow there keeps changing: where the free surface keeps it moving, "
    "it settles under a rigid lid (F 36 0, the levels of unstruc kept); the wake of a large island sheds eddies "
    "and has no steady state (see docs/convergence.md, a flow that keeps changing)";

StallWatch g_stallWatch;
int g_stallWatchScopes = 0;

// Only the default driver's stand-alone flow that seeks its steady state is
// watched, once per outer iteration (time step): an unsteady flow changes
// with its time, and the other drivers (grid levels, partitions, a sediment
// step) end as they always did.
bool StallWatched(int pass) {
    return g_stallWatchScopes > 0 && pass == NoIterPerStep && SeeksSteadyState() && FlagTSC == 0 &&
           MpiPart == 0 && NoGridLevels == 0;
}

// True once the flow has stopped changing. Where the largest residuals lie
// is looked for only while the residuals repeat; a free-surface update that
// changes them starts the count again.
bool FlowStoppedChanging() {
    IterationResiduals residuals;
    for (size_t eq = 0; eq < residuals.size(); ++eq) residuals[eq] = MaxResidual[eq + 1];
    const bool stalled = g_stallWatch.add(residuals);
    // The last iteration keeps them too: a run that ends at K 1 names them.
    KeepLargestResidualCells(g_stallWatch.repeats() > 0 || Iter + 1 >= iterGlobalMax);
    return stalled;
}

struct ColumnOfCell {
    int i = 0, j = 0, cells = 0;
    double depth = 0.0;
};

ColumnOfCell ColumnOf(int cell) {
    ColumnOfCell c;
    const int column = ValueAt(Cbedcell, cell);
    c.i = ValueAt(Bkooi, column);
    c.j = ValueAt(Bkooj, column);
    c.cells = ValueAt(Bnocells, column);
    c.depth = ValueAt(Bdepth, column);
    return c;
}

// Where the largest residual of `equation` lies, as the stalled run and the
// run at K 1 name it.
std::string LargestResidualPlace(int equation, int cell, const ColumnOfCell& column, double height) {
    char text[400];
    std::snprintf(text, sizeof text,
                  "The largest residual, %.2e of equation %d (%s), is in cell %d, column i=%d j=%d of %d cell(s), "
                  "%.4f m deep (cell height %.4f m).",
                  ResMax, equation, EquationName(equation), cell, column.i, column.j, column.cells, column.depth,
                  height);
    return text;
}

// The run ends -80 (RunEngine) with the state it reached kept as at K 1:
// it is no solution, but it shows where the flow is stuck.
void EndStalled(int equation) {
    const int cell = LargestResidualCell(equation).cell;
    KeepLargestResidualCells(false);
    const ColumnOfCell column = ColumnOf(cell);
    const double height = 2.0 * ValueAt(Ckdist, cell);
    FlowStalledFlag = 1;
    WaterFlowActiveFlag = 0;
    NoteTaskEnd(TaskEnd::kFlow);
    char message[1000];
    std::snprintf(message, sizeof message,
                  "The flow stopped changing at iteration %d without converging: its residuals have repeated %s for "
                  "%d iterations, so more iterations (K 1) will not help. %s",
                  Iter, g_stallWatch.period() == 1 ? "every iteration" : "every second iteration",
                  StallWatch::kStalledIterations, LargestResidualPlace(equation, cell, column, height).c_str());
    SetStatusText("Flow stopped changing at iteration %d", Iter);
    StatusFlush();
    LogAndShowLine("%s\n", message);
    LogAndShowLine("%s\n", StalledRunAdvice(equation, g_stallWatch.period()).c_str());
    KeepStateReached();
    SetStopReason(true, "%s", message);
    StatusFlush();
}

// A run at K 1 names where its largest residual lies. In a shallow column or
// a thin cell it gives what to give, as a stalled run does: more iterations
// rarely help there. Elsewhere the user needs to know whether to give more
// iterations, so the line says how to tell.
void NameLargestResidualAtLimit(int equation) {
    const int cell = LargestResidualCell(equation).cell;
    KeepLargestResidualCells(false);
    ForgetLargestResidualCells();
    if (cell < 1 || cell > NoCells) return;
    const ColumnOfCell column = ColumnOf(cell);
    const double height = 2.0 * ValueAt(Ckdist, cell);
    LogAndShowLine("%s\n", LargestResidualPlace(equation, cell, column, height).c_str());
    if (column.depth < kShallowColumn || height < kThinCell) {
        LogAndShowLine("%s\n", StalledColumnAdvice().c_str());
    } else {
        LogAndShowLine("%s\n", TimeStep > kUnsteadyTimeStep ? kDeepResidualAdviceInTime : kDeepResidualAdvice);
    }
}

}  // namespace

StallWatchScope::StallWatchScope() {
    if (g_stallWatchScopes++ == 0) g_stallWatch.reset();
}

StallWatchScope::~StallWatchScope() {
    if (--g_stallWatchScopes == 0) KeepLargestResidualCells(false);
}

std::string StalledColumnAdvice() {
    char text[400];
    // Without the near-bed law the thin columns keep k and epsilon of their
    // own, which have no steady state there: the manual's two lines first.
    if (NearBedOption != 1) {
        std::snprintf(text, sizeof text,
                      "Shallow margins like this one converge with the near-bed law and a dry depth: give F 92 1 and "
                      "F 94 0.03 0.05 (docs/own-river.md, shallow margins)");
        return text;
    }
    // With them, twice the single-layer depth given (and half of it dry):
    // on the test reaches that still stalled, the next round depth up
    // brought some in, and a depth from the stuck column's own none.
    double advised = std::ceil(20.0 * SingleCellDepth) / 10.0;
    for (const double d : kAdvisedDepths) {
        if (d >= 2.0 * SingleCellDepth * (1.0 - 1e-9)) {
            advised = d;
            break;
        }
    }
    std::snprintf(text, sizeof text,
                  "Shallow margins like this one converge when their thinnest columns get one cell layer or fall "
                  "dry: give F 94 a larger dry and single-layer depth (F 94 %.3f %.3f), see docs/convergence.md",
                  0.5 * advised, advised);
    return text;
}

std::string StalledRunAdvice(int equation, int period) {
    // In a cell that its neighbours give little, k and epsilon follow their
    // own sources, each linearised with its own last value: every iteration
    // overshoots by 1 - 4 a of the relaxation a, for good once a is above
    // a half. Measured: a bank cell at the inflow, 0.7 swinging to the last
    // digit, 0.5 converged.
    // Without the near-bed law the thin columns swing for want of it: the
    // column advice names it first.
    const bool turbulence = equation == 5 || equation == 6;
    if (NearBedOption == 1 && period == 2 && turbulence && (RelaxationFactors[5] > 0.5 || RelaxationFactors[6] > 0.5)) {
        char text[400];
        std::snprintf(text, sizeof text,
                      "k and epsilon swing between two states there: relaxed by more than a half, each overshoots the "
                      "other in a cell whose neighbours give it little. Give them 0.5 in K 3 (K 3 %g %g %g %g 0.5 "
                      "0.5; docs/own-river.md, shallow margins)",
                      RelaxationFactors[1], RelaxationFactors[2], RelaxationFactors[3], RelaxationFactors[4]);
        return text;
    }
    return StalledColumnAdvice();
}

int LargestResidualEquation() {
    ResMax = 0.0;
    int equation = 0;
    for (int eq = 1; eq <= 6; ++eq) {
        if (MaxResidual[eq] < 1e-90) MaxResidual[eq] = 0.0;
        // A residual that is not a number makes the largest one not a number
        // too, and names its equation, so the run is seen to diverge.
        if (std::isnan(MaxResidual[eq])) {
            if (!std::isnan(ResMax)) equation = eq;
            ResMax = MaxResidual[eq];
        } else if (!std::isnan(ResMax) && MaxResidual[eq] > ResMax) {
            ResMax = MaxResidual[eq];
            equation = eq;
        }
    }
    return equation;
}

int CheckConvergence(int pass) {
    ResMaxPrevious = ResMax;
    const int equation = LargestResidualEquation();
    ServeOutputRequest();
    OpenLogOrEnd();
    const bool converged = ResMax < kConverged &&
                           (TimeStep < kUnsteadyTimeStep || UnsteadyConvergenceFlag == 1) && MpiPart == 0 &&
                           !SurfaceStillSettling() && !RigidLidContinuityBroken();
    // The log shows only some iterations' residuals: the converged one's
    // stands above "Solution converged", so that the log names the iteration
    // its results hold.
    if (ResidualLineDue(pass) || converged) WriteResidualReport(pass);
    SetStatusText("%d ResMax: %8.2e for eq: %d", Iter, ResMax, equation);

    if (converged) {
        LogAppend("Solution converged\n");
        ReportSettledSurface();
        SetStatusText("Solution converged  ");
        WaterFlowActiveFlag = 0;
        FlowConvergedFlag = 1;
        NoteTaskEnd(TaskEnd::kFlow);
        std::snprintf(ResultTitle, sizeof ResultTitle, "Written from watersolver due to convergence");
        WriteResults();
        return 1;
    }
    if (FlushDue()) {
        Flush(pass);
    } else if (ResMax > DivergenceLimit || std::isnan(ResMax)) {
        Diverge(pass);
        return 1;
    }
    if (RigidLidContinuityBroken() && F85Flag == 0) {
        LogFlowFailure("Error in continuity, WaterSolve. Defect = %lf l/s", ContDefect);
        SetStatusText("Error in continuity  ");
        WaterFlowActiveFlag = 0;
        FlowFailedFlag = 1;
        // Its fields go beside the `result` a restart reads, as a diverged
        // flow's do, for the user to find where the water is lost.
        WriteResults();
        SetStatusText("Error in continuity  ");
        return 1;
    }
    if (DebugStopOption == kDebugStop) {
        SetStatusText("Stopped for debug info    ");
        SetStopReason(false, "Stopped for debug info");
        // A state stopped after one pass is no result: it goes beside the
        // `result` a restart reads, as a diverged flow's does, never over it.
        WaterFlowActiveFlag = 0;
        FlowFailedFlag = 1;
        WriteResults();
        return 1;
    }
    if (StallWatched(pass) && FlowStoppedChanging()) {
        EndStalled(equation);
        return 1;
    }
    // The cells kept belong to this pass's residuals only; those of the last
    // iteration stay for the end at K 1.
    if (LargestResidualCellsKept() && !(StallWatched(pass) && Iter >= iterGlobalMax)) ForgetLargestResidualCells();
    return 0;
}

bool RigidLidContinuityBroken() {
    return std::fabs(ContDefect) / ResidualScale[4] > kRelativeContinuityLimit && FreeSurfaceOption == 0;
}

void EndAtIterationLimit(int iterations) {
    NoteTaskEnd(TaskEnd::kFlow);
    if (FlagTSC != 0 || MpiPart != 0) return;
    if (FlowFailedFlag == 1 || FlowConvergedFlag == 1) return;
    // An unsteady run that has made its steps ends normally: its last state
    // is its result, written as a converged run writes its own. One that was
    // to stop at convergence (F 221 1) and made all its steps has not
    // converged, and ends as a steady run that reaches K 1 does.
    if (!SeeksSteadyState()) {
        std::snprintf(ResultTitle, sizeof ResultTitle, "Written from watersolver at the last time step");
        WriteResults();
        return;
    }
    FlowNotConvergedFlag = 1;
    const int equation = LargestResidualEquation();
    const int made = std::max(iterations, 0);
    const char* plural = made == 1 ? "" : "s";
    // K 1 counts the time steps of a run in time.
    const char* unit = TimeStep > kUnsteadyTimeStep ? "time step" : "iteration";
    if (equation == 0) {
        SetStatusText("Solution not converged after %d %s%s (K 1): no residual was computed", made, unit, plural);
    } else {
        SetStatusText("Solution not converged after %d %s%s (K 1): largest residual %.2e of equation %d (%s)", made,
                      unit, plural, ResMax, equation, EquationName(equation));
    }
    OpenLogOrEnd();
    LogAppend("%s\n", StatusText);
    // What held it back goes with it, in the log and on the terminal. A rigid
    // lid whose water does not balance (F 85 let it go on past the error)
    // names its defect, whatever the residuals: that is what held it back,
    // not a surface it does not have. A surface whose every update waited for
    // the residuals to fall below F 224 never moved: the flow under it cannot
    // settle, and only F 224 says why. Otherwise, below the limit and still
    // not converged: the surface held it back.
    char cause[300] = "";
    if (equation != 0 && RigidLidContinuityBroken()) {
        std::snprintf(cause, sizeof cause, "Error in continuity, WaterSolve. Defect = %lf l/s", ContDefect);
    } else if (NoSurfaceUpdates == 0 && NoFailedSurfaceUpdates > 0) {
        std::snprintf(cause, sizeof cause,
                      "The free surface was never updated: each update waits for the largest residual to fall below "
                      "F 224 (%g), which it never did; a larger F 224 (such as F 224 1e6) lets the surface move",
                      SurfaceResidualLimit);
    } else if (equation != 0 && ResMax < kConverged) {
        std::snprintf(cause, sizeof cause, "The residuals are below %g, but the free surface has not settled",
                      kConverged);
    }
    if (cause[0] != '\0') LogAppend("%s\n", cause);
    if (equation != 0 && cause[0] == '\0') NameLargestResidualAtLimit(equation);
    // The line stays on the terminal above the one that names the state.
    StatusFlush();
    if (made > 0) KeepStateReached();
    SetStopReason(true, "%s%s%s", TrimmedStatusText().c_str(), cause[0] != '\0' ? " " : "", cause);
    // The line stays on the terminal whatever the later letters show.
    StatusFlush();
}

void PrintDivergenceDetails() {
    const int c = DefMaxCell;
    OpenLogOrEnd();
    LogLines out;
    AddResidualLine(out);
    AddDefectLine(out);
    // The cell is that of the largest mass defect, which only a pressure
    // correction finds (F 171 4 and 5 solve none): without one there is no
    // cell to name, and cell 0's zeros would point at a column of no depth.
    const bool named = c >= 1;
    if (!named) out.add("No cell is named: no pressure correction has computed the mass defects of the cells\n");
    if (named && Bkooi.exists() && Bkooj.exists()) {
        const int column = ValueAt(Cbedcell, c);
        out.add("Largest residual is in cell i=%d, j=%d\n", ValueAt(Bkooi, column), ValueAt(Bkooj, column));
        // A thin cell at a shallow margin is where most runs go wrong.
        const ColumnOfCell where = ColumnOf(c);
        out.add("Column i=%d j=%d: %d cell(s), %.4f m deep\n", where.i, where.j, where.cells, where.depth);
        const double height = 2.0 * ValueAt(Ckdist, c);
        if (where.depth < kShallowColumn || height < kThinCell) {
            out.add("%s\n", StalledColumnAdvice().c_str());
        }
    }
    out.add("Please look at the ParaView2.vtk file to find out where the problem is\n\n");
    if (TimeStep > kUnsteadyTimeStep) {
        out.add("Time: %lf seconds\n", stime);
        AddDischargeLines(out, true);
    }
    if (named) {
        out.add("Debugging information: Cell height: %lf meters\n", 2.0 * ValueAt(Ckdist, c));
        out.add("Horizontal cell distances: %lf %lf meters\n", 2.0 * ValueAt(Cidist, c), 2.0 * ValueAt(Cjdist, c));
        out.add("Roughness %lf meters, Neighbour cells (wsentb): %d %d %d %d %d %d\n", ValueAt(Croughness, c),
                ValueAt(Ccellw, c), ValueAt(Ccells, c), ValueAt(Ccelle, c), ValueAt(Ccelln, c), ValueAt(Ccellt, c),
                ValueAt(Ccellb, c));
        out.add("Neighbour areas (wsen): %lf %lf %lf %lf\n", ValueAt(Farea, ValueAt(Csurfw, c)),
                ValueAt(Farea, ValueAt(Csurfs, c)), ValueAt(Farea, ValueAt(Csurfe, c)),
                ValueAt(Farea, ValueAt(Csurfn, c)));
        const int bed = ValueAt(Csurfb, c);
        out.add("Bed surface vector components: %lf %lf %lf\n", ValueAt(Fvecx, bed), ValueAt(Fvecy, bed),
                ValueAt(Fvecz, bed));
        out.add("Bed area components: %lf %lf %lf\n", ValueAt(Fareax, bed), ValueAt(Fareay, bed), ValueAt(Fareaz, bed));
    }
    out.flush();

    if (DebugFilesOption > 0) {
        DebugFilesOption = 2;
        WriteUnstrucFile();
        WriteResults();
    }
    static const char kDefaultLetters[] = {'y', 'v', 'm', 'p', 's', 'u', 'w', 'i', 'z'};
    if (NoPlotVariables == 0) {
        NoPlotVariables = 9;
        for (int k = 0; k < 9; ++k) PlotVariables[k] = PlotVariableRecord{0, 0, kDefaultLetters[k]};
    }
    if (CellResidualFlag == 1 && NoPlotVariables <= kPlotVariableRecords - 6) {
        PlotVariables[NoPlotVariables] = PlotVariableRecord{1, 0, 'R'};
        PlotVariables[NoPlotVariables + 1] = PlotVariableRecord{1, 0, 'K'};
        NoPlotVariables += 2;
    }
    OutputSelector = kPlanVtkSelector;
    WriteResults();
    // The dispatcher numbers its plan file; the report above names the plain
    // one, which must then show this state and not an older run's.
    if (ResultInterval == 0) WriteParaView2D(0, 0);
}
