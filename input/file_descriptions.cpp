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
FileDescription DescribeGeodata() { return Description("geodata", -6, {}); }

// ---- bedrough ----
FileDescription DescribeBedrough() { return Description("bedrough", -6, {}); }

// ---- interpol ----
FileDescription DescribeInterpol() { return Description("interpol", -6, {}); }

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
