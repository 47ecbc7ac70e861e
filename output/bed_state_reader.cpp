// Reading the bed state file back for a restart.
//
// Each line is taken whole and checked before any of its values is stored: a
// line that is short, holds something that is not a number or is out of step
// with the grid (node i j, column number, bottom cell) ends the run with the
// line number and what was expected there. Read value by value, a missing
// number would instead shift every later value onto the wrong node.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/described_file.h"
#include "base/fatal.h"
#include "base/log.h"
#include "base/text_format.h"
#include "base/text_input.h"
#include "grid/companion_files.h"
#include "grid/grid_services.h"
#include "input/file_descriptions.h"
#include "output/bed_state_layout.h"
#include "output/restart_files.h"
#include "state/globals.h"

namespace {

constexpr char kTitleStart[] = "Results from RIVAX 2.0, iter = ";
constexpr size_t kTitleWords = 7;
constexpr size_t kColumnHead = 5;
// The values are written with six decimals: what rounding leaves below 0 or
// above 1 is still taken.
constexpr double kRounding = 1e-6;
// Levels and depths are written with 14 and 17 decimals: what printing
// leaves between two of them is no difference.
constexpr double kLevelRounding = 1e-6;
// A bed stands within the grid's levels, raised at most by this many of its
// depths (the bound the results are held to).
constexpr double kRiseDepths = 100.0;

// Reads the file through its description (every byte, each value wholly a
// number within its range, each line a record of the kind due there) and
// checks what ties the lines to the grid: the counts, the node and column
// of each line, the bottom cells, the layers.
class BedStateReader {
public:
    BedStateReader(FILE* fp, std::string name) : fp_(fp), name_(std::move(name)), description_(DescribeBedres(name_)) {}

    void read() {
        title();
        DescribedReader reader(description_, fp_);
        reader_ = &reader;
        sizeLine();
        nodes();
        // A grid read with its own cells (unstruc versions 0 to 3), which the
        // generation need not reproduce layer for layer, stays when the bed
        // state holds it node for node with as many cells: the file's cell
        // numbers then fit. Any other grid is generated anew.
        const bool keepReadGrid = ReadUnstrucVersion != 4 && sameGrid_ && fileCells_ == NoCells;
        if (!keepReadGrid) {
            Unstructure();
            checkGridBuiltAnew(lines_);
        }
        metric();
        UpdateWaterColumnsAfterRegrid();
        columns();
        // Nothing may follow the last column: the reader refuses a line
        // of values or a record there.
        if (reader.next(rec_)) damaged("expected the end of the file after the last water column");
        reader_ = nullptr;
    }

private:
    // Logs the line and what was expected on it, and ends the run.
    [[noreturn]] void damaged(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
        std::string what;
        va_list ap;
        va_start(ap, fmt);
        AppendFormatV(what, fmt, ap);
        va_end(ap);
        std::string text(rec_.key() != 0 ? 1 : 0, rec_.key());
        for (const std::string& w : rec_.words) text += (text.empty() ? "" : " ") + w;
        LogAppend("Error in reading bedres file '%s' at line %ld: %s\n", name_.c_str(), rec_.line, what.c_str());
        FailWithLog(kBedStateFailureStatus, "The line reads: '%.120s'\n", text.c_str());
    }

    // The next record, which must exist and be a `kind` (any, when null).
    void expect(const RecordSpec* kind, const char* what) {
        const long after = rec_.lastLine > 0 ? rec_.lastLine : 1;
        if (!reader_->next(rec_)) {
            LogAppend("Error in reading bedres file '%s': it ends after line %ld, before %s\n", name_.c_str(), after,
                      what);
            EndRun(kBedStateFailureStatus);
        }
        if (kind != nullptr && rec_.spec != kind) damaged("expected %s", what);
    }

    int count() const { return static_cast<int>(rec_.values.size()); }
    double value(size_t k) const { return rec_.values[k]; }

    // The title line, read as a line of text: the iteration number is not
    // used, but it must be there. The stream is put back to its start.
    void title() {
        TextLines lines(fp_, name_, 0);
        std::string t;
        const bool read = lines.next(t);
        if (!lines.fault().empty()) {
            FailWithLog(kBedStateFailureStatus, "Error in reading bedres file '%s' at line 1: %s\n", name_.c_str(),
                        lines.fault().c_str());
        }
        if (!read) {
            LogAppend("Error in reading bedres file '%s': it ends after line 0, before the title line\n", name_.c_str());
            EndRun(kBedStateFailureStatus);
        }
        // An editor's byte-order mark may open the file.
        if (t.compare(0, 3, "\xEF\xBB\xBF") == 0) t.erase(0, 3);
        std::vector<std::string_view> words;
        SplitWords(t, words);
        int iter = 0;
        const bool ok = t.compare(0, sizeof kTitleStart - 1, kTitleStart) == 0 && words.size() == kTitleWords &&
                        WholeInt(words.back(), &iter);
        if (!ok) {
            LogAppend("Error in reading bedres file '%s' at line 1: expected the title line \"%s<iteration>\"\n",
                      name_.c_str(), kTitleStart);
            FailWithLog(kBedStateFailureStatus, "The line reads: '%.120s'\n", t.c_str());
        }
        std::rewind(fp_);
    }

    void sizeLine() {
        expect(nullptr, "the size line");
        if (rec_.key() != 'K' && rec_.key() != 'H') {
            damaged("expected the size line: a letter, the grid lines in i, j and k, the sediment sizes, "
                    "the water columns, the largest depth and the cells");
        }
        int counts[5] = {};
        for (size_t k = 0; k < 5; ++k) counts[k] = rec_.integer(k);
        oneLayerForm_ = rec_.key() == 'H';
        sizeLine_ = rec_.line;
        fileColumns_ = counts[4];
        fileCells_ = rec_.integer(6);
        MaxDepth = value(5);
        fileLargestDepth_ = MaxDepth;
        const struct {
            int file, grid;
            const char* what;
        } checks[] = {
            {counts[0], NoGridLinesX, "grid lines in i direction"},
            {counts[1], NoGridLinesY, "grid lines in j direction"},
            {counts[2], NoGridLinesZ, "grid lines in k direction"},
            {counts[3], NoSizes, "sediment sizes"},
        };
        bool differs = false;
        for (const auto& c : checks) differs = differs || c.file != c.grid;
        if (!differs) return;
        LogAppend("Error in reading bedres file '%s' at line %ld: its counts are not the run's\n", name_.c_str(),
                  rec_.line);
        LogAppend("Error in reading bedres file: array size is not correct\n");
        for (const auto& c : checks) {
            if (c.file != c.grid) LogAppend("Number of bedres %s is %d, and in control file %d.\n", c.what, c.file, c.grid);
        }
        EndRun(kBedStateFailureStatus);
    }

    void nodes() {
        struct HeldLevel {
            int i, j;
            double level;  // the node's water level before its line was read
        };
        std::vector<HeldLevel> levelsAtBed;
        const GridExtent asRead = ExtentOfGridAsRead();
        std::vector<NodeLine>& lines = lines_;
        lines.clear();
        ForEachBedStateNode([this, &levelsAtBed, &lines](int i, int j) {
            char what[80];
            std::snprintf(what, sizeof what, "the node line of i = %d, j = %d", i, j);
            expect(&BedresRecord(description_, BedresLine::Node), what);
            const int fi = rec_.integer(0), fj = rec_.integer(1);
            double v[5] = {};
            for (size_t k = 0; k < 5; ++k) v[k] = value(k + 2);
            if (fi != i || fj != j) damaged("expected %s, followed by five numbers", what);
            // The bottom cell is stored as a number and used as a cell index.
            if (v[0] < 0.0 || v[0] > MaxCeller || v[0] != std::floor(v[0])) {
                damaged("the bottom cell %g of node (%d,%d) is not a cell number", v[0], i, j);
            }
            for (size_t k = 1; k < 5; ++k) {
                if (!LevelInRange(v[k])) {
                    damaged("the level %g m of node (%d,%d) lies beyond %g m", v[k], i, j, kLevelLimit);
                }
            }
            lines.push_back({i, j, rec_.line, v[0], v[1], v[2]});
            if (v[2] - v[1] > deepest_.water - deepest_.bed) deepest_ = lines.back();
            // A water level at the bed may stand for a dry node, which is
            // known only once every column's bottom cell is read.
            const bool levelAtBed = v[2] == v[1];
            sameGrid_ = sameGrid_ && Gridz[i][j][0] == v[0] && SameLevel(Gridz[i][j][1], v[1]) &&
                        (levelAtBed || SameLevel(Gridz[i][j][NoGridLinesZ], v[2]));
            if (levelAtBed) levelsAtBed.push_back({i, j, Gridz[i][j][NoGridLinesZ]});
            Gridz[i][j][0] = v[0];
            Gridz[i][j][1] = v[1];
            Gridz[i][j][NoGridLinesZ] = v[2];
            GridLevels[3][i][j] = v[3];
            GridLevels[1][i][j] = v[4];
        });
        checkLevelsAgree(lines, asRead);
        // A dry node's line shows its bed as its water level: the file holds
        // no level for it, and it keeps the one it had. Last line first: a
        // node on the edge of two blocks has a line in each, and the level it
        // had is the one held at its first.
        for (auto n = levelsAtBed.rbegin(); n != levelsAtBed.rend(); ++n) {
            if (!BedStateNodeWet(n->i, n->j)) {
                Gridz[n->i][n->j][NoGridLinesZ] = n->level;
                continue;
            }
            sameGrid_ = sameGrid_ && SameLevel(n->level, Gridz[n->i][n->j][NoGridLinesZ]);
        }
        // The restart's fixed bed holds, whatever bed comes later, but for
        // the nodes a `koomin` or `koomink` of the project gives: that file
        // is the fixed bed asked for now (a flow run's `bedres` holds only
        // the default fixed bed 10 m below its bed). Its levels are compared
        // with the bed read here.
        DefaultFixedBedFlag = 0;
        if (const int given = FixedBedFileNodes(); given > 0) {
            LogAppend("Fixed bed: the %d nodes that '%s' gives take its levels, and the others keep the fixed bed of "
                      "'bedres' (its column 6)\n",
                      given, FixedBedFileName());
            FixedBedSettleFlag = 1;
        }
        // A fixed bed asked for in `control` would otherwise be dropped without a word.
        if (KoominMode == 41 || KoominMode == 42) {
            LogAppend("Warning: F %d in control sets no fixed bed here: letter R takes the fixed bed from 'bedres' "
                      "(its column 6)\n",
                      KoominMode);
        }
    }

    // A node line's place and levels, for the checks across lines.
    struct NodeLine {
        int i, j;
        long line;
        double bottom, bed, water;
    };

    // The levels of the grid letter U (or V, Y) left before the file is read.
    struct GridExtent {
        double high = -INFINITY;  // the highest bed or water level of a node
        double depth = 0.0;       // the largest depth of a wet node
    };

    static GridExtent ExtentOfGridAsRead() {
        GridExtent e;
        ForEachBedStateNode([&e](int i, int j) {
            const double bed = Gridz[i][j][1], water = Gridz[i][j][NoGridLinesZ];
            e.high = std::max({e.high, bed, water});
            if (BedStateNodeWet(i, j)) e.depth = std::max(e.depth, water - bed);
        });
        return e;
    }

    // The grid built anew on the file's levels is the one its column lines
    // and the `result` beside it hold only when its columns have the bottom
    // cells the node lines give. The generator that wrote the file grew its
    // largest depth to every node's (F 209 fixes it): a node deeper than the
    // size line's makes the layers of every column thinner, and is the line
    // to mend when the cells moved.
    void checkGridBuiltAnew(const std::vector<NodeLine>& lines) const {
        const double depth = deepest_.water - deepest_.bed;
        if (deepest_.line <= 0 || !(depth > fileLargestDepth_ + kLevelRounding)) return;
        for (const NodeLine& n : lines) {
            if (Gridz[n.i][n.j][0] == n.bottom) continue;
            refuseLine(deepest_.line,
                       "the water of node (%d,%d) stands %g m above its bed, deeper than the largest depth of the size "
                       "line (line %ld), %g m, which the grid of the file was built with: the grid built anew on its "
                       "levels gives the column of node (%d,%d) the bottom cell %g, where line %ld gives %g",
                       deepest_.i, deepest_.j, depth, sizeLine_, fileLargestDepth_, n.i, n.j, Gridz[n.i][n.j][0],
                       n.line, n.bottom);
        }
    }

    // Levels of a node that no grid the engine writes can hold, now that
    // every node line and so every column's bottom cell is read: a node that
    // water touches whose water lies at or below its bed while the water of
    // every node beside it that water touches stands above that bed (at a
    // bank or a rock the water around stands below the bed), and a bed
    // higher than the grid as read by more than a hundred of its depths,
    // which no bed change can raise.
    void checkLevelsAgree(const std::vector<NodeLine>& lines, const GridExtent& asRead) const {
        std::map<std::pair<int, int>, const NodeLine*> at;
        for (const NodeLine& n : lines) at.emplace(std::make_pair(n.i, n.j), &n);
        const double depth = std::max(asRead.depth, fileLargestDepth_);
        for (const NodeLine& n : lines) {
            if (depth > 0.0 && n.bed > asRead.high + kRiseDepths * depth) {
                refuseLine(n.line,
                           "the bed of node (%d,%d) lies at %g m, higher than the grid's levels (up to %g m) by more "
                           "than %g times its depth (%g m): no bed change raises a bed so far",
                           n.i, n.j, n.bed, asRead.high, kRiseDepths, depth);
            }
            if (n.water > n.bed + kLevelRounding || !BedStateNodeWet(n.i, n.j)) continue;
            const NodeLine* above = nullptr;
            bool around = true;
            for (const auto& [di, dj] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
                const auto m = at.find({n.i + di, n.j + dj});
                if (m == at.end() || !BedStateNodeWet(m->second->i, m->second->j)) continue;
                if (!(m->second->water > n.bed + kLevelRounding)) around = false;
                if (above == nullptr) above = m->second;
            }
            if (above == nullptr || !around) continue;
            refuseLine(n.line,
                       "the water of node (%d,%d) lies at %g m, %s its bed (%g m), where the water of the nodes "
                       "beside it stands above that bed (%g m at node (%d,%d), line %ld): a node under water holds "
                       "water",
                       n.i, n.j, n.water, n.water < n.bed ? "below" : "at", n.bed, above->water, above->i, above->j,
                       above->line);
        }
    }

    [[noreturn]] void refuseLine(long line, const char* fmt, ...) const __attribute__((format(printf, 3, 4))) {
        std::string what;
        va_list ap;
        va_start(ap, fmt);
        AppendFormatV(what, fmt, ap);
        va_end(ap);
        FailWithLog(kBedStateFailureStatus, "Error in reading bedres file '%s' at line %ld: %s\n", name_.c_str(), line,
                    what.c_str());
    }

    void columns() {
        if (fileColumns_ != NoBedCells) {
            LogAppend("Error in reading bedres file '%s' at line %ld: the size line gives %d water columns\n",
                      name_.c_str(), sizeLine_, fileColumns_);
            LogAppend("Error in reading bedres file: array size is not correct\n");
            FailWithLog(kBedStateFailureStatus, "Number of bedres water columns is %d, and in the grid %d.\n",
                        fileColumns_, NoBedCells);
        }
        std::vector<int> own;
        ForEachBedStateLayer(oneLayerForm_, [&own](int layer) { own.push_back(layer); });
        for (int b = 1; b <= NoBedCells; ++b) {
            char what[80];
            std::snprintf(what, sizeof what, "the line of water column %d", b);
            expect(&BedresRecord(description_, BedresLine::Column), what);
            layers_ = LayersOfLine(own);
            if (layers_.empty()) damaged("expected %s with %zu numbers, found %d words", what, Values(own.size()), count());
            if (!formReported_) reportLayersLeft(own);
            const int fb = rec_.integer(0), bottom = rec_.integer(1);
            if (fb != b) damaged("expected %s, found the number %d", what, fb);
            if (bottom < 0 || bottom > NoCells) {
                damaged("the bottom cell %d of water column %d lies outside 0 to %d", bottom, b, NoCells);
            }
            checkColumnValues(b);
            store(b, bottom);
        }
    }

    // Levels as the file prints them (14 decimals) against those in memory.
    static bool SameLevel(double memory, double file) { return std::fabs(memory - file) <= 1e-9; }

    static size_t Values(size_t layers) { return kColumnHead + layers * (static_cast<size_t>(NoSizes) + 1); }

    // The layers the present line holds, in file order, by its length: the
    // form this run writes, or that of a run with the other F 37 setting
    // (layers 1 and 0, layer 1 alone in the H form, or every layer of a
    // multi-layer bed), so that whatever bed state the engine writes is read
    // back whatever the reading run's F 37. Empty when none fits.
    std::vector<int> LayersOfLine(const std::vector<int>& own) const {
        const size_t n = rec_.values.size();
        if (n == Values(own.size())) return own;
        std::vector<int> plain{1};
        if (!oneLayerForm_) plain.push_back(0);
        if (n == Values(plain.size())) return plain;
        const int held = BSedDistrib.exists() ? static_cast<int>(BSedDistrib.extent1()) : 0;
        if (BNoLayers.exists() && NoBedLayers > 2 && NoBedLayers <= held && n == Values(static_cast<size_t>(NoBedLayers))) {
            std::vector<int> all;
            for (int layer = NoBedLayers - 1; layer >= 0; --layer) all.push_back(layer);
            return all;
        }
        return {};
    }

    // A file of another form than the run's own that leaves some of the
    // run's layers alone (two layers of a flow run read into a multi-layer
    // bed) is taken, as a sediment run that starts from a flow run needs;
    // the log says which layers keep their start values. Once per file.
    void reportLayersLeft(const std::vector<int>& own) {
        formReported_ = true;
        if (!BedStateMultiLayer()) return;
        std::string left;
        for (const int layer : own) {
            if (std::find(layers_.begin(), layers_.end(), layer) != layers_.end()) continue;
            left += (left.empty() ? "" : ", ") + std::to_string(layer);
        }
        if (left.empty()) return;
        std::string read;
        for (const int layer : layers_) read += (read.empty() ? "" : ", ") + std::to_string(layer);
        const char* form = layers_.size() == 1 ? "the one-layer form (letter H)" : "the two-layer form";
        LogAppend("Warning: '%s' holds %s of the bed state (layers %s per water column), and this run has %d bed "
                  "layers (%s, F 134 %d): layers %s keep their start values\n",
                  name_.c_str(), form, read.c_str(), NoBedLayers, FlagTSC == 3 ? "F 37 3" : "F 137", NoBedLayers,
                  left.c_str());
    }

    // Roughness and layer thickness are not negative, and the fractions of
    // each layer lie within 0 to 1: anything else would turn into negative
    // or growing masses of sediment at the first bed change.
    void checkColumnValues(int b) {
        for (size_t k = 2; k < 4; ++k) {
            if (value(k) < 0.0) damaged("the roughness %g of water column %d is negative", value(k), b);
        }
        size_t k = kColumnHead;
        for (const int layer : layers_) {
            const double thickness = value(k++);
            if (thickness < -kRounding) {
                damaged("the thickness %g of layer %d of water column %d is negative", thickness, layer, b);
            }
            for (int s = 1; s <= NoSizes; ++s) {
                const double x = value(k++);
                if (x < -kRounding || x > 1.0 + kRounding) {
                    damaged("the fraction %g of size %d in layer %d of water column %d lies outside 0 to 1", x, s,
                            layer, b);
                }
            }
        }
    }

    // Stores a column line that has been checked whole.
    void store(int b, int bottom) {
        size_t k = 2;
        auto nextValue = [this, &k] { return value(k++); };
        Bcellt[b] = bottom;
        Broughness[b] = nextValue();
        const double cellRoughness = nextValue();
        // Slot 0 stands for no cell and stays 0.
        if (bottom > 0) Croughness[bottom] = cellRoughness;
        BbedformHeight[b] = nextValue();
        for (const int layer : layers_) {
            for (int s = 0; s <= NoSizes; ++s) BSedDistrib[layer][s][b] = nextValue();
            // A flow run writes its layers without sediment: only layers
            // that hold some are a bed a sediment run could lose.
            if (BSedDistrib[layer][0][b] > 0.0) BedresLayersReadFlag = 1;
        }
    }

    FILE* fp_;
    std::string name_;
    FileDescription description_;
    DescribedReader* reader_ = nullptr;
    FileRecord rec_;
    bool oneLayerForm_ = false;
    int fileColumns_ = 0;
    int fileCells_ = 0;
    long sizeLine_ = 0;
    double fileLargestDepth_ = 0.0;
    std::vector<NodeLine> lines_;             // the node lines read
    NodeLine deepest_{0, 0, 0, 0.0, 0.0, 0.0};  // the one of the deepest water
    bool sameGrid_ = true;
    bool formReported_ = false;
    std::vector<int> layers_;
};

}  // namespace

std::string RestartFileName(const std::string& base) {
    return MpiPart >= 1 ? base + ".mpi" + std::to_string(MpiPart) : base;
}

bool ReadBedStateFile() {
    const std::string name = RestartFileName("bedres");
    const char* notRegular = nullptr;
    InputFile file(OpenRegularInput(name.c_str(), "r", &notRegular));
    if (notRegular) {
        FailWithLog(kBedStateFailureStatus, "Error in reading bedres file '%s': it %s\n", name.c_str(),
                    UnreadableInput(notRegular) ? NotReadWords(notRegular).c_str() : "is not a regular file");
    }
    if (!file) {
        LogAppend("Have not used 'bedres' file\n");
        return false;
    }
    BedresLayersReadFlag = 0;
    BedStateReader(file.get(), name).read();
    return true;
}
