// Every input file of the manual, damaged the ways a file is damaged in
// practice: cut at a line end or inside a line, a number that is not one
// (letters, a decimal comma, a NUL), a line given twice, a value too many
// and a value outside its range. Each ends refused, naming the file and the
// line, or is harmless for the reason its row gives. The files are those
// docs/files.md lists as inputs, and a file it lists without rows here
// fails the test.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "input/file_descriptions.h"
#include "tests/grid/layer_channel.h"
#include "tests/grid/unstruc_case.h"
#include "tests/support/channel_input_files.h"
#include "tests/support/project_dir.h"
#include "tools/channel_project.h"

namespace {

using Files = std::map<std::string, std::string>;

// The grid-test channel (4 by 3 columns of 3 cells on G 1 6 5 5) in grid
// version 3, with the letters and data sets given.
Files ProjectOf(const std::string& letters, const std::string& control) {
    ChannelSpec spec = GridTestChannel(3);
    spec.letters = letters;
    // The lines are appended, not assigned. The channel's own data sets stay first and the ones a
    // file needs come after them.
    spec.extraControl += control;
    const ChannelProject p = MakeChannelProject(spec);
    // Only the three files every run reads are returned. An optional input is added to this map by
    // With, and damaging it leaves these three as built.
    return {{"control", p.control}, {"unstruc", p.unstruc}, {"koordina", p.koordina}};
}

// The channel has 4 by 3 columns of 3 cells each, so 4 x 3 x 3 = 36. CellLines and the alpha1 list
// write one value line per cell, and the unstruc OutOfRange row expects a cell number outside 0 to
// 36.
constexpr int kCells = 36;

// The map is taken by value and the copy is returned, so a project can be extended in one
// expression without changing the caller's map. A name already present is overwritten.
Files With(Files files, const std::string& name, const std::string& text) {
    files[name] = text;
    return files;
}

// One line per cell, `values` values each (cell c at c x 1e-5).
std::string CellLines(int values) {
    std::string text;
    char value[40];
    for (int c = 1; c <= kCells; ++c) {
        for (int k = 0; k < values; ++k) {
            // %e writes c x 1e-5 with a space after each value. For 2 values, cell 3 gives
            // '3.000000e-05 3.000000e-05 '. The trailing space yields no extra word in Words, and
            // each value fits well within the 40-byte buffer.
            std::snprintf(value, sizeof value, "%e ", c * 1e-5);
            text += value;
        }
        text += "\n";
    }
    return text;
}

// Extra control lines shared by the con2res and fracres projects. ProjectOf appends them after the
// channel's own data sets.
const char* const kSediment = "S 1 0.0002 0.01\nN 0 1 1\nF 37 2\n";

// The result and bedres of the channel, as letter M writes them, for a
// restart (letter R reads `bedres` as `bedres.t` is written).
const Files& RestartFiles() {
    // The lambda runs on the first call only, and its files are kept for the rest of the test
    // process, so one engine run with letter M serves every result and bedres row. An EXPECT
    // failure inside it is charged to whichever test calls first. The ProjectDir ends with the
    // lambda, so only the two texts survive.
    static const Files files = [] {
        ProjectDir dir;
        for (const auto& [name, text] : ProjectOf("UM", "")) dir.write(name, text);
        const EngineRun r = dir.run();
        EXPECT_EQ(r.status, 1) << JoinLines(r.boogie);
        // bedres.t is stored under the name bedres, the name letter R reads, while result keeps
        // its own name.
        return Files{{"result", dir.read("result")}, {"bedres", dir.read("bedres.t")}};
    }();
    return files;
}

// How a file is damaged.
enum class Damage { CutAtLineEnd, CutInLine, Letters, Comma, Nul, Doubled, ValueTooMany, OutOfRange };

// These names become parts of test names through PrintTo and the instantiation below, so each must
// stay a valid identifier. The final empty return is reached only by a value outside the enum.
const char* DamageName(Damage d) {
    switch (d) {
        case Damage::CutAtLineEnd: return "CutAtLineEnd";
        case Damage::CutInLine: return "CutInLine";
        case Damage::Letters: return "Letters";
        case Damage::Comma: return "Comma";
        case Damage::Nul: return "Nul";
        case Damage::Doubled: return "Doubled";
        case Damage::ValueTooMany: return "ValueTooMany";
        case Damage::OutOfRange: return "OutOfRange";
    }
    return "";
}

// Where a file is damaged: line `line` (from 1), its word `field` (from 0);
// `outside` is a value out of that word's range; a cut keeps `keep` lines.
// With `fromEnd` the line and the lines kept count from the end.
struct Target {
    // Counted from 1. With fromEnd set, 1 is the last line.
    size_t line;
    // Counted from 0, with words split on whitespace. Damaged reads this word before any damage,
    // cuts included, so the target line must always have it.
    size_t field;
    std::string outside;
    // The number of lines CutAtLineEnd keeps whole. CutInLine keeps these lines plus the front
    // half of the next one.
    size_t keep;
    // Used by unstruc. Both line and keep are then counted back from the file's last line.
    bool fromEnd = false;
};

// getline splits on newline only, so a NUL byte or a comma stays inside its line. A final newline
// yields no empty last line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// Every line, the last one too, gets a newline, so a rejoined file always ends with one whatever
// the original did.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

// Stream extraction splits on any run of whitespace, so repeated or trailing spaces give no empty
// word.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

std::string WithWord(const std::string& line, size_t field, const std::string& word) {
    std::vector<std::string> words = Words(line);
    words.at(field) = word;
    std::string joined;
    for (const std::string& w : words) joined += (joined.empty() ? "" : " ") + w;
    return joined;
}

// t is a copy, so converting fromEnd counts here leaves the table's Target unchanged for the next
// row of the same file.
std::string Damaged(const std::string& text, Damage d, Target t) {
    std::vector<std::string> lines = Lines(text);
    if (t.fromEnd) {
        t.line = lines.size() + 1 - t.line;
        t.keep = lines.size() - t.keep;
    }
    // A reference into lines, taken together with word before the switch. Every damage needs line
    // t.line and its word t.field to exist, or at() throws and the row fails.
    std::string& line = lines.at(t.line - 1);
    const std::string word = Words(line).at(t.field);
    switch (d) {
        // Only the first keep lines remain, each still ending in a newline, so the file stops
        // cleanly at a line end.
        case Damage::CutAtLineEnd: lines.resize(t.keep); return Joined(lines);
        case Damage::CutInLine: {
            lines.resize(t.keep + 1);
            std::string cut = Joined(lines);
            return cut.substr(0, cut.size() - lines.back().size() / 2 - 1);
        }
        // The x is appended so the word still begins like a number. A reader that took only a
        // numeric prefix would read 6; these rows expect the whole word to be refused.
        case Damage::Letters: line = WithWord(line, t.field, word + "x"); break;
        case Damage::Comma: line = WithWord(line, t.field, word + ",5"); break;
        // A one-character std::string is needed to hold the NUL. A "\0" literal converted to a C
        // string would add nothing. The NUL ends up between the word and a following 5, inside the
        // line.
        case Damage::Nul: line = WithWord(line, t.field, word + std::string(1, '\0') + "5"); break;
        case Damage::Doubled: lines.insert(lines.begin() + static_cast<long>(t.line - 1), line); break;
        // ' 7' is appended to the end of the whole line whatever field says, giving one value past
        // the line's last.
        case Damage::ValueTooMany: line += " 7"; break;
        // Target.outside replaces the word. For example, control's 6 becomes -6 and cyclic's
        // epsilon 0.0001 becomes 0.
        case Damage::OutOfRange: line = WithWord(line, t.field, t.outside); break;
    }
    return Joined(lines);
}

// One input file: the project that reads it and where it is damaged.
struct InputUnderTest {
    // The name under which the project map holds the file. FileOf finds a row's file by it, and it
    // must match docs/files.md.
    std::string name;
    // A function rather than a stored map, so each call builds the files afresh. The harmless
    // branch calls it a second time for the sound run.
    std::function<Files()> project;  // with the file undamaged
    // The one place in this file that all eight damages hit.
    Target target;
};

// A koomin (or with `value` a koomink) of the project's nodes, 2 m below
// their bed.
std::string KoominOf(const Files& project, bool value) {
    std::string text;
    char line[200];
    // Only koordina lines of exactly six words are taken as node lines; all other lines are
    // skipped.
    for (const std::string& l : Lines(project.at("koordina"))) {
        const std::vector<std::string> w = Words(l);
        if (w.size() != 6) continue;
        // Words 0 to 3 are copied as text and word 4 less 2.0 is printed with %f. For koomink, '
        // 1.0' is added, so koomin lines have five words and koomink lines six.
        std::snprintf(line, sizeof line, "%s %s %s %s %f%s\n", w[0].c_str(), w[1].c_str(), w[2].c_str(),
                      w[3].c_str(), std::stod(w[4]) - 2.0, value ? " 1.0" : "");
        text += line;
    }
    return text;
}

// One line per column (i 2..5, j 2..4) of `values`.
std::string ColumnLines(const std::string& lead, const std::string& values) {
    std::string text;
    for (int i = 2; i <= 5; ++i) {
        for (int j = 2; j <= 4; ++j) text += lead + std::to_string(i) + " " + std::to_string(j) + " " + values + "\n";
    }
    return text;
}

// The UR project with the cached result and bedres of the M run laid over it. The result rows and
// the bedres rows share this project, and each damages only its own file.
Files Restart() {
    Files f = ProjectOf("UR", "");
    for (const auto& [n, t] : RestartFiles()) f[n] = t;
    return f;
}

// The groundwater channel (a soil block beside the water) and its start
// levels of 12 soil columns.
Files Groundwater() {
    ChannelSpec spec = LayerChannel("UYGM", 14);
    // extraControl is assigned, not appended, so whatever LayerChannel put there is replaced by
    // these lines.
    spec.extraControl = "G 1 12 14 11 1\nF 262 1 0.0001\nF 33 10 1\nK 1 2\nG 24 1 G 0 0\nF 329 1 0 0 0 0 0 1\n";
    const ChannelProject p = MakeChannelProject(spec);
    std::string wlinit;
    for (int j = 9; j <= 10; ++j) {
        for (int i = 2; i <= 7; ++i) wlinit += std::to_string(i) + " " + std::to_string(j) + " 0.5\n";
    }
    // Unlike ProjectOf, these files come straight from this spec, with wlinit added to them.
    return {{"control", p.control}, {"unstruc", p.unstruc}, {"koordina", p.koordina}, {"wlinit", wlinit}};
}

const std::vector<InputUnderTest>& InputFiles() {
    // Built once on first use. Each name must equal an input of docs/files.md, as
    // EveryInputOfTheManualHasItsRows checks in both directions.
    static const std::vector<InputUnderTest> files = {
        {"control", [] { return ProjectOf("U", ""); }, {3, 2, "-6", 3}},
        {"unstruc", [] { return ProjectOf("U", ""); }, {3, 0, "99999", 5, true}},
        {"koordina", [] { return ProjectOf("U", ""); }, {3, 2, "1e300", 12}},
        {"geodata", [] { return With(ProjectOf("UV", ""), "geodata", ChannelGeodata()); }, {3, 3, "1e300", 30}},
        {"timei",
         [] {
             return With(ProjectOf("UW", "F 17 1.0\nF 81 3\nK 1 2\n"), "timei",
                         "I 0 0.25 0.25 1 1\nI 10 0.25 0.25 1 1\nI 20 0.25 0.25 1 1\n");
         },
         {2, 1, "-1e300", 2}},
        {"cyclic",
         [] {
             return With(ProjectOf("U", "F 174 1\n"), "cyclic",
                         "1 0.5 0.001 0.0001\n2 0.5 0.001 0.0001\n3 0.5 0.001 0.0001\n4 0.5 0.001 0.0001\n"
                         "5 0.5 0.001 0.0001\n");
         },
         {2, 3, "0", 3}},
        {"inflow", [] { return With(ProjectOf("U", ""), "inflow", ChannelInflow()); }, {3, 7, "0", 10}},
        {"inspace", [] { return With(ProjectOf("U", ""), "inspace", "A 1\nB 1 1 0 0 0 0 0 0 0 0 0\n"); },
         {2, 1, "2", 1}},
        {"koomin", [] { Files f = ProjectOf("U", ""); return With(f, "koomin", KoominOf(f, false)); },
         {3, 4, "1e300", 10}},
        {"koomink", [] { Files f = ProjectOf("U", ""); return With(f, "koomink", KoominOf(f, true)); },
         {3, 4, "1e300", 10}},
        {"bedrough", [] { return With(ProjectOf("U", "F 90 1\n"), "bedrough", ChannelBedrough()); }, {5, 3, "-1", 10}},
        {"bedangle", [] { return With(ProjectOf("U", "F 274 1\n"), "bedangle", ColumnLines("", "30 30 1 30")); },
         {3, 2, "1e300", 5}},
        {"wlinit", Groundwater, {3, 2, "1e300", 5}},
        {"interpol",
         [] { return With(ProjectOf("UM", "F 48 4\n"), "interpol", "M 1.0 0.5\nM 2.0 0.75\nM 3.0 1.0\n"); },
         {2, 1, "1e300", 1}},
        {"vegdata",
         [] {
             return With(ProjectOf("UW", "F 115 1\nK 1 1\n"), "vegdata",
                         ColumnLines("A ", "0 0.5 1 1.5 0.2 0.2 0.2 0.2"));
         },
         {3, 7, "-1", 5}},
        {"alpha1",
         [] {
             std::string text = "FoamFile>\n" + std::to_string(kCells) + "\n(\n";
             for (int c = 1; c <= kCells; ++c) text += "0.5\n";
             return With(ProjectOf("U", "F 349 1\n"), "alpha1", text + ")\n");
         },
         {6, 0, "-1", 10}},
        {"result", Restart, {12, 2, "1e300", 40}},
        {"bedres", Restart, {5, 3, "1e300", 8}},
        {"con2res",
         [] { return With(ProjectOf("UO", kSediment), "con2res", std::to_string(kCells) + " 1\n" + CellLines(2)); },
         {4, 1, "-5", 20}},
        {"compres", [] { return With(ProjectOf("UO", "F 50 2\n"), "compres", CellLines(2) + "0.000000 seconds\n"); },
         {4, 1, "1e300", 20}},
        {"fracres", [] { return With(ProjectOf("UO", kSediment), "fracres", ColumnLines("", "0.02 1.0 0.3 1.0")); },
         {3, 3, "0.5", 5}},
    };
    return files;
}

// A row's outcome: refused with `status`, `message` in `boogie` naming the
// file and the line; or harmless (kHarmless), `message` saying why.
constexpr int kHarmless = 1;

struct Row {
    std::string file;
    Damage damage;
    // A status equal to kHarmless (1) selects the harmless check whatever the message says. Any
    // other value is the exact status the damaged run must end with.
    int status;
    // Searched for as a substring of boogie, so a row may give only the start of a message, as
    // some cyclic and koomin rows do.
    std::string message;
    // When set, the row is skipped before its project is built, and this text is shown as the
    // reason.
    const char* skip = nullptr;  // why the row cannot pass on this branch yet
};

// gtest then prints a row by file and damage instead of dumping its bytes.
void PrintTo(const Row& r, std::ostream* os) { *os << r.file << " " << DamageName(r.damage); }

// A linear search by name. A row naming a file not in InputFiles throws, and gtest reports that as
// a failure of that row.
const InputUnderTest& FileOf(const std::string& name) {
    for (const InputUnderTest& f : InputFiles()) {
        if (f.name == name) return f;
    }
    throw std::runtime_error("no input file " + name);
}

class InputFilesTable : public ::testing::TestWithParam<Row> {};

TEST_P(InputFilesTable, DamageIsRefusedNamingFileAndLineOrIsHarmless) {
    const Row& row = GetParam();
    // The check comes first, so a skipped row costs no project build and no engine run.
    if (row.skip) GTEST_SKIP() << row.skip;
    const InputUnderTest& f = FileOf(row.file);
    Files files = f.project();
    // Without this check, operator[] below would insert an empty text, and Damaged would fail to
    // find its line.
    ASSERT_TRUE(files.count(row.file)) << row.file;
    // Only the row's file is damaged; every other file of the project is written as built.
    files[row.file] = Damaged(files[row.file], row.damage, f.target);
    ProjectDir dir;
    for (const auto& [name, text] : files) dir.write(name, text);
    const EngineRun r = dir.run();
    const std::string log = dir.read("boogie");
    // A harmless row is compared with a fresh undamaged run instead of a fixed status, so it holds
    // whatever status the sound project ends with.
    if (row.status == kHarmless) {
        // Harmless: the run ends as it does on the file undamaged, without an
        // error.
        ProjectDir sound;
        for (const auto& [name, text] : f.project()) sound.write(name, text);
        EXPECT_EQ(r.status, sound.run().status) << row.message << "\n" << log;
        // Any 'Error' in the damaged run's log fails a harmless row, even when the two statuses
        // agree.
        EXPECT_EQ(log.find("Error"), std::string::npos) << row.message << "\n" << log;
        return;
    }
    // A refused row needs both the exact status and its message in boogie. The log is printed with
    // either failure.
    EXPECT_EQ(r.status, row.status) << log;
    EXPECT_NE(log.find(row.message), std::string::npos) << "missing [" << row.message << "] in:\n" << log;
}

// A short name for the unstruc reader's refusal status, shared by the files whose rows end with
// it.
constexpr int kBad = kUnstrucBadFile;
using D = Damage;

// Eight rows per file, one per Damage. The instantiation below names each row file_Damage, so two
// rows with the same file and damage would give two tests the same name.
const Row kRows[] = {
    // The data sets are each optional and named by their letters: a line more
    // or less changes what the run does, as any edit of `control` does.
    {"control", D::CutAtLineEnd, kHarmless, "data sets are each optional: the lines cut are data sets not given"},
    {"control", D::CutInLine, kRefused, "Error: line 4 of control, 'F 65 50000 80000', is refused\n"},
    {"control", D::Letters, kRefused, "Error: line 3 of control, 'G 1 6x 5 5 1', is refused\n"},
    {"control", D::Comma, kRefused, "Error: line 3 of control, 'G 1 6,5 5 5 1', is refused\n"},
    {"control", D::Nul, kRefused, "Error: line 3 of control, 'G 1 6?5 5 5 1', is refused\n"},
    {"control", D::Doubled, kHarmless, "a data set given twice with the same values sets them twice"},
    {"control", D::ValueTooMany, kHarmless, "words after a data set's values are a comment"},
    {"control", D::OutOfRange, kRefused, "Error: line 3 of control, 'G 1 -6 5 5 1', is refused\n"},

    {"unstruc", D::CutAtLineEnd, kBad, "Error reading the 'unstruc' file at line 309: the line of node (4,4) of block 1 "
                                       "is incomplete"},
    {"unstruc", D::CutInLine, kBad, "Error reading the 'unstruc' file at line 309: the line of node (4,4) of block 1 "
                                    "is incomplete"},
    {"unstruc", D::Letters, kBad, "Error reading the 'unstruc' file at line 311: the line of node (5,2) of block 1 is "
                                  "incomplete or holds something that is not a number"},
    {"unstruc", D::Comma, kBad, "Error reading the 'unstruc' file at line 311: the line of node (5,2) of block 1 is "
                                "incomplete or holds something that is not a number"},
    {"unstruc", D::Nul, kBad, "Error reading the 'unstruc' file at line 311: it holds the control byte \\x00, byte 3 "
                              "of the line"},
    {"unstruc", D::Doubled, kBad, "Error reading the 'unstruc' file at line 312: bottom cell 10 of node (5,3) is that "
                                  "of node (5,2) as well"},
    {"unstruc", D::ValueTooMany, kBad, "Error reading the 'unstruc' file at line 311: the line of node (5,2) of block 1 "
                                       "holds a value too many: '7' follows its last value"},
    {"unstruc", D::OutOfRange, kBad, "Error reading the 'unstruc' file at line 311: bottom cell 99999 of node (5,2) is "
                                     "outside 0 to 36"},

    {"koordina", D::CutAtLineEnd, kBad, "Error reading the 'koordina' file: it gives 12 of the 20 nodes of the grid's "
                                        "blocks and lacks the other 8, from node (4,1) on"},
    {"koordina", D::CutInLine, kBad, "Error reading the 'koordina' file at line 13: the node line holds too few "
                                     "values: its line ends before its bed (value 5)"},
    {"koordina", D::Letters, kBad, "Error reading the 'koordina' file at line 3: the node line's x (value 3) must be a number from -1000000000 to 1000000000 (m); it is '0.000000x'"},
    {"koordina", D::Comma, kBad, "Error reading the 'koordina' file at line 3: the node line's x (value 3) must be a number from -1000000000 to 1000000000 (m); it is '0.000000,5'"},
    {"koordina", D::Nul, kBad, "Error reading the 'koordina' file at line 3: it holds the control byte \\x00, byte 13"},
    {"koordina", D::Doubled, kHarmless, "a node line names its node: given twice, it sets the node twice alike"},
    {"koordina", D::ValueTooMany, kBad, "Error reading the 'koordina' file at line 3: the node line holds a value too "
                                        "many: '7' after its 6 values"},
    {"koordina", D::OutOfRange, kBad, "Error reading the 'koordina' file at line 3: the node line's x (value 3) must be a number from -1000000000 to 1000000000 (m); it is 1e300"},

    {"geodata", D::CutAtLineEnd, kHarmless, "a survey has no count: the points cut are a smaller survey"},
    {"geodata", D::CutInLine, kBad, "Error reading the 'geodata' file at line 31: the E line holds too few values"},
    {"geodata", D::Letters, kBad, "Error reading the 'geodata' file at line 3: the E line's z (value 3) must be a number "
                                  "from -1000000 to 1000000 (m); it is '0.100000x'"},
    {"geodata", D::Comma, kBad, "Error reading the 'geodata' file at line 3: the E line's z (value 3) must be a number "
                                "from -1000000 to 1000000 (m); it is '0.100000,5'"},
    {"geodata", D::Nul, kBad, "Error reading the 'geodata' file at line 3: it holds the control byte \\x00, byte 30"},
    {"geodata", D::Doubled, kHarmless, "a point given twice is the same survey point"},
    {"geodata", D::ValueTooMany, kBad, "Error reading the 'geodata' file at line 3: the E line holds a value too many: "
                                       "'7' after its 3 values"},
    {"geodata", D::OutOfRange, kBad, "Error reading the 'geodata' file at line 3: the E line's z (value 3) must be a "
                                     "number from -1000000 to 1000000 (m); it is 1e300"},

    {"timei", D::CutAtLineEnd, kHarmless, "a series has no count: one cut at a line end holds its last values"},
    {"timei", D::CutInLine, -8, "Error in timei file: code 8 at line 3: the I line holds too few values: the file "
                                "ends inside it before its"},
    {"timei", D::Letters, -8, "Error in timei file: code 8 at line 2: the I line's time (value 1) must be a number of "
                              "at least 0 (s); it is '10x'"},
    {"timei", D::Comma, -8, "Error in timei file: code 8 at line 2: the I line's time (value 1) must be a number of "
                            "at least 0 (s); it is '10,5'"},
    {"timei", D::Nul, -16, "Error in timei file: code 16 at line 2: it holds the control byte \\x00, byte 5 of the "
                           "line"},
    {"timei", D::Doubled, -11, "Error in timei file: code 11 at line 4: Too many time steps given in the timei file"},
    {"timei", D::ValueTooMany, -8, "Error in timei file: code 8 at line 2: the I line holds a value too many: '7'"},
    {"timei", D::OutOfRange, -8, "Error in timei file: code 8 at line 2: the I line's time (value 1) must be a number "
                                 "of at least 0 (s); it is -1e300"},

    {"cyclic", D::CutAtLineEnd, kHarmless, "the levels after the file's last one keep their start profile"},
    {"cyclic", D::CutInLine, kBad, "Error reading the 'cyclic' file at line 4: "},
    {"cyclic", D::Letters, kBad, "Error reading the 'cyclic' file at line 2: the level line's epsilon (value 4) must "
                                 "be a number above 0 (m2/s3); it is '0.0001x'"},
    {"cyclic", D::Comma, kBad, "Error reading the 'cyclic' file at line 2: the level line's epsilon (value 4) must be "
                               "a number above 0 (m2/s3); it is '0.0001,5'"},
    {"cyclic", D::Nul, kBad, "Error reading the 'cyclic' file at line 2: it holds the control byte \\x00"},
    {"cyclic", D::Doubled, kBad, "Error reading the 'cyclic' file at line 3: the level line's level (value 1) is 2: "
                                 "the levels run 1, 2, 3 ..."},
    {"cyclic", D::ValueTooMany, kBad, "Error reading the 'cyclic' file at line 2: the level line holds a value too "
                                      "many"},
    {"cyclic", D::OutOfRange, kBad, "Error reading the 'cyclic' file at line 2: the level line's epsilon (value 4) "
                                    "must be a number above 0 (m2/s3); it is 0"},

    {"inflow", D::CutAtLineEnd, kHarmless, "the table has no count: its size is that of the points given"},
    {"inflow", D::CutInLine, -3, "Error reading the 'inflow' file at line 11: the D line holds too few values"},
    {"inflow", D::Letters, -3, "Error reading the 'inflow' file at line 3: the D line's epsilon (value 7) must be a "
                               "number above 0 (m2/s3); it is '0.0001x'"},
    {"inflow", D::Comma, -3, "Error reading the 'inflow' file at line 3: the D line's epsilon (value 7) must be a "
                             "number above 0 (m2/s3); it is '0.0001,5'"},
    {"inflow", D::Nul, -8, "Error reading the 'inflow' file at line 3: it holds the control byte \\x00"},
    {"inflow", D::Doubled, kHarmless, "a D line names its point: given twice, it sets the point twice alike"},
    {"inflow", D::ValueTooMany, -8, "Error reading the 'inflow' file at line 3: the D line holds a value too many"},
    {"inflow", D::OutOfRange, -3, "Error reading the 'inflow' file at line 3: the D line's epsilon (value 7) must be "
                                  "a number above 0 (m2/s3); it is 0"},

    {"inspace", D::CutAtLineEnd, -8, "Error reading the 'inspace' file: it holds no B line or T line or C line, only "
                                     "what sets them up"},
    {"inspace", D::CutInLine, -8, "Error reading the 'inspace' file at line 2: the B line holds too few values"},
    {"inspace", D::Letters, -8, "Error reading the 'inspace' file at line 2: the B line's size (value 1) must be a "
                                "whole number from 1 to 1 (a sediment size of the run); it is '1x'"},
    {"inspace", D::Comma, -8, "Error reading the 'inspace' file at line 2: the B line's size (value 1) must be a whole "
                              "number from 1 to 1 (a sediment size of the run); it is '1,5'"},
    {"inspace", D::Nul, -8, "Error reading the 'inspace' file at line 2: it holds the control byte \\x00"},
    {"inspace", D::Doubled, kHarmless, "the same B data set twice sets the same coefficients"},
    {"inspace", D::ValueTooMany, -8, "Error reading the 'inspace' file at line 2: the B line holds a value too many"},
    {"inspace", D::OutOfRange, -8, "Error reading the 'inspace' file at line 2: the B line's size (value 1) must be a "
                                   "whole number from 1 to 1 (a sediment size of the run); it is 2"},

    {"koomin", D::CutAtLineEnd, kHarmless, "a koomin may list some nodes only, as files.md says"},
    {"koomin", D::CutInLine, kBad, "Error reading the 'koomin' file at line 11"},
    {"koomin", D::Letters, kBad, "Error reading the 'koomin' file at line 3"},
    {"koomin", D::Comma, kBad, "Error reading the 'koomin' file at line 3"},
    {"koomin", D::Nul, kBad, "Error reading the 'koomin' file at line 3"},
    {"koomin", D::Doubled, kHarmless, "a line names its node: given twice, it sets the node twice alike"},
    {"koomin", D::ValueTooMany, kBad, "Error reading the 'koomin' file at line 3"},
    {"koomin", D::OutOfRange, kBad, "Error reading the 'koomin' file at line 3: the node line's level (value 5) must be a number from -1000000 to 1000000 (m); it is 1e300"},

    {"koomink", D::CutAtLineEnd, kHarmless, "a koomink may list some nodes only, as koomin"},
    {"koomink", D::CutInLine, kBad, "Error reading the 'koomink' file at line 11"},
    {"koomink", D::Letters, kBad, "Error reading the 'koomink' file at line 3"},
    {"koomink", D::Comma, kBad, "Error reading the 'koomink' file at line 3"},
    {"koomink", D::Nul, kBad, "Error reading the 'koomink' file at line 3"},
    {"koomink", D::Doubled, kHarmless, "a line names its node: given twice, it sets the node twice alike"},
    {"koomink", D::ValueTooMany, kBad, "Error reading the 'koomink' file at line 3"},
    {"koomink", D::OutOfRange, kBad, "Error reading the 'koomink' file at line 3: the node line's level (value 5) must be a number from -1000000 to 1000000 (m); it is 1e300"},

    {"bedrough", D::CutAtLineEnd, kHarmless, "the columns it does not list keep the roughness of the run"},
    {"bedrough", D::CutInLine, kBad, "Error reading the 'bedrough' file at line 11: the B line holds too few values"},
    {"bedrough", D::Letters, kBad, "Error reading the 'bedrough' file at line 5: the B line's ks (value 3) must be a "
                                   "number from 0 to 10 (m); it is '0.05x'"},
    {"bedrough", D::Comma, kBad, "Error reading the 'bedrough' file at line 5: the B line's ks (value 3) must be a "
                                 "number from 0 to 10 (m); it is '0.05,5'"},
    {"bedrough", D::Nul, kBad, "Error reading the 'bedrough' file at line 5: it holds the control byte \\x00, byte 11"},
    {"bedrough", D::Doubled, kHarmless, "a B line names its column: given twice, it sets the column twice alike"},
    {"bedrough", D::ValueTooMany, kBad, "Error reading the 'bedrough' file at line 5: the B line holds a value too "
                                        "many: '7' after its 3 values"},
    {"bedrough", D::OutOfRange, kBad, "Error reading the 'bedrough' file at line 5: the B line's ks (value 3) must be a "
                                      "number from 0 to 10 (m); it is -1"},

    {"bedangle", D::CutAtLineEnd, kHarmless, "the columns it does not list keep the angles of F 274"},
    {"bedangle", D::CutInLine, kBad, "Error reading the 'bedangle' file at line 6"},
    {"bedangle", D::Letters, kBad, "Error reading the 'bedangle' file at line 3"},
    {"bedangle", D::Comma, kBad, "Error reading the 'bedangle' file at line 3"},
    {"bedangle", D::Nul, kBad, "Error reading the 'bedangle' file at line 3"},
    {"bedangle", D::Doubled, kHarmless, "a line names its column: given twice, it sets the column twice alike"},
    {"bedangle", D::ValueTooMany, kBad, "Error reading the 'bedangle' file at line 3"},
    {"bedangle", D::OutOfRange, kBad, "Error reading the 'bedangle' file at line 3: the column line's angle1 (value 3) must be a number above 0 and up to 90 (degrees); it is 1e300"},

    {"wlinit", D::CutAtLineEnd, kHarmless, "the soil columns it does not list keep the default start level"},
    {"wlinit", D::CutInLine, kBad, "Error reading the 'wlinit' file at line 6"},
    {"wlinit", D::Letters, kBad, "Error reading the 'wlinit' file at line 3"},
    {"wlinit", D::Comma, kBad, "Error reading the 'wlinit' file at line 3"},
    {"wlinit", D::Nul, kBad, "Error reading the 'wlinit' file at line 3"},
    {"wlinit", D::Doubled, kHarmless, "a line names its column: given twice, it sets the column twice alike"},
    {"wlinit", D::ValueTooMany, kBad, "Error reading the 'wlinit' file at line 3"},
    {"wlinit", D::OutOfRange, kBad, "Error reading the 'wlinit' file at line 3"},

    {"interpol", D::CutAtLineEnd, kHarmless, "a list of points has no count: a shorter one is fewer points"},
    {"interpol", D::CutInLine, kBad, "Error reading the 'interpol' file at line 2: the M line holds too few values"},
    {"interpol", D::Letters, kBad, "Error reading the 'interpol' file at line 2: the M line's x (value 1) must be a "
                                   "number from -1000000000 to 1000000000 (m); it is '2.0x'"},
    {"interpol", D::Comma, kBad, "Error reading the 'interpol' file at line 2: the M line's x (value 1) must be a "
                                 "number from -1000000000 to 1000000000 (m); it is '2.0,5'"},
    {"interpol", D::Nul, kBad, "Error reading the 'interpol' file at line 2: it holds the control byte \\x00, byte 6"},
    {"interpol", D::Doubled, kHarmless, "a point given twice is interpolated twice"},
    {"interpol", D::ValueTooMany, kBad, "Error reading the 'interpol' file at line 2: the M line holds a value too "
                                        "many: '7' after its 2 values"},
    {"interpol", D::OutOfRange, kBad, "Error reading the 'interpol' file at line 2: the M line's x (value 1) must be a "
                                      "number from -1000000000 to 1000000000 (m); it is 1e300"},

    {"vegdata", D::CutAtLineEnd, kHarmless, "the columns it does not list have no vegetation"},
    {"vegdata", D::CutInLine, -8, "Error reading the 'vegdata' file at line 6: "},
    {"vegdata", D::Letters, -8, "Error reading the 'vegdata' file at line 3: the A record's P (value 7) must be a "
                                "number of at least 0 (1/m); it is '0.2x'"},
    {"vegdata", D::Comma, -8, "Error reading the 'vegdata' file at line 3: the A record's P (value 7) must be a number "
                              "of at least 0 (1/m); it is '0.2,5'"},
    {"vegdata", D::Nul, -5, "Error reading the 'vegdata' file at line 3: it holds the control byte \\x00"},
    {"vegdata", D::Doubled, kHarmless, "an A record names its column: given twice, it sets the column twice alike"},
    {"vegdata", D::ValueTooMany, -5, "Error reading the 'vegdata' file at line 3: the A record holds a value too many"},
    {"vegdata", D::OutOfRange, -8, "Error reading the 'vegdata' file at line 3: the A record's P (value 7) must be a "
                                   "number of at least 0 (1/m); it is -1"},

    {"alpha1", D::CutAtLineEnd, -90, "Error reading the 'alpha1' file at line 10: the value list holds too few values: "
                                     "the file ends inside it before its fraction (value 8)"},
    {"alpha1", D::CutInLine, -90, "Error reading the 'alpha1' file at line 11: the value list holds too few values: "
                                  "the file ends inside it before its fraction (value 9)"},
    {"alpha1", D::Letters, -90, "Error reading the 'alpha1' file at line 6: the value list's fraction (value 3) must "
                                "be a number from 0 to 1 (a volume fraction, within 0.001); it is '0.5x'"},
    {"alpha1", D::Comma, -90, "Error reading the 'alpha1' file at line 6: the value list's fraction (value 3) must be "
                              "a number from 0 to 1 (a volume fraction, within 0.001); it is '0.5,5'"},
    {"alpha1", D::Nul, -90, "Error reading the 'alpha1' file at line 6: it holds the control byte \\x00, byte 4"},
    {"alpha1", D::Doubled, -90, "Error reading the 'alpha1' file at line 40: the value list ends after its 36 values, "
                                "where ')' is due, not '0.5'"},
    {"alpha1", D::ValueTooMany, -90, "Error reading the 'alpha1' file at line 6: the value list's fraction (value 4) "
                                     "must be a number from 0 to 1 (a volume fraction, within 0.001); it is 7"},
    {"alpha1", D::OutOfRange, -90, "Error reading the 'alpha1' file at line 6: the value list's fraction (value 3) "
                                   "must be a number from 0 to 1 (a volume fraction, within 0.001); it is -1"},

    {"con2res", D::CutAtLineEnd, kReadBackRefusedStatus, "Error reading the 'con2res' file at line 20: the file ends "
                                                         "where its cell line is due: it is cut short"},
    {"con2res", D::CutInLine, kReadBackRefusedStatus, "Error reading the 'con2res' file at line 21: the cell line "
                                                      "holds too few values: its line ends before its concentration "
                                                      "(value 2)"},
    {"con2res", D::Letters, kReadBackRefusedStatus, "Error reading the 'con2res' file at line 4: the cell line's "
                                                    "concentration (value 2) must be a number from 0 to 1 (a volume "
                                                    "fraction, within 1e-6); it is '3.000000e-05x'"},
    {"con2res", D::Comma, kReadBackRefusedStatus, "Error reading the 'con2res' file at line 4: the cell line's "
                                                  "concentration (value 2) must be a number from 0 to 1 (a volume "
                                                  "fraction, within 1e-6); it is '3.000000e-05,5'"},
    {"con2res", D::Nul, kReadBackRefusedStatus, "Error reading the 'con2res' file at line 4: it holds the control "
                                                "byte \\x00"},
    {"con2res", D::Doubled, kReadBackRefusedStatus, "Error reading the 'con2res' file at line 38: '3.600000e-04' "
                                                    "follows the file's last record, which its counts place before "
                                                    "it; line 5 gives again what line 4 gives: a line given twice "
                                                    "pushes every line after it one down, past the counts\n"},
    {"con2res", D::ValueTooMany, kReadBackRefusedStatus, "Error reading the 'con2res' file at line 4: the cell line "
                                                         "holds a value too many: '7' after its 2 values"},
    {"con2res", D::OutOfRange, kReadBackRefusedStatus, "Error reading the 'con2res' file at line 4: the cell line's "
                                                       "concentration (value 2) must be a number from 0 to 1"},

    {"compres", D::CutAtLineEnd, kReadBackRefusedStatus, "Error reading the 'compres' file at line 20: the file ends "
                                                         "where its cell line is due: it is cut short"},
    {"compres", D::CutInLine, kReadBackRefusedStatus, "Error reading the 'compres' file at line 21: the cell line "
                                                      "holds too few values: its line ends before its value (value 2)"},
    {"compres", D::Letters, kReadBackRefusedStatus, "Error reading the 'compres' file at line 4: the cell line's value "
                                                    "(value 2) must be a number; it is '4.000000e-05x'"},
    {"compres", D::Comma, kReadBackRefusedStatus, "Error reading the 'compres' file at line 4: the cell line's value "
                                                  "(value 2) must be a number; it is '4.000000e-05,5'"},
    {"compres", D::Nul, kReadBackRefusedStatus, "Error reading the 'compres' file at line 4: it holds the control "
                                                "byte \\x00"},
    {"compres", D::Doubled, kReadBackRefusedStatus, "Error reading the 'compres' file at line 37: the time line's unit "
                                                    "(value 2) must be the word 'seconds'; it is '3.600000e-04'"},
    {"compres", D::ValueTooMany, kReadBackRefusedStatus, "Error reading the 'compres' file at line 4: the cell line "
                                                         "holds a value too many: '7' after its 2 values"},
    {"compres", D::OutOfRange, kHarmless, "a component has no range in files.md: its value is the user's own"},

    {"fracres", D::CutAtLineEnd, kHarmless, "the columns it does not list keep their start bed, as dry columns do"},
    {"fracres", D::CutInLine, -3, "Error reading the 'fracres' file at line 6: the column line holds too few values: "
                                  "its line ends before its total (value 5)"},
    {"fracres", D::Letters, -3, "Error reading the 'fracres' file at line 3: the column line's fraction (value 4) must "
                                "be a number from 0 to 1 (within 1e-6); it is '1.0x'"},
    {"fracres", D::Comma, -3, "Error reading the 'fracres' file at line 3: the column line's fraction (value 4) must "
                              "be a number from 0 to 1 (within 1e-6); it is '1.0,5'"},
    {"fracres", D::Nul, -3, "Error reading the 'fracres' file at line 3: it holds the control byte \\x00, byte 13"},
    {"fracres", D::Doubled, kHarmless, "a line names its column: given twice, it sets the column twice alike"},
    {"fracres", D::ValueTooMany, -3, "Error reading the 'fracres' file at line 3: the column line holds a value too "
                                     "many: '7' after its 6 values"},
    {"fracres", D::OutOfRange, -3, "Error in fracres, i=2,j=4, sum of fractions = 0.500000"},
    {"result", D::CutAtLineEnd, kRestartRefusedStatus, "Warning: 'result' gave 34 of the 36 cell values and 0 of the "
                                                       "141 surface fluxes of the grid"},
    {"result", D::CutInLine, kRestartRefusedStatus, "Error reading the 'result' file at line 41: the C line's w (value "
                                                    "4) must be a number (m/s); it is '0.00000000e+'"},
    {"result", D::Letters, kRestartRefusedStatus, "Error reading the 'result' file at line 12: the C line's u (value "
                                                  "2) must be a number (m/s); it is '0.00000000e+00x'"},
    {"result", D::Comma, kRestartRefusedStatus, "Error reading the 'result' file at line 12: the C line's u (value 2) "
                                                "must be a number (m/s); it is '0.00000000e+00,5'"},
    {"result", D::Nul, kRestartRefusedStatus, "Error: no restart from 'result': line 12: it holds the control byte "
                                              "\\x00, byte 19 of the line"},
    {"result", D::Doubled, kRestartRefusedStatus, "Error: no restart from 'result': line 13, 'C 6 "},
    {"result", D::ValueTooMany, kRestartRefusedStatus, "Error reading the 'result' file at line 12: the C line holds a "
                                                       "value too many: '7' after its 7 values"},
    {"result", D::OutOfRange, kRestartRefusedStatus, "Error: no restart from 'result': line 12",
     "not yet refused: files.md gives no range of the velocities"},

    {"bedres", D::CutAtLineEnd, -3, "Error in reading bedres file 'bedres': it ends after line 8, before the node "
                                    "line of i = 2, j = 3"},
    {"bedres", D::CutInLine, -3, "Error in reading bedres file 'bedres' at line 9: the node line holds too few values: "
                                 "its line ends before its water (value 5)"},
    {"bedres", D::Letters, -3, "Error in reading bedres file 'bedres' at line 5: the node line's bed (value 4) must be "
                               "a number from -1000000 to 1000000 (m); it is '0.00000000000000x'"},
    {"bedres", D::Comma, -3, "Error in reading bedres file 'bedres' at line 5: the node line's bed (value 4) must be a "
                             "number from -1000000 to 1000000 (m); it is '0.00000000000000,5'"},
    {"bedres", D::Nul, -3, "Error in reading bedres file 'bedres' at line 5: it holds the control byte \\x00"},
    {"bedres", D::Doubled, -3, "Error in reading bedres file 'bedres' at line 6: expected the node line of i = 1, "
                               "j = 4"},
    {"bedres", D::ValueTooMany, -3, "Error in reading bedres file 'bedres' at line 5: the node line holds a value too "
                                    "many: '7' after its 7 values"},
    {"bedres", D::OutOfRange, -3, "Error in reading bedres file 'bedres' at line 5: the node line's bed (value 4) must "
                                  "be a number from -1000000 to 1000000 (m); it is 1e300"},
};

INSTANTIATE_TEST_SUITE_P(Rows, InputFilesTable, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& i) {
                             // Builds names such as timei_CutInLine. File names and damage names
                             // must keep to letters, digits and underscores for gtest to accept
                             // them.
                             return i.param.file + "_" + DamageName(i.param.damage);
                         });

// The inputs of docs/files.md: the names in the headings of its Inputs
// section and in the first column of its tables of files there.
std::set<std::string> ManualInputs() {
    // If docs/files.md cannot be opened, no line is read and the set comes back empty, which the
    // size assertion in the test below catches.
    std::ifstream in(std::string(RIVAX_TESTS_DIR) + "/../docs/files.md");
    std::set<std::string> names;
    // inputs is true inside the '## Inputs' section; fileTable is true inside a table whose header
    // row starts with '| File |'.
    bool inputs = false, fileTable = false;
    // Returns the texts between pairs of backticks from left to right, or only the first when
    // first is set. An unclosed backtick ends the search. For example, '### `koomin` and
    // `koomink`' yields both names.
    auto ticked = [](const std::string& text, bool first) {
        std::vector<std::string> found;
        for (size_t at = text.find('`'); at != std::string::npos; at = text.find('`', at)) {
            const size_t end = text.find('`', at + 1);
            if (end == std::string::npos) break;
            found.push_back(text.substr(at + 1, end - at - 1));
            if (first) break;
            // The search restarts past the closing backtick, so a closing backtick is never taken
            // as the next opening one.
            at = end + 1;
        }
        return found;
    };
    for (std::string line; std::getline(in, line);) {
        // Each level-two heading sets inputs afresh, true only for exactly '## Inputs', so the
        // next section ends the collection of names.
        if (line.rfind("## ", 0) == 0) inputs = line == "## Inputs";
        if (!inputs) continue;
        // Every backticked name in a level-three heading of the section counts as an input.
        if (line.rfind("### ", 0) == 0) {
            for (const std::string& n : ticked(line, false)) names.insert(n);
        }
        // The header row opens a table and a blank line closes it. The header and separator rows
        // don't start with '| `', so neither adds a name.
        if (line.rfind("| File |", 0) == 0) fileTable = true;
        if (line.empty()) fileTable = false;
        if (fileTable && line.rfind("| `", 0) == 0) {
            // Only the first column is read, up to the second '|', and only its first backticked
            // name. Names in the other columns are not taken.
            const std::string cell = line.substr(0, line.find('|', 1));
            for (const std::string& n : ticked(cell, true)) names.insert(n);
        }
    }
    return names;
}

TEST(InputFilesTable, EveryInputOfTheManualHasItsRows) {
    const std::set<std::string> manual = ManualInputs();
    // Requiring at least 15 names makes a parse that found few or none fail here, rather than
    // comparing two small sets.
    ASSERT_GE(manual.size(), 15u);
    std::set<std::string> listed;
    for (const InputUnderTest& f : InputFiles()) listed.insert(f.name);
    // Set equality checks both ways: a file tested here but absent from the manual fails, as does
    // a manual input with no InputFiles entry.
    EXPECT_EQ(listed, manual);
    for (const std::string& name : manual) {
        // A set, so a damage given twice counts once. A size of eight means every Damage value has
        // a row for this file.
        std::set<Damage> kinds;
        for (const Row& r : kRows) {
            if (r.file == name) kinds.insert(r.damage);
        }
        EXPECT_EQ(kinds.size(), 8u) << name << " lacks rows";
    }
}

// Every input of the manual is read from its description, so that the
// damage table (which runs every description) runs it too.
TEST(InputFilesTable, EveryInputOfTheManualHasItsDescription) {
    std::set<std::string> described;
    // Descriptions are matched by file name only. A description for a file the manual does not
    // list passes unnoticed.
    for (const FileDescription& d : AllInputDescriptions()) described.insert(d.file);
    for (const std::string& name : ManualInputs()) {
        // The binary restart file is no text of records; its own damage
        // table stands with the restart reader's tests.
        if (name == "resultb") continue;
        EXPECT_TRUE(described.count(name)) << "'" << name << "' is an input of docs/files.md without a description";
    }
}

}  // namespace
