// Damaged input of the two tools, `rivax-export` and `rivax-channel`: each
// row ends with its message and a failing status, and nothing outside the
// tool's target changes, the file or directory behind a link least of all.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "base/project_lock.h"
#include "tests/support/project_dir.h"

namespace {

namespace fs = std::filesystem;

// Every entry under `dir`, links not followed: a file's bytes, a link's
// target, a directory's mark.
std::map<std::string, std::string> Snapshot(const std::string& dir) {
    std::map<std::string, std::string> entries;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        const std::string name = fs::relative(e.path(), dir).string();
        if (e.is_symlink()) {
            entries[name] = "link to " + fs::read_symlink(e.path()).string();
        } else if (e.is_directory()) {
            entries[name] = "directory";
        } else {
            entries[name] = ReadWholeFile(e.path().string());
        }
    }
    return entries;
}

struct Dirs {
    ProjectDir project;  // the tool's target
    ProjectDir outside;  // where the links lead
};

using Setup = std::function<void(const Dirs&)>;

struct ToolCase {
    std::string name;
    std::string command;  // `export openfoam`, `export stl` or `channel`
    std::vector<std::string> args;  // after DIR
    Setup setup;
    int status;  // as the shell shows it
    std::string says;  // in the tool's output
    std::string logs = {};  // in the project's `boogie`, when the tool logs
};

void PrintTo(const ToolCase& c, std::ostream* os) { *os << c.name; }

std::string ExampleChannel() { return RIVAX_EXAMPLES "/channel"; }

Setup Outline(const std::string& text) {
    return [text](const Dirs& d) { d.project.write("weir,txt", text); };
}

std::string OutlineLines(int n) {
    std::string text;
    for (int k = 0; k < n; ++k) text += std::to_string(k % 7) + " " + std::to_string(k) + " 0 1 2 3\n";
    return text;
}

// The example project, its case directory `entry` (a path under
// `openfoam`) a symbolic link to the outside directory.
Setup CaseLink(const std::string& entry) {
    return [entry](const Dirs& d) {
        fs::copy(ExampleChannel(), d.project.path(), fs::copy_options::recursive);
        fs::create_directories(fs::path(d.project.file(entry)).parent_path());
        d.outside.write("theirs", "not the project's\n");
        fs::create_directory_symlink(d.outside.path(), d.project.file(entry));
    };
}

// `name` in the project a link to a file outside it.
Setup FileLink(const std::string& name, bool hard = false) {
    return [name, hard](const Dirs& d) {
        d.outside.write("victim", "a file of another project\n");
        if (hard) {
            fs::create_hard_link(d.outside.file("victim"), d.project.file(name));
        } else {
            fs::create_symlink(d.outside.file("victim"), d.project.file(name));
        }
    };
}

void Nothing(const Dirs&) {}

// The example project with a directory where the case has a file.
Setup CaseEntryIsADirectory(const std::string& entry) {
    return [entry](const Dirs& d) {
        fs::copy(ExampleChannel(), d.project.path(), fs::copy_options::recursive);
        fs::create_directories(d.project.file(entry));
    };
}

// The example project with a file where the case has a directory.
Setup CaseDirectoryIsAFile(const std::string& entry) {
    return [entry](const Dirs& d) {
        fs::copy(ExampleChannel(), d.project.path(), fs::copy_options::recursive);
        fs::create_directories(fs::path(d.project.file(entry)).parent_path());
        d.project.write(entry, "a file of the user's\n");
    };
}

std::string Command(const ToolCase& c, const std::string& dir) {
    // Sanitizer reports get a status of their own, so they cannot pass for a refusal.
    std::string cmd = "cd / && " + SanitizerEnvironment();
    if (c.command == "channel") {
        cmd += "'" RIVAX_CHANNEL_BINARY "' " + ShellQuoted(dir);
    } else {
        cmd += "'" RIVAX_EXPORT_BINARY "' " + c.command.substr(7) + " " + ShellQuoted(dir);
    }
    // Appended piece by piece: " " + a temporary string, inlined at -O3, trips a false
    // -Wstringop-overflow of GCC 12.
    for (const std::string& a : c.args) {
        cmd += ' ';
        cmd += ShellQuoted(a);
    }
    return cmd;
}

class DamagedToolInput : public ::testing::TestWithParam<ToolCase> {};

TEST_P(DamagedToolInput, IsRefusedAndWritesNothing) {
    const ToolCase& c = GetParam();
    Dirs d;
    c.setup(d);
    const auto project = Snapshot(d.project.path());
    const auto outside = Snapshot(d.outside.path());
    const ShellRun run = RunShell(Command(c, d.project.path()));
    EXPECT_EQ(run.status, c.status) << run.out;
    EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
    EXPECT_TRUE(Snapshot(d.outside.path()) == outside) << "a file outside the project changed";
    // The export logs to the project's `boogie`, as the engine does, and
    // locks the empty `rivax.lock` as a run does; nothing else of the
    // project changes.
    auto after = Snapshot(d.project.path());
    if (!c.logs.empty()) {
        EXPECT_NE(after["boogie"].find(c.logs), std::string::npos) << after["boogie"];
    }
    after.erase("boogie");
    if (after.count(kProjectLockFile)) {
        EXPECT_EQ(after[kProjectLockFile], "") << "the lock file holds something";
        after.erase(kProjectLockFile);
    }
    EXPECT_TRUE(after == project) << "the project changed";
}

const ToolCase kCases[] = {
    {"StlEmptyOutline", "export stl", {}, Outline(""), 250, "Error reading weir,txt file",
     "Error reading the 'weir,txt' file: it holds no outline"},
    {"StlGarbage", "export stl", {}, Outline("\x01\x02 garbage \xff\n"), 250, "Error reading weir,txt file at line 1",
     "at line 1: a line of the outline holds six numbers"},
    {"StlDecimalCommas", "export stl", {}, Outline("10 0 9,99 10 0 10,30\n10,5 0 9,99 10,5 0 10,30\n"), 250,
     "Error reading weir,txt file at line 1", "at line 1: '9,99' is not a finite number"},
    {"StlNan", "export stl", {}, Outline("0 0 0 0 0 1\n1 0 nan 1 0 1\n2 0 0 2 0 1\n"), 250,
     "Error reading weir,txt file at line 2", "at line 2: 'nan' is not a finite number"},
    {"StlLinesPast499", "export stl", {}, Outline(OutlineLines(520)), 250, "Error reading weir,txt file at line 500",
     "at line 500: an outline has at most 499 lines; this line and those after it would be left out"},
    {"OpenFoamCaseIsALink", "export openfoam", {}, CaseLink("openfoam"), 253,
     "/openfoam' is a symbolic link: the export is never written through a link"},
    {"OpenFoamSystemIsALink", "export openfoam", {}, CaseLink("openfoam/system"), 253,
     "/openfoam/system' is a symbolic link: the export is never written through a link"},
    {"OpenFoamBlockMeshDictIsADirectory", "export openfoam", {}, CaseEntryIsADirectory("openfoam/system/blockMeshDict"),
     253, "/openfoam/system/blockMeshDict' is a directory, not a file: the OpenFOAM case is not written over it. "
          "Remove it and start again"},
    {"OpenFoamFieldIsADirectory", "export openfoam", {}, CaseEntryIsADirectory("openfoam/0/p_rgh"), 253,
     "/openfoam/0/p_rgh' is a directory, not a file: the OpenFOAM case is not written over it"},
    {"OpenFoamControlDictIsADirectory", "export openfoam", {}, CaseEntryIsADirectory("openfoam/system/controlDict"),
     253, "/openfoam/system/controlDict' is a directory, not a file: OpenFOAM cannot read it as its dictionary"},
    {"OpenFoamCaseIsAFile", "export openfoam", {}, CaseDirectoryIsAFile("openfoam"), 253,
     "/openfoam' is a file, not a directory: the OpenFOAM case is not written into it. Remove it and start again"},
    {"OpenFoamSystemIsAFile", "export openfoam", {}, CaseDirectoryIsAFile("openfoam/system"), 253,
     "/openfoam/system' is a file, not a directory: the OpenFOAM case is not written into it"},
    {"OpenFoamZeroIsAFile", "export openfoam", {}, CaseDirectoryIsAFile("openfoam/0"), 253,
     "/openfoam/0' is a file, not a directory: the OpenFOAM case is not written into it"},
    {"ChannelControlIsALink", "channel", {"along=4", "across=2"}, FileLink("control"), 1,
     "/control' is a symbolic link: the tool never writes through a link"},
    {"ChannelUnstrucIsALink", "channel", {"along=4", "across=2"}, FileLink("unstruc"), 1,
     "/unstruc' is a symbolic link: the tool never writes through a link"},
    {"ChannelKoordinaIsALink", "channel", {"along=4", "across=2"}, FileLink("koordina"), 1,
     "/koordina' is a symbolic link: the tool never writes through a link"},
    {"ChannelControlIsAHardLink", "channel", {"along=4", "across=2"}, FileLink("control", true), 1,
     "/control' is a hard link: the tool never writes through a link"},
    {"ChannelLengthNan", "channel", {"length=nan"}, Nothing, 2, "length=nan: not a finite number"},
    {"ChannelWidthInf", "channel", {"width=inf"}, Nothing, 2, "width=inf: not a finite number"},
    {"ChannelDischargeNan", "channel", {"discharge=nan"}, Nothing, 2, "discharge=nan: not a finite number"},
    {"ChannelBedNan", "channel", {"bed=nan"}, Nothing, 2, "bed=nan: not a finite number"},
    {"ChannelSlopeInf", "channel", {"slope=inf"}, Nothing, 2, "slope=inf: not a finite number"},
    {"ChannelSlopeOverflows", "channel", {"slope=1e300", "length=1e10"}, Nothing, 2,
     "the coordinates, levels or discharge that the values give are not finite"},
    // What the engine would refuse as damaged when it reads the grid.
    {"ChannelDepthBeyondTheLevels", "channel", {"depth=1e300"}, Nothing, 2,
     "the water surface at the upstream end lies at 1e+300 m, beyond 1e+06 m"},
    {"ChannelBedBeyondTheLevels", "channel", {"bed=1e300"}, Nothing, 2,
     "the bed at the upstream end lies at 1e+300 m, beyond 1e+06 m"},
    {"ChannelSlopeBeyondTheLevels", "channel", {"slope=1e300"}, Nothing, 2,
     "the bed at the downstream end lies at -8e+300 m, beyond 1e+06 m"},
    {"ChannelSurfaceJustBeyondTheLevels", "channel", {"bed=999999.5"}, Nothing, 2,
     "the water surface at the upstream end lies at 1000000.5 m, beyond 1e+06 m"},
    {"ChannelX0BeyondTheCoordinates", "channel", {"x0=1e300"}, Nothing, 2,
     "the corner x 1e+300 m, y 0 m lies beyond 1e+09 m"},
    {"ChannelFarEndBeyondTheCoordinates", "channel", {"y0=-1e9", "x0=999999999"}, Nothing, 2,
     "the corner x 1000000007 m, y -1000000000 m lies beyond 1e+09 m"},
    {"ChannelNegativeDischarge", "channel", {"discharge=-1", "letters=UW"}, Nothing, 2,
     "discharge must not be negative"},
    {"ChannelCountNotWhole", "channel", {"along=4e1"}, Nothing, 2, "along=4e1: not a finite number of its kind"},
    {"ChannelPlanOverflows", "channel", {"along=50000", "across=50000", "z=3"}, Nothing, 2,
     "the grid has more cells, faces or nodes than the engine can number"},
    {"ChannelCellsBeyondCapacity", "channel", {"along=40000", "across=40000", "z=3"}, Nothing, 2,
     "the grid has more cells, faces or nodes than the engine can number"},
    {"ChannelTooManyLayers", "channel", {"z=998"}, Nothing, 2, "z is at most 997"},
    // What the engine refuses when it reads the project back: its status and its words.
    {"ChannelDischargeTheEngineRefuses", "channel", {"discharge=1e300", "letters=UW"}, Nothing, 250,
     "the engine refuses it: Error reading the 'unstruc' file at line 3: discharge group 1 is incomplete"},
    {"ChannelGroupOfTooManyPoints", "channel", {"across=5001", "along=1", "z=3", "discharge=1", "letters=UW"}, Nothing,
     250, "discharge group 1 has 5001 points; a group holds 0 to 5000 (exit status -6)"},
    {"ChannelLengthOfNoVolume", "channel", {"length=1e-9"}, Nothing, 255, "zero volume"},
    {"ChannelWidthOfNoVolume", "channel", {"width=1e-9"}, Nothing, 255, "zero volume"},
    {"ChannelDepthOfNoCell", "channel", {"depth=1e-9"}, Nothing, 1, "the engine builds no cell from its grid"},
    {"ChannelSmallLetters", "channel", {"letters=uw"}, Nothing, 252, "its letters (A to Y) must be capitals"},
    {"ChannelLettersPastTheTenth", "channel", {"letters=UWWWWWWWWWW"}, Nothing, 186,
     "letter 'W' stands past the first 10 characters of F 2"},
};

INSTANTIATE_TEST_SUITE_P(Rows, DamagedToolInput, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ToolCase>& i) { return i.param.name; });

}  // namespace
