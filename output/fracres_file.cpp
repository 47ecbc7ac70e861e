// The bed fraction file `fracres`: per grid position of every block, the
// thickness and grain fractions of the bed layers of its water column, from
// the top layer down. Written by the results dispatcher, read back by
// letter O.
#include "output/fracres_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/fatal.h"
#include "base/described_file.h"
#include "base/log.h"
#include "base/output_file.h"
#include "base/status.h"
#include "base/text_input.h"
#include "grid/grid_services.h"
#include "input/file_descriptions.h"
#include "output/output_names.h"
#include "output/output_services.h"
#include "state/globals.h"

namespace {

// The multi-layer form lists the whole stack, the two-layer form the active
// layer 1 over the inactive layer 0.
bool MultiLayerForm() { return FlagTSC >= 3 && NoBedLayers != 2; }

// The layers of a line, top first.
std::vector<int> LineLayers() {
    std::vector<int> layers;
    if (MultiLayerForm()) {
        for (int layer = NoBedLayers - 1; layer >= 0; --layer) layers.push_back(layer);
    } else {
        layers = {1, 0};
    }
    return layers;
}

bool HoldsLayers(const std::vector<int>& layers) {
    if (!BSedDistrib.exists() || static_cast<int>(BSedDistrib.extent2()) <= NoSizes) return false;
    return std::all_of(layers.begin(), layers.end(),
                       [](int layer) { return layer >= 0 && layer < static_cast<int>(BSedDistrib.extent1()); });
}

int ColumnAt(int i, int j) {
    if (!pointbed.exists() || i < 0 || j < 0 || static_cast<size_t>(i) >= pointbed.extent1() ||
        static_cast<size_t>(j) >= pointbed.extent2()) {
        return 0;
    }
    const int b = pointbed[i][j];
    return b > 0 && BSedDistrib.exists() && static_cast<size_t>(b) < BSedDistrib.extent3() ? b : 0;
}

std::string FracresName() {
    if (!NumberedOutputOn()) return PartitionName("fracres") + ".new";
    const std::string prefix = MpiPart != 0 ? PartitionName("fracres") + "." : std::string("fracres_");
    return NextNumberedName(prefix, 5, ".new");
}

// Through the description letter O reads it with.
bool WriteLines(FILE* fp) {
    const std::vector<int> layers = LineLayers();
    if (!HoldsLayers(layers)) return true;
    const FileDescription d = DescribeFracres();
    std::vector<double> values;
    for (int k = 1; k <= std::min(NoBlocks, kMaxBlocks); ++k) {
        const BlockRecord& r = BlockTable[k];
        for (int i = r.iFirst; i <= r.iLast; ++i) {
            for (int j = r.jFirst; j <= r.jLast; ++j) {
                // A position without a water column has no bed: a line of
                // zeros would stop the run that reads it back.
                const int b = ColumnAt(i, j);
                if (b == 0) continue;
                values = {static_cast<double>(i), static_cast<double>(j)};
                for (int layer : layers) {
                    for (int s = 0; s <= NoSizes; ++s) values.push_back(BSedDistrib[layer][s][b]);
                }
                if (!WriteDescribedRecord(fp, d.records.at(0), values)) return false;
            }
        }
    }
    return true;
}

// Stores the layers of one line (its words after i and j, each wholly a
// number) into column b (nothing is stored for b = 0).
void ReadLineLayers(const TextLines& in, const std::vector<std::string_view>& words,
                    const std::vector<int>& layers, int i, int j, int b) {
    const bool store = b > 0 && HoldsLayers(layers);
    size_t w = 2;
    for (int layer : layers) {
        double values[kMaxSizes + 1] = {};
        for (int s = 0; s <= NoSizes; ++s, ++w) {
            if (!WholeReal(words[w], &values[s])) {
                const std::string field = s == 0 ? std::string("the total") : "the fraction of size " + std::to_string(s);
                in.refuse((DamagedNumber(words[w]) ? NotWholeNumber(words[w]) : std::string("a value is not a number")) +
                              " (" + field + " of layer " + std::to_string(layer) + ")",
                          -3);
            }
            if (store) BSedDistrib[layer][s][b] = values[s];
        }
        double sum = 0.0;
        for (int s = 1; s <= NoSizes; ++s) sum += values[s];
        // An emptied layer (thickness and fractions 0) is a bed the engine
        // writes itself, after F 30 2 for one.
        const bool empty = values[0] == 0.0 && sum == 0.0 &&
                           std::all_of(values + 1, values + NoSizes + 1, [](double f) { return f == 0.0; });
        if (empty && NoSizes > 0) continue;
        if (sum > 1.001 || sum < 0.999) {
            LogAppend("Error reading the '%s' file at line %ld:\n", in.name().c_str(), in.line());
            if (MultiLayerForm()) {
                FailWithLog(-3, "Error in fracres, i=%d,j=%d, layer %d, sum of fractions = %lf\n", i, j, layer, sum);
            }
            FailWithLog(-3, "Error in fracres, i=%d,j=%d, sum of fractions = %lf\n", i, j, sum);
        }
    }
}

}  // namespace

void WriteFracresFile(int) {
    const std::string name = FracresName();
    if (!WriteOutputFile(name, WriteLines)) FailOutputFile(name, name);
}

int ReadFracresFile() {
    const std::string name = PartitionName("fracres");
    InputFile in(name.c_str());
    if (!in) {
        SetStatusText("cannot open file %s ", name.c_str());
        return kFracresMissing;
    }
    // Before a grid there is no column to take the layers: the bed must not
    // pass for read, or the sediment run would start from empty layers.
    if (NoCells == 0) {
        LogAppend("Have not used '%s': no grid was read or generated before letter O\n", name.c_str());
        SetStatusText("have not used file '%s' ", name.c_str());
        return kFracresMissing;
    }
    if (NoBedCells == 0) UpdateWaterColumnsAfterRegrid();
    if (NoSizes > kMaxSizes) FailWithLog(-3, "Error in fracres: %d sediment sizes are more than %d\n", NoSizes, kMaxSizes);
    const std::vector<int> layers = LineLayers();
    // One line a column, `i j` and its layers; blank lines are passed over.
    // A line of other words would end a read of numbers there, the columns
    // after it left at their start beds: the file is refused at it.
    TextLines lines(in.get(), name, -3);
    std::string text;
    std::vector<std::string_view> words;
    const FileDescription d = DescribeFracres(name);
    const FieldSpec& iField = d.records.at(0).fields.at(0);
    const FieldSpec& jField = d.records.at(0).fields.at(1);
    const size_t due = 2 + static_cast<size_t>(FracresLayers()) * static_cast<size_t>(NoSizes + 1);
    long columns = 0;
    for (long long line = 0; line < d.mostRecords && lines.next(text);) {
        // An editor's byte-order mark may open the file.
        if (lines.line() == 1 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
        if (SplitWords(text, words, 0)) continue;
        ++line;
        const bool fits = SplitWords(text, words, due);
        int i = 0;
        int j = 0;
        if (words.size() < 2 || !WholeInt(words[0], &i) || !WholeInt(words[1], &j)) {
            lines.refuse("the line does not start with the column's i and j", -3);
        }
        if (!iField.inRange(i) || !jField.inRange(j)) {
            LogAppend("Error reading the '%s' file at line %ld:\n", name.c_str(), lines.line());
            LogAppend("Error in fracres, i=%d,j=%d: the position lies outside the grid\n", i, j);
            return kFracresOutsideGrid;
        }
        if (!fits || words.size() != due) {
            char what[160];
            std::snprintf(what, sizeof what, "the line of column (%d,%d) holds %s values than its %zu layers of %d",
                          i, j, words.size() < due ? "fewer" : "more", layers.size(), NoSizes + 1);
            lines.refuse(what, -3);
        }
        ReadLineLayers(lines, words, layers, i, j, ColumnAt(i, j));
        ++columns;
    }
    // A file without a line would pass for the bed read while every column
    // keeps the bed the run set up.
    if (columns == 0 && NoBedCells > 0 && HoldsLayers(layers)) {
        SetStatusText("Error reading '%s' file ", name.c_str());
        FailWithLog(-3, "Error reading the '%s' file: it holds no line of a column, so the %d water columns would keep "
                        "the bed the run set up\n",
                    name.c_str(), NoBedCells);
    }
    FracresReadFlag = 1;
    return 0;
}
