// Layout of the `unstruc` grid file, shared by its reader and its writers.
#pragma once

#include <array>
#include <string>

#include "base/arrays.h"
#include "input/file_formats.h"

// The integer fields of a BlockRecord in the order of a block line; the two
// reals follow them.
inline constexpr int kUnstrucBlockInts = 17;
inline constexpr std::array<int, kUnstrucBlockInts> kUnstrucBlockFields = {0,  1,  2,  3,  6,  8,  9,  14, 15,
                                                                           16, 17, 18, 19, 20, 21, 22, 7};

// A cell line: corners 1..8, then the surfaces and the neighbours in the
// side order south, east, north, west, bottom, top.
inline constexpr int kUnstrucCellInts = 20;
std::array<Array1<int>*, kUnstrucCellInts> UnstrucCellLine();

// A surface line: corners 1..4, then Fcell1 and Fcell2.
inline constexpr int kUnstrucSurfaceInts = 6;
std::array<Array1<int>*, kUnstrucSurfaceInts> UnstrucSurfaceLine();

// Highest number of a snapshot "unstruc.%d".
inline constexpr int kMaxSnapshotNumber = 999998;

// The file name for reading (`forReading`) or writing: the partition name
// "unstruc.mpi%d" with a partition number, else "unstruc".
std::string UnstrucFileName(bool forReading);
