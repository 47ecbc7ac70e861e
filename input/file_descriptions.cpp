#include "input/file_descriptions.h"

#include <limits>

#include "base/fatal.h"
#include "base/text_input.h"
#include "state/globals.h"

namespace {

// No bound but that of a finite number.
constexpr double kAny = std::numeric_limits<double>::infinity();

// The node files give a node by its grid lines; one off the grid (a file
// of a larger grid) is passed over by their readers, as it always was.
std::vector<FieldSpec> NodeIndexes() {
    FieldSpec i = IntField("i", 0, 2147483647);
    FieldSpec j = IntField("j", 0, 2147483647);
    i.rangeWords = j.rangeWords = "0 or more (a node off the grid is passed over)";
    return {i, j};
}

FieldSpec Coordinate(const char* name) { return RealField(name, "m", -kCoordinateLimit, kCoordinateLimit); }
FieldSpec Level(const char* name) { return RealField(name, "m", -kLevelLimit, kLevelLimit); }

// A file of one record a line, which never had notes: a line of text ends
// it, and is refused when records follow.
FileDescription RecordLines(const std::string& name, const char* record, std::vector<FieldSpec> fields, long most,
                            const char* mostWords = "node lines (5 NX NY)") {
    FileDescription d = Description(name, -6, {Record(0, record, std::move(fields))});
    d.textEnds = true;
    d.mostRecords = most;
    d.mostRecordsWords = mostWords;
    return d;
}

long NodeLines() { return 5L * NoGridLinesX * NoGridLinesY; }

}  // namespace

// ---- timei ----
FileDescription DescribeTimei() { return Description("timei", -16, {}); }

// ---- inspace ----
FileDescription DescribeInspace() { return Description("inspace", -8, {}); }

// ---- cyclic ----
FileDescription DescribeCyclic() { return Description("cyclic", -8, {}); }

// ---- inflow ----
FileDescription DescribeInflow() { return Description("inflow", -8, {}); }

// ---- vegdata ----
FileDescription DescribeVegdata() { return Description("vegdata", -5, {}); }

// ---- geodata ----
// (the includes of the point and column files: geodata, bedrough, interpol)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "base/text_input.h"
#include "state/output_data.h"

namespace {

// A value of a bed point as it stands in the file, which F 225 scales and
// shifts: its range is that of what it becomes, `limit` m either way. The
// reader checks what it becomes as well (a scale of 0 has no range here).
FieldSpec SurveyField(std::string name, double limit) {
    FieldSpec f = RealField(std::move(name), "m", -limit, limit);
    const double scale = GeodataScale, offset = GeodataOffset;
    if (scale == 1.0 && offset == 0.0) return f;
    char words[96];
    std::snprintf(words, sizeof words, "within %g m once F 225 scales and shifts it", limit);
    f.rangeWords = words;
    if (scale == 0.0 || !std::isfinite(scale) || !std::isfinite(offset)) {
        f.least = -kAny;
        f.most = kAny;
        return f;
    }
    const double a = (-limit - offset) / scale, b = (limit - offset) / scale;
    f.least = std::min(a, b);
    f.most = std::max(a, b);
    return f;
}

FieldSpec AnyNumber(std::string name) { return RealField(std::move(name), "", -kAny, kAny); }

}  // namespace

FileDescription DescribeGeodata() {
    FileDescription d = Description(
        "geodata", -6,
        {Record('E', "E line", {SurveyField("x", kCoordinateLimit), SurveyField("y", kCoordinateLimit),
                                SurveyField("z", kLevelLimit)}),
         // Four values the engine has no use for; any number will do.
         Record('S', "S line", {AnyNumber("s1"), AnyNumber("s2"), AnyNumber("s3"), AnyNumber("s4")})});
    // Surveys come with headings and remarks between their points.
    d.notes = true;
    d.endLetter = 'Z';
    d.lineEndWords = "the letter Z, or the end of the file";
    return d;
}

// ---- bedrough ----
namespace {

// A column index: 1 to the G 1 grid lines less one (the columns whose
// roughness the run keeps).
FieldSpec ColumnIndex(std::string name, int gridLines) {
    FieldSpec f = IntField(std::move(name), 1, std::max(gridLines - 1, 1));
    f.rangeWords = "a column of the grid: from 1 to the G 1 grid lines less one";
    if (gridLines > 1) f.rangeWords += " (" + std::to_string(gridLines - 1) + ")";
    return f;
}

}  // namespace

// The roughness height's bound is that of F 16, the roughness height of
// the bed and the walls: 10 m, well above any river bed's (boulders, dunes)
// and far below the damage that 1e300 or a misplaced column is.
constexpr double kMostRoughnessHeight = 10.0;

FileDescription DescribeBedrough() {
    FileDescription d = Description(
        "bedrough", -6,
        {Record('B', "B line", {ColumnIndex("i", NoGridLinesX), ColumnIndex("j", NoGridLinesY),
                                RealField("ks", "m", 0.0, kMostRoughnessHeight)})});
    // A line per column: 5 NX NY lines hold every column many times over.
    d.mostRecords = 5L * NoGridLinesX * NoGridLinesY;
    d.mostRecordsWords = "B lines (5 NX NY)";
    // A file without a B line is refused as a missing one is, by its reader.
    d.needsRecord = false;
    d.lineEndWords = "the end of the file";
    return d;
}

// ---- interpol ----
FileDescription DescribeInterpol() {
    FileDescription d = Description(
        "interpol", -6,
        {Record('M', "M line", {RealField("x", "m", -kCoordinateLimit, kCoordinateLimit),
                                RealField("y", "m", -kCoordinateLimit, kCoordinateLimit)})});
    // Free text around the points.
    d.notes = true;
    // The points the results can be written at.
    d.mostRecords = kInterpolPointCapacity;
    d.mostRecordsWords = "points (M lines)";
    d.lineEndWords = "the end of the file";
    return d;
}

// ---- koomin, koomink ----
FileDescription DescribeKoomin(const std::string& name) {
    std::vector<FieldSpec> f = NodeIndexes();
    f.push_back(Coordinate("x"));
    f.push_back(Coordinate("y"));
    f.push_back(Level("level"));
    return RecordLines(name, "node line", std::move(f), NodeLines());
}

FileDescription DescribeKoomink() {
    FileDescription d = DescribeKoomin("koomink");
    d.records[0].fields.push_back(RealField("value", "", -kAny, kAny));
    return d;
}

// ---- koordina ----
FileDescription DescribeKoordina(const std::string& name) {
    std::vector<FieldSpec> f = NodeIndexes();
    f.push_back(Coordinate("x"));
    f.push_back(Coordinate("y"));
    f.push_back(Level("bed"));
    f.push_back(Level("water"));
    FileDescription d = RecordLines(name, "node line", std::move(f), NodeLines());
    // Its reader counts the nodes given against the blocks' and says what an
    // empty file lacks.
    d.needsRecord = false;
    return d;
}

// ---- bedangle ----
FileDescription DescribeBedangle() {
    std::vector<FieldSpec> f = NodeIndexes();
    f[0].rangeWords = f[1].rangeWords = "0 or more (a column off the grid is passed over)";
    f.push_back(RealField("angle1", "degrees", 0, 90, true));
    f.push_back(RealField("angle2", "degrees", 0, 90, true));
    f.push_back(RealField("factor", "", -kAny, kAny));
    f.push_back(RealField("angle4", "degrees", -kAny, kAny));
    return RecordLines("bedangle", "column line", std::move(f), NodeLines());
}

// ---- wlinit ----
FileDescription DescribeWlinit() {
    std::vector<FieldSpec> f = NodeIndexes();
    f[0].rangeWords = f[1].rangeWords = "0 or more (a column off the grid is passed over)";
    f.push_back(Level("level"));
    return RecordLines("wlinit", "column line", std::move(f), 5L * NoCells, "lines (5 times the cells)");
}

std::vector<FileDescription> AllInputDescriptions() {
    return {DescribeTimei(),   DescribeCyclic(),   DescribeInflow(),   DescribeInspace(),
            DescribeGeodata(), DescribeBedrough(), DescribeInterpol(), DescribeVegdata(),
            DescribeKoordina(), DescribeKoomin(),  DescribeKoomink(),  DescribeBedangle()};
}
