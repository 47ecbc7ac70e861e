// Grid operations that the run driver and the other subsystems start.
#pragma once

#include "input/file_formats.h"

int WriteKoosurfMpi();

// Writes the grid as `unstruc` (or `unstruc.dry`, `unstruc.dbg`,
// "unstruc.mpi%d") in the F 297 version, then its companion files. The
// number of dry columns inside the blocks (version 2 only), -4 when the grid
// file cannot be written, -3 when a companion file cannot.
int WriteUnstrucFile();
// Writes the grid as the next numbered "unstruc.%d" in version 1 when the
// outer iteration is a multiple of the first F 101 interval.
void WriteUnstrucSnapshot();

// Letter K: the roughness height of every column of block 1 from the bed
// points in it, columns without points smoothed from their neighbours,
// written to `bedrough.new`. 0 when there are no bed points or no grid, else
// 1; a `bedrough.new` that cannot be written ends the run (-3).
int ComputeBedRoughness();
// 1 when bed point k lies strictly inside the plan quadrilateral of the
// bottom corners of cell c (counter-clockwise), else 0.
int IsPointInCell(int k, int c);

// Results of ReadUnstructure besides 0 (read and set up) and those of the
// set-up: -1 no memory for the arrays, -54/-55 a block beyond the G 1 sizes.
inline constexpr int kUnstrucMissing = -2;   // the file cannot be opened
// kUnstrucBadFile and kUnstrucG1MismatchStatus: input/file_formats.h.

// Reads `unstruc` and goes on with the set-up of the grid it read.
int ReadUnstructure();
// The set-up after the grid file is read: companion files, metric,
// reference cells, discharge groups, columns. 0, or -58 for a koomin file
// that does not match the grid.
int SetUpAfterReadingGrid();
// Letter Y after U: with F 349 1 the volume fraction of `alpha1` is read on
// the cells Y has built (those an OpenFOAM case exported from the project
// holds), and the cells are built again on the levels it gives. 0, or the
// generator's -1 when its arrays cannot be held.
int ReadAlpha1OnGeneratedCells();
// Writes the companion files of the grid file; 1 when one cannot be written.
int WriteGridCompanionFiles();

// Letter V: the bed of the grid's nodes from the points of `geodata` (no
// points end the run, -2); on no grid its letter is noted short.
void InterpolateGeodata();

// Builds the whole unstructured grid anew from the structured blocks and
// their node levels. 1 when the grid is complete, -1 when the arrays could
// not be allocated, -46 when the block-boundary records are full. A grid that
// outgrows the F 65 capacities is reported and ends the run.
int Unstructure();
// Exit status of a run whose generated grid outgrew the F 65 capacities.
inline constexpr int kGridOverflowStatus = -5;

// Turns the cell described by `CellWork` into cell `cell`: shares the points
// and faces of the faces it names as known, creates the others. At most 8
// points and 6 faces are added; the caller makes sure they fit. Returns 0.
int AddHexCell(int cell);

// The column-and-cell algorithms of the generator. Each fills the block
// ranges of the blocks it builds and returns false when a capacity ran out
// (the block in GenerationFailedBlock).
bool GenerateDefaultColumns();
bool GenerateSplitFaceColumns();
// The split-face lists (and the flags of the cells' own faces on split
// sides) found again from the faces of a grid read from its file, which
// holds the faces but not the lists: a grid read back runs as generated.
void RebuildSplitFaceLists();
bool GenerateLayeredColumns();
bool GenerateFixedLevelColumns();
bool GenerateSteppedSlopeColumns();
bool BuildColumnsDirect();

// Blocks the generator appends or rebuilds, and its shoreline and block
// interface steps.
void AppendRefinedBlock();
// The window of a refined block of F 130: its coarse columns and the
// columns of the block that refines them.
struct RefinedWindow {
    int i1, i2, j1, j2;  // coarse columns
    int I0, I1, J0, J1;  // refined block columns
};
// The window of `block` when the grid holds it as a refined block.
bool FindRefinedWindow(int block, RefinedWindow* window);
// For a column of the refined block that meets the coarse grid across its
// outer side (a tooth), the coarse column across that side.
bool RefinedToothPartner(const RefinedWindow& window, int i, int j, int* ci, int* cj);
// The side of coarse column (i, j) across which a tooth of the window meets
// it, 0 for none.
inline constexpr int kToothEast = 1, kToothWest = 2, kToothNorth = 3, kToothSouth = 4;
int CoarseToothSide(const RefinedWindow& window, int i, int j);
void ConnectBlocks();
void FitShoreline();
// Clears what the last shoreline fitting kept of the levels it raised: a
// generation without it stands on the levels as they are.
void ForgetShorelineRaise();
// The water level the cells of node (i, j) were built on: the level before
// the shoreline raise of F 102 2 while the node still holds the raised level
// on the same bed, else its level. A restart that builds the grid from these
// levels gets the grid of the run that wrote them.
double LevelGridStandsOn(int i, int j);
void AdjustShorelineCells();
void AppendColumnLayerBlock(int block);
void AppendColumnLayerBlockAlt(int block);
void AddDepthAveragedBlock();
void AddDepthAveragedBlockAlt();

// Side-edge matching of top cells: 1 same orientation, 2 reversed, 0 none.
int CompareEdges(double xA, double xB, double x1, double x2, double yA, double yB, double y1, double y2);
// Joins the open side `side` (corners pointA, pointB) of top cell `cell` to a
// matching open side of another top cell: 1 joined, 0 no partner, -47 the
// pair list is full.
int AddSurfaceEdge(int pointA, int pointB, int cell, int side);
// The open sides of cells first..last joined as by AddSurfaceEdge, south,
// east, north and west; a full pair list ends the run (-5), as the grid
// generator's does, rather than leave the columns past it unjoined.
void JoinOpenSides(int first, int last);
// Ends the run -5: the generator needs more records of a list than F 65
// allows.
[[noreturn]] void ReportRecordsFull(const char* where, int capacity, const char* records);
// Wet and dry rework of the level counts of one block's points ...
void MarkWetPoints(int iFirst, int iLast, int jFirst, int jLast);
// ... and of the layer counts of its columns.
void CleanWetColumns(int iFirst, int iLast, int jFirst, int jLast);

// The geometry of every cell and surface, the surface sides, distances, far
// cells and flow flags, the partners of the block-boundary records, the links
// of overlapping blocks and the column list `Cigrid`, from the points and the
// topology of the grid. A cell of no volume or with a column that is not
// vertical ends the run with status -1.
void metric();
// The flow flags and the inflow groups' levels alone, from the discharge
// groups as they now stand: after the groups are located on a regenerated
// grid, whose metric flagged the surfaces of the groups of the grid before.
void SetFlowFlags();
// `Clink`: each cell of an overlapping block gets the nearest cell of the
// blocks one overlap level below it (0 for none).
void LinkBlockCells();

// The active cell and surface ranges of the computations, from the block
// selection (G 25), the appended layer block and the sediment mode (F 37).
void SetActiveCellRange();
// `PlanArea` of every column of the blocks of the computational grid.
void ComputePlanAreas();
// The F 94 depth thresholds from the largest plan area.
void ComputeF94Parameters();

// Fills Ccellw_bottom .. Ccelln_bottom: for a cell above the bed cell of its
// column, on each side without a neighbour, the bed cell's neighbour there.
// Does nothing when the arrays are not allocated.
void BuildBedNeighbours();

// Numbers the water columns on the first call, then rebuilds each column's
// bottom cell, cell count, depth and the cell-to-column table from the cells,
// and finds the discharge-group surfaces again (on a regenerated grid the
// flow flags after them, SetFlowFlags). True when it carried the
// fields of a regenerated grid onto its new cells (InterpolateToNewGrid).
bool UpdateWaterColumnsAfterRegrid();
// The partner column of every column of a coupled block, and the child
// nodes of every block.
void ComputeColumnConnections();
// Searches every group that has points and a discharge (in parallel with
// F 206) and clears `GridRegeneratedFlag`.
void FindDischargeGroupsParallel();
// Rebuilds the surface list and area of group 1..9 from its locating points.
void FindDischargeGroupSurfaces(int group);

// Carries the flow fields and concentrations of each water column from the
// cells before the last regeneration to its new cells, fills the columns
// that became wet, and makes the results the new old fields. False, carrying
// nothing, without the old fields.
bool InterpolateToNewGrid();
// Fill the columns that were dry before the regeneration and are wet now
// from their wet neighbours: A from the old fields of the neighbour columns
// (and, with F 147 third integer 1, from columns filled in earlier passes),
// B from the current values of the neighbour cells.
void ExtrapolateNewColumnA();
void ExtrapolateNewColumnB();
// With F 1 D, reports the filled columns left without a pressure or with
// too steep a pressure step to a neighbour.
void CheckExtrapolatedPressure();
