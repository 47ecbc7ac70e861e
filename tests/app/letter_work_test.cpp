// Status 1 stands for every letter of F 2 having done its work. Every run
// letter is run here with the options that leave it without its work (no
// grid, a missing companion file, K 1 0 or -1, no time step, the options
// that leave it idle): the run is refused before it starts, or the letter
// fails with its name and why, in `boogie` and as the last line of standard
// output, and the files the directory held stay byte for byte as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/run_driver.h"
#include "base/fatal.h"
#include "base/letter_record.h"
#include "base/log.h"
#include "tests/support/control_text.h"
#include "tests/support/project_dir.h"
#include "tools/channel_project.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFlowFailed = -1;
constexpr int kNoTimeStep = -7;

std::string ExampleFile(const std::string& name) { return ReadWholeFile(std::string(RIVAX_EXAMPLES) + "/channel/" + name); }

enum class Project {
    kChannel,  // examples/channel, its grid file with it
    kNoGrid,   // the channel's `control` alone
    kFlume,    // the flume of letter L: 40 x 2 columns of one layer, its block generated
};

// The channel of examples/channel with its F 2 letters replaced and the data
// sets of a row appended.
void WriteExampleChannel(const ProjectDir& dir, const std::string& letters, const std::string& extra, bool grid) {
    std::string control = ExampleFile("control");
    const size_t at = control.find("F 2 UW\n");
    ASSERT_NE(at, std::string::npos);
    control.replace(at, 7, "F 2 " + letters + "\n");
    dir.write("control", control + extra);
    if (grid) dir.write("unstruc", ExampleFile("unstruc"));
}

void WriteFlume(const ProjectDir& dir, const std::string& letters, const std::string& extra) {
    ChannelSpec spec;
    spec.columnsAlong = 40;
    spec.columnsAcross = 2;
    spec.gridLinesZ = 2;
    spec.length = 20.0;
    spec.width = 0.5;
    spec.depth = 0.22;
    spec.letters = letters;
    spec.extraControl = extra;
    ASSERT_TRUE(WriteChannelProject(dir.path(), spec));
}

// The outputs an earlier run left: a letter that does not do its work must
// not write over any of them.
const std::vector<std::pair<std::string, std::string>> kEarlierOutputs = {
    {"result", "result of an earlier run\n"},
    {"ParaView3U.vtk", "ParaView file of an earlier run\n"},
    {"con2res.new", "con2res.new of an earlier run\n"},
    {"compres", "compres of an earlier run\n"},
    {"bedres.t", "bedres.t of an earlier run\n"},
    {"bedrough.new", "bedrough.new of an earlier run\n"},
    {"koosurf.mpi1", "koosurf.mpi1 of an earlier run\n"},
};

// The logs every run writes afresh or appends to.
const std::set<std::string> kLogs = {"boogie", "boogie.bed", "geodata.log", "test", "timeo", "bootime"};

std::map<std::string, std::string> DirectoryFiles(const ProjectDir& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        if (entry.is_regular_file()) files[entry.path().filename().string()] = ReadWholeFile(entry.path().string());
    }
    return files;
}

// Bed points over the channel, for letters V and K.
std::string Geodata() {
    std::string text;
    for (int i = 0; i <= 40; i += 5) {
        for (int j = 0; j <= 8; j += 2) text += "E " + std::to_string(i) + " " + std::to_string(j) + " 10.0\n";
    }
    return text;
}

struct LetterCase {
    const char* name;
    char letter;  // the letter the row is of
    const char* letters;
    std::string control;               // appended to the project's `control`
    int status;
    std::vector<std::string> inOrder;  // in `boogie`, in this order
    std::string lastLine = "";         // standard output's last line starts so (failing runs)
    Project project = Project::kChannel;
    std::vector<std::pair<std::string, std::string>> files = {};  // written before the run, over the earlier outputs
    std::vector<std::string> written = {};  // files of the directory this run writes anew
    std::vector<std::string> removed = {};  // files of the project taken away before the run
    // An earlier run in the directory, its letters and data sets, whose files the row's run finds.
    std::pair<const char*, std::string> earlier = {nullptr, ""};
};

const std::string kSixUnsteady = "F 36 6\nF 91 30 5\nF 17 0.1\nK 1 10\n";
const std::string kSixRefused = "Error for F 36 in control\n";
const std::string kSixLast = kSixRefused.substr(0, kSixRefused.size() - 1) + " F 36 6 moves";
std::string SixReason(char letter) {
    return std::string("F 36 6 moves the water surface inside the flow of a sediment time step (letter S, F 37) and "
                       "ends that flow there: letter ") +
           letter + " would end its flow computation in the first iteration, without a result\n";
}
std::string SixAdvice(char letter) {
    return std::string("With a time step (F 17), F 36 5 moves the surface by the same column fluxes and lets letter ") +
           letter + " compute all its steps\n";
}
std::string Short(char letter) { return std::string("Error: letter ") + letter + " of F 2 did not do its work: "; }
const std::string kNoGridBefore = "and no grid has been read before it (letter U)";
std::string KRefused(const std::string& value) { return " of control, 'K 1 " + value + "', is refused\n"; }
const std::string kSediment = "F 37 1\nS 1 0.0002 0.02\nN 0 1 1\n";
// K 1 0 asks a letter that counts its steps by K 1 for none: it ends 1 at the start state, and says so.
std::string NoSteps(char letter, const char* what = "time step") {
    return std::string("Warning: K 1 0 gives letter '") + letter + "' of F 2 no " + what +
           " to compute: it ends at the start state\n";
}
const std::vector<std::string> kResults = {"result", "ParaView3U.vtk", "bedres.t"};

const LetterCase kCases[] = {
    // W: F 36 6 ends the flow at its first surface update; refused with a time step as without one.
    {"ColumnFluxSixUnderATimeStep", 'W', "UW", kSixUnsteady, kRefused, {kSixRefused, SixReason('W'), SixAdvice('W')},
     kSixLast},
    {"ColumnFluxSixWithInnerPasses", 'W', "UW", kSixUnsteady + "F 33 0.1 5\n", kRefused, {kSixRefused, SixReason('W')},
     kSixLast},
    {"ColumnFluxSixOfTheLastBlock", 'D', "UD", kSixUnsteady, kRefused, {kSixRefused, SixReason('D')}, kSixLast},
    // The option it names computes the steps and writes the last one.
    {"ColumnFluxFiveComputesTheSteps", 'W', "UW", "F 36 5\nF 91 30 5\nF 17 0.1\nK 1 3\n", 1, {"Iter: 3,"}, "",
     Project::kChannel, {}, kResults},
    // W: a value of F 68 that selects no flow driver; M after it writes the results.
    {"FlowWithoutADriver", 'W', "UWM", "F 68 2\n", kFlowFailed, {Short('W') + "F 68 2 selects no water-flow driver for it"},
     Short('W') + "F 68 2", Project::kChannel, {}, kResults},
    {"FlowWithoutGrid", 'W', "W", "", kFlowFailed,
     {"Error for F 2 in control: letter W computes the water flow on the grid, and no grid has been read\n"},
     "Error for F 2 in control: letter W computes the water flow", Project::kNoGrid},
    // K 1: a negative count is refused; none leaves a steady flow unconverged.
    {"FlowWithNegativeIterations", 'W', "UW", "F 17 0.1\nK 1 -1\n", kRefused,
     {"Input error for K 1 in control", KRefused("-1")}, "Error: line "},
    {"SteadyFlowWithoutIterations", 'W', "UW", "K 1 0\n", kNotConvergedStatus,
     {"Solution not converged after 0 iterations (K 1): no residual was computed"}, "Solution not converged"},
    // An unsteady flow given no steps writes its start state, as a stage run for those files asks.
    {"UnsteadyFlowWithoutSteps", 'W', "UW", "F 17 0.1\nK 1 0\n", 1, {NoSteps('W')}, "", Project::kChannel, {},
     kResults},
    // D: no layer block to compute.
    {"LastBlockWithoutLayerBlock", 'D', "UD", "", kFlowFailed,
     {Short('D') + "it computes the flow of the layer block (F 236), and the grid has none\n"}, Short('D')},
    // C: no component, or no grid; a negative step count.
    {"ComponentsWithoutF50", 'C', "UC", "", kFlowFailed,
     {"Started components\n", Short('C') + "F 50 gives no water-quality component to compute\n"}, Short('C')},
    {"ComponentsWithoutGrid", 'C', "C", "", kFlowFailed,
     {Short('C') + "the component computation has no cells (no grid before it, letter U), so no component is "
                   "computed\n"},
     Short('C')},
    {"ComponentsWithNegativeSteps", 'C', "UC", "F 50 1\nF 17 0.1\nK 1 -1\n", kRefused, {KRefused("-1")},
     "Error: line "},
    {"ComponentsWithoutSteps", 'C', "UC", "F 50 1\nF 17 0.1\nK 1 0\n", 1, {NoSteps('C'), "Started components\n"}},
    // E: nothing to write, or no grid to write it of.
    {"CompresWithoutComponents", 'E', "UE", "", kFlowFailed,
     {Short('E') + "there are no water-quality components (F 50), so 'compres' is not written\n"}, Short('E')},
    {"CompresWithoutGrid", 'E', "E", "F 50 1\n", kFlowFailed,
     {Short('E') + "it writes the water-quality components of the grid's cells, " + kNoGridBefore +
      ", so 'compres' is not written\n"},
     Short('E'), Project::kNoGrid},
    // F: no grid to write the concentrations of.
    {"Con2resWithoutGrid", 'F', "F", kSediment, kFlowFailed,
     {Short('F') + "it writes the concentrations of the grid's cells, " + kNoGridBefore +
      ", so 'con2res.new' is not written\n"},
     Short('F'), Project::kNoGrid},
    // G: idle without F 262 1; with it, it needs its block and a time step.
    {"GroundwaterWithoutF262Idle", 'G', "UG", "", 1,
     {"Warning: letter 'G' of F 2 computes the groundwater only with F 262 1: it runs no task here\n"}},
    {"GroundwaterWithoutTimeStep", 'G', "UG", "F 262 1 0.1\n", -9,
     {"Error in groundwater computation: the time step 1e-20 s is too small. Give the time step in F 33 (or F 17)\n"},
     "Error in groundwater computation: the time step"},
    // H: no grid to write.
    {"GridFileWithoutGrid", 'H', "H", "", -4,
     {"Error: there is no grid to write: read it (letter U) or generate it (letter Y) before letter H; the unstruc "
      "file as it was is kept\n"},
     "Error: there is no grid to write", Project::kNoGrid},
    // I: no grid to compute the bed concentration on.
    {"BedConcentrationWithoutGrid", 'I', "I", kSediment, kFlowFailed,
     {Short('I') + "the bed concentration has no bed cells or grain-size distribution to work on (no grid, letter "
                   "U, before it)\n"},
     Short('I'), Project::kNoGrid},
    // I: a G 1 size without its S data set has a diameter of 0, which the formulas divide by.
    {"BedConcentrationOfASizeWithoutItsS", 'I', "UI", "N 0 1 1\n", kFlowFailed,
     {Short('I') + "size 1 of the 1 sediment sizes of the G 1 data set has no S data set (its grain diameter and fall "
                   "velocity), so no bed concentration is computed\n"},
     Short('I')},
    // K without bed points or without the grid.
    {"BedRoughnessWithoutBedPoints", 'K', "UK", "", kFlowFailed,
     {"Bed roughness: no bed points, so 'bedrough.new' is not written\n",
      Short('K') + "it computes the bed roughness from the bed points of 'geodata', and there are none\n"},
     Short('K')},
    {"BedRoughnessWithoutGrid", 'K', "K", "", kFlowFailed,
     {Short('K') + "it computes the bed roughness on the grid, and no grid has been read before it (letter U)\n"},
     Short('K'), Project::kNoGrid, {{"geodata", Geodata()}}},
    // A without partitions or without the grid.
    {"PartitionFilesWithoutF308", 'A', "UA", "", kFlowFailed,
     {Short('A') + "it writes the grid-surface files of the partitions of F 308, and F 308 gives none\n"}, Short('A')},
    {"PartitionFilesWithoutGrid", 'A', "A", "F 308 2\n", kFlowFailed,
     {Short('A') + "it writes the grid-surface files of the partitions, and no grid has been read before it\n"},
     Short('A'), Project::kNoGrid},
    // The letters after a short one still run; X then ends failing, not 0.
    {"LaterLettersRunAndXFails", 'X', "UDMX", "", kFlowFailed, {Short('D')}, Short('D'), Project::kChannel, {}, kResults},
    {"EndAtOnce", 'X', "UX", "", 0, {}},
    // L: steps of no time are refused as letter S refuses them; no steps set the start state.
    {"ShallowWaterWithoutTimeStep", 'L', "ULM", "F 311 1\nK 1 10\n", kNoTimeStep,
     {"Error in control file. To compute the shallow-water equations (letter L) you have\n",
      "to include a time step in the control file, for example by using the \nF 17 data set\n\n"},
     "Error in control file. To compute the shallow-water equations", Project::kFlume},
    {"ShallowWaterWithTimeStep", 'L', "ULM", "F 311 1\nF 17 0.01\nK 1 3\n", 1, {"Iter 2\n"}, "", Project::kFlume, {},
     {"result", "bedres.t"}},
    {"ShallowWaterWithoutSteps", 'L', "ULM", "F 311 1\nF 17 0.01\nK 1 0\n", 1, {NoSteps('L')}, "", Project::kFlume, {},
     {"result", "bedres.t"}},
    {"ShallowWaterWithNegativeSteps", 'L', "UL", "F 311 1\nF 17 0.01\nK 1 -1\n", kRefused,
     {"Input error for K 1 in control", KRefused("-1")}, "Error: line ", Project::kFlume},
    {"ShallowWaterWithoutGrid", 'L', "L", "F 311 1\nF 17 0.01\n", kShallowWaterRefusedStatus,
     {"Error in computation of Shallow Water Equations: 2D block not correctly made\n"},
     "Error in computation of Shallow Water Equations", Project::kNoGrid},
    // M: F 329 asks for no file; no grid to write the results of.
    {"ResultsAskedForNone", 'M', "UM", "F 329 0 0 0 0 0 0 0\n", 1,
     {"Warning: letter 'M' of F 2 writes the files that F 329 and F 48 ask for, and they ask for none: no file is "
      "written\n"}},
    // W as M: the files of its results are those F 329 asks for.
    {"FlowResultsAskedForNone", 'W', "UW", "F 329 0 0 0 0 0 0 0\nF 36 5\nF 91 30 5\nF 17 0.1\nK 1 3\n", 1,
     {"Warning: letter 'W' of F 2 writes the files that F 329 and F 48 ask for, and they ask for none: no file is "
      "written\n"}},
    {"ResultsWithoutGrid", 'M', "M", "", kFlowFailed,
     {Short('M') + "it writes the results of the grid, " + kNoGridBefore + ", so no result file is written\n"},
     Short('M'), Project::kNoGrid},
    // N: idle without F 248; no grid for its stresses or slides, no layer block for its slides.
    {"StressesWithoutF248Idle", 'N', "UN", "", 1,
     {"Warning: letter 'N' of F 2 computes the stresses (F 248 1) or the sand slides (F 248 2) only with F 248: it "
      "runs no task here\n"}},
    {"StressesWithoutIterations", 'N', "UN", "F 248 1\nK 1 0\n", 1, {NoSteps('N', "iteration")}},
    {"StressesWithoutGrid", 'N', "N", "F 248 1\n", kFlowFailed,
     {Short('N') + "it computes the stresses of F 248 1 on the grid, " + kNoGridBefore + "\n"}, Short('N'),
     Project::kNoGrid},
    {"SandSlidesWithoutGrid", 'N', "N", "F 248 2\n", kFlowFailed,
     {Short('N') + "it computes the sand slides of F 248 2 on the grid, " + kNoGridBefore + "\n"}, Short('N'),
     Project::kNoGrid},
    {"SandSlidesWithoutLayerBlock", 'N', "UN", "F 248 2\n", kFlowFailed,
     {Short('N') + "it computes the sand slides of F 248 2 in the layer block (F 236), and the grid has none\n"},
     Short('N')},
    // N: stress variant 2 holds no cell above the bed cells (its displacements grew to 1e9 m); refused before U.
    {"StressesOfAnUnheldVariant", 'N', "UNM", "F 248 1\nF 259 2\nK 1 3\n", kRefused,
     {"Error for F 259 in control\n",
      "F 259 2 gives a cell a stiffness only on the sides its displacement flux enters and none towards the cell below "
      "it: the cells above the bed hold on to nothing, and the displacements of letter N grow without bound\n",
      "The elastic stresses of F 248 1 are computed with F 259 9 (the default) or 5\n"},
     "Error for F 259 in control F 259 2 gives a cell"},
    // Without the stresses to compute, F 259 2 is no reason to refuse the run.
    {"UnheldVariantWithoutStresses", 'N', "UN", "F 259 2\n", 1,
     {"Warning: letter 'N' of F 2 computes the stresses (F 248 1) or the sand slides (F 248 2) only with F 248: it "
      "runs no task here\n"}},
    // O: nothing to read, or a file it reads that is not there.
    {"ReadBackWithoutComponentsOrSediment", 'O', "UO", "", kFlowFailed,
     {Short('O') + "it reads back the water-quality components of F 50 ('compres') and the suspended sediment of "
                   "F 37 ('con2res'), and this run has neither\n"},
     Short('O')},
    {"ReadBackWithoutCon2res", 'O', "UOS", kSediment + "F 33 1 1\n", kReadBackRefusedStatus,
     {Short('O') + "it reads back 'con2res' (the suspended sediment of F 37; an earlier run's 'con2res.new' "
                   "renamed), and there is no such file here, so the run would go on from start values\n"},
     Short('O')},
    {"ReadBackWithoutGrid", 'O', "O", kSediment + "F 33 1 1\n", kFlowFailed,
     {Short('O') + "it reads back the cells' values of an earlier run, " + kNoGridBefore + "\n"}, Short('O'),
     Project::kNoGrid, {{"con2res", "8 1\n"}}},
    {"ReadBackComponentsWithoutGrid", 'O', "O", "F 50 1\n", kFlowFailed,
     {Short('O') + "it reads back the cells' values of an earlier run, " + kNoGridBefore + "\n"}, Short('O'),
     Project::kNoGrid},
    // R: no grid, no `result`.
    {"RestartWithoutGrid", 'R', "R", "", kRestartRefusedStatus,
     {"Error for F 2 in control: letter R restarts from 'result' on the grid, and no grid has been read\n"},
     "Error for F 2 in control: letter R restarts from 'result' on the grid", Project::kNoGrid},
    {"RestartWithoutResult", 'R', "URW", "", kRestartRefusedStatus, {"Error: no restart from 'result'"},
     "Error: no restart from 'result'", Project::kChannel, {}, {}, {"result"}},
    // R before S without `bedres`: refused where the run goes on from a stage
    // that stands at a time; allowed, with a warning, from the grid's bed.
    {"SedimentStageWithoutBedres", 'R', "URS", kSediment + "F 17 0.1\nK 1 1\n", kRestartRefusedStatus,
     {"Have not used 'bedres' file\n",
      "Error: no restart from 'bedres': there is no such file, and this run goes on from a sediment stage (its "
      "'result' stands at 0.1 s): letter S would start from the bed of the grid and lose the bed change of that "
      "stage\n"},
     "Error: no restart from 'bedres'", Project::kChannel, {}, {}, {}, {"UW", "F 17 0.1\nK 1 1\n"}},
    {"FirstSedimentStageWithoutBedres", 'R', "URS", kSediment + "F 17 0.1\nK 1 1\n", 1,
     {"Have not used 'bedres' file\n",
      "Warning: no 'bedres' file was read (letter R): letter S starts from the bed of the grid, as a first sediment "
      "stage after a flow run does\n"},
     "", Project::kChannel, {}, {"result", "ParaView3U.vtk", "bedres.t", "con2res.new"}, {},
     {"UW", "F 17 0.1\nK 1 0\n"}},
    // S: no time step, no grid.
    {"SedimentWithoutTimeStep", 'S', "US", kSediment, kNoTimeStep,
     {"Error in control file. To do a transient sediment computation you have\n"},
     "Error in control file. To do a transient sediment computation"},
    // S given no steps writes the start state of its files, as the first stage of a sediment run may ask.
    {"SedimentWithoutSteps", 'S', "US", kSediment + "F 17 0.1\nK 1 0\n", 1, {NoSteps('S')}, "", Project::kChannel,
     {}, {"result", "ParaView3U.vtk", "bedres.t", "con2res.new"}},
    // S: a G 25 whose groups hold no block computes no flow, and the bed would change at 0 s.
    {"SedimentOfNoBlockGroup", 'S', "US", kSediment + "G 25 1 0\nF 17 0.1\nK 1 3\n", kFlowFailed,
     {Short('S') + "the G 25 data set puts no block of the grid in any of its groups"}, Short('S') + "the G 25"},
    // S: a value of F 68 that selects no flow for the steps would change the bed at 0 s.
    {"SedimentWithoutAFlowDriver", 'S', "US", kSediment + "F 68 5\nF 17 0.1\nK 1 3\n", kFlowFailed,
     {Short('S') + "F 68 5 selects no flow for its time steps"}, Short('S') + "F 68 5"},
    {"SedimentWithoutGrid", 'S', "S", kSediment + "F 33 1 1\n", kFlowFailed,
     {"Error for F 2 in control: letter S computes the sediment transport on the grid, and no grid has been read\n",
      "before it. Read the grid first with letter U, as in F 2 US\n"},
     "Error for F 2 in control: letter S computes the sediment transport", Project::kNoGrid},
    // U: no grid file.
    {"GridWithoutItsFile", 'U', "UW", "", -2, {"Error: can not open 'unstruc' file\n"},
     "Error: can not open 'unstruc' file", Project::kChannel, {}, {}, {"unstruc"}},
    // V: no grid, no bed points.
    {"BedWithoutGrid", 'V', "V", "", kFlowFailed,
     {Short('V') + "it interpolates the bed of the grid's nodes from 'geodata', " + kNoGridBefore + "\n"},
     Short('V'), Project::kNoGrid, {{"geodata", Geodata()}}},
    {"BedWithoutBedPoints", 'V', "UV", "", -2,
     {"Error, cannot open the geodata file; the bed levels are not interpolated\n"},
     "Error, cannot open the geodata file"},
    // Y: no grid to generate the cells of.
    {"CellsWithoutGrid", 'Y', "Y", "", kFlowFailed,
     {Short('Y') + "it generates the cells from the nodes of the grid, " + kNoGridBefore + "\n"}, Short('Y'),
     Project::kNoGrid},
};

void PrintTo(const LetterCase& c, std::ostream* os) { *os << c.name; }

std::string LastLine(const std::string& out) {
    const size_t lastStart = out.find_last_of('\n', out.size() >= 2 ? out.size() - 2 : 0);
    return out.substr(lastStart == std::string::npos ? 0 : lastStart + 1);
}

class LetterWork : public ::testing::TestWithParam<LetterCase> {};

TEST_P(LetterWork, EndsOneOnlyWithItsWork) {
    const LetterCase& c = GetParam();
    ASSERT_NE(std::string(c.letters).find(c.letter), std::string::npos) << "the row does not run its letter";
    ProjectDir dir;
    const auto writeProject = [&](const char* letters, const std::string& control) {
        if (c.project == Project::kFlume) {
            WriteFlume(dir, letters, control);
        } else {
            WriteExampleChannel(dir, letters, control, c.project == Project::kChannel);
        }
    };
    for (const auto& [name, content] : kEarlierOutputs) dir.write(name, content);
    if (c.earlier.first != nullptr) {
        writeProject(c.earlier.first, c.earlier.second);
        ASSERT_EQ(dir.run().status, 1) << dir.read("boogie");
    }
    writeProject(c.letters, c.control);
    for (const auto& [name, content] : c.files) dir.write(name, content);
    for (const std::string& name : c.removed) fs::remove(dir.file(name));
    const std::map<std::string, std::string> before = DirectoryFiles(dir);

    const EngineRun r = dir.run();
    const std::string log = dir.read("boogie");
    EXPECT_EQ(r.status, c.status) << log;
    size_t at = 0;
    for (const std::string& text : c.inOrder) {
        const size_t found = log.find(text, at);
        EXPECT_NE(found, std::string::npos) << "missing (in order): [" << text << "]\nboogie:\n" << log;
        if (found != std::string::npos) at = found + text.size();
    }
    // What the row writes is written; every other file stays as it was.
    const std::map<std::string, std::string> after = DirectoryFiles(dir);
    for (const std::string& name : c.written) {
        EXPECT_TRUE(after.count(name) && (!before.count(name) || before.at(name) != after.at(name))) << name << "\n" << log;
    }
    for (const auto& [name, content] : before) {
        if (kLogs.count(name) || std::count(c.written.begin(), c.written.end(), name)) continue;
        EXPECT_TRUE(after.count(name) && after.at(name) == content) << name << " was changed\n" << log;
    }
    if (c.status == 1 || c.status == 0) {
        EXPECT_EQ(log.find("did not do its work"), std::string::npos) << log;
        // A letter left idle says so where the user looks as well.
        for (const std::string& text : c.inOrder) {
            if (text.rfind("Warning", 0) == 0 && text.find(" of F 2 ") != std::string::npos) {
                EXPECT_NE(r.out.find(text), std::string::npos) << r.out;
            }
        }
        for (const std::string& line : r.boogie) EXPECT_NE(line.rfind("Error", 0), 0u) << line << "\n" << log;
        return;
    }
    // Nothing of a flow that stopped passes for a computed one.
    if (c.written.empty()) {
        EXPECT_EQ(log.find("Iter:"), std::string::npos) << log;
    }
    const std::string last = LastLine(r.out);
    EXPECT_EQ(last.rfind(c.lastLine, 0), 0u) << "standard output:\n" << r.out;
    EXPECT_NE(last.find("(exit status " + std::to_string(c.status) + "; see 'boogie')"), std::string::npos) << last;
}

INSTANTIATE_TEST_SUITE_P(Rows, LetterWork, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LetterCase>& i) { return std::string(i.param.name); });

// A stored project's comment after its letters, past the first ten
// characters of F 2, is a comment: its letters run and the run ends 1, and
// the comment is noted where the user looks.
TEST(RunLetterComment, CapitalisedCommentAfterTheLettersIsNotedAndTheLettersRun) {
    ProjectDir dir;
    WriteExampleChannel(dir, "UW        Run the flow", "F 17 0.1\nK 1 1\n", true);
    const EngineRun r = dir.run();
    const std::string note = "Note: F 2 runs the letters of its first 10 characters (the blank after the number "
                             "counts among them); 'Run the flow' after them is taken as a comment\n";
    EXPECT_EQ(r.status, 1) << dir.read("boogie");
    EXPECT_NE(dir.read("boogie").find(note), std::string::npos) << dir.read("boogie");
    EXPECT_NE(r.out.find(note), std::string::npos) << r.out;
    EXPECT_TRUE(dir.exists("result"));
}

// The check after a letter holds for every run letter: a task that returns
// with neither the end of its work nor why it fell short fails the run, its
// letter named, whether it computes, writes or reads.
TEST(LetterWorkCheck, ALetterThatNotesNeitherReasonNorEndFailsTheRun) {
    for (const char letter : std::string(RunLetters())) {
        SCOPED_TRACE(std::string("letter ") + letter);
        InProjectDir here;
        ClearRunState();
        ASSERT_TRUE(LogCreate());
        BeginLetterRecord();
        CheckLetterDidItsWork(letter);
        const bool fellShort = LetterFellShort();
        ClearRunState();
        EXPECT_TRUE(fellShort);
        const std::string why = letter == 'W' || letter == 'D' ? "its flow computation returned in iteration "
                                                               : "its task returned before its end";
        const std::string log = here.dir().read("boogie");
        EXPECT_NE(log.find(Short(letter) + why), std::string::npos) << log;
    }
}

// The run letters the manual lists: the capitals that open the items of the
// first paragraph under "## Run letters" ("U reads the grid", "E and F
// write ...").
std::set<char> ManualRunLetters() {
    const std::string text = ReadWholeFile(std::string(RIVAX_TESTS_DIR) + "/../docs/control.md");
    const size_t heading = text.find("\n## Run letters\n");
    if (heading == std::string::npos) return {};
    const size_t start = text.find("): ", heading);
    const size_t end = text.find(". A capital letter", start);
    if (start == std::string::npos || end == std::string::npos) return {};
    std::string list = text.substr(start + 3, end - start - 3);
    std::replace(list.begin(), list.end(), '\n', ' ');
    std::set<char> letters;
    std::vector<std::string> words;
    std::istringstream in(list);
    for (std::string w; in >> w;) words.push_back(w);
    for (size_t k = 0; k < words.size(); ++k) {
        const bool opens = k == 0 || words[k - 1].back() == ',' || words[k - 1] == "and";
        const std::string& w = words[k];
        const bool single = w.size() == 1 && std::isupper(static_cast<unsigned char>(w[0]));
        const bool verbNext = k + 1 == words.size() || std::islower(static_cast<unsigned char>(words[k + 1][0])) ||
                              words[k + 1] == "and";
        if (opens && single && verbNext) letters.insert(w[0]);
    }
    return letters;
}

TEST(RunLetters, TheManualListsTheLettersThatRunATask) {
    const std::string code = RunLetters();
    const std::set<char> manual = ManualRunLetters();
    EXPECT_EQ(std::string(manual.begin(), manual.end()), code);
}

TEST(RunLetters, EveryLetterHasRowsOfItsOwn) {
    for (const char letter : std::string(RunLetters())) {
        const auto rows = std::count_if(std::begin(kCases), std::end(kCases),
                                        [letter](const LetterCase& c) { return c.letter == letter; });
        EXPECT_GT(rows, 0) << "letter " << letter << " has no rows of its own in the table";
    }
}

}  // namespace
