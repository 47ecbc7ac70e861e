// The one description of each table input the engine reads: its records,
// fields, units, ranges and end. The readers read through them (base/
// described_file.h), the damage table of the tests is made from them, and
// the manual's tables of the input files must say what they say.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/described_file.h"

// Each is built from the run as it stands when the file is read (the grid,
// the sizes, the groups give some counts and ranges), so that one
// description serves the reader, the tests and the manual.
FileDescription DescribeTimei();
// What a value of a `timei` line is to its reader: the description gives
// every field its role (FieldSpec::role), as the lines hold their values in
// many shapes (the counts of groups, sizes and M data sets of the run).
enum class TimeiRole {
    Unknown = 0, Time, Discharge1, Discharge2, Level2, Level, Sediment, Concentration, SpeedOfWind, WindX, WindY,
    Kinetics, ComponentIn, MValue, DischargeOfGroup, Start, Count, Item, Number, NodeJ, Size, Component
};
// A refusal of the `timei` description, thrown for the file's reader: it
// reports it with the code of the value's kind and the rows read before it.
struct TimeiDescribedRefusal {
    const RecordSpec* record;  // null where no record is being read
    const FieldSpec* field;    // null where no value is
    long line;                 // 0: the file as a whole
    std::string what;
};
FileDescription DescribeInspace();
FileDescription DescribeCyclic();
FileDescription DescribeInflow();
FileDescription DescribeVegdata();
// `geodata` may be read under a partition's own name.
FileDescription DescribeGeodata(const std::string& name = "geodata");
// `bedrough` may be read under a partition's own name.
FileDescription DescribeBedrough(const std::string& name = "bedrough");
FileDescription DescribeInterpol();
// The node and column files of one record a line. `koomin` may be read
// under a partition's own name.
FileDescription DescribeKoomin(const std::string& name = "koomin");
FileDescription DescribeKoomink();
FileDescription DescribeKoordina(const std::string& name = "koordina");
FileDescription DescribeBedangle();
FileDescription DescribeWlinit();
// The files a run writes for letter O to read back; their writers write
// through the same descriptions. `con2res` may be a partition's own.
FileDescription DescribeCompres();
FileDescription DescribeCon2res(const std::string& name = "con2res");
FileDescription DescribeFracres(const std::string& name = "fracres");
// The restart files of letter R, which the result and bed state writers
// write. `result` and `bedres` may be a partition's own. A damaged `result`
// ends the run with RefuseRestart, as every refusal of the restart does; a
// damaged `bedres` with its own message and status.
FileDescription DescribeResult(const std::string& name = "result");
FileDescription DescribeBedres(const std::string& name = "bedres");
// Letter R asks for a restart: a run that went on from the start values
// instead would pass for a continued one. Ends the run for `why`.
[[noreturn]] void RefuseRestart(const std::string& name, const char* why);
// The node lines of `bedres`: the nodes of the blocks with water columns.
// Its description takes them as the grid stands when it is built, before
// the restart that reads it may build the grid anew.
long BedresNodeLines();
// Its records in `records`, by kind.
enum class BedresLine { Sizes, OneLayerSizes, Node, Column };
inline const RecordSpec& BedresRecord(const FileDescription& d, BedresLine line) {
    return d.records.at(static_cast<size_t>(line));
}
// The bed layers of a `fracres` line: the whole stack in the multi-layer
// form, else the active layer over the one below.
int FracresLayers();

// OpenFOAM's volume fraction of water, `alpha1`: the values of its internal
// field, a count and a bracketed list or one uniform value. The export
// writes it for the cells of its case, which are the grid's without the
// blocks appended behind them (a depth-averaged block, coarser grid levels):
// a field of either count is this grid's. `listed` gives the count the file
// read, which its list then holds.
FileDescription DescribeAlpha1();
FileDescription DescribeAlpha1(int cells);
FileDescription DescribeAlpha1(int caseCells, int cells, std::function<int()> listed);
// `control`: its data sets by letter, each its number, then its values; notes
// anywhere between them.
FileDescription DescribeControl();
// The field of the first value of data set `letter` `item` in that
// description: its own range where the description gives one.
const FieldSpec& ControlItemValue(char letter, int item);
// The grid file `unstruc` in versions 1 to 4 (its head line gives the
// version; a first value of 11 or more is the older version 0, which its
// reader alone reads). Its records by place follow one another as the
// counts of its head line, its blocks, its groups and G 1 give them.
// How a writer spaces the values of a row line (versions 1 and 2): the grid
// file puts the blank before each, a snapshot (unstruc.N) after it. Both
// read alike.
enum class UnstrucRows { BlankBefore, BlankAfter };
FileDescription DescribeUnstruc(UnstrucRows rows = UnstrucRows::BlankBefore);
// Its records in `records`, by kind: the writer writes each through them,
// walking the file's `order` as the reader does, so that the counts one
// record gives (a group line's surfaces) hold for the records after it.
enum class UnstrucLine {
    Head, Point, Cell, Face, Block, Edge, EdgePair, Group, GroupFaces, GroupPoint, Source, Row, Node, Boundary, Partner
};
inline const RecordSpec& UnstrucRecord(const FileDescription& d, UnstrucLine line) {
    return d.records.at(static_cast<size_t>(line));
}

// Every description above, in the order of the manual's input tables.
std::vector<FileDescription> AllInputDescriptions();
