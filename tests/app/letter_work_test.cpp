// Status 1 stands for every letter of F 2 having done its work. Each letter
// whose task can stop before its end is run with the options that stop it:
// the run is refused before it starts, or the letter fails with its name and
// why, in `boogie` and as the last line of standard output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fatal.h"
#include "tests/support/project_dir.h"
#include "tools/channel_project.h"

namespace {

constexpr int kFlowFailed = -1;
constexpr int kNoTimeStep = -7;

std::string ExampleFile(const std::string& name) { return ReadWholeFile(std::string(RIVAX_EXAMPLES) + "/channel/" + name); }

// The channel of examples/channel with its F 2 letters replaced and the data
// sets of a row appended.
void WriteExampleChannel(const ProjectDir& dir, const std::string& letters, const std::string& extra) {
    std::string control = ExampleFile("control");
    const size_t at = control.find("F 2 UW\n");
    ASSERT_NE(at, std::string::npos);
    control.replace(at, 7, "F 2 " + letters + "\n");
    dir.write("control", control + extra);
    dir.write("unstruc", ExampleFile("unstruc"));
}

// The flume of letter L: 40 x 2 columns of one layer, its block generated.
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

struct LetterCase {
    const char* name;
    bool flume;
    const char* letters;
    std::string control;
    int status;
    std::vector<std::string> inOrder;  // in `boogie`, in this order
    std::string lastLine;              // standard output's last line starts so (failing runs)
    bool result;                       // a `result` is written
};

const std::string kSixUnsteady = "F 36 6\nF 91 30 5\nF 17 0.1\nK 1 10\n";
const std::string kSixRefused = "Error for F 36 in control\n";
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

const LetterCase kCases[] = {
    // W: F 36 6 ends the flow at its first surface update; refused with a time step as without one.
    {"ColumnFluxSixUnderATimeStep", false, "UW", kSixUnsteady, kRefused,
     {kSixRefused, SixReason('W'), SixAdvice('W')}, kSixRefused.substr(0, kSixRefused.size() - 1) + " F 36 6 moves", false},
    {"ColumnFluxSixWithInnerPasses", false, "UW", kSixUnsteady + "F 33 0.1 5\n", kRefused,
     {kSixRefused, SixReason('W')}, kSixRefused.substr(0, kSixRefused.size() - 1) + " F 36 6 moves", false},
    {"ColumnFluxSixOfTheLastBlock", false, "UD", kSixUnsteady, kRefused, {kSixRefused, SixReason('D')},
     kSixRefused.substr(0, kSixRefused.size() - 1) + " F 36 6 moves", false},
    // The option it names computes the steps and writes the last one.
    {"ColumnFluxFiveComputesTheSteps", false, "UW", "F 36 5\nF 91 30 5\nF 17 0.1\nK 1 3\n", 1, {"Iter: 3,"}, "",
     true},
    // W: a value of F 68 that selects no flow driver.
    {"FlowWithoutADriver", false, "UWM", "F 68 2\n",
     kFlowFailed, {Short('W') + "F 68 2 selects no water-flow driver for it"}, Short('W') + "F 68 2", true},
    // D: no layer block to compute.
    {"LastBlockWithoutLayerBlock", false, "UD", "", kFlowFailed,
     {Short('D') + "it computes the flow of the layer block (F 236), and the grid has none\n"}, Short('D'), false},
    // C: no component, or no grid.
    {"ComponentsWithoutF50", false, "UC", "", kFlowFailed,
     {"Started components\n", Short('C') + "F 50 gives no water-quality component to compute\n"}, Short('C'), false},
    {"ComponentsWithoutGrid", false, "C", "", kFlowFailed,
     {Short('C') + "the component computation has no cells (no grid before it, letter U), so no component is "
                   "computed\n"},
     Short('C'), false},
    // E: nothing to write.
    {"CompresWithoutComponents", false, "UE", "", kFlowFailed,
     {Short('E') + "there are no water-quality components (F 50), so 'compres' is not written\n"}, Short('E'),
     false},
    // K without bed points, A without partitions.
    {"BedRoughnessWithoutBedPoints", false, "UK", "", kFlowFailed,
     {"Bed roughness: no bed points, so 'bedrough.new' is not written\n",
      Short('K') + "it computes the bed roughness from the bed points of 'geodata', and there are none\n"},
     Short('K'), false},
    {"PartitionFilesWithoutF308", false, "UA", "", kFlowFailed,
     {Short('A') + "it writes the grid-surface files of the partitions of F 308, and F 308 gives none\n"}, Short('A'),
     false},
    // The letters after a short one still run; X then ends failing, not 0.
    {"LaterLettersRunAndXFails", false, "UDMX", "", kFlowFailed, {Short('D')},
     Short('D'), true},
    // L: steps of no time are refused as letter S refuses them.
    {"ShallowWaterWithoutTimeStep", true, "ULM", "F 311 1\nK 1 10\n", kNoTimeStep,
     {"Error in control file. To compute the shallow-water equations (letter L) you have\n",
      "to include a time step in the control file, for example by using the \nF 17 data set\n\n"},
     "Error in control file. To compute the shallow-water equations", false},
    {"ShallowWaterWithTimeStep", true, "ULM", "F 311 1\nF 17 0.01\nK 1 3\n", 1, {"Iter 2\n"}, "", true},
};

void PrintTo(const LetterCase& c, std::ostream* os) { *os << c.name; }

class LetterWork : public ::testing::TestWithParam<LetterCase> {};

TEST_P(LetterWork, EndsOneOnlyWithItsWork) {
    const LetterCase& c = GetParam();
    ProjectDir dir;
    if (c.flume) {
        WriteFlume(dir, c.letters, c.control);
    } else {
        WriteExampleChannel(dir, c.letters, c.control);
    }
    const EngineRun r = dir.run();
    const std::string log = dir.read("boogie");
    EXPECT_EQ(r.status, c.status) << log;
    size_t at = 0;
    for (const std::string& text : c.inOrder) {
        const size_t found = log.find(text, at);
        EXPECT_NE(found, std::string::npos) << "missing (in order): [" << text << "]\nboogie:\n" << log;
        if (found != std::string::npos) at = found + text.size();
    }
    EXPECT_EQ(dir.exists("result"), c.result) << log;
    if (c.status == 1) {
        EXPECT_EQ(log.find("did not do its work"), std::string::npos) << log;
        return;
    }
    // Nothing of a flow that stopped passes for a computed one.
    if (!c.result) {
        EXPECT_EQ(log.find("Iter:"), std::string::npos) << log;
        EXPECT_FALSE(dir.exists("bedres.t"));
        EXPECT_FALSE(dir.exists("ParaView3U.vtk"));
    }
    const size_t lastStart = r.out.find_last_of('\n', r.out.size() >= 2 ? r.out.size() - 2 : 0);
    const std::string last = r.out.substr(lastStart == std::string::npos ? 0 : lastStart + 1);
    EXPECT_EQ(last.rfind(c.lastLine, 0), 0u) << "standard output:\n" << r.out;
    EXPECT_NE(last.find("(exit status " + std::to_string(c.status) + "; see 'boogie')"), std::string::npos) << last;
}

INSTANTIATE_TEST_SUITE_P(Rows, LetterWork, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LetterCase>& i) { return std::string(i.param.name); });

}  // namespace
