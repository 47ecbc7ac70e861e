// Reading the `unstruc` grid file (letter U).
//
// The file is trusted by nobody: every count is checked against the array
// it fills before anything is stored, and every cell, surface, point or node
// number is checked against the counts of the header, so a damaged or
// hand-edited file is refused with the line it failed on instead of writing
// outside an array or leaving a grid that points nowhere.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/fatal.h"
#include "base/log.h"
#include "base/text_input.h"
#include "grid/grid_invariants.h"
#include "grid/grid_services.h"
#include "grid/unstruc_format.h"
#include "state/allocation.h"
#include "state/globals.h"

namespace {

// A group's list of faces or cells stands on one line: a million numbers.
constexpr size_t kLongestUnstrucLine = size_t{1} << 24;

// Whitespace-separated numbers with the line each stands on, taken from the
// file's lines (so that a NUL or a control byte refuses the file with its
// line). A number must fill its whole token, so text out of step is
// refused, not half read.
class NumberInput {
public:
    NumberInput(FILE* fp, const std::string& name) : lines_(fp, name, 0, kLongestUnstrucLine) {}

    // Decimal only: a conversion of the C library would also take 0x10.
    bool readInt(int* v) { return token() && WholeInt(word_, v); }
    bool readReal(double* v) { return token() && WholeReal(word_, v); }

    // The character that ended the last number: a blank, a line end or EOF.
    int after() const { return after_; }
    // The line of the last number, or of the place where reading stopped.
    int line() const { return tokenLine_; }
    // True when the last read found the end of the file instead of a number.
    bool ended() const { return ended_; }
    // Why a line could not be taken (a control byte, an endless line), or "".
    const std::string& fault() const { return lines_.fault(); }
    // The next word after the last number read, with its line (line()); ""
    // when only blanks follow to the end of the file.
    std::string_view nextWord() {
        if (!token()) return {};
        return word_;
    }
    // The text of the line of the last word.
    const std::string& text() const { return text_; }

private:
    static bool Blank(char c) { return c == ' ' || c == '\t'; }

    bool token() {
        for (;;) {
            while (pos_ < text_.size() && Blank(text_[pos_])) ++pos_;
            if (pos_ < text_.size()) break;
            if (!lines_.next(text_)) {
                // The end of the file stands after the last line end.
                tokenLine_ = static_cast<int>(lines_.line()) + (lines_.fault().empty() && lines_.ended() ? 1 : 0);
                word_ = {};
                ended_ = lines_.fault().empty();
                after_ = EOF;
                return false;
            }
            pos_ = 0;
        }
        tokenLine_ = static_cast<int>(lines_.line());
        const size_t start = pos_;
        while (pos_ < text_.size() && !Blank(text_[pos_])) ++pos_;
        word_ = std::string_view(text_).substr(start, pos_ - start);
        ended_ = false;
        after_ = pos_ < text_.size() ? ' ' : lines_.ended() ? '\n' : EOF;
        return true;
    }

    TextLines lines_;
    std::string text_;
    size_t pos_ = 0;
    std::string_view word_;
    int tokenLine_ = 1;
    int after_ = EOF;
    bool ended_ = false;
};

// NoGridLinesZ levels bound NoGridLinesZ - 1 cells: a taller column was made
// for another G 1, and its levels would be taken from the wrong nodes.
int CellsAboveLimit() { return NoGridLinesZ - 2; }

// The top cell of the column over bottom cell c, or 0 when the column is
// taller than G 1 allows (a cycle of top neighbours is also cut there).
int ColumnTopWithinG1(int c) {
    int t = c;
    for (int steps = 0; Ccellt[t] != 0; ++steps) {
        if (steps >= CellsAboveLimit()) return 0;
        t = Ccellt[t];
    }
    return t;
}

template <class Report>
void ColumnTooTall(int c, Report report) {
    char text[160];
    std::snprintf(text, sizeof text, "the column of cell %d has more than %d cells above it; G 1 gives %d grid lines in z",
                  c, CellsAboveLimit(), NoGridLinesZ);
    report(text);
}

// Version 3 gives the bottom cell of every node with the file's own cells;
// checked once the cells are known to form columns.
bool ColumnsFitG1(const std::string& name) {
    for (int i = 0; i <= NoGridLinesX + 1; ++i) {
        for (int j = 0; j <= NoGridLinesY + 1; ++j) {
            const int c = static_cast<int>(Gridz[i][j][0]);
            if (c <= 0 || ColumnTopWithinG1(c) != 0) continue;
            ColumnTooTall(c, [&name](const char* text) {
                LogAppend("Error reading the '%s' file: %s\n", name.c_str(), text);
            });
            return false;
        }
    }
    return true;
}

// The reader's failures that the run driver reports; the others end the run.
constexpr int kBadFile = kUnstrucBadFile;
constexpr int kBlockBeyondGridJ = -54;
constexpr int kBlockBeyondGridI = -55;

class UnstrucReader {
public:
    UnstrucReader(FILE* fp, std::string name) : in_(fp, name), name_(std::move(name)) {}

    // 0, or the negative result of the read; ends the run where the file
    // format says so.
    int read() {
        if (!header()) return kBadFile;
        if (version_ != 4 && !(points() && cells() && surfaces())) return kBadFile;
        int blockResult = blocks();
        if (blockResult != 0) return blockResult;
        if (!(edges() && edgePairs() && dischargeGroups() && sourceCellGroups())) return kBadFile;
        if (!(version_ <= 2 ? columnRows() : nodeLines())) return kBadFile;
        // Version 4 carries no block-boundary records; the generation that
        // rebuilds its cells rebuilds them too.
        if (version_ != 4 && !boundaryRecords()) return kBadFile;
        return endOfRecords() ? 0 : kBadFile;
    }

private:
    // Logs "Error reading the file at line n: <text>" and refuses the file.
    // A line that is no line of text (a control byte in it) is what stopped
    // the reading, whatever was due there.
    bool fail(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
        va_list ap;
        va_start(ap, fmt);
        failWith(in_.line(), fmt, ap);
        va_end(ap);
        return false;
    }
    // The same for a line read before.
    bool failAt(int line, const char* fmt, ...) __attribute__((format(printf, 3, 4))) {
        va_list ap;
        va_start(ap, fmt);
        failWith(line, fmt, ap);
        va_end(ap);
        return false;
    }
    void failWith(int line, const char* fmt, va_list ap) __attribute__((format(printf, 3, 0))) {
        char text[300];
        std::vsnprintf(text, sizeof text, fmt, ap);
        const char* why = in_.fault().empty() ? text : in_.fault().c_str();
        LogAppend("Error reading the '%s' file at line %d: %s\n", name_.c_str(), line, why);
    }

    // The file ends with its last record; anything after it (a line given
    // twice further up pushes the last one here) is refused with its line.
    bool endOfRecords() {
        const std::string_view word = in_.nextWord();
        if (word.empty()) return in_.fault().empty() || fail("%s", "");
        return fail("the file goes on after its last record, which the header's counts place before this line: "
                    "'%s'",
                    ShownBytes(in_.text().substr(0, 60)).c_str());
    }

    bool incomplete(const char* entity, int number) {
        return fail("%s %d is incomplete or holds something that is not a number", entity, number);
    }

    // Reads a number that indexes an array: 0 (none) up to `high`.
    bool index(int* v, int high, const char* field, const char* entity, int number) {
        if (!in_.readInt(v)) return incomplete(entity, number);
        if (*v < 0 || *v > high) {
            return fail("%s %d of %s %d is outside 0 to %d", field, *v, entity, number, high);
        }
        return true;
    }

    bool header() {
        int h[7];
        for (int& v : h) {
            if (!in_.readInt(&v)) return fail("the header line is incomplete or holds something that is not a number");
        }
        NoPoints = h[0];
        NoCells = h[1];
        NoSurfaces = h[2];
        NoBlocks = h[3];
        NoEdges = h[4];
        NoEdgePairs = h[5];
        NoBoundaryCells = h[6];
        CheckBlockSelection();
        FileNoBlocks = NoBlocks;
        FileNoCells = NoCells;
        FileNoSurfaces = NoSurfaces;
        FileNoEdges = NoEdges;
        FileNoEdgePairs = NoEdgePairs;

        version_ = NoPoints > kUnstrucVersionLimit ? 0 : NoPoints;
        if (version_ < 0 || version_ > kUnstrucNewestVersion) {
            return fail("the file version %d is not one of 0 to %d", version_, kUnstrucNewestVersion);
        }
        ReadUnstrucVersion = version_;
        if (version_ > 0 && !in_.readInt(&NoPoints)) {
            return fail("the header line is incomplete or holds something that is not a number");
        }
        if (version_ == 2) {
            int nx = 0, ny = 0;
            if (!in_.readInt(&nx) || !in_.readInt(&ny)) {
                return fail("the header line is incomplete or holds something that is not a number");
            }
            if (nx != NoGridLinesX || ny != NoGridLinesY) {
                LogAppend("Error: The two first integers on the G 1 data set in the control file\n");
                FailWithLog(kUnstrucG1MismatchStatus,
                            "must be the same as when the unstruc file was created (G 1 %d %d ..).\n", nx, ny);
            }
        }
        CheckCapacities();
        if (NoBlocks > kMaxBlocks) return fail("%d blocks; the block table holds %d", NoBlocks, kMaxBlocks);
        if (NoEdges > kMaxEdges) return fail("%d side edges; the edge list holds %d", NoEdges, kMaxEdges);
        return true;
    }

    // More selected blocks (G 25) than the file has is an error, except that
    // the layer block is appended after reading.
    static void CheckBlockSelection() {
        if (NoBlockSelectionValues <= NoBlocks) return;
        if (LayerBlockOption == 0 || (LayerBlockOption > 0 && NoBlockSelectionValues > NoBlocks + 1)) {
            FailWithLog(kControlRefusedStatus, "Error on first integer on G 25 data set in control file\n");
        }
    }

    // Index `Max...` is one past every array it sizes, so a count equal to
    // its capacity does not fit either.
    void CheckCapacities() const {
        if (NoPoints >= MaxPoints || NoCells >= MaxCeller || NoSurfaces >= MaxFlater || NoEdgePairs >= MaxEdgePairs ||
            NoBoundaryCells >= MaxBoundaryCells) {
            SetStatusText(" Error reading unstruc file - arrays ");
            LogAppend("Error reading the '%s' file: the allocated arrays are smaller than the \n", name_.c_str());
            LogAppend("data in the file. Increase the values on the F 65 data set in the control\n");
            FailWithLog(-5, "file and try again\n\n");
        }
        const struct {
            const char* what;
            int count;
        } counts[] = {{"cells", NoCells},   {"surfaces", NoSurfaces},       {"points", NoPoints},
                      {"blocks", NoBlocks}, {"side edges", NoEdges},        {"edge pairs", NoEdgePairs},
                      {"block-boundary records", NoBoundaryCells}};
        for (const auto& c : counts) {
            if (c.count < 0) {
                FailWithLog(-1, "Error reading the '%s' file: the header gives %d %s\n", name_.c_str(), c.count, c.what);
            }
        }
    }

    bool points() {
        for (int p = 1; p <= NoPoints; ++p) {
            if (!in_.readReal(&Px1[p]) || !in_.readReal(&Py1[p]) || !in_.readReal(&Pz1[p])) {
                return incomplete("point", p);
            }
            if (!LevelInRange(Pz1[p])) return fail("point %d lies at the level %g m, beyond %g m", p, Pz1[p], kLevelLimit);
            if (!CoordinatesInRange(Px1[p], Py1[p])) {
                return fail("point %d lies at x %g m, y %g m; a coordinate lies beyond %g m", p, Px1[p], Py1[p],
                            kCoordinateLimit);
            }
        }
        return true;
    }

    bool cells() {
        const auto line = UnstrucCellLine();
        for (int c = 1; c <= NoCells; ++c) {
            for (int k = 0; k < kUnstrucCellInts; ++k) {
                const bool corner = k < 8, face = k >= 8 && k < 14;
                const int high = corner ? NoPoints : face ? NoSurfaces : NoCells;
                const char* field = corner ? "corner point" : face ? "surface" : "neighbour cell";
                if (!index(&(*line[k])[c], high, field, "cell", c)) return false;
            }
        }
        return true;
    }

    bool surfaces() {
        const auto line = UnstrucSurfaceLine();
        for (int s = 1; s <= NoSurfaces; ++s) {
            for (int k = 0; k < kUnstrucSurfaceInts; ++k) {
                const bool corner = k < 4;
                if (!index(&(*line[k])[s], corner ? NoPoints : NoCells, corner ? "corner point" : "cell", "surface", s)) {
                    return false;
                }
            }
        }
        return true;
    }

    // 0, -54 or -55 (the blocks before the failing one are stored), or
    // kBadFile.
    int blocks() {
        for (int b = 1; b <= NoBlocks; ++b) {
            BlockRecord& r = BlockTable[b];
            for (int field : kUnstrucBlockFields) {
                if (!in_.readInt(&r.intField(field))) {
                    incomplete("block", b);
                    return kBadFile;
                }
            }
            if (!in_.readReal(&r.real1) || !in_.readReal(&r.real2)) {
                incomplete("block", b);
                return kBadFile;
            }
            if (r.iLast > 2) r.field11 = 1;
            if (r.jLast >= NoGridLinesY) return beyondG1(b, "j", "across", r.jLast, NoGridLinesY, kBlockBeyondGridJ);
            if (r.iLast >= NoGridLinesX) return beyondG1(b, "i", "along", r.iLast, NoGridLinesX, kBlockBeyondGridI);
            // Every later step walks the block's columns: a range that is
            // reversed or starts outside the grid would index past the arrays.
            if (r.iFirst < 1 || r.jFirst < 1 || r.iFirst > r.iLast || r.jFirst > r.jLast) {
                fail("block %d covers the columns %d to %d in i and %d to %d in j; a block lies within 1 to %d "
                     "and 1 to %d",
                     b, r.iFirst, r.iLast, r.jFirst, r.jLast, NoGridLinesX - 1, NoGridLinesY - 1);
                return kBadFile;
            }
            if (!range(b, "cells", r.firstCell, r.lastCell, NoCells) ||
                !range(b, "surfaces", r.firstSurface, r.lastSurface, NoSurfaces) ||
                !range(b, "points", r.firstPoint, r.lastPoint, NoPoints)) {
                return kBadFile;
            }
        }
        return 0;
    }

    // The G 1 of `control` and the grid disagree; the user must know which
    // block and by how much, since either file may be the one to mend.
    int beyondG1(int b, const char* index, const char* direction, int last, int lines, int status) {
        fail("block %d reaches column %d in %s, beyond the G 1 grid: its %d grid lines %s hold columns up to %d "
             "(G 1 needs at least %d)",
             b, last, index, lines, direction, lines - 1, last + 1);
        return status;
    }

    // A block's range first..last lies within 1..count, or is empty.
    bool range(int b, const char* what, int first, int last, int count) {
        if (first < 0 || last > count || last < first - 1) {
            return fail("the %s %d to %d of block %d do not lie within 1 to %d", what, first, last, b, count);
        }
        return true;
    }

    bool edges() {
        for (int e = 0; e < NoEdges; ++e) {
            EdgeRecord& r = EdgeList[e];
            if (!index(&r.iA, NoGridLinesX + 1, "node index i", "side edge", e) ||
                !index(&r.iB, NoGridLinesX + 1, "node index i", "side edge", e) ||
                !index(&r.jA, NoGridLinesY + 1, "node index j", "side edge", e) ||
                !index(&r.jB, NoGridLinesY + 1, "node index j", "side edge", e)) {
                return false;
            }
        }
        return true;
    }

    bool edgePairs() {
        for (int p = 1; p <= NoEdgePairs; ++p) {
            if (!index(&EdgePairs[p][0], NoSurfaces, "surface", "edge pair", p) ||
                !index(&EdgePairs[p][1], NoSurfaces, "surface", "edge pair", p)) {
                return false;
            }
        }
        return true;
    }

    bool dischargeGroups() {
        for (int g = 1; g < kDischargeGroups; ++g) {
            DischargeGroupRecord& r = DischargeGroups[g];
            // A version-0 group line has no point count; the group keeps its own.
            int v[7] = {0, 0, 0, 0, 0, 0, r.noPoints};
            const int ints = version_ == 0 ? 6 : 7;
            double discharge = 0.0, conc = 0.0;
            for (int k = 0; k < ints; ++k) {
                if (!in_.readInt(&v[k])) return incomplete("discharge group", g);
            }
            if (!in_.readReal(&discharge) || !in_.readReal(&conc)) return incomplete("discharge group", g);
            if (v[5] < 0 || v[5] > kGroupSurfaces) {
                return fail("discharge group %d has %d surfaces; a group holds 0 to %d", g, v[5], kGroupSurfaces);
            }
            if (v[6] < 0 || v[6] > kGroupPoints) {
                return fail("discharge group %d has %d points; a group holds 0 to %d", g, v[6], kGroupPoints);
            }
            r.groupType = v[0];
            r.groupMode = v[1];
            r.inflowComponent = v[2];
            r.fromLevel = v[3];
            r.toLevel = v[4];
            r.noSurfaces = v[5];
            r.noPoints = v[6];
            r.discharge = discharge;
            r.inflowConc = conc;
            CheckGroupTop(g, r);
            for (int k = 0; k < r.noSurfaces; ++k) {
                if (!index(&r.surfaceList[k], NoSurfaces, "surface", "discharge group", g)) return false;
            }
            if (version_ == 0) continue;
            for (int k = 0; k < r.noPoints; ++k) {
                if (!in_.readReal(&r.pointX[k]) || !in_.readReal(&r.pointY[k])) return incomplete("discharge group", g);
            }
        }
        return true;
    }

    // A group whose top level does not reach above the grid loses the upper
    // cells of its columns; say so when it carries water.
    void CheckGroupTop(int g, DischargeGroupRecord& r) const {
        if (r.toLevel > NoGridLinesZ) return;
        if (r.toLevel < NoGridLinesZ && RaiseGroupTopFlag == 1) {
            r.toLevel = NoGridLinesZ;
            return;
        }
        if (r.discharge <= 1e-20) return;
        LogAppend("Warning, low value on TO integer in dialog box for discharge group %d\n", g);
        if (version_ == 0) {
            LogAppend("Advice: if you are not sure what you are doing: increase number to at least %d,\n",
                      NoGridLinesZ + 2);
            LogAppend("Regenerate the discharge groups and make a new unstruc file\n\n");
        } else {
            LogAppend("Advice: if you are not sure what you are doing: increase number to at least %d \n",
                      NoGridLinesZ + 2);
        }
    }

    bool sourceCellGroups() {
        for (int g = 0; g < kSourceCellGroups; ++g) {
            SourceCellGroup& r = SourceCellGroups[g];
            int equation = 0, count = 0;
            double amount = 0.0;
            if (!in_.readInt(&equation) || !in_.readInt(&count) || !in_.readReal(&amount)) {
                return incomplete("source-cell group", g);
            }
            if (count < 0 || count > kSourceGroupCells) {
                return fail("source-cell group %d has %d cells; a group holds 0 to %d", g, count, kSourceGroupCells);
            }
            r.equation = equation;
            r.noCells = count;
            r.amount = amount;
            for (int k = 0; k < count; ++k) {
                if (!index(&r.cells[k], NoCells, "cell", "source-cell group", g)) return false;
            }
        }
        return true;
    }

    static void ClearRows(int firstRow) {
        for (int i = firstRow; i <= NoGridLinesX + 1; ++i) {
            for (int j = 1; j <= NoGridLinesY + 1; ++j) Gridz[i][j][0] = 0.0;
        }
    }

    // Versions 0 to 2: one row of bottom-cell numbers per grid line i; the
    // node coordinates and levels come from the corners of the cells.
    bool columnRows() { return readColumnRows() && columnsStandInTheirRows(); }

    bool readColumnRows() {
        rowLine_.assign(static_cast<size_t>(NoGridLinesX) + 2, 0);
        zeroLine_.assign(key(NoGridLinesX + 2, 0), 0);
        GridXMin = GridYMin = 1e20;
        GridXMax = GridYMax = -1e20;
        for (int i = 1; i <= NoGridLinesX + 1; ++i) {
            for (int j = 1; j <= NoGridLinesY + 1; ++j) {
                int c = 0;
                const bool got = in_.readInt(&c);
                if (j == 1) rowLine_[static_cast<size_t>(i)] = in_.line();
                if (!got) {
                    if (!in_.ended()) {
                        return fail("the bottom cell of column (%d,%d) is not a number", i, j);
                    }
                    // The data end here: this column and every later one is dry.
                    for (int jj = j; jj <= NoGridLinesY + 1; ++jj) Gridz[i][jj][0] = 0.0;
                    ClearRows(i + 1);
                    return true;
                }
                if (c < 0 || c > NoCells) {
                    return fail("bottom cell %d of column (%d,%d) is outside 0 to %d", c, i, j, NoCells);
                }
                Gridz[i][j][0] = c;
                if (c == 0) zeroLine_[key(i, j)] = in_.line();
                if (c > 0 && !LocateColumnNodes(i, j, c)) return false;
                if (in_.after() == EOF) {
                    for (int jj = j + 1; jj <= NoGridLinesY + 1; ++jj) Gridz[i][jj][0] = 0.0;
                    ClearRows(i + 1);
                    return true;
                }
                if (in_.after() == '\n') {
                    // The row ends early: this column and the rest of the row are dry.
                    if (j <= NoGridLinesY) {
                        for (int jj = j; jj <= NoGridLinesY + 1; ++jj) Gridz[i][jj][0] = 0.0;
                    }
                    break;
                }
            }
        }
        return true;
    }

    // A row of bottom cells says nothing of its columns but its place in the
    // file: rows swapped, a cell replaced by the one above it or by 0 leave
    // every number in range and give another flow. The file's own cells
    // tell: a bottom cell has no cell below it and is the bottom of one
    // column only; a column's cells meet the cells of the columns west and
    // south of it in the same block (those before it in the file, so that
    // the first row out of place is the one named); and a bottom cell that
    // no row gives, whose cells meet a column's cells as a neighbour's
    // would, stands where that row gives 0.
    bool bottomOfOneColumn(int c, int i, int j) {
        const int line = rowLine_[static_cast<size_t>(i)];
        if (Ccellb[c] != 0) {
            return failAt(line, "bottom cell %d of column (%d,%d) has cell %d below it; a bottom cell has none", c, i,
                          j, Ccellb[c]);
        }
        const size_t other = cellNode_[static_cast<size_t>(c)];
        if (other != 0) {
            return failAt(line, "bottom cell %d of column (%d,%d) is that of column (%d,%d) as well", c, i, j,
                          KeyI(other - 1), KeyJ(other - 1));
        }
        cellNode_[static_cast<size_t>(c)] = key(i, j) + 1;
        return true;
    }

    static int KeyI(size_t k) { return static_cast<int>(k / static_cast<size_t>(NoGridLinesY + 2)); }
    static int KeyJ(size_t k) { return static_cast<int>(k % static_cast<size_t>(NoGridLinesY + 2)); }

    // The one plain block whose columns hold column (i, j), or 0. In a block
    // that overlaps others (a refined window) columns also meet across
    // their diagonals, so its cells tell nothing of the rows.
    static int BlockOfColumn(int i, int j) {
        int found = 0;
        for (int b = 1; b <= NoBlocks; ++b) {
            const BlockRecord& r = BlockTable[b];
            if (i < r.iFirst || i > r.iLast || j < r.jFirst || j > r.jLast) continue;
            if (found != 0 || r.overlapLevel != 0 || r.depthAveraged != 0) return 0;
            found = b;
        }
        return found;
    }

    bool columnsStandInTheirRows() {
        cellNode_.assign(static_cast<size_t>(NoCells) + 1, 0);
        for (int i = 1; i <= NoGridLinesX + 1; ++i) {
            for (int j = 1; j <= NoGridLinesY + 1; ++j) {
                const int c = static_cast<int>(Gridz[i][j][0]);
                if (c > 0 && !bottomOfOneColumn(c, i, j)) return false;
            }
        }
        // Every cell of a column, by the column (key + 1) of its bottom cell.
        std::vector<size_t> column(static_cast<size_t>(NoCells) + 1, 0);
        for (int c = 1; c <= NoCells; ++c) {
            const size_t k = cellNode_[static_cast<size_t>(c)];
            if (k == 0) continue;
            for (int t = Ccellt[c], steps = 0; t > 0 && steps < CellsAboveLimit(); t = Ccellt[t], ++steps) {
                column[static_cast<size_t>(t)] = k;
            }
            column[static_cast<size_t>(c)] = k;
        }
        const struct {
            Array1<int>* link;
            int di, dj;
            const char* side;
        } before[] = {{&Ccellw, -1, 0, "west"}, {&Ccells, 0, -1, "south"}};
        for (int i = 1; i <= NoGridLinesX + 1; ++i) {
            for (int j = 1; j <= NoGridLinesY + 1; ++j) {
                const int bottom = static_cast<int>(Gridz[i][j][0]);
                if (bottom <= 0) continue;
                const int block = BlockOfColumn(i, j);
                for (const auto& b : before) {
                    if (block == 0 || BlockOfColumn(i + b.di, j + b.dj) != block) continue;
                    const size_t expected = key(i + b.di, j + b.dj) + 1;
                    for (int c = bottom, steps = 0; c > 0 && steps <= CellsAboveLimit(); c = Ccellt[c], ++steps) {
                        const int n = (*b.link)[c];
                        if (n <= 0) continue;
                        const size_t k = column[static_cast<size_t>(n)];
                        // Side edges join a column to one of another block.
                        if (k == 0 || k == expected || BlockOfColumn(KeyI(k - 1), KeyJ(k - 1)) != block) continue;
                        return failAt(rowLine_[static_cast<size_t>(i)],
                                      "cell %d of column (%d,%d) has the %s neighbour %d, a cell of column (%d,%d), "
                                      "not of column (%d,%d): the rows are out of place",
                                      c, i, j, b.side, n, KeyI(k - 1), KeyJ(k - 1), i + b.di, j + b.dj);
                    }
                }
            }
        }
        return noColumnLeftOut(column);
    }

    // A bottom cell that no row gives, beside the cells of a column as the
    // cells of a column the rows give 0 would be.
    bool noColumnLeftOut(const std::vector<size_t>& column) {
        const struct {
            Array1<int>* link;
            int di, dj;  // from the neighbour's column to this one
        } sides[] = {{&Ccellw, 1, 0}, {&Ccelle, -1, 0}, {&Ccells, 0, 1}, {&Ccelln, 0, -1}};
        for (int c = 1; c <= NoCells; ++c) {
            if (column[static_cast<size_t>(c)] != 0 || Ccellb[c] != 0) continue;
            for (int t = c, steps = 0; t > 0 && steps <= CellsAboveLimit(); t = Ccellt[t], ++steps) {
                for (const auto& s : sides) {
                    const int n = (*s.link)[t];
                    if (n <= 0 || column[static_cast<size_t>(n)] == 0) continue;
                    const size_t k = column[static_cast<size_t>(n)] - 1;
                    const int i = KeyI(k) + s.di, j = KeyJ(k) + s.dj;
                    if (i < 1 || j < 1 || i > NoGridLinesX + 1 || j > NoGridLinesY + 1) continue;
                    // A row that ends early leaves its last columns dry, as
                    // the file's end does the later rows: only a 0 the file
                    // gives is taken for a lost cell.
                    if (Gridz[i][j][0] != 0.0 || zeroLine_[key(i, j)] == 0 || BlockOfColumn(i, j) == 0 ||
                        BlockOfColumn(i, j) != BlockOfColumn(KeyI(k), KeyJ(k))) {
                        continue;
                    }
                    return failAt(zeroLine_[key(i, j)],
                                  "column (%d,%d) gives no bottom cell (0, a dry column), but cell %d, which no row "
                                  "gives, stands there beside column (%d,%d)",
                                  i, j, c, KeyI(k), KeyJ(k));
                }
            }
        }
        return true;
    }

    // Places the four corner nodes of column (i, j) on the corners of its
    // bottom cell c and of the top cell of its column.
    bool LocateColumnNodes(int i, int j, int c) {
        const int ni[4] = {i - 1, i, i, i - 1};
        const int nj[4] = {j - 1, j - 1, j, j};
        Array1<int>* const bottom[4] = {&Cpoint1, &Cpoint2, &Cpoint3, &Cpoint4};
        Array1<int>* const top[4] = {&Cpoint5, &Cpoint6, &Cpoint7, &Cpoint8};
        for (int k = 0; k < 4; ++k) {
            const int p = (*bottom[k])[c];
            Gridx[ni[k]][nj[k]] = Px1[p];
            Gridy[ni[k]][nj[k]] = Py1[p];
            Gridz[ni[k]][nj[k]][1] = Pz1[p];
            GridLevels[0][ni[k]][nj[k]] = Pz1[p];
        }
        const int t = ColumnTop(c);
        if (t == 0) return false;
        const int nz = NoGridLinesZ;
        for (int k = 0; k < 4; ++k) {
            const double z = Pz1[(*top[k])[t]];
            Gridz[ni[k]][nj[k]][nz] = z;
            Gridz[ni[k]][nj[k]][nz + 1] = z;
        }
        ExtendExtremes(Gridx[i][j], Gridy[i][j]);
        return true;
    }

    // The top cell of the column over bottom cell c, or 0 when the column is
    // taller than the G 1 grid lines in z allow.
    int ColumnTop(int c) {
        const int t = ColumnTopWithinG1(c);
        if (t == 0) ColumnTooTall(c, [this](const char* text) { fail("%s", text); });
        return t;
    }

    static void ExtendExtremes(double x, double y) {
        if (x < GridXMin) GridXMin = x;
        if (x > GridXMax) GridXMax = x;
        if (y < GridYMin) GridYMin = y;
        if (y > GridYMax) GridYMax = y;
    }

    // Versions 3 and 4: one line per node of every block, with its levels
    // and coordinates.
    bool nodeLines() {
        const int nz = NoGridLinesZ;
        for (int b = 1; b <= NoBlocks; ++b) {
            const BlockRecord& r = BlockTable[b];
            GridXMin = GridYMin = 1e20;
            GridXMax = GridYMax = -1e20;
            for (int i = r.iFirst - 1; i <= r.iLast; ++i) {
                for (int j = r.jFirst - 1; j <= r.jLast; ++j) {
                    int c = 0;
                    double bed = 0.0, water = 0.0, x = 0.0, y = 0.0;
                    if (!in_.readInt(&c) || !in_.readReal(&bed) || !in_.readReal(&water) || !in_.readReal(&x) ||
                        !in_.readReal(&y)) {
                        return fail("the line of node (%d,%d) of block %d is incomplete or holds something that is "
                                    "not a number",
                                    i, j, b);
                    }
                    if (c < 0 || c > NoCells) {
                        return fail("bottom cell %d of node (%d,%d) is outside 0 to %d", c, i, j, NoCells);
                    }
                    if (!LevelInRange(bed) || !LevelInRange(water)) {
                        return fail("node (%d,%d) has the bed level %g m and the water level %g m; a level lies "
                                    "within %g m",
                                    i, j, bed, water, kLevelLimit);
                    }
                    if (!CoordinatesInRange(x, y)) {
                        return fail("node (%d,%d) lies at x %g m, y %g m; a coordinate lies beyond %g m", i, j, x, y,
                                    kCoordinateLimit);
                    }
                    if (version_ == 3 && !nodeOnItsCell(i, j, c)) return false;
                    Gridz[i][j][0] = c;
                    Gridz[i][j][1] = bed;
                    Gridz[i][j][nz] = water;
                    Gridz[i][j][nz + 1] = water;
                    GridLevels[0][i][j] = bed;
                    Gridx[i][j] = x;
                    Gridy[i][j] = y;
                    ExtendExtremes(x, y);
                }
            }
        }
        return version_ != 3 || nodeLine_.empty() || (nodesOnTheirCells() && noCellLeftOut());
    }

    // A node line says nothing of its node but its place in the file: one
    // given twice or left out moves every node after it onto the line of
    // its neighbour, each line still sound in itself. The file's own cells
    // tell: a bottom cell is that of one node. (Its corners need not stand
    // on the nodes: a fitted shoreline moves them.) What this does not catch
    // moves the last line past the last record, where it is refused.
    static constexpr double kCornerTolerance = 1e-3;  // m; far below any grid spacing

    static bool Near(double a, double b) { return std::fabs(a - b) <= kCornerTolerance; }

    size_t key(int i, int j) const {
        return static_cast<size_t>(i) * static_cast<size_t>(NoGridLinesY + 2) + static_cast<size_t>(j);
    }

    bool nodeOnItsCell(int i, int j, int c) {
        if (nodeLine_.empty()) {
            nodeLine_.assign(key(NoGridLinesX + 2, 0), 0);
            cellNode_.assign(static_cast<size_t>(NoCells) + 1, 0);
        }
        nodeLine_[key(i, j)] = in_.line();
        if (c == 0) return true;
        const size_t own = key(i, j) + 1;
        const size_t other = cellNode_[static_cast<size_t>(c)];
        if (other != 0 && other != own) {
            const int oi = static_cast<int>((other - 1) / static_cast<size_t>(NoGridLinesY + 2));
            const int oj = static_cast<int>((other - 1) % static_cast<size_t>(NoGridLinesY + 2));
            return fail("bottom cell %d of node (%d,%d) is that of node (%d,%d) as well: a node line given twice, or "
                        "one left out, moves every node after it",
                        c, i, j, oi, oj);
        }
        cellNode_[static_cast<size_t>(c)] = own;
        return true;
    }

    // Each node stands on the third corner of its bottom cell, or, where a
    // fitted shoreline moved that corner towards the water, the corner lies
    // within one of the four columns around the node (as the node lines
    // give them): checked once every node is known.
    bool nodesOnTheirCells() {
        for (int i = 0; i <= NoGridLinesX + 1; ++i) {
            for (int j = 0; j <= NoGridLinesY + 1; ++j) {
                const int line = nodeLine_[key(i, j)];
                const int c = static_cast<int>(Gridz[i][j][0]);
                if (line == 0 || c <= 0) continue;
                const double x = Gridx[i][j], y = Gridy[i][j];
                const int p = Cpoint3[c];
                if ((Near(Px1[p], x) && Near(Py1[p], y)) || besideNode(i, j, Px1[p], Py1[p])) continue;
                return failAt(line,
                              "node (%d,%d) lies at x %g m, y %g m, but its bottom cell %d has that corner at x %g m, "
                              "y %g m",
                              i, j, x, y, c, Px1[p], Py1[p]);
            }
        }
        return true;
    }

    // (x, y) lies in the plan of a column with node (i, j) as a corner.
    bool besideNode(int i, int j, double x, double y) const {
        for (int a = i; a <= i + 1; ++a) {
            for (int b = j; b <= j + 1; ++b) {
                if (a < 1 || b < 1 || a > NoGridLinesX + 1 || b > NoGridLinesY + 1) continue;
                const int ni[4] = {a - 1, a, a, a - 1}, nj[4] = {b - 1, b - 1, b, b};
                double qx[4], qy[4];
                bool known = true;
                for (int k = 0; k < 4; ++k) {
                    known = known && nodeLine_[key(ni[k], nj[k])] != 0;
                    qx[k] = Gridx[ni[k]][nj[k]];
                    qy[k] = Gridy[ni[k]][nj[k]];
                }
                if (known && InQuad(qx, qy, x, y)) return true;
            }
        }
        return false;
    }

    // Inside the quadrilateral, or within the tolerance of its sides.
    static bool InQuad(const double* qx, const double* qy, double x, double y) {
        bool inside = false;
        for (int k = 0, m = 3; k < 4; m = k++) {
            const double ex = qx[k] - qx[m], ey = qy[k] - qy[m];
            const double len2 = ex * ex + ey * ey;
            const double t = len2 > 0.0 ? std::clamp(((x - qx[m]) * ex + (y - qy[m]) * ey) / len2, 0.0, 1.0) : 0.0;
            if (std::hypot(qx[m] + t * ex - x, qy[m] + t * ey - y) <= kCornerTolerance) return true;
            if ((qy[k] > y) != (qy[m] > y) && x < qx[m] + (y - qy[m]) * ex / ey) inside = !inside;
        }
        return inside;
    }

    // A bottom cell that no node line names, standing on a node whose line
    // gives none (0, a dry column): that line lost its cell.
    bool noCellLeftOut() {
        if (cellNode_.empty()) return true;
        std::vector<std::pair<double, int>> left;  // x of the third corner, cell
        for (int c = 1; c <= NoCells; ++c) {
            if (Ccellb[c] == 0 && cellNode_[static_cast<size_t>(c)] == 0) left.emplace_back(Px1[Cpoint3[c]], c);
        }
        if (left.empty()) return true;
        std::sort(left.begin(), left.end());
        for (int b = 1; b <= NoBlocks; ++b) {
            const BlockRecord& r = BlockTable[b];
            for (int i = r.iFirst; i <= r.iLast; ++i) {
                for (int j = r.jFirst; j <= r.jLast; ++j) {
                    if (Gridz[i][j][0] != 0.0) continue;
                    const double x = Gridx[i][j], y = Gridy[i][j];
                    auto it = std::lower_bound(left.begin(), left.end(), std::make_pair(x - kCornerTolerance, 0));
                    for (; it != left.end() && it->first <= x + kCornerTolerance; ++it) {
                        if (!Near(Py1[Cpoint3[it->second]], y)) continue;
                        return failAt(nodeLine_[key(i, j)],
                                      "node (%d,%d) gives no bottom cell (0, a dry column), but cell %d, which no "
                                      "node line gives, stands on it",
                                      i, j, it->second);
                    }
                }
            }
        }
        return true;
    }

    bool boundaryRecords() {
        for (int r = 1; r <= NoBoundaryCells; ++r) {
            if (!in_.readInt(&BoundaryCellCode[r])) return incomplete("block-boundary record", r);
            if (!index(&BoundaryCellSurface[r], NoSurfaces, "surface", "block-boundary record", r) ||
                !index(&BoundaryCellNo[r], NoCells, "cell", "block-boundary record", r) ||
                !index(&BoundaryCellBlock[r], NoBlocks, "block", "block-boundary record", r)) {
                return false;
            }
            if (!in_.readReal(&BoundaryCellValue[r])) return incomplete("block-boundary record", r);
            for (int k = 0; k < kBoundaryPartners; ++k) {
                if (!index(&BoundaryCellPartner[r][k], NoCells, "partner cell", "block-boundary record", r)) {
                    return false;
                }
                if (!in_.readReal(&BoundaryCellWeight[r][k]) || !in_.readReal(&BoundaryCellPartnerXyz[r][k][0]) ||
                    !in_.readReal(&BoundaryCellPartnerXyz[r][k][1]) ||
                    !in_.readReal(&BoundaryCellPartnerXyz[r][k][2])) {
                    return incomplete("block-boundary record", r);
                }
            }
        }
        return true;
    }

    NumberInput in_;
    std::string name_;
    int version_ = 0;
    std::vector<int> nodeLine_;     // per node, the line that gave it (0 for none)
    std::vector<int> rowLine_;      // per row of columns, the line that gave it (0 for none)
    std::vector<int> zeroLine_;     // per column, the line that gave it 0 (0 for none)
    std::vector<size_t> cellNode_;  // per cell, the node or column (key + 1) whose bottom cell it is
};

}  // namespace

int ReadUnstructure() {
    if (!Cu.exists() && AllocateUnstructuredArrays() < -0.01) {
        LogAppend("Error in allocation of arrays. The array size is probably\n");
        LogAppend("larger than what is available of memory on your computer\n\n");
        SetStatusText(" Error in array allocation       ");
        return -1;
    }
    const std::string name = UnstrucFileName(true);
    const char* notRegular = nullptr;
    std::unique_ptr<FILE, int (*)(FILE*)> fp(OpenRegularInput(name.c_str(), "r", &notRegular), std::fclose);
    if (notRegular) {
        SetStatusText("have not read '%s' file", name.c_str());
        LogAppend("Error reading the '%s' file: it is not a regular file\n", name.c_str());
        return kBadFile;
    }
    if (!fp) {
        SetStatusText("have not read '%s' file", name.c_str());
        LogAppend("Error: can not open '%s' file\n", name.c_str());
        // Without its grid the run has nothing to compute on.
        return kUnstrucMissing;
    }
    int result = UnstrucReader(fp.get(), name).read();
    fp.reset();
    if (result != 0) return result;
    // The file's own cells: a fault that leaves the flow without meaning
    // refuses the file before anything walks its columns.
    const bool fileCells = ReadUnstrucVersion != 4;
    if (fileCells && !CheckReadGrid()) return kBadFile;
    // Versions 0 to 2 checked their columns while locating the nodes; version
    // 4 builds its columns from G 1.
    if (ReadUnstrucVersion == 3 && !ColumnsFitG1(name)) return kBadFile;
    if (fileCells) RebuildSplitFaceLists();
    result = SetUpAfterReadingGrid();
    if (DebugOption == 'D' || DebugOption == 'E') LogGridCheck();
    return result;
}
