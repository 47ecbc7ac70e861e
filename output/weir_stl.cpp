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
#include <cstddef>
#include <cstdio>
#include <map>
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
void ReadOutline(FILE* fp, std::vector<Vertex>& p, std::vector<Vertex>& q, std::vector<long>& lines) {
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
        lines.push_back(line);
    }
    if (p.empty()) RefuseOutline(0, "it holds no outline (lines of six numbers, x1 y1 z1 x2 y2 z2)");
    while (p.size() > 1 && Same(p.back(), p.front()) && Same(q.back(), q.front())) {
        p.pop_back();
        q.pop_back();
        lines.pop_back();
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

// The mean of the ring, about which the volume is taken; refuses the
// outline when its sums overflow.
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
        RefuseOutline(0, "its coordinates are too large to be averaged into the centre of the solid");
    }
    return c;
}

// One ring of the outline: its corners, the line each stands on, and how
// it is named in a refusal.
struct Ring {
    const std::vector<Vertex>& corners;
    const std::vector<long>& lines;
    const char* name;
};

using Corners = std::array<size_t, 3>;

// A ring seen along the normal of its plane, in coordinates from its first
// corner (so that a survey far from the origin loses no digits), with the
// tolerance of its cross products.
struct FlatRing {
    std::vector<size_t> at;  // the ring's corners, a point repeated in a row once
    std::vector<double> u, v;
    double tolerance = 0.0;
    // Twice the area of triangle (a, b, c) of positions in `at`, positive
    // when it turns as the ring does.
    double turn(size_t a, size_t b, size_t c) const {
        return (u[b] - u[a]) * (v[c] - v[a]) - (v[b] - v[a]) * (u[c] - u[a]);
    }
};

// The ring flattened; false for a ring that encloses no area (a point, a
// line, or coordinates too large to be subtracted), which gets no cap.
bool Flatten(const Ring& ring, FlatRing& f) {
    const std::vector<Vertex>& r = ring.corners;
    for (size_t k = 0; k < r.size(); ++k) {
        if (f.at.empty() || !Same(r[k], r[f.at.back()])) f.at.push_back(k);
    }
    while (f.at.size() > 1 && Same(r[f.at.back()], r[f.at.front()])) f.at.pop_back();
    const size_t n = f.at.size();
    if (n < 3) return false;
    const Vertex o = r[f.at[0]];
    std::vector<Vertex> d;
    double extent = 0.0;
    for (size_t k : f.at) {
        d.push_back(Minus(r[k], o));
        extent = std::fmax(extent, std::fmax(std::fabs(d.back().x), std::fmax(std::fabs(d.back().y), std::fabs(d.back().z))));
    }
    // Newell's normal: twice the area the ring encloses, by the right-hand
    // rule of its order, for a ring in one plane or not.
    Vertex normal{0.0, 0.0, 0.0};
    for (size_t k = 0; k < n; ++k) {
        const Vertex c = Cross(d[k], d[(k + 1) % n]);
        normal = {normal.x + c.x, normal.y + c.y, normal.z + c.z};
    }
    const double length = std::sqrt(Dot(normal, normal));
    f.tolerance = 1e-12 * extent * extent;
    if (!std::isfinite(length) || !std::isfinite(f.tolerance) || !(length > f.tolerance)) return false;
    const Vertex w{normal.x / length, normal.y / length, normal.z / length};
    // Two axes of the plane, turning about its normal as the ring does.
    const Vertex axis = std::fabs(w.x) < 0.5 ? Vertex{1.0, 0.0, 0.0} : Vertex{0.0, 1.0, 0.0};
    Vertex e1 = Cross(axis, w);
    const double e1Length = std::sqrt(Dot(e1, e1));
    e1 = {e1.x / e1Length, e1.y / e1Length, e1.z / e1Length};
    const Vertex e2 = Cross(w, e1);
    for (const Vertex& p : d) {
        f.u.push_back(Dot(p, e1));
        f.v.push_back(Dot(p, e2));
    }
    return true;
}

std::string LineWord(long line) { return "line " + std::to_string(line); }

// A cap covers the ring's outline once only where the ring goes round once
// without touching itself: a ring closed and then retraced, or one whose
// edges cross, would give a cap folded over itself.
void RefuseRingThatIsNoOutline(const Ring& ring, const FlatRing& f) {
    const size_t n = f.at.size();
    const auto line = [&](size_t k) { return ring.lines[f.at[k % n]]; };
    for (size_t a = 0; a < n; ++a) {
        for (size_t b = a + 1; b < n; ++b) {
            if (!Same(ring.corners[f.at[a]], ring.corners[f.at[b]])) continue;
            RefuseOutline(line(b), std::string(ring.name) + " comes back to its point of " + LineWord(line(a)) +
                                       " and goes on: a ring goes round once, and only a last line may repeat the "
                                       "first");
        }
    }
    const auto side = [&](size_t a, size_t b, size_t c) {
        const double t = f.turn(a, b, c);
        return t > f.tolerance ? 1 : t < -f.tolerance ? -1 : 0;
    };
    // Point c on segment (a, b), given that the three are in one line.
    const auto within = [&](size_t a, size_t b, size_t c) {
        return std::fmin(f.u[a], f.u[b]) - f.tolerance <= f.u[c] && f.u[c] <= std::fmax(f.u[a], f.u[b]) + f.tolerance &&
               std::fmin(f.v[a], f.v[b]) - f.tolerance <= f.v[c] && f.v[c] <= std::fmax(f.v[a], f.v[b]) + f.tolerance;
    };
    for (size_t a = 0; a < n; ++a) {
        const size_t b = (a + 1) % n, c = (a + 2) % n;
        // The next edge runs back along this one.
        if (side(a, b, c) == 0 && (within(a, b, c) || within(b, c, a))) {
            RefuseOutline(line(b), std::string(ring.name) + " turns back on itself at this line");
        }
        for (size_t k = a + 2; k < n; ++k) {
            const size_t l = (k + 1) % n;
            if (l == a) continue;
            const int s1 = side(a, b, k), s2 = side(a, b, l), s3 = side(k, l, a), s4 = side(k, l, b);
            const bool cross = s1 * s2 < 0 && s3 * s4 < 0;
            const bool touch = (s1 == 0 && within(a, b, k)) || (s2 == 0 && within(a, b, l)) ||
                               (s3 == 0 && within(k, l, a)) || (s4 == 0 && within(k, l, b));
            if (cross || touch) {
                RefuseOutline(line(k), std::string(ring.name) + " crosses itself: its edge from " + LineWord(line(a)) +
                                           " to " + LineWord(line(b)) + " meets its edge from " + LineWord(line(k)) +
                                           " to " + LineWord(line(l)));
            }
        }
    }
}

// The cap of a ring as triangles of its corners, each turning as the ring
// does, that cover its outline once (cut off ear by ear: a corner where
// the ring turns the way it goes round, with no other corner in or on the
// triangle it makes with its neighbours). None for a ring without area.
std::vector<Corners> Cap(const Ring& ring) {
    FlatRing f;
    if (!Flatten(ring, f)) return {};
    RefuseRingThatIsNoOutline(ring, f);
    std::vector<size_t> rest(f.at.size());
    for (size_t k = 0; k < rest.size(); ++k) rest[k] = k;
    std::vector<Corners> cap;
    const auto cutOff = [&](size_t k) {
        const size_t m = rest.size();
        const size_t a = rest[(k + m - 1) % m], b = rest[k], c = rest[(k + 1) % m];
        if (!(f.turn(a, b, c) > f.tolerance)) return false;
        for (size_t r : rest) {
            if (r == a || r == b || r == c) continue;
            if (f.turn(a, b, r) >= -f.tolerance && f.turn(b, c, r) >= -f.tolerance && f.turn(c, a, r) >= -f.tolerance) {
                return false;
            }
        }
        cap.push_back({f.at[a], f.at[b], f.at[c]});
        rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(k));
        return true;
    };
    while (rest.size() > 3) {
        bool cut = false;
        for (size_t k = 0; k < rest.size() && !cut; ++k) cut = cutOff(k);
        if (!cut) break;
    }
    if (rest.size() != 3 || !cutOff(1)) {
        RefuseOutline(0, std::string(ring.name) + " cannot be cut into triangles: its corners lie too close to "
                                                  "its edges for a cap to cover it once");
    }
    return cap;
}

// A band between the two rings and a cap on each. The rings' turn follows
// the order of the lines and which ring lies above, so the winding alone
// says nothing of the outside. Where two corners of a facet are one point
// (a point that repeats on one ring, a line whose two points meet, a ring
// drawn to a point) the facet has no area and is left out: the facets
// around it close the surface without it.
std::vector<Triangle> Triangles(std::vector<Vertex>& p, std::vector<Vertex>& q, const std::vector<long>& lines) {
    const std::vector<Corners> lowerCap = Cap({p, lines, "the ring of its first points (x1 y1 z1)"});
    const std::vector<Corners> upperCap = Cap({q, lines, "the ring of its second points (x2 y2 z2)"});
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
    // The band runs along each ring's edges the other way round from its cap.
    for (const Corners& c : lowerCap) add(p[c[0]], p[c[1]], p[c[2]]);
    for (const Corners& c : upperCap) add(q[c[2]], q[c[1]], q[c[0]]);
    return t;
}

// Every edge of a closed surface is run once each way, by the two facets
// that share it. A ring without area that does not go back over its own
// points (three points in a line, gone round once) leaves edges of one
// facet: the solid would be open there.
void RefuseOpenSurface(const std::vector<Triangle>& triangles) {
    using Point = std::array<double, 3>;
    std::map<std::pair<Point, Point>, int> runs;
    for (const Triangle& t : triangles) {
        for (size_t k = 0; k < 3; ++k) {
            const Vertex& a = t[k];
            const Vertex& b = t[(k + 1) % 3];
            ++runs[{{a.x, a.y, a.z}, {b.x, b.y, b.z}}];
        }
    }
    for (const auto& [edge, n] : runs) {
        const auto back = runs.find({edge.second, edge.first});
        if (n == 1 && back != runs.end() && back->second == 1) continue;
        char where[200];
        std::snprintf(where, sizeof where, "(%g %g %g) to (%g %g %g)", edge.first[0], edge.first[1], edge.first[2],
                      edge.second[0], edge.second[1], edge.second[2]);
        RefuseOutline(0, std::string("its rings give no closed surface: the edge from ") + where +
                             " has no facet on its other side (a ring that lies on a line must go back over its own "
                             "points)");
    }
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
    std::vector<long> lines;
    {
        InputFile in(kOutlineFile);
        if (!in) return 1;
        ReadOutline(in.get(), p, q, lines);
    }
    const Vertex pc = Centroid(p), qc = Centroid(q);
    const double extent = Extent(p, q);
    std::vector<Triangle> triangles = Triangles(p, q, lines);
    const Vertex middle{0.5 * pc.x + 0.5 * qc.x, 0.5 * pc.y + 0.5 * qc.y, 0.5 * pc.z + 0.5 * qc.z};
    const double volume = SignedVolume(triangles, middle);
    RefuseEmptySolid(volume, extent);
    RefuseOpenSurface(triangles);
    if (volume < 0.0) {
        for (Triangle& t : triangles) std::swap(t[1], t[2]);
    }
    if (!WriteOutputFile("weir.stl", [&](FILE* fp) { WriteWeir(fp, triangles); })) {
        FailOutputFile("weir.stl", "weir.stl");
    }
    return 0;
}
