// Pressures capped at the F 317 reference column.
#include <algorithm>

#include "base/log.h"
#include "grid/metric_steps.h"
#include "state/globals.h"
#include "surface/surface_services.h"

namespace {

// One metre of water, in Pa.
constexpr double kClipHeadroom = 9810.0;

// The bottom cell of the reference column, 0 when F 317 names no wet column
// of block 1.
int ReferenceBottomCell(int j) {
    if (NoBlocks < 1) return 0;
    const BlockRecord& r = BlockTable[1];
    if (j < r.jFirst || j > r.jLast) return 0;
    return ColumnBottomCell(r.iFirst, j);
}

}  // namespace

void ClipPressureToReference() {
    const int j = F317Values[1];
    if (j == 0) return;
    const int bottom = ReferenceBottomCell(j);
    if (bottom == 0) {
        if (ClipReferenceNoticeFlag == 0) {
            LogAppend("Warning: F 317 j line %d has no bottom cell at the first i line of block 1; "
                      "pressures not clipped\n",
                      j);
            ClipReferenceNoticeFlag = 1;
        }
        return;
    }
    const double reference = Pres[bottom];
    for (int c = std::max(FirstCell, 1); c <= std::min(LastCell, NoCells); ++c) {
        if (Pres[c] > reference + kClipHeadroom) Pres[c] = reference;
    }
}
