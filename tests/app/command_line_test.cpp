// The engine's command line: a run takes no arguments, so anything given is
// answered (help, version) or refused, and neither touches the directory the
// engine was started in.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/project_dir.h"

namespace {

namespace fs = std::filesystem;

struct Answer {
    int status = 0;
    std::string out, err;
};

// Runs the built binary with `args` in the empty project directory `dir`;
// its standard error goes to a file outside it.
Answer RunWithArguments(const ProjectDir& dir, const ProjectDir& aside, const std::string& args) {
    const std::string err = aside.file("stderr");
    const std::string cmd = "cd '" + dir.path() + "' && " + SanitizerEnvironment() + "'" RIVAX_BINARY "' " +
                            args + " 2>'" + err + "'";
    FILE* p = popen(cmd.c_str(), "r");
    EXPECT_NE(p, nullptr);
    Answer a;
    if (!p) return a;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) a.out.append(buf, n);
    const int wstatus = pclose(p);
    a.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    a.err = ReadWholeFile(err);
    return a;
}

std::vector<std::string> Entries(const ProjectDir& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
    return names;
}

struct ArgumentCase {
    const char* name;
    std::string args;
    int status;
    bool usageOnStdout;  // the usage goes to standard output (asked for) or standard error (refused)
};

class CommandLine : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(CommandLine, AnswersWithoutWritingIntoTheDirectory) {
    const ArgumentCase& c = GetParam();
    ProjectDir dir, aside;
    const Answer a = RunWithArguments(dir, aside, c.args);
    EXPECT_EQ(a.status, c.status) << a.out << a.err;
    const std::string& usage = c.usageOnStdout ? a.out : a.err;
    const std::string& other = c.usageOnStdout ? a.err : a.out;
    EXPECT_NE(usage.find("usage: rivax"), std::string::npos) << usage;
    EXPECT_NE(usage.find("current directory"), std::string::npos) << usage;
    // The statuses are listed in the manual, and the usage says where.
    EXPECT_NE(usage.find("docs/exit-status.md"), std::string::npos) << usage;
    EXPECT_TRUE(fs::is_regular_file(fs::path(RIVAX_TESTS_DIR) / ".." / "docs" / "exit-status.md"));
    EXPECT_EQ(other, "");
    EXPECT_TRUE(Entries(dir).empty()) << "the run wrote " << Entries(dir).front();
}

const ArgumentCase kArgumentCases[] = {
    {"ShortHelp", "-h", 0, true},
    {"LongHelp", "--help", 0, true},
    {"ADirectory", "examples/channel", 2, false},
    {"AnyWord", "anything", 2, false},
    {"UnknownOption", "-x", 2, false},
    {"HelpWithMore", "--help extra", 2, false},
    {"EmptyArgument", "''", 2, false},
};

INSTANTIATE_TEST_SUITE_P(Rows, CommandLine, ::testing::ValuesIn(kArgumentCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(CommandLineVersion, PrintsTheVersionAndWritesNothing) {
    ProjectDir dir, aside;
    const Answer a = RunWithArguments(dir, aside, "--version");
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(a.out, "rivax " RIVAX_VERSION "\n");
    EXPECT_EQ(a.err, "");
    EXPECT_TRUE(Entries(dir).empty());
}

// The refusal names what it refused, before the usage: the word it does not
// know, also after a question it knows.
TEST(CommandLineRefusal, NamesTheArgument) {
    const struct {
        std::string args, refused;
    } rows[] = {
        {"examples/channel", "examples/channel"},
        {"examples/channel --help", "examples/channel"},
        {"--help extra", "extra"},
        {"-h -h", "-h"},
        {"--version 2", "2"},
    };
    for (const auto& row : rows) {
        ProjectDir dir, aside;
        const Answer a = RunWithArguments(dir, aside, row.args);
        EXPECT_EQ(a.err.rfind("rivax: unexpected argument '" + row.refused +
                                  "': the engine runs the project in the current directory\nusage: rivax",
                              0),
                  0u)
            << row.args << ":\n" << a.err;
    }
}

}  // namespace
