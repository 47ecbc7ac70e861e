// The results dispatcher, its writers and the restart readers.
#pragma once

#include <string>
#include <vector>

// Writes the outputs selected by F 329, F 48 and F 212, captioned by ResultTitle.
void WriteResults();
// The state a steady flow reached at its iteration limit, under names of its
// own so that the `result` and `bedres.t` of an earlier run stay as they
// were: the result file and, where the grid has its bed columns, the bed
// state (WriteNotConvergedResultFile and WriteNotConvergedBedStateFile).
// Renamed `result` and `bedres`, letter R goes on from them. The names
// written, in that order.
std::vector<std::string> WriteNotConvergedState();
// The result file `result`, `resultb`, `result.csh` or numbered; the argument
// is ignored. A file that cannot be written ends the run with status -3.
void WriteResultFile(int unused);
// Letter O: reads compres, con2res and fracres back; 0, 2 without fracres, 88 on a bad index.
// When none of the files the run asks for (F 50, F 37) is there, the run
// ends (-74); one missing beside another read is warned of; a run with
// neither option has its letter noted short.
int ReadCon2resFiles();
// Letter R: restart from bedres and result. True when a bed state file
// was read (the grid then stands on its levels).
bool readres();
void WriteFracresFile(int unused);

// Plot files with the G 24 variables. A positive `block` only names the plan
// files after that block (the content is that of the F 268 block); a non-zero
// `numbered` numbers the whole-grid VTK plan file. A file that cannot be
// written ends the run with status -3.
void WriteTecplot2D(int numbered, int block);
void WriteTecplot3D(int numbered);
void WriteParaView3U(int numbered);
void WriteParaView2D(int numbered, int block);
// Values at the user points of `interpol`; a non-zero `numbered` numbers the file.
void WriteInterpolatedResults(int numbered);
// Reads `interpol` (once a run) before a dispatch writes its first file: a
// damaged one refuses the run, and that must not come after `result` has
// been replaced.
void ReadInterpolPointsBeforeWriting();

// Tables of the dispatcher: all cell values, the bed points, the outline of
// the wet area and the habitat table (false when `habitat` cannot be written).
void WriteProbeFile();
void WriteBedPointFile();
void WriteBoundaryEdgeFile();
bool WriteHabitatTable();
// A cell of the depth-averaged block (F 68 1 and 3) while the grid's own
// cells are active too, as after reading a grid: its column is counted
// through those, and counted again it would weigh twice in the tables.
bool ColumnCountedElsewhere(int c);

// Exports that no run letter starts (the `rivax-export` tool reaches them). The grid and start fields as an
// OpenFOAM case in the working directory (eight files, 0 when written); the
// outline in `weir,txt` as the closed surface `weir.stl` (1, and no file,
// when `weir,txt` cannot be read). A file that cannot be written ends the run
// with status -3.
int WriteOpenFoamCase();
// The same files laid out as a case under `caseDirectory`, whose `system` and
// `0` directories must exist: `system/blockMeshDict`, the fields in `0/` and
// `levels`.
int WriteOpenFoamCaseIn(const std::string& caseDirectory);
// The cells of the case written last: the grid's own, not those of a
// depth-averaged block or a grid level appended behind them.
int OpenFoamCaseCells();
// The files WriteOpenFoamCaseIn writes, relative to the case directory.
std::vector<std::string> OpenFoamCaseFiles();
int WriteWeirStl();
