// The small node and column files that travel beside the grid file.
#pragma once

// `koordina`: node coordinates, bed and water level.
void ReadKoordinaFile();
// Refuses a grid that the generation left without any cell because a
// `koordina` node moved far out made one column so large that F 94's default
// dry depth (from the largest column) drowned the water of every node; names
// the node's line. Does nothing otherwise.
void RefuseNodeThatDriesTheGrid();
// `koomink` or `koomin`, or the levels that replace them: 0, or -58 for a
// file whose points do not match the grid nodes. A file's levels wait in
// FixedBedFileLevel until SettleFixedBed.
int ReadKoominFile();
// Puts the levels of the `koomin` or `koomink` file on their nodes, each
// no higher than the node's bed unless F 249 allows it (and says so), when
// they wait for it: the bed the run computes on, which a survey or a
// restart after the grid may have given. Does nothing otherwise.
void SettleFixedBed();
// The nodes whose fixed bed the file gives, and the file's name; 0 without.
int FixedBedFileNodes();
const char* FixedBedFileName();
// The fixed bed where no file gives it: F 41 below the bed, the F 42 level,
// or 10 m below the bed. Marks it as such (DefaultFixedBedFlag), so that a
// bed given later (geodata) takes its own fixed bed.
void SetDefaultFixedBed();
// `bedrough`: roughness heights over the defaults already in `GridBedRough`.
void ReadBedroughFile();
// `bedangle`: slope angles per water column.
void ReadBedangleFile();
// `alpha1`: a volume-fraction field whose 0.5 crossing becomes the water level.
void ReadAlpha1File();
// The cells before the first block appended behind the grid's own (a
// depth-averaged block, a coarser grid level), which hold the same water a
// second time: those an OpenFOAM case of the grid holds. NoCells without one.
int CellsBeforeAppendedBlocks();

void WriteKoosurfFiles();
void WriteKoordinaNew();
