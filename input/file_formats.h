// What the engine's own file formats fix and their descriptions
// (input/file_descriptions.h), readers and writers share: versions, record
// letters, counts per record, the order of records, the statuses a refusal
// ends the run with.
#pragma once

#include <cstddef>

#include "state/globals.h"

// ---- unstruc ----
// Format versions the reader knows; a first header integer above this is
// the point count of a file without a version number (version 0).
inline constexpr int kUnstrucNewestVersion = 4;
inline constexpr int kUnstrucVersionLimit = 10;

// Block-boundary records carry four partners each.
inline constexpr int kBoundaryPartners = 4;

// A value is missing, damaged or out of range.
inline constexpr int kUnstrucBadFile = -6;
// Exit status when a version-2 file was made for other G 1 sizes.
inline constexpr int kUnstrucG1MismatchStatus = -5;

// ---- result ----
// The inverse momentum coefficients of the last velocity equation follow
// the fluxes in both forms: the next iteration forms its face fluxes from
// them, so a restart without them does not go on as the run would have. A
// file written before they were kept ends after the fluxes.
inline constexpr char kInverseRecordLetter = 'I';

// The depth-averaged block's records follow a "D cells surfaces" line.
inline constexpr char kAppendedBlockLetter = 'D';

// The shallow-water block of letter L follows its inverse coefficients with
// one "H cell depth westFaceDepth" record per cell: its velocities alone do
// not give its state. Files without them still read (L then starts anew).
inline constexpr char kShallowWaterRecordLetter = 'H';

// ---- bedres ----
// Ends the run when a bed state file does not fit the grid or is damaged.
inline constexpr int kBedStateFailureStatus = -3;

// Only blocks with water columns of their own carry node lines: not the
// depth-averaged block nor the coarser grid levels.
inline bool BedStateBlock(const BlockRecord& r) { return r.depthAveraged == 0 && r.gridLevel == 0; }

// Calls f(i, j) for every node line in file order: block by block, i from
// one line before the block's first column, j inside i. A node shared by two
// blocks comes once per block. Nodes outside the arrays are left out.
template <class F>
void ForEachBedStateNode(F f) {
    for (int b = 1; b <= NoBlocks && b <= kMaxBlocks; ++b) {
        const BlockRecord& r = BlockTable[b];
        if (!BedStateBlock(r)) continue;
        for (int i = r.iFirst - 1; i <= r.iLast; ++i) {
            for (int j = r.jFirst - 1; j <= r.jLast; ++j) {
                if (i < 0 || j < 0 || static_cast<size_t>(i) >= Gridz.extent1() ||
                    static_cast<size_t>(j) >= Gridz.extent2()) {
                    continue;
                }
                f(i, j);
            }
        }
    }
}
