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
}

const Files kGeodataRun = With(Channel(3, "UV", ""), "geodata", ChannelGeodata());
const Files kInflowRun = With(Channel(3, "U", ""), "inflow", ChannelInflow());
const Files kBedroughRun = With(Channel(3, "U", "F 90 1\n"), "bedrough", ChannelBedrough());
const Files kTimeiRun = Channel(3, "UW", "F 17 1.0\nF 81 3\n");
const Files kRestartRun = Channel(3, "UR", "F 48 15\n");
const Files kVersion4Run = Channel(4, "U", "");
const Files kVersion3Run = Channel(3, "U", "");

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
