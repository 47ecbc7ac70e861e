// A rectangular channel as a project directory: `control`, `unstruc` and
// `koordina`, built without the engine so that tests can hold the engine's
// reading, generation and flow against a grid known by construction.
#pragma once

#include <functional>
#include <string>

struct ChannelSpec {
    int columnsAlong = 8;    // grid columns along the channel (i)
    int columnsAcross = 3;   // grid columns across it (j)
    int gridLinesZ = 5;      // G 1 third value; every column gets gridLinesZ - 2 cell layers, as the engine generates them
    double length = 8.0;     // m, along x
    double width = 3.0;      // m, along y
    double depth = 1.0;      // m, the same everywhere: the water surface follows the bed
    double bedLevel = 0.0;   // m, bed at the upstream (west) end
    double bedSlope = 0.0;   // bed drop per metre along the channel
    double x0 = 0.0, y0 = 0.0;
    int version = 4;         // 3: points, cells and surfaces too; 4: blocks and nodes only
    double discharge = 0.0;  // m3/s; above 0: an inflow group at the west end, an outflow group at the east end
    std::string letters = "UHX";  // the F 2 letters
    std::string extraControl;     // more data sets, appended to `control` as they stand
};

struct ChannelProject {
    std::string control;
    std::string unstruc;
    std::string koordina;
    int cells = 0, surfaces = 0, points = 0;
};

// The three files of the channel, in the engine's formats. The cells are
// numbered as the default generation numbers them: columns j outer, i inner,
// each column from the bed upwards.
ChannelProject MakeChannelProject(const ChannelSpec& spec);

// Why the engine could not take the channel as a project: a size out of
// range, a value that is not a finite number, coordinates that overflow, or
// counts beyond what the engine numbers (its F 65 capacities and G 1 sizes
// are ints, and G 1 has at most kMaxGridLinesZ vertical lines). Empty when
// it can.
std::string ChannelSpecFault(const ChannelSpec& spec);

// Reads a project written into a directory before it is put in place; false
// (with why, when given) for a project that must not be written.
using ProjectCheck = std::function<bool(const std::string& dir, std::string* why)>;

// Writes the three files into `dir`, all of them whole or none: they are
// written into a directory of their own inside `dir`, given to `check` when
// there is one, and then moved into `dir` together, the old files put back
// when one cannot be moved. False when one cannot be written, `check`
// refuses them, or one of them is a link in `dir` (nothing is then written:
// the file behind the link may lie outside `dir`). `why`, when given, then
// says which file and why.
bool WriteChannelProject(const std::string& dir, const ChannelSpec& spec, std::string* why = nullptr,
                         const ProjectCheck& check = {});
