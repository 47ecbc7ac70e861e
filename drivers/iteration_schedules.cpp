// What WaterSolve does at the end of every outer iteration: the results
// schedule, the average line, the trend sums of the time averaging and the
// free-surface updates; and the pressure clipping against the reference
// column.
#include <algorithm>
#include <cstdint>

#include "base/log.h"
#include "drivers/flow_drivers.h"
#include "drivers/water_pass.h"
#include "grid/metric_steps.h"
#include "output/output_services.h"
#include "state/globals.h"
#include "surface/surface_services.h"

namespace {

template <class T>
bool Holds(const Array2<T>& a, int i, int j) {
    // Indices must be non-negative and below both extents of an array that exists.
    return a.exists() && i >= 0 && j >= 0 && static_cast<size_t>(i) < a.extent1() &&
           static_cast<size_t>(j) < a.extent2();
}

bool TrendArraysHold(int i, int j) {
    // A column is sampled only when all five trend arrays reach (i, j), so no sum gains a sample
    // GridTrendN lacks.
    return Holds(GridTrendN, i, j) && Holds(GridTrendSumX, i, j) && Holds(GridTrendSumXX, i, j) &&
           Holds(GridTrendSumY, i, j) && Holds(GridTrendSumXY, i, j);
}

int TopCellAbove(int bottom) {
    // Keeps the last cell the upward walk visits; if it visits none, the bottom cell itself is
    // returned.
    int top = bottom;
    ForEachCellUp(bottom, [&top](int c) { top = c; });
    return top;
}

}  // namespace

bool ResultsDue() {
    // Due when IsMultipleOf holds for Iter + 1 and ResultInterval, or on each iteration past
    // ResultStartIteration; a zero setting turns its test off.
    return (ResultInterval != 0 && IsMultipleOf(Iter + 1, ResultInterval)) ||
           (ResultStartIteration != 0 && ResultStartIteration < Iter);
}

// One sample of the surface pressure trend at every wet grid node of the
// blocks that take part.
void AddTrendSample() {
    // The counter rises first, so the first sample has n = 1; the sums of n, n * n, p and n * p
    // are those of a least-squares line of p against n.
    TimeAverageCounter += 1;
    const std::int64_t n = TimeAverageCounter;
    for (int b = 1; b <= std::min(NoBlocks, kMaxBlocks); ++b) {
        const BlockRecord& r = BlockTable[b];
        // Blocks of the grid levels (gridLevel not 0) are skipped, and below, a column without a
        // bottom cell is skipped.
        if (r.gridLevel != 0) continue;
        for (int i = r.iFirst; i <= r.iLast; ++i) {
            for (int j = r.jFirst; j <= r.jLast; ++j) {
                const int bottom = ColumnBottomCell(i, j);
                if (bottom == 0 || !TrendArraysHold(i, j)) continue;
                const double p = Pres[TopCellAbove(bottom)];
                GridTrendN[i][j] += 1;
                GridTrendSumX[i][j] += n;
                GridTrendSumXX[i][j] += n * n;
                GridTrendSumY[i][j] += p;
                GridTrendSumXY[i][j] += static_cast<double>(n) * p;
            }
        }
    }
}

namespace {

bool FreeSurfaceByResidual() { return FreeSurfaceOption >= 2 && FreeSurfaceOption <= 10 && FreeSurfaceOption != 6; }

bool SurfaceUpdateAccepted(double largestResidual) {
    // A negative limit hands the test to MaxResidual[4]; a run with MpiPart above zero, or option
    // 3, always takes the update.
    return largestResidual < SurfaceResidualLimit || (SurfaceResidualLimit < 0.0 && MaxResidual[4] < 0.001) ||
           MpiPart > 0 || FreeSurfaceOption == 3;
}

void FreeSurfaceSchedules(double largestResidual) {
    // Never on iteration 0, nor while the appended block is being solved.
    if (FreeSurfaceByResidual() && SurfaceUpdateFlag == 1 && Iter != 0 && AppendedBlockFlag == 0 &&
        IsMultipleOf(Iter, SurfaceInterval)) {
        if (SurfaceUpdateAccepted(largestResidual)) {
            surface();
        } else {
            NoFailedSurfaceUpdates += 1;
        }
    }
    const bool tfsOption = FreeSurfaceOption == 1 || (FreeSurfaceOption >= 11 && FreeSurfaceOption <= 19);
    if (tfsOption && SurfaceUpdateFlag == 1 && Iter != 0 && LayerBlockOption < 2) surface_tfs(0, 1);
    if (LayerBlockOption >= 2 && Iter != 0 && ActiveSlides[0] > 0 && AppendedBlockFlag > 0) surface_tfs(0, 2);
    if (FreeSurfaceOption == 50 && IsMultipleOf(Iter, SurfaceInterval)) UpdateFreeSurfaceOption50();
}

}  // namespace

void WriteResultsWhenDue() {
    if (ResultsDue()) WriteResults();
}

void LogAverageLine(double resMaxSum, int innerIterSum, int outerIterCount) {
    if (PrintSkip != 0 || DebugOption != 'D') return;
    // The 1e-20 keeps a zero count finite: sums 0.3 and 12 over 3 iterations print 0.1 and 4.
    LogAppend("Average max residual: %lf, Average number of inner iterations: %lf\n",
              resMaxSum / (outerIterCount + 1e-20), innerIterSum / (outerIterCount + 1e-20));
}

void RunEndOfIterationSchedules(double largestResidual) {
    // Results are written before the surface updates, so they show the fields this iteration ended
    // with.
    WriteResultsWhenDue();
    LogAverageLine(ResMaxSum, InnerIterSum, OuterIterCount);
    if (TimeAveragingOption > 0) AddTrendSample();
    FreeSurfaceSchedules(largestResidual);
}

