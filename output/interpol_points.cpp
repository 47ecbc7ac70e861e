#include "output/interpol_points.h"

#include <cmath>
#include <cstdio>

#include "base/guarded_read.h"
#include "base/log.h"
#include "base/text_input.h"
#include "grid/grid_services.h"
#include "state/globals.h"

namespace {

constexpr long kMaxInterpolCharacters = 300000;
constexpr double kSearchRadius = 10000.0;

// No file, or a file without points: nothing to write from now on.
constexpr int kNoPoints = -2;

void ReadInterpolFile(bool asked) {
    FILE* fp = OpenInputFile("interpol");
    if (!fp) {
        // Every result dispatch looks for the points; a run that asks for
        // nothing at them has no use for the file and no need to hear of it.
        if (asked) LogAppend("Warning: Have not been able to open interpol file\n\n");
        NoInterpolPoints = kNoPoints;
        return;
    }
    InterpolX.allocate(kInterpolPointCapacity);
    InterpolY.allocate(kInterpolPointCapacity);
    InterpolCell.allocate(kInterpolPointCapacity);
    int count = 0;
    for (long n = 0; n < kMaxInterpolCharacters && count < kInterpolPointCapacity; ++n) {
        const int ch = std::getc(fp);
        if (ch == EOF) break;
        if (ch != 'M') continue;
        // A point without two numbers keeps what could be read, 0 otherwise;
        // a word only partly a number (2.0x, 0,75) would be half read, at a
        // place nobody asked for: refused.
        double xy[2] = {0.0, 0.0};
        (void)ReadRecord(fp, "interpol", kUnstrucBadFile, {&xy[0], &xy[1]});
        if (!CoordinatesInRange(xy[0], xy[1])) {
            char what[160];
            std::snprintf(what, sizeof what, "the point lies at x %g m, y %g m; a coordinate lies beyond %g m", xy[0],
                          xy[1], kCoordinateLimit);
            RefuseValueAtLine(fp, "interpol", kUnstrucBadFile, what);
        }
        InterpolX[count] = xy[0];
        InterpolY[count] = xy[1];
        ++count;
    }
    std::fclose(fp);
    LogAppend("Have read %d M data sets from the interpol file\n", count);
    // A file without points is read once like a missing one, rather than at
    // every call with an empty file each time.
    NoInterpolPoints = count > 0 ? count - 1 : kNoPoints;
}

double Distance(double x, double y, double px, double py) { return std::hypot(x - px, y - py); }

}  // namespace

bool InterpolPointsKnown(bool asked) {
    if (NoInterpolPoints == -1) ReadInterpolFile(asked);
    return NoInterpolPoints >= 0;
}

int InterpolPointCount() { return NoInterpolPoints >= 0 ? NoInterpolPoints + 1 : 0; }

bool PointColumns::Down(bool dropEnded) {
    bool moved = false;
    for (int k = 0; k < 4; ++k) {
        const int below = ValueAt(Ccellb, cell[k]);
        if (cell[k] > 0 && below > 0 && below <= NoCells) {
            cell[k] = below;
            moved = true;
        } else if (dropEnded) {
            weight[k] = 0.0;
        }
    }
    return moved;
}

PointColumns ColumnsAtPoint(int p) {
    const double x = InterpolX[p], y = InterpolY[p];
    PointColumns pc;
    double nearest = kSearchRadius;
    for (int c = 1; c <= NoCells; ++c) {
        if (ValueAt(Ccellt, c) != 0) continue;
        const int corner = ValueAt(Cpoint1, c);
        const double d = Distance(x, y, ValueAt(Px1, corner), ValueAt(Py1, corner));
        if (d < nearest) {
            nearest = d;
            pc.cell[0] = c;
        }
    }
    const int c0 = pc.cell[0];
    InterpolCell[p] = c0;
    if (c0 == 0) return pc;
    const int cs = ValueAt(Ccells, c0), cw = ValueAt(Ccellw, c0);
    int cd = ValueAt(Ccells, cw);
    if (cd == 0) cd = ValueAt(Ccellw, cs);
    pc.cell[1] = cs;
    pc.cell[2] = cw;
    pc.cell[3] = cd;
    for (int k = 0; k < 4; ++k) {
        const int c = pc.cell[k];
        if (c < 1 || c > NoCells) {
            pc.cell[k] = 0;
            continue;
        }
        pc.weight[k] = 1.0 / (Distance(x, y, ValueAt(Cxcenter, c), ValueAt(Cycenter, c)) + 1e-6);
    }
    return pc;
}

std::vector<PointColumns> ColumnsAtAllPoints() {
    std::vector<PointColumns> points;
    points.reserve(InterpolPointCount());
    for (int p = 0; p < InterpolPointCount(); ++p) points.push_back(ColumnsAtPoint(p));
    return points;
}
