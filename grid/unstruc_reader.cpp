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

#include "base/described_file.h"
#include "base/fatal.h"
#include "base/log.h"
#include "base/text_input.h"
#include "grid/grid_invariants.h"
#include "grid/grid_services.h"
#include "grid/unstruc_format.h"
#include "input/file_descriptions.h"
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
    // The last word read ("" at a line's or the file's end).
    std::string_view word() const { return word_; }

    // From here on each record ends with its line: its values stand on the
    // line of its first, and the line holds no more.
    void recordsEndWithLines() { lineRecords_ = true; }
    // The next value read opens a record: it may stand on a later line.
    void beginRecord() { fresh_ = true; }
    // Whether the lines read from here on give records that are each their
    // own (a point, a cell, a node), so that a line alike to the one before
    // it is a line given twice; the lines of groups, source cells and rows
    // are often alike, and stand before the node lines, which a line given
    // twice most often pushes past the counts.
    void noteRepeats(bool on) { noting_ = on; }
    const RepeatedLines& repeats() const { return repeats_; }
    // True when the last read found the end of the record's line.
    bool lineEnded() const { return lineEnded_; }
    // Only blanks follow the last value on its line (always true where
    // records may run on over lines).
    bool lineDone() const {
        if (!lineRecords_) return true;
        for (size_t k = pos_; k < text_.size(); ++k) {
            if (!Blank(text_[k])) return false;
        }
        return true;
    }
    // The rest of the line after the last value.
    std::string_view rest() const { return std::string_view(text_).substr(std::min(pos_, text_.size())); }

private:
    static bool Blank(char c) { return c == ' ' || c == '\t'; }

    bool token() {
        const bool mayTurn = fresh_ || !lineRecords_;
        fresh_ = false;
        lineEnded_ = false;
        for (;;) {
            while (pos_ < text_.size() && Blank(text_[pos_])) ++pos_;
            if (pos_ < text_.size()) break;
            if (!mayTurn) {
                // The record's line ends before the value.
                word_ = {};
                lineEnded_ = true;
                ended_ = false;
                after_ = '\n';
                return false;
            }
            if (!lines_.next(text_)) {
                // The end of the file stands after the last line end.
                tokenLine_ = static_cast<int>(lines_.line()) + (lines_.fault().empty() && lines_.ended() ? 1 : 0);
                word_ = {};
                ended_ = lines_.fault().empty();
                after_ = EOF;
                return false;
            }
            pos_ = 0;
            const long line = lines_.line();
            if (lineRecords_ && previousNoted_ && text_ == previous_ &&
                text_.find_first_not_of(" \t\r") != std::string::npos) {
                repeats_.note(line - 1, line);
            }
            previous_ = text_;
            previousNoted_ = noting_;
            // An editor's byte-order mark may open the file.
            if (lines_.line() == 1 && text_.compare(0, 3, "\xEF\xBB\xBF") == 0) pos_ = 3;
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
    bool lineRecords_ = false;
    bool fresh_ = true;
    bool lineEnded_ = false;
    bool noting_ = false;
    bool previousNoted_ = false;
    std::string previous_;  // the line before, as it stood
    RepeatedLines repeats_;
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
    UnstrucReader(FILE* fp, std::string name) : in_(fp, name), name_(std::move(name)), file_(DescribeUnstruc()) {}

    // 0, or the negative result of the read; ends the run where the file
    // format says so.
    int read() {
        if (!header()) return kBadFile;
        in_.noteRepeats(true);
        if (version_ != 4 && !(points() && cells() && surfaces())) return kBadFile;
        int blockResult = blocks();
        if (blockResult != 0) return blockResult;
        if (!(edges() && edgePairs())) return kBadFile;
        in_.noteRepeats(false);
        if (!(dischargeGroups() && sourceCellGroups())) return kBadFile;
        in_.noteRepeats(version_ > 2);
        if (!(version_ <= 2 ? columnRows() : nodeLines())) return kBadFile;
        in_.noteRepeats(true);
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
        char text[700];
        std::vsnprintf(text, sizeof text, fmt, ap);
        const char* why = in_.fault().empty() ? text : in_.fault().c_str();
        LogAppend("Error reading the '%s' file at line %d: %s\n", name_.c_str(), line, why);
    }

    // The file ends with its last record; anything after it (a line given
    // twice further up pushes the last one here) is refused with its line.
    bool endOfRecords() {
        in_.beginRecord();
        const std::string_view word = in_.nextWord();
        if (word.empty()) return in_.fault().empty() || fail("%s", "");
        return fail("the file goes on after its last record, which the header's counts place before this line: "
                    "'%s'%s",
                    ShownBytes(in_.text().substr(0, 60)).c_str(), in_.repeats().words().c_str());
    }

    // The values of the lines as the file's description names them.
    const RecordSpec& record(UnstrucLine line) const { return UnstrucRecord(file_, line); }

    // What stopped value `k` (from 1) of a record, the description's field
    // `f`: the end of its line, the end of the file, or a word that is no
    // number of its kind.
    std::string missing(const FieldSpec& f, int k) const {
        char text[200];
        if (in_.lineEnded()) {
            std::snprintf(text, sizeof text, "its line ends before its %s (value %d)", f.name.c_str(), k);
        } else if (in_.ended()) {
            std::snprintf(text, sizeof text, "the file ends before its %s (value %d)", f.name.c_str(), k);
        } else {
            std::snprintf(text, sizeof text, "its %s (value %d) is '%s'", f.name.c_str(), k,
                          ShownBytes(in_.word().substr(0, 40)).c_str());
        }
        return text;
    }

    bool incomplete(const char* entity, int number, const FieldSpec& f, int k) {
        return fail("%s %d is incomplete or holds something that is not a number: %s", entity, number,
                    missing(f, k).c_str());
    }

    // Value `k` (from 1) of `entity` `number`, of field `f`.
    bool value(int* v, const char* entity, int number, const FieldSpec& f, int k) {
        return in_.readInt(v) || incomplete(entity, number, f, k);
    }
    bool value(double* v, const char* entity, int number, const FieldSpec& f, int k) {
        return in_.readReal(v) || incomplete(entity, number, f, k);
    }

    // Reads a number that indexes an array: 0 (none) up to `high`.
    bool index(int* v, int high, const char* entity, int number, const FieldSpec& f, int k) {
        if (!value(v, entity, number, f, k)) return false;
        if (*v < 0 || *v > high) {
            return fail("%s %d of %s %d is outside 0 to %d", f.name.c_str(), *v, entity, number, high);
        }
        return true;
    }

    // A record's line holds its values and no more: a value too many would
    // be taken for the first of the next record, and every record after it
    // would be read out of place.
    bool lineDone(const char* entity, int number) {
        if (in_.lineDone()) return true;
        char what[80];
        std::snprintf(what, sizeof what, "%s %d", entity, number);
        return tooMany(what);
    }
    bool tooMany(const char* what) {
        std::string_view rest = in_.rest();
        rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
        return fail("%s holds a value too many: '%s' follows its last value", what,
                    ShownBytes(rest.substr(0, std::min<size_t>(rest.find_first_of(" \t"), 40))).c_str());
    }

    bool header() {
        const std::vector<FieldSpec>& fields = record(UnstrucLine::Head).fields;
        int h[7];
        for (size_t k = 0; k < 7; ++k) {
            if (!in_.readInt(&h[k])) {
                return fail("the header line is incomplete or holds something that is not a number: %s",
                            missing(fields[k], static_cast<int>(k) + 1).c_str());
            }
            // The versions of a head line read a line a record; the older
            // version 0 ran its values on over the lines.
            if (k == 0) {
                headLine_ = in_.line();
                if (h[0] >= 1 && h[0] <= kUnstrucNewestVersion) in_.recordsEndWithLines();
            }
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
        // Version 0 says itself by its point count, which is above 10: a
        // first value of 0 is no grid of any version.
        if (h[0] == 0) {
            return fail("the file version 0 is not one of 1 to %d (a file of version 0 gives its %d or more points "
                        "first)",
                        kUnstrucNewestVersion, kUnstrucVersionLimit + 1);
        }
        ReadUnstrucVersion = version_;
        if (version_ > 0 && !in_.readInt(&NoPoints)) {
            return fail("the header line is incomplete or holds something that is not a number: %s",
                        missing(fields[7], 8).c_str());
        }
        if (version_ == 2) {
            int nx = 0, ny = 0;
            for (int k = 8; k <= 9; ++k) {
                if (!in_.readInt(k == 8 ? &nx : &ny)) {
                    return fail("the header line is incomplete or holds something that is not a number: %s",
                                missing(fields[static_cast<size_t>(k)], k + 1).c_str());
                }
            }
            if (nx != NoGridLinesX || ny != NoGridLinesY) {
                fail("the head line's grid lines along %d and grid lines across %d are not those of G 1 (%d and %d)",
                     nx, ny, NoGridLinesX, NoGridLinesY);
                LogAppend("Error: The two first integers on the G 1 data set in the control file\n");
                FailWithLog(kUnstrucG1MismatchStatus,
                            "must be the same as when the unstruc file was created (G 1 %d %d ..).\n", nx, ny);
            }
        }
        if (!in_.lineDone()) return tooMany("the head line");
        CheckCapacities();
        if (NoBlocks > kMaxBlocks) return fail("%d blocks; the block table holds %d", NoBlocks, kMaxBlocks);
        if (NoEdges > kMaxEdges) return fail("%d side edges; the edge list holds %d", NoEdges, kMaxEdges);
        return true;
    }

    // More selected blocks (G 25) than the file has is an error, except that
    // the layer block is appended after reading.
    static void CheckBlockSelection() {
        // A negative count is refused with the others.
        if (NoBlocks < 0 || NoBlockSelectionValues <= NoBlocks) return;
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
        } counts[] = {{"cells", NoCells},   {"faces", NoSurfaces},   {"points", NoPoints},
                      {"blocks", NoBlocks}, {"side edges", NoEdges}, {"edge pairs", NoEdgePairs},
                      {"block-boundary records", NoBoundaryCells}};
        for (const auto& c : counts) {
            if (c.count < 0) {
                FailWithLog(-1, "Error reading the '%s' file at line %d: the header gives %d %s\n", name_.c_str(),
                            headLine_, c.count, c.what);
            }
        }
    }

    bool points() {
        const std::vector<FieldSpec>& f = record(UnstrucLine::Point).fields;
        for (int p = 1; p <= NoPoints; ++p) {
            in_.beginRecord();
            if (!value(&Px1[p], "point", p, f[0], 1) || !value(&Py1[p], "point", p, f[1], 2) ||
                !value(&Pz1[p], "point", p, f[2], 3) || !lineDone("point", p)) {
                return false;
            }
            if (!f[2].inRange(Pz1[p])) {
                return fail("point %d lies at the level %g m, beyond %g m: its %s", p, Pz1[p], f[2].most,
                            f[2].name.c_str());
            }
            if (!f[0].inRange(Px1[p]) || !f[1].inRange(Py1[p])) {
                return fail("point %d lies at x %g m, y %g m; a coordinate lies beyond %g m", p, Px1[p], Py1[p],
                            f[0].most);
            }
        }
        return true;
    }

    bool cells() {
        const auto line = UnstrucCellLine();
        const std::vector<FieldSpec>& f = record(UnstrucLine::Cell).fields;
        for (int c = 1; c <= NoCells; ++c) {
            in_.beginRecord();
            for (int k = 0; k < kUnstrucCellInts; ++k) {
                const bool corner = k < 8, face = k >= 8 && k < 14;
                const int high = corner ? NoPoints : face ? NoSurfaces : NoCells;
                if (!index(&(*line[k])[c], high, "cell", c, f[corner ? 0 : face ? 1 : 2], k + 1)) return false;
            }
            if (!lineDone("cell", c)) return false;
        }
        return true;
    }

    bool surfaces() {
        const auto line = UnstrucSurfaceLine();
        const std::vector<FieldSpec>& f = record(UnstrucLine::Face).fields;
        for (int s = 1; s <= NoSurfaces; ++s) {
            in_.beginRecord();
            for (int k = 0; k < kUnstrucSurfaceInts; ++k) {
                const bool corner = k < 4;
                if (!index(&(*line[k])[s], corner ? NoPoints : NoCells, "surface", s, f[corner ? 0 : 1], k + 1)) {
                    return false;
                }
            }
            if (!lineDone("surface", s)) return false;
        }
        return true;
    }

    // 0, -54 or -55 (the blocks before the failing one are stored), or
    // kBadFile.
    int blocks() {
        const std::vector<FieldSpec>& f = record(UnstrucLine::Block).fields;
        for (int b = 1; b <= NoBlocks; ++b) {
            BlockRecord& r = BlockTable[b];
            in_.beginRecord();
            for (size_t k = 0; k < kUnstrucBlockFields.size(); ++k) {
                if (!value(&r.intField(kUnstrucBlockFields[k]), "block", b, f[k], static_cast<int>(k) + 1)) return kBadFile;
            }
            if (!value(&r.real1, "block", b, f[17], 18) || !value(&r.real2, "block", b, f[18], 19) ||
                !lineDone("block", b)) {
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
        return version_ == 4 && !(headCountsBlocks("cells", NoCells, &BlockRecord::lastCell) &&
                                  headCountsBlocks("faces", NoSurfaces, &BlockRecord::lastSurface))
                   ? kBadFile
                   : 0;
    }

    // A version-4 file holds no cell or face lines: its head counts the
    // cells and faces its blocks give, which the generation builds anew. A
    // count that is not theirs is a head written for another grid, or
    // damaged, as a count of another version that its lines would refuse.
    bool headCountsBlocks(const char* what, int head, int BlockRecord::*last) {
        int held = 0;
        for (int b = 1; b <= NoBlocks; ++b) held = std::max(held, BlockTable[b].*last);
        if (head == held) return true;
        return failAt(headLine_, "the head line says %d %s, and the file holds %d (the last of its blocks' %s): a "
                      "version-4 head counts the %s of its blocks",
                      head, what, held, what, what);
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
        const std::vector<FieldSpec>& f = record(UnstrucLine::Edge).fields;
        for (int e = 0; e < NoEdges; ++e) {
            EdgeRecord& r = EdgeList[e];
            in_.beginRecord();
            if (!index(&r.iA, NoGridLinesX + 1, "side edge", e, f[0], 1) ||
                !index(&r.iB, NoGridLinesX + 1, "side edge", e, f[1], 2) ||
                !index(&r.jA, NoGridLinesY + 1, "side edge", e, f[2], 3) ||
                !index(&r.jB, NoGridLinesY + 1, "side edge", e, f[3], 4) || !lineDone("side edge", e)) {
                return false;
            }
        }
        return true;
    }

    bool edgePairs() {
        const std::vector<FieldSpec>& f = record(UnstrucLine::EdgePair).fields;
        for (int p = 1; p <= NoEdgePairs; ++p) {
            in_.beginRecord();
            if (!index(&EdgePairs[p][0], NoSurfaces, "edge pair", p, f[0], 1) ||
                !index(&EdgePairs[p][1], NoSurfaces, "edge pair", p, f[1], 2) || !lineDone("edge pair", p)) {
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
            const std::vector<FieldSpec>& f = record(UnstrucLine::Group).fields;
            in_.beginRecord();
            for (int k = 0; k < ints; ++k) {
                if (!value(&v[k], "discharge group", g, f[static_cast<size_t>(k)], k + 1)) return false;
            }
            if (!value(&discharge, "discharge group", g, f[7], ints + 1) ||
                !value(&conc, "discharge group", g, f[8], ints + 2) || !lineDone("discharge group", g)) {
                return false;
            }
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
            // The surfaces on a line of their own (blank for none).
            const FieldSpec& face = record(UnstrucLine::GroupFaces).fields[0];
            in_.beginRecord();
            for (int k = 0; k < r.noSurfaces; ++k) {
                if (!index(&r.surfaceList[k], NoSurfaces, "discharge group", g, face, k + 1)) return false;
            }
            if (r.noSurfaces > 0 && !lineDone("discharge group", g)) return false;
            if (version_ == 0) continue;
            const std::vector<FieldSpec>& xy = record(UnstrucLine::GroupPoint).fields;
            for (int k = 0; k < r.noPoints; ++k) {
                in_.beginRecord();
                if (!value(&r.pointX[k], "discharge group", g, xy[0], 1) ||
                    !value(&r.pointY[k], "discharge group", g, xy[1], 2) || !lineDone("discharge group", g)) {
                    return false;
                }
                // A point locates the group's faces by its distance to them.
                if (!xy[0].inRange(r.pointX[k]) || !xy[1].inRange(r.pointY[k])) {
                    return fail("point %d of discharge group %d lies at x %g m, y %g m; a coordinate lies beyond %g m",
                                k + 1, g, r.pointX[k], r.pointY[k], xy[0].most);
                }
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
            const std::vector<FieldSpec>& f = record(UnstrucLine::Source).fields;
            in_.beginRecord();
            if (!value(&equation, "source-cell group", g, f[0], 1) || !value(&count, "source-cell group", g, f[1], 2) ||
                !value(&amount, "source-cell group", g, f[2], 3)) {
                return false;
            }
            if (count < 0 || count > kSourceGroupCells) {
                return fail("source-cell group %d has %d cells; a group holds 0 to %d", g, count, kSourceGroupCells);
            }
            r.equation = equation;
            r.noCells = count;
            r.amount = amount;
            for (int k = 0; k < count; ++k) {
                if (!index(&r.cells[k], NoCells, "source-cell group", g, f[3], k + 4)) return false;
            }
            if (!lineDone("source-cell group", g)) return false;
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
            if (i > 1 && !rowDone(i - 1)) return false;
            in_.beginRecord();
            for (int j = 1; j <= NoGridLinesY + 1; ++j) {
                int c = 0;
                const bool got = in_.readInt(&c);
                if (j == 1) rowLine_[static_cast<size_t>(i)] = in_.line();
                if (!got && in_.lineEnded()) {
                    // The row ends early: the columns it does not give are dry.
                    for (int jj = j; jj <= NoGridLinesY + 1; ++jj) Gridz[i][jj][0] = 0.0;
                    break;
                }
                if (!got) {
                    if (!in_.ended()) {
                        return fail("the bottom cell of column (%d,%d) is not a number: '%s'", i, j,
                                    ShownBytes(in_.word().substr(0, 40)).c_str());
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
        return rowDone(NoGridLinesX + 1);
    }

    bool rowDone(int i) {
        if (in_.lineDone()) return true;
        char what[40];
        std::snprintf(what, sizeof what, "the row i = %d", i);
        return tooMany(what);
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
        const std::vector<FieldSpec>& f = record(UnstrucLine::Node).fields;
        for (int b = 1; b <= NoBlocks; ++b) {
            const BlockRecord& r = BlockTable[b];
            GridXMin = GridYMin = 1e20;
            GridXMax = GridYMax = -1e20;
            for (int i = r.iFirst - 1; i <= r.iLast; ++i) {
                for (int j = r.jFirst - 1; j <= r.jLast; ++j) {
                    int c = 0;
                    double bed = 0.0, water = 0.0, x = 0.0, y = 0.0;
                    in_.beginRecord();
                    double* const reals[] = {&bed, &water, &x, &y};
                    int k = in_.readInt(&c) ? 1 : 0;
                    while (k >= 1 && k < 5 && in_.readReal(reals[k - 1])) ++k;
                    if (k < 5) {
                        return fail("the line of node (%d,%d) of block %d is incomplete or holds something that is "
                                    "not a number: %s",
                                    i, j, b, missing(f[static_cast<size_t>(k)], k + 1).c_str());
                    }
                    if (!in_.lineDone()) {
                        char what[80];
                        std::snprintf(what, sizeof what, "the line of node (%d,%d) of block %d", i, j, b);
                        return tooMany(what);
                    }
                    if (c < 0 || c > NoCells) {
                        return fail("bottom cell %d of node (%d,%d) is outside 0 to %d", c, i, j, NoCells);
                    }
                    if (!f[1].inRange(bed) || !f[2].inRange(water)) {
                        return fail("node (%d,%d) has the bed level %g m and the water level %g m; a level lies "
                                    "within %g m",
                                    i, j, bed, water, f[1].most);
                    }
                    if (!f[3].inRange(x) || !f[4].inRange(y)) {
                        return fail("node (%d,%d) lies at x %g m, y %g m; a coordinate lies beyond %g m", i, j, x, y,
                                    f[3].most);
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
        const char* const what = "block-boundary record";
        const std::vector<FieldSpec>& f = record(UnstrucLine::Boundary).fields;
        const std::vector<FieldSpec>& p = record(UnstrucLine::Partner).fields;
        for (int r = 1; r <= NoBoundaryCells; ++r) {
            in_.beginRecord();
            if (!value(&BoundaryCellCode[r], what, r, f[0], 1) ||
                !index(&BoundaryCellSurface[r], NoSurfaces, what, r, f[1], 2) ||
                !index(&BoundaryCellNo[r], NoCells, what, r, f[2], 3) ||
                !index(&BoundaryCellBlock[r], NoBlocks, what, r, f[3], 4) ||
                !value(&BoundaryCellValue[r], what, r, f[4], 5) || !lineDone(what, r)) {
                return false;
            }
            // Its partners, one a line.
            for (int k = 0; k < kBoundaryPartners; ++k) {
                in_.beginRecord();
                if (!index(&BoundaryCellPartner[r][k], NoCells, what, r, p[0], 1) ||
                    !value(&BoundaryCellWeight[r][k], what, r, p[1], 2) ||
                    !value(&BoundaryCellPartnerXyz[r][k][0], what, r, p[2], 3) ||
                    !value(&BoundaryCellPartnerXyz[r][k][1], what, r, p[3], 4) ||
                    !value(&BoundaryCellPartnerXyz[r][k][2], what, r, p[4], 5) || !lineDone(what, r)) {
                    return false;
                }
            }
        }
        return true;
    }

    NumberInput in_;
    std::string name_;
    const FileDescription file_;
    int version_ = 0;
    int headLine_ = 1;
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
        LogAppend("Error reading the '%s' file: it %s\n", name.c_str(),
                  UnreadableInput(notRegular) ? NotReadWords(notRegular).c_str() : "is not a regular file");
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
    // A grid whose values each lie in their ranges may still have no
    // geometry to compute on (a cell turned over by a point moved): the
    // set-up says why, and the file is named with it.
    try {
        result = SetUpAfterReadingGrid();
    } catch (const RunExit&) {
        // The files read with the grid (`koordina`, `koomin`, `bedangle`, ...)
        // name themselves when they are refused: their message is the last
        // word, and `unstruc` is not to blame for it.
        if (StopReason().rfind("Error reading the '", 0) != 0) {
            LogAppend("Error: the grid read from the '%s' file cannot be set up (see above)\n", name.c_str());
        }
        throw;
    }
    if (DebugOption == 'D' || DebugOption == 'E') LogGridCheck();
    return result;
}
