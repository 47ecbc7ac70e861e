/*
 * Checks the cell, surface, point, neighbour, block and list arrays of the grid against one
 * another and reports each inconsistency as a fault, marking as fatal those that leave the flow
 * computation without meaning. Checker::run first confirms that every count fits its capacity and
 * arrays, because all later checks index the arrays with those counts, and then runs the other
 * checks in a fixed order. Faults are always counted, but messages stop at a cap.
 * CheckGridInvariants returns the tallies; LogGridCheck only logs them, while CheckReadGrid
 * accepts a grid read from a file unless a fatal fault was found. The layer-block join, split
 * faces, the block interface and paired faces are accepted as exceptions to neighbour symmetry.
 */
#include "grid/grid_invariants.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <vector>
#include <algorithm>

#include "base/log.h"
#include "grid/grid_generation.h"
#include "state/cell_lookup.h"
#include "state/globals.h"

namespace {

// One side of a cell: its neighbour and face arrays, the corners of its face
// in the order of the face's points, and whether the face lies on the
// cell's +i, +j or +k side (the cell is then the face's Fcell1).
struct Side {
    // Used only in messages.
    const char* name;
    Array1<int>* neighbour;
    Array1<int>* surface;
    // Cell corner numbers (1..8) that Fpoint1..Fpoint4 of this face must equal, in that order.
    int corners[4];
    // When true, the cell must be the face's Fcell1; when false, its Fcell2.
    bool plus;
    // The index in kSides of the reverse side, which the neighbour must use to point back.
    int opposite;
};

// Order matters: the first four entries are the horizontal sides, which CrossJoined relies on. The
// opposite sides pair up as 0 with 2, 1 with 3 and 4 with 5.
const Side kSides[6] = {
    {"south", &Ccells, &Csurfs, {1, 5, 6, 2}, false, 2}, {"east", &Ccelle, &Csurfe, {2, 3, 7, 6}, true, 3},
    {"north", &Ccelln, &Csurfn, {4, 8, 7, 3}, true, 0},  {"west", &Ccellw, &Csurfw, {1, 4, 8, 5}, false, 1},
    {"bottom", &Ccellb, &Csurfb, {1, 2, 3, 4}, false, 5}, {"top", &Ccellt, &Csurft, {5, 6, 7, 8}, true, 4},
};

// Slot 0 is empty so that the corner numbers 1..8 in Side::corners index the table directly.
Array1<int>* const kCorners[9] = {nullptr, &Cpoint1, &Cpoint2, &Cpoint3, &Cpoint4,
                                  &Cpoint5, &Cpoint6, &Cpoint7, &Cpoint8};
Array1<int>* const kFacePoints[4] = {&Fpoint1, &Fpoint2, &Fpoint3, &Fpoint4};

// Both bounds are inclusive.
bool Within(int v, int lo, int hi) { return v >= lo && v <= hi; }

// A grid file does not store which block is the layer block: read back, it
// is known by its place and shape, as the generation knows it.
bool InLayerBlock(int c) {
    // A linear scan over the blocks for each call, so the cost grows with NoBlocks.
    for (int b = 1; b <= NoBlocks && b <= kMaxBlocks; ++b) {
        const BlockRecord& r = BlockTable[b];
        if ((r.layerBlock == 1 || IsColumnLayerBlock(b)) && c >= r.firstCell && c <= r.lastCell) return true;
    }
    return false;
}

// The base cell of a layer-block column names the lowest layer cell above
// it, which has no cell below: no face couples the two, and the base cells
// may be numbered apart from their columns.
bool LayerJoin(int below, int above) {
    // Example: a base cell 90 whose top neighbour is layer cell 200, where cell 200 has no bottom
    // neighbour and both cells lie in layer blocks, is a join rather than an error.
    return Within(below, 1, NoCells) && Within(above, 1, NoCells) && Ccellt[below] == above && Ccellb[above] == 0 &&
           InLayerBlock(below) && InLayerBlock(above);
}

class Checker {
public:
    // The cap limits only the stored messages; the fault counts keep growing past it.
    explicit Checker(size_t maxMessages) : max_(maxMessages) {}

    GridCheck run() {
        // Stops at once when a count or array does not fit, because every later check reads arrays
        // at indices up to the counts.
        if (!countsFit()) return result_;
        noneSlots();
        points();
        surfaces();
        for (int c = 1; c <= NoCells; ++c) cell(c);
        cycles();
        columns();
        blocks();
        lists();
        groupFaces();
        return result_;
    }


private:
    void fault(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
        va_list ap;
        va_start(ap, fmt);
        record(false, fmt, ap);
        va_end(ap);
    }

    // A fault that leaves the flow computation without meaning.
    void fatal(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
        va_list ap;
        va_start(ap, fmt);
        record(true, fmt, ap);
        va_end(ap);
    }

    void record(bool isFatal, const char* fmt, va_list ap) __attribute__((format(printf, 3, 0))) {
        // The counts are incremented before the cap test, so `faults` and `fatal` remain exact
        // even after messages are dropped.
        ++result_.faults;
        if (isFatal) ++result_.fatal;
        if (result_.messages.size() >= max_) return;
        char text[300];
        // Longer messages are cut to fit the 300-byte buffer.
        std::vsnprintf(text, sizeof text, fmt, ap);
        result_.messages.emplace_back(std::string(isFatal ? "error: " : "") + text);
    }

    // Every entity number stays below its capacity and inside its arrays;
    // nothing else can be checked safely otherwise.
    bool countsFit() {
        // Capacities are exclusive: a count must be strictly below its capacity, so NoBlocks may
        // reach kMaxBlocks. EdgePairs is 1-based, so NoEdgePairs itself must be a valid index.
        const struct {
            const char* what;
            int count;
            int capacity;
            bool fits;
        } counts[] = {
            {"NoCells", NoCells, MaxCeller, CountFits(Cpoint1, NoCells) && CountFits(Ccellt, NoCells)},
            {"NoSurfaces", NoSurfaces, MaxFlater, CountFits(Fpoint1, NoSurfaces) && CountFits(Fcell1, NoSurfaces)},
            {"NoPoints", NoPoints, MaxPoints, CountFits(Px1, NoPoints)},
            {"NoEdgePairs", NoEdgePairs, MaxEdgePairs,
             NoEdgePairs <= 0 || static_cast<size_t>(NoEdgePairs) < EdgePairs.extent1()},
            {"NoBoundaryCells", NoBoundaryCells, MaxBoundaryCells, CountFits(BoundaryCellNo, NoBoundaryCells)},
            {"NoBlocks", NoBlocks, kMaxBlocks + 1, true},
            {"NoEdges", NoEdges, kMaxEdges + 1, true},
        };
        bool ok = true;
        for (const auto& c : counts) {
            if (c.count < 0 || c.count >= c.capacity || !c.fits) {
                fatal("%s = %d does not fit its capacity %d or its arrays", c.what, c.count, c.capacity);
                ok = false;
            }
        }
        // The node-column checks later read Gridz, so its absence is also fatal.
        if (!Gridz.exists() || !Gridx.exists()) {
            fatal("the structured grid arrays do not exist");
            ok = false;
        }
        return ok;
    }

    // Slot 0 means "none": whatever is read through it must be 0.
    void noneSlots() {
        // Arrays that do not exist are skipped rather than reported.
        const struct {
            const char* name;
            const Array1<int>* array;
        } ints[] = {{"Cpoint1", &Cpoint1}, {"Cpoint2", &Cpoint2}, {"Cpoint3", &Cpoint3}, {"Cpoint4", &Cpoint4},
                    {"Cpoint5", &Cpoint5}, {"Cpoint6", &Cpoint6}, {"Cpoint7", &Cpoint7}, {"Cpoint8", &Cpoint8},
                    {"Csurfs", &Csurfs},   {"Csurfe", &Csurfe},   {"Csurfn", &Csurfn},   {"Csurfw", &Csurfw},
                    {"Csurfb", &Csurfb},   {"Csurft", &Csurft},   {"Ccells", &Ccells},   {"Ccelle", &Ccelle},
                    {"Ccelln", &Ccelln},   {"Ccellw", &Ccellw},   {"Ccellb", &Ccellb},   {"Ccellt", &Ccellt},
                    {"Fpoint1", &Fpoint1}, {"Fpoint2", &Fpoint2}, {"Fpoint3", &Fpoint3}, {"Fpoint4", &Fpoint4},
                    {"Fcell1", &Fcell1},   {"Fcell2", &Fcell2},   {"Cbedcell", &Cbedcell}};
        for (const auto& a : ints) {
            if (a.array->exists() && (*a.array)[0] != 0) fault("%s[0] = %d, not 0", a.name, (*a.array)[0]);
        }
        const struct {
            const char* name;
            const Array1<double>* array;
        } reals[] = {{"Cxcenter", &Cxcenter}, {"Cycenter", &Cycenter}, {"Czcenter", &Czcenter}, {"Cidist", &Cidist},
                     {"Cjdist", &Cjdist},     {"Ckdist", &Ckdist},     {"Cvol", &Cvol},         {"Careax", &Careax},
                     {"Careay", &Careay},     {"Careaz", &Careaz},     {"Farea", &Farea}};
        for (const auto& a : reals) {
            if (a.array->exists() && (*a.array)[0] != 0.0) fault("%s[0] = %g, not 0", a.name, (*a.array)[0]);
        }
    }

    void points() {
        // NaN or infinite coordinates are reported without being fatal.
        for (int p = 1; p <= NoPoints; ++p) {
            if (!std::isfinite(Px1[p]) || !std::isfinite(Py1[p]) || !std::isfinite(Pz1[p])) {
                fault("point %d has a coordinate that is not a number", p);
            }
        }
    }

    void surfaces() {
        // Each corner must be a point, and both cell slots must lie within 0..NoCells. A face with
        // no cell at all is only a fault.
        for (int s = 1; s <= NoSurfaces; ++s) {
            for (int k = 0; k < 4; ++k) {
                const int p = (*kFacePoints[k])[s];
                if (!Within(p, 1, NoPoints)) fatal("surface %d: corner %d is point %d", s, k + 1, p);
            }
            if (!Within(Fcell1[s], 0, NoCells) || !Within(Fcell2[s], 0, NoCells)) {
                fatal("surface %d: cells %d and %d are not cells", s, Fcell1[s], Fcell2[s]);
            } else if (Fcell1[s] == 0 && Fcell2[s] == 0) {
                fault("surface %d belongs to no cell", s);
            }
        }
    }

    // Matches a pair in either order; each call scans the whole pair list.
    bool pairedSurfaces(int a, int b) const {
        for (int p = 1; p <= NoEdgePairs; ++p) {
            if ((EdgePairs[p][0] == a && EdgePairs[p][1] == b) || (EdgePairs[p][0] == b && EdgePairs[p][1] == a)) {
                return true;
            }
        }
        return false;
    }

    void cell(int c) {
        // A bad corner ends the check of this cell, since the face checks compare face points with
        // these corners.
        for (int k = 1; k <= 8; ++k) {
            if (!Within((*kCorners[k])[c], 1, NoPoints)) {
                fatal("cell %d: corner %d is point %d", c, k, (*kCorners[k])[c]);
                return;
            }
        }
        for (const Side& side : kSides) {
            const int s = (*side.surface)[c];
            const int n = (*side.neighbour)[c];
            if (!Within(s, 1, NoSurfaces)) {
                fatal("cell %d: %s surface %d is not a surface", c, side.name, s);
                continue;
            }
            // A neighbour equal to the cell itself is fatal here, which is why cycles() does not
            // report self-loops again.
            if (!Within(n, 0, NoCells) || n == c) {
                fatal("cell %d: %s neighbour %d is not another cell", c, side.name, n);
                continue;
            }
            face(c, side, s, n);
        }
        // Cells of a column are numbered from the bed upwards.
        if (Ccellt[c] != 0 && Ccellt[c] != c + 1 && !LayerJoin(c, Ccellt[c])) fault("cell %d: the cell above is %d, not %d", c, Ccellt[c], c + 1);
        // Base cells of the layer block have no bottom neighbour, so LayerJoin needs no exception
        // in this test. Example: cell 40 may have 39 below it, but 35 is reported.
        if (Ccellb[c] != 0 && Ccellb[c] != c - 1) fault("cell %d: the cell below is %d, not %d", c, Ccellb[c], c - 1);
    }

    bool CrossJoined(int c, int s, int n) const {
        for (int k = 0; k < 4; ++k) {
            // Tries only the four horizontal sides of the neighbour; c must be that side's
            // neighbour and the two faces must be tied in the pair list.
            if ((*kSides[k].neighbour)[n] == c && pairedSurfaces(s, (*kSides[k].surface)[n])) return true;
        }
        return false;
    }

    // The connection joins blocks 1 and 2.
    static bool AcrossBlockInterface(const Side& side, int c, int n) {
        // Only east and west links count, and only while InterfaceSide is positive.
        if (InterfaceSide <= 0 || (side.neighbour != &Ccelle && side.neighbour != &Ccellw)) return false;
        const int a = BlockOfCell(c), b = BlockOfCell(n);
        return a > 0 && b > 0 && a <= 2 && b <= 2 && a != b;
    }

    void face(int c, const Side& side, int s, int n) {
        // own is the face slot that belongs to this side of the cell; other is the slot expected
        // to hold the neighbour.
        const int own = side.plus ? Fcell1[s] : Fcell2[s];
        const int other = side.plus ? Fcell2[s] : Fcell1[s];
        // The top face of a layer-join base cell holds only that cell.
        if (side.neighbour == &Ccellt && LayerJoin(c, n) && own == c && other == 0) return;
        // The layer cell's bottom face is the base cell's top face: Fcell1 is the base cell and
        // Fcell2 is 0.
        if (side.neighbour == &Ccellb && n == 0 && own == 0 && LayerJoin(other, c)) return;
        if (own != c) {
            fatal("cell %d: its %s surface %d holds cell %d in the slot of its side", c, side.name, s, own);
        }
        // Only the first mismatching point of a face is reported.
        for (int k = 0; k < 4; ++k) {
            const int expected = (*kCorners[side.corners[k]])[c];
            if ((*kFacePoints[k])[s] != expected) {
                fault("cell %d: point %d of its %s surface %d is %d, not corner %d (point %d)", c, k + 1, side.name, s,
                      (*kFacePoints[k])[s], side.corners[k], expected);
                break;
            }
        }
        // A top cell of a split side faces several cells with faces of its own.
        const bool horizontal = side.neighbour != &Ccellb && side.neighbour != &Ccellt;
        // With SplitFaceFlag set, horizontal sides are checked only for ownership and points, not
        // for neighbour symmetry.
        if (horizontal && SplitFaceFlag > 0) return;
        const Side& back = kSides[side.opposite];
        // A boundary face must hold no second cell.
        if (n == 0) {
            if (other != 0) fatal("cell %d: no %s neighbour, but its surface %d also holds cell %d", c, side.name, s, other);
            return;
        }
        // Across the block interface of F 348 a link may be one way and
        // each side keeps its own face, which names the partner.
        if (AcrossBlockInterface(side, c, n)) {
            if (other != n) fatal("cell %d: surface %d to its %s partner %d holds cell %d", c, s, side.name, n, other);
            return;
        }
        // The side-edge matching may join a side to a side of another
        // direction (the teeth of a refined window meet the sides of the
        // window's inner columns); the pair list then ties the two faces.
        if (horizontal && (*back.neighbour)[n] != c && CrossJoined(c, s, n)) return;
        // This is still fatal if the neighbour does not point back, but the face comparison below
        // runs anyway and may add a second fault.
        if ((*back.neighbour)[n] != c) {
            fatal("cell %d: %s neighbour %d has %d as its %s neighbour", c, side.name, n, (*back.neighbour)[n], back.name);
        }
        const int theirs = (*back.surface)[n];
        // A shared face must name the neighbour in the other slot; two different faces must be
        // tied by an edge pair.
        if (theirs == s) {
            if (other != n) fatal("cell %d: surface %d to its %s neighbour %d holds cell %d", c, s, side.name, n, other);
        } else if (!pairedSurfaces(s, theirs)) {
            fatal("cell %d: %s neighbour %d has its own surface %d instead of %d", c, side.name, n, theirs, s);
        }
    }

    // Walks along the +i, +j and +k neighbours never come back to a cell they
    // passed: every walk over a column or a grid line would otherwise loop.
    // Each cell is left behind once per direction.
    void cycles() {
        const struct {
            const char* name;
            const Array1<int>* next;
        } directions[] = {{"east", &Ccelle}, {"north", &Ccelln}, {"top", &Ccellt}};
        // State 0 is unvisited, 1 is on the walk now being made, and 2 is finished; the vector is
        // 1-based. A walk that reaches a state-2 cell joins a finished walk and cannot close a
        // loop.
        std::vector<char> state(static_cast<size_t>(NoCells) + 1);
        std::vector<int> path;
        for (const auto& d : directions) {
            std::fill(state.begin(), state.end(), 0);
            for (int start = 1; start <= NoCells; ++start) {
                path.clear();
                int c = start;
                while (Within(c, 1, NoCells) && state[c] == 0) {
                    state[c] = 1;  // on the walk just made
                    path.push_back(c);
                    c = (*d.next)[c];
                }
                // Example: 5 → 6 → 7 → 5 ends on cell 5, which is still in state 1, so the loop is
                // reported at cell 5. The path.back() test leaves out a cell pointing to itself,
                // which cell() has already reported.
                if (Within(c, 1, NoCells) && state[c] == 1 && c != path.back()) {
                    fatal("cell %d: its %s neighbours lead back to it", c, d.name);
                }
                for (int p : path) state[p] = 2;
            }
        }
    }

    // A discharge group lies on boundary faces, each face in one group only.
    void groupFaces() {
        // Skipped when DischargeGroups is not there. Groups with counts out of range are skipped
        // here, since lists() reports them.
        if (!DischargeGroups) return;
        // owner holds the first group that listed each surface; a listing by a different group is
        // fatal.
        std::vector<int> owner(static_cast<size_t>(NoSurfaces) + 1, 0);
        for (int g = 1; g < kDischargeGroups; ++g) {
            const DischargeGroupRecord& r = DischargeGroups[g];
            if (!Within(r.noSurfaces, 0, kGroupSurfaces)) continue;
            for (int k = 0; k < r.noSurfaces; ++k) {
                const int s = r.surfaceList[k];
                if (!Within(s, 1, NoSurfaces)) continue;
                if (Fcell1[s] != 0 && Fcell2[s] != 0) {
                    fatal("discharge group %d lists surface %d, which lies between cells %d and %d", g, s, Fcell1[s],
                          Fcell2[s]);
                } else if (owner[s] != 0 && owner[s] != g) {
                    fatal("discharge group %d lists surface %d of discharge group %d", g, s, owner[s]);
                } else {
                    owner[s] = g;
                }
            }
        }
    }

    // Slot 0 of every node column names a bed cell; CellIndex3 keeps its
    // outer levels empty.
    void columns() {
        const int nz = NoGridLinesZ;
        // CellIndex3 is checked only when level nz + 1 can be indexed.
        const bool levels = CellIndex3.exists() && CellIndex3.extent3() > static_cast<size_t>(nz + 1);
        for (int i = 0; i <= NoGridLinesX + 1; ++i) {
            for (int j = 0; j <= NoGridLinesY + 1; ++j) {
                const double v = Gridz[i][j][0];
                // A bottom cell must be a whole number in 0..NoCells. A non-zero value must be a
                // bed cell, with no cell below it.
                if (v != std::floor(v) || v < 0.0 || v > NoCells) {
                    fault("node column (%d,%d): bottom cell %g is not a cell", i, j, v);
                } else if (v > 0.0 && Ccellb[static_cast<int>(v)] != 0) {
                    fault("node column (%d,%d): bottom cell %g has cell %d below it", i, j, v,
                          Ccellb[static_cast<int>(v)]);
                }
                if (!levels) continue;
                if (CellIndex3[i][j][0] != 0 || CellIndex3[i][j][nz + 1] != 0) {
                    fault("CellIndex3 of column (%d,%d) holds a cell below or above the grid", i, j);
                }
                for (int k = 1; k <= nz; ++k) {
                    if (!Within(CellIndex3[i][j][k], 0, NoCells)) {
                        fault("CellIndex3[%d][%d][%d] = %d is not a cell", i, j, k, CellIndex3[i][j][k]);
                    }
                }
            }
        }
    }

    void range(int b, const char* what, int first, int last, int count) {
        // An empty range with last = first - 1 is allowed; for example, cells 1 to 0 give an empty
        // block.
        if (first < 1 || last > count || last < first - 1) {
            fault("block %d: %s %d to %d do not lie within 1 to %d", b, what, first, last, count);
        }
    }

    // A block's cells are one contiguous range; later blocks follow.
    void blocks() {
        // Empty blocks do not move previousLast. Example: block 1 with cells 1..100 followed by
        // block 2 starting at 90 is reported.
        int previousLast = 0;
        for (int b = 1; b <= NoBlocks; ++b) {
            const BlockRecord& r = BlockTable[b];
            if (r.iFirst < 1 || r.jFirst < 1 || r.iLast >= NoGridLinesX || r.jLast >= NoGridLinesY) {
                fault("block %d: columns (%d..%d, %d..%d) outside the grid", b, r.iFirst, r.iLast, r.jFirst, r.jLast);
            }
            range(b, "cells", r.firstCell, r.lastCell, NoCells);
            range(b, "surfaces", r.firstSurface, r.lastSurface, NoSurfaces);
            range(b, "points", r.firstPoint, r.lastPoint, NoPoints);
            if (r.firstCell > r.lastCell) continue;
            if (r.firstCell <= previousLast) {
                fault("block %d: cells from %d overlap the cells of an earlier block (to %d)", b, r.firstCell,
                      previousLast);
            }
            previousLast = r.lastCell;
        }
    }

    // The lists that name cells, surfaces and nodes.
    void lists() {
        // Edge records are 0-based and may name border nodes 0..NoGridLinesX + 1 and
        // 0..NoGridLinesY + 1.
        for (int e = 0; e < NoEdges; ++e) {
            const EdgeRecord& r = EdgeList[e];
            if (!Within(r.iA, 0, NoGridLinesX + 1) || !Within(r.iB, 0, NoGridLinesX + 1) ||
                !Within(r.jA, 0, NoGridLinesY + 1) || !Within(r.jB, 0, NoGridLinesY + 1)) {
                fault("side edge %d names a node outside the grid", e);
            }
        }
        for (int p = 1; p <= NoEdgePairs; ++p) {
            if (!Within(EdgePairs[p][0], 0, NoSurfaces) || !Within(EdgePairs[p][1], 0, NoSurfaces)) {
                fault("edge pair %d names a surface that does not exist", p);
            }
        }
        for (int g = 1; g < kDischargeGroups && DischargeGroups; ++g) {
            const DischargeGroupRecord& r = DischargeGroups[g];
            // Counts out of range are fatal, and that group's lists are not read. Only the first
            // bad surface of a group is reported.
            if (!Within(r.noSurfaces, 0, kGroupSurfaces) || !Within(r.noPoints, 0, kGroupPoints)) {
                fatal("discharge group %d: %d surfaces, %d points", g, r.noSurfaces, r.noPoints);
                continue;
            }
            for (int k = 0; k < r.noSurfaces; ++k) {
                if (!Within(r.surfaceList[k], 0, NoSurfaces)) {
                    fatal("discharge group %d lists surface %d", g, r.surfaceList[k]);
                    break;
                }
            }
        }
        // Source-cell groups are 0-based, unlike discharge groups, and a cell number of 0 is
        // allowed.
        for (int g = 0; g < kSourceCellGroups; ++g) {
            const SourceCellGroup& r = SourceCellGroups[g];
            if (!Within(r.noCells, 0, kSourceGroupCells)) {
                fault("source-cell group %d: %d cells", g, r.noCells);
                continue;
            }
            for (int k = 0; k < r.noCells; ++k) {
                if (!Within(r.cells[k], 0, NoCells)) fault("source-cell group %d lists cell %d", g, r.cells[k]);
            }
        }
        for (int r = 1; r <= NoBoundaryCells; ++r) {
            // Each boundary record's cell, surface, block and four partners may be 0.
            bool ok = Within(BoundaryCellNo[r], 0, NoCells) && Within(BoundaryCellSurface[r], 0, NoSurfaces) &&
                      Within(BoundaryCellBlock[r], 0, NoBlocks);
            for (int k = 0; k < 4; ++k) ok = ok && Within(BoundaryCellPartner[r][k], 0, NoCells);
            if (!ok) fault("block-boundary record %d names a cell, surface or block that does not exist", r);
        }
    }

    size_t max_;
    GridCheck result_;

};

}  // namespace

// Builds a new Checker for each call, so no result carries over between checks.
GridCheck CheckGridInvariants(size_t maxMessages) { return Checker(maxMessages).run(); }

void LogGridCheck() {
    // Logs the count and the capped messages but never stops the run.
    GridCheck check = CheckGridInvariants();
    LogAppend("Grid check: %d faults\n", check.faults);
    for (const std::string& m : check.messages) LogAppend("Grid check: %s\n", m.c_str());
}

// A grid with only non-fatal faults is accepted with a warning. Any fatal fault makes the function
// return false after the messages are logged.
bool CheckReadGrid() {
    const GridCheck check = CheckGridInvariants();
    if (check.ok()) return true;
    for (const std::string& m : check.messages) LogAppend("Grid check: %s\n", m.c_str());
    if (check.fatal == 0) {
        LogAppend("Warning: the grid check found %d faults in the grid of the 'unstruc' file\n", check.faults);
        return true;
    }
    LogAppend("Error: the grid of the 'unstruc' file has %d faults that leave no flow to compute\n", check.fatal);
    return false;
}
