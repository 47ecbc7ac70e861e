// The VTK 3D file: the whole grid as an unstructured grid of hexahedra, with
// the velocity and the G 24 variables averaged onto the points.
#include <cstdio>
#include <string>
#include <vector>

#include "base/output_file.h"
#include "output/output_names.h"
#include "output/output_services.h"
#include "output/plot_variables.h"
#include "output/point_cells.h"
#include "output/vtk_points.h"
#include "state/globals.h"

namespace {

constexpr int kHexahedron = 12;

// Without numbering a partition's file is named ".dat", as it always was.
std::string Vtk3DName() {
    if (NumberedOutputOn()) return NextNumberedName(MpiPart != 0 ? PartitionName("paru") + "." : "paru3_", 5, ".vtk");
    return MpiPart != 0 ? PartitionName("ParaView3U") + ".dat" : "ParaView3U.vtk";
}

// The points the file shows: those that a cell has as a corner, in their own
// order and numbered from 0 in it. A point of no cell (a node of columns that
// G 13 or the drying of the grid emptied) would show a level, a depth and a
// velocity of 0 that no water has, and is left out.
class ShownPoints {
public:
    ShownPoints() : index_(static_cast<size_t>(NoPoints) + 1, -1) {
        const Array1<int>* corners[8] = {&Cpoint1, &Cpoint2, &Cpoint3, &Cpoint4,
                                         &Cpoint5, &Cpoint6, &Cpoint7, &Cpoint8};
        for (int c = 1; c <= NoCells; ++c) {
            for (const Array1<int>* corner : corners) {
                const int p = (*corner)[c];
                if (p >= 1 && p <= NoPoints) index_[static_cast<size_t>(p)] = 0;
            }
        }
        for (int p = 1; p <= NoPoints; ++p) {
            if (index_[static_cast<size_t>(p)] < 0) continue;
            index_[static_cast<size_t>(p)] = static_cast<int>(points_.size());
            points_.push_back(p);
        }
    }
    // The engine's numbers of the points shown, in the file's order.
    const std::vector<int>& points() const { return points_; }
    int count() const { return static_cast<int>(points_.size()); }
    // The file's number of engine point p.
    int index(int p) const { return p >= 1 && p <= NoPoints ? index_[static_cast<size_t>(p)] : p - 1; }

private:
    std::vector<int> index_;
    std::vector<int> points_;
};

void WriteGrid(FILE* fp, const ShownPoints& shown) {
    std::fprintf(fp, "# vtk DataFile Version 2.0\n");
    std::fprintf(fp, "RIVAX 2 %s %lf seconds\n", Title + 1, stime);
    std::fprintf(fp, "ASCII\n");
    std::fprintf(fp, "DATASET UNSTRUCTURED_GRID\n");
    VtkPoints points;
    for (int p : shown.points()) points.add(Px1[p], Py1[p], Pz1[p]);
    points.write(fp);
    std::fprintf(fp, "\n");
    std::fprintf(fp, "CELLS %d %d\n", NoCells, 9 * NoCells);
    for (int c = 1; c <= NoCells; ++c) {
        std::fprintf(fp, "8 %d %d %d %d %d %d %d %d\n", shown.index(Cpoint1[c]), shown.index(Cpoint2[c]),
                     shown.index(Cpoint3[c]), shown.index(Cpoint4[c]), shown.index(Cpoint5[c]),
                     shown.index(Cpoint6[c]), shown.index(Cpoint7[c]), shown.index(Cpoint8[c]));
    }
    std::fprintf(fp, "CELL_TYPES %d\n", NoCells);
    for (int c = 1; c <= NoCells; ++c) std::fprintf(fp, "%d\n", kHexahedron);
}

// The bed shear stands on the bed's points only.
bool IsBedPointLetter(char letter) { return letter == 'm'; }

// The cells around every point, gathered once for all the point fields.
std::vector<std::vector<int>> CellsAtPoints() {
    std::vector<std::vector<int>> cells(static_cast<size_t>(NoPoints) + 1);
    for (int p = 1; p <= NoPoints; ++p) CellsAtPoint(p, false, &cells[static_cast<size_t>(p)]);
    return cells;
}

template <class CellValue>
double PointMean(const std::vector<int>& cells, CellValue value) {
    double sum = 0.0;
    for (int c : cells) sum += value(c);
    return sum / (static_cast<double>(cells.size()) + 1e-20);
}

void WriteFields(FILE* fp, const ShownPoints& shown) {
    const std::vector<std::vector<int>> cells = CellsAtPoints();
    std::fprintf(fp, "POINT_DATA %d\n", shown.count());
    std::fprintf(fp, "VECTORS Velocity float\n");
    for (int p : shown.points()) {
        const std::vector<int>& at = cells[static_cast<size_t>(p)];
        std::fprintf(fp, "%lf %lf %lf\n", PointMean(at, [](int c) { return Cu[c]; }),
                     PointMean(at, [](int c) { return Cv[c]; }), PointMean(at, [](int c) { return Cw[c]; }));
    }
    for (int v = 0; v < NoPlotVariables; ++v) {
        const PlotVariableRecord& r = PlotVariables[v];
        MarkPlotEntry(r);
        const std::string name = PlotVariableName(r, PlotWriter::kVtk3D);
        std::fprintf(fp, "\nSCALARS %s float\n", name.c_str());
        std::fprintf(fp, "LOOKUP_TABLE default\n");
        for (int p : shown.points()) {
            if (IsNodeLetter(r.letter)) {
                std::fprintf(fp, "%lf\n", PlotNodeValue(r.letter, Pkooi[p], Pkooj[p]));
                continue;
            }
            const auto value = [&r](int c) { return PlotCellValue(r.letter, c, EntryLayer(r), r.size, r.size); };
            const std::vector<int>& at = cells[static_cast<size_t>(p)];
            std::fprintf(fp, "%lg\n", IsBedPointLetter(r.letter) ? BedPointMean(p, at, value) : PointMean(at, value));
        }
    }
}

}  // namespace

void WriteParaView3U(int) {
    const std::string name = Vtk3DName();
    RequirePointCellCounts(name);
    SetPointGridNodes();
    SetPointMerges(1, NoPoints);
    const ShownPoints shown;
    const bool written = WriteOutputFile(name, [&shown](FILE* fp) {
        WriteGrid(fp, shown);
        WriteFields(fp, shown);
    });
    if (!written) FailOutputFile(name, name);
}
