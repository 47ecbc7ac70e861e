// Handlers of the G data sets.
//
// A data set is checked on its own when it is read; what it must fit that
// other data sets set (the grid sizes of G 1, the components of F 50, the
// cell capacity, the options of F 37) is checked once the whole file has been
// read, in RecheckDataSetsG, so that the order of the lines never matters.
#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <vector>

#include "base/fatal.h"
#include "base/log.h"
#include "input/control_description.h"
#include "input/control_reader.h"
#include "state/globals.h"

RIVAX_PARAMS_G(RIVAX_DEFINE_PARAM)

double zdistrib[kZdistribSize];
int BlockSelection[kBlockValueSlots];
int G26BlockValues[kBlockValueSlots];
int divisionMPI[kDivisionMpiSize];
double InspaceSizeFactor[kInspaceSizeFactors];
int OpenMPSwitches[kOpenMPSwitches];
ProfilePair G40Pairs[kProfilePairs];
int G41Component[kComponentProfiles];
int G41PairCount[kComponentProfiles];
ProfilePair G41Pairs[kComponentProfiles][kProfilePairs];
G7Record G7Records[kG7Capacity + 1];
G12Record G12Records[kG12Capacity + 1];
G13Region G13Regions[kG13Capacity + 1];
double InitialValueSets[kG18Capacity + 1][kInitialValueSlots];
G22Record G22Records[kG22Capacity + 1];
PlotVariableRecord PlotVariables[kPlotVariableRecords];
RatingCurveRecord RatingCurves[kRatingCurveCapacity];

namespace {

constexpr int kG10G11Capacity = 19;
constexpr int kG14Capacity = 29;
constexpr int kG42Capacity = 21;
constexpr int kMaxMpiParts = 999;
constexpr int kG50Values = 10;

// Lists that nothing reads after the checks; only their counts matter.
int NoG10G11Records = 0;
int NoG14Records = 0;
int NoG42Records = 0;
// Which of G 6 and G 62 set the reference cell last, for the re-check message.
int ReferenceDataSet = 0;
bool DepositBoxGiven = false;
bool G1Given = false;
// The checks of the data sets that keep no record, with their values, for
// when the whole file has been read.
std::vector<std::function<void()>> CheckOnceRead;

// A list data set that would pass its capacity: two lines, exit status 1.
[[noreturn]] void RefuseList(int number, const char* limitLine) {
    LogAppend("Input error for G %d in control\n", number);
    FailWithLog(kControlRefusedStatus, "%s", limitLine);
}

// The refusal of most G data sets, without a line end.
[[noreturn]] void RefuseG(int number) { FailWithLog(kControlRefusedStatus, "Input error for G %d in control", number); }

bool Within(int v, int lo, int hi) { return v >= lo && v <= hi; }

// G 1: the structured grid sizes and the number of sediment sizes.
void ReadG1(const ControlValues& in) {
    ScanValues(in, {&NoGridLinesX, &NoGridLinesY, &NoGridLinesZ, &NoSizes});
    G1Given = true;
    if (!ControlValuesInRange('G', 1, {&NoGridLinesX, &NoGridLinesY, &NoGridLinesZ, &NoSizes})) {
        RefuseG(1);
    }
    // Nodes and columns are numbered and walked with ints, one line past the
    // grid on each side: a plan beyond that would overflow every such count.
    const long long planNodes = (static_cast<long long>(NoGridLinesX) + 2) * (static_cast<long long>(NoGridLinesY) + 2);
    if (planNodes > kMaxPlanNodes) {
        LogAppend("The G 1 sizes give %lld grid nodes in the plan; at most %lld can be numbered\n", planNodes,
                  kMaxPlanNodes);
        RefuseG(1);
    }
}

void ReadG2(const ControlValues& in) {
    int a = 0, b = 0, c = 0, d = 0;
    // A data set without a value is refused as any such data set is.
    if (ScanValues(in, {&a, &b, &c, &d}) > 0 && !ControlValuesInRange('G', 2, {&a, &b, &c, &d})) RefuseG(2);
    CheckOnceRead.push_back([a, b, c, d] {
        if (a > b || b > NoGridLinesX || c > d || d > NoGridLinesY) RefuseG(2);
    });
}

// A data set whose number of values another data set gives (`countSets`)
// holds as many values as were in force when it was read. When the whole
// file gives another number, its values were split at the wrong place.
void CheckCountOnceRead(int status, int number, const char* what, const char* countSets, int used,
                        const int& count) {
    CheckOnceRead.push_back([status, number, what, countSets, used, &count] {
        if (used == count) return;
        FailWithLog(status, "Input error for G %d in control: its values were read as %d %s, but %s gives %d: put %s before G %d\n",
                    number, used, what, countSets, count, countSets, number);
    });
}

// G 3 and G 30: the levels must rise or stay level from the first grid line.
void ReadVerticalDistribution(int number, const ControlValues& in) {
    // A distribution longer than the table cannot be stored; the structured
    // allocation refuses such a grid anyway.
    if (NoGridLinesZ > kMaxGridLinesZ) RefuseG(1);
    CheckCountOnceRead(kControlRefusedStatus, number, "levels", "G 1", NoGridLinesZ, NoGridLinesZ);
    for (int k = 1; k <= NoGridLinesZ; ++k) {
        if (ScanValues(in, {&zdistrib[k]}) < 1) {
            // Too few values for the grid lines in force: a G 1 that follows
            // may give fewer, and then the count is what is wrong.
            if (!G1Given) {
                CheckOnceRead.push_back([number] { RefuseG(number); });
                return;
            }
            RefuseG(number);
        }
        const bool inRange = ControlValueInRange('G', number, static_cast<size_t>(k - 1), &zdistrib[k]);
        if (!inRange || zdistrib[k - 1] > zdistrib[k]) RefuseG(number);
    }
}

void DropReals(const ControlValues& in, int count) {
    for (int s = 0; s < count; ++s) {
        double unused;
        if (ScanValues(in, {&unused}) < 1) return;
    }
}

// Up to four lines past the grid's last; the least is the description's.
bool NearGrid(int i, int j, int k) {
    return i <= NoGridLinesX + 4 && j <= NoGridLinesY + 4 && k <= NoGridLinesZ + 4;
}

void ReadG4(const ControlValues& in) {
    int i = 0, j = 0, k = 0;
    const int got = ScanValues(in, {&i, &j, &k});
    DropReals(in, NoSizes);
    if (got > 0 && !ControlValuesInRange('G', 4, {&i, &j, &k})) RefuseG(4);
    CheckOnceRead.push_back([i, j, k] {
        if (!NearGrid(i, j, k)) RefuseG(4);
    });
}

[[noreturn]] void RefuseG5(const char* fault) {
    LogAppend("Input error for G 5 in control\n");
    FailWithLog(kControlRefusedStatus, "%s", fault);
}

void ReadG5(const ControlValues& in) {
    int i1 = 0, i2 = 0, j1 = 0, j2 = 0, k1 = 0, k2 = 0;
    const int got = ScanValues(in, {&i1, &i2, &j1, &j2, &k1, &k2});
    DropReals(in, NoSizes);
    if (got == 0) return;
    // The places run i1 i2 j1 j2 k1 k2.
    if (!ControlValuesInRange('G', 5, {&i1}) || !ControlValuesInRange('G', 5, {&j1}, 2) ||
        !ControlValuesInRange('G', 5, {&k1}, 4)) {
        RefuseG5("Wrong first indexes");
    }
    if (!ControlValuesInRange('G', 5, {&i2}, 1) || !ControlValuesInRange('G', 5, {&j2}, 3) ||
        !ControlValuesInRange('G', 5, {&k2}, 5)) {
        RefuseG5("Wrong second indexes");
    }
    CheckOnceRead.push_back([i1, i2, j1, j2, k1, k2] {
        if (!NearGrid(i1, j1, k1)) RefuseG5("Wrong first indexes");
        if (!NearGrid(i2, j2, k2)) RefuseG5("Wrong second indexes");
        if (i1 > i2 || j1 > j2 || k1 > k2) RefuseG5("Wrong match beween indexes");
    });
}

// The G 6 ranges of their own.
bool ReferenceValuesInRange() {
    return ControlValuesInRange('G', 6,
                                {&ReferenceCell, &ReferenceCell2, &ReferenceCellGroup, &SurfaceRelaxation, &SurfaceUpdateResidual});
}

// The reference cell must also be a cell slot of the arrays (F 65).
bool ReferenceValuesValid() { return ReferenceValuesInRange() && ReferenceCell < MaxCeller; }

[[noreturn]] void RefuseReference(int number) {
    if (number == 62) {
        FailWithLog(kControlRefusedStatus, "Input error for one of the values on the G 62 data set in the in control file\n");
    }
    FailWithLog(kControlRefusedStatus, "Input error for G 6 in control\n");
}

void ReadG6(const ControlValues& in) {
    ScanValues(in, {&ReferenceCell, &ReferenceCell2, &ReferenceCellGroup, &SurfaceRelaxation, &SurfaceUpdateResidual});
    ReferenceDataSet = 6;
    if (!ReferenceValuesInRange()) RefuseReference(6);
}

void ReadG62(const ControlValues& in) {
    int got = ScanValues(in, {&ReferenceCell, &ReferenceCell2, &ReferenceCellGroup, &ReferenceLevelGroup,
                              &SurfaceRelaxation, &SurfaceUpdateResidual});
    if (got < 6) FailWithLog(kControlRefusedStatus, "Input error for G 62 in control. Have you provided 6 parameters?\n");
    ReferenceDataSet = 62;
    if (!ControlValuesInRange('G', 62, {&ReferenceCell, &ReferenceCell2, &ReferenceCellGroup, &ReferenceLevelGroup,
                                        &SurfaceRelaxation, &SurfaceUpdateResidual})) {
        RefuseReference(62);
    }
}

void ReadG7(const ControlValues& in) {
    if (NoG7Records >= kG7Capacity) RefuseList(7, "Data sets must not exceed 19\n");
    G7Record& r = G7Records[++NoG7Records];
    ScanValues(in, {&r.ivalue[0], &r.ivalue[1], &r.ivalue[2], &r.ivalue[3], &r.ivalue[4], &r.ivalue[5],
                    &r.ivalue[6], &r.ivalue[7], &r.rvalue[0], &r.rvalue[1], &r.rvalue[2], &r.rvalue[3]});
}

[[noreturn]] void RefuseG9() { FailWithLog(kControlRefusedStatus, "Error for G 9 in control"); }

void ReadG9(const ControlValues& in) {
    int v = 0;
    if (ScanValues(in, {&v}) > 0 && !ControlValueInRange('G', 9, 0, &v)) RefuseG9();
    CheckOnceRead.push_back([v] {
        if (v > NoGridLinesX) RefuseG9();
    });
}

// G 10 and G 11 share one list; G 11 carries a second real.
void ReadG10G11(int number, const ControlValues& in) {
    if (NoG10G11Records >= kG10G11Capacity) RefuseList(number, "Data sets must not exceed 19\n");
    ++NoG10G11Records;
    int i1 = 0, i2 = 0, j1 = 0, j2 = 0, k1 = 0, k2 = 0;
    double a = 0.0, b = 2.0;
    const int got = number == 10 ? ScanValues(in, {&i1, &i2, &j1, &j2, &k1, &k2, &a})
                                 : ScanValues(in, {&i1, &i2, &j1, &j2, &k1, &k2, &a, &b});
    if (got > 0 && !ControlValuesInRange('G', number, {&i1, &i2, &j1, &j2, &k1, &k2})) RefuseG(number);
    CheckOnceRead.push_back([number, i2, j2, k2] {
        if (i2 > NoGridLinesX + 1 || j2 > NoGridLinesY + 1 || k2 > NoGridLinesZ + 1) RefuseG(number);
    });
}

void ReadG12(const ControlValues& in) {
    if (NoG12Records >= kG12Capacity) RefuseList(12, "Data sets must not exceed 19\n");
    G12Record& r = G12Records[++NoG12Records];
    ScanValues(in, {&r.group});
    const int sizes = std::min(NoSizes, kMaxSizes);
    CheckCountOnceRead(kControlRefusedStatus, 12, "sediment sizes", "G 1 or F 79", sizes, NoSizes);
    int read = 0;
    while (read < sizes && ScanValues(in, {&r.concentration[read + 1]}) == 1) ++read;
    if (!ControlValueInRange('G', 12, 0, &r.group)) FailWithLog(kControlRefusedStatus, "Input error for G 12, first parameter, in control");
    for (int s = 1; s <= read; ++s) {
        if (!ControlValueInRange('G', 12, static_cast<size_t>(s), &r.concentration[s])) {
            FailWithLog(kControlRefusedStatus, "Input error for G 12, concentration, in control");
        }
    }
}

bool RegionValid(G13Region r) {
    return ControlValuesInRange('G', 13, {&r.kind, &r.iFirst, &r.iLast, &r.jFirst, &r.jLast, &r.kFirst, &r.kLast});
}

bool RegionInGrid(const G13Region& r) {
    return RegionValid(r) && r.iLast <= NoGridLinesX + 1 && r.jLast <= NoGridLinesY + 1 && r.kLast <= NoGridLinesZ + 1;
}

void ReadG13(const ControlValues& in) {
    if (NoG13Regions >= kG13Capacity) RefuseList(13, "Data sets must not exceed 499\n");
    G13Region& r = G13Regions[++NoG13Regions];
    ScanValues(in, {&r.kind, &r.iFirst, &r.iLast, &r.jFirst, &r.jLast, &r.kFirst, &r.kLast});
    if (!RegionValid(r)) RefuseG(13);
}

void ReadG14(const ControlValues& in) {
    if (NoG14Records >= kG14Capacity) RefuseList(14, "Data sets must not exceed 29\n");
    ++NoG14Records;
    int kind = 0, i = 0, j = 0, k = 0;
    if (ScanValues(in, {&kind, &i, &j, &k}) > 0 && !ControlValuesInRange('G', 14, {&kind, &i, &j, &k})) RefuseG(14);
    CheckOnceRead.push_back([i, j, k] {
        if (i > NoGridLinesX + 1 || j > NoGridLinesY + 1 || k > NoGridLinesZ + 1) RefuseG(14);
    });
}

void ReadG18(const ControlValues& in) {
    if (NoInitialValueSets >= kG18Capacity) FailWithLog(-2, "Increase array for G 18 and recompile\n");
    double* v = InitialValueSets[++NoInitialValueSets];
    ScanValues(in, {&v[1], &v[2], &v[3], &v[4], &v[5], &v[6]});
}

bool DragZoneInRange(G22Record r) {
    return ControlValuesInRange('G', 22,
                                {&r.iFirst, &r.iLast, &r.jFirst, &r.jLast, &r.lowerLevel, &r.upperLevel, &r.coefficient}) &&
           r.iFirst <= r.iLast && r.jFirst <= r.jLast && r.lowerLevel <= r.upperLevel;
}

bool DragZoneValid(const G22Record& r) {
    return DragZoneInRange(r) && r.iLast <= NoGridLinesX && r.jLast <= NoGridLinesY;
}

void ReadG22(const ControlValues& in) {
    if (NoDragZones >= kG22Capacity) RefuseList(22, "Number of data sets must not exceed 19\n");
    G22Record& r = G22Records[++NoDragZones];
    ScanValues(in, {&r.iFirst, &r.iLast, &r.jFirst, &r.jLast, &r.lowerLevel, &r.upperLevel, &r.coefficient});
    if (!DragZoneInRange(r)) RefuseG(22);
}

bool PlotVariableInRange(const PlotVariableRecord& r) { return r.level >= 0 && r.size >= 0; }

bool PlotVariableValid(const PlotVariableRecord& r) {
    return PlotVariableInRange(r) && r.level <= NoGridLinesZ && r.size <= NoSizes;
}

// The bed-layer letters read the layer below their level, and q in the VTK
// files the component its size names; both must exist. Checked once the
// layer and component counts of the whole file are known.
bool PlotVariableFitsBedAndComponents(const PlotVariableRecord& r) {
    const bool layerLetter = r.letter == 'L' || r.letter == 'N' || r.letter == 'a' || r.letter == 'f';
    if (layerLetter && std::max(r.level - 1, 0) > NoBedLayers) return false;
    return r.letter != 'q' || NoComponents <= 0 || r.size < NoComponents;
}

// The letter is the first byte that is not a blank, within ten bytes.
char ReadPlotLetter(FILE* fp) {
    int c = std::getc(fp);
    for (int read = 1; c == ' ' && read < 10; ++read) c = std::getc(fp);
    return static_cast<char>(c);
}

void ReadG24(const ControlValues& in) {
    int n = 0;
    const bool read = ScanValues(in, {&n}) == 1;
    const bool inRange = ControlValueInRange('G', 24, 0, &n);
    if (!read || (!inRange && n < ControlItemValue('G', 24, 0).most)) {
        FailWithLog(kControlRefusedStatus, "The G 24 data set has to include a positive integer first\n");
    }
    if (!inRange) FailWithLog(kControlRefusedStatus, "Too many points in G 24 data set\n");
    NoPlotVariables = n;
    for (int v = 0; v < n; ++v) {
        PlotVariableRecord& r = PlotVariables[v];
        r.letter = ReadPlotLetter(in.stream());
        if (ScanValues(in, {&r.level, &r.size}) < 2 || !PlotVariableInRange(r)) {
            FailWithLog(kControlRefusedStatus, "Error in G 24 data set, variable no. %d\n", v);
        }
    }
}

void ReadG25(const ControlValues& in) {
    int n = 0;
    ScanValues(in, {&n});
    if (!ControlValueInRange('G', 25, 0, &n)) FailWithLog(kControlRefusedStatus, "Error first integer on G 25 data set\n");
    NoBlockSelectionValues = n;
    for (int k = 1; k <= n; ++k) {
        ScanValues(in, {&BlockSelection[k]});
        if (!ControlValueInRange('G', 25, static_cast<size_t>(k), &BlockSelection[k])) FailWithLog(kControlRefusedStatus, "Error for integer no. %d on G 25 data set\n", k + 1);
    }
}

void ReadG26(const ControlValues& in) {
    int n = 0;
    ScanValues(in, {&n});
    if (!ControlValueInRange('G', 26, 0, &n)) FailWithLog(kControlRefusedStatus, "Error first integer on G 26 data set\n");
    for (int k = 1; k <= n; ++k) {
        int v = 0;
        if (ScanValues(in, {&v}) < 1 || !ControlValueInRange('G', 26, static_cast<size_t>(k), &v)) {
            FailWithLog(kControlRefusedStatus, "Error after reading %d integer in the G 26 data set\n", k + 1);
        }
        G26BlockValues[k] = v;
    }
}

void CheckMpiParts() {
    if (MpiPart <= 1) {
        LogAppend("Error for G 27 data set in control file. The F 308 data set\n");
        FailWithLog(-1, "must be present in the control file and have an integer above 1\n\n");
    }
    if (MpiPart > kMaxMpiParts) FailWithLog(-1, "Error for MPI parameters: recompile with increased divisionMPI array\n\n");
}

// G 27: one integer per MPI part of F 308. Before an F 308 that gives the
// parts its integers cannot be told apart from what follows: the data set is
// refused once the whole file has been read, naming F 308.
void ReadG27(const ControlValues& in) {
    CheckOnceRead.push_back(CheckMpiParts);
    CheckCountOnceRead(kControlRefusedStatus, 27, "MPI parts", "F 308", MpiPart, MpiPart);
    if (MpiPart <= 1 || MpiPart > kMaxMpiParts) return;
    for (int k = 1; k <= MpiPart; ++k) {
        if (ScanValues(in, {&divisionMPI[k]}) < 1) {
            LogAppend("Error for G 27 data set: only %d integers are present.", k - 1);
            FailWithLog(-1, "Required number of integers are %d\n\n", MpiPart);
        }
        if (k >= 2 && divisionMPI[k] < divisionMPI[k - 1]) {
            FailWithLog(-1, "Error in G 27 data set: integers have to be givein in rising order\n\n");
        }
    }
}

bool RatingCurveInRange(RatingCurveRecord r) {
    return r.iFirst <= r.iLast && r.jFirst <= r.jLast && ControlValuesInRange('G', 28, {&r.coefficient, &r.exponent}, 5);
}

bool RatingCurveValid(const RatingCurveRecord& r) {
    return RatingCurveInRange(r) && r.iLast < NoGridLinesX - 1 && r.jLast < NoGridLinesY - 1;
}

[[noreturn]] void RefuseRatingCurve(int occurrence) {
    FailWithLog(-1, "Error for G 28 in the control file, %d occurrence\n", occurrence);
}

void ReadG28(const ControlValues& in) {
    // The table holds 20 curves; a 21st is refused like a faulty one.
    if (NoRatingCurves >= kRatingCurveCapacity) RefuseRatingCurve(NoRatingCurves + 1);
    RatingCurveRecord& r = RatingCurves[NoRatingCurves];
    int got = ScanValues(in, {&r.iFirst, &r.iLast, &r.jFirst, &r.jLast, &r.baseLevel, &r.coefficient, &r.exponent});
    if (got < 7 || !RatingCurveInRange(r)) RefuseRatingCurve(NoRatingCurves + 1);
    ++NoRatingCurves;
}

bool DepositBoxInRange() {
    return DepositBoxIFirst <= DepositBoxILast && DepositBoxJFirst <= DepositBoxJLast &&
           ControlValuesInRange('G', 29, {&DepositBoxIFirst, &DepositBoxILast, &DepositBoxJFirst, &DepositBoxJLast});
}

bool DepositBoxValid() { return DepositBoxInRange() && DepositBoxILast <= NoGridLinesX && DepositBoxJLast <= NoGridLinesY; }

void ReadG29(const ControlValues& in) {
    int got = ScanValues(in, {&DepositBoxIFirst, &DepositBoxILast, &DepositBoxJFirst, &DepositBoxJLast});
    DepositBoxGiven = true;
    if (got < 4 || !DepositBoxInRange()) FailWithLog(-1, "Error for G 29 in control file\n\n");
}

void ReadG31(const ControlValues& in) {
    int s = 0;
    double f = 0.0;
    int got = ScanValues(in, {&s, &f});
    if (got < 1 || !ControlValueInRange('G', 31, 0, &s)) {
        FailWithLog(kControlRefusedStatus, "Input error for G 31 in control - first parameter");
    }
    if (got < 2 || !ControlValueInRange('G', 31, 1, &f)) FailWithLog(kControlRefusedStatus, "Input error for G 31 in control - second parameter");
    InspaceSizeFactor[s] = f;
}

// A profile that gives fewer pairs than it counts would run with pairs of
// level 0 and value 0 in their place: a start field nobody wrote.
void ReadPairs(int number, const ControlValues& in, ProfilePair* pairs, int count) {
    for (int p = 0; p < count; ++p) {
        if (ScanValues(in, {&pairs[p].level, &pairs[p].value}) < 2) {
            FailWithLog(kControlRefusedStatus, "Input error for G %d in control: %d (level, value) pairs counted, %d given",
                        number, count, p);
        }
    }
}

void ReadG40(const ControlValues& in) {
    int n = 0;
    ScanValues(in, {&n});
    if (!ControlValueInRange('G', 40, 0, &n)) RefuseG(40);
    NoInitialProfilePoints = n;
    ReadPairs(40, in, G40Pairs, n);
}

bool ComponentProfileInRange(int r) { return ControlValuesInRange('G', 41, {&G41Component[r], &G41PairCount[r]}); }

// The component must also be one of the F 50 components.
bool ComponentProfileValid(int r) { return ComponentProfileInRange(r) && G41Component[r] < NoComponents; }

void ReadG41(const ControlValues& in) {
    if (NoComponentProfiles >= kComponentProfiles) {
        FailWithLog(kControlRefusedStatus, "Input error for G 41 in control - too many data sets");
    }
    const int r = NoComponentProfiles;
    ScanValues(in, {&G41Component[r], &G41PairCount[r]});
    if (!ComponentProfileInRange(r)) RefuseG(41);
    ReadPairs(41, in, G41Pairs[r], G41PairCount[r]);
    ++NoComponentProfiles;
}

void ReadG42(const ControlValues& in) {
    if (NoG42Records >= kG42Capacity) FailWithLog(kControlRefusedStatus, "Too many G 42 data sets\n");
    ++NoG42Records;
    int a = 0, b = 0;
    ScanValues(in, {&a, &b});
}

// G 50 never stops the run: a bad switch is reported and reading goes on.
void ReadG50(const ControlValues& in) {
    for (int index = 0; index < kG50Values; ++index) {
        int got = ScanValues(in, {&OpenMPSwitches[index]});
        if (got < 1 || !ControlValueInRange('G', 50, static_cast<size_t>(index), &OpenMPSwitches[index])) {
            LogAppend("Warning for G 50 data set in control file: a switch missing or outside 0 to 2 is kept as it stands\n");
            LogAppend("Integer no. %d = %d\n", index, OpenMPSwitches[index]);
        }
    }
}

}  // namespace

void StoreDefaultsG() {
    RIVAX_PARAMS_G(RIVAX_STORE_DEFAULT)
    std::memset(zdistrib, 0, sizeof zdistrib);
    for (int k = 1; k <= 11; ++k) zdistrib[k] = (k - 1) / 10.0;
    std::memset(BlockSelection, 0, sizeof BlockSelection);
    for (int b = 0; b < kBlockValueSlots; ++b) G26BlockValues[b] = Within(b, 1, 98) ? 1 : 0;
    std::memset(divisionMPI, 0, sizeof divisionMPI);
    divisionMPI[1] = -1;
    for (int s = 0; s < kInspaceSizeFactors; ++s) InspaceSizeFactor[s] = s < 20 ? 1.0 : 0.0;
    std::memset(OpenMPSwitches, 0, sizeof OpenMPSwitches);
    OpenMPSwitches[10] = OpenMPSwitches[11] = 1;
    std::memset(G40Pairs, 0, sizeof G40Pairs);
    std::memset(G41Component, 0, sizeof G41Component);
    std::memset(G41PairCount, 0, sizeof G41PairCount);
    std::memset(G41Pairs, 0, sizeof G41Pairs);
    std::memset(G7Records, 0, sizeof G7Records);
    std::memset(G12Records, 0, sizeof G12Records);
    std::memset(G13Regions, 0, sizeof G13Regions);
    std::memset(InitialValueSets, 0, sizeof InitialValueSets);
    std::memset(G22Records, 0, sizeof G22Records);
    std::memset(PlotVariables, 0, sizeof PlotVariables);
    std::memset(RatingCurves, 0, sizeof RatingCurves);
    NoG10G11Records = NoG14Records = NoG42Records = 0;
    ReferenceDataSet = 0;
    DepositBoxGiven = false;
    G1Given = false;
    CheckOnceRead.clear();
}

bool ReadDataSetG(int n, const ControlValues& in) {
    switch (n) {
        case 1: ReadG1(in); break;
        case 2: ReadG2(in); break;
        case 3:
        case 30: ReadVerticalDistribution(n, in); break;
        case 4: ReadG4(in); break;
        case 5: ReadG5(in); break;
        case 6: ReadG6(in); break;
        case 62: ReadG62(in); break;
        case 7: ReadG7(in); break;
        case 9: ReadG9(in); break;
        case 10:
        case 11: ReadG10G11(n, in); break;
        case 12: ReadG12(in); break;
        case 13: ReadG13(in); break;
        case 14: ReadG14(in); break;
        case 18: ReadG18(in); break;
        case 22: ReadG22(in); break;
        case 24: ReadG24(in); break;
        case 25: ReadG25(in); break;
        case 26: ReadG26(in); break;
        case 27: ReadG27(in); break;
        case 28: ReadG28(in); break;
        case 29: ReadG29(in); break;
        case 31: ReadG31(in); break;
        case 40: ReadG40(in); break;
        case 41: ReadG41(in); break;
        case 42: ReadG42(in); break;
        case 50: ReadG50(in); break;
        default: return false;
    }
    return true;
}

void RecheckDataSetsG() {
    for (const auto& check : CheckOnceRead) check();
    if (ReferenceDataSet != 0 && !ReferenceValuesValid()) RefuseReference(ReferenceDataSet);
    for (int r = 1; r <= NoG13Regions; ++r) {
        if (!RegionInGrid(G13Regions[r])) RefuseG(13);
    }
    for (int r = 1; r <= NoDragZones; ++r) {
        if (!DragZoneValid(G22Records[r])) RefuseG(22);
    }
    // Only the block-parallel driver adds the drag: elsewhere the zones would
    // pass for a drag that is not there.
    if (NoDragZones > 0 && BlockParallelFlag != 1) {
        LogAppend("Warning: the drag zones of G 22 act only with the block-parallel flow driver (F 328 1): "
                  "ignored\n");
    }
    for (int v = 0; v < NoPlotVariables; ++v) {
        const PlotVariableRecord& r = PlotVariables[v];
        if (!PlotVariableValid(r) || !PlotVariableFitsBedAndComponents(r)) {
            FailWithLog(kControlRefusedStatus, "Error in G 24 data set, variable no. %d\n", v);
        }
        if (r.letter == 'N' && FlagTSC != 3) {
            LogAppend("Warning in G 24 data set. The N variable (the bed's solid fraction per layer) is computed with "
                      "F 37 3 only: with another F 37 it shows 0 where no layer values are kept\n");
        }
    }
    for (int r = 0; r < NoRatingCurves; ++r) {
        if (!RatingCurveValid(RatingCurves[r])) RefuseRatingCurve(r + 1);
    }
    if (DepositBoxGiven && !DepositBoxValid()) FailWithLog(-1, "Error for G 29 in control file\n\n");
    for (int r = 0; r < NoComponentProfiles; ++r) {
        if (!ComponentProfileValid(r)) RefuseG(41);
    }
}
