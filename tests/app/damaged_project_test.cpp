// Damaged projects: every run that fails ends with a status that no normal
// end has, says why (in `boogie`, or on standard output when `boogie` itself
// cannot be written) and leaves its input files as they were. Every status
// that the manual (docs/exit-status.md) lists ends one of the rows.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <map>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "tests/grid/unstruc_case.h"
#include "tests/support/channel_input_files.h"
#include "tests/support/project_dir.h"
#include "tests/support/text_words.h"
#include "tools/channel_project.h"

namespace {

namespace fs = std::filesystem;

// The channel's files, as the project's files by name.
using Files = std::map<std::string, std::string>;

// The grid-test channel (version 3: 80 points on lines 2 to 81, 36 cells on
// lines 82 to 117, then 141 surfaces) with the letters given.
Files ChannelFiles(const std::string& letters) {
    ChannelSpec spec = GridTestChannel(3);
    spec.letters = letters;
    const ChannelProject p = MakeChannelProject(spec);
    return {{"control", p.control}, {"unstruc", p.unstruc}, {"koordina", p.koordina}};
}

// Cell c's line of the channel's grid file: corners 1-8, surfaces and then
// neighbours south, east, north, west, bottom, top.
constexpr size_t kFirstCellLine = 82;
size_t CellLine(int c) { return kFirstCellLine + static_cast<size_t>(c) - 1; }

constexpr size_t kTopNeighbour = 19, kEastNeighbour = 15;

// The line of the listed surfaces of discharge group `g` (1 or 2).
size_t GroupSurfaceLine(const std::string& unstruc, int g) {
    const std::vector<std::string> lines = SplitLines(unstruc);
    int seen = 0;
    for (size_t n = 0; n + 1 < lines.size(); ++n) {
        // A group record ("type 0 0 1 7 9 3 discharge area") precedes its list.
        if (lines[n].rfind("1 0 0 1 7 9 3 ", 0) == 0 || lines[n].rfind("0 0 0 1 7 9 3 ", 0) == 0) {
            if (++seen == g) return n + 2;
        }
    }
    ADD_FAILURE() << "no list of group " << g;
    return 1;
}

std::string AllLinesNotANumber(const std::string& koordina) {
    std::string out;
    for (const std::string& l : SplitLines(koordina)) {
        const size_t i = l.find(' '), j = l.find(' ', i + 1);
        out += l.substr(0, j) + " nan nan nan nan\n";
    }
    return out;
}

// `koordina` with the water level of every node 1 m below its bed: with
// F 112 1 the grid is generated anew for these levels, and no column holds
// a cell.
std::string EveryNodeDry(const std::string& koordina) {
    std::string out;
    for (const std::string& l : SplitLines(koordina)) {
        const std::vector<std::string> w = Words(l);
        out += w.at(0) + " " + w.at(1) + " " + w.at(2) + " " + w.at(3) + " " + w.at(4) + " " +
               std::to_string(std::stod(w.at(4)) - 1.0) + "\n";
    }
    return out;
}

struct Damage {
    std::string name;
    std::string letters;                  // F 2 of the channel
    std::function<void(Files&)> damage;   // edits the files before the run
    int status;
    std::string line;                     // the text that names the problem
    bool onStandardOutput = false;        // where `boogie` cannot be written
    std::vector<std::string> env = {};
    std::function<void(const ProjectDir&)> prepare = nullptr;  // what files cannot express
    std::string arguments = "";           // given to `rivax`, which takes none
    std::string reason = "";              // the last line's reason begins so, where the row's text is not part of it
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

// `text` without its indent and its trailing blanks and line end.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// True when `message` is one line of `log` or consecutive lines of it joined
// as a terminal shows them: each without its indent, one blank between.
bool LogHoldsMessage(const std::vector<std::string>& log, const std::string& message) {
    for (size_t n = 0; n < log.size(); ++n) {
        std::string joined;
        for (size_t k = n; k < log.size() && joined.size() < message.size(); ++k) {
            const std::string line = Trimmed(log[k]);
            if (line.empty()) break;
            joined += (joined.empty() ? "" : " ") + line;
        }
        if (joined == message) return true;
        if (Trimmed(log[n]) == message) return true;
    }
    return false;
}

// A run that fails ends its standard output on why: the message of `boogie`
// that stopped it, its status and where to look. The row's text (its first
// line) is part of that reason. Where `boogie` cannot be had, the line ends
// on the status alone.
void CheckLastLine(const Damage& d, const EngineRun& r, const std::vector<std::string>& log) {
    if (d.status == 0 || d.status == 1 || d.status == 2) return;
    const std::string out = r.out;
    const size_t from = out.size() < 2 ? 0 : out.rfind('\n', out.size() - 2) + 1;
    const std::string last = from == std::string::npos ? out : out.substr(from);
    const std::string status = "(exit status " + std::to_string(d.status);
    if (d.onStandardOutput) {
        EXPECT_TRUE(last.size() > status.size() + 2 && last.substr(last.size() - status.size() - 2) == status + ")\n")
            << "last line: " << last;
        if (!d.reason.empty()) {
            EXPECT_EQ(last.substr(0, d.reason.size()), d.reason) << "last line: " << last;
        }
        return;
    }
    const std::string tail = " " + status + "; see 'boogie')\n";
    ASSERT_TRUE(last.size() > tail.size() && last.substr(last.size() - tail.size()) == tail)
        << "last line: " << last << "standard output:\n" << out;
    const std::string reason = last.substr(0, last.size() - tail.size());
    // A refused data set of `control` is named by its line; a message of
    // several lines is told by its opening or its closing line.
    const std::vector<std::string> rowLines = SplitLines(d.line);
    const bool named = std::any_of(rowLines.begin(), rowLines.end(), [&](const std::string& l) {
        return (&l == &rowLines.front() || &l == &rowLines.back()) && reason.find(Trimmed(l)) != std::string::npos;
    });
    if (!d.reason.empty()) {
        EXPECT_EQ(reason.substr(0, d.reason.size()), d.reason);
    }
    const std::string refused = "', is refused";
    const bool refusedLine = d.status == kRefused && reason.rfind("Error: line ", 0) == 0 &&
                             reason.size() > refused.size() &&
                             reason.substr(reason.size() - refused.size()) == refused;
    EXPECT_TRUE(named || refusedLine || !d.reason.empty()) << "the last line: " << last << "does not tell: " << d.line;
    EXPECT_TRUE(LogHoldsMessage(log, reason)) << "boogie does not hold the reason [" << reason << "]:\n"
                                              << JoinLines(log);
}

class DamagedProject : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedProject, EndsWithItsStatusAndMessageAndKeepsItsInputs) {
    const Damage& d = GetParam();
#if defined(__SANITIZE_ADDRESS__)
    // 2,500 iterations take seconds in the release build, near the limit of a
    // test under the sanitizers; the release build's phases run the row.
    if (d.name == "FlowStalled") GTEST_SKIP() << "a whole stalled run: minutes under the sanitizers";
#endif
    Files files = ChannelFiles(d.letters);
    d.damage(files);
    ProjectDir dir;
    for (const auto& [name, text] : files) dir.write(name, text);
    if (d.prepare) d.prepare(dir);
    std::map<std::string, std::string> before;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        // A link in a loop is no regular file, and no error of the test.
        std::error_code loop;
        if (entry.is_regular_file(loop)) before[entry.path().filename().string()] = dir.read(entry.path().filename());
    }
    const EngineRun r = dir.run(d.env, d.arguments);
    const std::string log = dir.read("boogie");
    EXPECT_EQ(r.status, d.status) << "boogie:\n" << log << "\nstandard output:\n" << r.out;
    const std::string& where = d.onStandardOutput ? r.out : log;
    EXPECT_NE(where.find(d.line), std::string::npos) << "missing [" << d.line << "] in:\n" << where;
    CheckLastLine(d, r, dir.boogieLines());
    for (const auto& [name, text] : before) {
        if (name == "boogie") continue;
        EXPECT_EQ(std::hash<std::string>{}(dir.read(name)), std::hash<std::string>{}(text)) << name << " changed";
    }
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
}

auto Append(const std::string& dataSets) {
    return [dataSets](Files& f) { f["control"] += dataSets; };
}

auto ControlOf(const std::string& text) {
    return [text](Files& f) { f["control"] = text; };
}

// The grid check's lines name each fault; the run's reason counts them.
constexpr char kGridFaults[] = "Error: the grid of the 'unstruc' file has ";

auto CellField(int cell, size_t field, const std::string& value) {
    return [=](Files& f) { f["unstruc"] = WithField(f["unstruc"], CellLine(cell), field, value); };
}

auto NoChange() {
    return [](Files&) {};
}

// A directory where the run looks for the input file `name`.
auto DirectoryNamed(const std::string& name) {
    return [name](const ProjectDir& dir) {
        fs::remove(dir.file(name));
        fs::create_directory(dir.file(name));
    };
}

// A symbolic link to itself where the run looks for the input file `name`.
auto LoopNamed(const std::string& name) {
    return [name](const ProjectDir& dir) {
        fs::remove(dir.file(name));
        fs::create_symlink(name, dir.file(name));
    };
}

// A named pipe where the run looks for the input file `name`: nothing ever
// writes to it, so a run that opens it to read waits for ever.
auto FifoNamed(const std::string& name) {
    return [name](const ProjectDir& dir) {
        fs::remove(dir.file(name));
        ASSERT_EQ(mkfifo(dir.file(name).c_str(), 0644), 0);
    };
}

// Runs the engine under a time limit, for rows whose fault is a run that
// never ends: killed, it ends with 137 and the row fails instead of hanging.
const std::vector<std::string> kWithinAMinute = {"timeout -s KILL 60 env"};

// The `result` of a run of the channel (letters UM), then `damage` on it:
// the restart of the row reads what is left.
auto DamagedResult(std::function<std::string(const std::string&)> damage) {
    return [damage](const ProjectDir& dir) {
        const std::string control = dir.read("control");
        dir.write("control", ChannelFiles("UM").at("control"));
        ASSERT_EQ(dir.run().status, 1) << dir.read("boogie");
        dir.write("result", damage(dir.read("result")));
        dir.write("control", control);
        fs::remove(dir.file("boogie"));
    };
}

// `text` with every line that starts with `prefix` replaced by `line`.
std::string WithLineStarting(const std::string& text, const std::string& prefix, const std::string& line) {
    std::string out;
    bool found = false;
    for (const std::string& l : SplitLines(text)) {
        const bool hit = l.rfind(prefix, 0) == 0;
        found = found || hit;
        out += (hit ? line : l) + "\n";
    }
    EXPECT_TRUE(found) << "no line starts with [" << prefix << "]";
    return out;
}

// A `fracres` for every column of the channel (i 2 to 5, j 2 to 4), one size:
// each line the `layers` given (thickness and fraction of each), or the top
// layer `top` m thick over one of 0.1 m, all of the size.
std::string FracresWithLayers(const std::string& layers) {
    std::string out;
    for (int i = 2; i <= 5; ++i) {
        for (int j = 2; j <= 4; ++j) out += std::to_string(i) + " " + std::to_string(j) + " " + layers + "\n";
    }
    return out;
}

std::string FracresWithTopLayer(const std::string& top) { return FracresWithLayers(top + " 1.0 0.1 1.0"); }

// The sediment data sets of a transient run of the channel's one size.
constexpr char kSediment[] = "F 37 1\nF 33 10 1\nS 1 0.001 0.1\nK 1 1\n";

// A `compres` of the channel's 36 cells, one component, with `line` for cell 5.
std::string CompresWithCell5(const std::string& line) {
    std::string out;
    for (int c = 1; c <= 36; ++c) out += c == 5 ? line + "\n" : "1.000000e-01 \n";
    return out;
}

// `cells` lines of one component, then the time line.
std::string CompresOfLines(int cells) {
    std::string out;
    for (int c = 1; c <= cells; ++c) out += "1.000000e-01 \n";
    return out + "12.000000 seconds\n";
}

// `con2res` for the grid's 36 cells and one size: a head line of the counts,
// then the total and the size's concentration a line; `cell5` in place of
// cell 5's line when given.
std::string Con2resOfLines(int cells, const std::string& cell5 = "") {
    std::string out = "36 1\n";
    for (int c = 1; c <= cells; ++c) out += c == 5 && !cell5.empty() ? cell5 + "\n" : "1.000000e-05 1.000000e-05 \n";
    return out;
}

// Every failing row's last line on standard output is checked (CheckLastLine).
// Ends that no file of a project can provoke have their last line checked in
// failing_end_test.cpp: memory that cannot be had (-3, in process under an
// allocation limit), a run stopped by a signal (-1), a steady flow that did not
// converge with its second line (-76). A run whose `boogie` cannot be written
// (-3) and one refused because another run works in the directory (-79) end on
// "(exit status N)" alone: they have no `boogie` to point to.
const Damage kDamages[] = {
    // Exit statuses of failed tasks.
    {"UnstrucMissing", "UH", [](Files& f) { f.erase("unstruc"); }, -2, "Error: can not open 'unstruc' file\n"},
    {"UnstrucCutShort", "UH",
     [](Files& f) { f["unstruc"] = f["unstruc"].substr(0, f["unstruc"].size() / 2); }, -6,
     "Error reading the 'unstruc' file at line"},
    {"ControlIsADirectory", "UH", [](Files& f) { f.erase("control"); }, -4, "Error, cannot open file 'control'\n",
     false, {}, [](const ProjectDir& dir) { fs::create_directory(dir.file("control")); }, "",
     "Error: 'control' is a directory, not a file"},
    {"LogCannotBeWritten", "UH", [](Files&) {}, -3, "cannot write file 'boogie' ", true,
     {"trap '' XFSZ;", "ulimit -f 0;"}},
    // A log that is a link is not missing: the last line says what to do.
    {"LogIsASymbolicLink", "UH", [](Files&) {}, -3, "cannot open file 'boogie' ", true, {},
     [](const ProjectDir& dir) { fs::create_symlink(dir.file("control"), dir.file("boogie")); }, "",
     "'boogie' is a symbolic link: the log is never written through a link. Remove it and start the run again "
     "(exit status -3)"},
    {"LogIsAHardLink", "UH", [](Files&) {}, -3, "cannot open file 'boogie' ", true, {},
     [](const ProjectDir& dir) { fs::create_hard_link(dir.file("control"), dir.file("boogie")); }, "",
     "'boogie' is a hard link: the log is never written through a link. Remove it and start the run again "
     "(exit status -3)"},
    // flock(1) holds the project's lock file while the run starts, as a
    // running run would.
    {"ProjectBusy", "UH", [](Files&) {}, -79,
     "Error: another run of rivax is working in this directory: this run is refused and has written nothing "
     "(exit status -79)\n",
     true, {"flock -n rivax.lock env"}},
    // The system refuses the threads of F 206 (a stack larger than the address
    // space): the threads' runtime ends the process with its own exit.
    {"ThreadsRefused", "UW", Append("F 206 2\n"), -77,
     "Error: the run could not start its 2 threads (F 206), the system refused one", false,
     {"OMP_NUM_THREADS=2", "OMP_STACKSIZE=200000G"}},
    {"TimeiUnreadable", "UW", Append("F 17 1.0\n"), -8, "Error in timei file: code 8\n", false, {},
     [](const ProjectDir& dir) { dir.write("timei", "I 0 0.25 0.25 1 1\nI 10 nan 0.25 1 1\n"); }},
    // A `timei` cut to nothing is no series (a missing one is a run without).
    {"TimeiBlank", "UW", Append("F 17 1.0\n"), -18, "Error in timei file: code 18\n", false, {},
     [](const ProjectDir& dir) { dir.write("timei", " \n\n"); }},
    // A sediment run's `timei` lines carry a concentration per inflow group
    // and size; one that is not a number is no series.
    {"TimeiIConcentrationNotFinite", "US", Append(std::string(kSediment) + "N 0 1 1\n"), -101,
     "Error in timei file: code 101\n", false, {},
     [](const ProjectDir& dir) { dir.write("timei", "I 0 0.25 0.25 1 1 0\nI 10 0.25 0.25 1 1 -inf\n"); }},
    {"TimeiDCutShort", "UW", Append("F 17 1.0\n"), -102, "Error in timei file: code 102\n", false, {},
     [](const ProjectDir& dir) { dir.write("timei", "D 0 0.25 0.25 0 0 0 0 0 0 0\nD 10 0.25 0.25\n"); }},
    {"TimeiJConcentrationNotFinite", "US", Append(std::string(kSediment) + "N 0 1 1\n"), -103,
     "Error in timei file: code 103\n", false, {},
     [](const ProjectDir& dir) { dir.write("timei", "J 0 0.25 0.25 1 1 0 -inf\n"); }},
    // Discharge lines in `timei` bring sediment too: with M data sets the
    // inflow would be given twice.
    {"TimeiDischargesWithMDataSets", "US", Append(std::string(kSediment) + "N 0 1 1\nM 1 1 0.0005\n"), -6,
     "Error: Sediment inflow can not be specified in both the timei file and\n", false, {},
     [](const ProjectDir& dir) {
         dir.write("timei", "D 0 0.25 0.25 0 0 0 0 0 0 0\nD 1000 0.25 0.25 0 0 0 0 0 0 0\n");
     }},
    {"BlockBeyondTheG1Sizes", "UH",
     [](Files& f) { f["control"] = WithLine(f["control"], 3, "G 1 5 5 4 1"); }, -55,
     "Error reading the 'unstruc' file at line 259: block 1 reaches column 5 in i, beyond the G 1 grid: its 5 grid "
     "lines along hold columns up to 4 (G 1 needs at least 6)\n Error on 1st integer, G 1 data set "},
    // Control data sets whose values are present but are not numbers, or missing.
    // (A data set that is refused ends with a status of its own, never 1.)
    {"G1NotANumber", "UH", [](Files& f) { f["control"] = WithLine(f["control"], 3, "G 1 nan 5 4 1"); }, kRefused,
     "Input error for G 1 in control"},
    {"G1InWords", "UH", [](Files& f) { f["control"] = WithLine(f["control"], 3, "G 1 six five four one"); },
     kRefused, "Input error for G 1 in control"},
    {"K1NotANumber", "UH", Append("K 1 nan\n"), kRefused, "Input error for K 1 in control"},
    {"K1InWords", "UH", Append("K 1 many\n"), kRefused, "Input error for K 1 in control"},
    {"F24NotANumber", "UH", Append("F 24 nan\n"), kRefused, "Error for F 24 in control"},
    {"F329Infinite", "UH", Append("F 329 -inf\n"), kRefused, "Error for F 329 in control"},
    {"W1WithoutValues", "UH", Append("W 1\nF 24 0\n"), kRefused, "Input error for W 1 in control"},
    {"FileCutInsideADataSet", "UH", Append("F 24"), kRefused, "Error for F 24 in control"},
    {"F65TooLow", "UH", Append("F 65 1 1 1 1 1\n"), kRefused, "Error for F 65 in control: too low numbers"},
    // Values that are not wholly the number their place needs.
    {"IntWithExponent", "UH", Append("K 1 5e2\n"), kRefused, "Input error for K 1 in control"},
    {"IntBeyondItsRange", "UH", Append("F 37 1e308\n"), kRefused, "Error for F 37 in control"},
    {"HexadecimalInt", "UH", Append("F 24 0x10\n"), kRefused, "Error for F 24 in control"},
    {"HexadecimalReal", "UH", Append("W 1 0x32 1 11\n"), kRefused, "Input error for W 1 in control"},
    {"DecimalComma", "UH", Append("F 24 1,5\n"), kRefused, "Error for F 24 in control"},
    // A data set left short keeps the next one: its N data set is read and
    // its fraction refused.
    {"ShortDataSetBeforeN", "UH", Append("W 1 50 1\nN 0 1 0.5\n"), -4,
     "Error, N - data sets : Sum of fractions = 5.000000e-01\n"},
    // A line longer than a text line may be is no note: every byte is
    // read, and the line is named (a 40 kB note is read, and the data sets
    // after it).
    {"LongCommentAfterF2", "UH",
     [](Files& f) { f["control"] = WithLineStarting(f["control"], "F 2 ", "F 2 UH\n" + std::string(70000, 'c')); },
     -4, "Error reading the 'control' file at line "},
    {"Byte255BeforeTheEnd", "UH",
     [](Files& f) { f["control"] = WithLineStarting(f["control"], "F 2 ", "F 2 UH\n\xff"); }, -4,
     "Error: the reading of 'control' stopped at line "},
    // Typos that leave the run as it was, but not unseen.
    {"DataSetTypo", "UH", Append("f 24 0\n"), 1, "is not a data set: ignored\n"},
    {"RunLetterWithoutTask", "UQH", NoChange(), 1, "Warning: letter 'Q' of F 2 runs no task: ignored\n"},
    {"G25BlockBeyondTheFile", "UH", Append("G 25 3 1 2 3\n"), kRefused,
     "Error on first integer on G 25 data set in control file\n"},
    // Letter R asked for a restart: without one the run fails.
    {"RestartWithoutResult", "UR", NoChange(), kRestartRefusedStatus,
     "Error: no restart from 'result': it cannot be opened\n"},
    {"RestartFromEmptyResult", "UR", NoChange(), kRestartRefusedStatus,
     "Error: no restart from 'result': the file ends before line 1, which gives the simulated time", false, {},
     DamagedResult([](const std::string&) { return std::string(); })},
    {"RestartFromResultCutShort", "UR", NoChange(), kRestartRefusedStatus,
     "Error: no restart from 'result': it does not hold every cell and surface", false, {},
     DamagedResult([](const std::string& r) { return r.substr(0, r.size() / 2); })},
    {"RestartFromResultOfAnotherGrid", "UR", NoChange(), kRestartRefusedStatus,
     "Error: no restart from 'result': its counts (the U line) do not fit the grid, and no 'bedres' was read: the "
     "grid stands on the levels of 'unstruc', not on the bed and water surface of the run that wrote 'result' (read "
     "its 'bedres.t' as 'bedres')\n",
     false, {},
     DamagedResult([](const std::string& r) { return WithLineStarting(r, "U ", "U 80 37 141 1 0 0"); })},
    {"RestartFromResultNotANumber", "UR", NoChange(), kRestartRefusedStatus,
     "Error: no restart from 'result': line 11: the C line's u (value 2) must be a number (m/s); it is 'nan'", false, {},
     DamagedResult([](const std::string& r) { return WithLineStarting(r, "C 5 ", "C 5 nan 0 0 0 0 0"); })},
    {"RestartFromResultCellOutsideTheGrid", "UR", NoChange(), kRestartRefusedStatus,
     "Error: no restart from 'result': line 11: the C line's cell (value 1) is 99999: it lies outside the grid (the "
     "grid has 36 cells)",
     false, {}, DamagedResult([](const std::string& r) { return WithLineStarting(r, "C 5 ", "C 99999 0 0 0 0 0 0"); })},
    // Files a letter must write but cannot.
    {"CompresCannotBeWritten", "UE", Append("F 50 1\n"), -3, "Error: cannot write the file 'compres'\n", false, {},
     DirectoryNamed("compres")},
    {"Con2resCannotBeWritten", "UF", NoChange(), -3, "Error: can not write the file 'con2res.new'\n", false, {},
     DirectoryNamed("con2res.new")},
    {"KoominBedCannotBeWritten", "UH", NoChange(), -3, "Error: can not write the file 'koomin.bed'\n", false, {},
     DirectoryNamed("koomin.bed")},
    // Tasks that cannot run on this project.
    {"ShallowWaterWithoutF311", "UL", NoChange(), kShallowWaterRefusedStatus,
     "The F 311 data set has to be used in the control file when computing the \n"},
    {"ShallowWaterWithout2DBlock", "UL", Append("F 311 1\n"), kShallowWaterRefusedStatus,
     "Error in computation of Shallow Water Equations: 2D block not correctly made: the grid has no shallow-water "
     "block, since a grid read with its cells, as it stands, gets none; generate the grid (F 112 1 or letter Y) to "
     "give it one\n"},
    {"MorePartitionsThanBoundaries", "UA", Append("F 308 1000\n"), kPartitionRefusedStatus,
     "Error: 1000 partitions exceed the 999 the partition boundaries hold\n", false, {},
     [](const ProjectDir& dir) {
         for (const char* name : {"unstruc", "koordina"}) dir.write(std::string(name) + ".mpi1000", dir.read(name));
     }},
    // Files read back by letter O that would leave part of a field unset.
    {"CompresStopsEarly", "UO", Append("F 50 1\n"), kReadBackRefusedStatus,
     "Error reading the 'compres' file at line 1: the file ends where its cell line is due: it is cut short", false, {},
     [](const ProjectDir& dir) { dir.write("compres", "1.000000e-01 \n"); }},
    {"CompresNotANumber", "UO", Append("F 50 1\n"), kReadBackRefusedStatus,
     "Error reading the 'compres' file at line 5: the cell line's value (value 1) must be a number; it is 'nan'", false, {},
     [](const ProjectDir& dir) { dir.write("compres", CompresWithCell5("nan")); }},
    // Each line is its cell's: one line too few, too many or a value too
    // many would shift every value after it by a cell.
    {"CompresCellLineMissing", "UO", Append("F 50 1\n"), kReadBackRefusedStatus,
     "Error reading the 'compres' file at line 36: 'seconds' follows the values of the cell line, which end there", false,
     {}, [](const ProjectDir& dir) { dir.write("compres", CompresOfLines(35)); }},
    {"CompresCellLineDoubled", "UO", Append("F 50 1\n"), kReadBackRefusedStatus,
     "Error reading the 'compres' file at line 37: the time line holds too few values: its line ends before its unit "
     "(value 2), the word 'seconds'",
     false, {}, [](const ProjectDir& dir) { dir.write("compres", CompresOfLines(37)); }},
    {"CompresValueTooMany", "UO", Append("F 50 1\n"), kReadBackRefusedStatus,
     "Error reading the 'compres' file at line 5: the cell line holds a value too many: '2.000000e-01' after its 1 "
     "values", false, {},
     [](const ProjectDir& dir) { dir.write("compres", CompresWithCell5("1.000000e-01 2.000000e-01 ")); }},
    {"Con2resCellLineMissing", "UO", Append(kSediment), kReadBackRefusedStatus,
     "Error reading the 'con2res' file at line 36: the file ends where its cell line is due: it is cut short", false, {},
     [](const ProjectDir& dir) { dir.write("con2res", Con2resOfLines(35)); }},
    {"Con2resCellLineDoubled", "UO", Append(kSediment), kReadBackRefusedStatus,
     "Error reading the 'con2res' file at line 38: '1.000000e-05' follows the file's last record, which its counts "
     "place before it; line 3 gives again what line 2 gives (and 35 more lines give again what the line before "
     "gives): a line given twice pushes every line after it one down, past the counts\n", false, {},
     [](const ProjectDir& dir) { dir.write("con2res", Con2resOfLines(37)); }},
    {"Con2resValueTooMany", "UO", Append(kSediment), kReadBackRefusedStatus,
     "Error reading the 'con2res' file at line 6: the cell line holds a value too many: '1.0e-05' after its 2 values", false, {},
     [](const ProjectDir& dir) { dir.write("con2res", Con2resOfLines(36, "1.0e-05 1.0e-05 1.0e-05")); }},
    {"Con2resNotANumber", "UO", Append(kSediment), kReadBackRefusedStatus,
     "Error reading the 'con2res' file at line 6: the cell line's total (value 1) must be a number from 0 to 1 (a "
     "volume fraction, within 1e-6); it is 'nan'", false, {},
     [](const ProjectDir& dir) { dir.write("con2res", Con2resOfLines(36, "nan 1.0e-05")); }},
    // Volume fractions outside 0 to 1: a bed change of more sediment than
    // the cells hold, or of sediment taken from nowhere.
    {"Con2resConcentrationOfTwo", "UOS", Append(kSediment), kReadBackRefusedStatus,
     "Error reading the 'con2res' file at line 6: the cell line's total (value 1) must be a number from 0 to 1 (a "
     "volume fraction, within 1e-6); it is 2.0",
     false, {}, [](const ProjectDir& dir) { dir.write("con2res", Con2resOfLines(36, "2.0 2.0")); }},
    {"Con2resNegativeConcentration", "UOS", Append(kSediment), kReadBackRefusedStatus,
     "Error reading the 'con2res' file at line 6: the cell line's concentration (value 2) must be a number from 0 to "
     "1 (a volume fraction, within 1e-6); it is -5",
     false, {}, [](const ProjectDir& dir) { dir.write("con2res", Con2resOfLines(36, "1.0e-05 -5")); }},
    {"Con2resConcentrationOf1e30", "UOS", Append(kSediment), kReadBackRefusedStatus,
     "Error reading the 'con2res' file at line 6: the cell line's total (value 1) must be a number from 0 to 1 (a "
     "volume fraction, within 1e-6); it is 1e30", false,
     {}, [](const ProjectDir& dir) { dir.write("con2res", Con2resOfLines(36, "1e30 1e30")); }},
    {"FracresLineOutsideTheGrid", "UO", NoChange(), kReadBackRefusedStatus,
     "Error reading the 'fracres' file at line 1: the column line's i (value 1) must be a whole number from 0 to 7 "
     "(the columns are 2 to 5; a position without a column is passed over); it is 500", false, {},
     [](const ProjectDir& dir) { dir.write("fracres", "500 500 0.5 0.5\n"); }},
    // Bed points that give no bed, and inputs that are directories.
    {"GeodataEmpty", "UV", [](Files& f) { f["geodata"] = ""; }, -6,
     "Error reading the 'geodata' file: it holds no record (E line or S line): a file there but empty would turn its "
     "data off without a word\n"},
    {"GeodataRandomBytes", "UV",
     [](Files& f) {
         std::string bytes;
         for (unsigned v = 7; bytes.size() < 4096; v = v * 1103515245u + 12345u) bytes += static_cast<char>(v >> 16);
         f["geodata"] = bytes;
     },
     -6, "Error reading the 'geodata' file at line 1: it holds the control byte \\x00, byte 1 of the line\n"},
    {"GeodataMissing", "UV", NoChange(), -2, "Error, cannot open the geodata file"},
    {"GeodataIsADirectory", "UV", NoChange(), kInputNotAFileStatus, "Error: 'geodata' is a directory, not a file\n",
     false, {}, DirectoryNamed("geodata")},
    {"KoordinaIsADirectory", "UH", NoChange(), kInputNotAFileStatus,
     "Error: 'koordina' is a directory, not a file\n", false, {}, DirectoryNamed("koordina")},
    {"TimeiIsADirectory", "UW", Append("F 17 1.0\n"), kInputNotAFileStatus,
     "Error: 'timei' is a directory, not a file\n", false, {}, DirectoryNamed("timei")},
    {"InflowIsADirectory", "UH", NoChange(), kInputNotAFileStatus, "Error: 'inflow' is a directory, not a file\n",
     false, {}, DirectoryNamed("inflow")},
    {"InspaceIsADirectory", "UH", NoChange(), kInputNotAFileStatus,
     "Error: 'inspace' is a directory, not a file\n", false, {}, DirectoryNamed("inspace")},
    {"BedroughIsADirectory", "UH", NoChange(), kInputNotAFileStatus,
     "Error: 'bedrough' is a directory, not a file\n", false, {}, DirectoryNamed("bedrough")},
    {"ControlIsANamedPipe", "UH", [](Files& f) { f.erase("control"); }, -4,
     "Error: 'control' is a named pipe, not a file\nError, cannot open file 'control'\n", false, kWithinAMinute,
     FifoNamed("control"), "", "Error: 'control' is a named pipe, not a file"},
    // A cyclic profile cut short: the inflow's cells above its last level
    // would take in water with U = k = epsilon = 0.
    {"CyclicCutShort", "UW", Append("F 174 5\n"), -6,
     "Error reading the 'cyclic' file: it gives levels 1 to 2, its last at line 2, and the inflow's cells reach level 3",
     false, {}, [](const ProjectDir& dir) { dir.write("cyclic", "1 0.5 0.01 0.001\n2 0.5 0.01 0.001\n"); }},
    // An inflow table that misses the inflow section, wholly or in part: the
    // section's cells it gives no point would take in water with U = V = k =
    // epsilon = 0, and a table of none of them brings no water in.
    {"InflowPointsBeyondTheSection", "UW", [](Files& f) { f["inflow"] = ChannelInflow(10, 13, 1, 5); }, -8,
     "Error reading the 'inflow' file: none of its points lies on the inflow section: its D lines (lines 1 to 20) "
     "give the points i 10 to 13 and the levels j 1 to 5, and the inflow section's cells take i 2 to 4 and j 2 to 4"},
    {"InflowLevelsAboveTheSection", "UW", [](Files& f) { f["inflow"] = ChannelInflow(1, 4, 10, 15); }, -8,
     "Error reading the 'inflow' file: none of its points lies on the inflow section: its D lines (lines 1 to 24) "
     "give the points i 1 to 4 and the levels j 10 to 15"},
    {"InflowSectionWiderThanThePoints", "UW", [](Files& f) { f["inflow"] = ChannelInflow(1, 2, 1, 5); }, -8,
     "Error reading the 'inflow' file: the inflow section reaches beyond its points: its D lines (lines 1 to 10) give "
     "the points i 1 to 2 and the levels j 1 to 5, and the inflow section's cells take i 2 to 4 and j 2 to 4 (column "
     "n of the section takes i = n + 1, a cell at level k of its column j = k + 1): the cell of i 3, j 4 has no "
     "point"},
    {"InflowSectionBelowTheLevels", "UW", [](Files& f) { f["inflow"] = ChannelInflow(1, 4, 3, 5); }, -8,
     "the inflow section reaches beyond its points: its D lines (lines 1 to 12) give the points i 1 to 4 and the "
     "levels j 3 to 5, and the inflow section's cells take i 2 to 4 and j 2 to 4 (column n of the section takes i "
     "= n + 1, a cell at level k of its column j = k + 1): the cell of i 2, j 2 has no point"},
    // There but not to be read: a link in a loop is no missing file.
    {"TimeiLinkInALoop", "UW", Append("F 17 1.0\n"), kInputNotAFileStatus,
     "Error: 'timei' cannot be read: it is a symbolic link in a loop\n", false, {}, LoopNamed("timei")},
    {"InflowLinkInALoop", "UH", NoChange(), kInputNotAFileStatus,
     "Error: 'inflow' cannot be read: it is a symbolic link in a loop\n", false, {}, LoopNamed("inflow")},
    {"BedroughLinkInALoop", "UH", Append("F 90 1\n"), kInputNotAFileStatus,
     "Error: 'bedrough' cannot be read: it is a symbolic link in a loop\n", false, {}, LoopNamed("bedrough")},
    {"UnstrucLinkInALoop", "UH", [](Files& f) { f.erase("unstruc"); }, kUnstrucBadFile,
     "Error reading the 'unstruc' file: it cannot be read: it is a symbolic link in a loop\n", false, {},
     LoopNamed("unstruc")},
    {"TimeiIsANamedPipe", "UW", Append("F 17 1.0\n"), kInputNotAFileStatus,
     "Error: 'timei' is a named pipe, not a file\n", false, kWithinAMinute, FifoNamed("timei")},
    {"KoordinaIsANamedPipe", "UH", [](Files& f) { f.erase("koordina"); }, kInputNotAFileStatus,
     "Error: 'koordina' is a named pipe, not a file\n", false, kWithinAMinute, FifoNamed("koordina")},
    {"GeodataIsADevice", "UV", NoChange(), kInputNotAFileStatus, "Error: 'geodata' is a device, not a file\n", false,
     kWithinAMinute, [](const ProjectDir& dir) { fs::create_symlink("/dev/zero", dir.file("geodata")); }},
    {"NoF2", "UH", ControlOf("G 1 6 5 4 1\nF 65 200 400 200 10 10\n"), -4,
     "Error in control: no F 2 data set, so there is no task to run\n"},
    {"F2WithoutLetters", "UH", ControlOf("F 2\nG 1 6 5 4 1\nF 65 200 400 200 10 10\n"), -4,
     "The F 2 data set names no task"},
    {"F2LowerCase", "uh", [](Files&) {}, -4,
     "The F 2 data set names no task: its letters (A to Y) must be capitals, as in F 2 UW\n"},
    // Capitals that run no task are named, not taken for small letters.
    {"F2CapitalOfNoTask", "B", [](Files&) {}, -4,
     "The F 2 data set names no task: letter 'B' runs no task; the letters of the tasks are ACDEFGHIKLMNORSUVWXY, "
     "as in F 2 UW\n"},
    {"F2CapitalsOfNoTask", "JPQT", [](Files&) {}, -4,
     "The F 2 data set names no task: letters 'JPQT' run no task; the letters of the tasks are"},
    {"EmptyControl", "UH", ControlOf(""), -4, "no F 2 data set"},
    // Grid files with values that are not finite numbers.
    {"KoordinaNotANumber", "UH",
     [](Files& f) { f["koordina"] = WithLine(f["koordina"], 3, "1 3 0.000000 1.000000 nan 1.000000"); }, -6,
     "Error reading the 'koordina' file at line 3: the node line's bed (value 5) must be a number from -1000000 to 1000000 (m); it is 'nan'\n"},
    {"KoordinaAllNotANumberRegenerated", "UH",
     [](Files& f) {
         f["control"] += "F 112 1\n";
         f["koordina"] = AllLinesNotANumber(f["koordina"]);
     },
     -6, "Error reading the 'koordina' file at line 1: the node line's x (value 3) must be a number from -1000000000 to 1000000000 (m); it is 'nan'\n"},
    {"GeodataInfinite", "UV", [](Files& f) { f["geodata"] = "E 0 0 0\nE 1 0 0\nE 0 1 inf\nE 1 1 0\n"; }, -6,
     "Error reading the 'geodata' file at line 3: the E line's z (value 3) must be a number from -1000000 to 1000000 "
     "(m); it is 'inf'\n"},
    // Cells that contradict themselves.
    {"CellIsItsOwnTopNeighbour", "UH", CellField(1, kTopNeighbour, "1"), -6,
     "cell 1: top neighbour 1 is not another cell", false, {}, nullptr, "", kGridFaults},
    {"NeighbourCycle", "UH", CellField(3, kTopNeighbour, "1"), -6, "top neighbours lead back to it", false, {},
     nullptr, "", kGridFaults},
    {"NeighbourAcrossAFaceItDoesNotShare", "UH", CellField(1, kEastNeighbour, "5"), -6,
     "cell 1: east neighbour 5 has 2 as its west neighbour", false, {}, nullptr, "", kGridFaults},
    {"RepeatedPointsMakeAZeroHeightCell", "UH",
     [](Files& f) {
         // The top corners of cell 1 become its bottom corners 1, 17, 21, 5.
         const char* const bottom[4] = {"1", "17", "21", "5"};
         for (size_t k = 0; k < 4; ++k) f["unstruc"] = WithField(f["unstruc"], CellLine(1), 4 + k, bottom[k]);
     },
     -1, "In metric, Error for cell 1, zero volume: 0.000000\n"},
    {"GroupOnInteriorFaces", "UH",
     [](Files& f) { f["unstruc"] = WithField(f["unstruc"], GroupSurfaceLine(f["unstruc"], 1), 0, "2"); }, -6,
     "discharge group 1 lists surface 2, which lies between cells 1 and 4", false, {}, nullptr, "", kGridFaults},
    {"GroupOnAnotherGroupsFaces", "UH",
     [](Files& f) {
         const std::string list1 = Line(f["unstruc"], GroupSurfaceLine(f["unstruc"], 1));
         f["unstruc"] = WithField(f["unstruc"], GroupSurfaceLine(f["unstruc"], 2), 0, list1.substr(0, list1.find(' ')));
     },
     -6, "of discharge group 1", false, {}, nullptr, "", kGridFaults},
    // A grid file that cannot be written keeps the old one whole: the file
    // size limit (2 or 4 kB, as the shell counts its blocks) lets the log
    // (under 1 kB here) grow but not the grid file (8 kB).
    {"UnstrucCannotBeWritten", "UH", [](Files&) {}, -4, "Error: cannot write 'unstruc' file; the file as it was is kept\n",
     false, {"trap '' XFSZ;", "ulimit -f 4;"}},
    // The other statuses of the manual, each from its own cause.
    {"LetterXEndsTheRun", "UX", NoChange(), 0, "In ReadUnstructure:\n"},
    {"UnknownArgument", "UH", NoChange(), 2,
     "rivax: unexpected argument 'extra': the engine runs the project in the current directory\n", true, {}, nullptr,
     "extra"},
    {"FreeSurfaceWithoutReference", "UW", Append("F 36 2\n"), -5,
     "Error in Surface update: F 36 2 needs its reference cell, where the water level is held;"},
    {"F37WithLetterW", "UW", Append("F 37 1\n"), -5,
     "Error in control file. The F 37 data set should not be used\nwhen computing only water flow (F 2 W)\n"},
    {"SedimentWithoutTimeStep", "US", Append("F 37 1\nS 1 0.001 0.1\nN 0 1 1\n"), -7,
     "Error in control file. To do a transient sediment computation you have\n"},
    {"SedimentWithoutGrainDistribution", "US", Append("F 37 1\nF 33 10 1\nS 1 0.001 0.1\n"), -8,
     "Error in input data: it is necessary to specify the grain size distribution"},
    {"SedimentWithoutF37", "US", Append("S 1 0.001 0.1\nN 0 1 1\n"), -9,
     "In RIVAX 2 you have to specify a value on the F 37 data set \n"},
    // Below 0 within the rounding of six decimals, the layer is read and the
    // start of the sediment run refuses it.
    {"NegativeTopLayerOfFracres", "UOS",
     [](Files& f) {
         f["control"] += kSediment;
         f["fracres"] = FracresWithTopLayer("-0.0000001");
     },
     -44, "Error, startup, negative bed layer at i,j=2 2\n"},
    // A layer thinner than 0 is refused where it is read, naming the line:
    // it passed on into the bed state file, which no restart reads.
    {"TenthOfAMillimetreBelowOfFracres", "UOS",
     [](Files& f) {
         f["control"] += kSediment;
         f["fracres"] = FracresWithTopLayer("-0.0001");
     },
     -3, "Error reading the 'fracres' file at line 1: the column line's total (value 3) must be a number of at least 0 "
         "(a layer's thickness, within 1e-6) (m); it is -0.0001"},
    {"ThousandMetresBelowOfFracres", "UOS",
     [](Files& f) {
         f["control"] += kSediment;
         f["fracres"] = FracresWithTopLayer("-1000");
     },
     -3, "Error reading the 'fracres' file at line 1: the column line's total (value 3) must be a number of at least 0 "
         "(a layer's thickness, within 1e-6) (m); it is -1000"},
    {"TopLayerOfFracresAboveTheCoarsestSize", "UOS",
     [](Files& f) {
         f["control"] += kSediment;
         f["fracres"] = FracresWithTopLayer("5.0");
     },
     -45, "Error in reading fracres file. Top layer larger then coarsest\n"},
    // A column given again with other layers: the later line won in silence.
    {"FracresColumnGivenTwiceWithOtherLayers", "UOS",
     [](Files& f) {
         f["control"] += kSediment;
         f["fracres"] = FracresWithTopLayer("0.001") + "3 3 0.002 1.0 0.1 1.0\n";
     },
     -3, "Error reading the 'fracres' file at line 13: the column line of i 3, j 3 is given twice, at line 5 and at "
         "line 13, with other values: which of the two is meant is not known\n"},
    // The message names the column only: the line its layers came from is
    // named too.
    {"FracresTopLayerThousandMetresThick", "UOS",
     [](Files& f) {
         f["control"] += kSediment;
         f["fracres"] = FracresWithTopLayer("1000");
     },
     -45, "The layers of column i = 2, j = 2 were read from line 1 of 'fracres'\n", false, {}, nullptr, "",
     "Error in reading fracres file. Top layer larger then coarsest grain size at i,j=2 2"},
    // A bed of 5 m of layers over a grid whose bed lies 10 m above the fixed bed.
    {"FracresThinnerThanTheBed", "UOS",
     [](Files& f) {
         f["control"] += kSediment;
         f["fracres"] = FracresWithLayers("0.001 1.0 5.0 1.0");
     },
     -8,
     "Error for cell no. 1, i = 2, j = 2: The sediment thickness computed\n"
     "from the difference between the grid bed level and the koordina file\n"},
    // A project without koordina: the line the layers came from is named.
    {"FracresThousandMetresThick", "UOS",
     [](Files& f) {
         f["control"] += kSediment;
         f["fracres"] = FracresWithLayers("0.001 1.0 1000 1.0");
     },
     -8, "The layers of column i = 2, j = 2 were read from line 1 of 'fracres'\n", false, {}, nullptr, "",
     "Error for cell no. 1, i = 2, j = 2: The sediment thickness computed from the difference between the grid bed "
     "level and the koordina file is 10.000000 meters. The sum of the thickness of the bed sediment layers is "
     "1000.001000 meters"},
    // Checks whose message opens with no "Error": the last line tells it whole.
    {"F7EWithThreads", "UH", Append("F 7 E\nF 206 1\n"), -1,
     "The combination F 206 > 0 and F 7 E will give inconsistent results in the\npressure-correction function\n",
     false, {}, nullptr, "", "The combination F 206 > 0 and F 7 E will give inconsistent results in the "
     "pressure-correction function"},
    {"F168WithLevelEquation", "UH", Append("F 168 1\nF 36 15\n"), -1,
     "The combination of values on the F 168 and F 36 data sets in the control file \nwill not work. It is "
     "recommended to set the F 168 data set to zero when using \nyour choise of F 36 data set.\n", false, {}, nullptr, "", "The combination of values on the F 168 and F 36 data sets in the control "
     "file will not work."},
    {"G27NotRising", "UH", Append("F 308 3\nG 27 1 9 5\n"), -1,
     "Error in G 27 data set: integers have to be givein in rising order\n"},
    {"BlockBeyondTheG1SizesAcross", "UH", [](Files& f) { f["control"] = WithLine(f["control"], 3, "G 1 6 4 5 1"); },
     -54,
     "Error reading the 'unstruc' file at line 259: block 1 reaches column 4 in j, beyond the G 1 grid: its 4 grid "
     "lines across hold columns up to 3 (G 1 needs at least 5)\n Error on 2nd integer, G 1 data set "},
    // The points of `interpol` are read before letter M writes its first
    // file: a damaged one must not leave a refused run with `result` replaced.
    {"InterpolDamagedKeepsTheResult", "UM",
     [](Files& f) {
         f["control"] += "F 48 2\n";
         f["interpol"] = "M 1.0 0.5\nM 2.0 x\n";
         f["result"] = "the result of an earlier run\n";
     },
     -6, "Error reading the 'interpol' file at line 2: the M line's y (value 2) must be a number"},
    {"KoominPointOffTheGrid", "UH", [](Files& f) { f["koomin"] = "1 1 99.0 99.0 0.0\n"; }, -58,
     "Error reading the 'koomin' file at line 1: node (1,1) stands more than 0.01 m from its place in the grid"},
    // A grid was read: the flow has no cells for another reason than a
    // missing letter U.
    {"EveryColumnDry", "UW",
     [](Files& f) {
         f["control"] += "F 112 1\n";
         f["koordina"] = EveryNodeDry(f["koordina"]);
     },
     -1,
     "Error: the water flow computation has no cells: a grid was read, but every column of its blocks is dry (no "
     "water above its bed), so the grid holds none\n"},
    {"FlowNotConverged", "UW", Append("K 1 2\n"), kNotConvergedStatus,
     "Solution not converged after 2 iterations (K 1): largest residual "},
    // A bar at one bank whose thin margin cell flips between two states: the
    // run ends when its residuals have repeated for 300 iterations.
    {"FlowStalled", "UW",
     [](Files& f) {
         f.clear();
         for (const char* name : {"control", "geodata", "unstruc"}) {
             f[name] = ReadWholeFile(std::string(RIVAX_FIXTURES) + "/stalled_margin/" + name);
         }
     },
     kFlowStalledStatus, "The flow stopped changing at iteration "},
    {"Alpha1Missing", "UH", Append("F 349 1\n"), -88, "Error: can not open alpha1 file\n"},
    {"Alpha1OfAnotherGrid", "UH", [](Files& f) {
         f["control"] += "F 349 1\n";
         f["alpha1"] = "head>\n7\n(\n";
     },
     -89,
     "Error reading the 'alpha1' file at line 2: the list head's cells (value 1) must be a whole number equal to the "
     "cells of the grid (36); it is 7\n"},
    {"Alpha1NotANumber", "UH", [](Files& f) {
         f["control"] += "F 349 1\n";
         f["alpha1"] = "head>\n36\n(\n0.5\nx\n";
     },
     -90,
     "Error reading the 'alpha1' file at line 5: the value list's fraction (value 2) must be a number from 0 to 1 (a "
     "volume fraction, within 0.001); it is 'x'\n"},
    {"InflowProfileTooShort", "UH", [](Files& f) { f["inflow"] = "D 1 1 0.5 0.0\n"; }, -3,
     "Error reading the 'inflow' file at line 1: the D line holds too few values: its line ends before its W (value 5), "
     "a number (m/s)\n"},
    {"InflowProfileBeyondItsTable", "UH", [](Files& f) { f["inflow"] = "D 99999 1 0.5 0 0 0.003 0.001\n"; }, -2,
     "Error reading the 'inflow' file at line 1: the D line's i (value 1) is 99999: too large index: the table holds "
     "the points 0 to 499\n"},
    {"InspaceTimeWithoutF294", "UH", [](Files& f) { f["inspace"] = "A 1\nT 0\n"; }, -9,
     "Error reading the 'inspace' file at line 2: the T data set has to be used together with the F 294 data set\n"},
    {"InspaceTimesFall", "UH",
     [](Files& f) {
         f["control"] += "F 294 2\n";
         f["inspace"] = "A 1\nT 10\nT 5\n";
     },
     -11, "Error reading the 'inspace' file at line 3: the T line's time (value 1) is 5: time steps has to increase for "
           "time step 1: 5 s follows 10 s\n"},
    // A data set whose count of values another one gives, read before it.
    {"G27BeforeF308", "UH", Append("G 27 1 5 9\nF 308 3\n"), kRefused,
     "Input error for G 27 in control: its values were read as 0 MPI parts, but F 308 gives 3: put F 308 before "
     "G 27\n"},
    {"ResidualFileCannotBeOpened", "UH", Append("F 293 1\n"), -4, "Error, cannot open file 'quorva'\n", false, {},
     DirectoryNamed("quorva")},
    // An O line of `timei` with one item more than a record holds.
    {"TimeiORecordTooLong", "UW", Append("F 17 1.0\n"), -1,
     "Error in timei file: code 1 at line 2: the O line's item count (value 2) must be a whole number from 0 to 25; "
     "it is 26\n",
     false,
     {}, [](const ProjectDir& dir) { dir.write("timei", "I 0 0.25 0.25 1 1\nO 0 26 u 1\nI 10 0.25 0.25 1 1\n"); }},
    // A body 8 km deep of the softest soil F 247 takes: the small displacements
    // of the elastic stresses give its cells 13.7 km, more than the grid.
    {"DisplacementBeyondTheGrid", "UNM",
     [](Files& f) {
         ChannelSpec spec;
         spec.columnsAlong = spec.columnsAcross = 1;
         spec.gridLinesZ = 7;
         spec.length = spec.width = 1.0;
         spec.depth = 8000.0;
         spec.version = 3;
         spec.letters = "UNM";
         spec.extraControl = "F 248 1\nF 247 1e7 0.4\nK 1 50\n";
         const ChannelProject p = MakeChannelProject(spec);
         f = {{"control", p.control}, {"unstruc", p.unstruc}};
     },
     -78,
     "Error: the displacement of cell 2, 13710.9 m, is larger than the grid (8000 m from corner to corner): no run can "
     "hold it, and no file of this result is written\n"},
    {"InflowProfileWithoutD", "UH", [](Files& f) { f["inflow"] = "X 1 1 1 0 0 0.1 0.1\n"; }, -8,
     "Error reading the 'inflow' file at line 1: 'X' is no record of this file\n"},
};

INSTANTIATE_TEST_SUITE_P(Rows, DamagedProject, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& i) { return i.param.name; });

// The statuses of the manual's table, each as the range it names ("-88 to
// -90"; a single status is a range of one).
std::vector<std::pair<int, int>> ManualStatuses() {
    std::istringstream in(ReadWholeFile((fs::path(RIVAX_TESTS_DIR) / ".." / "docs" / "exit-status.md").string()));
    std::vector<std::pair<int, int>> ranges;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("| ", 0) != 0) continue;
        std::istringstream cell(line.substr(2, line.find(" |", 2) - 2));  // "-5, -6, -7" or "-88 to -90"
        for (std::string part; std::getline(cell, part, ',');) {
            int a = 0, b = 0;
            const int n = std::sscanf(part.c_str(), "%d to %d", &a, &b);
            if (n == 2) ranges.push_back({std::min(a, b), std::max(a, b)});
            if (n == 1) ranges.push_back({a, a});
        }
    }
    return ranges;
}

TEST(DamagedProject, EveryStatusOfTheManualEndsARow) {
    const std::vector<std::pair<int, int>> ranges = ManualStatuses();
    ASSERT_GT(ranges.size(), 20u) << "docs/exit-status.md was not found or lists no statuses";
    for (const auto& [low, high] : ranges) {
        const bool produced = std::any_of(std::begin(kDamages), std::end(kDamages),
                                          [&](const Damage& d) { return d.status >= low && d.status <= high; });
        EXPECT_TRUE(produced) << "docs/exit-status.md lists " << low << " to " << high << ", which no row ends with";
    }
}

// Stored control files leave optional values off and write notes after the
// values; both keep working.
TEST(DamagedProject, OptionalValuesLeftOffKeepTheirDefaults) {
    Files files = ChannelFiles("UH");
    files["control"] += "W 1 50\nF 24 0 standard k-epsilon\nK 4 2 2\nF 329 1 1 0 0 0 1 1";
    ProjectDir dir;
    for (const auto& [name, text] : files) dir.write(name, text);
    const EngineRun r = dir.run();
    const std::string log = dir.read("boogie");
    EXPECT_EQ(r.status, 1) << log;
    EXPECT_NE(log.find("Have read 7 integers from the F 329 data set\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("rror"), std::string::npos) << log;
}

}  // namespace
