// Vegetation: the `vegdata` profiles of each grid column, the vegetation
// parameter of every cell at the current time and the drag it puts on the
// momentum equations. The file is read through its description
// (input/file_descriptions.cpp); the rules across values stay here.
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/described_file.h"
#include "base/fatal.h"
#include "base/log.h"
#include "base/text_input.h"
#include "input/file_descriptions.h"
#include "input/input_services.h"
#include "state/globals.h"
#include "state/time_series.h"

namespace {

constexpr const char* kVegdataFile = "vegdata";
constexpr double kDragDensity = 1000.0;

// The statuses the rules of the file always ended the run with.
constexpr int kVegGridStatus = -4;
constexpr int kVegSizesStatus = -5;
constexpr int kVegNoSizesStatus = -6;
constexpr int kVegProfileStatus = -8;

// What the file held, for the checks after reading.
struct VegdataScan {
    bool uGiven = false;
    int profiles = 0;  // V and A data sets
    int lastLetter = ' ';
    int lastI = 0;
    int lastJ = 0;
    long firstLine = 0;
    long lastLine = 0;
};

// The column number of grid column (i, j) when it has cells, else 0.
int ColumnOf(int i, int j) {
    if (i < 0 || j < 0 || static_cast<size_t>(i) >= Gridz.extent1() || static_cast<size_t>(j) >= Gridz.extent2()) return 0;
    const int bottom = static_cast<int>(Gridz[i][j][0]);
    if (bottom <= 0 || bottom >= static_cast<int>(Cbedcell.size())) return 0;
    const int b = Cbedcell[bottom];
    return b > 0 && b < static_cast<int>(Bveg.extent1()) ? b : 0;
}

// A profile before the first T data set belongs to time step 0.
void ProfileTimeStep() {
    if (iTime < 0) iTime = 0;
}

void MarkFormat(int letter) {
    const bool levelsOnly = letter == 'V';
    if (VegFileFormat == 0) {
        VegFileFormat = levelsOnly ? 1 : 2;
    } else if ((levelsOnly && VegFileFormat == 2) || (!levelsOnly && VegFileFormat == 1)) {
        VegFileFormat = 3;
    }
}

// The column of a V, A or C record, 0 for one without cells: a stored file
// may give the columns that a G 13 empties, or the border node lines of the
// plan, and their profiles are passed over with a word.
int ProfileColumn(DescribedReader& reader, const FileRecord& r, VegdataScan& scan) {
    const int i = r.integer(0);
    const int j = r.integer(1);
    scan.lastI = i;
    scan.lastJ = j;
    const int b = ColumnOf(i, j);
    if (b == 0) reader.passOver(r, "column (" + std::to_string(i) + "," + std::to_string(j) + "), which holds no cells");
    return b;
}

void VegT(const DescribedReader& reader, const FileRecord& r) {
    ++iTime;
    if (iTime >= VegTimeCount) {
        reader.refuseAt(r.line,
                        "number of time steps is larger than what is given on the F 201 data set (" +
                            std::to_string(VegTimeCount) + ")",
                        kVegGridStatus);
    }
    // A set whose time lies before the last one's would hold at every time,
    // the earlier sets never: the series is read as the times rise.
    if (iTime > 0 && r.values[0] < VegTimes[iTime - 1]) {
        char what[160];
        std::snprintf(what, sizeof what, "times must not fall: T %g after T %g", r.values[0], VegTimes[iTime - 1]);
        reader.refuseValue(r, 0, what, kVegProfileStatus);
    }
    VegTimes[iTime] = r.values[0];
}

// The levels of a profile must rise: a cell between two levels takes the
// values between them, which levels out of order would not give.
void RefuseLevelsThatDoNotRise(const DescribedReader& reader, const FileRecord& r) {
    const size_t n = static_cast<size_t>(VegLevelCount);
    for (size_t l = 0; l + 1 < n; ++l) {
        const double below = r.values[2 + l], above = r.values[3 + l];
        if (!(below + 1e-10 < above)) {
            char what[160];
            std::snprintf(what, sizeof what, "levels must be given in rising order: Lev[%zu] = %g m, Lev[%zu] = %g m",
                          l, below, l + 1, above);
            reader.refuseValue(r, 3 + l, what, kVegProfileStatus);
        }
    }
}

void VegU(const DescribedReader& reader, const FileRecord& r, VegdataScan& scan) {
    const int wanted[] = {VegVariableCount, VegLevelCount, VegTimeCount};
    for (size_t k = 0; k < 3; ++k) {
        if (r.integer(k) != wanted[k]) {
            reader.refuseValue(r, k,
                               "U data set does not correspond with F 201 data set in control file, which gives " +
                                   std::to_string(wanted[k]),
                               kVegSizesStatus);
        }
    }
    scan.uGiven = true;
}

// V or A: the levels of one column and the first variable at each level.
void VegProfile(DescribedReader& reader, const FileRecord& r, VegdataScan& scan) {
    const int b = ProfileColumn(reader, r, scan);
    ++scan.profiles;
    ProfileTimeStep();
    MarkFormat(r.key());
    RefuseLevelsThatDoNotRise(reader, r);
    const size_t n = static_cast<size_t>(VegLevelCount);
    if (b == 0) return;
    for (size_t l = 0; l < n; ++l) {
        Bveg[b][iTime][0][l] = r.values[2 + l];
        Bveg[b][iTime][1][l] = r.values[2 + n + l];
    }
}

// C: the levels and every variable of one column.
void VegComplete(DescribedReader& reader, const FileRecord& r, VegdataScan& scan) {
    const int b = ProfileColumn(reader, r, scan);
    ProfileTimeStep();
    MarkFormat('C');
    RefuseLevelsThatDoNotRise(reader, r);
    if (b == 0) return;
    const size_t n = static_cast<size_t>(VegLevelCount);
    for (size_t v = 0; v <= static_cast<size_t>(VegVariableCount); ++v) {
        for (size_t l = 0; l < n; ++l) Bveg[b][iTime][v][l] = r.values[2 + v * n + l];
    }
}

void ReadVegdataOnce() {
    InputFile file(kVegdataFile);
    if (!file) FailWithLog(-4, "Error: cannot open the file 'vegdata' (F 115 needs it)\n");
    Cporosity.fill(0.0);
    iTime = -1;
    VegdataScan scan;
    const FileDescription description = DescribeVegdata();
    DescribedReader reader(description, file.get());
    FileRecord r;
    while (reader.next(r)) {
        scan.lastLetter = r.key();
        if (scan.firstLine == 0) scan.firstLine = r.line;
        scan.lastLine = r.lastLine;
        switch (r.key()) {
            case 'T': VegT(reader, r); break;
            case 'U': VegU(reader, r, scan); break;
            case 'V':
            case 'A': VegProfile(reader, r, scan); break;
            case 'C': VegComplete(reader, r, scan); break;
            default: break;
        }
    }
    VegdataReadFlag = 1;
    if (!scan.uGiven && (VegVariableCount != 1 || VegLevelCount != 4 || VegTimeCount != 1)) {
        reader.refuseAt(scan.firstLine,
                        "U data set is missing: F 201 gives other sizes than 1 4 1, which the U data set must repeat",
                        kVegNoSizesStatus);
    }
    if (DebugOption == 'D') {
        LogAppend("Have read %d data sets from vegdata file\n", scan.profiles);
        LogAppend("Last parameters: %c %d %d\n", scan.lastLetter, scan.lastI, scan.lastJ);
    }
    if (VegTimeCount >= 2 && iTime + 1 != VegTimeCount) {
        reader.refuseAt(scan.lastLine,
                        "the file ends here after " + std::to_string(iTime + 1) +
                            " time steps, while the F 201 data set in the control file specifies " +
                            std::to_string(VegTimeCount),
                        kVegProfileStatus);
    }
}

// The first variable of a profile at level z: the lowest value below the
// lowest level, nothing at or above the top level, linear in between.
double ProfileValue(int b, int t, double z) {
    const int n = VegLevelCount;
    auto levels = Bveg[b][t][0];
    auto values = Bveg[b][t][1];
    if (z < levels[0]) return values[0];
    if (z >= levels[n - 1]) return 0.0;
    int k = 1;
    while (k < n - 1 && !(z < levels[k])) ++k;
    const double w = std::fmax(levels[k] - z, 0.0) / (levels[k] - levels[k - 1] + 1e-20);
    return values[k - 1] * w + values[k] * (1.0 - w);
}

// The time step in use and its weight against the one before.
void LocateVegetationTime() {
    iTime = 0;
    midt = 1.0;
    if (VegTimeCount <= 1) return;
    const std::optional<SeriesPoint> p = LocateInSeries(VegTimes.data(), VegTimeCount, stime);
    if (!p) return;
    iTime = p->upper;
    midt = 1.0 - p->lowerWeight;
}

void ReportPorosity(int c, int i, int j, int b) {
    LogAppend("Error in setting porosity: value (%d) = %le \n", c, Cporosity[c]);
    LogAppend("i=%d,j=%d,b=%d,nx=%d,ny=%d,iTime=%d\n", i, j, b, NoGridLinesX + 2, NoGridLinesY + 2, iTime);
    LogAppend("midt = %le,\n", midt);
    for (int l = 0; l < VegLevelCount && l <= 3; ++l) {
        LogAppend("Bveg[b][iTime][0][%d] = %le,Bveg[b][iTime][1][%d] = %le\n", l, Bveg[b][iTime][0][l], l,
                  Bveg[b][iTime][1][l]);
        if (iTime > 0) {
            LogAppend("Bveg[b][iTime-1][0][%d] = %le,Bveg[b][iTime-1][1][%d] = %le\n", l, Bveg[b][iTime - 1][0][l], l,
                      Bveg[b][iTime - 1][1][l]);
        }
    }
}

void SetCellPorosity() {
    const int cells = static_cast<int>(Cporosity.size());
    for (int i = 2; i <= NoGridLinesX + 1; ++i) {
        for (int j = 2; j <= NoGridLinesY + 1; ++j) {
            const int b = ColumnOf(i, j);
            if (b == 0) continue;
            // The climb is bounded so that a broken column cannot loop.
            int c = static_cast<int>(Gridz[i][j][0]);
            for (int steps = 0; c > 0 && c < cells && steps < cells; ++steps, c = Ccellt[c]) {
                const double z = Czcenter[c];
                Cporosity[c] = VegTimeCount <= 1 ? ProfileValue(b, 0, z)
                                                 : midt * ProfileValue(b, iTime, z) +
                                                       (1.0 - midt) * ProfileValue(b, iTime - 1, z);
                if (DebugOption == 'D' && (Cporosity[c] < -1e7 || Cporosity[c] > 1e6)) ReportPorosity(c, i, j, b);
            }
        }
    }
}

// The speed the drag acts on in the equation being assembled.
double DragVelocity(int c) {
    switch (Equation) {
        case 1: return Cu[c];
        case 2: return Cv[c];
        case 3: return Cw[c];
        default: return std::sqrt(Cu[c] * Cu[c] + Cv[c] * Cv[c]);
    }
}

// The options that put a drag on the flow; the others only set the
// vegetation parameter.
bool DragOption() { return VegetationOption == 1 || VegetationOption == 2; }

bool VegetationArraysExist() { return Cporosity.exists() && Bveg.exists() && VegTimes.exists(); }

// Option 1 makes the drag implicit in Cap; option 2 puts it into Csource,
// against the velocity, so that both retard the flow.
void AddVegetationDrag() {
    if (Equation > 3 || (Equation == 3 && VegetationOption == 2)) return;
    if (!DragOption()) return;
    for (int c = 1; c <= NoCells; ++c) {
        const double u = DragVelocity(c);
        const double area = VegFileFormat == 2 ? Farea[Csurfb[c]] : 1.0;
        const double k = kDragDensity * Ckdist[c] * Cporosity[c] * area;
        if (VegetationOption == 1) {
            Cap[c] += k * std::fabs(u);
        } else {
            Csource[c] -= k * u * std::fabs(u);
        }
    }
}

}  // namespace

void ReadVegdataFile() {
    if (!VegetationArraysExist()) return;
    if (VegdataReadFlag == 0) ReadVegdataOnce();
    LocateVegetationTime();
    SetCellPorosity();
    AddVegetationDrag();
}

bool VegetationDragActs() { return DragOption() && VegetationArraysExist(); }
