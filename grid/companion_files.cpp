// Readers and writers of the node and column files beside the grid file.
#include "grid/companion_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/fatal.h"
#include "base/log.h"
#include "base/output_file.h"
#include "base/described_file.h"
#include "base/status.h"
#include "base/text_input.h"
#include "grid/grid_services.h"
#include "input/file_descriptions.h"
#include "state/globals.h"
#include "state/grid_data.h"
#include "state/sediment_data.h"

namespace {

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

File Open(const std::string& name) { return File(OpenInputFile(name.c_str()), std::fclose); }

// A name with a partition number in it: `pattern` holds one "%d".
std::string Formatted(const std::string& pattern, int n) {
    const size_t at = pattern.find("%d");
    return pattern.substr(0, at) + std::to_string(n) + pattern.substr(at + 2);
}

// The partition name when this run reads one partition of a split grid.
std::string InputName(const char* plain, const char* partition) {
    return MpiPart != 0 && PartitionRunFlag != 1 ? Formatted(partition, MpiPart) : plain;
}

bool OnGrid(int i, int j) { return i >= 0 && j >= 0 && i <= NoGridLinesX + 1 && j <= NoGridLinesY + 1; }
bool Interior(int i, int j) { return i > 0 && j > 0 && i < NoGridLinesX && j < NoGridLinesY; }

double Bed(int i, int j) { return Gridz[i][j][1]; }
double WaterLevel(int i, int j) { return Gridz[i][j][NoGridLinesZ]; }

// The larger of the x and y extents of the nodes of the blocks.
double NodeExtent() {
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
    for (int b = 1; b <= NoBlocks; ++b) {
        const BlockRecord& r = BlockTable[b];
        for (int i = std::max(r.iFirst - 1, 0); i <= r.iLast; ++i) {
            for (int j = std::max(r.jFirst - 1, 0); j <= r.jLast; ++j) {
                x0 = std::min(x0, Gridx[i][j]);
                x1 = std::max(x1, Gridx[i][j]);
                y0 = std::min(y0, Gridy[i][j]);
                y1 = std::max(y1, Gridy[i][j]);
            }
        }
    }
    return x1 < x0 ? 0.0 : std::max(x1 - x0, y1 - y0);
}

// The step of a level written with six decimals.
constexpr double kPrintedLevelStep = 1e-6;

// Node ranges of blocks not set up (no blocks yet) stay on the grid.
int ClipI(int i) { return std::clamp(i, 0, NoGridLinesX + 1); }
int ClipJ(int j) { return std::clamp(j, 0, NoGridLinesY + 1); }

void WriteNodes6(FILE* fp, int i0, int i1, int j0, int j1) {
    for (int i = ClipI(i0); i <= std::min(i1, NoGridLinesX + 1); ++i) {
        for (int j = ClipJ(j0); j <= std::min(j1, NoGridLinesY + 1); ++j) {
            std::fprintf(fp, "%d %d %lf %lf %lf %lf\n", i, j, Gridx[i][j], Gridy[i][j], Bed(i, j), WaterLevel(i, j));
        }
    }
}

void WriteBlockNodes5(FILE* fp, const BlockRecord& b, int jShift) {
    for (int i = ClipI(b.iFirst - 1); i <= std::min(b.iLast, NoGridLinesX + 1); ++i) {
        for (int j = ClipJ(b.jFirst - 1); j <= std::min(b.jLast, NoGridLinesY + 1); ++j) {
            std::fprintf(fp, "%d %d %lf %lf %lf\n", i, j - jShift, Gridx[i][j], Gridy[i][j], Bed(i, j));
        }
    }
}

bool WriteSi1() {
    return WriteOutputFile("koordina.si1", [](FILE* fp) { WriteBlockNodes5(fp, BlockTable[1], 0); });
}

// The level where the volume fraction of column (i, j) crosses one half.
double Alpha1Level(int i, int j, double current) {
    const int bottom = static_cast<int>(Gridz[i][j][0]);
    if (bottom <= 0 || bottom > NoCells) return current;
    if (conc[0][bottom] < 0.5) return Bed(i, j);
    for (int c = bottom, steps = 0; c > 0 && c <= NoCells && steps <= NoCells; c = Ccellt[c], ++steps) {
        const int up = Ccellt[c];
        if (up <= 0 || up > NoCells) break;
        const double a = conc[0][c], above = conc[0][up];
        if (a > 0.5 && above < 0.5) {
            const double w = (a - 0.5) / (a - above);
            return (1.0 - w) * Czcenter[c] + w * Czcenter[up];
        }
    }
    return current;
}

// One koomin-style file: points checked against the nodes. Its levels are
// kept as read: they are compared with the bed once the run has it, which
// a survey (letter V) or a restart (letter R) after the grid gives anew.
int ReadKoominLevels(FILE* fp, const char* label, bool sixValues, double tol) {
    const std::string name = label;
    if (!FixedBedFileLevel.allocate(static_cast<size_t>(NoGridLinesX) + 2, static_cast<size_t>(NoGridLinesY) + 2)) {
        FailWithLog(-1, "Error: could not allocate memory for the levels of the %s file\n", label);
    }
    FixedBedFileLevel.fill(std::numeric_limits<double>::quiet_NaN());
    FixedBedFileKind = sixValues ? 2 : 1;
    const FileDescription d = sixValues ? DescribeKoomink() : DescribeKoomin(name);
    DescribedReader reader(d, fp);
    for (FileRecord r; reader.next(r);) {
        const int i = r.integer(0), j = r.integer(1);
        const double x = r.values[2], y = r.values[3], z = r.values[4];
        if (!OnGrid(i, j)) continue;
        if (std::fabs(x - Gridx[i][j]) > tol || std::fabs(y - Gridy[i][j]) > tol) {
            LogAppend("Error in %s file for point (%d,%d)\n", label, i, j);
            LogAppend("X-values: grid: %lf, koomin: %lf\n", Gridx[i][j], x);
            LogAppend("Y-values: grid: %lf, koomin: %lf\n", Gridy[i][j], y);
            LogAppend("Error reading the '%s' file at line %ld: node (%d,%d) stands more than %g m from its place in "
                      "the grid\n",
                      label, r.line, i, j, tol);
            return -58;
        }
        FixedBedFileLevel[i][j] = z;
    }
    FixedBedSettleFlag = 1;
    return 0;
}

// The nodes of the grid's own blocks, which a `koordina` gives block by block:
// one that gives no node at all (empty or blank) or only some nodes of a block
// (a file cut short) would leave the others at the levels of `unstruc`
// without a word. A block it leaves out whole keeps the levels of `unstruc`:
// the file of a grid before a refined window was added knows nothing of it.
// A file cut exactly at a block's end looks the same, so the log names the
// blocks left out.
class NodeTally {
public:
    NodeTally() : given_(Slots(), 0) {}
    // Node (i, j) as line `line` gives it.
    void give(int i, int j, long line) { given_[Index(i, j)] = line; }
    long line(int i, int j) const { return given_[Index(i, j)]; }

    // Refuses the file `name` when it gives no node, or only some nodes of
    // a block; names the blocks it leaves out whole.
    void check(const std::string& name) const {
        int due = 0, given = 0, firstI = -1, firstJ = -1, allDue = 0, allGiven = 0;
        std::vector<int> leftOut;
        // Node lines iFirst - 1..iLast by jFirst - 1..jLast of every block
        // of the base grid, each node once.
        std::vector<char> seen(Slots(), 0);
        for (int b = 1; b <= std::min(NoBlocks, kMaxBlocks); ++b) {
            const BlockRecord& r = BlockTable[b];
            if (r.gridLevel != 0 || r.depthAveraged != 0) continue;
            int blockDue = 0, blockGiven = 0, blockI = -1, blockJ = -1;
            for (int i = std::max(r.iFirst - 1, 0); i <= std::min(r.iLast, NoGridLinesX + 1); ++i) {
                for (int j = std::max(r.jFirst - 1, 0); j <= std::min(r.jLast, NoGridLinesY + 1); ++j) {
                    if (seen[Index(i, j)] != 0) continue;
                    seen[Index(i, j)] = 1;
                    ++blockDue;
                    if (given_[Index(i, j)] != 0) {
                        ++blockGiven;
                    } else if (blockI < 0) {
                        blockI = i;
                        blockJ = j;
                    }
                }
            }
            allDue += blockDue;
            allGiven += blockGiven;
            if (blockDue > 0 && blockGiven == 0) leftOut.push_back(b);
            if (blockGiven == 0 || blockGiven == blockDue || firstI >= 0) continue;
            due = blockDue;
            given = blockGiven;
            firstI = blockI;
            firstJ = blockJ;
        }
        if (firstI < 0 && allGiven > 0) {
            WarnLeftOut(name, leftOut);
            return;
        }
        if (firstI < 0) {
            due = allDue;
            given = 0;
            firstI = std::max(BlockTable[1].iFirst - 1, 0);
            firstJ = std::max(BlockTable[1].jFirst - 1, 0);
        }
        SetStatusText(" Error reading %s file ", name.c_str());
        FailWithLog(kUnstrucBadFile,
                    "Error reading the '%s' file: it gives %d of the %d nodes of the grid's blocks and lacks the "
                    "other %d, from node (%d,%d) on; a file cut short would leave them at the levels of 'unstruc'\n",
                    name.c_str(), given, due, due - given, firstI, firstJ);
    }

private:
    static void WarnLeftOut(const std::string& name, const std::vector<int>& blocks) {
        if (blocks.empty()) return;
        std::string list;
        for (const int b : blocks) list += (list.empty() ? "" : ", ") + std::to_string(b);
        LogAppend("Warning: '%s' gives no node of %s %s: %s nodes keep the places and levels of 'unstruc'\n",
                  name.c_str(), blocks.size() == 1 ? "block" : "blocks", list.c_str(),
                  blocks.size() == 1 ? "its" : "their");
    }

    static size_t Slots() { return static_cast<size_t>(NoGridLinesX + 2) * static_cast<size_t>(NoGridLinesY + 2); }
    static size_t Index(int i, int j) { return static_cast<size_t>(i) * static_cast<size_t>(NoGridLinesY + 2) + j; }

    std::vector<long> given_;  // per node, the line that gave it (0: none)
};

struct PlanPoint {
    double x, y;
};

PlanPoint NodeAt(int i, int j) { return {Gridx[i][j], Gridy[i][j]}; }

// Twice the signed area of the triangle a, b, c.
double Turn(PlanPoint a, PlanPoint b, PlanPoint c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

// A column's corners in turn around it: nodes (i-1, j-1), (i, j-1), (i, j),
// (i-1, j).
constexpr int kAroundDi[4] = {-1, 0, 0, -1};
constexpr int kAroundDj[4] = {-1, -1, 0, 0};

// The corner of a column (corners `c` in turn) that lies farthest from the
// middle of the other three, and that distance.
int FarthestCorner(const PlanPoint (&c)[4], double* distance) {
    int far = 0;
    *distance = -1.0;
    for (int k = 0; k < 4; ++k) {
        double x = 0.0, y = 0.0;
        for (int o = 0; o < 4; ++o) {
            if (o == k) continue;
            x += c[o].x / 3.0;
            y += c[o].y / 3.0;
        }
        const double d = std::hypot(c[k].x - x, c[k].y - y);
        if (d > *distance) {
            *distance = d;
            far = k;
        }
    }
    return far;
}

void CornersOf(int i, int j, PlanPoint (&c)[4]) {
    for (int k = 0; k < 4; ++k) c[k] = NodeAt(i + kAroundDi[k], j + kAroundDj[k]);
}

// The nodes the last `koordina` read gave, with their lines; null when the
// run read none.
std::unique_ptr<NodeTally> KoordinaNodes;

// Whether a column whose corners lie at `c` (in turn) crosses over itself or
// lies turned over, against the turn `sense` of its block: split along
// either diagonal, one of its two triangles turns the other way. A column
// that is only bent in (one corner inside) is split well along one diagonal.
bool CrossesOver(const PlanPoint (&c)[4], double sense) {
    double size = 0.0;
    for (int a = 1; a < 4; ++a) size = std::max({size, std::fabs(c[a].x - c[0].x), std::fabs(c[a].y - c[0].y)});
    const double tolerance = 1e-12 * size * size;
    const auto against = [&](int a, int b, int d) { return sense * Turn(c[a], c[b], c[d]) < -tolerance; };
    return (against(0, 1, 2) || against(0, 2, 3)) && (against(0, 1, 3) || against(1, 2, 3));
}

// Refuses `name` when a node it gives stands so far from the other corners
// of a column that the column crosses over itself or turns over (a node
// moved by a typing error, or in another datum than its neighbours): no cell
// can stand on that column, and the generation would build a grid without
// it, or without any cell, and report success. Where the column's farthest
// corner is not the file's, the file is not to blame.
void RefuseCrossedColumns(const std::string& name, const NodeTally& tally) {
    for (int b = 1; b <= std::min(NoBlocks, kMaxBlocks); ++b) {
        const BlockRecord& r = BlockTable[b];
        if (r.gridLevel != 0 || r.depthAveraged != 0) continue;
        const int i0 = std::max(r.iFirst, 1), i1 = std::min(r.iLast, NoGridLinesX + 1);
        const int j0 = std::max(r.jFirst, 1), j1 = std::min(r.jLast, NoGridLinesY + 1);
        // The block's own turn: that of most of its columns (one node far
        // out turns the columns around it over, which then hold most of the
        // area).
        long turns = 0;
        for (int i = i0; i <= i1; ++i) {
            for (int j = j0; j <= j1; ++j) {
                PlanPoint c[4];
                CornersOf(i, j, c);
                const double area = Turn(c[0], c[1], c[2]) + Turn(c[0], c[2], c[3]);
                turns += area > 0.0 ? 1 : area < 0.0 ? -1 : 0;
            }
        }
        if (turns == 0) continue;
        const double sense = turns > 0 ? 1.0 : -1.0;
        for (int i = i0; i <= i1; ++i) {
            for (int j = j0; j <= j1; ++j) {
                PlanPoint c[4];
                CornersOf(i, j, c);
                if (!CrossesOver(c, sense)) continue;
                double farthest = 0.0;
                const int far = FarthestCorner(c, &farthest);
                const int ni = i + kAroundDi[far], nj = j + kAroundDj[far];
                const long line = tally.line(ni, nj);
                if (line <= 0) continue;
                SetStatusText(" Error reading %s file ", name.c_str());
                FailWithLog(kUnstrucBadFile,
                            "Error reading the '%s' file at line %ld: node (%d,%d) lies at x %g m, y %g m, %g m from "
                            "the other corners of column (%d,%d), nodes (%d,%d) to (%d,%d), which it turns over: "
                            "no cell can stand on the column\n",
                            name.c_str(), line, ni, nj, c[far].x, c[far].y, farthest, i, j, i - 1, j - 1, i, j);
            }
        }
    }
}

}  // namespace

void ReadKoordinaFile() {
    KoordinaNodes.reset();
    const std::string name = InputName("koordina", "koordina.mpi%d");
    File fp = Open(name);
    if (!fp) {
        SetStatusText("have not used %s file ", name.c_str());
        return;
    }
    // One node a line; a line of text ends the nodes, and is refused when
    // node lines follow it.
    const FileDescription d = DescribeKoordina(name);
    DescribedReader reader(d, fp.get());
    NodeTally tally;
    for (FileRecord r; reader.next(r);) {
        const int i = r.integer(0), j = r.integer(1);
        const double x = r.values[2], y = r.values[3], z = r.values[4], w = r.values[5];
        if (!OnGrid(i, j)) continue;
        tally.give(i, j, r.line);
        Gridx[i][j] = x;
        Gridy[i][j] = y;
        Gridz[i][j][1] = z;
        Gridz[i][j][NoGridLinesZ] = w;
        Gridz[i][j][NoGridLinesZ + 1] = w;
        GridLevels[0][i][j] = z;
    }
    tally.check(name);
    RefuseCrossedColumns(name, tally);
    KoordinaNodes = std::make_unique<NodeTally>(tally);
    if (RegenerateGridFlag == 0) {
        LogAppend("\n\nWarning: if you start a computation with a new water level given in the koordina file,\n");
        LogAppend("you should specify an F 112 1 option in the control file. Otherwise, the metric is not\n");
        LogAppend("correct initially.\n\n\n");
    }
}

void RefuseNodeThatDriesTheGrid() {
    if (!KoordinaNodes) return;
    int cells = 0;
    int deepI = 0, deepJ = 0, wideI = 0, wideJ = 0;
    double deepest = -1e300, widest = -1.0;
    std::vector<double> areas;
    for (int b = 1; b <= std::min(NoBlocks, kMaxBlocks); ++b) {
        const BlockRecord& r = BlockTable[b];
        if (r.gridLevel != 0 || r.depthAveraged != 0) continue;
        cells += std::max(r.lastCell - r.firstCell + 1, 0);
        for (int i = std::max(r.iFirst - 1, 0); i <= std::min(r.iLast, NoGridLinesX + 1); ++i) {
            for (int j = std::max(r.jFirst - 1, 0); j <= std::min(r.jLast, NoGridLinesY + 1); ++j) {
                const double depth = WaterLevel(i, j) - Bed(i, j);
                if (depth > deepest) {
                    deepest = depth;
                    deepI = i;
                    deepJ = j;
                }
                if (i < r.iFirst || j < r.jFirst || !PlanArea.exists()) continue;
                areas.push_back(PlanArea[i][j]);
                if (PlanArea[i][j] > widest) {
                    widest = PlanArea[i][j];
                    wideI = i;
                    wideJ = j;
                }
            }
        }
    }
    if (cells > 0 || areas.empty() || !(widest > 0.0)) return;
    // F 94's default dry depth follows the largest column. Only where that
    // column is one a node moved far out made large, and a column of the
    // usual size would leave water at some node, is the node to blame; a
    // grid dry everywhere is the flow's to refuse, as it always was.
    const auto middle = areas.begin() + static_cast<long>(areas.size() / 2);
    std::nth_element(areas.begin(), middle, areas.end());
    const bool fromColumns = DryDepth == 0.05 * (0.1 * std::sqrt(widest));
    if (!fromColumns || !(deepest > 0.05 * (0.1 * std::sqrt(std::max(*middle, 0.0))))) return;
    PlanPoint c[4];
    CornersOf(wideI, wideJ, c);
    double distance = 0.0;
    const int far = FarthestCorner(c, &distance);
    const int ni = wideI + kAroundDi[far], nj = wideJ + kAroundDj[far];
    const long line = KoordinaNodes->line(ni, nj);
    if (line <= 0) return;
    SetStatusText(" Error reading koordina file ");
    FailWithLog(kUnstrucBadFile,
                "Error reading the 'koordina' file at line %ld: node (%d,%d) lies at x %g m, y %g m, %g m from the other "
                "corners of column (%d,%d), whose area of %g m2 then makes the dry depth of F 94 %g m, more than the "
                "water of any node (the deepest, node (%d,%d), %g m): the grid would hold no cell\n",
                line, ni, nj, c[far].x, c[far].y, distance, wideI, wideJ, widest, DryDepth, deepI, deepJ, deepest);
}

int ReadKoominFile() {
    DefaultFixedBedFlag = 0;
    FixedBedFileKind = 0;
    FixedBedSettleFlag = 0;
    // A file may list some nodes only; the others take the fixed bed of a
    // project without one, not what the grid's start left there (10 m below
    // a placeholder bed at 0 m, above the bed of a river below that datum).
    SetDefaultFixedBed();
    if (File fp = Open("koomink")) return ReadKoominLevels(fp.get(), "koomink", true, 1e-5 * NodeExtent());
    const std::string name = InputName("koomin", "koomin.mpi%d");
    if (File fp = Open(name)) return ReadKoominLevels(fp.get(), "koomin", false, 0.01);
    SetStatusText("Have not used %s file", name.c_str());
    return 0;
}

void SettleFixedBed() {
    if (FixedBedSettleFlag == 0 || FixedBedFileKind == 0 || !FixedBedFileLevel.exists()) return;
    FixedBedSettleFlag = 0;
    const char* label = FixedBedFileName();
    const int ni = std::min(NoGridLinesX + 1, static_cast<int>(FixedBedFileLevel.extent1()) - 1);
    const int nj = std::min(NoGridLinesY + 1, static_cast<int>(FixedBedFileLevel.extent2()) - 1);
    for (int i = 0; i <= ni; ++i) {
        for (int j = 0; j <= nj; ++j) {
            double z = FixedBedFileLevel[i][j];
            if (std::isnan(z)) continue;
            // A level at the bed as `koomin.bed` writes it, to six
            // decimals, lies up to half a micrometre above it: it is the bed.
            if (z > Bed(i, j) && z - Bed(i, j) <= kPrintedLevelStep && F249Option == 0) z = Bed(i, j);
            if (z > Bed(i, j)) {
                LogAppend("Warning, %s levels above koordina levels at grid line intersection (%d,%d).\n", label, i,
                          j);
                if (F249Option == 0) {
                    LogAppend("Lowering %s level from %lf m. to %lf m. at this point.\n", label, z, Bed(i, j));
                    z = Bed(i, j);
                }
            }
            GridLevels[3][i][j] = z;
            if (LayerBlockOption > 0) GridLevels[5][i][j] = z + 0.1;
        }
    }
}

int FixedBedFileNodes() {
    if (FixedBedFileKind == 0 || !FixedBedFileLevel.exists()) return 0;
    const double* z = FixedBedFileLevel.data();
    return static_cast<int>(std::count_if(z, z + FixedBedFileLevel.count(), [](double v) { return !std::isnan(v); }));
}

const char* FixedBedFileName() { return FixedBedFileKind == 2 ? "koomink" : "koomin"; }

void SetDefaultFixedBed() {
    DefaultFixedBedFlag = 1;
    for (int i = 1; i <= NoGridLinesX; ++i) {
        for (int j = 1; j <= NoGridLinesY; ++j) {
            // A node the fixed-bed file gives keeps its level.
            if (FixedBedFileKind != 0 && FixedBedFileLevel.exists() && !std::isnan(FixedBedFileLevel[i][j])) continue;
            double level = Bed(i, j) - 10.0;
            if (KoominMode == 41) level = Bed(i, j) - KoominDepth;
            if (KoominMode == 42) level = KoominLevel;
            GridLevels[3][i][j] = level;
            if (LayerBlockOption > 0) GridLevels[5][i][j] = std::max(level, 0.1);
        }
    }
}

void ReadBedroughFile() {
    const std::string name = InputName("bedrough", "bedrough.mpi%d");
    File fp = Open(name);
    if (!fp) {
        if (RoughnessOption == 1) FailWithLog(-5, "Error: bedrough file not found when using F 90 1\n\n");
        SetStatusText("have not used %s file ", name.c_str());
        return;
    }
    const FileDescription description = DescribeBedrough(name);
    DescribedReader reader(description, fp.get());
    FileRecord record;
    int count = 0;
    while (reader.next(record)) {
        const int i = record.integer(0), j = record.integer(1);
        // A stored file may give the columns of a larger plan, or the border
        // lines around the grid's columns, which hold no cells.
        if (i < 1 || j < 1 || i > NoGridLinesX - 1 || j > NoGridLinesY - 1) {
            reader.passOver(record, "column (" + std::to_string(i) + "," + std::to_string(j) +
                                        "), which lies off the grid's columns (1 to " + std::to_string(NoGridLinesX - 1) +
                                        ", 1 to " + std::to_string(NoGridLinesY - 1) + ") and holds no cells");
            continue;
        }
        GridBedRough[i][j] = record.values[2];
        ++count;
    }
    // With F 90 1 the file is the bed's roughness: one that holds no B line
    // (cut to nothing) is refused as a missing one is.
    if (RoughnessOption == 1 && count == 0) {
        SetStatusText(" Error reading %s file ", name.c_str());
        FailWithLog(-5, "Error reading the '%s' file: it holds no B line, and F 90 1 takes the bed's roughness from it\n",
                    name.c_str());
    }
    LogAppend("Have read %d roughness points from bedrough file\n", count);
}

namespace {

constexpr double kDegree = 0.01745277777777778;

}  // namespace

void ReadBedangleFile() {
    File fp = Open("bedangle");
    if (!fp) {
        SetStatusText("have not used 'bedangle' file ");
        return;
    }
    if (NoBedCells == 0) UpdateWaterColumnsAfterRegrid();
    auto column = [](int i, int j) {
        const int bottom = static_cast<int>(Gridz[i][j][0]);
        if (bottom <= 0 || bottom > NoCells) return 0;
        const int b = Cbedcell[bottom];
        return b > 0 && b <= NoBedCells ? b : 0;
    };
    for (int i = 2; i <= NoGridLinesX; ++i) {
        for (int j = 2; j <= NoGridLinesY; ++j) {
            const int b = column(i, j);
            if (b == 0) continue;
            BcotAngle1[b] = CotAngle1;
            BcotAngle2[b] = CotAngle2;
            BangleFactor[b] = AngleFactor;
            BslopeLimit[b] = MaxBedSlope;
        }
    }
    int count = 0;
    const FileDescription d = DescribeBedangle();
    DescribedReader reader(d, fp.get());
    for (FileRecord r; reader.next(r);) {
        const int i = r.integer(0), j = r.integer(1);
        const double cot1 = 1.0 / std::tan(r.values[2] * kDegree), cot2 = 1.0 / std::tan(r.values[3] * kDegree);
        const double factor = r.values[4], a4 = r.values[5];
        if (!Interior(i, j)) continue;
        const int b = column(i, j);
        if (b != 0) {
            BcotAngle1[b] = cot1;
            BcotAngle2[b] = cot2;
            BangleFactor[b] = factor;
            BslopeLimit[b] = std::tan(a4 * kDegree);
        }
        ++count;
    }
    LogAppend("Have read %d bed angle data sets bedangle file\n", count);
    BedAngleFileOption = 2;
}

int CellsBeforeAppendedBlocks() {
    int cells = NoCells;
    for (int k = 1; k <= NoBlocks && k <= kMaxBlocks; ++k) {
        const BlockRecord& block = BlockTable[k];
        const bool appended = block.depthAveraged != 0 || block.gridLevel != 0;
        if (appended && block.firstCell >= 1 && block.firstCell <= block.lastCell) {
            cells = std::min(cells, block.firstCell - 1);
        }
    }
    return cells;
}

void ReadAlpha1File() {
    File fp = Open("alpha1");
    if (!fp) FailWithLog(-88, "Error: can not open alpha1 file\n");
    // OpenFOAM's head up to the field's values, then the cell count and the
    // list, or one uniform value; the patches after them are OpenFOAM's.
    // The export writes the cells before the blocks appended behind them
    // (they hold the same water a second time), and so OpenFOAM's field of
    // its case holds those alone.
    const int caseCells = CellsBeforeAppendedBlocks();
    int listed = NoCells;
    const FileDescription d = DescribeAlpha1(caseCells, NoCells, [&listed] { return listed; });
    DescribedReader reader(d, fp.get());
    // A field without its count is refused as one of another grid is.
    constexpr int kNoCount = -89;
    long countLine = 0;
    bool values = false;
    for (FileRecord r; reader.next(r);) {
        if (r.spec == &d.records[0]) {
            countLine = r.line;
            listed = r.integer(0);
            if (listed != NoCells && listed != caseCells) {
                reader.refuseValue(r, 0, "it must be " + d.records[0].fields[0].rangeWords, kNoCount);
            }
        } else if (r.spec == &d.records[1]) {
            if (countLine == 0) reader.refuseAt(r.line, "the value list has no cell count before it", kNoCount);
            // The cells after the case's (an appended block's) keep theirs.
            for (int c = 1; c <= listed; ++c) conc[0][c] = r.values[static_cast<size_t>(c - 1)];
            values = true;
        } else {
            for (int c = 1; c <= NoCells; ++c) conc[0][c] = r.values[0];
            values = true;
        }
    }
    if (!values) {
        if (countLine > 0) reader.refuseAt(countLine, "the file ends after the cell count, where its value list is due");
        reader.refuseAt(0, "it holds no field values (a cell count and a list, or a uniform value)", kNoCount);
    }
    const BlockRecord& b = BlockTable[1];
    const int top = NoGridLinesZ, fresh = NoGridLinesZ + 1;
    for (int i = b.iFirst; i <= b.iLast; ++i) {
        for (int j = b.jFirst; j <= b.jLast; ++j) {
            Gridz[i][j][fresh] = Alpha1Level(i, j, Gridz[i][j][top]);
        }
    }
    if (Alpha1PrintI > 0) {
        const int pi = Alpha1PrintI, pj = Alpha1PrintJ;
        LogAppend("water level alpha1(%d,%d): %lf\n", pi, pj, OnGrid(pi, pj) ? Gridz[pi][pj][fresh] : 0.0);
        return;
    }
    auto col = [&](int i, int j) { return Gridz[i][j][fresh]; };
    for (int i = b.iFirst; i <= b.iLast - 1; ++i) {
        for (int j = b.jFirst; j <= b.jLast - 1; ++j) {
            Gridz[i][j][top] = 0.25 * (col(i, j) + col(i + 1, j) + col(i, j + 1) + col(i + 1, j + 1));
        }
    }
    for (int i = b.iFirst; i <= b.iLast - 1; ++i) {
        Gridz[i][b.jFirst - 1][top] = 0.5 * (col(i, b.jFirst) + col(i + 1, b.jFirst));
        Gridz[i][b.jLast][top] = 0.5 * (col(i, b.jLast) + col(i + 1, b.jLast));
    }
    for (int j = b.jFirst; j <= b.jLast - 1; ++j) {
        Gridz[b.iFirst - 1][j][top] = 0.5 * (col(b.iFirst, j) + col(b.iFirst, j + 1));
        Gridz[b.iLast][j][top] = 0.5 * (col(b.iLast, j) + col(b.iLast, j + 1));
    }
    Gridz[b.iFirst - 1][b.jFirst - 1][top] = col(b.iFirst, b.jFirst);
    Gridz[b.iLast][b.jFirst - 1][top] = col(b.iLast, b.jFirst);
    Gridz[b.iFirst - 1][b.jLast][top] = col(b.iFirst, b.jLast);
    Gridz[b.iLast][b.jLast][top] = col(b.iLast, b.jLast);
    for (int i = b.iFirst - 1; i <= b.iLast - 1; ++i) {
        for (int j = b.jFirst - 1; j <= b.jLast - 1; ++j) Gridz[i][j][fresh] = Gridz[i][j][top];
    }
}

int WriteGridCompanionFiles() {
    const std::string bedName = MpiPart != 0 ? Formatted("koomin.mpi%d.bed", MpiPart) : "koomin.bed";
    const std::string tName = MpiPart != 0 ? Formatted("koordina.mpi%d.t", MpiPart) : "koordina.t";
    const int nx = NoGridLinesX - 1, ny = NoGridLinesY - 1;
    auto refuse = [](const std::string& name) {
        LogAppend("Error: can not write the file '%s'\n", name.c_str());
        SetStatusText("have not written '%s' file", name.c_str());
        return 1;
    };
    if (!WriteOutputFile(bedName, [&](FILE* fp) {
            for (int i = 1; i <= nx; ++i) {
                for (int j = 1; j <= ny; ++j) {
                    std::fprintf(fp, "%d %d %lf %lf %lf\n", i, j, Gridx[i][j], Gridy[i][j], Bed(i, j));
                }
            }
        })) {
        return refuse(bedName);
    }
    if (!WriteOutputFile(tName, [&](FILE* fp) { WriteNodes6(fp, 1, nx, 1, ny); })) return refuse(tName);
    if (MpiPart > 0) {
        const std::string mName = Formatted("koordina.mpi%d.m", MpiPart + 1);
        const BlockRecord& b = BlockTable[1];
        if (!WriteOutputFile(mName, [&](FILE* fp) { WriteNodes6(fp, b.iLast - 1, b.iLast, 1, ny); })) {
            return refuse(mName);
        }
    }
    if (!WriteSi1()) return refuse("koordina.si1");
    if (NoBlocks >= 2 &&
        !WriteOutputFile("koordina.si2", [](FILE* fp) { WriteBlockNodes5(fp, BlockTable[2], BlockTable[1].jLast); })) {
        return refuse("koordina.si2");
    }
    return 0;
}

// The node files are what the user takes to the grid editor to make room:
// one left unwritten ends the run as every output does, not leaving the old
// one in its place without a word.
namespace {

[[noreturn]] void RefuseNodeFile(const std::string& name) {
    LogAppend("Error: can not write the file '%s'\n", name.c_str());
    EndRun(kOutputUnwritableStatus);
}

}  // namespace

void WriteKoosurfFiles() {
    if (NoBlocks < 1) return;
    const BlockRecord& b = BlockTable[NoBlocks];
    if (!WriteOutputFile("koosurf.1", [&](FILE* fp) { WriteNodes6(fp, b.iFirst - 1, b.iLast, b.jFirst - 1, b.jLast); })) {
        RefuseNodeFile("koosurf.1");
    }
    const bool second = WriteOutputFile("koosurf.2", [&](FILE* fp) {
            for (int j = ClipJ(b.jFirst - 1); j <= std::min(b.jLast, NoGridLinesY + 1); ++j) {
            for (int i = ClipI(b.iFirst - 1); i <= std::min(b.iLast, NoGridLinesX + 1); ++i) {
                std::fprintf(fp, "%d %d %lf %lf %lf %lf\n", i, j, Gridx[i][j], Gridy[i][j], Bed(i, j),
                             WaterLevel(i, j));
            }
        }
    });
    if (!second) RefuseNodeFile("koosurf.2");
}

int WriteKoosurfMpi() {
    if (MpiPart < 1 || NoBlocks < 1) return 0;
    if (MpiPart >= kDivisionMpiSize) {
        LogAppend("Error: %d partitions exceed the %d the partition boundaries hold\n", MpiPart, kDivisionMpiSize - 1);
        EndRun(kPartitionRefusedStatus);
    }
    const BlockRecord& b = BlockTable[1];
    if (divisionMPI[1] == -1 && MpiPart >= 2) {
        const int step = (b.iLast - b.iFirst) / MpiPart;
        for (int k = 1; k <= MpiPart - 1; ++k) divisionMPI[k] = b.iFirst - 1 + k * step;
    }
    divisionMPI[0] = b.iFirst;
    divisionMPI[MpiPart] = b.iLast;
    for (int p = 1; p <= MpiPart; ++p) {
        const int i0 = divisionMPI[p - 1] - 1, i1 = divisionMPI[p];
        const std::string name = Formatted("koosurf.mpi%d", p);
        const bool ok = WriteOutputFile(name, [&](FILE* fp) {
            for (int i = ClipI(i0); i <= std::min(i1, NoGridLinesX + 1); ++i) {
                for (int j = ClipJ(b.jFirst - 1); j <= std::min(b.jLast, NoGridLinesY + 1); ++j) {
                    std::fprintf(fp, "%d %d %lf %lf %lf %lf\n", i - i0 + 1, j, Gridx[i][j], Gridy[i][j], Bed(i, j),
                                 WaterLevel(i, j));
                }
            }
        });
        if (!ok) RefuseNodeFile(name);
    }
    return 0;
}

void WriteKoordinaNew() {
    const std::string name = MpiPart != 0 ? Formatted("koorina.mpi%d.new", MpiPart) : "koordina.new";
    const bool ok = WriteOutputFile(name, [](FILE* fp) {
        for (int i = 1; i <= NoGridLinesX; ++i) {
            for (int j = 1; j <= NoGridLinesY; ++j) {
                if (SurfaceUpdateFlag == 1) {
                    std::fprintf(fp, "%d %d %lf %lf %lf\n", i, j, Gridx[i][j], Gridy[i][j], Bed(i, j));
                } else {
                    std::fprintf(fp, "%d %d %lf %lf %lf %lf\n", i, j, Gridx[i][j], Gridy[i][j], Bed(i, j),
                                 WaterLevel(i, j));
                }
            }
        }
    });
    if (ok) WriteSi1();
}
