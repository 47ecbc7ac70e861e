// How a run of the built engine ends when it is stopped from outside: by a
// signal in the middle of writing, or, for a second run, by the run already
// working in the project.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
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
pid_t StartEngine(const ProjectDir& dir, const std::string& out, int ignored = 0) {
    const pid_t child = fork();
    if (child != 0) return child;
    if (chdir(dir.path().c_str()) != 0) _exit(3);
    const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) _exit(4);
    signal(SIGINT, SIG_DFL);
    signal(SIGHUP, SIG_DFL);
    if (ignored != 0) signal(ignored, SIG_IGN);
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    execl(RIVAX_BINARY, RIVAX_BINARY, static_cast<char*>(nullptr));
    _exit(5);
}

// Waits (a minute at most) until `done` holds.
template <class Done>
bool WaitFor(Done done) {
    const auto deadline = Clock::now() + std::chrono::seconds(60);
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

}  // namespace
