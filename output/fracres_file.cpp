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
bool MultiLayerForm() { return FracresLayers() > 2; }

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

// The line that gave each water column its layers, for the start of the
// sediment run, which holds the layers against the grid's bed.
std::vector<long>& ColumnLines() {
    static std::vector<long> lines;
    return lines;
}

// Stores the layers of column line `r` of file `name` into column b (nothing is stored for
// b = 0): its values after i and j.
void StoreLineLayers(const std::string& name, const FileRecord& r, const std::vector<int>& layers, int b) {
    const int i = r.integer(0);
    const int j = r.integer(1);
    const bool store = b > 0 && HoldsLayers(layers);
    if (b > 0 && static_cast<size_t>(b) < ColumnLines().size()) ColumnLines()[static_cast<size_t>(b)] = r.line;
    size_t w = 2;
    for (int layer : layers) {
        const double* values = &r.values[w];
        w += static_cast<size_t>(NoSizes) + 1;
        if (store) {
            for (int s = 0; s <= NoSizes; ++s) BSedDistrib[layer][s][b] = values[s];
        }
        double sum = 0.0;
        for (int s = 1; s <= NoSizes; ++s) sum += values[s];
        // An emptied layer (thickness and fractions 0) is a bed the engine
        // writes itself, after F 30 2 for one.
        const bool empty = values[0] == 0.0 && sum == 0.0 &&
                           std::all_of(values + 1, values + NoSizes + 1, [](double f) { return f == 0.0; });
        if (empty && NoSizes > 0) continue;
        if (sum > 1.001 || sum < 0.999) {
            LogAppend("Error reading the '%s' file at line %ld:\n", name.c_str(), r.line);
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

long FracresLineOfColumn(int b) {
    return b > 0 && static_cast<size_t>(b) < ColumnLines().size() ? ColumnLines()[static_cast<size_t>(b)] : 0;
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
    // One line a column, `i j` and its layers, as the description says;
    // blank lines are passed over.
    const FileDescription d = DescribeFracres(name);
    ColumnLines().assign(static_cast<size_t>(std::max(NoBedCells, 0)) + 1, 0);
    DescribedReader reader(d, in.get());
    FileRecord record;
    long columns = 0;
    while (reader.next(record)) {
        StoreLineLayers(name, record, layers, ColumnAt(record.integer(0), record.integer(1)));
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
