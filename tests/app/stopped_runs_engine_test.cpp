// How a run of the built engine ends when it is stopped from outside: by a
// signal in the middle of writing, or, for a second run, by the run already
// working in the project.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/project_lock.h"
#include "base/stop_signals.h"
#include "tests/support/project_dir.h"
#include "tools/channel_project.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A channel with an inflow. The endless one, 40 x 10 columns of 6 cells
// relaxed hard, takes minutes to converge even in the release build: long
// enough to be stopped in the middle. The other, 8 x 3 columns of 4 cells,
// converges in about a second under the sanitizers.
ChannelSpec Channel(bool endless, const std::string& extraControl = "") {
    ChannelSpec spec;
    spec.depth = 0.5;
    if (endless) {
        spec.columnsAlong = 40;
        spec.columnsAcross = 10;
        spec.gridLinesZ = 8;
        spec.length = 40.0;
        spec.width = 4.0;
        spec.discharge = 0.5;
    } else {
        spec.width = 1.5;
        spec.discharge = 0.2;
    }
    spec.letters = "UW";
    spec.extraControl = std::string("K 4 2 2 2 10 3 3\nF 329 1\n") +
                        (endless ? "K 1 1000000\nK 3 0.01 0.01 0.01 0.01 0.01 0.01\n"
                                 : "K 1 3000\nK 3 0.8 0.8 0.8 0.3 0.7 0.7\n") +
                        extraControl;
    return spec;
}

// The engine started in `dir` as a shell starts a foreground job (SIGINT and
// SIGHUP as the engine gets them from a terminal), or with `ignored` ignored
// as nohup leaves it. Its standard output goes to `out`.
// With `user` not -1 the engine runs as that user (the test as root).
pid_t StartEngine(const ProjectDir& dir, const std::string& out, int ignored = 0, uid_t user = static_cast<uid_t>(-1),
                  const char* binary = RIVAX_BINARY) {
    const pid_t child = fork();
    if (child != 0) return child;
    if (chdir(dir.path().c_str()) != 0) _exit(3);
    const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) _exit(4);
    if (user != static_cast<uid_t>(-1) && (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0)) {
        _exit(6);
    }
    signal(SIGINT, SIG_DFL);
    signal(SIGHUP, SIG_DFL);
    if (ignored != 0) signal(ignored, SIG_IGN);
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    execl(binary, binary, static_cast<char*>(nullptr));
    _exit(5);
}

// Waits (a minute at most) until `done` holds.
template <class Done>
bool WaitFor(Done done, int seconds = 60) {
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The exit status as the engine returned it; 1000 + N for death by signal N.
int Reaped(pid_t child) {
    int wstatus = 0;
    if (waitpid(child, &wstatus, 0) != child) return -1000;
    if (!WIFEXITED(wstatus)) return 1000 + WTERMSIG(wstatus);
    return static_cast<signed char>(WEXITSTATUS(wstatus));
}

// The same, but a child still running after `seconds` is killed first
// (1000 + SIGKILL): a run that should have been refused at once.
int ReapedWithin(pid_t child, int seconds) {
    int wstatus = 0;
    const bool ended = WaitFor([&] { return waitpid(child, &wstatus, WNOHANG) == child; }, seconds);
    if (!ended) {
        kill(child, SIGKILL);
        return Reaped(child);
    }
    if (!WIFEXITED(wstatus)) return 1000 + WTERMSIG(wstatus);
    return static_cast<signed char>(WEXITSTATUS(wstatus));
}

std::vector<std::string> Names(const ProjectDir& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
    return names;
}

std::vector<std::string> TempFiles(const ProjectDir& dir) {
    std::vector<std::string> found;
    for (const std::string& name : Names(dir)) {
        if (name.find(".tmp") != std::string::npos) found.push_back(name);
    }
    return found;
}

std::string LastLine(const std::string& text) {
    std::string t = text;
    while (!t.empty() && t.back() == '\n') t.pop_back();
    const size_t nl = t.rfind('\n');
    return nl == std::string::npos ? t : t.substr(nl + 1);
}

std::string StopLine(int sig) {
    return "Run stopped by signal " + std::to_string(sig) +
           "; the files being written are removed, the files as they were are kept";
}

struct StopCase {
    const char* name;
    int sig;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class StoppedWhileWriting : public ::testing::TestWithParam<StopCase> {};

// The run writes numbered results at every iteration, so the signal comes
// while a file is being written.
TEST_P(StoppedWhileWriting, EndsMinusOneWithItsLineInTheLogAndOnOutputAndNoTemporaryFile) {
    const int sig = GetParam().sig;
    ProjectDir dir, outside;
    ASSERT_TRUE(WriteChannelProject(dir.path(), Channel(true, "P 10 1\n")));
    const pid_t child = StartEngine(dir, outside.file("out"));
    ASSERT_GE(child, 0);
    ASSERT_TRUE(WaitFor([&] { return dir.exists("result.0003"); }));
    ASSERT_EQ(kill(child, sig), 0);
    EXPECT_EQ(Reaped(child), kStoppedBySignalStatus);
    EXPECT_TRUE(TempFiles(dir).empty()) << TempFiles(dir)[0];
    const std::vector<std::string> log = dir.boogieLines();
    EXPECT_TRUE(HasLine(log, StopLine(sig))) << JoinLines(log);
    EXPECT_EQ(LastLine(outside.read("out")), StopLine(sig) + " (exit status -1; see 'boogie')");
}

INSTANTIATE_TEST_SUITE_P(Signals, StoppedWhileWriting,
                         ::testing::Values(StopCase{"HangUp", SIGHUP}, StopCase{"Interrupt", SIGINT},
                                           StopCase{"Terminate", SIGTERM}),
                         [](const ::testing::TestParamInfo<StopCase>& i) { return std::string(i.param.name); });

// Started under nohup, a run outlives its terminal: the hang-up it ignores
// does not stop it, and the kill after it does.
TEST(StoppedRun, StartedWithHangUpIgnoredOutlivesIt) {
    ProjectDir dir, outside;
    ASSERT_TRUE(WriteChannelProject(dir.path(), Channel(true, "P 10 1\n")));
    const pid_t child = StartEngine(dir, outside.file("out"), SIGHUP);
    ASSERT_GE(child, 0);
    ASSERT_TRUE(WaitFor([&] { return dir.exists("result.0001"); }));
    ASSERT_EQ(kill(child, SIGHUP), 0);
    ASSERT_EQ(kill(child, SIGTERM), 0);
    EXPECT_EQ(Reaped(child), kStoppedBySignalStatus);
    const std::vector<std::string> log = dir.boogieLines();
    EXPECT_TRUE(HasLine(log, StopLine(SIGTERM))) << JoinLines(log);
    EXPECT_FALSE(HasLine(log, StopLine(SIGHUP))) << JoinLines(log);
}

// A second run in a project where one is running is turned away at once and
// leaves the running one's files as they are; once the first is killed
// (-9: no handler, no clean-up) the project takes the next run.
TEST(BusyProject, SecondRunIsRefusedWritingNothingAndAKilledRunBlocksNoOne) {
    ProjectDir dir, outside;
    ASSERT_TRUE(WriteChannelProject(dir.path(), Channel(true)));
    const pid_t first = StartEngine(dir, outside.file("out"));
    ASSERT_GE(first, 0);
    ASSERT_TRUE(WaitFor([&] { return dir.read("boogie").find("Iter: ") != std::string::npos; }));
    const std::vector<std::string> namesBefore = Names(dir);
    const std::string logBefore = dir.read("boogie");

    // Without the lock the second run would compute as long as the first:
    // it is cut short so that the test fails rather than hangs.
    const EngineRun second = dir.run({"timeout 30 env"});
    EXPECT_EQ(second.status, kProjectBusyStatus) << second.out;
    EXPECT_EQ(LastLine(second.out), "Error: another run of rivax is working in this directory: this run is refused "
                                    "and has written nothing (exit status -79)");
    const std::string logAfter = dir.read("boogie");
    EXPECT_EQ(logAfter.compare(0, logBefore.size(), logBefore), 0) << "the running run's log was rewritten";
    EXPECT_EQ(logAfter.find("RIVAX 2 2013 output file."), logAfter.rfind("RIVAX 2 2013 output file."));
    const std::vector<std::string> namesAfter = Names(dir);
    EXPECT_EQ(std::set<std::string>(namesBefore.begin(), namesBefore.end()),
              std::set<std::string>(namesAfter.begin(), namesAfter.end()));
    int wstatus = 0;
    EXPECT_EQ(waitpid(first, &wstatus, WNOHANG), 0) << "the running run was stopped";

    ASSERT_EQ(kill(first, SIGKILL), 0);
    EXPECT_EQ(Reaped(first), 1000 + SIGKILL);
    ASSERT_TRUE(WriteChannelProject(dir.path(), Channel(false)));
    const EngineRun next = dir.run({"timeout 30 env"});
    EXPECT_EQ(next.status, 1) << next.out;
    EXPECT_TRUE(HasLine(next.boogie, "Solution converged")) << JoinLines(next.boogie);
}

// The running run's log as it stood: only lines added after it, one header.
void ExpectLogWhole(const std::string& before, const std::string& after) {
    EXPECT_EQ(after.compare(0, before.size(), before), 0) << "the running run's log was rewritten";
    EXPECT_EQ(after.find("RIVAX 2 2013 output file."), after.rfind("RIVAX 2 2013 output file."));
}

// A project its user may write but not read (0300): the directory itself
// cannot be opened, and the second run must be refused all the same.
TEST(BusyProject, WriteOnlyProjectRefusesASecondRun) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to run the engine as another user (65534) in its own project";
    constexpr uid_t kUser = 65534;
    ProjectDir dir, outside;
    ASSERT_TRUE(WriteChannelProject(dir.path(), Channel(true)));
    for (const auto& e : fs::directory_iterator(dir.path())) ASSERT_EQ(chown(e.path().c_str(), kUser, kUser), 0);
    ASSERT_EQ(chown(dir.path().c_str(), kUser, kUser), 0);
    ASSERT_EQ(chmod(dir.path().c_str(), 0300), 0);
    // The build tree may lie where the other user cannot reach (a checkout in
    // a 0700 directory): the user runs a copy of the engine.
    ProjectDir bin;
    const std::string engine = bin.file("rivax");
    fs::copy_file(RIVAX_BINARY, engine);
    ASSERT_EQ(chmod(engine.c_str(), 0755), 0);
    ASSERT_EQ(chmod(bin.path().c_str(), 0755), 0);
    const pid_t first = StartEngine(dir, outside.file("first"), 0, kUser, engine.c_str());
    ASSERT_GE(first, 0);
    ASSERT_TRUE(WaitFor([&] { return dir.read("boogie").find("Iter: ") != std::string::npos; }));
    const std::string logBefore = dir.read("boogie");

    const pid_t second = StartEngine(dir, outside.file("second"), 0, kUser, engine.c_str());
    ASSERT_GE(second, 0);
    EXPECT_EQ(ReapedWithin(second, 30), kProjectBusyStatus) << outside.read("second");
    EXPECT_EQ(LastLine(outside.read("second")), "Error: another run of rivax is working in this directory: this run is "
                                                "refused and has written nothing (exit status -79)");
    ExpectLogWhole(logBefore, dir.read("boogie"));
    int wstatus = 0;
    EXPECT_EQ(waitpid(first, &wstatus, WNOHANG), 0) << "the running run was stopped";
    ASSERT_EQ(kill(first, SIGKILL), 0);
    EXPECT_EQ(Reaped(first), 1000 + SIGKILL);
}

struct ExportCase {
    const char* name;
    const char* what;
    const char* writes;  // what the export would write
};

void PrintTo(const ExportCase& c, std::ostream* os) { *os << c.name; }

class ExportDuringARun : public ::testing::TestWithParam<ExportCase> {};

// The exports write into the project and the OpenFOAM one starts `boogie`
// afresh: under a run they are refused and leave its files as they are.
TEST_P(ExportDuringARun, IsRefusedAndLeavesTheRunsLogWhole) {
    const ExportCase& c = GetParam();
    ProjectDir dir, outside;
    ASSERT_TRUE(WriteChannelProject(dir.path(), Channel(true)));
    fs::copy_file(RIVAX_EXAMPLES "/channel/weir,txt", dir.file("weir,txt"));
    const pid_t run = StartEngine(dir, outside.file("out"));
    ASSERT_GE(run, 0);
    ASSERT_TRUE(WaitFor([&] { return dir.read("boogie").find("Iter: ") != std::string::npos; }));
    const std::string logBefore = dir.read("boogie");

    const ShellRun exported = RunShell("ASAN_OPTIONS=detect_leaks=0 timeout 30 '" RIVAX_EXPORT_BINARY "' " +
                                       std::string(c.what) + " '" + dir.path() + "'");
    EXPECT_EQ(exported.status, 256 + kProjectBusyStatus) << exported.out;
    EXPECT_EQ(exported.out, "rivax-export: a run of rivax or another export is working in '" + dir.path() +
                                "': the export is refused and has written nothing (status -79)\n");
    EXPECT_FALSE(dir.exists(c.writes));
    ExpectLogWhole(logBefore, dir.read("boogie"));
    int wstatus = 0;
    EXPECT_EQ(waitpid(run, &wstatus, WNOHANG), 0) << "the running run was stopped";
    ASSERT_EQ(kill(run, SIGKILL), 0);
    EXPECT_EQ(Reaped(run), 1000 + SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(Exports, ExportDuringARun,
                         ::testing::Values(ExportCase{"OpenFoam", "openfoam", "openfoam"},
                                           ExportCase{"Stl", "stl", "weir.stl"}),
                         [](const ::testing::TestParamInfo<ExportCase>& i) { return std::string(i.param.name); });

// Where the lock cannot be had the run goes on, as it would on a file system
// without locks, and its log says that a second run would not be refused;
// the OpenFOAM export says so in its log and on standard error.
TEST(ProjectLockUnavailable, RunAndExportGoOnAndSaySo) {
    const struct {
        const char* row;
        std::function<void(const ProjectDir&)> make;
        const char* why;
    } rows[] = {
        {"a symbolic link, to a file it would create", [](const ProjectDir& d) {
             fs::create_symlink(d.file("elsewhere"), d.file(kProjectLockFile)); }, "it is a symbolic link"},
        {"a directory", [](const ProjectDir& d) { fs::create_directory(d.file(kProjectLockFile)); },
         "Is a directory"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        ProjectDir dir;
        ASSERT_TRUE(WriteChannelProject(dir.path(), Channel(false)));
        row.make(dir);
        const std::string warning = std::string("Warning: the project's lock 'rivax.lock' cannot be taken (") + row.why +
                                    "): a second run started in this directory would not be refused, and the two "
                                    "would write over each other's files";
        const EngineRun r = dir.run({"timeout 30 env"});
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_TRUE(HasLine(r.boogie, "Solution converged")) << JoinLines(r.boogie);
        EXPECT_TRUE(HasLine(r.boogie, warning)) << JoinLines(r.boogie);
        EXPECT_FALSE(dir.exists("elsewhere"));

        const ShellRun exported = RunShell("ASAN_OPTIONS=detect_leaks=0 timeout 30 '" RIVAX_EXPORT_BINARY
                                           "' openfoam '" + dir.path() + "'");
        EXPECT_EQ(exported.status, 0) << exported.out;
        EXPECT_NE(exported.out.find(std::string("rivax-export: warning: the project's lock 'rivax.lock' cannot be "
                                                "taken (") + row.why + "): a run started now would not be refused\n"),
                  std::string::npos)
            << exported.out;
        EXPECT_TRUE(HasLine(dir.boogieLines(), warning)) << dir.read("boogie");
    }
}

}  // namespace
