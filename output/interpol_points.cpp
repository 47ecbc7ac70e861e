#include "output/interpol_points.h"

#include <cmath>
#include <cstdio>

#include "base/described_file.h"
#include "base/guarded_read.h"
#include "base/log.h"
#include "base/text_input.h"
#include "grid/grid_services.h"
#include "input/file_descriptions.h"
#include "state/globals.h"

namespace {

constexpr double kSearchRadius = 10000.0;

// No file: nothing to write from now on.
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
    InputFile in(fp);
    InterpolX.allocate(kInterpolPointCapacity);
    InterpolY.allocate(kInterpolPointCapacity);
    InterpolCell.allocate(kInterpolPointCapacity);
    // Free text with M lines of points; a point the output cannot hold is
    // named in `boogie` (the description's count).
    const FileDescription description = DescribeInterpol();
    DescribedReader reader(description, fp);
    FileRecord record;
    int count = 0;
    while (reader.next(record)) {
        InterpolX[count] = record.values[0];
        InterpolY[count] = record.values[1];
        ++count;
    }
    // (A file there without a point is refused by the reader.)
    LogAppend("Have read %d M data sets from the interpol file\n", count);
    NoInterpolPoints = count - 1;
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
