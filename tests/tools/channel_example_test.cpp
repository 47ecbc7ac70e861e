// The example project is the channel tool's output for the command the
// manual gives: the test takes the command from the manual's page of the
// examples itself, so that neither can change without the other.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/project_dir.h"

namespace {

namespace fs = std::filesystem;

// The words of the manual page's `rivax-channel` command that starts with
// `start`, joined over its continuation lines, with the shell's double
// quotes taken off. Empty when the page has no such command.
std::vector<std::string> ManualChannelCommand(const char* page_name = "examples.md",
                                              const char* start = "rivax-channel \"$channel\" ") {
    const std::string page = ReadWholeFile((fs::path(RIVAX_TESTS_DIR) / ".." / "docs" / page_name).string());
    const size_t at = page.find(start);
    if (at == std::string::npos) return {};
    std::string command;
    size_t pos = at;
    while (pos < page.size()) {
        size_t end = page.find('\n', pos);
        if (end == std::string::npos) end = page.size();
        std::string line = page.substr(pos, end - pos);
        const bool more = !line.empty() && line.back() == '\\';
        if (more) line.pop_back();
        command += line + " ";
        if (!more) break;
        pos = end + 1;
    }
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, inWord = false;
    for (char ch : command) {
        if (ch == '"') {
            quoted = !quoted;
            inWord = true;
        } else if ((ch == ' ' || ch == '\t') && !quoted) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += ch;
            inWord = true;
        }
    }
    return words;
}

int RunTool(const std::vector<std::string>& args) {
    std::string cmd = "'" RIVAX_CHANNEL_BINARY "'";
    for (const std::string& a : args) {
        cmd += ' ';
        cmd += ShellQuoted(a);
    }
    cmd += " 2>&1";
    const int wstatus = std::system(cmd.c_str());
    return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
}

TEST(ChannelExample, ShippedFilesAreWhatTheReadmeCommandWrites) {
    std::vector<std::string> words = ManualChannelCommand();
    ASSERT_GE(words.size(), 2u) << "no rivax-channel command for examples/channel in docs/examples.md";
    ASSERT_EQ(words[0], "rivax-channel");
    // A scratch directory: the command, run as it stands, never writes over
    // the shipped example.
    ASSERT_EQ(words[1], "$channel");
    ProjectDir scratch;
    words[1] = scratch.path();
    ASSERT_EQ(RunTool({words.begin() + 1, words.end()}), 0);
    for (const char* name : {"control", "unstruc"}) {
        const std::string shipped = ReadWholeFile(std::string(RIVAX_EXAMPLES) + "/channel/" + name);
        EXPECT_FALSE(shipped.empty()) << name;
        EXPECT_TRUE(shipped == scratch.read(name)) << name << " differs from the tool's; regenerate the example";
    }
    // The grid is whole in `unstruc`; a `koordina` beside it only makes the
    // engine warn that F 112 1 is missing.
    EXPECT_FALSE(fs::exists(std::string(RIVAX_EXAMPLES) + "/channel/koordina"));
}

// The manual's own river: the tool writes its plan grid before the user has
// a survey in the directory, with the letters that will interpolate one.
TEST(ChannelExample, RiverGridIsWhatTheOwnRiverPageCommandWrites) {
    std::vector<std::string> words = ManualChannelCommand("own-river.md", "rivax-channel \"$grid\" ");
    ASSERT_GE(words.size(), 2u) << "no rivax-channel command for the river's grid in docs/own-river.md";
    ASSERT_EQ(words[1], "$grid");
    ProjectDir scratch;
    words[1] = scratch.path();
    ASSERT_EQ(RunTool({words.begin() + 1, words.end()}), 0) << "letters: " << words.back();
    const std::string shipped = ReadWholeFile(std::string(RIVAX_EXAMPLES) + "/river/unstruc");
    EXPECT_FALSE(shipped.empty());
    EXPECT_TRUE(shipped == scratch.read("unstruc")) << "the river's unstruc differs from the tool's";
}

TEST(ChannelTool, MakesADirectoryThatDoesNotExist) {
    ProjectDir scratch;
    const std::string dir = scratch.file("new/project");
    ASSERT_EQ(RunTool({dir, "along=2", "across=1", "z=4", "version=3"}), 0);
    for (const char* name : {"control", "unstruc", "koordina"}) EXPECT_TRUE(fs::exists(dir + "/" + name)) << name;
}

// A project the engine refuses is not written, and the directories the tool
// made for it go with it.
TEST(ChannelTool, ARefusedProjectLeavesNoDirectory) {
    ProjectDir scratch;
    EXPECT_NE(RunTool({scratch.file("new/project"), "length=1e-9"}), 0);
    EXPECT_FALSE(fs::exists(scratch.file("new")));
}

std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A write that fails on one file (here `unstruc` past a file-size limit)
// leaves the whole old project, never its new `control` beside the old grid;
// one that succeeds replaces all three files and leaves nothing else.
TEST(ChannelTool, AFailedWriteKeepsTheWholeOldProject) {
    ProjectDir dir;
    ASSERT_EQ(RunTool({dir.path(), "along=2", "across=1", "z=4", "version=3"}), 0);
    const std::vector<std::string> files = {"control", "koordina", "unstruc"};
    ASSERT_EQ(Entries(dir.path()), files);
    std::vector<std::string> old;
    for (const std::string& f : files) old.push_back(dir.read(f));
    const std::string bigger = "'" RIVAX_CHANNEL_BINARY "' " + ShellQuoted(dir.path()) + " along=40 across=8 z=12 version=3";
    const ShellRun run = RunShell("ulimit -f 16 && " + SanitizerEnvironment() + bigger);
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("cannot write '" + dir.path() + "/unstruc'"), std::string::npos) << run.out;
    EXPECT_EQ(Entries(dir.path()), files);
    for (size_t k = 0; k < files.size(); ++k) EXPECT_TRUE(dir.read(files[k]) == old[k]) << files[k] << " changed";
    ASSERT_EQ(RunTool({dir.path(), "along=3", "across=2", "z=4", "version=3"}), 0);
    EXPECT_EQ(Entries(dir.path()), files);
    for (size_t k = 0; k < files.size(); ++k) EXPECT_FALSE(dir.read(files[k]) == old[k]) << files[k] << " kept";
}

TEST(ChannelTool, SaysWhenTheDirectoryCannotBeMade) {
    ProjectDir scratch;
    scratch.write("file", "not a directory\n");
    EXPECT_EQ(RunTool({scratch.file("file/project"), "along=2"}), 1);
    EXPECT_FALSE(fs::exists(scratch.file("file/project")));
}

// An option is answered, never taken for the directory to write into.
TEST(ChannelTool, OptionsWriteNothing) {
    const struct {
        const char* argument;
        int status;
    } rows[] = {{"--help", 0}, {"-h", 0}, {"--version", 0}, {"-x", 2}, {"--version extra", 2}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.argument);
        ProjectDir scratch;
        const std::string cmd = "cd " + ShellQuoted(scratch.path()) + " && '" RIVAX_CHANNEL_BINARY "' " +
                                row.argument + " >/dev/null 2>&1";
        const int wstatus = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(wstatus));
        EXPECT_EQ(WEXITSTATUS(wstatus), row.status);
        EXPECT_TRUE(fs::is_empty(scratch.path()));
    }
}

ShellRun Tool(const std::string& args) {
    return RunShell(SanitizerEnvironment() + "'" RIVAX_CHANNEL_BINARY "' " + args);
}

// The tools answer --version as the engine does: their name and version, 0.
TEST(ChannelTool, VersionIsAnAnswer) {
    for (const char* tool : {RIVAX_CHANNEL_BINARY, RIVAX_EXPORT_BINARY}) {
        SCOPED_TRACE(tool);
        const ShellRun run = RunShell(SanitizerEnvironment() + "'" + std::string(tool) + "' --version");
        EXPECT_EQ(run.status, 0) << run.out;
        const std::string name = fs::path(tool).filename().string();
        EXPECT_EQ(run.out.rfind(name + " ", 0), 0u) << run.out;
        EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
    }
}

// Each option of the help has its unit (a length in m, the discharge in
// m3/s) and its default: a number given in l/s would be taken as m3/s.
TEST(ChannelTool, HelpGivesEachOptionsUnitAndDefault) {
    const ShellRun run = Tool("--help");
    ASSERT_EQ(run.status, 0) << run.out;
    const std::vector<std::string> lines = [&] {
        std::vector<std::string> v;
        std::istringstream in(run.out);
        for (std::string l; std::getline(in, l);) v.push_back(l);
        return v;
    }();
    const struct {
        const char* key;
        const char* unit;  // "" for a count or a choice
        const char* byDefault;
    } rows[] = {{"along=", "", "default 8"},       {"across=", "", "default 3"},      {"z=", "", "default 5"},
                {"length=", "in m ", "default 8"}, {"width=", "in m ", "default 3"},  {"depth=", "in m ", "default 1"},
                {"bed=", "in m ", "default 0"},    {"slope=", "in m/m", "default 0"}, {"x0=", "in m ", "default 0, 0"},
                {"version=", "", "default 4"},     {"discharge=", "", "default 0"},   {"letters=", "", "default UHX"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        const auto line = std::find_if(lines.begin(), lines.end(),
                                       [&](const std::string& l) { return l.rfind(std::string("  ") + row.key, 0) == 0; });
        ASSERT_NE(line, lines.end()) << run.out;
        EXPECT_NE(line->find(row.unit), std::string::npos) << *line;
        EXPECT_EQ(line->substr(line->size() - std::strlen(row.byDefault)), row.byDefault) << *line;
    }
    EXPECT_NE(run.out.find("in m3/s (discharge=78 is 78 m3/s)"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("The defaults compute no flow"), std::string::npos) << run.out;
}

// A project whose run computes no flow says so when it is written; the flow
// the help suggests instead runs and converges.
TEST(ChannelTool, SaysWhenItsProjectComputesNoFlow) {
    ProjectDir plain, still, flowing;
    const ShellRun defaults = Tool(ShellQuoted(plain.path()));
    ASSERT_EQ(defaults.status, 0) << defaults.out;
    EXPECT_NE(defaults.out.find("computes no flow: its F 2 UHX has no letter W"), std::string::npos) << defaults.out;
    const ShellRun noDischarge = Tool(ShellQuoted(still.path()) + " letters=UW");
    ASSERT_EQ(noDischarge.status, 0) << noDischarge.out;
    EXPECT_NE(noDischarge.out.find("has no inflow or outflow"), std::string::npos) << noDischarge.out;

    const ShellRun help = Tool("--help");
    const size_t at = help.out.find("  rivax-channel DIR letters=UW");
    ASSERT_NE(at, std::string::npos) << help.out;
    const std::string suggested = help.out.substr(at + 19, help.out.find('\n', at) - at - 19);
    const ShellRun flow = Tool(ShellQuoted(flowing.path()) + suggested);
    ASSERT_EQ(flow.status, 0) << flow.out;
    EXPECT_EQ(flow.out, "") << "a project that computes a flow needs no note";
    const EngineRun run = flowing.run();
    EXPECT_EQ(run.status, 1) << JoinLines(run.boogie);
    EXPECT_TRUE(HasLine(run.boogie, "Solution converged")) << JoinLines(run.boogie);
}

}  // namespace
