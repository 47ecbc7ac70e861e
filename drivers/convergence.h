// The convergence check of the water-flow drivers.
#pragma once

#include <string>

// The largest residual of a converged steady flow.
inline constexpr double kConvergedResidual = 0.001;

// Reduces MaxResidual[1..6] to ResMax (entries below 1e-90 become 0) and
// returns the equation of the largest entry: the lowest on ties, the first
// that is not a number when one is not, 0 when all are 0.
int LargestResidualEquation();

// The diagnosis of a diverged iteration in `boogie` and the plan VTK file.
void PrintDivergenceDetails();

class LogLines;
// The P 11 monitor line of a residual report.
void AddMonitorLine(LogLines& out);

// The `quorva` row of a residual line (F 293 1): every driver that writes
// "Iter: N, Resid: ..." adds one, so that the history follows the log.
void AppendResidualRowIfKept();

// A flow driver's outer iterations have run to their limit (`iterations`,
// K 1 for a stand-alone run). A steady stand-alone computation that has not
// converged (FlowConvergedFlag 0) and has not failed says so in `boogie` and
// on standard output, with its largest residual and that residual's
// equation, and sets FlowNotConvergedFlag: the run then ends with
// kNotConvergedStatus once its letters have run, so that its fields are not
// taken for a solution. An unsteady stand-alone run, which ends normally at
// its end time or step count, writes its results there unless it failed or
// an unsteady convergence (F 221) wrote them; a sediment step and a partition
// run end as they always did.
void EndAtIterationLimit(int iterations);

// True when the rigid-lid flow's water does not balance: the inflow and the
// outflow differ by more than the continuity limit. Such a flow is never
// converged, also where F 85 lets the iterations go on past the error.
bool RigidLidContinuityBroken();

// While one lives, the steady stand-alone flow of the default driver is
// watched for residuals that stopped changing: after StallWatch's
// kStalledIterations repeating outer iterations, CheckConvergence names the
// cell and the column of the largest residual in `boogie` and on standard
// output, keeps the state reached as at K 1 and sets FlowStalledFlag: the
// run ends with kFlowStalledStatus.
class StallWatchScope {
public:
    StallWatchScope();
    ~StallWatchScope();
    StallWatchScope(const StallWatchScope&) = delete;
    StallWatchScope& operator=(const StallWatchScope&) = delete;
};

// The one line of advice for a flow stuck at a shallow margin (a stalled,
// diverged or unconverged flow): the manual's lines, then a larger depth.
std::string StalledColumnAdvice();
// What the end of a run that stopped changing advises: under the near-bed
// law, for k or epsilon that swing every second iteration under a
// relaxation above a half, K 3 with 0.5 for both; otherwise
// StalledColumnAdvice().
std::string StalledRunAdvice(int equation, int period);
