#include "input/file_descriptions.h"

#include <algorithm>
#include <limits>
#include <utility>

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
namespace {

constexpr int kInspaceLargestSize = kInspaceSizes - 1;  // 19
constexpr int kInspaceCoefficientCount = 10;

// A size of the run that the polynomial table holds.
FieldSpec InspaceSize() {
    const int most = std::min(NoSizes, kInspaceLargestSize);
    FieldSpec size = IntField("size", 1, most);
    size.rangeWords = NoSizes <= kInspaceLargestSize
                          ? "from 1 to " + std::to_string(most) + " (a sediment size of the run)"
                          : "from 1 to " + std::to_string(most) + " (the sizes the file can give)";
    return size;
}

// The ten coefficients a1 to a10 of the concentration polynomial, which may
// stand on the lines after their letter (the values were always read as a
// stream).
std::vector<FieldSpec> InspaceProfileFields() {
    std::vector<FieldSpec> fields = {InspaceSize()};
    const double any = std::numeric_limits<double>::infinity();
    for (int k = 1; k <= kInspaceCoefficientCount; ++k) fields.push_back(RealField("a" + std::to_string(k), "", -any, any));
    return fields;
}

}  // namespace

FileDescription DescribeInspace() {
    const double any = std::numeric_limits<double>::infinity();
    // Only mode 1 has the inflow take its concentration from the file: any
    // other made the sediment inflow nothing.
    FieldSpec mode = IntField("mode", 1, 1);
    mode.rangeWords = "equal to 1";
    FileDescription d = Description("inspace", -8,
                                    {Record('A', "A line", {mode}),
                                     Record('B', "B line", InspaceProfileFields(), true),
                                     Record('T', "T line", {RealField("time", "s", -any, any)}),
                                     Record('C', "C line", InspaceProfileFields(), true)});
    // Text between the data sets was always skipped.
    d.notes = true;
    d.lineEndWords = "the file ends after its last data set";
    return d;
}

// ---- cyclic ----
FileDescription DescribeCyclic() {
    const double any = std::numeric_limits<double>::infinity();
    // One line a vertical level from the bed up, as far as the grid's levels
    // (and the profile's table) go.
    const int levels = std::min(NoGridLinesZ, kCyclicLevels - 1);
    FieldSpec level = IntField("level", 1, std::max(levels, 1));
    level.rangeWords = "from 1 to " + std::to_string(std::max(levels, 1)) + ", the lines in turn from 1";
    FileDescription d = Description("cyclic", -6,
                                    {Record(0, "level line",
                                            {level, RealField("U", "m/s", -any, any),
                                             RealField("k", "m2/s2", 0.0, any, true),
                                             RealField("epsilon", "m2/s3", 0.0, any, true)})});
    d.mostRecords = std::max(levels, 0);
    // A file without levels gives no start profile, as a missing one, and
    // says so ("Have read 0 points").
    d.needsRecord = false;
    d.lineEndWords = "the levels end with the file; those past the grid's levels are not read";
    return d;
}

// ---- inflow ----
FileDescription DescribeInflow() {
    const double any = std::numeric_limits<double>::infinity();
    // A damaged index ends the run with -8, a damaged value with -3, as they
    // always did; an index beyond the table is refused by the reader (-2).
    FieldSpec i = IntField("i", 0, any);
    i.rangeWords = "from 0 to 499 (a point of the table)";
    i.status = -8;
    FieldSpec j = IntField("j", 0, any);
    j.rangeWords = "from 0 to 49 (a level of the table)";
    j.status = -8;
    std::vector<FieldSpec> fields = {i, j, RealField("U", "m/s", -any, any), RealField("V", "m/s", -any, any),
                                     RealField("W", "m/s", -any, any), RealField("k", "m2/s2", 0.0, any, true),
                                     RealField("epsilon", "m2/s3", 0.0, any, true)};
    for (size_t k = 2; k < fields.size(); ++k) fields[k].status = -3;
    FileDescription d = Description("inflow", -8, {Record('D', "D line", fields)});
    d.mostRecords = 600000;
    d.lineEndWords = "the table ends with the file";
    return d;
}

// ---- vegdata ----
namespace {

// The column of a profile: within the grid's columns (refused -4).
std::vector<FieldSpec> VegColumn() {
    FieldSpec i = IntField("i", 0, NoGridLinesX + 1);
    FieldSpec j = IntField("j", 0, NoGridLinesY + 1);
    i.rangeWords = "from 0 to " + std::to_string(NoGridLinesX + 1) + " (a column of the grid with cells)";
    j.rangeWords = "from 0 to " + std::to_string(NoGridLinesY + 1) + " (a column of the grid with cells)";
    i.status = j.status = -4;
    return {i, j};
}

FieldSpec Repeated(FieldSpec f, int status, std::function<int(const FileRecord&)> times, std::string words) {
    f.status = status;
    f.repeat = std::move(times);
    f.countWords = std::move(words);
    return f;
}

// A, V: nl levels, then P at each; C: the levels, then every variable at
// each (P the first). The values run on over the lines after the letter, as
// stored files hold them.
RecordSpec VegProfile(char key, std::string name, const std::string& pUnit, int status, bool complete) {
    const double any = std::numeric_limits<double>::infinity();
    const int levels = VegLevelCount;
    const int others = (VegVariableCount - 1) * VegLevelCount;
    std::vector<FieldSpec> fields = VegColumn();
    fields.push_back(Repeated(RealField("level", "m", -kLevelLimit, kLevelLimit), status,
                              [levels](const FileRecord&) { return levels; }, "nl (F 201), rising"));
    fields.push_back(Repeated(RealField("P", pUnit, 0.0, any), status, [levels](const FileRecord&) { return levels; },
                              "nl (F 201), one per level"));
    if (complete) {
        fields.push_back(Repeated(RealField("value", "", -any, any), status,
                                  [others](const FileRecord&) { return others; },
                                  "nl for each variable after the first (F 201)"));
    }
    return Record(key, std::move(name), fields, true);
}

}  // namespace

FileDescription DescribeVegdata() {
    const double any = std::numeric_limits<double>::infinity();
    FieldSpec nv = IntField("nv", 1, any), nl = IntField("nl", 1, any), nt = IntField("nt", 1, any);
    nv.rangeWords = "of at least 1, the variables of F 201";
    nl.rangeWords = "of at least 1, the levels of F 201";
    nt.rangeWords = "of at least 1, the time sets of F 201";
    FieldSpec time = RealField("time", "s", -any, any);
    time.status = -8;
    FileDescription d = Description("vegdata", -5,
                                    {Record('U', "U line", {nv, nl, nt}), Record('T', "T line", {time}),
                                     VegProfile('A', "A record", "1/m", -8, false),
                                     VegProfile('V', "V record", "", -8, false),
                                     VegProfile('C', "C record", "1/m", -7, true)});
    // Text between the records was always skipped.
    d.notes = true;
    d.lineEndWords = "the records end with the file";
    return d;
}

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

// ---- compres ----
FileDescription DescribeCompres() {
    FieldSpec value = RealField("value", "", -kAny, kAny);
    value.repeat = [](const FileRecord&) { return NoComponents; };
    value.countWords = "one per F 50 component";
    value.format = "%e ";
    // The time the values stand at, in seconds, and the word "seconds";
    // letter O does not read it.
    FieldSpec t = RealField("t", "s", -kAny, kAny);
    t.format = "%lf seconds";
    FileDescription d = Description("compres", kReadBackRefusedStatus,
                                    {Record(0, "cell line", {value}), Record(0, "time line", {t})});
    d.mostRecords = NoCells;
    d.mostRecordsWords = "cell lines (one per cell), then the time line";
    return d;
}

// ---- con2res ----
namespace {

// Concentrations are volume fractions; the solver's step may leave one a
// rounding outside 0 to 1.
constexpr double kFractionRounding = 1e-6;

}  // namespace

FileDescription DescribeCon2res(const std::string& name) {
    // The counts the file was written for must be the run's (refused -1).
    FieldSpec cells = IntField("cells", NoCells, NoCells);
    cells.rangeWords = "the cells of the grid";
    cells.format = "%d";
    cells.status = -1;
    FieldSpec sizes = IntField("sizes", NoSizes, NoSizes);
    sizes.rangeWords = "the sediment sizes of the run";
    sizes.format = " %d";
    sizes.status = -1;
    FieldSpec total = RealField("total", "", -kFractionRounding, 1.0 + kFractionRounding);
    total.rangeWords = "from 0 to 1 (a volume fraction, within 1e-6)";
    total.format = "%e ";
    FieldSpec concentration = total;
    concentration.name = "concentration";
    concentration.repeat = [](const FileRecord&) { return NoSizes; };
    concentration.countWords = "one per sediment size";
    RecordSpec head = Record(0, "head line", {cells, sizes});
    head.head = true;
    FileDescription d = Description(name, kReadBackRefusedStatus, {head, Record(0, "cell line", {total, concentration})});
    d.mostRecords = 1L + NoCells;
    d.mostRecordsWords = "lines (the head line and one per cell)";
    return d;
}

// ---- fracres ----
int FracresLayers() { return FlagTSC >= 3 && NoBedLayers != 2 ? NoBedLayers : 2; }

FileDescription DescribeFracres(const std::string& name) {
    FieldSpec i = IntField("i", 0, NoGridLinesX + 1);
    i.rangeWords = "a grid position (0 to NX + 1)";
    i.format = "%d";
    FieldSpec j = IntField("j", 0, NoGridLinesY + 1);
    j.rangeWords = "a grid position (0 to NY + 1)";
    j.format = " %d";
    FieldSpec total = RealField("total", "m", -kAny, kAny);
    total.format = " %lf";
    total.countWords = "one per bed layer, top first";
    FieldSpec fraction = RealField("fraction", "", -kAny, kAny);
    fraction.format = " %lf";
    fraction.countWords = "one per sediment size, after each layer's total (their sum is 1)";
    RecordSpec line = Record(0, "column line", {i, j, total, fraction});
    // i, j, then per layer its total and a fraction per size.
    line.next = [](const FileRecord& r) -> const FieldSpec* {
        const size_t n = r.values.size();
        const size_t perLayer = static_cast<size_t>(std::max(NoSizes, 0)) + 1;
        const std::vector<FieldSpec>& f = r.spec->fields;
        if (n < 2) return &f[n];
        if (n >= 2 + perLayer * static_cast<size_t>(FracresLayers())) return nullptr;
        return (n - 2) % perLayer == 0 ? &f[2] : &f[3];
    };
    FileDescription d = Description(name, -3, {line});
    d.mostRecords = 20L * NoGridLinesX * NoGridLinesY + 1;
    d.mostRecordsWords = "lines (20 NX NY + 1)";
    d.needsRecord = false;
    return d;
}

std::vector<FileDescription> AllInputDescriptions() {
    return {DescribeTimei(),   DescribeCyclic(),   DescribeInflow(),   DescribeInspace(),
            DescribeGeodata(), DescribeBedrough(), DescribeInterpol(), DescribeVegdata(),
            DescribeKoordina(), DescribeKoomin(),  DescribeKoomink(),  DescribeBedangle(),
            DescribeWlinit(),   DescribeCompres(),  DescribeCon2res(),  DescribeFracres()};
}
