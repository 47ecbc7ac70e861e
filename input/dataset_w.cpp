// Handlers of the data sets W.
//
// A data set is checked on its own values when it is read; that its grid
// lines lie on the grid is checked once the whole file has been read, in
// RecheckDataSetsW, since G 1 may come after it.
#include <cstdarg>
#include <cstring>

#include "base/fatal.h"
#include "base/log.h"
#include "input/control_description.h"
#include "input/control_reader.h"
#include "state/globals.h"

RIVAX_PARAMS_W(RIVAX_DEFINE_PARAM)

int W2Values[kW2Values];
// Walls are numbered from 1, so slot 0 stays unused and the table has kMaxMWalls + 1 slots;
// Attractors is laid out the same way.
MWallRecord MWall[kMaxMWalls + 1];
int FixedPointI[kFixedPointSlots];
int FixedPointJ[kFixedPointSlots];
AttractorRecord Attractors[kMaxAttractors + 1];

void StoreDefaultsW() {
    RIVAX_PARAMS_W(RIVAX_STORE_DEFAULT)
    std::memset(W2Values, 0, sizeof W2Values);
    std::memset(MWall, 0, sizeof MWall);
    std::memset(FixedPointI, 0, sizeof FixedPointI);
    std::memset(FixedPointJ, 0, sizeof FixedPointJ);
    std::memset(Attractors, 0, sizeof Attractors);
}

namespace {

[[noreturn]] void RefuseW(int n) { FailWithLog(kControlRefusedStatus, "Input error for W %d in control", n); }

void ReadFrictionAndLevel(const ControlValues& in) {
    // The count of converted values is not checked: one that fails keeps its default and meets the
    // range check as such.
    ScanValues(in, {&StricklerCoefficient, &W1SecondValue, &InitialWaterLevel});
    W1Given = 1;
    if (!ControlValuesInRange('W', 1, {&StricklerCoefficient, &W1SecondValue, &InitialWaterLevel})) {
        RefuseW(1);
    }
}

// W 2 replaces the list; its count must fit the table before any value is
// read, so no count can make it write past the end.
void ReadGridLineList(const ControlValues& in) {
    int count = -1;
    if (ScanValues(in, {&count}) != 1 || !ControlValueInRange('W', 2, 0, &count)) RefuseW(2);
    NoW2Values = count;
    for (int k = 1; k <= count; ++k) {
        ScanValues(in, {&W2Values[k]});
        // W2Values[0] is never read into and stays as StoreDefaultsW left it, so the first value
        // is compared with it; the values may not fall, e.g. 3, 5, 5 passes and 5, 3 is refused at
        // k = 2.
        if (!ControlValueInRange('W', 2, static_cast<size_t>(k), &W2Values[k]) || W2Values[k] < W2Values[k - 1]) {
            RefuseW(2);
        }
    }
}

[[noreturn]] void RefuseWall(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void RefuseWall(const char* fmt, ...) {
    LogAppend("Input error for W 4 in control\n");
    va_list ap;
    va_start(ap, fmt);
    LogAppendV(fmt, ap);
    va_end(ap);
    EndRun(kControlRefusedStatus);
}

// Direction 1 is x and 2 is y; any other value takes z, as ReadWall has checked dir against its
// range already.
int GridLines(int direction) {
    switch (direction) {
        case 1: return NoGridLinesX;
        case 2: return NoGridLinesY;
        default: return NoGridLinesZ;
    }
}

[[noreturn]] void RefuseWallNode(int w) { RefuseWall("A-MWall(%d).node = %d\n", w, MWall[w].node); }

// The wall's node and ranges must lie within the grid lines.
void CheckWallInGrid(int w) {
    const MWallRecord& r = MWall[w];
    if (r.node > GridLines(r.dir) || r.node < 1) RefuseWallNode(w);
    // The two ranges run over the other directions in the order i, j, k.
    const int first = r.dir == 1 ? 2 : 1;
    // For dir 1 the ranges are j and k (2, 3), for dir 2 i and k (1, 3), for dir 3 i and j (1, 2).
    const int second = r.dir == 3 ? 2 : 3;
    // Only the upper ends need the grid: the lower ends and their order were checked when the wall
    // was read.
    if (r.to1 > GridLines(first) || r.to2 > GridLines(second)) RefuseWall("B-MWall(%d)\n", w);
}

void ReadWall(const ControlValues& in) {
    // The check comes before the increment, so MWallNo never exceeds kMaxMWalls.
    if (MWallNo + 1 > kMaxMWalls) RefuseWall("MWallNo = %d, too large\n", MWallNo + 1);
    const int w = ++MWallNo;
    MWallRecord& r = MWall[w];
    ScanValues(in, {&r.dir, &r.posneg, &r.node, &r.from1, &r.to1, &r.from2, &r.to2});
    if (!ControlValueInRange('W', 4, 0, &r.dir)) RefuseWall("MWall(%d).dir = %d\n", w, r.dir);
    if (!ControlValueInRange('W', 4, 1, &r.posneg)) RefuseWall("MWall(%d).posneg = %d\n", w, r.posneg);
    // The four range ends take places 3 to 6 of the W 4 description; the node, at place 2, is
    // checked last.
    if (!ControlValuesInRange('W', 4, {&r.from1, &r.to1, &r.from2, &r.to2}, 3) || r.from1 > r.to1 || r.from2 > r.to2) {
        RefuseWall("A-MWall(%d)\n", w);
    }
    if (!ControlValueInRange('W', 4, 2, &r.node)) RefuseWallNode(w);
}

[[noreturn]] void RefuseFixedPoint(int n) { FailWithLog(kControlRefusedStatus, "Error, for data set W 6, %d\n", n); }

void CheckFixedPoint(int n) {
    if (FixedPointI[n] < 0 || FixedPointI[n] > NoGridLinesX || FixedPointJ[n] < 0 || FixedPointJ[n] > NoGridLinesY) {
        RefuseFixedPoint(n);
    }
}

void ReadFixedPoint(const ControlValues& in) {
    // With >= the largest number given out is kFixedPointSlots - 1, and slot 0 stays unused.
    if (NoFixedPoints + 1 >= kFixedPointSlots) FailWithLog(kControlRefusedStatus, "Error, too many W 6 data sets\n");
    const int n = ++NoFixedPoints;
    ScanValues(in, {&FixedPointI[n], &FixedPointJ[n]});
    if (!ControlValuesInRange('W', 6, {&FixedPointI[n], &FixedPointJ[n]})) RefuseFixedPoint(n);
}

// Takes a copy, so the pointers handed to the range check point into it.
bool AttractorInRange(AttractorRecord a) { return ControlValuesInRange('W', 7, {&a.type, &a.i, &a.j}); }

void CheckAttractor(int n, bool sizesKnown) {
    const AttractorRecord& a = Attractors[n];
    // Grid bounds apply only once sizesKnown is true, since G 1 may not yet have been read when
    // the attractor is.
    if (!AttractorInRange(a) || (sizesKnown && (a.i > NoGridLinesX || a.j > NoGridLinesY))) {
        FailWithLog(kControlRefusedStatus, "Integer error, for data set W 7, %d\n", n);
    }
}

void ReadAttractor(const ControlValues& in) {
    if (NoAttractors + 1 > kMaxAttractors) FailWithLog(kControlRefusedStatus, "Error, too many W 7 data sets\n");
    const int n = ++NoAttractors;
    AttractorRecord& a = Attractors[n];
    ScanValues(in, {&a.type, &a.i, &a.j});
    CheckAttractor(n, false);
    // Amplitude and decay are read after the check and never range-checked.
    ScanValues(in, {&a.amplitude, &a.decay});
}

}  // namespace

bool ReadDataSetW(int n, const ControlValues& in) {
    switch (n) {
        case 1: ReadFrictionAndLevel(in); break;
        case 2: ReadGridLineList(in); break;
        case 4: ReadWall(in); break;
        case 6: ReadFixedPoint(in); break;
        case 7: ReadAttractor(in); break;
        // W 3, W 5 and other numbers return false, leaving them to the caller.
        default: return false;
    }
    return true;
}

void RecheckDataSetsW() {
    // W 2 values are held to the x grid lines only.
    for (int k = 1; k <= NoW2Values; ++k) {
        if (W2Values[k] > NoGridLinesX) RefuseW(2);
    }
    for (int w = 1; w <= MWallNo; ++w) CheckWallInGrid(w);
    for (int n = 1; n <= NoFixedPoints; ++n) CheckFixedPoint(n);
    for (int n = 1; n <= NoAttractors; ++n) CheckAttractor(n, true);
}
