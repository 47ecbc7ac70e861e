// How a run ends when something outside the engine ends it or takes its
// standard output away: a library's own exit (a thread the system refuses), a
// reader of its output that leaves, a stop signal at its start or after its
// last line. None of them may end with the status of a normal end or by the
// signal's default action, and each leaves its reason.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "base/log.h"
#include "base/output_file.h"
#include "base/project_lock.h"
#include "base/stop_signals.h"
#include "base/written_outputs.h"
#include "tests/support/project_dir.h"
#include "tests/support/small_channel.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr char kFilesKept[] = ": the files being written are removed, the files as they were are kept";

std::string LastLine(const std::string& text) {
    std::string t = text;
    while (!t.empty() && t.back() == '\n') t.pop_back();
    const size_t nl = t.rfind('\n');
    return nl == std::string::npos ? t : t.substr(nl + 1);
}

std::string StopLine() {
    return "Run stopped by signal 15; the files being written are removed, the files as they were are kept";
}

std::string StopLineAfterWriting() {
    return "Run stopped by signal 15; the files being written are removed, the files written whole are kept";
}

// The exit status as the engine returned it; 1000 + N for death by signal N.
int Reaped(pid_t child) {
    int wstatus = 0;
    if (waitpid(child, &wstatus, 0) != child) return -1000;
    if (!WIFEXITED(wstatus)) return 1000 + WTERMSIG(wstatus);
    return static_cast<signed char>(WEXITSTATUS(wstatus));
}

std::vector<std::string> TempFiles(const ProjectDir& dir) {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(dir.path())) {
        if (e.path().filename().string().find(".tmp") != std::string::npos) found.push_back(e.path().string());
    }
    return found;
}

// The built engine started in `dir` with `out` as its standard output (-1:
// closed) and `env` added; as a shell starts a foreground job.
pid_t StartEngine(const ProjectDir& dir, int out, const std::vector<std::string>& env = {}) {
    const pid_t child = fork();
    if (child != 0) return child;
    if (chdir(dir.path().c_str()) != 0) _exit(3);
    if (out < 0) {
        close(STDOUT_FILENO);
    } else if (out != STDOUT_FILENO && dup2(out, STDOUT_FILENO) < 0) {
        _exit(4);
    }
    for (int sig : {SIGINT, SIGHUP, SIGPIPE, SIGTERM}) signal(sig, SIG_DFL);
    SetSanitizerEnvironment();
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    execl(RIVAX_BINARY, RIVAX_BINARY, static_cast<char*>(nullptr));
    _exit(5);
}

int OpenOut(const ProjectDir& dir, const std::string& name) {
    return open(dir.file(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

// Forks a child that works in `dir` with `stdout.txt` there as its standard
// output: 0 in the child, as fork. The child stands for a run of its own
// process: the files that earlier tests of this process wrote (the record a
// stop names as "written by this run") are none of its own.
pid_t ForkInProject(const ProjectDir& dir) {
    const int out = OpenOut(dir, "stdout.txt");
    if (out < 0) return -1;
    const pid_t child = fork();
    if (child == 0 && (chdir(dir.path().c_str()) != 0 || dup2(out, STDOUT_FILENO) < 0)) _exit(3);
    if (child == 0) ForgetOutputsWritten();
    close(out);
    return child;
}

// The system refuses the threads of F 206: a thread's stack larger than the
// address space. The runtime ends the process with exit(1), the status of a
// normal end; the run must end failing, with its reason, and write nothing.
TEST(LibraryExit, RefusedThreadEndsFailingWithItsReasonAndNoResult) {
    ProjectDir dir;
    // Enough cells that the flow's loops use both threads.
    ChannelSpec spec = SmallChannel("F 206 2\nK 1 1\n");
    spec.columnsAlong = 120;
    spec.columnsAcross = 40;
    spec.length = 120.0;
    spec.width = 40.0;
    ASSERT_TRUE(WriteChannelProject(dir.path(), spec));
    const EngineRun r = dir.run({"OMP_NUM_THREADS=2", "OMP_STACKSIZE=200000G"});
    const std::string reason = std::string("Error: the run could not start its 2 threads (F 206), the system refused "
                                           "one (the runtime's message is on standard error)") +
                               kFilesKept;
    EXPECT_EQ(r.status, kLibraryExitStatus) << r.out;
    ASSERT_FALSE(r.boogie.empty());
    EXPECT_EQ(r.boogie.back(), reason) << JoinLines(r.boogie);
    EXPECT_EQ(LastLine(r.out), reason + " (exit status -77; see 'boogie')") << r.out;
    EXPECT_FALSE(dir.exists("result"));
}

struct ExitCase {
    const char* name;
    std::function<void()> end;
    int status;
    const char* logLine;  // null: the log is left as the run wrote it
};

void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

class ExitGuard : public ::testing::TestWithParam<ExitCase> {};

// A child process stands for the run: it guards its exit as the process
// entry does, is writing `result` and then ends as the case says.
TEST_P(ExitGuard, OnlyTheEnginesOwnEndPassesAndTheFilesAsTheyWereAreKept) {
    const ExitCase& c = GetParam();
    ProjectDir dir;
    dir.write("result", "kept\n");
    dir.write("boogie", "Iter: 3\n");
    const pid_t child = ForkInProject(dir);
    ASSERT_GE(child, 0);
    if (child == 0) {
        TakeStopSignalsEarly();
        GuardProcessExit();
        InstallStopSignals();
        OutputFile file("result");
        if (!file) _exit(4);
        std::fputs("C 1 0 0 0 0 0 0\n", file.get());
        std::fflush(file.get());
        c.end();
        _exit(5);
    }
    EXPECT_EQ(Reaped(child), c.status);
    EXPECT_EQ(dir.read("result"), "kept\n");
    const std::vector<std::string> log = dir.boogieLines();
    ASSERT_FALSE(log.empty());
    if (c.logLine == nullptr) {
        EXPECT_EQ(log.back(), "Iter: 3");
        EXPECT_EQ(dir.read("stdout.txt"), "");
        return;
    }
    EXPECT_TRUE(TempFiles(dir).empty()) << TempFiles(dir)[0];
    const std::string line = std::string(c.logLine) + kFilesKept;
    EXPECT_EQ(log.back(), line);
    EXPECT_EQ(dir.read("stdout.txt"), line + " (exit status -77; see 'boogie')\n");
}

INSTANTIATE_TEST_SUITE_P(
    Ends, ExitGuard,
    ::testing::Values(
        ExitCase{"LibraryExitWithOne", [] { std::exit(1); }, kLibraryExitStatus,
                 "Error: a library the engine uses ended the run with its own exit (status 1; its message is on "
                 "standard error)"},
        ExitCase{"LibraryExitWithZero", [] { std::exit(0); }, kLibraryExitStatus,
                 "Error: a library the engine uses ended the run with its own exit (status 0; its message is on "
                 "standard error)"},
        ExitCase{"LibraryQuickExit", [] { std::quick_exit(1); }, kLibraryExitStatus,
                 "Error: a library the engine uses ended the run with its own exit (its message is on standard "
                 "error)"},
        ExitCase{"EnginesOwnEnd", [] { EngineEnds(); std::exit(1); }, 1, nullptr}),
    [](const ::testing::TestParamInfo<ExitCase>& i) { return std::string(i.param.name); });

struct WrittenThenEndedCase {
    const char* name;
    std::function<void()> end;
    int status;
    const char* reason;  // the line's start, before "; " or ": "
    const char* joint;
};

void PrintTo(const WrittenThenEndedCase& c, std::ostream* os) { *os << c.name; }

class WrittenThenEnded : public ::testing::TestWithParam<WrittenThenEndedCase> {};

// A run ended from outside after it had written files whole names them before
// its last line, in `boogie` and on standard output, as a failing end does,
// and its last line no longer says the files are as they were; the file it
// was writing is removed, an earlier run's file beside them is not named. A
// run that forgot them (a new run in the same process) says nothing of them.
TEST_P(WrittenThenEnded, NamesTheFilesWrittenWholeBeforeItsLastLine) {
    const WrittenThenEndedCase& c = GetParam();
    for (const bool forgotten : {false, true}) {
        SCOPED_TRACE(forgotten ? "written by an earlier run in the process" : "written by this run");
        ProjectDir dir;
        dir.write("result", "kept\n");
        dir.write("bedres.0007", "an earlier run's\n");
        dir.write("boogie", "Iter: 3\n");
        const pid_t child = ForkInProject(dir);
        ASSERT_GE(child, 0);
        if (child == 0) {
            TakeStopSignalsEarly();
            GuardProcessExit();
            InstallStopSignals();
            for (const char* name : {"bedres.t", "result.0001", "bedres.t"}) {
                if (!WriteOutputFile(name, [](FILE* fp) { std::fputs("written whole\n", fp); })) _exit(4);
            }
            if (forgotten) ForgetOutputsWritten();
            OutputFile file("result");
            if (!file) _exit(4);
            std::fputs("C 1 0 0 0 0 0 0\n", file.get());
            std::fflush(file.get());
            c.end();
            _exit(5);
        }
        EXPECT_EQ(Reaped(child), c.status);
        EXPECT_EQ(dir.read("result"), "kept\n");
        EXPECT_TRUE(TempFiles(dir).empty()) << TempFiles(dir)[0];
        const std::string line = std::string(c.reason) + c.joint +
                                 (forgotten ? "the files being written are removed, the files as they were are kept"
                                            : "the files being written are removed, the files written whole are kept");
        const std::string told =
            "Files written by this run before it failed: bedres.t, result.0001; any other output here is not this "
            "run's\n";
        const std::string status = std::to_string(c.status);
        EXPECT_EQ(dir.read("boogie"), "Iter: 3\n" + (forgotten ? "" : told) + line + "\n");
        EXPECT_EQ(dir.read("stdout.txt"), (forgotten ? "" : told) + line + " (exit status " + status + "; see 'boogie')\n");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, WrittenThenEnded,
    ::testing::Values(WrittenThenEndedCase{"StoppedBySignal", [] { raise(SIGTERM); }, kStoppedBySignalStatus,
                                           "Run stopped by signal 15", "; "},
                      WrittenThenEndedCase{"LibraryExit", [] { std::exit(1); }, kLibraryExitStatus,
                                           "Error: a library the engine uses ended the run with its own exit "
                                           "(status 1; its message is on standard error)",
                                           ": "}),
    [](const ::testing::TestParamInfo<WrittenThenEndedCase>& i) { return std::string(i.param.name); });

// A stop that comes the instant after the run emptied an earlier `boogie`
// (raised from inside the emptying) says why in the emptied log: the
// earlier run's lines are gone, and the new log must not be left blank.
struct EmptiedLogCase {
    const char* name;
    bool (*empty)();
};

void PrintTo(const EmptiedLogCase& c, std::ostream* os) { *os << c.name; }

class StopAfterLogEmptied : public ::testing::TestWithParam<EmptiedLogCase> {};

TEST_P(StopAfterLogEmptied, PutsTheStopLineIntoTheEmptiedLog) {
    ProjectDir dir;
    dir.write("boogie", "An earlier run\nSolution converged\n");
    const pid_t child = ForkInProject(dir);
    ASSERT_GE(child, 0);
    if (child == 0) {
        TakeStopSignalsEarly();
        SetInPlaceOutputFaultHook([](const char* name) {
            if (std::string(name) == kLogFileName) raise(SIGTERM);
            return false;
        });
        GetParam().empty();
        _exit(5);
    }
    EXPECT_EQ(Reaped(child), kStoppedBySignalStatus);
    EXPECT_EQ(dir.read("boogie"), StopLine() + "\n");
    EXPECT_EQ(dir.read("stdout.txt"), StopLine() + " (exit status -1; see 'boogie')\n");
}

INSTANTIATE_TEST_SUITE_P(Logs, StopAfterLogEmptied,
                         ::testing::Values(EmptiedLogCase{"AtTheRunsStart", LogStartEarly},
                                           EmptiedLogCase{"AtTheReadingOfControl", LogCreate}),
                         [](const ::testing::TestParamInfo<EmptiedLogCase>& i) { return std::string(i.param.name); });

// Standard output carries progress only: a run that cannot write it goes on
// to its end and writes its files.
struct OutputCase {
    const char* name;
    int (*open)(const ProjectDir&);  // the run's standard output; -1 closed
};

void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }

class LostOutput : public ::testing::TestWithParam<OutputCase> {};

TEST_P(LostOutput, RunGoesOnToItsEndWithItsResult) {
    ProjectDir dir;
    ASSERT_TRUE(WriteChannelProject(dir.path(), SmallChannel("K 1 3000\n")));
    const int out = GetParam().open(dir);
    const pid_t child = StartEngine(dir, out);
    ASSERT_GE(child, 0);
    if (out >= 0) close(out);
    EXPECT_EQ(Reaped(child), 1);
    EXPECT_TRUE(dir.exists("result"));
    EXPECT_TRUE(HasLine(dir.boogieLines(), "Solution converged")) << JoinLines(dir.boogieLines());
    // A closed output's descriptor is not handed on: no progress line lands in a file the run opened.
    EXPECT_EQ(dir.read("rivax.lock"), "");
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, LostOutput,
    ::testing::Values(OutputCase{"PipeWhoseReaderLeft",
                                 [](const ProjectDir&) {
                                     int fds[2];
                                     if (pipe2(fds, O_CLOEXEC) != 0) return -1;
                                     close(fds[0]);
                                     return fds[1];
                                 }},
                      OutputCase{"FullDevice", [](const ProjectDir&) { return open("/dev/full", O_WRONLY | O_CLOEXEC); }},
                      OutputCase{"Closed", [](const ProjectDir&) { return -1; }}),
    [](const ::testing::TestParamInfo<OutputCase>& i) { return std::string(i.param.name); });

// Waits (a minute at most) until `done` holds.
template <class Done>
bool WaitFor(Done done) {
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

// True once `pid` catches SIGTERM: its own code is running.
bool CatchesTerm(pid_t pid) {
    FILE* fp = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (!fp) return false;
    char line[256];
    unsigned long long caught = 0;
    while (std::fgets(line, sizeof line, fp)) {
        if (std::sscanf(line, "SigCgt: %llx", &caught) == 1) break;
    }
    std::fclose(fp);
    return (caught & (1ull << (SIGTERM - 1))) != 0;
}

// True while `pid` waits in a write to its standard output.
bool WritingToOutput(pid_t pid) {
    const std::string call = ReadWholeFile("/proc/" + std::to_string(pid) + "/syscall");
    return call.rfind(std::to_string(SYS_write) + " 0x1 ", 0) == 0;
}

std::string ReadAll(int fd) {
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        text.append(buf, static_cast<size_t>(n));
    }
    return text;
}

// A second run in a busy project is stopped while it says that it is
// refused, in `main` before any run: its standard output is a full pipe. It
// ends -1 with its line on standard output once the pipe takes it, and the
// running run's log does not get it.
TEST(StopAtStart, RunStoppedInMainEndsMinusOneAndLeavesTheRunningRunsLog) {
    ProjectDir dir, outside;
    ChannelSpec endless = SmallChannel("K 1 1000000\nK 3 0.01 0.01 0.01 0.01 0.01 0.01\n");
    ASSERT_TRUE(WriteChannelProject(dir.path(), endless));
    const int firstOut = OpenOut(outside, "first");
    const pid_t first = StartEngine(dir, firstOut);
    close(firstOut);
    ASSERT_GE(first, 0);
    ASSERT_TRUE(WaitFor([&] { return dir.read("boogie").find("Iter: ") != std::string::npos; }));

    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
    const std::string block = std::string(4095, 'x') + "\n";
    while (write(fds[1], block.data(), block.size()) > 0) {
    }
    ASSERT_EQ(fcntl(fds[0], F_SETFL, 0), 0);
    ASSERT_EQ(fcntl(fds[1], F_SETFL, 0), 0);
    const pid_t second = StartEngine(dir, fds[1]);
    close(fds[1]);
    ASSERT_GE(second, 0);
    ASSERT_TRUE(WaitFor([&] { return WritingToOutput(second); }));
    ASSERT_EQ(kill(second, SIGTERM), 0);
    const std::string out = ReadAll(fds[0]);
    close(fds[0]);
    EXPECT_EQ(Reaped(second), kStoppedBySignalStatus);
    EXPECT_EQ(LastLine(out), StopLine() + " (exit status -1)");
    EXPECT_EQ(dir.read("boogie").find("Run stopped"), std::string::npos);

    ASSERT_EQ(kill(first, SIGKILL), 0);
    Reaped(first);
}

// SIGTERM at a table of delays from the moment the process catches it (its
// own code has started) and from its last line: every stop that comes
// before the process has ended ends -1 with its line, none by the signal's
// default action. The early stops come to a run that cannot end within the
// delays, and find an earlier run's `boogie`: a stop either leaves it as it
// was or puts its line into the log the run emptied, never an empty log.
TEST(StopAtStart, EarlyAndLateStopsEndMinusOneWithTheirLine) {
    ProjectDir quick, endless;
    ASSERT_TRUE(WriteChannelProject(quick.path(), SmallChannel("K 1 3\n")));
    ASSERT_TRUE(WriteChannelProject(endless.path(),
                                    SmallChannel("K 1 1000000\nK 3 0.01 0.01 0.01 0.01 0.01 0.01\n")));
    const std::string earlierLog = "An earlier run\nSolution converged\n";
    std::map<std::string, int> outcomes;
    const double delaysMs[] = {0, 0.2, 0.5, 1, 2, 3};
    for (const bool late : {false, true}) {
        const ProjectDir& dir = late ? quick : endless;
        for (int round = 0; round < 2; ++round) {
            for (const double delay : delaysMs) {
                if (!late) dir.write("boogie", earlierLog);
                int fds[2];
                ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
                const pid_t child = StartEngine(dir, fds[1]);
                close(fds[1]);
                ASSERT_GE(child, 0);
                std::string out;
                if (late) {
                    char c;
                    while (out.find("Run finished, flow not converged (K 1)") == std::string::npos && read(fds[0], &c, 1) == 1) {
                        out.push_back(c);
                    }
                } else {
                    ASSERT_TRUE(WaitFor([&] { return CatchesTerm(child); }));
                }
                std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int>(delay * 1000)));
                kill(child, SIGTERM);
                out += ReadAll(fds[0]);
                close(fds[0]);
                const int status = Reaped(child);
                const std::string where = std::string(late ? "late " : "early ") + std::to_string(delay) + " ms";
                if (status == 1000 + SIGTERM) {
                    ADD_FAILURE() << "killed by SIGTERM, " << where;
                    ++outcomes["killed"];
                } else if (status == kStoppedBySignalStatus) {
                    // A late stop comes after the -76 end wrote the state it reached,
                    // so its line says that the files written whole are kept.
                    const std::string stop = late ? StopLineAfterWriting() : StopLine();
                    const std::string last = LastLine(out);
                    const bool logged = last == stop + " (exit status -1; see 'boogie')";
                    EXPECT_TRUE(logged || last == stop + " (exit status -1)") << where << ": " << out;
                    if (!late) {
                        const std::string log = dir.read("boogie");
                        if (logged) {
                            EXPECT_EQ(LastLine(log), StopLine()) << where << ": " << log;
                        } else {
                            EXPECT_EQ(log, earlierLog) << where << ": the earlier log was emptied";
                        }
                    }
                    ++outcomes[late ? "late -1" : "early -1"];
                } else {
                    // The run had ended before the signal came (only a late one can).
                    EXPECT_TRUE(late && status == kNotConvergedStatus) << where << ": status " << status << "\n" << out;
                    ++outcomes["ended first"];
                }
            }
        }
    }
    EXPECT_EQ(outcomes["killed"], 0);
    EXPECT_EQ(outcomes["early -1"], 12);
    EXPECT_GT(outcomes["late -1"], 0) << "no late stop came before the process ended";
}

}  // namespace
