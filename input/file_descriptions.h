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

// Every description above, in the order of the manual's input tables.
std::vector<FileDescription> AllInputDescriptions();
