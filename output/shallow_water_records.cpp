// The records of the shallow-water block's state that `result` keeps, read
// and written by the result files and shown by the plan files; letter L
// works on the same arrays.
#include "output/shallow_water_records.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "state/drivers_data.h"
#include "state/globals.h"
#include "state/grid_data.h"

// Requires the block's cell and surface ranges to lie within the grid counts and below extent2 of
// both work arrays, so that the record functions can index the second dimension of ShallowWork3A
// and ShallowWork4A by any cell or surface in these ranges.
bool ShallowWaterBlockUsable(const BlockRecord& r) {
    return r.depthAveraged == 1 && r.firstCell >= 1 && r.firstCell <= r.lastCell && r.lastCell <= NoCells &&
           r.firstSurface >= 1 && r.firstSurface <= r.lastSurface && r.lastSurface <= NoSurfaces &&
           ShallowWork3A.exists() && ShallowWork4A.exists() &&
           static_cast<size_t>(r.lastCell) < ShallowWork3A.extent2() &&
           static_cast<size_t>(r.lastSurface) < ShallowWork4A.extent2();
}

namespace {

bool LastBlockUsable() {
    return NoBlocks >= 1 && NoBlocks <= kMaxBlocks && ShallowWaterBlockUsable(BlockTable[NoBlocks]);
}

// Does not check the state flag, so TakeShallowWaterRecord can fill the arrays before
// GoOnFromShallowWaterRecords sets it.
bool InLastBlock(int cell) {
    return LastBlockUsable() && cell >= BlockTable[NoBlocks].firstCell && cell <= BlockTable[NoBlocks].lastCell;
}

// The west face of a cell of the block, when the face arrays hold it.
int WestFace(int c) {
    const int s = Csurfw[c];
    // A surface of 0 or past the face array yields 0, meaning no west face: the record then
    // carries 0.0 and TakeShallowWaterRecord leaves the face untouched.
    return s >= 1 && static_cast<size_t>(s) < ShallowWork4A.extent2() ? s : 0;
}

}  // namespace

bool ShallowWaterStateHeld() { return ShallowWaterStateFlag == 1 && LastBlockUsable(); }

ShallowWaterCellRecord ShallowWaterRecordOf(int cell) {
    // A cell outside the block gives the all-zero record.
    if (!InLastBlock(cell)) return {};
    const int w = WestFace(cell);
    return {ShallowWork3A[0][cell], w > 0 ? ShallowWork4A[3][w] : 0.0};
}

bool ShallowWaterDepth(int cell, double* depth) {
    if (!ShallowWaterStateHeld() || !InLastBlock(cell)) return false;
    *depth = ShallowWork3A[0][cell];
    return true;
}

bool ShallowWaterRecordSound(const ShallowWaterCellRecord& record) {
    // Depth must be strictly positive, but a face depth of 0 passes, matching the 0.0 that
    // ShallowWaterRecordOf gives a cell with no west face.
    return std::isfinite(record.depth) && record.depth > 0.0 && std::isfinite(record.westFaceDepth) &&
           record.westFaceDepth >= 0.0;
}

bool TakeShallowWaterRecord(int cell, const ShallowWaterCellRecord& record) {
    if (!InLastBlock(cell)) return false;
    ShallowWork3A[0][cell] = record.depth;
    if (const int w = WestFace(cell)) ShallowWork4A[3][w] = record.westFaceDepth;
    return true;
}

void GoOnFromShallowWaterRecords(int steps, double time) {
    // Negative step counts are stored as 0, so -1 remains the marker that DropShallowWaterState
    // sets and ShallowWaterRecordsMissing tests.
    ShallowWaterRestartSteps = std::max(steps, 0);
    ShallowWaterRestartTime = time;
    ShallowWaterStateFlag = 1;
}

void DropShallowWaterState() {
    ShallowWaterStateFlag = 0;
    ShallowWaterRestartSteps = -1;
}

bool ShallowWaterRecordsMissing() {
    // memchr scans all kRunPositions bytes of RunChoice, so an L in any of those positions counts,
    // even one after a zero byte.
    return LastBlockUsable() && ShallowWaterRestartSteps < 0 && std::memchr(RunChoice, 'L', kRunPositions) != nullptr;
}

