// What the result writer and the restart reader share about the result file.
#pragma once

#include <array>
#include <cstddef>

#include "state/globals.h"

// F 48 value of the binary form `resultb`.
inline constexpr int kBinaryResultSelector = 15;

// The per-cell arrays in the order both forms hold them (u v w k e p).
inline std::array<Array1<double>*, 6> ResultCellArrays() { return {&Cu, &Cv, &Cw, &Ck, &Cepsilon, &Pres}; }

// The inverse momentum coefficients of the last velocity equation follow
// the fluxes in both forms: the next iteration forms its face fluxes from
// them, so a restart without them does not go on as the run would have. A
// file written before they were kept ends after the fluxes.
inline constexpr char kInverseRecordLetter = 'I';

// Bytes of the binary form of a grid: the six cell arrays, `Fflux` and
// `CinvAp`, each whole from element 0; `withInverse` false gives the older
// form without `CinvAp`.
inline size_t BinaryResultBytes(int cells, int surfaces, bool withInverse = true) {
    const size_t cellArrays = withInverse ? 7 : 6;
    return sizeof(double) * (cellArrays * (static_cast<size_t>(cells) + 1) + static_cast<size_t>(surfaces) + 1);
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
