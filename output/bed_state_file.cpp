// The bed state file: node levels of the structured grid and, per water
// column, its bottom cell, roughness, bed forms and bed layers.
#include <cstdio>
#include <string>
#include <vector>

#include "base/described_file.h"
#include "base/output_file.h"
#include "input/file_descriptions.h"
#include "output/bed_state_layout.h"
#include "output/output_names.h"
#include "output/results_writers.h"
#include "state/globals.h"

namespace {

// The lines are written as the restart reads them, from one description.
void WriteBedState(FILE* fp) {
    // The record layouts come from the same description the restart reader checks against, so
    // every line is written in the form it will be read in.
    const FileDescription d = DescribeBedres();
    std::fprintf(fp, "Results from RIVAX 2.0, iter = %d\n", Iter);
    WriteDescribedRecord(fp, BedresRecord(d, BedresLine::Sizes),
                         {double(NoGridLinesX), double(NoGridLinesY), double(NoGridLinesZ), double(NoSizes),
                          double(NoBedCells), MaxDepth, double(NoCells)});
    const RecordSpec& node = BedresRecord(d, BedresLine::Node);
    std::vector<double> v;
    // The nodes are written in the order ForEachBedStateNode walks them, which the reader follows
    // too.
    ForEachBedStateNode([&](int i, int j) {
        v = {double(i), double(j), Gridz[i][j][0], Gridz[i][j][1], BedStateWaterLevel(i, j), GridLevels[3][i][j],
             GridLevels[1][i][j]};
        WriteDescribedRecord(fp, node, v);
    });
    const RecordSpec& column = BedresRecord(d, BedresLine::Column);
    for (int b = 1; b <= NoBedCells; ++b) {
        const int cell = Bcellt[b];
        // A bottom cell outside Croughness writes 0 instead of indexing past the array.
        const double cellRoughness = cell >= 0 && static_cast<size_t>(cell) < Croughness.size() ? Croughness[cell] : 0.0;
        v = {double(b), double(cell), Broughness[b], cellRoughness, BbedformHeight[b]};
        // false asks for the full form. Each layer adds NoSizes + 1 values, top layer first: two
        // layers with NoSizes 3 make 5 + 2 × 4 = 13 values.
        ForEachBedStateLayer(false, [&v, b](int layer) {
            for (int s = 0; s <= NoSizes; ++s) v.push_back(BSedDistrib[layer][s][b]);
        });
        WriteDescribedRecord(fp, column, v);
    }
}

}  // namespace

void WriteBedStateFile() {
    const std::string base = PartitionName("bedres");
    // With numbered output each call takes the next numbered name after "bedres."; otherwise the
    // name is "bedres.t".
    const std::string name = NumberedOutputOn() ? NextNumberedName(base + ".", 4) : base + ".t";
    if (!WriteOutputFile(name, WriteBedState)) FailOutputFile(name, name);
}

std::string WriteNotConvergedBedStateFile() {
    // Unlike WriteBedStateFile, this name carries no partition part, and it is returned to the
    // caller.
    const std::string name = std::string("bedres") + kNotConvergedSuffix;
    if (!WriteOutputFile(name, WriteBedState)) FailOutputFile(name, name);
    return name;
}
