// Letter R: the restart from the bed state file and the result file.
//
// Numbers taken from the files index the arrays only after they were checked
// against the grid, and a binary file is read only when it holds exactly the
// arrays of the present grid, so no file can move a value into another
// array or past the end of one.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "base/fatal.h"
#include "base/letter_record.h"
#include "base/log.h"
#include "base/status.h"
#include "base/described_file.h"
#include "base/text_input.h"
#include "output/shallow_water_records.h"
#include "grid/level_blocks.h"
#include "grid/metric_steps.h"
#include "input/file_descriptions.h"
#include "output/output_names.h"
#include "output/output_services.h"
#include "output/restart_files.h"
#include "output/result_format.h"
#include "state/globals.h"
#include "state/run_state_extra.h"

namespace {

constexpr int kUCounts = 6;

struct ResultRead {
    bool complete = false;  // the file was read and the flow counts as initialised
    int cells = 0;          // cell values read
};

void CopyFieldsToOld() {
    if (!Cu_old.exists()) return;
    const struct {
        const Array1<double>* now;
        Array1<double>* old;
    } pairs[] = {{&Cu, &Cu_old}, {&Cv, &Cv_old}, {&Cw, &Cw_old}, {&Pres, &Pres_old}, {&Ck, &Ck_old}, {&Cepsilon, &Cepsilon_old}};
    for (const auto& p : pairs) {
        if (!p.old->exists()) continue;
        const int last = std::min<long long>(NoCells, static_cast<long long>(p.old->size()) - 1);
        for (int c = 1; c <= last; ++c) (*p.old)[c] = (*p.now)[c];
    }
}

// True when the stored inverse coefficients come from a run that had built
// its momentum equations: the first iteration then forms its face fluxes
// from them as the interrupted run would have. Coefficients of 0 (files
// written before any flow computation) leave the fluxes as read.
bool InverseCoefficientsHeld() {
    for (int c = 1; c <= NoCells; ++c) {
        if (CinvAp[c] != 0.0) return true;
    }
    return false;
}

// The eddy viscosity of a cell whose k and epsilon a restart gives, as the
// interrupted run held it.
void SetEddyViscosityRead(int n, double k, double epsilon) {
    const double viscosity = std::min(MaxEddyViscosity, 90.0 * k * k / (epsilon + 1e-20) + MinGamma + ArtEddyVisc);
    Ceddyvisc[n] = viscosity;
    if (Ceddyviscz.exists()) Ceddyviscz[n] = viscosity;
}

// A result of the grid without its depth-averaged block (a 3D run's, or
// one written before the block's records were kept) gives the block what
// its columns hold: the depth means of the cell values and, on each side,
// the sum of the column's face fluxes, so that the block starts from the
// field read and carries its discharges.
//
// The shallow-water block (F 311 without F 68 1 or 3) makes itself the
// bottom cell of every column it covers, so none of its cells has 3D cells
// below it to take values from. Left as read they would start at zero
// velocity, k and epsilon: a flow computation then starts from worse than
// its own start values and still passes for a continued run. A block with
// any such cell refuses the restart.
void DeriveDepthAveragedBlock(const std::string& name) {
    const BlockRecord& block = BlockTable[NoBlocks];
    const int first = block.firstCell;
    const Array1<int>* const sides[4] = {&Csurfe, &Csurfn, &Csurfw, &Csurfs};
    const Array1<int>* const neighbours[4] = {nullptr, nullptr, &Ccellw, &Ccells};
    int derived = 0;
    for (int n = first; n <= block.lastCell; ++n) {
        const int bottom = ColumnBottomCell(CellColumnI(n), CellColumnJ(n));
        if (bottom < 1 || bottom >= first) continue;
        double weight = 0.0, sums[6] = {};
        ForEachCellUp(bottom, [&](int c) {
            const double w = Cvol[c] > 0.0 ? Cvol[c] : 0.0;
            weight += w;
            int k = 0;
            for (const Array1<double>* a : ResultCellArrays()) sums[k++] += w * (*a)[c];
        });
        if (!(weight > 0.0)) continue;
        int k = 0;
        for (Array1<double>* a : ResultCellArrays()) (*a)[n] = sums[k++] / weight;
        Cw[n] = 0.0;
        CinvAp[n] = 0.0;
        SetEddyViscosityRead(n, Ck[n], Cepsilon[n]);
        // A face between two cells of the block is the east or the north
        // side of one of them: each face is summed once.
        for (int side = 0; side < 4; ++side) {
            if (neighbours[side] != nullptr && (*neighbours[side])[n] != 0) continue;
            const int face = (*sides[side])[n];
            if (face < 1 || face > NoSurfaces) continue;
            double flux = 0.0;
            ForEachCellUp(bottom, [&](int c) { flux += Fflux[(*sides[side])[c]]; });
            Fflux[face] = flux;
        }
        for (const int face : {Csurfb[n], Csurft[n]}) {
            if (face >= 1 && face <= NoSurfaces) Fflux[face] = 0.0;
        }
        ++derived;
    }
    const int cells = block.lastCell - first + 1;
    if (derived < cells) {
        LogAppend("'%s' holds no depth-averaged cells, and %d of the %d cells of the grid's depth-averaged block "
                  "have no column of 3D cells to take them from\n",
                  name.c_str(), cells - derived, cells);
        SetStatusText(" Error reading result file        ");
        RefuseRestart(name, "it holds no values for the depth-averaged block of the grid");
    }
    LogAppend("'%s' holds no depth-averaged cells: %d of them are taken from their columns\n", name.c_str(), derived);
}

// The sizes of the binary form that the present grid reads: the whole grid
// as it lies in memory or, when it holds a depth-averaged block, the grid
// without it (a 3D run's file); each with or without the inverse
// coefficients.
struct BinaryShape {
    int cells;
    int surfaces;
    bool withInverse;
    size_t bytes() const { return BinaryResultBytes(cells, surfaces, withInverse); }
};

// The text form takes no value that is not a finite number; the binary one,
// read as raw bytes, is held to the same: a NaN or an infinity (eight bytes
// 0xFF are a NaN) would run on into a diverged or wrongly converged flow.
// Slot 0 of each array, the slot of no cell or surface, counts too: the
// kernels read it as the value beyond a wall.
void RefuseNonFiniteBinaryValues(const BinaryShape& shape) {
    static const char* const kCellFields[] = {"u", "v", "w", "k", "epsilon", "p"};
    struct List {
        const Array1<double>* values;
        const char* field;
        const char* entity;
        int last;
    };
    std::vector<List> lists;
    size_t k = 0;
    for (const Array1<double>* a : ResultCellArrays()) lists.push_back({a, kCellFields[k++], "cell", shape.cells});
    lists.push_back({&Fflux, "flux", "surface", shape.surfaces});
    if (shape.withInverse) lists.push_back({&CinvAp, "inverse coefficient", "cell", shape.cells});
    long long bad = 0;
    size_t offset = 0;
    std::string first;
    for (const List& list : lists) {
        for (int n = 0; n <= list.last; ++n, offset += sizeof(double)) {
            const double v = (*list.values)[n];
            if (std::isfinite(v) || bad++ > 0) continue;
            char text[160];
            std::snprintf(text, sizeof text, "the %s of %s %d is not a finite number (%s, at byte %zu)", list.field,
                          list.entity, n, std::isnan(v) ? "NaN" : v > 0.0 ? "+inf" : "-inf", offset);
            first = text;
        }
    }
    if (bad == 0) return;
    LogAppend("Error reading 'resultb' file\n");
    LogAppend("'resultb' holds %lld values that are not finite numbers\n", bad);
    SetStatusText(" Error reading result file        ");
    RefuseRestart("resultb", first.c_str());
}

ResultRead ReadBinaryResult() {
    const char* name = "resultb";
    InputFile file(name, "rb");
    if (!file) {
        SetStatusText("cannot open file 'resultb' ");
        LogAppend(" cannot open file 'resultb' for reading \n");
        RefuseRestart(name, "it cannot be opened");
    }
    // A file of another grid would shift every array into the next one: only
    // a file of exactly this grid's size is read.
    const bool appended = DepthAveragedBlockOfGrid().present();
    std::vector<BinaryShape> shapes = {{NoCells, NoSurfaces, true}, {NoCells, NoSurfaces, false}};
    if (appended) {
        shapes.push_back({FileNoCells, FileNoSurfaces, true});
        shapes.push_back({FileNoCells, FileNoSurfaces, false});
    }
    struct stat st {};
    const long long found = fstat(fileno(file.get()), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
    const auto shape = std::find_if(shapes.begin(), shapes.end(),
                                    [&](const BinaryShape& s) { return static_cast<long long>(s.bytes()) == found; });
    if (shape == shapes.end() || !ResultListsFitArrays(NoCells, NoSurfaces)) {
        LogAppend("Error reading 'resultb' file\n");
        LogAppend("The grid needs %zu bytes (%d cells, %d surfaces; %zu in the form without the inverse "
                  "coefficients), and the file holds %lld\n",
                  shapes[0].bytes(), NoCells, NoSurfaces, shapes[1].bytes(), found);
        RefuseRestart(name, "its size does not fit the grid");
    }
    const size_t cells = static_cast<size_t>(shape->cells) + 1;
    size_t read = 0;
    for (Array1<double>* a : ResultCellArrays()) read += std::fread(a->data(), sizeof(double), cells, file.get());
    read += std::fread(Fflux.data(), sizeof(double), static_cast<size_t>(shape->surfaces) + 1, file.get());
    if (shape->withInverse) read += std::fread(CinvAp.data(), sizeof(double), cells, file.get());
    if (read * sizeof(double) != shape->bytes()) {
        LogAppend("Error reading 'resultb' file\n");
        LogAppend("The grid needs %zu bytes, and %zu could be read\n", shape->bytes(), read * sizeof(double));
        RefuseRestart(name, "it is cut short");
    }
    RefuseNonFiniteBinaryValues(*shape);
    const bool derived = shape->cells != NoCells;
    if (derived) DeriveDepthAveragedBlock(name);
    if (shape->withInverse && !derived && InverseCoefficientsHeld()) CoefficientsInitialisedFlag = 1;
    return {true, shape->cells};
}

// The log lines of a U record that does not match the grid.
void ReportSizeError(const int (&file)[kUCounts], const std::array<int, kUCounts>& grid) {
    static const char* const kCounted[kUCounts - 1] = {"points", "cells", "surfaces", "blocks", "connections"};
    static const char* const kAdvice[] = {
        "If you are reading an unstruc file that is written at the same time as the result file,\n",
        "then the F 112 data set should be removed from the control file\n",
        "Otherwise, the F 112 1 data set should be in the control file\n",
        "Another cause of this error can be if you are using an F 99 data set\n",
        "with an integer above 1\n",
        "Another possible fix is to use and F 209 data set in the control file.\n",
        "This must then be present and have the same value both at reading and writing the files.\n",
        "If none of these methods work, you can write the whole grid in the unstruc file by using\n",
        "an H at the end of the F 2 data set. Then read this file before reading the result file\n",
    };
    LogAppend("Error reading result file, array size is not correct\n");
    LogAppend("Number of cells in grid is %d, and number of cells in result file is %d\n", grid[1], file[1]);
    LogAppend("First check if the result and bedres files are written at the same time\n");
    LogAppend("If you are reading the 'result' file together with the \n");
    LogAppend("'bedres' file, remember the 'bedres' file will only be \n");
    LogAppend("read if the F 37 data set is larger than zero\n");
    for (int k = 0; k < kUCounts - 1; ++k) {
        if (grid[k] != file[k]) LogAppend("No. %s in grid: %d, no. %s in result file: %d\n", kCounted[k], grid[k], kCounted[k], file[k]);
    }
    const int last = kUCounts - 1;
    if (grid[last] != file[last]) LogAppend("No. connecting surfaces in grid: %d, in result file: %d\n", grid[last], file[last]);
    LogAppend("MaxDepth = %lf\n", MaxDepth);
    for (const char* line : kAdvice) LogAppend("%s", line);
}

// A line of the file as a message can show it: its first 80 bytes, up to
// its end, with what cannot be printed as '?'.
std::string Shown(const char* text, size_t length) {
    std::string shown;
    for (size_t k = 0; k < length && k < 80 && text[k] != '\n'; ++k) {
        const unsigned char c = static_cast<unsigned char>(text[k]);
        shown += c >= 32 && c < 127 ? static_cast<char>(c) : '?';
    }
    return shown;
}

// The records of a text result file as its description reads them, every
// line to the end of the file: a record stands on a line of its own, its
// letter, the index and its numbers, each wholly a number; a damaged record
// (a broken exponent "6.3e-", a NUL inside, two records run together where a
// line end was lost) is refused at its line. What ties the records to the
// grid (the counts, each number once and in order) is checked here.
class TextResultScan {
public:
    TextResultScan(FILE* fp, std::string name)
        : fp_(fp), name_(std::move(name)), grid_(ResultGridCounts()), appended_(DepthAveragedBlockOfGrid()),
          cellSeen_(static_cast<size_t>(std::max(NoCells, 0)) + 1, 0), inverseSeen_(cellSeen_.size(), 0),
          depthSeen_(cellSeen_.size(), 0), surfaceSeen_(static_cast<size_t>(std::max(NoSurfaces, 0)) + 1, 0) {}

    // False when a U or D record did not fit the grid; the scan stopped
    // there, and refusal() says why. A damaged line ends the run.
    bool run() {
        const FileDescription description = DescribeResult(name_);
        DescribedReader reader(description, fp_);
        reader_ = &reader;
        FileRecord record;
        while (reader.next(record)) {
            line_ = record.line;
            if (!handle(record)) return false;
        }
        reader_ = nullptr;
        // The counts tie the records to the grid: a file without them
        // could be any grid's.
        if (!countsSeen_) {
            LogAppend("Error reading the '%s' file: it holds no U line (the counts of its grid)\n", name_.c_str());
            refusal_ = "it holds no U line (the counts of its grid)";
            return false;
        }
        return true;
    }

    const std::string& refusal() const { return refusal_; }
    // True when the U line holds its counts and they are not the grid's.
    bool countsDiffer() const { return countsDiffer_; }
    // Values of the grid's own cells and surfaces, and of the depth-averaged
    // block's when the file gave them to the grid.
    int cells() const { return cells_; }
    int surfaces() const { return surfaces_; }
    int inverses() const { return inverses_; }
    int blockCells() const { return blockCells_; }
    int blockSurfaces() const { return blockSurfaces_; }
    int blockInverses() const { return blockInverses_; }
    // Cells of the shallow-water block whose depth the file gave, and
    // records of it that the run had no block of letter L for.
    int blockDepths() const { return blockDepths_; }
    int depthsPassedOver() const { return depthsPassedOver_; }
    // The grid holds a depth-averaged block that the file has no records of.
    bool blockMissing() const { return appended_.present() && !takeBlock_; }
    // Records of a depth-averaged block that the grid does not hold.
    int passedOver() const { return passed_[0] + passed_[1] + passed_[2] + passed_[3]; }
    // When the file's D line gives a block that the grid does not hold: the
    // line of it, else 0; the block's cells and surfaces and the records of
    // its cells, surfaces and inverse coefficients that followed.
    long passedBlockLine() const { return takeBlock_ ? 0 : blockLine_; }
    const std::string& blockLineText() const { return blockLineText_; }
    int fileBlockCells() const { return fileBlockCells_; }
    int fileBlockSurfaces() const { return fileBlockSurfaces_; }
    int passedCells() const { return passed_[0]; }
    int passedSurfaces() const { return passed_[1]; }
    int passedInverses() const { return passed_[2]; }
    // Records out of the order of the sections (cells, surfaces, inverse
    // coefficients) or given before: none belongs there.
    int misplaced() const { return misplaced_.count; }
    long firstMisplacedLine() const { return misplaced_.line; }
    const std::string& firstMisplacedText() const { return misplaced_.text; }

private:
    // Lines of one kind of fault: how many, and the first as it can be shown.
    struct Faults {
        int count = 0;
        long line = 0;
        std::string text;
    };

    // The record's line as its words give it.
    static std::string TextOf(const FileRecord& r) {
        std::string text(1, r.key());
        for (const std::string& w : r.words) text += " " + w;
        return Shown(text.data(), text.size());
    }

    void note(Faults& faults, const FileRecord& r) {
        if (faults.count++ > 0) return;
        faults.line = line_;
        faults.text = TextOf(r);
    }

    // True to go on with the next record.
    bool handle(const FileRecord& r) {
        const char letter = r.key();
        if (letter == 'U') return counts(r);
        if (letter == kAppendedBlockLetter) return appendedBlock(r);
        // The records are numbered by the counts before them.
        if (!countsSeen_) {
            reader_->refuseAt(r.line, "the " + r.spec->name + " stands before the U line, whose counts number it");
        }
        recordSeen_ = true;
        const int n = r.integer(0);
        double v[6] = {};
        for (size_t k = 1; k < r.values.size() && k <= 6; ++k) v[k - 1] = r.values[k];
        if (!inPlace(letter, n)) {
            note(misplaced_, r);
            return true;
        }
        switch (letter) {
            case 'C': cell(r, n, v); break;
            case 'F': surface(r, n, v[0]); break;
            case kShallowWaterRecordLetter: depth(r, n, {v[0], v[1]}); break;
            default: inverse(r, n, v[0]); break;
        }
        return true;
    }

    // The writer gives the cells, then the surfaces, then the inverse
    // coefficients, then the shallow-water depths, each number once and in turn: a record of an earlier
    // section after a later one began (a stray C line after the I lines),
    // or a number given before, would overwrite a value read. A record
    // outside the grid is refused at its line.
    bool inPlace(char letter, int n) {
        const int section = letter == 'C' ? 0 : letter == 'F' ? 1 : letter == kShallowWaterRecordLetter ? 3 : 2;
        const Place place = section == 1 ? Where(n, grid_[2], fileBlockSurfaces_) : Where(n, grid_[1], fileBlockCells_);
        if (place == Place::kOutside) return true;
        if (section < section_) return false;
        section_ = section;
        if (place == Place::kPassedOver) {
            // Numbered on from the grid's own: the next of the block, or out of place.
            const int own = section == 1 ? grid_[2] : grid_[1];
            return n - own == passed_[section] + 1;
        }
        std::vector<char>& seen = section == 0   ? cellSeen_
                                  : section == 1 ? surfaceSeen_
                                  : section == 2 ? inverseSeen_
                                                 : depthSeen_;
        if (static_cast<size_t>(n) >= seen.size()) return true;  // beyond the arrays: refused as outside
        if (seen[static_cast<size_t>(n)] != 0) return false;
        seen[static_cast<size_t>(n)] = 1;
        return true;
    }

    enum class Place { kOutside, kGrid, kBlock, kPassedOver };

    // Where record `n` belongs: the grid's own `own` entities come first,
    // then the `inFile` of the file's depth-averaged block.
    Place Where(int n, int own, int inFile) const {
        if (n >= 1 && n <= own) return Place::kGrid;
        if (n > own && n - own <= inFile) return takeBlock_ ? Place::kBlock : Place::kPassedOver;
        return Place::kOutside;
    }

    // False for a record of a block the grid does not hold, which is passed
    // over; one outside the grid is refused.
    bool Take(const FileRecord& r, Place place, int n, bool cellIndex, int section, int inGrid) {
        if (place == Place::kPassedOver) {
            ++passed_[section];
            return false;
        }
        const bool fits = cellIndex ? ResultListsFitArrays(n, 0) : ResultListsFitArrays(0, n);
        if (place == Place::kOutside || !fits) {
            const char* what = cellIndex ? "cells" : "surfaces";
            std::string held = "the grid has " + std::to_string(inGrid) + " " + what;
            if (fileBlockCells_ > 0) {
                held += ", and the depth-averaged block of the D line " +
                        std::to_string(cellIndex ? fileBlockCells_ : fileBlockSurfaces_) + " more";
            }
            reader_->refuseValue(r, 0, "it lies outside the grid (" + held + ")");
        }
        return true;
    }

    void cell(const FileRecord& r, int n, const double* v) {
        const Place place = Where(n, grid_[1], fileBlockCells_);
        if (!Take(r, place, n, true, 0, grid_[1])) return;
        int k = 0;
        for (Array1<double>* a : ResultCellArrays()) (*a)[n] = v[k++];
        SetEddyViscosityRead(n, v[3], v[4]);
        ++(place == Place::kGrid ? cells_ : blockCells_);
    }

    void surface(const FileRecord& r, int n, double flux) {
        const Place place = Where(n, grid_[2], fileBlockSurfaces_);
        if (!Take(r, place, n, false, 1, grid_[2])) return;
        Fflux[n] = flux;
        ++(place == Place::kGrid ? surfaces_ : blockSurfaces_);
    }

    void inverse(const FileRecord& r, int n, double value) {
        const Place place = Where(n, grid_[1], fileBlockCells_);
        if (!Take(r, place, n, true, 2, grid_[1])) return;
        CinvAp[n] = value;
        ++(place == Place::kGrid ? inverses_ : blockInverses_);
    }

    // Only the depth-averaged block's cells have a depth record.
    void depth(const FileRecord& r, int n, const ShallowWaterCellRecord& record) {
        Place place = Where(n, grid_[1], fileBlockCells_);
        if (place == Place::kGrid) {
            reader_->refuseValue(r, 0, "it is a cell of the grid's own, and only the depth-averaged block's have a depth");
        }
        if (!Take(r, place, n, true, 3, grid_[1])) return;
        if (!TakeShallowWaterRecord(n, record)) {
            ++depthsPassedOver_;
            return;
        }
        ++blockDepths_;
    }

    // The file's depth-averaged block: taken when the grid holds the same
    // one, passed over when it holds none.
    bool appendedBlock(const FileRecord& r) {
        const std::string text = TextOf(r);
        // The records after it are numbered by its counts.
        if (recordSeen_) {
            LogAppend("Error reading result file: line %ld, '%s', gives a depth-averaged block after the records "
                      "it numbers\n",
                      line_, text.c_str());
            refusal_ = "its depth-averaged block (the D line, line " + std::to_string(line_) + ") stands after records";
            return false;
        }
        const int counts[2] = {r.integer(0), r.integer(1)};
        if (fileBlockCells_ != 0) {
            LogAppend("Error reading the '%s' file at line %ld: a second D line\n", name_.c_str(), line_);
            LogAppend("Error reading result file: line %ld gives the %c line again; the file holds one "
                      "depth-averaged block, given on line %ld\n",
                      line_, kAppendedBlockLetter, blockLine_);
            refusal_ = "its depth-averaged block (the D line, line " + std::to_string(blockLine_) +
                       ") is given again on line " + std::to_string(line_);
            return false;
        }
        if (appended_.present() && (counts[0] != appended_.cells || counts[1] != appended_.surfaces)) {
            LogAppend("Error reading the '%s' file at line %ld: the D line gives %d cells and %d surfaces\n",
                      name_.c_str(), line_, counts[0], counts[1]);
            LogAppend("Error reading result file: its depth-averaged block has %d cells and %d surfaces, the grid's "
                      "%d cells and %d surfaces\n",
                      counts[0], counts[1], appended_.cells, appended_.surfaces);
            refusal_ = "its depth-averaged block (the D line) does not fit the grid";
            return false;
        }
        fileBlockCells_ = counts[0];
        fileBlockSurfaces_ = counts[1];
        blockLine_ = line_;
        blockLineText_ = text;
        takeBlock_ = appended_.present();
        return true;
    }

    bool counts(const FileRecord& r) {
        if (countsSeen_ || recordSeen_) {
            reader_->refuseAt(r.line, countsSeen_ ? "a second U line: the file holds one, before its records"
                                                  : "the U line stands after the records it numbers");
        }
        countsSeen_ = true;
        int file[kUCounts] = {};
        for (size_t k = 0; k < kUCounts; ++k) file[k] = r.integer(k);
        // A file written under F 68 before the depth-averaged block's records
        // were kept counts the block's points too.
        const bool pointsFit = file[0] == grid_[0] || file[0] == NoPoints;
        fits_ = pointsFit && std::equal(file + 1, file + kUCounts, grid_.begin() + 1);
        if (!fits_) {
            const size_t k = pointsFit ? static_cast<size_t>(std::mismatch(file + 1, file + kUCounts, grid_.begin() + 1).first - file)
                                       : 0;
            LogAppend("Error reading the '%s' file at line %ld: the U line's %s (value %zu) is %d, and the grid's %d\n",
                      name_.c_str(), r.line, r.fields[k]->name.c_str(), k + 1, file[k], grid_[k]);
            ReportSizeError(file, grid_);
            countsDiffer_ = true;
            refusal_ = "its counts (the U line) do not fit the grid";
        }
        return fits_;
    }

    FILE* fp_;
    const std::string name_;
    const std::array<int, kUCounts> grid_;
    const AppendedBlock appended_;
    DescribedReader* reader_ = nullptr;
    long line_ = 0;
    std::vector<char> cellSeen_, inverseSeen_, depthSeen_, surfaceSeen_;
    bool fits_ = true;
    bool countsDiffer_ = false;
    bool countsSeen_ = false;
    int cells_ = 0, surfaces_ = 0, inverses_ = 0;
    Faults misplaced_;
    int section_ = -1;  // the last section a record stood in: 0 cells, 1 surfaces, 2 inverse coefficients, 3 depths
    int fileBlockCells_ = 0, fileBlockSurfaces_ = 0;
    long blockLine_ = 0;
    std::string blockLineText_;
    bool takeBlock_ = false;
    bool recordSeen_ = false;
    int blockCells_ = 0, blockSurfaces_ = 0, blockInverses_ = 0;
    int passed_[4] = {};  // records passed over: cells, surfaces, inverse coefficients, depths
    int blockDepths_ = 0, depthsPassedOver_ = 0;
    std::string refusal_;
};

// What the two head lines of a text result say: the simulated time of the
// first ("<title> 120.000000 seconds"), the step count of the second
// ("Results, iter = 200"). A run that goes on from the file goes on from
// these, so a line that does not say them (nan, a negative time, a count
// beyond an int, a line missing) is as damaged as any record of the file.
struct ResultHead {
    double time = 0.0;
    int steps = 0;
};

std::string_view WithoutLineEnd(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.remove_suffix(1);
    return text;
}

bool HeadTime(std::string_view text, double* time) {
    text = WithoutLineEnd(text);
    constexpr std::string_view kUnit = " seconds";
    if (text.size() < kUnit.size() || text.substr(text.size() - kUnit.size()) != kUnit) return false;
    text.remove_suffix(kUnit.size());
    // Blanks between the time and its unit (a no-break space reads as two)
    // are one.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    const size_t blank = text.find_last_of(" \t");
    const std::string_view word = blank == std::string_view::npos ? text : text.substr(blank + 1);
    return WholeReal(word, time) && *time >= 0.0;
}

bool HeadSteps(std::string_view text, int* steps) {
    text = WithoutLineEnd(text);
    constexpr std::string_view kLead = "Results, iter = ";
    if (text.substr(0, kLead.size()) != kLead) return false;
    return WholeInt(text.substr(kLead.size()), steps) && *steps >= 0;
}

[[noreturn]] void RefuseHeadLine(const std::string& name, int line, const std::string& text, const char* what) {
    const std::string_view kept = WithoutLineEnd(text);
    const std::string shown = Shown(kept.data(), kept.size());
    const std::string why = text.empty() ? "the file ends before line " + std::to_string(line) + ", which gives " + what
                                         : "line " + std::to_string(line) + ", '" + shown + "', does not give " + what;
    if (text.empty()) {
        LogAppend("Error reading the '%s' file: it ends before line %d, which gives %s\n", name.c_str(), line, what);
    } else {
        LogAppend("Error reading the '%s' file at line %d: '%s' does not give %s\n", name.c_str(), line, shown.c_str(),
                  what);
    }
    SetStatusText(" Error reading result file        ");
    RefuseRestart(name, why.c_str());
}

// The stream is put back to its start.
ResultHead ReadResultHead(FILE* fp, const std::string& name) {
    ResultHead head;
    // Read as the scan after it reads them: a control byte in them is
    // refused there, with its line.
    TextLines in(fp, name);
    std::string lines[2];
    for (std::string& line : lines) {
        if (!in.next(line)) break;
    }
    if (!in.fault().empty()) {
        const std::string why = "line " + std::to_string(in.line()) + ": " + in.fault();
        LogAppend("Error reading the '%s' file at line %ld: %s\n", name.c_str(), in.line(), in.fault().c_str());
        SetStatusText(" Error reading result file        ");
        RefuseRestart(name, why.c_str());
    }
    std::rewind(fp);
    if (!HeadTime(lines[0], &head.time)) {
        RefuseHeadLine(name, 1, lines[0], "the simulated time ('T seconds', T a number of 0 or more)");
    }
    if (!HeadSteps(lines[1], &head.steps)) {
        RefuseHeadLine(name, 2, lines[1], "the step count ('Results, iter = N', N a whole number from 0 to 2147483647)");
    }
    return head;
}

// The depths of the shallow-water block: all of them, from which letter L
// goes on, or none (a file written before they were kept, or by a run
// without letter L).
void TakeShallowWaterDepths(const TextResultScan& scan, const std::string& name, const ResultHead& head) {
    if (scan.depthsPassedOver() > 0) {
        LogAppend("Passed over %d water depths of the shallow-water block of '%s': the run has no F 311\n",
                  scan.depthsPassedOver(), name.c_str());
    }
    const int cells = DepthAveragedBlockOfGrid().cells;
    if (scan.blockDepths() == 0) return;
    if (scan.blockDepths() != cells) {
        LogAppend("Warning: '%s' gave %d of the %d water depths of the shallow-water block\n", name.c_str(),
                  scan.blockDepths(), cells);
        SetStatusText(" Error reading result file        ");
        RefuseRestart(name, "it does not hold the water depth of every cell of the shallow-water block");
    }
    GoOnFromShallowWaterRecords(head.steps, head.time);
}

// A block the grid does not hold is passed over only when the records after
// its D line are the block the line gives, whole: counts that do not fit
// them are a damaged line, and records it would number are not the block's.
void RefusePassedBlockThatDoesNotFit(const std::string& name, const TextResultScan& scan) {
    if (scan.passedBlockLine() == 0) return;
    const int inverses = scan.inverses() > 0 ? scan.fileBlockCells() : 0;
    if (scan.passedCells() == scan.fileBlockCells() && scan.passedSurfaces() == scan.fileBlockSurfaces() &&
        scan.passedInverses() == inverses) {
        return;
    }
    LogAppend("Error reading result file: line %ld, '%s', gives a depth-averaged block of %d cells and %d surfaces, "
              "and the records after it give %d cells, %d surfaces and %d inverse coefficients of it\n",
              scan.passedBlockLine(), scan.blockLineText().c_str(), scan.fileBlockCells(), scan.fileBlockSurfaces(),
              scan.passedCells(), scan.passedSurfaces(), scan.passedInverses());
    SetStatusText(" Error reading result file        ");
    RefuseRestart(name, ("its depth-averaged block (the D line, line " + std::to_string(scan.passedBlockLine()) +
                         ") does not fit the records after it")
                            .c_str());
}

// A `result` whose counts are not the grid's, read without a `bedres`: the
// grid a run rebuilds from `unstruc` stands on the water levels given there,
// and the surface the flow of `result` moved (F 36) is in its `bedres` only.
[[noreturn]] void RefuseCountsWithoutBed(const std::string& name) {
    const std::string bedres = RestartFileName("bedres");
    const std::string why = "its counts (the U line) do not fit the grid, and no '" + bedres +
                            "' was read: the grid stands on the levels of 'unstruc', not on the bed and water "
                            "surface of the run that wrote '" + name + "' (read its 'bedres.t' as '" + bedres + "')";
    RefuseRestart(name, why.c_str());
}

ResultRead ReadTextResult(const std::string& name, bool bedRead) {
    const char* notRegular = nullptr;
    InputFile file(OpenRegularInput(name.c_str(), "r", &notRegular));
    if (notRegular) {
        SetStatusText(" Error reading result file        ");
        FailWithLog(kResultNotRegularStatus, "Error reading the '%s' file: it %s\n", name.c_str(),
                    UnreadableInput(notRegular) ? NotReadWords(notRegular).c_str() : "is not a regular file");
    }
    if (!file) {
        SetStatusText("cannot open file %s ", name.c_str());
        LogAppend("Warning: have not been able to open the file '%s' for reading \n", name.c_str());
        RefuseRestart(name, "it cannot be opened");
    }
    SetModuleName(" Readres-reading results ");
    LogAppend(" In readres \n\n");
    const ResultHead head = ReadResultHead(file.get(), name);
    TextResultScan scan(file.get(), name);
    if (!scan.run()) {
        SetStatusText(" Error reading result file        ");
        if (scan.countsDiffer() && !bedRead) RefuseCountsWithoutBed(name);
        RefuseRestart(name, scan.refusal().c_str());
    }
    if (scan.misplaced() > 0) {
        LogAppend("Skipped %d records of '%s' where none belongs (out of the order cells, surfaces, inverse "
                  "coefficients, or given before)\n",
                  scan.misplaced(), name.c_str());
        LogAppend("The first is line %ld: '%s'\n", scan.firstMisplacedLine(), scan.firstMisplacedText().c_str());
    }
    if (scan.passedOver() > 0) {
        LogAppend("Passed over %d records of the depth-averaged block of '%s': the grid holds none\n",
                  scan.passedOver(), name.c_str());
    }
    // The grid's own cells and surfaces, and the depth-averaged block's
    // when the file holds them.
    const AppendedBlock appended = DepthAveragedBlockOfGrid();
    const bool takesBlock = appended.present() && !scan.blockMissing();
    const int wantedCells = FileNoCells + (takesBlock ? appended.cells : 0);
    const int wantedSurfaces = FileNoSurfaces + (takesBlock ? appended.surfaces : 0);
    const int cells = scan.cells() + scan.blockCells(), surfaces = scan.surfaces() + scan.blockSurfaces();
    const bool whole = scan.cells() == FileNoCells && scan.surfaces() == FileNoSurfaces && cells == wantedCells &&
                       surfaces == wantedSurfaces;
    if (!whole) {
        LogAppend("Warning: '%s' gave %d of the %d cell values and %d of the %d surface fluxes of the grid\n",
                  name.c_str(), cells, wantedCells, surfaces, wantedSurfaces);
    }
    if (!whole) {
        SetStatusText(" Error reading result file        ");
        RefuseRestart(name, "it does not hold every cell and surface of the grid as numbers");
    }
    if (scan.misplaced() > 0) {
        SetStatusText(" Error reading result file        ");
        RefuseRestart(name, ("line " + std::to_string(scan.firstMisplacedLine()) + ", '" +
                             scan.firstMisplacedText() + "', is a record where none belongs")
                                .c_str());
    }
    RefusePassedBlockThatDoesNotFit(name, scan);
    // A file of an earlier version holds no inverse coefficients; one that
    // holds some holds them all.
    const int inverses = scan.inverses() + scan.blockInverses();
    if (inverses > 0 && (scan.inverses() != FileNoCells || inverses != wantedCells)) {
        LogAppend("Warning: '%s' gave %d of the %d inverse coefficients of the grid\n", name.c_str(), inverses,
                  wantedCells);
        SetStatusText(" Error reading result file        ");
        RefuseRestart(name, "it does not hold the inverse coefficient of every cell");
    }
    if (scan.blockMissing()) {
        DeriveDepthAveragedBlock(name);
    } else if (inverses > 0 && InverseCoefficientsHeld()) {
        CoefficientsInitialisedFlag = 1;
    }
    TakeShallowWaterDepths(scan, name, head);
    ResultFluxesReadFlag = 1;
    // An unsteady run started from this state goes on at its time, so that
    // a `timei` series is not read from its start again; a run that makes
    // no step writes the state back at the time and step count it stands at.
    RestartTime = head.time;
    stime = head.time;
    Iter = head.steps;
    return {true, scan.cells() + scan.blockCells()};
}

// The bed of a sediment stage is in its `bedres` only: a restart without it
// that goes on from such a stage (its `result` stands at a time, or letter O
// reads its `con2res`) would start letter S from the grid's bed and lose the
// stage's bed change. A first sediment stage after a flow run starts from
// the grid's bed by right, and is told so.
void RequireBedOfSedimentStage(bool bedRead, const std::string& resultName) {
    if (bedRead || std::memchr(RunChoice, 'S', kRunPositions) == nullptr) return;
    const std::string bedres = RestartFileName("bedres");
    const std::string con2res = PartitionName("con2res");
    const bool readsCon2res = FlagTSC >= 1 && std::memchr(RunChoice, 'O', kRunPositions) != nullptr &&
                              access(con2res.c_str(), F_OK) == 0;
    if (RestartTime > 0.0 || readsCon2res) {
        char stage[200];
        if (RestartTime > 0.0) {
            std::snprintf(stage, sizeof stage, "its '%s' stands at %g s", resultName.c_str(), RestartTime);
        } else {
            std::snprintf(stage, sizeof stage, "letter O reads its '%s'", con2res.c_str());
        }
        SetStatusText(" Error reading bedres file ");
        FailWithLog(kRestartRefusedStatus,
                    "Error: no restart from '%s': there is no such file, and this run goes on from a sediment stage "
                    "(%s): letter S would start from the bed of the grid and lose the bed change of that stage\n",
                    bedres.c_str(), stage);
    }
    LogAppend("Warning: no '%s' file was read (letter R): letter S starts from the bed of the grid, as a first "
              "sediment stage after a flow run does\n",
              bedres.c_str());
}

}  // namespace

bool readres() {
    const bool bedRead = ReadBedStateFile();
    const bool binary = OutputSelector == kBinaryResultSelector;
    const std::string name = binary ? "resultb" : RestartFileName("result");
    // The binary form carries no time: a run restarted from it starts at 0.
    if (binary) RestartTime = 0.0;
    const ResultRead r = binary ? ReadBinaryResult() : ReadTextResult(name, bedRead);
    if (!r.complete) return bedRead;
    RequireBedOfSedimentStage(bedRead, name);
    CopyFieldsToOld();
    LogAppend("Have read %d cell values from %s file\n", r.cells, name.c_str());
    if (ShallowWaterRecordsMissing()) {
        LogAppend("'%s' holds no water depths of the shallow-water block: letter L starts it from its start state\n",
                  name.c_str());
    }
    FlowInitialisedFlag = 1;
    SetStatusText(" Have finished reading 'result'");
    NoteTaskEnd(TaskEnd::kTask);
    return bedRead;
}
