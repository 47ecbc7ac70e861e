// A stop signal (TERM, INT, HUP) that comes while `rivax-export` writes the
// OpenFOAM case ends the export as it ends a run: -1 with its line, and no
// temporary file of the case left behind.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "base/stop_signals.h"
#include "tests/support/project_dir.h"
#include "tools/channel_project.h"

namespace {

namespace fs = std::filesystem;

// Forks; the parent gets the child's pid at once (or -1 if fork fails). The child sends its stdout
// to `out` and execs the OpenFOAM export, ending with 4 when `out` cannot be opened or redirected
// and 5 when exec fails. INT and HUP are reset to their default because a signal ignored in the
// test process would stay ignored across exec.
pid_t StartExport(const ProjectDir& dir, const std::string& out) {
    const pid_t child = fork();
    if (child != 0) return child;
    const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) _exit(4);
    signal(SIGINT, SIG_DFL);
    signal(SIGHUP, SIG_DFL);
    SetSanitizerEnvironment();
    execl(RIVAX_EXPORT_BINARY, RIVAX_EXPORT_BINARY, "openfoam", dir.path().c_str(), static_cast<char*>(nullptr));
    _exit(5);
}

// Waits (a minute at most) until a temporary file of `name` is made in the
// directory `watch` looks at: the export is then writing it.
bool WaitForTemporaryFileOf(int watch, const std::string& name) {
    // Aligned so that the events read into it can be viewed in place as inotify_event.
    alignas(inotify_event) char buf[4096];
    // Only polls that time out add their 100 ms, so about 600 empty polls end the wait.
    for (int waited = 0; waited < 60000;) {
        pollfd p = {watch, POLLIN, 0};
        if (poll(&p, 1, 100) != 1) {
            waited += 100;
            continue;
        }
        // One read may return several events, each a header followed by `len` bytes of name, which
        // the inner loop steps over.
        const ssize_t n = read(watch, buf, sizeof buf);
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
            const std::string made = e->len > 0 ? e->name : "";
            // A prefix test: "blockMeshDict.tmp" followed by anything counts.
            if (made.rfind(name + ".tmp", 0) == 0) return true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
    }
    return false;
}

// Any path under `dir` whose file name holds ".tmp" anywhere.
std::vector<std::string> TempFiles(const std::string& dir) {
    std::vector<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (e.path().filename().string().find(".tmp") != std::string::npos) found.push_back(e.path().string());
    }
    return found;
}

struct StopCase {
    const char* name;
    int sig;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class ExportStopped : public ::testing::TestWithParam<StopCase> {};

TEST_P(ExportStopped, EndsMinusOneWithItsLineAndNoTemporaryFile) {
    const int sig = GetParam().sig;
    ProjectDir dir, outside;
    // A grid whose blockMeshDict takes a while to write.
    ChannelSpec spec;
    spec.columnsAlong = 120;
    spec.columnsAcross = 60;
    spec.gridLinesZ = 8;
    ASSERT_TRUE(WriteChannelProject(dir.path(), spec));
    // Made before the export starts so that the watch is already in place when the temporary file
    // is created.
    fs::create_directories(dir.file("openfoam/system"));
    // IN_CLOEXEC keeps the descriptor out of the exec'd export.
    const int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, dir.file("openfoam/system").c_str(), IN_CREATE), 0);
    const pid_t child = StartExport(dir, outside.file("out"));
    ASSERT_GE(child, 0);
    const bool writing = WaitForTemporaryFileOf(watch, "blockMeshDict");
    close(watch);
    // With no temporary file seen, the child is still killed, with SIGKILL, so that waitpid
    // returns; the missing write is reported only after the child is reaped.
    ASSERT_EQ(kill(child, writing ? sig : SIGKILL), 0);
    int wstatus = 0;
    ASSERT_EQ(waitpid(child, &wstatus, 0), child);
    ASSERT_TRUE(writing) << "the export wrote no blockMeshDict";
    ASSERT_TRUE(WIFEXITED(wstatus)) << "ended by signal " << WTERMSIG(wstatus);
    // The exit status arrives as 0 to 255; the cast turns 255 back into -1 for the comparison.
    EXPECT_EQ(static_cast<signed char>(WEXITSTATUS(wstatus)), kStoppedBySignalStatus);
    EXPECT_EQ(TempFiles(dir.path()), std::vector<std::string>());
    EXPECT_FALSE(dir.exists("openfoam/system/blockMeshDict"));
    const std::string out = outside.read("out");
    EXPECT_NE(out.find("stopped by signal " + std::to_string(sig) + "; the files being written are removed"),
              std::string::npos)
        << out;
}

// Each row's test is named by its `name`, e.g.
// `Signals/ExportStopped.EndsMinusOneWithItsLineAndNoTemporaryFile/HangUp`.
INSTANTIATE_TEST_SUITE_P(Signals, ExportStopped,
                         ::testing::Values(StopCase{"HangUp", SIGHUP}, StopCase{"Interrupt", SIGINT},
                                           StopCase{"Terminate", SIGTERM}),
                         [](const ::testing::TestParamInfo<StopCase>& i) { return std::string(i.param.name); });

}  // namespace
