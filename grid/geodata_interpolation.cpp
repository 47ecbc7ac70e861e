// Bed levels of the structured nodes from the bed points around them: the
// nearest point of each quadrant, weighted by distance.
#include <omp.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "base/letter_record.h"
#include "base/log.h"
#include "base/output_file.h"
#include "base/region_fatal.h"
#include "base/status.h"
#include "base/text_format.h"
#include "grid/companion_files.h"
#include "grid/geodata.h"
#include "grid/geodata_search.h"
#include "grid/grid_services.h"
#include "state/globals.h"

namespace {

// Letter V without a bed-point file, as for a grid file that cannot be opened.
constexpr int kGeodataMissingStatus = -2;
constexpr double kTinyDistance = 1e-20;
constexpr int kPairwiseWeights = 1;

// d / sum, or an even share where both distances vanish.
double Share(double d, double sum) { return sum > 0.0 ? d / sum : 0.5; }

// What one block's region shares with its threads.
struct BlockWork {
    int iFirst, iLast, jFirst, jLast;
    double exactDistance;  // d0: with the debug option a point this near is the level
    const QuadrantSearch* search;
};

// The node's level, and its lines for `boogie.bed`.
void InterpolateNode(const BlockWork& w, int i, int j, std::string* log) {
    const double xg = Gridx[i][j], yg = Gridy[i][j];
    const QuadrantPoints q = w.search->nearest(xg, yg, GeodataSearchRadius);
    const bool debug = DebugOption == 'D';
    if (debug) {
        for (int t : {3, 2, 1, 0}) {
            if (q.point[t] >= 0 && q.distance[t] < w.exactDistance) {
                Gridz[i][j][1] = GeodataZ[q.point[t]];
                AppendFormat(*log, "Using exact value for %d %d: %lf\n", i, j, GeodataZ[q.point[t]]);
                return;
            }
        }
        AppendFormat(*log, "Interpolation point (%6d,%6d) from %6d %6d %6d %6d\n", i, j, q.point[0], q.point[1],
                     q.point[2], q.point[3]);
    }
    const NodeLevel n = LevelFromQuadrants(q, GeodataZ.data(), F129Flag);
    Gridz[i][j][1] = n.level;
    if (n.approximate) {
        if (n.found == 0) {
            AppendFormat(*log, "\nWarning, null value first loop for i,j=%d %d\n", i, j);
        } else {
            AppendFormat(*log, "\nWarning, using approximate value for i,j=%d %d\n", i, j);
        }
        AppendFormat(*log, "Warning, scewed value for i,j=%d %d\n", i, j);
    }
    if (debug) {
        double zq[4];
        for (int t = 0; t < 4; ++t) zq[t] = q.point[t] >= 0 ? GeodataZ[q.point[t]] : 0.0;
        AppendFormat(*log, "Details point (%d,%d) z-value: %lf ", i, j, n.level);
        AppendFormat(*log, "d: %lf %lf %lf %lf, w: %lf %lf %lf %lf, zg: %lf %lf %lf %lf\n", q.distance[0],
                     q.distance[1], q.distance[2], q.distance[3], n.weight[0], n.weight[1], n.weight[2], n.weight[3],
                     zq[0], zq[1], zq[2], zq[3]);
    }
}

// One thread's contiguous chunk of the block's node rows.
void InterpolateGeodataBody(const BlockWork& w, std::string* log) {
    const int rows = w.iLast - w.iFirst + 2;
    const int threads = omp_get_num_threads();
    const int chunk = (rows + threads - 1) / threads;
    const int from = omp_get_thread_num() * chunk;
    const int to = std::min(from + chunk, rows);
    for (int r = from; r < to; ++r) {
        for (int j = w.jFirst - 1; j <= w.jLast; ++j) InterpolateNode(w, w.iFirst - 1 + r, j, log);
    }
}

bool Interpolated(const BlockRecord& b) { return b.field8 == 1 && b.depthAveraged != 1 && b.gridLevel == 0; }

// The block's nodes that lie on the structured arrays.
bool NodesOnGrid(const BlockRecord& b) {
    return b.iFirst >= 1 && b.jFirst >= 1 && static_cast<size_t>(b.iLast) < Gridx.extent1() &&
           static_cast<size_t>(b.jLast) < Gridx.extent2();
}

void InterpolateBlock(int b, const QuadrantSearch& search, FILE* log) {
    const BlockRecord& r = BlockTable[b];
    if (!NodesOnGrid(r)) {
        LogAppend("Error, block %d lies outside the structured grid; its bed levels are not interpolated\n", b);
        return;
    }
    const BlockWork w{r.iFirst, r.iLast, r.jFirst, r.jLast, GeodataReportDistance, &search};
    // Each thread collects its lines; they are written in row order after the
    // region, so the log does not depend on the thread count.
    std::vector<std::string> lines(static_cast<size_t>(std::max(1, omp_get_max_threads())));
#pragma omp parallel
    {
        const size_t t = static_cast<size_t>(omp_get_thread_num());
        try {
            if (t < lines.size()) InterpolateGeodataBody(w, &lines[t]);
        } catch (const std::bad_alloc&) {
            FailAnywhere(-3, "Error, out of memory while interpolating the bed levels of block %d\n", b);
        }
    }
    ReportRegionFatal();
    for (const std::string& l : lines) std::fputs(l.c_str(), log);
    // The surveyed bed is now the bed the grid was set up with: the bed change
    // is measured from it, and outflow nodes held at their first level return
    // to it, not to the placeholder level of the plan grid.
    if (GridLevels.exists()) {
        for (int i = r.iFirst - 1; i <= r.iLast; ++i) {
            for (int j = r.jFirst - 1; j <= r.jLast; ++j) GridLevels[0][i][j] = Gridz[i][j][1];
        }
    }
}

// Why no bed level could be interpolated; the levels stay as they were.
// Letter V asked for the bed levels: a run that goes on with the bed it had
// would pass for one that interpolated them.
[[noreturn]] void ReportNoPoints(double readResult) {
    SetStatusText("No bed points from geodata ");
    if (readResult == kGeodataLogUnavailable) {
        FailWithLog(kOutputUnwritableStatus, "Error, cannot create file '%s'; the bed levels are not interpolated\n",
                    kGeodataLogName);
    }
    if (readResult == kGeodataMissing) {
        FailWithLog(kGeodataMissingStatus, "Error, cannot open the geodata file; the bed levels are not interpolated\n");
    }
    FailWithLog(kUnstrucBadFile,
                "Error, no bed points could be read from the geodata file; the bed levels are not interpolated\n");
}

// The plan extent of points: x from, x to, y from, y to.
struct Extent {
    double x0 = 0.0, x1 = 0.0, y0 = 0.0, y1 = 0.0;
    bool any = false;
    void add(double x, double y) {
        if (!any) {
            *this = {x, x, y, y, true};
            return;
        }
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    bool meets(const Extent& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
};

// A survey wholly beside the nodes it gives levels to (another datum, an
// F 225 shift left out) leaves every node without points around it: each
// level would be a mean of the points on one side, far away, taken with
// nothing in the log but the warnings of `boogie.bed`.
void RefuseSurveyBesideTheGrid() {
    Extent nodes, points;
    for (int b = 1; b <= NoBlocks; ++b) {
        const BlockRecord& r = BlockTable[b];
        if (!Interpolated(r) || !NodesOnGrid(r)) continue;
        for (int i = r.iFirst - 1; i <= r.iLast; ++i) {
            for (int j = r.jFirst - 1; j <= r.jLast; ++j) nodes.add(Gridx[i][j], Gridy[i][j]);
        }
    }
    for (int k = 0; k < NoGeodataPoints; ++k) points.add(GeodataX[k], GeodataY[k]);
    if (!nodes.any || !points.any || nodes.meets(points)) return;
    SetStatusText("Error, the geodata points lie beside the grid ");
    FailWithLog(kUnstrucBadFile,
                "Error, the '%s' file's %d points (x %.10g to %.10g m, y %.10g to %.10g m) lie wholly beside the "
                "grid's nodes (x %.10g to %.10g m, y %.10g to %.10g m), so no node has a point around it; the bed "
                "levels are not "
                "interpolated (F 225 scales and shifts the points)\n",
                GeodataFileName().c_str(), NoGeodataPoints, points.x0, points.x1, points.y0, points.y1, nodes.x0,
                nodes.x1, nodes.y0, nodes.y1);
}

}  // namespace

NodeLevel LevelFromQuadrants(const QuadrantPoints& q, const double* z, int weights) {
    NodeLevel n{};
    bool has[4];
    double zq[4];
    const double* d = q.distance;
    for (int t = 0; t < 4; ++t) {
        has[t] = q.point[t] >= 0;
        zq[t] = has[t] ? z[q.point[t]] : 0.0;
        n.found += has[t] ? 1 : 0;
    }
    const bool pair13 = has[0] && has[2], pair24 = has[1] && has[3];
    if (pair13 && pair24 && weights == kPairwiseWeights) {
        const double a = Share(d[2], d[0] + d[2]);
        const double b = Share(d[3], d[1] + d[3]);
        const double c = Share(d[0] + d[2], d[0] + d[1] + d[2] + d[3]);
        n.level = c * (b * zq[1] + (1 - b) * zq[3]) + (1 - c) * (a * zq[0] + (1 - a) * zq[2]);
        n.weight[0] = (1 - c) * a;
        n.weight[1] = c * b;
        n.weight[2] = (1 - c) * (1 - a);
        n.weight[3] = c * (1 - b);
    } else if (pair13 && pair24) {
        double inverse[4], sum = 0.0;
        for (int t = 0; t < 4; ++t) {
            inverse[t] = 1.0 / (d[t] + kTinyDistance);
            sum += inverse[t];
        }
        for (int t = 0; t < 4; ++t) {
            n.weight[t] = inverse[t] / sum;
            n.level += n.weight[t] * zq[t];
        }
    } else if (pair13) {
        const double a = Share(d[2], d[0] + d[2]);
        n.level = a * zq[0] + (1 - a) * zq[2];
        n.weight[0] = a;
        n.weight[2] = 1 - a;
    } else if (pair24) {
        const double b = Share(d[3], d[1] + d[3]);
        n.level = b * zq[1] + (1 - b) * zq[3];
        n.weight[1] = b;
        n.weight[3] = 1 - b;
    } else {
        n.approximate = true;
        double sum = 0.0;
        for (int t = 0; t < 4; ++t) {
            if (!has[t]) continue;
            sum += zq[t];
            n.weight[t] = 1.0 / n.found;
        }
        n.level = n.found > 0 ? sum / n.found : 0.0;
    }
    return n;
}

void InterpolateGeodata() {
    if (NoGeodataPoints == 0) {
        const double read = ReadGeodataFile();
        if (NoGeodataPoints == 0) ReportNoPoints(read);
    }
    if (NoBlocks < 1) {
        NoteTaskShort("it interpolates the bed of the grid's nodes from 'geodata', and no grid has been read before "
                      "it (letter U)");
        return;
    }
    RefuseSurveyBesideTheGrid();
    std::unique_ptr<FILE, int (*)(FILE*)> log(OpenPlainOutput(kGeodataLogName, true), std::fclose);
    if (!log) ReportNoPoints(kGeodataLogUnavailable);
    std::optional<QuadrantSearch> search;
    try {
        search.emplace(GeodataX.data(), GeodataY.data(), NoGeodataPoints);
    } catch (const std::bad_alloc&) {
        SetStatusText("Could not allocate memory for geodata ");
        FailWithLog(-3, "Error, could not allocate memory to sort the %d bed points\n", NoGeodataPoints);
    }
    for (int b = 1; b <= NoBlocks; ++b) {
        if (!Interpolated(BlockTable[b])) continue;
        SetStatusText(" Interpolating block %d ", b);
        InterpolateBlock(b, *search, log.get());
    }
    // The fixed bed that no file gave stood below the bed of the grid file;
    // a survey far below that bed would lie under it and never erode.
    if (DefaultFixedBedFlag == 1) SetDefaultFixedBed();
    CloseSideLog(log.release(), kGeodataLogName);
    SetStatusText("Finished bed interpolation");
}
