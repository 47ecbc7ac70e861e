// The points of a legacy VTK file, six decimals a coordinate as the plot
// files have always written them. The file declares them `float` where a
// float holds every digit written, and `double` where it would not: a grid
// at real-world coordinates (a survey in UTM, x near 500,000 m) has its
// points rounded by a float to a few centimetres, and a reader that takes
// the declaration merges them and shows cells without volume.
#pragma once

#include <cstdio>
#include <string>

class VtkPoints {
public:
    void add(double x, double y, double z);
    int count() const { return count_; }
    // "POINTS n float" (or double), then a line "x y z" per point.
    void write(FILE* fp) const;

private:
    std::string lines_;
    int count_ = 0;
    bool needsDouble_ = false;
};
