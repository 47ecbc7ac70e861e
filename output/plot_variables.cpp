/*
 * Computes what each G 24 plot letter shows at a cell, a bed column or a structured grid node, and
 * builds the name each of the four plot writers gives that letter. A cell letter either reads one
 * field or derives a column quantity by walking the Ccellb and Ccellt links. Bed-column letters
 * are answered by BedColumnValue, whether they are reached from a cell through its Cbedcell or
 * from a bed entry directly. Names come from a per-letter pattern table whose placeholders are
 * filled from the entry's level, size and layer and from the grain percentile.
 */
#include "output/plot_variables.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "output/results_writers.h"
#include "state/globals.h"

namespace {

// Degrees per radian as the plot files have always shown them (180 / 3.1415).
constexpr double kDegrees = 57.29746936176985;

// Visits c and every cell above it.
template <class Visit>
void ForColumnFrom(int c, Visit visit) {
    // Stops at the first non-positive link or after NoCells visits, so a cycle in Ccellt cannot
    // loop forever; c = 0 visits nothing.
    for (int steps = 0; c > 0 && steps < NoCells; ++steps) {
        visit(c);
        c = ValueAt(Ccellt, c);
    }
}

double Speed(int c) {
    const double u = ValueAt(Cu, c), v = ValueAt(Cv, c);
    return std::sqrt(u * u + v * v);
}

double Degrees(double radians) { return radians * kDegrees; }

// Rounding can carry a cosine or sine a hair past 1, where the arc is not defined.
double Unit(double v) { return std::clamp(v, -1.0, 1.0); }

// Running totals over a column's cells; Ckdist is taken as half a cell's height, so a cell with
// Ckdist 0.25 adds 0.5 to height.
struct ColumnSums {
    int n = 0;
    double height = 0.0;      // sum of 2 Ckdist
    double speed = 0.0;       // sum of the speeds
    double kdist = 0.0;       // sum of Ckdist
    double kdistSpeed = 0.0;  // sum of Ckdist times the speed
};

// Sums from c up to the top of the column; c = 0 leaves every total at 0.
ColumnSums SumColumn(int c) {
    ColumnSums s;
    ForColumnFrom(c, [&s](int k) {
        const double half = ValueAt(Ckdist, k), speed = Speed(k);
        ++s.n;
        s.height += 2.0 * half;
        s.speed += speed;
        s.kdist += half;
        s.kdistSpeed += half * speed;
    });
    return s;
}

double ReynoldsNumber(int c) {
    const int cb = ColumnBottomCell(c);
    if (cb == 0) return 0.0;
    const ColumnSums s = SumColumn(cb);
    return (s.speed * 1000000.0 / (s.n + 1e-20)) * s.height;
}

// The arc cosine of the Fvecz entry of the bottom cell's Csurfb face, in degrees: 1 gives 0 and
// 0.5 gives about 60.
double BedSlope(int c) {
    const int cb = ColumnBottomCell(c);
    if (cb == 0) return 0.0;
    return Degrees(std::acos(Unit(ValueAt(Fvecz, ValueAt(Csurfb, cb)))));
}

// The cross product over the product of the speeds is the signed sine of the turn from bottom to
// top velocity: bottom (1, 0) and top (0, 1) give 1, so 90 degrees; a still cell gives 0.
double SecondaryCurrentAngle(int c) {
    const int cb = ColumnBottomCell(c), ct = ColumnTopCell(c);
    const double ub = ValueAt(Cu, cb), vb = ValueAt(Cv, cb);
    const double ut = ValueAt(Cu, ct), vt = ValueAt(Cv, ct);
    const double r = (ub * vt - ut * vb) / std::sqrt((ub * ub + vb * vb) * (ut * ut + vt * vt) + 1e-20);
    return Degrees(std::asin(Unit(r)));
}

// Speed weighted by Ckdist: cells with Ckdist 0.1 at speed 2 and 0.3 at speed 1 give (0.2 + 0.3) /
// 0.4 = 1.25.
double DepthAveragedVelocity(int c) {
    const int cb = ColumnBottomCell(c);
    if (cb == 0) return 0.0;
    const ColumnSums s = SumColumn(cb);
    return s.kdistSpeed / (s.kdist + 1e-20);
}

// Mean speed over the root of 9.81 times the column height: one cell of height 1 at speed 1 gives
// 1 / 3.13 = 0.32; a sum with no cells gives 0.
double FroudeNumber(int c) {
    const ColumnSums s = SumColumn(ColumnBottomCell(c));
    return s.speed / (s.n * std::sqrt(9.81 * s.height) + 1e-20);
}

// The largest Ck from c up to the top; the first cell seeds the search, so negative values are
// kept, and c = 0 gives 0.
double LargestK(int c) {
    double k = 0.0;
    bool first = true;
    ForColumnFrom(c, [&](int n) {
        const double v = ValueAt(Ck, n);
        if (first || v > k) k = v;
        first = false;
    });
    return k;
}

// Bed roughness over the height of the cells from c upward, which is the whole column only when c
// is the bottom cell.
double RoughnessPerDepth(int c, int b) {
    double height = 0.0;
    ForColumnFrom(c, [&height](int k) { height += 2.0 * ValueAt(Ckdist, k); });
    return ValueAt(Broughness, b) / (height + 1e-20);
}

double CellsToTop(int c) {
    int n = 0;
    ForColumnFrom(c, [&n](int) { ++n; });
    return std::max(n, 1);
}

// Adds size slot 0 of each bed layer, the slot letter L shows for a single layer.
double BedThickness(int b) {
    double sum = 0.0;
    for (int k = 0; k < NoBedLayers; ++k) sum += ValueAt(BSedDistrib, k, 0, b);
    return sum;
}

// The size index with the largest fraction in layer 1; ties keep the smaller index, and 0 comes
// back when no fraction is above 0.
double LargestFractionSize(int b) {
    int best = 0;
    double largest = 0.0;
    for (int k = 1; k <= NoSizes; ++k) {
        const double f = ValueAt(BSedDistrib, 1, k, b);
        if (f > largest) {
            largest = f;
            best = k;
        }
    }
    return best;
}

double Diameter0(int k) { return k >= 0 && k <= kMaxSizes ? Diameter[k] : 0.0; }

// The diameter at the cumulative fraction GrainPercentile of layer L, between
// the middles of two neighbouring sizes (sizes run coarsest first).
double GrainDiameter(int layer, int b) {
    // The walk starts at the last size and adds half a fraction before each test, so s is the
    // cumulative fraction up to the middle of size k. With fractions 0.3, 0.5 and 0.2 for sizes 1
    // to 3 and percentile 0.5, s reaches 0.1, then 0.45, then 0.85 at k = 1, so t = 2 (0.85 - 0.5)
    // / 0.8 = 0.875, giving 0.875 of size 2's diameter plus 0.125 of size 1's.
    const int n = NoSizes;
    const double g = GrainPercentile;
    // With no sizes, the diameter in slot 0, or 0 for a negative count.
    if (n < 1) return Diameter0(n);
    auto f = [&](int k) { return ValueAt(BSedDistrib, layer, k, b); };
    double s = 0.0;
    int k = n;
    for (;;) {
        s += f(k) / 2.0;
        if (s > g || k == 1) break;
        s += f(k) / 2.0;
        --k;
    }
    // A percentile below the middle of the last size, or a single size, takes the last size's
    // diameter.
    if (n == 1 || k == n) return Diameter0(n);
    // Reached only at k = 1 with the percentile past the first size's middle: that size's
    // diameter.
    if (g > s) return Diameter0(1);
    // The position of the percentile between the middles of sizes k + 1 and k, held to 0..1.
    double t = 2.0 * (s - g) / (f(k) + f(k + 1) + 1e-20);
    if (t > 1.0) t = 1.0;
    if (t <= 0.0) t = 0.0;
    return t * Diameter0(k + 1) + (1.0 - t) * Diameter0(k);
}

// Near-surface vertical gradient of the temperature (component 0), for the
// two vertical resolutions that have weights.
double TemperatureGradient(int c) {
    // Collects eight cells downward from the top of the column through Ccellb.
    auto temperature = [](int k) { return ValueAt(Components, 0, k); };
    int cell[8];
    cell[0] = ColumnTopCell(c);
    for (int n = 1; n < 8; ++n) cell[n] = ValueAt(Ccellb, cell[n - 1]);
    if (NoGridLinesZ == 12) {
        return -0.222 * temperature(cell[0]) - 0.639 * temperature(cell[1]) + 0.444 * temperature(cell[2]) +
               0.417 * temperature(cell[3]);
    }
    // With 20 lines the weights start at the second cell, so the top cell does not count.
    if (NoGridLinesZ == 20) {
        return -0.1667 * temperature(cell[1]) - 0.5 * temperature(cell[2]) - 0.3333 * temperature(cell[3]) +
               0.4167 * temperature(cell[4]) + 0.0833 * temperature(cell[5]) + 0.4167 * temperature(cell[6]) +
               0.0833 * temperature(cell[7]);
    }
    return 0.0;
}

double GridzAt(int i, int j, int slot) { return ValueAt(Gridz, i, j, slot); }

// The letters whose value belongs to the cell's water column b.
double BedColumnValue(char letter, int b, int layer, int size) {
    // Each letter here must also be listed in IsBedColumnLetter, or PlotCellValue never sends it
    // here.
    switch (letter) {
        case 'G': return ValueAt(Bgroundwater, b);
        case 'L': return ValueAt(BSedDistrib, layer, 0, b);
        case 'N': return ValueAt(BlayerValue, layer, b);
        case 'O': return ValueAt(BpotentialConc, size, b);
        case 'Q': return ValueAt(Bmorphology, b);
        case 'U': return ValueAt(Bedmove, b);
        case 'a': return GrainDiameter(layer, b);
        case 'b': return ValueAt(BbedformHeight, b);
        case 'f': return ValueAt(BSedDistrib, layer, size, b);
        case 'l': return BedThickness(b);
        case 'o': return LargestFractionSize(b);
        default: return 0.0;
    }
}

// The cell letters answered from the bed column; a letter listed here but missing from
// BedColumnValue shows 0.
bool IsBedColumnLetter(char letter) {
    return std::string_view("GLNOQUabflo").find(letter) != std::string_view::npos;
}

}  // namespace

// At most `levels` steps up, staying at the top cell when the link runs out: levels 0 returns c,
// so PlanCell's PlanCellLevel - 1 makes level 1 the bottom cell.
int CellUp(int c, int levels) {
    for (int n = 0; n < levels; ++n) {
        const int t = ValueAt(Ccellt, c);
        if (t <= 0) break;
        c = t;
    }
    return c;
}

int ColumnBottomCell(int c) {
    for (int steps = 0; steps < NoCells; ++steps) {
        const int below = ValueAt(Ccellb, c);
        if (below <= 0) break;
        c = below;
    }
    return c;
}

// Bed-column letters are answered through the cell's Cbedcell before the switch; the others read
// the cell itself, or its column from c upward.
double PlotCellValue(char letter, int c, int layer, int size, int component) {
    const int b = ValueAt(Cbedcell, c);
    if (IsBedColumnLetter(letter)) return BedColumnValue(letter, b, layer, size);
    switch (letter) {
        case 'A': return ReynoldsNumber(c);
        case 'B': return BedSlope(c);
        case 'C': return SecondaryCurrentAngle(c);
        case 'D': return DepthAveragedVelocity(c);
        case 'E': return ValueAt(Cepsilon_res, c);
        case 'F': return FroudeNumber(c);
        case 'H': {
            const double u = ValueAt(Cu_res, c), v = ValueAt(Cv_res, c);
            return std::sqrt(u * u + v * v);
        }
        case 'I': return ValueAt(Ceddyviscz, c);
        case 'J': return LargestK(c);
        case 'K': return ValueAt(Ck_res, c);
        case 'P': return ValueAt(Cporosity, c);
        case 'R': return ValueAt(Cpres_res, c);
        case 'T': return ValueAt(Cstress, 0, c);
        case 'V':
        case 'u': return Speed(c);
        case 'W': return ValueAt(Cw_res, c);
        case 'c': return ValueAt(conc, size, c);
        case 'd': return ValueAt(Ceddyvisc, c);
        case 'e': return ValueAt(Cepsilon, c);
        case 'h': return RoughnessPerDepth(c, b);
        case 'i': return CellsToTop(c);
        case 'k': return ValueAt(Ck, c);
        // Only a cell with no cell below (Ccellb 0) shows 300 times Ck; the cells above it show 0.
        case 'm': return ValueAt(Ccellb, c) == 0 ? 300.0 * ValueAt(Ck, c) : 0.0;
        case 'p': return ValueAt(Pres, c);
        case 'q': return ValueAt(Components, component, c);
        case 'r': {
            const double r = ValueAt(Broughness, b);
            // A bed roughness under 1e-15 gives way to the cell's own Croughness.
            return r < 1e-15 ? ValueAt(Croughness, c) : r;
        }
        case 'w': return ValueAt(Cw, c);
        case 'x': return TemperatureGradient(c);
        default: return 0.0;
    }
}

// Unlike the cell letters, m reads the cell over the bed column through Bcellt, r takes the bed
// roughness with no cell fallback, and Q and o show 0.
double PlotBedValue(char letter, int b, int layer, int size) {
    switch (letter) {
        case 'r': return ValueAt(Broughness, b);
        case 'm': {
            const int c = ValueAt(Bcellt, b);
            return c > 0 ? 300.0 * ValueAt(Ck, c) : 0.0;
        }
        case 'Q':
        case 'o': return 0.0;
        default: return BedColumnValue(letter, b, layer, size);
    }
}

bool IsNodeLetter(char letter) { return std::string_view("stvyz").find(letter) != std::string_view::npos; }

double PlotNodeValue(char letter, int i, int j) {
    // Slot 1 of Gridz is the bed and slot NoGridLinesZ the water level, so y is their difference.
    const double bed = GridzAt(i, j, 1);
    switch (letter) {
        case 's': return ValueAt(GridLevels, 1, i, j);
        case 't': return bed - ValueAt(GridLevels, 3, i, j);
        case 'v': return GridzAt(i, j, NoGridLinesZ);
        case 'y': return GridzAt(i, j, NoGridLinesZ) - bed;
        case 'z': return bed;
        default: return 0.0;
    }
}

void MarkPlotEntry(const PlotVariableRecord& r) {
    bnodem = EntryLayer(r);
    lnodem = r.size;
}

void PreparePlotsForDivergence() {
    if (NoPlotVariables == 0) {
        // The string_view ends where the literal does, so nine entries are added.
        for (char letter : std::string_view("yvmpsuwiz")) PlotVariables[NoPlotVariables++] = {0, 0, letter};
    }
    // Only while at most 294 entries are listed, so the two added leave at most 296.
    if (CellResidualFlag == 1 && NoPlotVariables <= 294) {
        PlotVariables[NoPlotVariables++] = {1, 0, 'R'};
        PlotVariables[NoPlotVariables++] = {1, 0, 'K'};
    }
    OutputSelector = 91;
}

namespace {

// Names by letter, in the order Tecplot plan, Tecplot 3D, VTK plan, VTK 3D.
// In a name, {l} stands for the entry's level, {s} for its size, {L} for its
// layer plus one and {G} for the grain percentile in per cent.
struct PlotNames {
    // Column n of name holds the name for PlotWriter value n, so the order must follow that enum.
    char letter;
    const char* name[4];
};

// An Error entry is the text written where that writer has no name for the letter; letters missing
// from the table get the same.
constexpr PlotNames kPlotNames[] = {
    {'A', {"Reynolds number", "Reynolds number", "Reynolds_number", "Reynolds_number"}},
    {'B', {"Bed slope ", "Bed slope ", "Error", "Bed_slope"}},
    {'C', {"Secondary current angle ", "Secondary current angle ", "Error", "Secondary_current_angle"}},
    {'D', {"Depth-averaged velocity", "Depth-averaged velocity", "Depth-averaged_velocity", "Depth-averaged_velocity"}},
    {'E', {"Residual epsilon {l} ", "Residual epsilon {l} ", "Residual_epsilon_{l}", "Residual_epsilon"}},
    {'F', {"Froude number", "Froude number", "Froude_number", "Froude_number"}},
    {'G', {"Error", "Error", "Groundwater_level_[m]", "Groundwater_level_[m]"}},
    {'H',
     {"Residual horizontal velocity {l} ", "Residual horizontal velocity {l} ", "Residual_horizontal_velocity_{l}",
      "Residual_horizontal_velocity"}},
    {'I', {"Eddy-viscosity-vert{l} ", "Eddy-viscosity-vert {l} ", "Error", "Error"}},
    {'J', {"Error", "Error", "Max_kinetic_energy", "Error"}},
    {'K', {"Residual k {l} ", "Residual k {l} ", "Residual_k_{l}", "Residual_k"}},
    {'L',
     {"Sediment layer {l} thickness", "Top sediment layer thickness", "Sediment_layer_thickness_level_{L}",
      "Top_sediment_layer_thickness"}},
    {'M', {"Error", "Error", "Sediment_slide_elevation_changes_[m]", "Sediment_slide_elevation_changes_[m]"}},
    {'N', {"Bed solid fraction layer {l} ", "Error", "Bed_sediment_fraction_layer_{l}", "Error"}},
    {'O',
     {"Potential bed concentration ", "Potential bed concentration ", "Potential_sediment_concentration_{s}",
      "Potential_bed_concentration"}},
    {'P', {"Porosity {l} ", "Porosity {l} ", "Porosity_{l}", "Porosity"}},
    {'R', {"Residual pressure {l} ", "Residual pressure {l} ", "Residual_pressure_{l}", "Residual_pressure"}},
    {'U', {"Error", "Error", "Bed_movement_in_time_step_[m]", "Bed_movement_in_time_step_[m]"}},
    {'V', {"Horiz. velocity", "Horiz. velocity", "Horiz_velocity", "Horiz_velocity"}},
    {'W',
     {"Residual vertical velocity {l} ", "Residual vertical velocity {l} ", "Residual_vertical_velocity_{l}",
      "Residual_vertical_velocity"}},
    {'a', {"D{G} level {l}", "D{G} layer {L}", "D{G}_level_{L}", "D{G}_level{L}"}},
    {'b', {"Bed form height", "Bed form height", "Bed_form_height", "Bed_form_height"}},
    {'c',
     {"Sediment conc. lev {l} size {s}", "Sediment conc. lev {l} size {s}", "Sediment_conc_lev_{l}_size_{s}",
      "Sediment_conc_size_{s}"}},
    {'d', {"Eddy-viscosity-horiz {l} ", "Eddy-viscosity-horiz {l} ", "Eddy-viscosity_{l}", "Eddy-viscosity"}},
    {'e', {"Epsilon", "Epsilon", "Epsilon", "Epsilon"}},
    {'f',
     {"Bed sediment fraction, size {s}, level {l}", "Bed sediment fraction, size {s}",
      "Bed_sediment_fraction_size_{s}", "Bed_sediment_fraction_size_{s}"}},
    {'g', {"Error", "Water_level", "Error", "Error"}},
    {'h', {"Roughness/Depth", "Roughness/Depth", "Roughness/Depth", "Roughness/Depth"}},
    {'i',
     {"No. cells vertical direction", "No_cells vertical direction", "No_cells_vertical_direction",
      "No_cells_vertical_direction"}},
    {'k', {"Turbulent k {l} ", "Turbulent k {l} ", "Turbulent_k_{l}", "Turbulent_k"}},
    {'l', {"Bed sediment thickness", "Bed sediment thickness", "Bed_sediment_thickness", "Bed_sediment_thickness"}},
    {'m', {"Bed shear", "Bed_shear", "Bed_shear", "Bed_shear"}},
    {'o', {"Maximum size fraction ", "Error", "Error", "Error"}},
    {'p', {"Pressure {l} ", "Pressure_{l} ", "Pressure_{l}", "Pressure"}},
    {'q', {"Water Quality {l} ", "Water Quality {l} ", "Water_Quality_{l} ", "Water_Quality_{s} "}},
    {'r', {"Roughness", "Roughness", "Roughness", "Roughness"}},
    {'s', {"Bed movement", "Bed movement", "Bed_movement", "Bed_movement"}},
    {'t', {"Sediment thickness", "Sediment thickness", "Sediment_thickness", "Sediment_thickness"}},
    {'u', {"Horiz. velocity", "Horiz. velocity", "Horiz_velocity", "Horiz_velocity"}},
    {'v', {"Water level", "Water level", "Water_level", "Water_level"}},
    {'w', {"Uz {l} ", "Uz {l} ", "Uz_{l}", "Uz"}},
    {'x', {"Temperature gradient", "Temperature gradient", "Temperature_gradient", "Temperature_gradient"}},
    {'y', {"Depth", "Depth", "Depth", "Depth"}},
    {'z', {"Bed level", "Bed level", "Bed_level", "Bed_level"}},
};

// The percentile of the grain-size letter in whole per cent. A fraction like
// 0.29 is 28.999... times 100, so the product is rounded before it is cut.
int GrainPercent() { return static_cast<int>(std::floor(100.0 * GrainPercentile + 1e-9)); }

// Two digits, blank-padded; a VTK name cannot hold a blank (the reader would
// split the name there), so it is zero-padded.
std::string TwoDigits(int v, bool vtk) {
    // 7 becomes ' 7', or '07' in a VTK name; 50 and 100 are left as they are.
    std::string s = std::to_string(v);
    if (s.size() < 2) s.insert(0, 2 - s.size(), vtk ? '0' : ' ');
    return s;
}

}  // namespace

// Takes the pattern of the last table row with the entry's letter and copies it, replacing each
// three-character placeholder. In the VTK plan file, entry c at level 2 and size 3 gives
// Sediment_conc_lev_2_size_3, and letter a at level 1 with percentile 0.05 gives D05_level_1; in
// the Tecplot plan file that same a entry gives D 5 level 1.
std::string PlotVariableName(const PlotVariableRecord& r, PlotWriter writer) {
    const char* pattern = "Error";
    for (const PlotNames& n : kPlotNames) {
        if (n.letter == r.letter) pattern = n.name[static_cast<int>(writer)];
    }
    const bool vtk = writer == PlotWriter::kVtkPlan || writer == PlotWriter::kVtk3D;
    std::string name;
    for (const char* p = pattern; *p != '\0'; ++p) {
        // p[1] is tested before p[2] is read, so a '{' at the end of a pattern is copied as text.
        if (p[0] == '{' && p[1] != '\0' && p[2] == '}') {
            switch (p[1]) {
                case 'l': name += std::to_string(r.level); break;
                case 's': name += std::to_string(r.size); break;
                case 'L': name += std::to_string(EntryLayer(r) + 1); break;
                // Any other placeholder letter, G among them, writes the grain percentile.
                default: name += TwoDigits(GrainPercent(), vtk); break;
            }
            p += 2;
        } else {
            name += *p;
        }
    }
    return name;
}
