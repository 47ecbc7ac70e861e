// Handlers of the data sets B, H, I, L, M, N, P, S and T.
//
// Every list here has a fixed capacity; a data set that would write past it
// is refused before anything of it is stored. A data set is checked on its
// own values when it is read; what it must fit that other data sets set (the
// sizes of G 1, the components of F 50, the grid) is checked once the whole
// file has been read, in RecheckDataSetsLetters.
#include <cstring>
#include <utility>
#include <vector>

#include "base/fatal.h"
#include "base/log.h"
#include "base/status.h"
#include "input/control_description.h"
#include "input/control_reader.h"
#include "state/globals.h"

RIVAX_PARAMS_LETTERS(RIVAX_DEFINE_PARAM)

double Diameter[kMaxSizes + 1];
double FallVelocity[kMaxSizes + 1];
double GrainFractions[kGrainDistributions][kMaxSizes + 1];
MDataSetRow MDataSetValues[kMRows];
double IValues[kMaxSizes + 1];
char Title[kTitleSize];
double LValues[kLValues];
HRecord HRecords[kHRecords];
BRecord BRecords[kBRecords];
int P12List[kPListSlots];
int P13List[kPListSlots];

namespace {

// What the re-check after the pass needs to know of the data sets read.
int HighestSizeGiven = 0;  // largest S size number read
int HighestIGiven = -1;    // largest I size number read
// Every M data set read (discharge group, index), in the order of the lines.
std::vector<std::pair<int, int>> MIndexes;
bool P3Given = false;
bool P16Given = false;

void StoreDefaultHRecords() {
    std::memset(HRecords, 0, sizeof HRecords);
    struct Point {
        double value;
        int int1, int2;
    };
    constexpr Point kRecord14[] = {{-1.0, 3, 2}, {-0.1, 1, 2}, {-0.01, 2, 2}, {0.01, 4, 2},
                                   {0.1, 8, 2},  {1.0, 5, 2},  {100.0, 7, 2}};
    HRecord& r = HRecords[14];
    for (const Point& p : kRecord14) {
        r.hvalue[r.hcount] = p.value;
        r.hint1[r.hcount] = p.int1;
        r.hint2[r.hcount] = p.int2;
        ++r.hcount;
    }
}

}  // namespace

void StoreDefaultsLetters() {
    RIVAX_PARAMS_LETTERS(RIVAX_STORE_DEFAULT)
    std::memset(Diameter, 0, sizeof Diameter);
    std::memset(FallVelocity, 0, sizeof FallVelocity);
    std::memset(GrainFractions, 0, sizeof GrainFractions);
    GrainFractions[0][1] = 1.0;
    for (MDataSetRow& row : MDataSetValues) {
        for (int j = 0; j < kMValues; ++j) {
            row.order[j] = -1;
            row.mvalue[j] = 0.0;
        }
    }
    std::memset(IValues, 0, sizeof IValues);
    std::memset(Title, 0, sizeof Title);
    std::memset(LValues, 0, sizeof LValues);
    StoreDefaultHRecords();
    std::memset(BRecords, 0, sizeof BRecords);
    std::memset(P12List, 0, sizeof P12List);
    std::memset(P13List, 0, sizeof P13List);
    HighestSizeGiven = 0;
    HighestIGiven = -1;
    MIndexes.clear();
    P3Given = false;
    P16Given = false;
}

// T, the run title: the bytes after the letter from position 1 on, up to and
// including the first byte that ends the text (stored as a blank), at most 69
// bytes. Position 0 is never written. The title is cleared first so that a
// shorter second title keeps no tail of the first. A tab ends the title as a
// line end does: what follows it on the line is read as data sets. So does a
// byte outside plain ASCII (an accented letter, a no-break space), which the
// result files could not show either.
void ReadDataSetT(FILE* fp) {
    std::memset(Title + 1, 0, sizeof Title - 1);
    for (int k = 1; k <= 69; ++k) {
        int c = std::getc(fp);
        if (c == EOF) break;
        bool printable = c >= 32 && c <= 126;
        Title[k] = static_cast<char>(c);
        if (!printable || k == 69) {
            Title[k] = ' ';
            // A 69th printable byte means the line went on: the user's title
            // is not what the outputs will print, and the rest of the line is
            // scanned for data sets like any other text.
            if (printable)
                LogAndShowLine("Warning: the title is longer than 68 characters and is cut to \"%.68s\"; the rest of "
                               "its line is read as data sets\n",
                               Title + 1);
            // A letter of the user's language ends the title as silently as
            // an overlong line would, and a data set may hide behind it.
            if (c > 126)
                LogAndShowLine("Warning: the title stops at a character that is not plain ASCII (byte 0x%02X) and is "
                               "cut to \"%.*s\"; the rest of its line is read as data sets\n",
                               static_cast<unsigned>(c), k - 1, Title + 1);
            break;
        }
    }
}

namespace {

[[noreturn]] void RefuseSizeNumber() {
    FailWithLog(kControlRefusedStatus, "Input error for S in control: incorrect first integer\n");
}

[[noreturn]] void RefuseSizeOrder(int i) {
    FailWithLog(kControlRefusedStatus,
                "Input error for S %d in control file: The coarsest sediment sizes have to be given first\n", i);
}

}  // namespace

// S i d w: the sizes must come coarsest first, in the order of their numbers
// (whatever the order of the lines). Size NoSizes + 1 is accepted as the
// reader always has; size 51 has no slot.
void ReadDataSetS(int i, const ControlValues& in) {
    if (!ControlNumberInRange('S', i)) RefuseSizeNumber();
    // A grain of no size divides every transport formula by zero.
    if (ScanValues(in, {&Diameter[i], &FallVelocity[i]}) < 2 ||
        !ControlValuesInRange('S', i, {&Diameter[i], &FallVelocity[i]})) {
        FailWithLog(kControlRefusedStatus, "Input error for S in control in second or third float for i=%d\n", i);
    }
    if (i > HighestSizeGiven) HighestSizeGiven = i;
}

// N d s f: fraction f of size s in distribution d. Only distribution 0 is
// used; the others are kept and warned about.
void ReadDataSetN(int d, int s, const ControlValues& in) {
    const bool inTable = d >= 0 && d < kGrainDistributions && s >= 1 && s <= kMaxNSize;
    double f = inTable ? GrainFractions[d][s] : 0.0;
    ScanValues(in, {&f});
    if (d > 0) {
        LogAppend("Input error for N data set in control file: in RIVAX 2 there is only\n");
        LogAppend("one grain size distribution for the N data sets, and it has number 0.\n");
        LogAppend("If you want a spatially varying grain size distribution, use the fracres file\n\n");
    }
    if (d < 0 || d >= kGrainDistributions) {
        FailWithLog(kControlRefusedStatus, "Input error for N data set in control file, distribution %d\n", d);
    }
    if (s < 1 || s > kMaxNSize || !ControlValueInRange('N', d, 0, &f)) {
        FailWithLog(kControlRefusedStatus, "Input error for N data set in control file, size %d, fraction %lf\n", s, f);
    }
    GrainFractions[d][s] = f;
    ++NoNDataSets;
}

namespace {

// An M index names a component (below NoComponents) or a sediment size (up
// to NoSizes), and must fit its row. Before the whole file has been read,
// only a negative index is known to name neither.
void CheckMIndex(int g, int j, bool countsKnown) {
    if (!ControlValueInRange('M', g, 0, &j) || (countsKnown && j >= NoComponents && j > NoSizes)) {
        LogAppend("Error for M %d %d data set\n", g, j);
        FailWithLog(kControlRefusedStatus, "Second integer less than zero, or larger than what is given on F 50 data set\n");
    }
    if (countsKnown && j >= kMValues) {
        LogAppend("Error for M %d %d data set\n", g, j);
        FailWithLog(kControlRefusedStatus, "Second integer must be below %d\n", kMValues);
    }
}

}  // namespace

// M g j v: inflow concentration v of component or size j at discharge group g.
void ReadDataSetM(int g, const ControlValues& in) {
    if (!ControlNumberInRange('M', g)) {
        LogAppend("Error for M %d data set\n", g);
        FailWithLog(kControlRefusedStatus, "First integer must be between 1 and 9\n");
    }
    int j = -1;
    ScanValues(in, {&j});
    CheckMIndex(g, j, false);
    MIndexes.emplace_back(g, j);
    // An index past the row is refused once the file is read, with the
    // message the final counts call for; nothing of it is stored.
    const bool fits = j < kMValues;
    double v = fits ? MDataSetValues[g].mvalue[j] : 0.0;
    if (ScanValues(in, {&v}) != 1) FailWithLog(kControlRefusedStatus, "Error for M %d %d data set\n", g, j);
    if (!fits) return;
    MDataSetValues[g].mvalue[j] = v;
    MDataSetValues[g].order[j] = NoMDataSets++;
}

namespace {
[[noreturn]] void RefuseI() { FailWithLog(kControlRefusedStatus, "Input error for I in control"); }
}  // namespace

// I i v: outdated; the value is kept only to be written back.
void ReadDataSetI(int i, const ControlValues& in) {
    if (!ControlNumberInRange('I', i)) RefuseI();
    if (i > HighestIGiven) HighestIGiven = i;
    LogAppend("Warning, the values on the I data set in the control file are not used in RIVAX 2\n");
    LogAppend("Use the timei file or the M data set instead\n\n");
    ScanValues(in, {&IValues[i]});
}

// L n v1 .. vn
void ReadDataSetL(int n, const ControlValues& in) {
    if (!ControlNumberInRange('L', n)) RefuseDataSet();
    NoLValues = n;
    for (int k = 0; k < n; ++k) {
        if (ScanValues(in, {&LValues[k]}) != 1) break;
    }
}

// H h n, then n points of a real and two integers 0..16.
void ReadDataSetH(int h, const ControlValues& in) {
    // The pass takes no number past the table to this handler.
    if (!ControlNumberInRange('H', h) || h >= kHRecords) RefuseDataSet();
    HRecord& r = HRecords[h];
    ScanValues(in, {&r.hcount});
    if (!ControlValueInRange('H', h, 0, &r.hcount)) {
        LogAppend("Input error for H %d in control\n", h);
        FailWithLog(kControlRefusedStatus, "Data points must not exceed 20\n");
    }
    for (int p = 0; p < r.hcount; ++p) {
        ScanValues(in, {&r.hvalue[p], &r.hint1[p], &r.hint2[p]});
        const size_t point = 1 + 3 * static_cast<size_t>(p);
        if (!ControlValuesInRange('H', h, {&r.hvalue[p], &r.hint1[p], &r.hint2[p]}, point)) RefuseDataSet();
    }
}

// B b i1 i2 j1 j2, taken once the grid is allocated: block 0 stands for the whole grid.
void ReadDataSetB(int b, const ControlValues& in) {
    int i1 = 0, i2 = 0, j1 = 0, j2 = 0;
    ScanValues(in, {&i1, &i2, &j1, &j2});
    if (b == 0) {
        i1 = 2;
        i2 = NoGridLinesX;
        j1 = 2;
        j2 = NoGridLinesY;
    }
    if (!ControlNumberInRange('B', b) || !ControlValuesInRange('B', b, {&i1, &i2, &j1, &j2}) ||
        i1 > NoGridLinesX || j1 > NoGridLinesY || j1 > j2 || i1 > i2 || NoBRecords + 1 >= kBRecords) {
        FailWithLog(kControlRefusedStatus, "Input error for B in control");
    }
    BRecords[++NoBRecords] = BRecord{b, i1, i2, j1, j2};
}

namespace {

void CheckP3(bool sizesKnown) {
    if (!ControlValuesInRange('P', 3, {&P3Int1, &PlanNumber, &PlanCellLevel, &P3Int4}) ||
        (sizesKnown && (PlanNumber > NoGridLinesY + 1 || PlanCellLevel > NoGridLinesZ + 1 || P3Int4 > NoSizes))) {
        FailWithLog(kControlRefusedStatus, "Input error for P 3 in control");
    }
}

bool P16Valid(bool sizesKnown) {
    return ControlValuesInRange('P', 16, {&P16Int1, &P16Int2, &P16Int3, &P16Int4}) &&
           (!sizesKnown || (P16Int2 <= NoGridLinesX + 1 && P16Int4 <= NoGridLinesY + 1));
}

// P 12 and P 13: two integers, then a list of `count` values 1..10000 from
// entry 1 on.
void ReadPList(const ControlValues& in, int n, int* first, int* count, int* list) {
    if (ScanValues(in, {first, count}) != 2 || !ControlValuesInRange('P', n, {first, count})) {
        FailWithLog(kControlRefusedStatus, "Error 1 reading P %d data set\n", n);
    }
    for (int k = 1; k <= *count; ++k) {
        if (ScanValues(in, {&list[k]}) != 1 || !ControlValueInRange('P', n, static_cast<size_t>(k) + 1, &list[k])) {
            FailWithLog(kControlRefusedStatus, "Error 2 reading P %d data set\n", n);
        }
    }
}

}  // namespace

// P n values: numbers 1 and above 16 are ignored, 0 and below are errors.
bool ReadDataSetP(int n, const ControlValues& in) {
    if (!ControlNumberInRange('P', n)) FailWithLog(-1, "Error in boogie file: data set P %d does not exist\n\n", n);
    switch (n) {
        case 2: ScanValues(in, {&P2Value1, &P2Value2, &P2Value3, &P2Value4, &P2Value5}); break;
        case 3:
            ScanValues(in, {&P3Int1, &PlanNumber, &PlanCellLevel, &P3Int4});
            CheckP3(false);
            P3Given = true;
            break;
        case 4: ScanValues(in, {&PlotModeLetter}); break;
        case 5: ScanValues(in, {&P5Int}); break;
        case 6:
            if (ScanValues(in, {&P6Value1, &P6Value2}) != 2 || P6Value1 > P6Value2) {
                FailWithLog(kControlRefusedStatus, "Input error for P 6 in control");
            }
            P6Flag = 1;
            break;
        case 7: ScanValues(in, {&P7Letter}); break;
        case 8: ScanValues(in, {&P8Int}); break;
        case 9: ScanValues(in, {&CompresInterval}); break;
        case 10: ScanValues(in, {&ResultInterval}); break;
        case 11: ScanValues(in, {&MonitorOption}); break;
        case 12: ReadPList(in, 12, &P12Int1, &P12Count, P12List); break;
        case 13: ReadPList(in, 13, &P13Int1, &P13Count, P13List); break;
        case 14:
            if (ScanValues(in, {&P14Value}) != 1 || !ControlValueInRange('P', n, 0, &P14Value)) FailWithLog(kControlRefusedStatus, "Error reading P 14 data set\n");
            break;
        case 15:
            if (ScanValues(in, {&ResultStartIteration}) != 1 || !ControlValueInRange('P', n, 0, &ResultStartIteration)) {
                FailWithLog(kControlRefusedStatus, "Error reading P 15 data set\n");
            }
            break;
        case 16:
            if (ScanValues(in, {&P16Int1, &P16Int2, &P16Int3, &P16Int4}) != 4 || !P16Valid(false)) {
                FailWithLog(kControlRefusedStatus, "Error reading P 16 data set\n");
            }
            P16Given = true;
            break;
        default: return false;
    }
    return true;
}

void RecheckDataSetsLetters() {
    if (HighestSizeGiven > NoSizes + 1) RefuseSizeNumber();
    for (int i = 2; i <= HighestSizeGiven; ++i) {
        if (Diameter[i] > Diameter[i - 1]) RefuseSizeOrder(i);
    }
    for (const auto& [g, j] : MIndexes) CheckMIndex(g, j, true);
    if (HighestIGiven > NoSizes) RefuseI();
    if (P3Given) CheckP3(true);
    if (P16Given && !P16Valid(true)) FailWithLog(kControlRefusedStatus, "Error reading P 16 data set\n");
}
