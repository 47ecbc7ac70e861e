// A file-size limit (`ulimit -f`) reached by a write: the engine and its
// tools end as on a full disk, with the file named and a failing status,
// never by SIGXFSZ (which the shell shows as 153, a status of `timei`), and
// leave no temporary file behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/project_dir.h"
#include "tests/support/small_channel.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> TempFiles(const std::string& dir) {
    std::vector<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (e.path().filename().string().find(".tmp") != std::string::npos) found.push_back(e.path().string());
    }
    return found;
}

struct LimitCase {
    const char* name;
    int blocks;  // ulimit -f, in blocks of 1024 bytes
    std::string program;  // with its arguments, run in the project
    int status;  // as the shell shows it
    std::string says;  // on standard output or standard error
    std::string logs = {};  // in `boogie`; empty: not checked
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class FileSizeLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(FileSizeLimit, EndsAsOnAFullDiskAndLeavesNoTemporaryFile) {
    const LimitCase& c = GetParam();
    ProjectDir dir;
    if (c.program.find("openfoam") != std::string::npos) {
        fs::copy(RIVAX_EXAMPLES "/channel", dir.path(), fs::copy_options::recursive);
    } else {
        ASSERT_TRUE(WriteChannelProject(dir.path(), ConvergingChannel("UW", "")));
    }
    const ShellRun run = RunShell("cd " + ShellQuoted(dir.path()) + " && ulimit -f " + std::to_string(c.blocks) +
                                  " && " + SanitizerEnvironment() + c.program);
    EXPECT_EQ(run.status, c.status) << run.out;
    EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
    if (!c.logs.empty()) {
        EXPECT_TRUE(HasLine(dir.boogieLines(), c.logs)) << JoinLines(dir.boogieLines());
    }
    EXPECT_EQ(TempFiles(dir.path()), std::vector<std::string>());
}

const LimitCase kLimitCases[] = {
    // `result` is the first output past 4 KiB.
    {"ResultPastTheLimit", 4, "'" RIVAX_BINARY "'", 253,
     "Error: can not write the file 'result' (exit status -3; see 'boogie')", "Error: can not write the file 'result'"},
    // The log itself: its failure is told on standard output alone.
    {"LogPastTheLimit", 1, "'" RIVAX_BINARY "'", 253, "cannot write file 'boogie' (exit status -3)"},
    {"OpenFoamCasePastTheLimit", 16, "'" RIVAX_EXPORT_BINARY "' openfoam .", 253,
     "rivax-export: cannot open file 'openfoam/system/blockMeshDict' (status -3; see 'boogie')",
     "Error: can not write the file 'openfoam/system/blockMeshDict'"},
    {"ChannelPastTheLimit", 16, "'" RIVAX_CHANNEL_BINARY "' sub along=40 across=8 z=12 version=3", 1,
     "rivax-channel: cannot write the project into sub: cannot write 'sub/unstruc'"},
};

INSTANTIATE_TEST_SUITE_P(Rows, FileSizeLimit, ::testing::ValuesIn(kLimitCases),
                         [](const ::testing::TestParamInfo<LimitCase>& i) { return i.param.name; });

}  // namespace
