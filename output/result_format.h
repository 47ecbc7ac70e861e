// What the result writer and the restart reader share about the result file.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

#include "input/file_formats.h"
#include "state/globals.h"

// F 48 value of the binary form `resultb`.
inline constexpr int kBinaryResultSelector = 15;

// The per-cell arrays in the order both forms hold them (u v w k e p).
inline std::array<Array1<double>*, 6> ResultCellArrays() { return {&Cu, &Cv, &Cw, &Ck, &Cepsilon, &Pres}; }

// Bytes of the binary form of a grid: the six cell arrays, `Fflux` and
// `CinvAp`, each whole from element 0; `withInverse` false gives the older
// form without `CinvAp`.
inline size_t BinaryResultBytes(int cells, int surfaces, bool withInverse = true) {
    const size_t cellArrays = withInverse ? 7 : 6;
    return sizeof(double) * (cellArrays * (static_cast<size_t>(cells) + 1) + static_cast<size_t>(surfaces) + 1);
}

// The depth-averaged block that F 68 (1, 3) and F 311 put behind the grid's
// own blocks after the grid's counts were taken: its cells and surfaces
// follow the grid's in the numbering. Text results carry its records after a
// "D cells surfaces" line, so that a run with the block and one without it
// read the same grid's records; all zero when the grid holds no such block.
struct AppendedBlock {
    int cells = 0;
    int surfaces = 0;
    int points = 0;
    bool present() const { return cells > 0; }
};

inline AppendedBlock DepthAveragedBlockOfGrid() {
    if (NoBlocks != FileNoBlocks + 1 || NoBlocks < 1 || NoBlocks > kMaxBlocks) return {};
    const BlockRecord& r = BlockTable[NoBlocks];
    if (r.depthAveraged != 1 || r.firstCell != FileNoCells + 1 || r.lastCell != NoCells ||
        r.firstSurface != FileNoSurfaces + 1 || r.lastSurface != NoSurfaces || NoCells <= FileNoCells) {
        return {};
    }
    return {NoCells - FileNoCells, NoSurfaces - FileNoSurfaces, std::max(r.lastPoint - r.firstPoint, 0)};
}

// The counts of the U line: the points, cells, surfaces, blocks, edges and
// edge pairs of the grid without its depth-averaged block.
inline std::array<int, 6> ResultGridCounts() {
    return {NoPoints - DepthAveragedBlockOfGrid().points, FileNoCells, FileNoSurfaces, FileNoBlocks, FileNoEdges,
            FileNoEdgePairs};
}

// True when cells 0..`cells` and surfaces 0..`surfaces` lie inside the arrays
// of the result file (`CinvAp` included).
inline bool ResultListsFitArrays(int cells, int surfaces) {
    if (cells < 0 || surfaces < 0 || static_cast<size_t>(surfaces) + 1 > Fflux.size()) return false;
    if (static_cast<size_t>(cells) + 1 > CinvAp.size()) return false;
    for (const Array1<double>* a : ResultCellArrays()) {
        if (static_cast<size_t>(cells) + 1 > a->size()) return false;
    }
    return true;
}
