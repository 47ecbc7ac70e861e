#include "input/file_descriptions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <initializer_list>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "base/fatal.h"
#include "base/log.h"
#include "base/status.h"
#include "base/text_input.h"
#include "input/control_reader.h"
#include "input/file_formats.h"
#include "state/globals.h"
#include "state/output_data.h"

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
    // A node or a column by its i and j, once.
    d.records[0].names = {0, 1};
    d.textEnds = true;
    d.mostRecords = most;
    d.mostRecordsWords = mostWords;
    return d;
}

long NodeLines() { return 5L * NoGridLinesX * NoGridLinesY; }

}  // namespace

// ---- timei ----
namespace {

constexpr double kTimeiUnbounded = std::numeric_limits<double>::infinity();

bool AnyTimeiQDataSetOf(std::span<const int> types) {
    const int n = std::clamp(NoQDataSets, 0, kQDataSets);
    for (int k = 0; k < n; ++k) {
        if (std::find(types.begin(), types.end(), QDataSets[k].qtype) != types.end()) return true;
    }
    return false;
}

// The Q types that read the light at the water surface (the heat
// exchange's radiation) from the rows, and those that read the component
// inflow.
constexpr int kTimeiLightReaders[] = {42, 51, 81, 132, 133, 151, 152, 161, 162, 272, 281, 282, 291, 1060, 6100};
constexpr int kTimeiComponentInflowReaders[] = {1060};

// "42, 51, ..." for the manual's words on when a value stands.
std::string TypeList(std::span<const int> types) {
    std::string words;
    for (const int t : types) words += (words.empty() ? "" : ", ") + std::to_string(t);
    return words;
}

// The inflow groups: groups 1..9 of type 1 that have surfaces.
int CountTimeiInflowGroups() {
    int groups = 0;
    if (!DischargeGroups) return 0;  // no grid yet
    for (int g = 1; g < kDischargeGroups; ++g) {
        if (DischargeGroups[g].groupType == 1 && DischargeGroups[g].noSurfaces > 0) ++groups;
    }
    return groups;
}

FieldSpec TimeiRepeated(FieldSpec f, int times, std::string words) {
    f.repeat = [times](const FileRecord&) { return times; };
    f.countWords = std::move(words);
    return f;
}

FieldSpec As(TimeiRole role, FieldSpec f) {
    f.role = static_cast<int>(role);
    return f;
}

// The O line's items: a letter, its number (a cell, or i of a node), and
// for h and z the node's j, for c a size, for q a component. A letter may
// stand against its number ("u10"), as it always could.
const FieldSpec* NextMonitorField(const FileRecord& r) {
    const std::vector<FieldSpec>& f = r.spec->fields;  // start, count, letter, number, j, size, component
    const size_t n = r.values.size();
    if (n < 2) return &f[n];
    const int items = r.integer(1);
    int done = 0;
    size_t k = 2;
    while (k < n) {
        const std::string& letter = r.words[k++];
        if (letter.size() == 1) {
            if (k == n) return &f[3];
            ++k;
        }
        const char c = letter.empty() ? ' ' : letter[0];
        if (c == 'h' || c == 'z' || c == 'c' || c == 'q') {
            if (k == n) return &f[c == 'c' ? 5 : c == 'q' ? 6 : 4];
            ++k;
        }
        ++done;
    }
    return done < items ? &f[2] : nullptr;
}

}  // namespace

FileDescription DescribeTimei() {
    const int groups = CountTimeiInflowGroups();
    const int sizes = std::max(NoSizes, 0);
    const bool wind = TimeStep > 1e-8 && WindSpeed[0] > 1e-10;
    const bool kinetics = AnyTimeiQDataSetOf(kTimeiLightReaders);
    const bool componentIn = AnyTimeiQDataSetOf(kTimeiComponentInflowReaders);
    const int mValues = std::clamp(NoMDataSets, 0, kTimeiMConcentrations);
    const bool reference = ReferenceCell > 0;
    const double any = kTimeiUnbounded;

    // Every value a line may hold is listed; those the run does not give
    // count 0 (the manual says when they stand).
    const FieldSpec time = As(TimeiRole::Time, RealField("time", "s", 0, any));
    const FieldSpec anyTime = As(TimeiRole::Time, RealField("time", "s", -any, any));
    const FieldSpec level = As(TimeiRole::Level, RealField("reference level", "m", -kLevelLimit, kLevelLimit));
    const FieldSpec level2 =
        As(TimeiRole::Level2, RealField("second reference level", "m", -kLevelLimit, kLevelLimit));
    const FieldSpec referenceLevel =
        TimeiRepeated(level, reference ? 1 : 0, "1 with a reference cell (G 6), else none");
    const FieldSpec sediment = As(TimeiRole::Sediment, RealField("sediment inflow", "", 0, any));
    const FieldSpec discharges =
        TimeiRepeated(As(TimeiRole::DischargeOfGroup, RealField("group discharge", "m3/s", -any, any)),
                      kTimeiDischargeGroups, "one per group, 1 to 9");
    const FieldSpec concentration = As(TimeiRole::Concentration, RealField("concentration", "", -any, any));
    const FieldSpec sedimentConcentrations =
        TimeiRepeated(concentration, FlagTSC > 0 ? groups * sizes : 0, "one per inflow group and size with F 37");
    const FieldSpec groupConcentrations =
        TimeiRepeated(concentration, groups * sizes, "one per inflow group and size");
    const char* const windWords = "1 with wind (F 52), else none";
    const std::vector<FieldSpec> windFields = {
        TimeiRepeated(As(TimeiRole::SpeedOfWind, RealField("wind speed", "m/s", -any, any)), wind ? 1 : 0, windWords),
        TimeiRepeated(As(TimeiRole::WindX, RealField("wind x part", "", -any, any)), wind ? 1 : 0, windWords),
        TimeiRepeated(As(TimeiRole::WindY, RealField("wind y part", "", -any, any)), wind ? 1 : 0, windWords)};
    const FieldSpec light =
        TimeiRepeated(As(TimeiRole::Kinetics, RealField("kinetics value", "", -any, any)), kinetics ? 1 : 0,
                      "1 with a Q type that reads the light (" + TypeList(kTimeiLightReaders) + ")");
    const FieldSpec componentInflow =
        TimeiRepeated(As(TimeiRole::ComponentIn, RealField("component inflow", "", -any, any)), componentIn ? 1 : 0,
                      "1 with Q " + TypeList(kTimeiComponentInflowReaders) + ", else none");
    const FieldSpec mColumns = TimeiRepeated(As(TimeiRole::MValue, RealField("M value", "", -any, any)), mValues,
                                             "one per M data set of control");

    std::vector<FieldSpec> iFields = {time, As(TimeiRole::Discharge1, RealField("first discharge", "", -any, any)),
                                      As(TimeiRole::Discharge2, RealField("second discharge", "", -any, any)), level2,
                                      level};
    std::vector<FieldSpec> jFields = iFields;
    jFields.push_back(sediment);
    iFields.push_back(sedimentConcentrations);
    jFields.push_back(sedimentConcentrations);
    iFields.insert(iFields.end(), windFields.begin(), windFields.end());
    iFields.push_back(light);
    jFields.push_back(light);
    // The closing values of the M and N lines.
    std::vector<FieldSpec> mTail = windFields;
    mTail.push_back(mColumns);
    mTail.push_back(light);
    mTail.push_back(componentInflow);
    std::vector<FieldSpec> mFields = {time, sediment};
    mFields.insert(mFields.end(), mTail.begin(), mTail.end());
    std::vector<FieldSpec> nFields = {time, sediment, discharges, referenceLevel};
    nFields.insert(nFields.end(), mTail.begin(), mTail.end());
    const std::vector<FieldSpec> dFields = {anyTime, discharges, referenceLevel};

    FieldSpec size = As(TimeiRole::Size, IntField("size", 0, sizes));
    size.rangeWords = "from 0 to the count of G 1 sizes (" + std::to_string(sizes) + ")";
    size.manualRange = "from 0 to the count of G 1 sizes";
    FieldSpec component = As(TimeiRole::Component, IntField("component", 0, NoComponents - 1));
    component.rangeWords = NoComponents > 0 ? "naming a component of F 50 (0 to " + std::to_string(NoComponents - 1) + ")"
                                            : "naming a component of F 50";
    component.manualRange = "naming a component of F 50 (0 to their count less 1)";
    FieldSpec item = As(TimeiRole::Item, WordField("monitored item"));
    RecordSpec o = Record('O', "O line",
                          {As(TimeiRole::Start, RealField("start time", "s", 0, kTimeiUnbounded)),
                           As(TimeiRole::Count, IntField("item count", 0, kTimeoItems)), item,
                           As(TimeiRole::Number, IntField("cell or node i", 0, kTimeiUnbounded)),
                           As(TimeiRole::NodeJ, IntField("node j", -kTimeiUnbounded, kTimeiUnbounded)), size, component},
                          true);
    o.fields[2].countWords = "count items";
    o.next = NextMonitorField;

    FileDescription d =
        Description("timei", -16,
                    {Record('I', "I line", iFields, true), Record('J', "J line", jFields, true),
                     Record('M', "M line", mFields, true), Record('N', "N line", nFields, true),
                     Record('H', "H line", {time, level2, level}), Record('D', "D line", dFields, true),
                     Record('Q', "Q line", {anyTime, discharges}, true),
                     Record('C', "C line", {time, groupConcentrations}, true), o});
    d.notes = true;
    d.byteFFEnds = true;
    // A file there and blank is refused by its reader, with its own code.
    d.needsRecord = false;
    // Its reader reports a refusal with its own code, and the rows it read
    // before it.
    d.refuse = [](const RecordSpec* record, const FieldSpec* field, long line, const std::string& what) {
        throw TimeiDescribedRefusal{record, field, line, what};
    };
    d.lineEndWords = "the end of the file, or a byte 0xFF with only blanks after it";
    return d;
}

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
    size.manualRange = "a sediment size of the run, 1 to 19 at most";
    return size;
}

// The ten coefficients a1 to a10 of the concentration polynomial, which may
// stand on the lines after their letter (the values were always read as a
// stream).
std::vector<FieldSpec> InspaceProfileFields() {
    std::vector<FieldSpec> fields = {InspaceSize()};
    const double any = std::numeric_limits<double>::infinity();
    for (int k = 1; k <= kInspaceCoefficientCount; ++k) fields.push_back(RealField(std::string(1, 'a').append(std::to_string(k)), "", -any, any));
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
    // A size's profile once, at each time; the mode alone gives none.
    for (RecordSpec& r : d.records) {
        r.setsUp = r.key == 'A';
        r.newSet = r.key == 'T';
        if (r.key == 'B' || r.key == 'C') {
            r.names = {0};
            r.entry = "a size's profile";
        }
    }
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
    level.manualRange = "from 1 to the grid's levels, the lines in turn from 1";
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
    // A point of the table once, and every point of the table it spans: one
    // left out would read as U = V = W = k = epsilon = 0.
    d.records[0].names = {0, 1};
    d.records[0].fillsTable = true;
    d.mostRecords = 600000;
    d.lineEndWords = "the table ends with the file";
    return d;
}

// ---- vegdata ----
namespace {

// The column of a profile (refused -4 below 0): one without cells in
// this grid, which a stored file may give, is passed over by the reader.
std::vector<FieldSpec> VegColumn() {
    FieldSpec i = IntField("i", 0, 2147483647);
    FieldSpec j = IntField("j", 0, 2147483647);
    i.rangeWords = j.rangeWords = "0 or more (a column without cells is passed over)";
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
    // The reader refuses levels that do not rise, in every kind of record.
    fields.push_back(Repeated(RealField("level", "m", -kLevelLimit, kLevelLimit), status,
                              [levels](const FileRecord&) { return levels; }, "nl (F 201), rising"));
    fields.push_back(Repeated(RealField("P", pUnit, 0.0, any), status, [levels](const FileRecord&) { return levels; },
                              "nl (F 201), one per level"));
    if (complete) {
        fields.push_back(Repeated(RealField("value", "", -any, any), status,
                                  [others](const FileRecord&) { return others; },
                                  "nl for each variable after the first (F 201)"));
    }
    RecordSpec r = Record(key, std::move(name), fields, true);
    // A column's profile once at each time: by a V or an A record (its
    // first variable), and by a C record (every variable).
    r.names = {0, 1};
    if (!complete) r.entry = "a column's profile";
    return r;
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
    RecordSpec u = Record('U', "U line", {nv, nl, nt}), t = Record('T', "T line", {time});
    // The sizes and the times alone give no profile; after a time the
    // columns are given anew.
    u.setsUp = t.setsUp = true;
    t.newSet = true;
    FileDescription d = Description("vegdata", -5,
                                    {u, t,
                                     VegProfile('A', "A record", "1/m", -8, false),
                                     VegProfile('V', "V record", "", -8, false),
                                     VegProfile('C', "C record", "1/m", -7, true)});
    // Text between the records was always skipped.
    d.notes = true;
    d.lineEndWords = "the records end with the file";
    return d;
}

// ---- geodata ----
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

FileDescription DescribeGeodata(const std::string& name) {
    FileDescription d = Description(
        name, -6,
        {Record('E', "E line", {SurveyField("x", kCoordinateLimit), SurveyField("y", kCoordinateLimit),
                                SurveyField("z", kLevelLimit)}),
         // Four values the engine has no use for; any number will do.
         Record('S', "S line", {AnyNumber("s1"), AnyNumber("s2"), AnyNumber("s3"), AnyNumber("s4")})});
    // Surveys come with headings and remarks between their points, words
    // only: a number there is a point typed wrong.
    d.notes = true;
    d.numbersOnlyInRecords = true;
    d.endLetter = 'Z';
    d.lineEndWords = "the letter Z, or the end of the file";
    return d;
}

// ---- bedrough ----
namespace {

// A column index: 0 or more; one off the grid's columns (1 to the G 1
// grid lines less one), which a stored file may give, is passed over by the
// reader.
FieldSpec ColumnIndex(std::string name) {
    FieldSpec f = IntField(std::move(name), 0, 2147483647);
    f.rangeWords = "0 or more (a column off the grid, beyond 1 to the G 1 grid lines less one, is passed over)";
    return f;
}

}  // namespace

// The roughness height's bound is that of F 16, the roughness height of
// the bed and the walls: 10 m, well above any river bed's (boulders, dunes)
// and far below the damage that 1e300 or a misplaced column is.
constexpr double kMostRoughnessHeight = 10.0;

FileDescription DescribeBedrough(const std::string& name) {
    FileDescription d = Description(
        name, -6,
        {Record('B', "B line", {ColumnIndex("i"), ColumnIndex("j"),
                                RealField("ks", "m", 0.0, kMostRoughnessHeight)})});
    d.records[0].names = {0, 1};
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
    // Free text around the points, words only: a number there is a point
    // typed wrong.
    d.notes = true;
    d.numbersOnlyInRecords = true;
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

// ---- compres, con2res, fracres ----
namespace {

// The records of a file of a head (or none), then one line per cell: the
// record due after `read` records. What follows the last is refused.
const RecordSpec* CellLinesDue(const FileDescription& file, long read, bool head) {
    const long cells = std::max(NoCells, 0);
    const long heads = head ? 1 : 0;
    if (read < heads) return &file.records.at(0);
    if (read < heads + cells) return &file.records.at(static_cast<size_t>(heads));
    // After the cells the records that close the file, if any, in turn.
    const size_t after = static_cast<size_t>(1 + read - cells);
    return after < file.records.size() ? &file.records.at(after) : nullptr;
}

}  // namespace

FileDescription DescribeCompres() {
    FieldSpec value = RealField("value", "", -kAny, kAny);
    value.repeat = [](const FileRecord&) { return NoComponents; };
    value.countWords = "one per F 50 component";
    value.format = "%e ";
    // The time the values stand at, in seconds, and the word "seconds";
    // letter O does not use it.
    FieldSpec t = RealField("t", "s", -kAny, kAny);
    t.format = "%lf";
    RecordSpec time = Record(0, "time line", {t, LiteralField("unit", "seconds", " seconds")});
    // Files written before the time was kept end with their cells.
    time.mayBeCut = true;
    FileDescription d =
        Description("compres", kReadBackRefusedStatus, {Record(0, "cell line", {value}), time});
    // One line per cell, then the time line: a line missing, doubled or of
    // another count would put every value after it in the wrong cell.
    d.order = [](const FileDescription& file, long read, const FileRecord&) { return CellLinesDue(file, read, false); };
    d.lineEndWords = "the time line after the cell lines; a file written without it ends with its cells";
    return d;
}

namespace {

// Concentrations are volume fractions; the solver's step may leave one a
// rounding outside 0 to 1.
constexpr double kFractionRounding = 1e-6;

// A count the file was written for, which its reader holds to the run's.
FieldSpec RunCount(const char* name, const char* words, const char* format) {
    FieldSpec f = IntField(name, 0, 2147483647);
    f.rangeWords = std::string("of at least 0 (") + words + ")";
    f.manualRange = words;
    f.format = format;
    // Counts that are not the run's always ended it with -1.
    f.status = -1;
    return f;
}

}  // namespace

FileDescription DescribeCon2res(const std::string& name) {
    FieldSpec total = RealField("total", "", -kFractionRounding, 1.0 + kFractionRounding);
    total.rangeWords = "from 0 to 1 (a volume fraction, within 1e-6)";
    total.format = "%e ";
    FieldSpec concentration = total;
    concentration.name = "concentration";
    concentration.repeat = [](const FileRecord&) { return NoSizes; };
    concentration.countWords = "one per sediment size";
    RecordSpec head = Record(0, "head line", {RunCount("cells", "the cells of the grid", "%d"),
                                              RunCount("sizes", "the sediment sizes of the run", " %d")});
    head.head = true;
    FileDescription d = Description(name, kReadBackRefusedStatus, {head, Record(0, "cell line", {total, concentration})});
    d.order = [](const FileDescription& file, long read, const FileRecord&) { return CellLinesDue(file, read, true); };
    d.lineEndWords = "the line of the last cell";
    return d;
}

namespace {

// The range of a `fracres` position follows the words "a whole number" in a
// refusal: the numbers of this grid, and where its columns lie among them.
std::string FracresPositionWords(int lines) {
    return "from 0 to " + std::to_string(lines + 1) + " (the columns are 2 to " + std::to_string(lines - 1) +
           "; a position without a column is passed over)";
}

}  // namespace

// Every layer of a stack of more than two (F 134) that the run keeps, under
// F 37 3 or on split faces (F 137, under any F 37): two layers of such a stack
// would restart it with the layers above layer 1 empty.
int FracresLayers() { return NoBedLayers > 2 && (FlagTSC >= 3 || SplitFaceFlag > 0) ? NoBedLayers : 2; }

FileDescription DescribeFracres(const std::string& name) {
    // A position outside the grid always ended the run with letter O's own
    // status.
    FieldSpec i = IntField("i", 0, NoGridLinesX + 1);
    i.rangeWords = FracresPositionWords(NoGridLinesX);
    i.manualRange = "from 0 to the G 1 grid lines along plus 1 (the columns are 2 to the lines less 1; a position "
                    "without a column is passed over)";
    i.format = "%d";
    i.status = kReadBackRefusedStatus;
    FieldSpec j = IntField("j", 0, NoGridLinesY + 1);
    j.rangeWords = FracresPositionWords(NoGridLinesY);
    j.manualRange = "from 0 to the G 1 grid lines across plus 1 (the columns are 2 to the lines less 1; a position "
                    "without a column is passed over)";
    j.format = " %d";
    j.status = kReadBackRefusedStatus;
    // As the bed state's layers: written with six decimals.
    FieldSpec total = RealField("total", "m", -kFractionRounding, kAny);
    total.rangeWords = "of at least 0 (a layer's thickness, within 1e-6)";
    total.format = " %lf";
    total.countWords = "one per bed layer, top first";
    FieldSpec fraction = RealField("fraction", "", -kFractionRounding, 1.0 + kFractionRounding);
    fraction.rangeWords = "from 0 to 1 (within 1e-6)";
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
    // A column's layers given twice with other values would leave the later
    // line's bed in silence; the writer gives each column once (a column two
    // blocks share comes out alike, and reads as once).
    line.names = {0, 1};
    FileDescription d = Description(name, -3, {line});
    d.mostRecords = 20L * NoGridLinesX * NoGridLinesY + 1;
    d.mostRecordsWords = "lines (20 NX NY + 1)";
    d.needsRecord = false;
    d.lineEndWords = "the end of the file";
    return d;
}

// ---- unstruc ----
namespace {

constexpr double kIntMost = 2147483647;

FieldSpec UnstrucCount(const char* name, const char* rangeWords = "0 or more, within the sizes of F 65") {
    FieldSpec f = IntField(name, 0, kIntMost);
    f.rangeWords = rangeWords;
    // A negative count always ended the run with -1.
    f.status = -1;
    return f;
}

// A number of a point, cell or face: 0 (none) up to the count of the head
// line, which the reader checks.
FieldSpec UnstrucIndex(const char* name, const char* of) {
    FieldSpec f = IntField(name, 0, kIntMost);
    f.rangeWords = std::string("from 0 (none) to the head line's ") + of;
    return f;
}

FieldSpec Formatted(FieldSpec f, const char* format) {
    f.format = format;
    return f;
}

FieldSpec Times(FieldSpec f, int times, std::string words) {
    f.repeat = [times](const FileRecord&) { return times; };
    f.countWords = std::move(words);
    return f;
}

// The records by place in the order of the file: a queue of kinds and
// counts, which the head line, each block, each group and each
// block-boundary record lengthen as they are read.
struct UnstrucOrder {
    std::deque<std::pair<const RecordSpec*, long>> due;
    long nodes = 0;       // the node lines the blocks read so far give
    int groupFaces = 0;   // the surfaces of the group line read last
};

// The count of the node lines' entry, known once the blocks are read.
constexpr long kNodesOfTheBlocks = -1;

}  // namespace

FileDescription DescribeUnstruc(UnstrucRows rows) {
    const double any = kAny;
    auto order = std::make_shared<UnstrucOrder>();
    // The head line: the version, then the counts; version 2 adds the grid
    // lines of G 1 the file was made for, which must be the run's.
    FieldSpec version = IntField("version", 1, kUnstrucNewestVersion);
    version.rangeWords = "from 1 to 4 (a first value of 11 or more: the points of an older file of version 0)";
    version.format = "%d";
    FieldSpec gridI = IntField("grid lines along", NoGridLinesX, NoGridLinesX);
    FieldSpec gridJ = IntField("grid lines across", NoGridLinesY, NoGridLinesY);
    gridI.rangeWords = "the first value of G 1 (version 2 only)";
    gridJ.rangeWords = "the second value of G 1 (version 2 only)";
    gridI.status = gridJ.status = kUnstrucG1MismatchStatus;
    std::vector<FieldSpec> head = {version,
                                   UnstrucCount("cells"),
                                   UnstrucCount("faces"),
                                   UnstrucCount("blocks", "from 0 to 99, whatever F 65 says"),
                                   UnstrucCount("side edges", "from 0 to 200, whatever F 65 says"),
                                   UnstrucCount("edge pairs"),
                                   UnstrucCount("block-boundary records"),
                                   UnstrucCount("points"),
                                   gridI,
                                   gridJ};
    for (size_t k = 1; k < head.size(); ++k) head[k].format = " %d";
    // Version 4 holds no cell or face lines to count: its head gives those
    // of its blocks.
    head[1].rangeWords += " (version 4: the last cell of its blocks)";
    head[2].rangeWords += " (version 4: the last face of its blocks)";
    RecordSpec headLine = Record(0, "head line", head);
    headLine.head = true;
    headLine.next = [](const FileRecord& r) -> const FieldSpec* {
        const size_t n = r.values.size();
        const size_t fields = n > 0 && r.integer(0) == 2 ? 10 : 8;
        return n < fields ? &r.spec->fields[n] : nullptr;
    };

    RecordSpec point = Record(0, "point line",
                              {Formatted(Coordinate("x"), "%lf"), Formatted(Coordinate("y"), " %lf"),
                               Formatted(Level("z"), " %lf")});

    RecordSpec cell = Record(0, "cell line",
                             {Times(Formatted(UnstrucIndex("corner point", "points"), "%d "), 8,
                                    "8: the bottom corners, then the top"),
                              Times(Formatted(UnstrucIndex("surface", "faces"), "%d "), 6,
                                    "6: south, east, north, west, bottom, top"),
                              Times(Formatted(UnstrucIndex("neighbour cell", "cells"), "%d "), 6,
                                    "6, in the surfaces' order")});
    RecordSpec face = Record(0, "face line",
                             {Times(Formatted(UnstrucIndex("corner point", "points"), "%d "), 4, "4"),
                              Times(Formatted(UnstrucIndex("cell", "cells"), "%d "), 2, "2: the cells on either side")});

    // The block line: the integers in the order of the file, then two reals.
    std::vector<FieldSpec> blockFields;
    for (const char* name : {"first i", "last i", "first j", "last j", "overlap level", "layers from the depth",
                             "grid levels", "stored field 1", "stored field 2", "stored field 3", "first cell",
                             "last cell", "first surface", "last surface", "first point", "last point",
                             "depth-averaged"}) {
        blockFields.push_back(Formatted(IntField(name, -kAny, kAny), "%d "));
    }
    for (size_t k = 0; k < 4; ++k) blockFields[k].rangeWords = "a column of the G 1 grid, first up to last";
    // The block's cells, surfaces and points: a range within those of the
    // head line, or an empty one (last one below first).
    for (size_t k = 10; k < 16; ++k) {
        static const char* const kOf[] = {"cells", "faces", "points"};
        blockFields[k].rangeWords = std::string("within 1 to the head line's ") + kOf[(k - 10) / 2] +
                                    ", first up to last (last one below first for none)";
    }
    blockFields.push_back(Formatted(RealField("real 1", "", -any, any), "%lf"));
    blockFields.push_back(Formatted(RealField("real 2", "", -any, any), " %lf"));
    RecordSpec block = Record(0, "block line", blockFields);

    FieldSpec nodeI = IntField("node index i", 0, kIntMost);
    nodeI.rangeWords = "a node of G 1: from 0 to the grid lines along";
    FieldSpec nodeJ = IntField("node index j", 0, kIntMost);
    nodeJ.rangeWords = "a node of G 1: from 0 to the grid lines across";
    RecordSpec edge = Record(0, "side edge line",
                             {Formatted(nodeI, "%d"), Formatted(nodeI, " %d"), Formatted(nodeJ, " %d"),
                              Formatted(nodeJ, " %d")});
    RecordSpec pair = Record(0, "edge pair line", {Formatted(UnstrucIndex("surface", "faces"), "%d"),
                                                   Formatted(UnstrucIndex("surface", "faces"), " %d")});

    FieldSpec groupFaces = IntField("surfaces", 0, kGroupSurfaces);
    groupFaces.format = " %d";
    FieldSpec groupPoints = IntField("points", 0, kGroupPoints);
    groupPoints.format = " %d";
    RecordSpec group = Record(0, "group line",
                              {Formatted(IntField("type", -kAny, kAny), "%d"),
                               Formatted(IntField("mode", -kAny, kAny), " %d"),
                               Formatted(IntField("component", -kAny, kAny), " %d"),
                               Formatted(IntField("fromLevel", -kAny, kAny), " %d"),
                               Formatted(IntField("toLevel", -kAny, kAny), " %d"), groupFaces, groupPoints,
                               Formatted(RealField("discharge", "l/s", -any, any), " %lf"),
                               Formatted(RealField("concentration", "", -any, any), " %lf")});
    FieldSpec groupFace = Formatted(UnstrucIndex("surface", "faces"), "%d ");
    groupFace.countWords = "the group line's surfaces (a blank line for none)";
    // As the order counts them: it takes the group line before, for the
    // reader and for the writer alike.
    groupFace.repeat = [order](const FileRecord&) { return order->groupFaces; };
    RecordSpec faces = Record(0, "group surface line", {groupFace});
    RecordSpec groupPoint =
        Record(0, "group point line", {Formatted(Coordinate("x"), "%lf"), Formatted(Coordinate("y"), " %lf")});

    FieldSpec sourceCell = Formatted(UnstrucIndex("cell", "cells"), "%d ");
    sourceCell.repeat = [](const FileRecord& r) { return r.integer(1); };
    sourceCell.countWords = "the line's cells";
    RecordSpec source = Record(0, "source-cell line",
                               {Formatted(IntField("equation", -kAny, kAny), "%d "),
                                Formatted(IntField("cells", 0, kSourceGroupCells), "%d "),
                                Formatted(RealField("amount", "", -any, any), "%lf "), sourceCell});

    const int rowColumns = std::max(NoGridLinesY + 1, 0);
    FieldSpec rowCell =
        Formatted(UnstrucIndex("bottom cell", "cells"), rows == UnstrucRows::BlankAfter ? "%d " : " %d");
    rowCell.rangeWords = "from 0 (a dry column) to the head line's cells";
    rowCell.countWords = "one per column j from 1 to the G 1 grid lines across (a row that ends early leaves the rest dry)";
    rowCell.repeat = [rowColumns](const FileRecord&) { return rowColumns; };
    RecordSpec row = Record(0, "row line", {rowCell});
    row.mayBeCut = true;

    FieldSpec nodeCell = Formatted(UnstrucIndex("bottom cell", "cells"), "%d");
    nodeCell.rangeWords = "from 0 (a dry node) to the head line's cells";
    RecordSpec node = Record(0, "node line",
                             {nodeCell, Formatted(Level("bed"), " %lf"), Formatted(Level("water"), " %lf"),
                              Formatted(Coordinate("x"), " %lf"), Formatted(Coordinate("y"), " %lf ")});

    FieldSpec blockNumber = UnstrucIndex("block", "blocks");
    RecordSpec boundary = Record(0, "block-boundary line",
                                 {Formatted(IntField("code", -kAny, kAny), "%d"),
                                  Formatted(UnstrucIndex("surface", "faces"), " %d"),
                                  Formatted(UnstrucIndex("cell", "cells"), " %d"), Formatted(blockNumber, " %d"),
                                  Formatted(RealField("value", "", -any, any), " %lf")});
    RecordSpec partner = Record(0, "partner line",
                                {Formatted(UnstrucIndex("partner cell", "cells"), "%d"),
                                 Formatted(RealField("weight", "", -any, any), " %lf"),
                                 Formatted(RealField("x", "m", -any, any), " %lf"),
                                 Formatted(RealField("y", "m", -any, any), " %lf"),
                                 Formatted(RealField("z", "m", -any, any), " %lf")});

    // In the order of UnstrucLine.
    FileDescription d = Description("unstruc", kUnstrucBadFile,
                                    {headLine, point, cell, face, block, edge, pair, group, faces, groupPoint, source,
                                     row, node, boundary, partner});
    d.lineEndWords = "the file ends with its last record; blank lines may follow";

    d.order = [order](const FileDescription& file, long read, const FileRecord& last) -> const RecordSpec* {
        const auto record = [&file](UnstrucLine line) { return &UnstrucRecord(file, line); };
        UnstrucOrder& o = *order;
        if (read == 0) {
            o = UnstrucOrder{};
            return record(UnstrucLine::Head);
        }
        if (last.spec == record(UnstrucLine::Head)) {
            const int v = last.integer(0);
            const auto count = [&last](size_t k) { return static_cast<long>(std::max(last.integer(k), 0)); };
            if (v != 4) {
                o.due.emplace_back(record(UnstrucLine::Point), count(7));
                o.due.emplace_back(record(UnstrucLine::Cell), count(1));
                o.due.emplace_back(record(UnstrucLine::Face), count(2));
            }
            o.due.emplace_back(record(UnstrucLine::Block), count(3));
            o.due.emplace_back(record(UnstrucLine::Edge), count(4));
            o.due.emplace_back(record(UnstrucLine::EdgePair), count(5));
            for (int g = 1; g < kDischargeGroups; ++g) o.due.emplace_back(record(UnstrucLine::Group), 1);
            o.due.emplace_back(record(UnstrucLine::Source), kSourceCellGroups);
            if (v <= 2) {
                o.due.emplace_back(record(UnstrucLine::Row), std::max(NoGridLinesX + 1, 0));
            } else {
                o.due.emplace_back(record(UnstrucLine::Node), kNodesOfTheBlocks);
            }
            if (v != 4) o.due.emplace_back(record(UnstrucLine::Boundary), count(6));
        } else if (last.spec == record(UnstrucLine::Block)) {
            // A block of m by n columns has (m + 1) by (n + 1) nodes.
            const long along = static_cast<long>(last.integer(1)) - last.integer(0) + 2;
            const long across = static_cast<long>(last.integer(3)) - last.integer(2) + 2;
            if (along > 0 && across > 0) o.nodes += along * across;
        } else if (last.spec == record(UnstrucLine::Group)) {
            o.groupFaces = std::max(last.integer(5), 0);
            o.due.emplace_front(record(UnstrucLine::GroupPoint), std::max(last.integer(6), 0));
            // A group without surfaces has a blank line for them.
            o.due.emplace_front(record(UnstrucLine::GroupFaces), last.integer(5) > 0 ? 1 : 0);
        } else if (last.spec == record(UnstrucLine::Boundary)) {
            o.due.emplace_front(record(UnstrucLine::Partner), kBoundaryPartners);
        }
        while (!o.due.empty()) {
            auto& [spec, left] = o.due.front();
            if (left == kNodesOfTheBlocks) left = o.nodes;
            if (left <= 0) {
                o.due.pop_front();
                continue;
            }
            const RecordSpec* due = spec;
            if (--left == 0) o.due.pop_front();
            return due;
        }
        return nullptr;
    };
    return d;
}

// ---- alpha1 ----
namespace {

// A volume fraction; the solver that wrote it may leave it a little outside
// 0 to 1, never by much.
constexpr double kAlpha1Rounding = 1e-3;

// Where an OpenFOAM field's values start: after the '>' of "nonuniform
// List<scalar>" (the count and the list follow), or at the "uniform" of
// "internalField uniform V;". The FoamFile dictionary and the dimensions
// before it are OpenFOAM's own.
size_t Alpha1DataStart(std::string_view line) {
    const size_t gt = line.find('>');
    if (gt != std::string_view::npos) return gt + 1;
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    size_t k = 0;
    while (k < line.size() && blank(line[k])) ++k;
    const std::string_view entry = "internalField";
    if (line.substr(k, entry.size()) != entry) return std::string_view::npos;
    k += entry.size();
    const size_t gap = k;
    while (k < line.size() && blank(line[k])) ++k;
    const std::string_view uniform = "uniform";
    if (k == gap || line.substr(k, uniform.size()) != uniform) return std::string_view::npos;
    const size_t after = k + uniform.size();
    if (after < line.size() && !blank(line[after]) && line[after] != '(' && line[after] != ';') {
        return std::string_view::npos;
    }
    return k;
}

}  // namespace

FileDescription DescribeAlpha1(int caseCells, int cells, std::function<int()> listed) {
    FieldSpec count = IntField("cells", std::min(caseCells, cells), cells);
    count.rangeWords = "equal to the cells of the grid (" + std::to_string(cells) + ")";
    if (caseCells < cells) {
        count.rangeWords += " or of its OpenFOAM case, without the blocks appended behind them (" +
                            std::to_string(caseCells) + ")";
    }
    count.manualRange = "equal to the cells of the grid, or of its OpenFOAM case (without a depth-averaged block "
                        "or grid levels appended behind them)";
    count.format = "%d";
    // A count that is not the grid's is a field of another grid.
    count.status = -89;
    FieldSpec fraction = RealField("fraction", "", -kAlpha1Rounding, 1.0 + kAlpha1Rounding);
    fraction.rangeWords = "from 0 to 1 (a volume fraction, within 0.001)";
    // A line a value, as OpenFOAM writes long lists.
    fraction.format = "\n%.17g";
    FieldSpec eachCell = fraction;
    eachCell.repeat = [listed](const FileRecord&) { return std::max(listed(), 0); };
    eachCell.countWords = "one per cell of the count";
    RecordSpec head = Record(0, "list head", {count});
    head.head = true;
    // OpenFOAM's values run on over lines as its tokens do.
    RecordSpec list = Record(0, "value list", {eachCell}, true);
    list.keyWord = "(";
    list.closes = ')';
    RecordSpec uniform = Record(0, "uniform value", {fraction}, true);
    uniform.keyWord = "uniform";
    uniform.closes = ';';
    FileDescription d = Description("alpha1", -90, {head, list, uniform});
    d.ownWords = "();";
    d.dataStart = Alpha1DataStart;
    // Its reader refuses a field without values with the count's status.
    d.needsRecord = false;
    d.lineEndWords = "the list's ')' (or the ';' after a uniform value), or the end of the file; OpenFOAM's entries "
                     "after it are not read";
    return d;
}

FileDescription DescribeAlpha1(int cells) {
    return DescribeAlpha1(cells, cells, [cells] { return cells; });
}

FileDescription DescribeAlpha1() { return DescribeAlpha1(NoCells); }

// ---- result ----
namespace {

// A value of the flow field as the writer prints it: nine digits.
FieldSpec ResultValue(std::string name, std::string unit) {
    FieldSpec f = RealField(std::move(name), std::move(unit), -kAny, kAny);
    f.format = " %14.8e";
    return f;
}

// A cell or face number: the grid's own first, then those of its
// depth-averaged block; its reader checks it against the grid and the D line.
FieldSpec ResultIndex(std::string name, const std::string& of) {
    FieldSpec f = IntField(std::move(name), 1, 2147483647);
    f.rangeWords = "of at least 1 (a " + of + " of the grid, then of its depth-averaged block)";
    f.manualRange = "a " + of + " of the grid, then of its depth-averaged block";
    return f;
}

FieldSpec ResultCount(std::string name, double least, const char* whose) {
    FieldSpec f = IntField(std::move(name), least, 2147483647);
    f.rangeWords = std::string(least > 0 ? "of at least 1" : "of at least 0") + " (" + whose + ")";
    f.manualRange = whose;
    return f;
}

}  // namespace

FileDescription DescribeResult(const std::string& name) {
    std::vector<FieldSpec> counts;
    for (const char* count : {"points", "cells", "faces", "blocks", "edges", "edgePairs"}) {
        counts.push_back(ResultCount(count, 0, "the grid's own count, without a depth-averaged block"));
    }
    FieldSpec depth = RealField("depth", "m", 0.0, kAny, true);
    depth.format = " %14.8e";
    FieldSpec westFaceDepth = RealField("westFaceDepth", "m", 0.0, kAny);
    westFaceDepth.format = " %14.8e";
    FileDescription d = Description(
        name, kRestartRefusedStatus,
        {Record('U', "U line", counts),
         Record(kAppendedBlockLetter, "D line",
                {ResultCount("cells", 1, "the depth-averaged block's"),
                 ResultCount("surfaces", 1, "the depth-averaged block's")}),
         Record('C', "C line",
                {ResultIndex("cell", "cell"), ResultValue("u", "m/s"), ResultValue("v", "m/s"), ResultValue("w", "m/s"),
                 ResultValue("k", "m2/s2"), ResultValue("epsilon", "m2/s3"), ResultValue("p", "Pa")}),
         Record('F', "F line", {ResultIndex("face", "face"), ResultValue("flux", "kg/s")}),
         Record(kInverseRecordLetter, "I line", {ResultIndex("cell", "cell"), ResultValue("value", "")}),
         Record(kShallowWaterRecordLetter, "H line", {ResultIndex("cell", "cell"), depth, westFaceDepth})});
    // The time and the step count open the file, after the run's title: its
    // reader reads them.
    d.headLines = 2;
    d.headWords = {"the run's title, the simulated time in s, then `seconds`", "`Results, iter = N`"};
    // The residual and roughness lines and the column header are read by
    // no one; each record and each of them stands on a line of its own.
    d.notes = true;
    d.ownLines = true;
    d.lineEndWords = "the end of the file";
    // A damaged file gives no restart: named as every reader names the line,
    // then as every refusal of the restart ends the run.
    d.refuse = [name](const RecordSpec*, const FieldSpec*, long line, const std::string& what) {
        const std::string why = line > 0 ? "line " + std::to_string(line) + ": " + what : what;
        if (line > 0) {
            LogAppend("Error reading the '%s' file at line %ld: %s\n", name.c_str(), line, what.c_str());
        } else {
            LogAppend("Error reading the '%s' file: %s\n", name.c_str(), what.c_str());
        }
        SetStatusText(" Error reading result file        ");
        RefuseRestart(name, why.c_str());
    };
    return d;
}

// ---- bedres ----
namespace {

// Values of a bed state line as the writer prints them.
FieldSpec BedValue(FieldSpec f, const char* format) {
    f.format = format;
    return f;
}

// The bed layers' values are written with six decimals: rounding may leave
// a thickness or a fraction that far below 0 or above 1.
constexpr double kBedRounding = 1e-6;

}  // namespace

long BedresNodeLines() {
    long lines = 0;
    ForEachBedStateNode([&lines](int, int) { ++lines; });
    return lines;
}

FileDescription DescribeBedres(const std::string& name) {
    std::vector<FieldSpec> sizes;
    for (const char* count : {"NX", "NY", "NZ", "sizes", "columns"}) {
        FieldSpec f = IntField(count, 0, 2147483647);
        f.rangeWords = "of at least 0 (the run's)";
        f.manualRange = "the run's (G 1, the water columns)";
        sizes.push_back(f);
    }
    sizes.push_back(BedValue(RealField("largest depth", "m", 0.0, kAny), " %22.17lf"));
    FieldSpec cells = IntField("cells", 0, 2147483647);
    cells.rangeWords = "of at least 0 (the cells of the grid written)";
    cells.manualRange = "the cells of the grid written";
    sizes.push_back(cells);

    FieldSpec i = BedValue(IntField("i", 0, 2147483647), "%d");
    FieldSpec j = BedValue(IntField("j", 0, 2147483647), " %d");
    i.rangeWords = j.rangeWords = "of at least 0 (the node's, in the file's order)";
    i.manualRange = j.manualRange = "the node's, in the file's order";
    FieldSpec bottom = BedValue(RealField("bottom cell", "", 0.0, MaxCeller), " %6.1lf");
    bottom.rangeWords = "from 0 to " + std::to_string(MaxCeller) + " (a cell number, written as a real)";
    bottom.manualRange = "a cell number from 0 to F 50's largest cell count, written as a real";
    RecordSpec node = Record(0, "node line",
                             {i, j, bottom, BedValue(Level("bed"), " %20.14lf"), BedValue(Level("water"), " %20.14lf"),
                              BedValue(Level("fixed bed"), " %lf"), BedValue(Level("bed change"), " %lf")});
    // The node lines are those of the grid as it stands now: the restart
    // that reads the file may build a grid of other blocks on its way.
    node.inTurn = [nodes = BedresNodeLines()] { return nodes; };

    FieldSpec column = BedValue(IntField("column", 1, 2147483647), "%d ");
    column.rangeWords = "of at least 1 (the columns in turn)";
    column.manualRange = "the water columns in turn from 1";
    FieldSpec columnBottom = BedValue(IntField("bottom cell", 0, 2147483647), "%d ");
    columnBottom.rangeWords = "of at least 0 (a cell of the grid, 0 for none)";
    columnBottom.manualRange = "a cell of the grid, 0 for none";
    FieldSpec thickness = BedValue(RealField("thickness", "m", -kBedRounding, kAny), "%lf ");
    thickness.rangeWords = "of at least 0 (within 1e-6)";
    thickness.toLineEnd = true;
    thickness.countWords = "one per bed layer, the top first: two, or F 134 with F 37 3 or F 137 (one: letter H)";
    FieldSpec fraction = BedValue(RealField("fraction", "", -kBedRounding, 1.0 + kBedRounding), "%lf ");
    fraction.rangeWords = "from 0 to 1 (a fraction, within 1e-6)";
    fraction.toLineEnd = true;
    fraction.countWords = "one per sediment size, after each layer's thickness";
    RecordSpec columnLine =
        Record(0, "column line",
               {column, columnBottom, BedValue(RealField("bed roughness", "m", 0.0, kAny), "%lf "),
                BedValue(RealField("cell roughness", "m", 0.0, kAny), "%lf "),
                BedValue(RealField("bed-form height", "m", -kAny, kAny), "%lf "), thickness, fraction});
    // Five values, then per layer its thickness and a fraction per size, to
    // the line's end: the reader takes the layers by the line's length.
    columnLine.next = [](const FileRecord& r) -> const FieldSpec* {
        const std::vector<FieldSpec>& f = r.spec->fields;
        const size_t n = r.values.size();
        if (n < 5) return &f[n];
        const size_t perLayer = static_cast<size_t>(std::max(NoSizes, 0)) + 1;
        return (n - 5) % perLayer == 0 ? &f[5] : &f[6];
    };
    columnLine.inTurn = [] { return static_cast<long>(std::max(NoBedCells, 0)); };

    // In the order of BedresLine.
    FileDescription d = Description(name, kBedStateFailureStatus,
                                    {Record('K', "K line", sizes), Record('H', "H line", sizes), node, columnLine});
    d.headLines = 1;
    d.headWords = {"`Results from RIVAX 2.0, iter = N`"};
    d.longestLine = size_t{1} << 20;
    d.lineEndWords = "the last column line";
    // The bed state's refusals have always named the file so, and set no
    // status text of their own.
    d.refuse = [name](const RecordSpec*, const FieldSpec*, long line, const std::string& what) {
        if (line > 0) {
            FailWithLog(kBedStateFailureStatus, "Error in reading bedres file '%s' at line %ld: %s\n", name.c_str(), line,
                        what.c_str());
        }
        FailWithLog(kBedStateFailureStatus, "Error in reading bedres file '%s': %s\n", name.c_str(), what.c_str());
    };
    return d;
}

void RefuseRestart(const std::string& name, const char* why) {
    FailWithLog(kRestartRefusedStatus, "Error: no restart from '%s': %s\n", name.c_str(), why);
}

std::vector<FileDescription> AllInputDescriptions() {
    return {DescribeTimei(),   DescribeCyclic(),   DescribeInflow(),   DescribeInspace(),
            DescribeGeodata(), DescribeBedrough(), DescribeInterpol(), DescribeVegdata(),
            DescribeKoordina(), DescribeKoomin(),  DescribeKoomink(),  DescribeBedangle(),
            DescribeWlinit(),   DescribeCompres(),  DescribeCon2res(),  DescribeFracres(), DescribeControl(),
            DescribeUnstruc(), DescribeAlpha1(),
            DescribeResult(),  DescribeBedres()};
}
