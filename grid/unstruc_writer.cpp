// Writing the `unstruc` grid file (letter H, the divergence diagnostics) and
// its numbered snapshots (the morphology driver).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "base/letter_record.h"
#include "base/log.h"
#include "base/output_file.h"
#include "base/status.h"
#include "grid/grid_invariants.h"
#include "grid/grid_services.h"
#include "grid/level_blocks.h"
#include "grid/unstruc_format.h"
#include "input/file_descriptions.h"
#include "state/globals.h"

namespace {

// The counts that a file's header announces and its sections follow.
struct UnstrucCounts {
    int cells, surfaces, blocks, edges, pairs, boundary, points;
};

// A count beyond its array would be read past the end: such a grid is not
// written at all.
bool CountsFitArrays(const UnstrucCounts& n) {
    return CountFits(Px1, n.points) && CountFits(Cpoint1, n.cells) && CountFits(Fpoint1, n.surfaces) &&
           CountFits(BoundaryCellNo, n.boundary) && (n.pairs <= 0 || static_cast<size_t>(n.pairs) < EdgePairs.extent1()) &&
           n.blocks <= kMaxBlocks && n.edges <= kMaxEdges && Gridz.exists();
}

// The bottom cell of every column in the grid a file holds. The
// depth-averaged block of F 311 is appended behind that grid and takes the
// place of each column's bottom cell (and so of the faces the discharge
// groups find); a file read back holds no such block, so it names the
// column's own bottom cell and faces instead.
class FileColumns {
public:
    void take(int cells) { cells_ = cells; }

    int bottom(int i, int j) const {
        const int c = static_cast<int>(Gridz[i][j][0]);
        return c <= cells_ ? c : Own(TakenBottomCell(c));
    }

    // The faces of discharge group `g` in the file's grid: a face of an
    // appended cell stands for the faces on that side of its column's cells
    // within the group's levels, as the group's search takes them.
    std::vector<int> groupSurfaces(const DischargeGroupRecord& g, int surfaces) const {
        std::vector<int> list;
        for (int k = 0; k < g.noSurfaces; ++k) {
            const int f = g.surfaceList[k];
            if (f <= surfaces) {
                list.push_back(f);
                continue;
            }
            const int n = Fcell1[f] > cells_ ? Fcell1[f] : Fcell2[f];
            const int side = SideOf(n, f);
            int top = Own(TakenBottomCell(n));
            if (side == 0 || top == 0) continue;
            for (int steps = 0; Own(Ccellt[top]) != 0 && steps < cells_; ++steps) top = Ccellt[top];
            int level = NoGridLinesZ;
            for (int c = top; Own(c) != 0 && level >= 2; c = Ccellb[c], --level) {
                if (level < g.fromLevel || level > g.toLevel) continue;
                const int s = (*kSides[side - 1])[c];
                if (s > 0 && s <= surfaces) list.push_back(s);
            }
        }
        if (list.size() > static_cast<size_t>(kGroupSurfaces)) list.resize(static_cast<size_t>(kGroupSurfaces));
        return list;
    }

private:
    static constexpr Array1<int>* kSides[4] = {&Csurfs, &Csurfe, &Csurfn, &Csurfw};

    int Own(int c) const { return c > 0 && c <= cells_ ? c : 0; }

    static int SideOf(int n, int f) {
        if (n <= 0 || n > NoCells) return 0;
        for (int k = 0; k < 4; ++k) {
            if ((*kSides[k])[n] == f) return k + 1;
        }
        return 0;
    }

    int cells_ = 0;
};

FileColumns Columns;

int BottomCell(int i, int j) { return Columns.bottom(i, j); }

// Columns inside the blocks that have no cells.
int CountDryColumns(int blocks) {
    int dry = 0;
    for (int b = 1; b <= blocks; ++b) {
        const BlockRecord& r = BlockTable[b];
        for (int i = r.iFirst; i <= r.iLast; ++i) {
            for (int j = r.jFirst; j <= r.jLast; ++j) {
                if (BottomCell(i, j) < 1) ++dry;
            }
        }
    }
    return dry;
}

// Every line is written through the file's description, which letter U
// reads it by, so that the two cannot disagree. The records follow the
// file's order as the reader walks it: what one record counts for those
// after it (a group line's surfaces) comes from the description.
class LineWriter {
public:
    LineWriter(FILE* fp, UnstrucRows rows) : fp_(fp), file_(DescribeUnstruc(rows)) {
        due_ = file_.order(file_, 0, FileRecord{});
    }

    void write(UnstrucLine line, std::initializer_list<double> values) {
        values_.assign(values.begin(), values.end());
        write(line);
    }
    // The values gathered with add(), then cleared.
    void write(UnstrucLine line) {
        const RecordSpec& spec = UnstrucRecord(file_, line);
        ok_ = WriteDescribedRecord(fp_, spec, values_) && ok_;
        last_.spec = &spec;
        last_.values.swap(values_);
        values_.clear();
        // The blank line of a group without surfaces is no record of the
        // order.
        if (due_ == &spec) due_ = file_.order(file_, ++written_, last_);
    }
    void add(double v) { values_.push_back(v); }

private:
    FILE* fp_;
    FileDescription file_;
    std::vector<double> values_;
    FileRecord last_;
    long written_ = 0;
    const RecordSpec* due_ = nullptr;
    bool ok_ = true;
};

void WriteHeader(LineWriter& out, int version, const UnstrucCounts& n) {
    for (int v : {version, n.cells, n.surfaces, n.blocks, n.edges, n.pairs, n.boundary, n.points}) out.add(v);
    // Version 2 closes its head line with the G 1 grid lines it was made for.
    if (version == 2) {
        out.add(NoGridLinesX);
        out.add(NoGridLinesY);
    }
    out.write(UnstrucLine::Head);
}

void WriteCellsAndSurfaces(LineWriter& out, const UnstrucCounts& n) {
    for (int p = 1; p <= n.points; ++p) out.write(UnstrucLine::Point, {Px1[p], Py1[p], Pz1[p]});
    const auto cell = UnstrucCellLine();
    for (int c = 1; c <= n.cells; ++c) {
        for (Array1<int>* a : cell) out.add((*a)[c]);
        out.write(UnstrucLine::Cell);
    }
    const auto surface = UnstrucSurfaceLine();
    for (int s = 1; s <= n.surfaces; ++s) {
        for (Array1<int>* a : surface) out.add((*a)[s]);
        out.write(UnstrucLine::Face);
    }
}

void WriteBlocksAndEdges(LineWriter& out, const UnstrucCounts& n) {
    for (int b = 1; b <= n.blocks; ++b) {
        BlockRecord& r = BlockTable[b];
        for (int field : kUnstrucBlockFields) out.add(r.intField(field));
        out.add(r.real1);
        out.add(r.real2);
        out.write(UnstrucLine::Block);
    }
    for (int e = 0; e < n.edges; ++e) {
        const EdgeRecord& r = EdgeList[e];
        out.write(UnstrucLine::Edge, {static_cast<double>(r.iA), static_cast<double>(r.iB), static_cast<double>(r.jA),
                                      static_cast<double>(r.jB)});
    }
    for (int p = 1; p <= n.pairs; ++p) {
        out.write(UnstrucLine::EdgePair, {static_cast<double>(EdgePairs[p][0]), static_cast<double>(EdgePairs[p][1])});
    }
}

void WriteGroups(LineWriter& out, const UnstrucCounts& n) {
    for (int g = 1; g < kDischargeGroups; ++g) {
        const DischargeGroupRecord& r = DischargeGroups[g];
        const std::vector<int> surfaces = Columns.groupSurfaces(r, n.surfaces);
        out.write(UnstrucLine::Group,
                  {static_cast<double>(r.groupType), static_cast<double>(r.groupMode),
                   static_cast<double>(r.inflowComponent), static_cast<double>(r.fromLevel),
                   static_cast<double>(r.toLevel), static_cast<double>(surfaces.size()),
                   static_cast<double>(r.noPoints), r.discharge, r.inflowConc});
        // The surfaces' line holds as many as the group line says, and is
        // blank for none.
        for (int f : surfaces) out.add(f);
        out.write(UnstrucLine::GroupFaces);
        for (int k = 0; k < r.noPoints; ++k) out.write(UnstrucLine::GroupPoint, {r.pointX[k], r.pointY[k]});
    }
    for (const SourceCellGroup& r : SourceCellGroups) {
        out.add(r.equation);
        out.add(r.noCells);
        out.add(r.amount);
        for (int k = 0; k < r.noCells; ++k) out.add(r.cells[k]);
        out.write(UnstrucLine::Source);
    }
}

// Versions 1 and 2: the bottom cell of every column, one grid line a row.
void WriteColumnRows(LineWriter& out) {
    for (int i = 1; i <= NoGridLinesX + 1; ++i) {
        for (int j = 1; j <= NoGridLinesY + 1; ++j) out.add(BottomCell(i, j));
        out.write(UnstrucLine::Row);
    }
}

// Versions 3 and 4: every node of every block with its levels; a node of
// two blocks is written once for each. Version 4 holds no cells: the reader
// builds them on the water levels, which must be those the present cells
// stand on. Version 3 keeps its cells, and its levels are the ones the next
// generation takes.
void WriteNodeLines(LineWriter& out, int version, int blocks) {
    const int nz = NoGridLinesZ;
    for (int b = 1; b <= blocks; ++b) {
        const BlockRecord& r = BlockTable[b];
        for (int i = r.iFirst - 1; i <= r.iLast; ++i) {
            for (int j = r.jFirst - 1; j <= r.jLast; ++j) {
                const double water = version == 4 ? LevelGridStandsOn(i, j) : Gridz[i][j][nz];
                out.write(UnstrucLine::Node, {static_cast<double>(BottomCell(i, j)), Gridz[i][j][1], water,
                                              Gridx[i][j], Gridy[i][j]});
            }
        }
    }
}

void WriteBoundaryRecords(LineWriter& out, int records) {
    for (int r = 1; r <= records; ++r) {
        out.write(UnstrucLine::Boundary,
                  {static_cast<double>(BoundaryCellCode[r]), static_cast<double>(BoundaryCellSurface[r]),
                   static_cast<double>(BoundaryCellNo[r]), static_cast<double>(BoundaryCellBlock[r]),
                   BoundaryCellValue[r]});
        for (int k = 0; k < kBoundaryPartners; ++k) {
            out.write(UnstrucLine::Partner,
                      {static_cast<double>(BoundaryCellPartner[r][k]), BoundaryCellWeight[r][k],
                       BoundaryCellPartnerXyz[r][k][0], BoundaryCellPartnerXyz[r][k][1],
                       BoundaryCellPartnerXyz[r][k][2]});
        }
    }
}

void WriteSections(FILE* fp, int version, const UnstrucCounts& n, UnstrucRows rows) {
    LineWriter out(fp, rows);
    WriteHeader(out, version, n);
    if (version != 4) WriteCellsAndSurfaces(out, n);
    WriteBlocksAndEdges(out, n);
    WriteGroups(out, n);
    if (version <= 2) {
        WriteColumnRows(out);
    } else {
        WriteNodeLines(out, version, n.blocks);
    }
    if (version != 4) WriteBoundaryRecords(out, n.boundary);
}

// Writes one complete file, or leaves the name as it was. False on failure,
// with the reason in `boogie`.
bool WriteFile(const std::string& name, int version, const UnstrucCounts& n, UnstrucRows rows) {
    if (!CountsFitArrays(n)) {
        LogAppend("Error: the grid counts exceed the allocated arrays; '%s' not written\n", name.c_str());
        return false;
    }
    Columns.take(n.cells);
    OutputFile out(name);
    if (!out) {
        LogAppend("Error: can not open '%s' file\n", name.c_str());
        return false;
    }
    WriteSections(out.get(), version, n, rows);
    if (!out.commit()) {
        LogAppend("Error: cannot write '%s' file; the file as it was is kept\n", name.c_str());
        return false;
    }
    return true;
}

// The grid file U reads. After a letter that failed (a flow that diverged,
// a letter that fell short) the grid holds what that letter left, which must
// not replace the grid the project starts from: it goes beside it, as the
// failed flow's fields go beside `result`.
std::string GridFileName() {
    const std::string name = UnstrucFileName(false);
    if (FlowFailedFlag != 1 && !LetterFellShort()) return name;
    const std::string beside = name + ".diverged";
    LogAppend("A letter before H failed: the grid is written to '%s', '%s' is kept\n", beside.c_str(), name.c_str());
    return beside;
}

// The nodes of the grid a file holds: those of a depth-averaged block
// appended behind it are not its own (its cells are not written either), and
// a grid read back would append them again at every pass.
int FilePoints() {
    for (int b = FileNoBlocks + 1; b <= NoBlocks && b <= kMaxBlocks; ++b) {
        if (BlockTable[b].depthAveraged == 1) return std::min(NoPoints, BlockTable[b].firstPoint);
    }
    return NoPoints;
}

}  // namespace

int WriteUnstrucFile() {
    // With no grid read or generated there is nothing to write, and an empty
    // grid written over `unstruc` would lose the user's.
    if (FileNoCells < 1 || NoCells < 1) {
        LogAppend("Error: there is no grid to write: read it (letter U) or generate it (letter Y) before "
                  "letter H; the unstruc file as it was is kept\n");
        return -4;
    }
    const int version = UnstrucVersion;
    const UnstrucCounts n{FileNoCells, FileNoSurfaces, FileNoBlocks, FileNoEdges, FileNoEdgePairs, NoBoundaryCells,
                          FilePoints()};
    Columns.take(n.cells);
    const int dry = version == 2 ? CountDryColumns(NoBlocks) : 0;
    if (dry > 0) {
        LogAppend("WARNING: You are writing an unstruc file which does not cover the whole domain\n");
        LogAppend("This unstruc file should not be used as a start for a wetting/drying computation\n");
        LogAppend("It should only be used for debugging purposes and display of graphics\n\n");
    }
    const bool debugName = DebugFilesOption >= 2;
    const std::string name = debugName ? "unstruc.dbg" : dry > 0 ? "unstruc.dry" : GridFileName();
    if (!WriteFile(name, version, n, UnstrucRows::BlankBefore)) {
        if (debugName || dry > 0) SetStatusText("cannot open file '%s' ", name.c_str());
        return -4;
    }
    SetStatusText(" Have written unstruc file       ");
    if (WriteGridCompanionFiles() != 0) return kOutputUnwritableStatus;
    return dry;
}

void WriteUnstrucSnapshot() {
    // An interval of 0 writes a snapshot at every call.
    const int interval = OutputIntervals[1];
    if (interval != 0 && std::fabs(std::fmod(static_cast<double>(Iter), interval)) > 0.001) return;
    const std::string name = FirstFreeNumberedName("unstruc.", 0, "", kMaxSnapshotNumber);
    if (name.empty()) {
        LogAppend("Warning: the names unstruc.0 to unstruc.%d are all taken; no grid snapshot written\n",
                  kMaxSnapshotNumber);
        return;
    }
    const UnstrucCounts n{NoCells, NoSurfaces, NoBlocks, NoEdges, NoEdgePairs, NoBoundaryCells, NoPoints};
    // A snapshot has always put the blank after each value of its rows.
    // One that cannot be written fails the run, as any output does: going
    // on would end 1 without the grids F 101 asked for.
    if (!WriteFile(name, 1, n, UnstrucRows::BlankAfter)) {
        SetStatusText("cannot open file '%s' ", name.c_str());
        EndRun(kOutputUnwritableStatus);
    }
}
