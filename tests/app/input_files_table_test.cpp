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
#include "tests/grid/layer_channel.h"
#include "tests/grid/unstruc_case.h"
#include "tests/support/project_dir.h"
#include "tools/channel_project.h"

namespace {

using Files = std::map<std::string, std::string>;

// The grid-test channel (4 by 3 columns of 3 cells on G 1 6 5 5) in grid
// version 3, with the letters and data sets given.
Files ProjectOf(const std::string& letters, const std::string& control) {
    ChannelSpec spec = GridTestChannel(3);
    spec.letters = letters;
    spec.extraControl += control;
    const ChannelProject p = MakeChannelProject(spec);
    return {{"control", p.control}, {"unstruc", p.unstruc}, {"koordina", p.koordina}};
}

constexpr int kCells = 36;

Files With(Files files, const std::string& name, const std::string& text) {
    files[name] = text;
    return files;
}

std::string Geodata() {
    std::string text;
    for (int i = 0; i <= 10; ++i) {
        for (int j = 0; j <= 5; ++j) {
            text += "E " + std::to_string(-0.5 + 0.5 * i) + " " + std::to_string(-0.5 + 0.5 * j) + " " +
                    std::to_string(0.1 + 0.01 * i) + "\n";
        }
    }
    return text;
}

std::string Inflow() {
    std::string text;
    for (int i = 1; i <= 4; ++i) {
        for (int j = 1; j <= 5; ++j) {
            text += "D " + std::to_string(i) + " " + std::to_string(j) + " 0.5 0 0 0.001 0.0001\n";
        }
    }
    return text;
}

std::string Bedrough() {
    std::string text;
    for (int i = 1; i <= 5; ++i) {
        for (int j = 1; j <= 4; ++j) text += "B " + std::to_string(i) + " " + std::to_string(j) + " 0.05\n";
    }
    return text;
}

// One line per cell, `values` values each (cell c at c x 1e-5).
std::string CellLines(int values) {
    std::string text;
    char value[40];
    for (int c = 1; c <= kCells; ++c) {
        for (int k = 0; k < values; ++k) {
            std::snprintf(value, sizeof value, "%e ", c * 1e-5);
            text += value;
        }
        text += "\n";
    }
    return text;
}

const char* const kSediment = "S 1 0.0002 0.01\nN 0 1 1\nF 37 2\n";

// The result and bedres of the channel, as letter M writes them, for a
// restart (letter R reads `bedres` as `bedres.t` is written).
const Files& RestartFiles() {
    static const Files files = [] {
        ProjectDir dir;
        for (const auto& [name, text] : ProjectOf("UM", "")) dir.write(name, text);
        const EngineRun r = dir.run();
        EXPECT_EQ(r.status, 1) << JoinLines(r.boogie);
        return Files{{"result", dir.read("result")}, {"bedres", dir.read("bedres.t")}};
    }();
    return files;
}

// How a file is damaged.
enum class Damage { CutAtLineEnd, CutInLine, Letters, Comma, Nul, Doubled, ValueTooMany, OutOfRange };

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
    size_t line;
    size_t field;
    std::string outside;
    size_t keep;
    bool fromEnd = false;
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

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

std::string Damaged(const std::string& text, Damage d, Target t) {
    std::vector<std::string> lines = Lines(text);
    if (t.fromEnd) {
        t.line = lines.size() + 1 - t.line;
        t.keep = lines.size() - t.keep;
    }
    std::string& line = lines.at(t.line - 1);
    const std::string word = Words(line).at(t.field);
    switch (d) {
        case Damage::CutAtLineEnd: lines.resize(t.keep); return Joined(lines);
        case Damage::CutInLine: {
            lines.resize(t.keep + 1);
            std::string cut = Joined(lines);
            return cut.substr(0, cut.size() - lines.back().size() / 2 - 1);
        }
        case Damage::Letters: line = WithWord(line, t.field, word + "x"); break;
        case Damage::Comma: line = WithWord(line, t.field, word + ",5"); break;
        case Damage::Nul: line = WithWord(line, t.field, word + std::string(1, '\0') + "5"); break;
        case Damage::Doubled: lines.insert(lines.begin() + static_cast<long>(t.line - 1), line); break;
        case Damage::ValueTooMany: line += " 7"; break;
        case Damage::OutOfRange: line = WithWord(line, t.field, t.outside); break;
    }
    return Joined(lines);
}

// One input file: the project that reads it and where it is damaged.
struct InputUnderTest {
    std::string name;
    std::function<Files()> project;  // with the file undamaged
    Target target;
};

// A koomin (or with `value` a koomink) of the project's nodes, 2 m below
// their bed.
std::string KoominOf(const Files& project, bool value) {
    std::string text;
    char line[200];
    for (const std::string& l : Lines(project.at("koordina"))) {
        const std::vector<std::string> w = Words(l);
        if (w.size() != 6) continue;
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

Files Restart() {
    Files f = ProjectOf("UR", "");
    for (const auto& [n, t] : RestartFiles()) f[n] = t;
    return f;
}

// The groundwater channel (a soil block beside the water) and its start
// levels of 12 soil columns.
Files Groundwater() {
    ChannelSpec spec = LayerChannel("UYGM", 14);
    spec.extraControl = "G 1 12 14 11 1\nF 262 1 0.0001\nF 33 10 1\nK 1 2\nG 24 1 G 0 0\nF 329 1 0 0 0 0 0 1\n";
    const ChannelProject p = MakeChannelProject(spec);
    std::string wlinit;
    for (int j = 9; j <= 10; ++j) {
        for (int i = 2; i <= 7; ++i) wlinit += std::to_string(i) + " " + std::to_string(j) + " 0.5\n";
    }
    return {{"control", p.control}, {"unstruc", p.unstruc}, {"koordina", p.koordina}, {"wlinit", wlinit}};
}

const std::vector<InputUnderTest>& InputFiles() {
    static const std::vector<InputUnderTest> files = {
        {"control", [] { return ProjectOf("U", ""); }, {3, 2, "-6", 3}},
        {"unstruc", [] { return ProjectOf("U", ""); }, {3, 0, "99999", 5, true}},
        {"koordina", [] { return ProjectOf("U", ""); }, {3, 2, "1e300", 12}},
        {"geodata", [] { return With(ProjectOf("UV", ""), "geodata", Geodata()); }, {3, 3, "1e300", 30}},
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
         {2, 1, "1e300", 3}},
        {"inflow", [] { return With(ProjectOf("U", ""), "inflow", Inflow()); }, {3, 3, "1e300", 10}},
        {"inspace", [] { return With(ProjectOf("U", ""), "inspace", "A 1\nB 1 1 0 0 0 0 0 0 0 0 0\n"); },
         {2, 2, "1e300", 1}},
        {"koomin", [] { Files f = ProjectOf("U", ""); return With(f, "koomin", KoominOf(f, false)); },
         {3, 4, "1e300", 10}},
        {"koomink", [] { Files f = ProjectOf("U", ""); return With(f, "koomink", KoominOf(f, true)); },
         {3, 4, "1e300", 10}},
        {"bedrough", [] { return With(ProjectOf("U", "F 90 1\n"), "bedrough", Bedrough()); }, {5, 3, "-1", 10}},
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
         {3, 3, "-1", 5}},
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
    int status;
    std::string message;
    const char* skip = nullptr;  // why the row cannot pass on this branch yet
};

void PrintTo(const Row& r, std::ostream* os) { *os << r.file << " " << DamageName(r.damage); }

const InputUnderTest& FileOf(const std::string& name) {
    for (const InputUnderTest& f : InputFiles()) {
        if (f.name == name) return f;
    }
    throw std::runtime_error("no input file " + name);
}

class InputFilesTable : public ::testing::TestWithParam<Row> {};

TEST_P(InputFilesTable, DamageIsRefusedNamingFileAndLineOrIsHarmless) {
    const Row& row = GetParam();
    if (row.skip) GTEST_SKIP() << row.skip;
    const InputUnderTest& f = FileOf(row.file);
    Files files = f.project();
    ASSERT_TRUE(files.count(row.file)) << row.file;
    files[row.file] = Damaged(files[row.file], row.damage, f.target);
    ProjectDir dir;
    for (const auto& [name, text] : files) dir.write(name, text);
    const EngineRun r = dir.run();
    const std::string log = dir.read("boogie");
    if (row.status == kHarmless) {
        // Harmless: the run ends as it does on the file undamaged, without an
        // error.
        ProjectDir sound;
        for (const auto& [name, text] : f.project()) sound.write(name, text);
        EXPECT_EQ(r.status, sound.run().status) << row.message << "\n" << log;
        EXPECT_EQ(log.find("Error"), std::string::npos) << row.message << "\n" << log;
        return;
    }
    EXPECT_EQ(r.status, row.status) << log;
    EXPECT_NE(log.find(row.message), std::string::npos) << "missing [" << row.message << "] in:\n" << log;
}

std::string ErrorAt(const std::string& file, int line) {
    return "Error reading the '" + file + "' file at line " + std::to_string(line) + ": ";
}

const Row kRows[] = {
#include "tests/app/input_files_rows.inc"
};

INSTANTIATE_TEST_SUITE_P(Rows, InputFilesTable, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& i) {
                             return i.param.file + "_" + DamageName(i.param.damage);
                         });

// The inputs of docs/files.md: the names in the headings of its Inputs
// section and in the first column of its tables of files there.
std::set<std::string> ManualInputs() {
    std::ifstream in(std::string(RIVAX_TESTS_DIR) + "/../docs/files.md");
    std::set<std::string> names;
    bool inputs = false, fileTable = false;
    auto ticked = [](const std::string& text, bool first) {
        std::vector<std::string> found;
        for (size_t at = text.find('`'); at != std::string::npos; at = text.find('`', at)) {
            const size_t end = text.find('`', at + 1);
            if (end == std::string::npos) break;
            found.push_back(text.substr(at + 1, end - at - 1));
            if (first) break;
            at = end + 1;
        }
        return found;
    };
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("## ", 0) == 0) inputs = line == "## Inputs";
        if (!inputs) continue;
        if (line.rfind("### ", 0) == 0) {
            for (const std::string& n : ticked(line, false)) names.insert(n);
        }
        if (line.rfind("| File |", 0) == 0) fileTable = true;
        if (line.empty()) fileTable = false;
        if (fileTable && line.rfind("| `", 0) == 0) {
            const std::string cell = line.substr(0, line.find('|', 1));
            for (const std::string& n : ticked(cell, true)) names.insert(n);
        }
    }
    return names;
}

TEST(InputFilesTable, EveryInputOfTheManualHasItsRows) {
    const std::set<std::string> manual = ManualInputs();
    ASSERT_GE(manual.size(), 15u);
    std::set<std::string> listed;
    for (const InputUnderTest& f : InputFiles()) listed.insert(f.name);
    EXPECT_EQ(listed, manual);
    for (const std::string& name : manual) {
        std::set<Damage> kinds;
        for (const Row& r : kRows) {
            if (r.file == name) kinds.insert(r.damage);
        }
        EXPECT_EQ(kinds.size(), 8u) << name << " lacks rows";
    }
}

}  // namespace
