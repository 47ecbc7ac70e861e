// A closed triangulated surface of a structure, from its outline given as
// pairs of points in `weir,txt`, as the ASCII STL file `weir.stl`.
//
// The outline is read line by line and each line must hold six numbers: a
// line read only in part (a decimal comma, a word) would otherwise end the
// outline there and close the rings early, and a missing outline would give
// an empty solid. Both are refused, naming the line, before anything is
// written, and so is an outline whose surface encloses no volume.
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/fatal.h"
#include "base/output_file.h"
#include "base/status.h"
#include "base/text_input.h"
#include "output/output_names.h"
#include "output/output_services.h"

namespace {

constexpr char kOutlineFile[] = "weir,txt";
constexpr char kSolidName[] = "weir_construction";
constexpr int kMaxWeirLines = 499;
// Six numbers need far less; a longer line is damage, not an outline.
constexpr size_t kMaxLineBytes = 4096;
// A damaged outline, as the other input files' damaged values end the run.
constexpr int kDamagedOutlineStatus = -6;

struct Vertex {
    double x, y, z;
};

// `line` 0 for a fault of the whole outline.
[[noreturn]] void RefuseOutline(long line, const std::string& what) {
    const std::string at = line > 0 ? " at line " + std::to_string(line) : std::string();
    SetStatusText(" Error reading %s file%s ", kOutlineFile, at.c_str());
    FailWithLog(kDamagedOutlineStatus, "Error reading the '%s' file%s: %s\n", kOutlineFile, at.c_str(), what.c_str());
}

// The word in quotes as it can be shown in a message, at most 40 bytes of it.
std::string Quoted(std::string_view word) {
    std::string quoted(1, '\'');
    quoted += ShownBytes(word.substr(0, 40));
    quoted += '\'';
    return quoted;
}

// The next line of `fp` without its newline; false at the end of the file.
// A line longer than kMaxLineBytes refuses the outline.
bool NextLine(FILE* fp, long line, std::string& text) {
    text.clear();
    int c = std::getc(fp);
    if (c == EOF) return false;
    for (; c != EOF && c != '\n'; c = std::getc(fp)) {
        if (text.size() == kMaxLineBytes) {
            RefuseOutline(line, "the line is longer than " + std::to_string(kMaxLineBytes) + " bytes");
        }
        text.push_back(static_cast<char>(c));
    }
    return true;
}

bool Same(const Vertex& a, const Vertex& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The rings P and Q of the outline, one pair of points per line; blank lines
// are passed over. A line that repeats the one before it, and a last line
// that repeats the first (as GIS tools close a ring), adds no corner: kept,
// it would give facets without area and edges of one facet each. A closing
// repeat may stand after the 499th line.
void ReadOutline(FILE* fp, std::vector<Vertex>& p, std::vector<Vertex>& q) {
    const std::string tooMany = "an outline has at most " + std::to_string(kMaxWeirLines) +
                                " lines; this line and those after it would be left out";
    std::string text;
    std::vector<std::string_view> words;
    long closingLine = 0;  // a line past the last that repeats the first
    for (long line = 1; NextLine(fp, line, text); ++line) {
        SplitWords(text, words, 7);
        if (words.empty()) continue;
        if (words.size() != 6) {
            RefuseOutline(line, "a line of the outline holds six numbers, x1 y1 z1 x2 y2 z2");
        }
        double v[6];
        for (size_t k = 0; k < 6; ++k) {
            if (!WholeReal(words[k], &v[k])) RefuseOutline(line, Quoted(words[k]) + " is not a finite number");
        }
        const Vertex a{v[0], v[1], v[2]}, b{v[3], v[4], v[5]};
        if (!p.empty() && Same(a, p.back()) && Same(b, q.back())) continue;
        if (closingLine > 0) RefuseOutline(closingLine, tooMany);
        if (p.size() == kMaxWeirLines) {
            if (!Same(a, p.front()) || !Same(b, q.front())) RefuseOutline(line, tooMany);
            closingLine = line;
            continue;
        }
        p.push_back(a);
        q.push_back(b);
    }
    if (p.empty()) RefuseOutline(0, "it holds no outline (lines of six numbers, x1 y1 z1 x2 y2 z2)");
    while (p.size() > 1 && Same(p.back(), p.front()) && Same(q.back(), q.front())) {
        p.pop_back();
        q.pop_back();
    }
}

using Triangle = std::array<Vertex, 3>;

Vertex Minus(const Vertex& a, const Vertex& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

Vertex Cross(const Vertex& a, const Vertex& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double Dot(const Vertex& a, const Vertex& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The unit normal by the right-hand rule of the corners' order; 0 0 0 for a
// triangle without area. Adding 0.0 writes a negative zero as 0.
Vertex UnitNormal(const Triangle& t) {
    const Vertex n = Cross(Minus(t[1], t[0]), Minus(t[2], t[0]));
    const double length = std::sqrt(Dot(n, n));
    if (!(length > 0.0) || !std::isfinite(length)) return {0.0, 0.0, 0.0};
    return {n.x / length + 0.0, n.y / length + 0.0, n.z / length + 0.0};
}

void WriteFacet(FILE* fp, const Triangle& t) {
    const Vertex n = UnitNormal(t);
    std::fprintf(fp, " facet normal %.9g %.9g %.9g\n", n.x, n.y, n.z);
    std::fprintf(fp, "  outer loop\n");
    for (const Vertex& v : t) std::fprintf(fp, "   vertex %lf %lf %lf\n", v.x, v.y, v.z);
    std::fprintf(fp, "  endloop\n");
    std::fprintf(fp, " endfacet\n");
}

// The mean of the ring; refuses the outline when its sums overflow.
Vertex Centroid(const std::vector<Vertex>& ring) {
    Vertex c{0.0, 0.0, 0.0};
    for (const Vertex& v : ring) {
        c.x += v.x;
        c.y += v.y;
        c.z += v.z;
    }
    const double n = static_cast<double>(ring.size());
    c = {c.x / n, c.y / n, c.z / n};
    if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z)) {
        RefuseOutline(0, "its coordinates are too large to be averaged into the centre of a cap");
    }
    return c;
}

// A band between the two rings and a fan closing each ring at its centroid.
// The rings' turn follows the order of the lines and which ring lies above,
// so the winding alone says nothing of the outside. Where two corners of a
// facet are one point (a point that repeats on one ring, a line whose two
// points meet, a ring drawn to a point) the facet has no area and is left
// out: the facets around it close the surface without it.
std::vector<Triangle> Triangles(std::vector<Vertex>& p, std::vector<Vertex>& q, const Vertex& pc, const Vertex& qc) {
    std::vector<Triangle> t;
    const auto add = [&t](const Vertex& a, const Vertex& b, const Vertex& c) {
        if (!Same(a, b) && !Same(b, c) && !Same(c, a)) t.push_back({a, b, c});
    };
    const size_t n = p.size();
    p.push_back(p[0]);
    q.push_back(q[0]);
    for (size_t k = 0; k < n; ++k) {
        add(p[k], q[k], p[k + 1]);
        add(p[k + 1], q[k], q[k + 1]);
    }
    for (size_t k = 0; k < n; ++k) add(p[k], p[k + 1], pc);
    for (size_t k = 0; k < n; ++k) add(q[k + 1], q[k], qc);
    return t;
}

// The volume the facets enclose, positive when they wind outward (counter-
// clockwise seen from outside), as STL readers take the outside. Taken about
// the centre of the caps, so that coordinates far from the origin lose no
// digits to it.
double SignedVolume(const std::vector<Triangle>& triangles, const Vertex& origin) {
    double six = 0.0;
    for (const Triangle& t : triangles) {
        six += Dot(Minus(t[0], origin), Cross(Minus(t[1], origin), Minus(t[2], origin)));
    }
    return six / 6.0;
}

// The largest extent of the outline along x, y or z (infinite when the
// coordinates are too far apart to be subtracted).
double Extent(const std::vector<Vertex>& p, const std::vector<Vertex>& q) {
    Vertex lo = p[0], hi = p[0];
    for (const std::vector<Vertex>* ring : {&p, &q}) {
        for (const Vertex& v : *ring) {
            lo = {std::fmin(lo.x, v.x), std::fmin(lo.y, v.y), std::fmin(lo.z, v.z)};
            hi = {std::fmax(hi.x, v.x), std::fmax(hi.y, v.y), std::fmax(hi.z, v.z)};
        }
    }
    return std::fmax(hi.x - lo.x, std::fmax(hi.y - lo.y, hi.z - lo.z));
}

// A surface that encloses nothing (one line, lines that repeat one pair or
// one point, rings that lie in one plane) is no structure: every facet would
// have no area or face both ways. The volume is measured against the cube of
// the outline's extent, far above the rounding of the sums.
void RefuseEmptySolid(double volume, double extent) {
    constexpr double kLeastRelativeVolume = 1e-10;
    if (!std::isfinite(volume) || !std::isfinite(extent) || !std::isfinite(extent * extent * extent)) {
        RefuseOutline(0, "its coordinates are too large for the volume it encloses to be computed");
    }
    if (!(std::fabs(volume) > kLeastRelativeVolume * extent * extent * extent)) {
        RefuseOutline(0, "it encloses no volume: its lines give two rings that close no solid (one line, repeated "
                         "lines or points, or all points in one plane)");
    }
}

void WriteWeir(FILE* fp, const std::vector<Triangle>& triangles) {
    std::fprintf(fp, "solid %s\n", kSolidName);
    for (const Triangle& t : triangles) WriteFacet(fp, t);
    std::fprintf(fp, "endsolid %s", kSolidName);
}

}  // namespace

int WriteWeirStl() {
    std::vector<Vertex> p, q;
    {
        InputFile in(kOutlineFile);
        if (!in) return 1;
        ReadOutline(in.get(), p, q);
    }
    const Vertex pc = Centroid(p), qc = Centroid(q);
    const double extent = Extent(p, q);
    std::vector<Triangle> triangles = Triangles(p, q, pc, qc);
    const Vertex middle{0.5 * pc.x + 0.5 * qc.x, 0.5 * pc.y + 0.5 * qc.y, 0.5 * pc.z + 0.5 * qc.z};
    const double volume = SignedVolume(triangles, middle);
    RefuseEmptySolid(volume, extent);
    if (volume < 0.0) {
        for (Triangle& t : triangles) std::swap(t[1], t[2]);
    }
    if (!WriteOutputFile("weir.stl", [&](FILE* fp) { WriteWeir(fp, triangles); })) {
        FailOutputFile("weir.stl", "weir.stl");
    }
    return 0;
}
