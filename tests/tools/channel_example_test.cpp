// The example project is the channel tool's output for the command the
// manual gives: the test takes the command from the manual's page of the
// examples itself, so that neither can change without the other.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/project_dir.h"

namespace {

namespace fs = std::filesystem;

// The words of the manual's `rivax-channel` command that writes
// examples/channel, joined over its continuation lines, with the shell's
// double quotes taken off. Empty when the manual has no such command.
std::vector<std::string> ManualChannelCommand() {
    const std::string page = ReadWholeFile((fs::path(RIVAX_TESTS_DIR) / ".." / "docs" / "examples.md").string());
    const size_t at = page.find("rivax-channel examples/channel ");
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
    ASSERT_EQ(words[1], "examples/channel");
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

TEST(ChannelTool, MakesADirectoryThatDoesNotExist) {
    ProjectDir scratch;
    const std::string dir = scratch.file("new/project");
    ASSERT_EQ(RunTool({dir, "along=2", "across=1", "z=4", "version=3"}), 0);
    for (const char* name : {"control", "unstruc", "koordina"}) EXPECT_TRUE(fs::exists(dir + "/" + name)) << name;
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
    } rows[] = {{"--help", 0}, {"-h", 0}, {"--version", 2}, {"-x", 2}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.argument);
        ProjectDir scratch;
        const std::string cmd = "cd " + ShellQuoted(scratch.path()) + " && '" RIVAX_CHANNEL_BINARY "' " +
                                ShellQuoted(row.argument) + " >/dev/null 2>&1";
        const int wstatus = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(wstatus));
        EXPECT_EQ(WEXITSTATUS(wstatus), row.status);
        EXPECT_TRUE(fs::is_empty(scratch.path()));
    }
}

}  // namespace
