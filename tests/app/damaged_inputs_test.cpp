// Damaged data files of a project: a value that is not wholly a number, a
// line that would silently end a table, coordinates no grid can have, a
// restart file that gives no restart. Each run ends with its message and a
// failing status, changes no file of the project and writes nothing outside
// it; the same files undamaged still run.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "base/project_lock.h"
#include "tests/grid/unstruc_case.h"
#include "tests/support/channel_input_files.h"
#include "tests/support/project_dir.h"
#include "tests/support/text_words.h"
#include "tools/channel_project.h"

namespace {

namespace fs = std::filesystem;

using Files = std::map<std::string, std::string>;

// The grid-test channel (4 by 3 columns on G 1 6 5 5, so 150 node lines at
// most) in grid-file version 3 or 4, with the letters and data sets given.
Files Channel(int version, const std::string& letters, const std::string& control) {
    ChannelSpec spec = GridTestChannel(version);
    spec.letters = letters;
    spec.extraControl += control;
    const ChannelProject p = MakeChannelProject(spec);
    return {{"control", p.control}, {"unstruc", p.unstruc}, {"koordina", p.koordina}};
}

// The version-4 grid file with `x` for the x of its last node line
// (`bottomCell bed water x y`).
std::string LastNodeX(const Files& files, const std::string& x) {
    const std::string& unstruc = files.at("unstruc");
    return WithField(unstruc, SplitLines(unstruc).size(), 3, x);
}

// `geodata` with every point moved `dx` m along x.
std::string ShiftedAlong(const std::string& geodata, double dx) {
    std::string out;
    for (const std::string& l : SplitLines(geodata)) {
        const std::vector<std::string> w = Words(l);
        out += w.at(0) + " " + std::to_string(std::stod(w.at(1)) + dx) + " " + w.at(2) + " " + w.at(3) + "\n";
    }
    return out;
}

// `koordina` with node (i, j) moved by dx, dy m, as a typing error or a
// node in another datum moves it; and the line that gives the node.
std::string MovedNode(const std::string& koordina, int i, int j, double dx, double dy) {
    std::string out;
    for (const std::string& l : SplitLines(koordina)) {
        std::vector<std::string> w = Words(l);
        if (std::stoi(w.at(0)) == i && std::stoi(w.at(1)) == j) {
            w.at(2) = std::to_string(std::stod(w.at(2)) + dx);
            w.at(3) = std::to_string(std::stod(w.at(3)) + dy);
        }
        for (size_t k = 0; k < w.size(); ++k) out += (k == 0 ? "" : " ") + w[k];
        out += "\n";
    }
    return out;
}

// A project whose `koordina` moves node (i, j) by dx, dy m.
Files WithNodeMoved(Files files, int i, int j, double dx, double dy) {
    files["koordina"] = MovedNode(files.at("koordina"), i, j, dx, dy);
    return files;
}

// The grid file with the cells of its head line `by` more than its blocks give.
std::string HeadCellsOff(const std::string& unstruc, int by) {
    std::vector<std::string> lines = SplitLines(unstruc);
    std::vector<std::string> w = Words(lines.at(0));
    w.at(1) = std::to_string(std::stoi(w.at(1)) + by);
    std::string out;
    for (size_t k = 0; k < w.size(); ++k) out += (k == 0 ? "" : " ") + w[k];
    lines.at(0) = out;
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

// The groundwater project: its layer block needs 10 grid lines across.
Files GroundwaterChannel() {
    ChannelSpec spec = GridTestChannel(4);
    spec.columnsAcross = 9;
    spec.width = 4.5;
    spec.letters = "UG";
    spec.extraControl = "F 65 2000 4000 2000 10 10\nF 262 1 5.3e-6\nF 33 1 1\n";
    const ChannelProject p = MakeChannelProject(spec);
    return {{"control", p.control}, {"unstruc", p.unstruc}, {"koordina", p.koordina}};
}

struct DamagedInput {
    std::string name;
    Files files;                      // the project as it is run
    int status;
    std::string message;              // in `boogie`
};

void PrintTo(const DamagedInput& d, std::ostream* os) { *os << d.name; }

Files With(Files files, const std::string& name, const std::string& text) {
    files[name] = text;
    return files;
}

// Runs `files` as a project directory inside an otherwise empty directory,
// and checks that no file beside the project appears and that the project
// keeps every file it had, gaining only the logs.
EngineRun RunInsideAnEmptyDirectory(const Files& files, std::string* log) {
    ProjectDir outer;
    fs::create_directory(outer.file("project"));
    for (const auto& [name, text] : files) outer.write("project/" + name, text);
    const EngineRun r = outer.run({"cd project &&"});
    *log = outer.read("project/boogie");
    std::set<std::string> beside;
    for (const auto& e : fs::directory_iterator(outer.path())) beside.insert(e.path().filename().string());
    EXPECT_EQ(beside, std::set<std::string>{"project"});
    for (const auto& e : fs::directory_iterator(outer.file("project"))) {
        const std::string name = e.path().filename().string();
        const auto was = files.find(name);
        if (name == kProjectLockFile) {
            EXPECT_EQ(outer.read("project/" + name), "") << "the lock file holds something";
        } else if (was == files.end()) {
            EXPECT_TRUE(name == "boogie" || name == "boogie.bed") << name << " was written";
        } else {
            EXPECT_TRUE(outer.read("project/" + name) == was->second) << name << " changed";
        }
    }
    return r;
}

class DamagedInputs : public ::testing::TestWithParam<DamagedInput> {};

TEST_P(DamagedInputs, EndWithTheirMessageAndAFailingStatusAndChangeNothing) {
    const DamagedInput& d = GetParam();
    std::string log;
    const EngineRun r = RunInsideAnEmptyDirectory(d.files, &log);
    EXPECT_EQ(r.status, d.status) << log;
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.status, 1);
    EXPECT_NE(log.find(d.message), std::string::npos) << "missing [" << d.message << "] in:\n" << log;
    // The refusal is the last word: no message after it blames another
    // file (the status text, which starts with a blank, may follow).
    const std::vector<std::string> logLines = SplitLines(log);
    const std::vector<std::string> messageLines = SplitLines(d.message);
    std::string last;
    for (const std::string& l : logLines) {
        if (!l.empty() && l[0] != ' ') last = l;
    }
    ASSERT_FALSE(messageLines.empty());
    EXPECT_NE(last.find(messageLines.back()), std::string::npos) << "the log goes on after the refusal:\n" << log;
}

const Files kGeodataRun = With(Channel(3, "UV", ""), "geodata", ChannelGeodata());
const Files kInflowRun = With(Channel(3, "U", ""), "inflow", ChannelInflow());
const Files kBedroughRun = With(Channel(3, "U", "F 90 1\n"), "bedrough", ChannelBedrough());
const Files kTimeiRun = Channel(3, "UW", "F 17 1.0\nF 81 3\n");
const Files kRestartRun = Channel(3, "UR", "F 48 15\n");
const Files kVersion4Run = Channel(4, "U", "");
const Files kVersion3Run = Channel(3, "U", "");
const char* const kSediment = "S 1 0.0002 0.02\nN 0 1 1\nF 37 1\n";
const Files kVersion4SedimentRun = Channel(4, "U", kSediment);
const Files kBedangleRun = With(Channel(3, "U", "F 274 1\n"), "bedangle", "2 2 21 35 1.5 26\n2 3 95 35 1.5 26\n");

const DamagedInput kDamagedInputs[] = {
    // Numbers half read: 9,590 as 9, 0x10 as 16.
    {"GeodataDecimalComma", With(kGeodataRun, "geodata", WithField(ChannelGeodata(), 3, 3, "9,590")), kUnstrucBadFile,
     "Error reading the 'geodata' file at line 3: the E line's z (value 3) must be a number from -1000000 to 1000000 "
     "(m); it is '9,590'\n"},
    {"GeodataHexadecimal", With(kGeodataRun, "geodata", WithField(ChannelGeodata(), 3, 3, "0x10")), kUnstrucBadFile,
     "Error reading the 'geodata' file at line 3: the E line's z (value 3) must be a number from -1000000 to 1000000 "
     "(m); it is '0x10'\n"},
    {"Version4NodeLineHexadecimal", With(kVersion4Run, "unstruc", LastNodeX(kVersion4Run, "0x4")), kUnstrucBadFile,
     "holds something that is not a number"},
    {"InflowHexadecimal", With(kInflowRun, "inflow", WithField(ChannelInflow(), 3, 3, "0x1")), -3,
     "Error reading the 'inflow' file at line 3: the D line's U (value 3) must be a number (m/s); it is '0x1'\n"},
    {"KoordinaHexadecimal", With(kVersion3Run, "koordina", WithField(kVersion3Run.at("koordina"), 3, 2, "0x10")),
     kUnstrucBadFile, "Error reading the 'koordina' file at line 3: the node line's x (value 3) must be a number from -1000000000 to 1000000000 (m); it is '0x10'\n"},
    // One damaged line that would end a table.
    {"InflowIndexNotANumber", With(kInflowRun, "inflow", WithField(ChannelInflow(), 3, 1, "nan")), -8,
     "Error reading the 'inflow' file at line 3: the D line's i (value 1) must be a whole number from 0 to 499 (a point "
     "of the table); it is 'nan'\n"},
    {"InflowEmpty", With(kInflowRun, "inflow", ""), -8, "Error reading the 'inflow' file: it holds no record (D line): a file there but empty would turn its data off "
     "without a word\n"},
    {"InflowIndexAWord", With(kInflowRun, "inflow", WithField(ChannelInflow(), 3, 1, "one")), -8,
     "Error reading the 'inflow' file at line 3: the D line's i (value 1) must be a whole number from 0 to 499 (a point "
     "of the table); it is 'one'\n"},
    {"BedroughEmpty", With(kBedroughRun, "bedrough", ""), -5,
     "Error reading the 'bedrough' file: it holds no B line, and F 90 1 takes the bed's roughness from it\n"},
    {"BedroughDecimalComma", With(kBedroughRun, "bedrough", WithField(ChannelBedrough(), 5, 3, "0,05")), kUnstrucBadFile,
     "Error reading the 'bedrough' file at line 5: the B line's ks (value 3) must be a number from 0 to 10 (m); it is "
     "'0,05'\n"},
    {"BedroughLineBeforeMore", With(kBedroughRun, "bedrough", WithField(ChannelBedrough(), 5, 3, "rough")), kUnstrucBadFile,
     "Error reading the 'bedrough' file at line 5: the B line's ks (value 3) must be a number from 0 to 10 (m); it is "
     "'rough'\n"},
    {"TimeiByte255", With(kTimeiRun, "timei", "I 0 0.25 0.25 1 1\n\xff\nI 10 0.25 0.25 1 1\n"), -16,
     "Error in timei file: code 16\n"},
    {"TimeiCommentBeyondTheLongestLine",
     With(kTimeiRun, "timei", "I 0 0.25 0.25 1 1\n" + std::string(70000, 'x') + "\nI 10 0.25 0.25 1 1\n"), -16,
     "Error in timei file: code 16 at line 2: the line is longer than 65536 bytes\n"},
    // A survey in another datum: every node took a mean of far points on one
    // side, with warnings in `boogie.bed` only.
    {"GeodataBesideTheGrid", With(kGeodataRun, "geodata", ShiftedAlong(ChannelGeodata(), 1e5)), kUnstrucBadFile,
     "Error, the 'geodata' file's 66 points (x 99999.5 to 100004.5 m, y -0.5 to 2 m) lie wholly beside the grid's "
     "nodes (x 0 to 4 m, y 0 to 1.5 m), so no node has a point around it"},
    // Messages that misled: a restart file that gives no restart, and
    // coordinates no grid can have.
    {"ResultbMissing", kRestartRun, kRestartRefusedStatus, "Error: no restart from 'resultb': it cannot be opened\n"},
    {"ResultbOfAnotherSize", With(kRestartRun, "resultb", std::string(800, '\0')), kRestartRefusedStatus,
     "Error: no restart from 'resultb': its size does not fit the grid\n"},
    {"KoordinaXFarOut", With(kVersion3Run, "koordina", WithField(kVersion3Run.at("koordina"), 3, 2, "1e300")),
     kUnstrucBadFile,
     "Error reading the 'koordina' file at line 3: the node line's x (value 3) must be a number from -1000000000 to 1000000000 (m); it is 1e300\n"},
    {"Version4NodeXFarOut",
     With(kVersion4Run, "unstruc", LastNodeX(kVersion4Run, "2147483647")), kUnstrucBadFile,
     "lies at x 2.14748e+09 m, y 1.5 m; a coordinate lies beyond 1e+09 m\n"},
    // A koordina node moved 100 km from its neighbours: the generation built
    // no cell (or cells turned over) and said nothing, a restart blamed a
    // missing grid, a groundwater block dumped coordinates.
    {"KoordinaNodeFarAlong", WithNodeMoved(kVersion4SedimentRun, 3, 2, 1e5, 0.0), kUnstrucBadFile,
     "Error reading the 'koordina' file at line 10: node (3,2) lies at x 100002 m, y 0.5 m, 99999.3 m from the other "
     "corners of column (4,2), nodes (3,1) to (4,2), which it turns over: no cell can stand on the column\n"},
    {"KoordinaNodeFarBeforeARestart",
     WithNodeMoved(With(kVersion4SedimentRun, "control", Channel(4, "UR", kSediment).at("control")), 3, 2, 0.0, -1e5),
     kUnstrucBadFile, "Error reading the 'koordina' file at line 10: node (3,2) lies at x 2 m, y -99999.5 m"},
    {"KoordinaNodeFarUnderGroundwater", WithNodeMoved(GroundwaterChannel(), 3, 2, 1e5, 0.0), kUnstrucBadFile,
     "Error reading the 'koordina' file at line 22: node (3,2) lies at x 100002 m, y 0.5 m"},
    // A corner node moved out: its column grows to 1e10 m2, F 94's dry
    // depth from it drowns every node, and no cell is built.
    {"KoordinaCornerFarOut", WithNodeMoved(kVersion4SedimentRun, 1, 1, -1e5, -1e5), kUnstrucBadFile,
     "Error reading the 'koordina' file at line 1: node (1,1) lies at x -100000 m, y -100000 m"},
    // A version-4 head that counts another number of cells than its blocks.
    {"Version4HeadCellsOneMore", With(kVersion4Run, "unstruc", HeadCellsOff(kVersion4Run.at("unstruc"), 1)),
     kUnstrucBadFile, "Error reading the 'unstruc' file at line 1: the head line says 37 cells, and the file holds 36 (the "
     "last of its blocks' cells): a version-4 head counts the cells of its blocks\n"},
    // A refused bedangle is the last word: no line after it blames unstruc.
    {"BedangleRefusedIsTheLastWord", kBedangleRun, kUnstrucBadFile, "Error reading the 'bedangle' file at line 2"},
};

INSTANTIATE_TEST_SUITE_P(Table, DamagedInputs, ::testing::ValuesIn(kDamagedInputs), EngineCaseName());

// The same files undamaged run to their normal end.
TEST(DamagedInputs, TheUndamagedFilesStillRun) {
    const struct {
        const char* name;
        Files files;
        std::string logged;
    } rows[] = {
        {"geodata", kGeodataRun, ""},
        {"inflow", kInflowRun, "Have read 20 points in a 4 x 5 array from inflow file\n"},
        {"bedrough", kBedroughRun, "Have read 20 roughness points from bedrough file\n"},
        {"version 4", kVersion4Run, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string log;
        const EngineRun r = RunInsideAnEmptyDirectory(row.files, &log);
        EXPECT_EQ(r.status, 1) << log;
        EXPECT_EQ(log.find("Error"), std::string::npos) << log;
        EXPECT_NE(log.find(row.logged), std::string::npos) << log;
    }
}

// The flow takes the channel's table in: it gives every cell of the inflow
// section a point, and its points beside the section (i 1, j 1 and 5) are
// spare, as a table made for a deeper or wider section has them.
TEST(DamagedInputs, TheInflowTableOfTheSectionRunsTheFlow) {
    ProjectDir dir;
    for (const auto& [name, text] : With(Channel(3, "UW", ""), "inflow", ChannelInflow())) dir.write(name, text);
    const EngineRun r = dir.run();
    const std::string log = dir.read("boogie");
    EXPECT_EQ(r.status, 1) << log;
    EXPECT_NE(log.find("Solution converged\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Error"), std::string::npos) << log;
}

}  // namespace
