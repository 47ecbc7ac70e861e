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
#include <algorithm>
#include <initializer_list>
#include <limits>

#include "base/text_input.h"

namespace {

constexpr double kTimeiUnbounded = std::numeric_limits<double>::infinity();

bool AnyTimeiQDataSetOf(std::initializer_list<int> types) {
    const int n = std::clamp(NoQDataSets, 0, kQDataSets);
    for (int k = 0; k < n; ++k) {
        if (std::find(types.begin(), types.end(), QDataSets[k].qtype) != types.end()) return true;
    }
    return false;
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
    // The Q types that read the light at the water surface (the heat
    // exchange's radiation) from the rows.
    const bool kinetics =
        AnyTimeiQDataSetOf({42, 51, 81, 132, 133, 151, 152, 161, 162, 272, 281, 282, 291, 1060, 6100});
    const bool componentIn = AnyTimeiQDataSetOf({1060});
    const int mValues = std::clamp(NoMDataSets, 0, kTimeiMConcentrations);
    const bool reference = ReferenceCell > 0;
    const double any = kTimeiUnbounded;

    // Every value a line may hold is listed; those the run does not give
    // count 0 (the manual says when they stand).
    const FieldSpec time = RealField("time", "s", 0, any);
    const FieldSpec anyTime = RealField("time", "s", -any, any);
    const FieldSpec level = RealField("reference level", "m", -kLevelLimit, kLevelLimit);
    const FieldSpec level2 = RealField("second reference level", "m", -kLevelLimit, kLevelLimit);
    const FieldSpec referenceLevel =
        TimeiRepeated(level, reference ? 1 : 0, "1 with a reference cell (G 6), else none");
    const FieldSpec sediment = RealField("sediment inflow", "", 0, any);
    const FieldSpec discharges = TimeiRepeated(RealField("group discharge", "m3/s", -any, any),
                                               kTimeiDischargeGroups, "one per group, 1 to 9");
    const FieldSpec concentration = RealField("concentration", "", -any, any);
    const FieldSpec sedimentConcentrations =
        TimeiRepeated(concentration, FlagTSC > 0 ? groups * sizes : 0, "one per inflow group and size with F 37");
    const FieldSpec groupConcentrations =
        TimeiRepeated(concentration, groups * sizes, "one per inflow group and size");
    const char* const windWords = "1 with wind (F 52), else none";
    const std::vector<FieldSpec> windFields = {
        TimeiRepeated(RealField("wind speed", "m/s", -any, any), wind ? 1 : 0, windWords),
        TimeiRepeated(RealField("wind x part", "", -any, any), wind ? 1 : 0, windWords),
        TimeiRepeated(RealField("wind y part", "", -any, any), wind ? 1 : 0, windWords)};
    const FieldSpec light = TimeiRepeated(RealField("kinetics value", "", -any, any), kinetics ? 1 : 0,
                                          "1 with a Q type that reads the light (42, 81, 133, 291, 1060, ...)");
    const FieldSpec componentInflow =
        TimeiRepeated(RealField("component inflow", "", -any, any), componentIn ? 1 : 0, "1 with Q 1060, else none");
    const FieldSpec mColumns =
        TimeiRepeated(RealField("M value", "", -any, any), mValues, "one per M data set of control");

    std::vector<FieldSpec> iFields = {time, RealField("first discharge", "", -any, any),
                                      RealField("second discharge", "", -any, any), level2, level};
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

    FieldSpec size = IntField("size", 0, sizes);
    size.rangeWords = "from 0 to the count of G 1 sizes (" + std::to_string(sizes) + ")";
    FieldSpec component = IntField("component", 0, NoComponents - 1);
    component.rangeWords = NoComponents > 0 ? "naming a component of F 50 (0 to " + std::to_string(NoComponents - 1) + ")"
                                            : "naming a component of F 50";
    FieldSpec item = WordField("monitored item");
    RecordSpec o = Record('O', "O line",
                          {RealField("start time", "s", 0, kTimeiUnbounded), IntField("item count", 0, kTimeoItems), item,
                           IntField("cell or node i", 0, kTimeiUnbounded), IntField("node j", -kTimeiUnbounded, kTimeiUnbounded),
                           size, component},
                          true);
    o.fields[2].countWords = "count items";
    o.next = NextMonitorField;

    FileDescription d =
        Description("timei", -16,
                    {Record('I', "I line", iFields, true), Record('J', "J line", jFields, true),
                     Record('M', "M line", mFields, true), Record('N', "N line", nFields, true),
                     Record('H', "H line", {time, level2, level}), Record('D', "D line", dFields, true),
                     Record('Q', "Q line", {anyTime, discharges}, true),
                     Record('C', "C line", {RealField("time", "s", 0, kTimeiUnbounded), groupConcentrations}, true), o});
    d.notes = true;
    d.byteFFEnds = true;
    // A file there and blank is refused by its reader, with its own code.
    d.needsRecord = false;
    d.lineEndWords = "the end of the file, or a byte 0xFF with only blanks after it";
    return d;
}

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
