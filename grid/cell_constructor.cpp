// The cell constructor: one hexahedral cell from the description in
// `CellWork`, sharing the points and faces of the cells built before it.
#include <algorithm>
#include <cmath>
#include <vector>

#include "grid/cell_sides.h"
#include "grid/grid_services.h"
#include "state/globals.h"
#include "state/grid_data.h"

namespace {

// A face of the cell that no earlier cell holds; its missing corners become
// points, in ascending corner number.
int NewFace(int cell, const HexSide& side, int* corner) {
    const int f = ++NoSurfaces;
    Fcell1[f] = side.plus ? cell : 0;
    Fcell2[f] = side.plus ? 0 : cell;
    for (int c = 1; c <= 8; ++c) {
        bool onFace = false;
        for (int k : side.corners) onFace = onFace || k == c;
        if (onFace && corner[c] == 0) corner[c] = NewCellPoint(c);
    }
    for (int k = 0; k < 4; ++k) (*kHexFacePoints[k])[f] = corner[side.corners[k]];
    return f;
}

bool SamePlace(int p, int q) {
    constexpr double kTolerance = 1e-9;
    return std::fabs(Px1[p] - Px1[q]) < kTolerance && std::fabs(Py1[p] - Py1[q]) < kTolerance &&
           std::fabs(Pz1[p] - Pz1[q]) < kTolerance;
}

bool HoldsPoint(int f, int point) {
    for (Array1<int>* points : kHexFacePoints) {
        if ((*points)[f] == point) return true;
    }
    return false;
}

// Puts `to` in place of `from` in every face and cell that holds `from` and
// is reached from the faces `start` through faces holding it: the faces
// around one place join the cells that share it, whichever column they lie
// in, so that no face keeps a point its cells have given up.
void MergePoint(const std::vector<int>& start, int from, int to) {
    std::vector<int> faces, cells;
    for (int f : start) {
        if (f > 0 && HoldsPoint(f, from)) faces.push_back(f);
    }
    std::vector<int> seen = faces;
    while (!faces.empty()) {
        const int f = faces.back();
        faces.pop_back();
        for (Array1<int>* points : kHexFacePoints) {
            if ((*points)[f] == from) (*points)[f] = to;
        }
        for (const int c : {Fcell1[f], Fcell2[f]}) {
            if (c <= 0 || std::find(cells.begin(), cells.end(), c) != cells.end()) continue;
            cells.push_back(c);
            for (int k = 1; k <= 8; ++k) {
                int& v = (*kHexCorners[k])[c];
                if (v == from) v = to;
            }
            for (int s = 1; s <= 6; ++s) {
                const int g = (*kHexSides[s].surface)[c];
                if (g <= 0 || !HoldsPoint(g, from) || std::find(seen.begin(), seen.end(), g) != seen.end()) continue;
                seen.push_back(g);
                faces.push_back(g);
            }
        }
    }
}

// Two known faces may hold two points at one place for one corner of the
// cell: a column whose diagonal neighbour across a node is missing creates
// its own point at that node, and a column whose layers collapse onto a
// shallow node keeps a point per level there (two points on a zero-height
// edge, unless F 299), while the bed cell of a shallower neighbour meets it
// at another level. One corner is one point: the later face's point gives
// way to the earlier one in every cell and face that holds it. Points at
// different places are a real conflict of the generator: the later face
// gives the corner there.
void TakeFaceCorners(int s, int f, int* corner) {
    for (int k = 0; k < 4; ++k) {
        const int c = kHexSides[s].corners[k];
        const int q = (*kHexFacePoints[k])[f];
        const int p = corner[c];
        if (p > 0 && q > 0 && p != q && SamePlace(p, q)) {
            std::vector<int> known(CellWork.surface + 1, CellWork.surface + 7);
            MergePoint(known, q, p);
            for (int n = 1; n <= 8; ++n) {
                if (corner[n] == q) corner[n] = p;
            }
            continue;
        }
        corner[c] = q;
    }
}

}  // namespace

void TakeKnownFaceCorners(int* corner) {
    for (int s = 1; s <= 6; ++s) {
        const int f = CellWork.surface[s];
        if (f > 0) TakeFaceCorners(s, f, corner);
    }
}

int AddHexCell(int cell) {
    const CellWorkRecord& work = CellWork;
    int corner[9] = {};
    TakeKnownFaceCorners(corner);
    // A top corner that a known face already holds keeps that point: taking
    // the bottom point instead would leave the face with a corner the cell
    // does not have.
    if (F299Option > 0) {
        for (int c = 1; c <= 4; ++c) {
            if (corner[c + 4] == 0 && work.z[c + 4] - work.z[c] < 1e-8) corner[c + 4] = corner[c];
        }
    }
    for (int s = 1; s <= 6; ++s) {
        const HexSide& side = kHexSides[s];
        int f = work.surface[s];
        if (f > 0) {
            if (Fcell1[f] == 0) {
                Fcell1[f] = cell;
            } else {
                Fcell2[f] = cell;
            }
        } else {
            f = NewFace(cell, side, corner);
        }
        (*side.surface)[cell] = f;
    }
    for (int c = 1; c <= 8; ++c) (*kHexCorners[c])[cell] = corner[c];
    for (int s = 1; s <= 6; ++s) (*kHexSides[s].neighbour)[cell] = work.neighbour[s];
    return 0;
}
