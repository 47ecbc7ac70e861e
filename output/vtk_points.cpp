#include "output/vtk_points.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The text of v with six decimals; true when a float read from it prints
// that text again.
bool FloatKeeps(const char* text, double v) {
    // Below 16 a float is finer than half of the last decimal written.
    if (std::fabs(v) < 16.0) return true;
    char again[64];
    std::snprintf(again, sizeof again, "%lf", static_cast<double>(std::strtof(text, nullptr)));
    return std::strcmp(again, text) == 0;
}

}  // namespace

void VtkPoints::add(double x, double y, double z) {
    const double xyz[3] = {x, y, z};
    for (int k = 0; k < 3; ++k) {
        char text[64];
        std::snprintf(text, sizeof text, "%lf", xyz[k]);
        needsDouble_ = needsDouble_ || !FloatKeeps(text, xyz[k]);
        lines_ += text;
        lines_ += k < 2 ? ' ' : '\n';
    }
    ++count_;
}

void VtkPoints::write(FILE* fp) const {
    std::fprintf(fp, "POINTS %d %s\n", count_, needsDouble_ ? "double" : "float");
    std::fwrite(lines_.data(), 1, lines_.size(), fp);
}
