// The order in which the bed state file holds its nodes and bed layers. The
// writer and the restart reader both walk the file through these, so that a
// file read back lands on the nodes and layers it was written from.
#pragma once

#include <cstddef>

#include "grid/grid_services.h"
#include "input/file_descriptions.h"
#include "input/file_formats.h"
#include "output/results_writers.h"
#include "state/globals.h"

// A node that no column with cells touches (columns (i, j) to (i + 1, j + 1),
// emptied by G 13 or by the drying of the grid) holds no water, whatever
// level it kept: the file gives its bed as its water level, as the plan
// files show such a column, and a restart keeps the level the node has.
inline bool BedStateNodeWet(int i, int j) {
    return NodeColumnBottomCell(i, j) != 0 || NodeColumnBottomCell(i + 1, j) != 0 ||
           NodeColumnBottomCell(i, j + 1) != 0 || NodeColumnBottomCell(i + 1, j + 1) != 0;
}

// The water level the file shows at node (i, j): the one its cells stand on,
// from which a restart builds them again.
inline double BedStateWaterLevel(int i, int j) {
    return BedStateNodeWet(i, j) ? LevelGridStandsOn(i, j) : Gridz[i][j][1];
}

// True when the bed columns hold all F 134 layers; otherwise layers 1 and 0.
// The bed state keeps a stack of layers whole where `fracres` does (F 37 3,
// or split faces): a restart would begin with its upper layers empty.
inline bool BedStateMultiLayer() { return BNoLayers.exists() && FracresLayers() > 2; }

// Calls f(layer) for each layer of a bed-column line, the top layer first.
// The older one-layer form (`oneLayerForm`, letter H of the size line) holds
// layer 1 only when the file has two layers.
template <class F>
void ForEachBedStateLayer(bool oneLayerForm, F f) {
    if (BedStateMultiLayer()) {
        for (int layer = NoBedLayers - 1; layer >= 0; --layer) f(layer);
        return;
    }
    f(1);
    if (!oneLayerForm) f(0);
}
