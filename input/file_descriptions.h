// The one description of each table input the engine reads: its records,
// fields, units, ranges and end. The readers read through them (base/
// described_file.h), the damage table of the tests is made from them, and
// the manual's tables of the input files must say what they say.
#pragma once

#include <string>
#include <vector>

#include "base/described_file.h"

// Each is built from the run as it stands when the file is read (the grid,
// the sizes, the groups give some counts and ranges), so that one
// description serves the reader, the tests and the manual.
FileDescription DescribeTimei();
FileDescription DescribeInspace();
FileDescription DescribeCyclic();
FileDescription DescribeInflow();
FileDescription DescribeVegdata();
FileDescription DescribeGeodata();
FileDescription DescribeBedrough();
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
// write. `result` and `bedres` may be a partition's own.
FileDescription DescribeResult(const std::string& name = "result");
FileDescription DescribeBedres(const std::string& name = "bedres");
// The node lines of `bedres`: the nodes of the blocks with water columns.
long BedresNodeLines();
// The bed layers of a `fracres` line: the whole stack in the multi-layer
// form, else the active layer over the one below.
int FracresLayers();

// Every description above, in the order of the manual's input tables.
std::vector<FileDescription> AllInputDescriptions();
