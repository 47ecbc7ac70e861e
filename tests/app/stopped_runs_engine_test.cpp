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
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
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
constexpr uid_t kSameUser = static_cast<uid_t>(-1);

// Becomes `user` for good (a child process of a test that runs as root).
bool BecomeUser(uid_t user) {
    return user == kSameUser || (setgroups(0, nullptr) == 0 && setgid(user) == 0 && setuid(user) == 0);
}

// With `user` the engine runs as that user (the test as root), under `mask`
// as its umask.
pid_t StartEngine(const ProjectDir& dir, const std::string& out, int ignored = 0, uid_t user = kSameUser,
                  const char* binary = RIVAX_BINARY, mode_t mask = 022) {
    const pid_t child = fork();
    if (child != 0) return child;
    if (chdir(dir.path().c_str()) != 0) _exit(3);
    const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) _exit(4);
    if (!BecomeUser(user)) _exit(6);
    umask(mask);
    signal(SIGINT, SIG_DFL);
    signal(SIGHUP, SIG_DFL);
    if (ignored != 0) signal(ignored, SIG_IGN);
    SetSanitizerEnvironment();
    execl(binary, binary, static_cast<char*>(nullptr));
    _exit(5);
}

// A shell command run as `user` (kSameUser: as the test), with its status
// as the shell shows it and its output and standard error.
ShellRun RunShellAs(uid_t user, const std::string& command) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        if (dup2(fds[1], STDOUT_FILENO) < 0 || dup2(fds[1], STDERR_FILENO) < 0 || !BecomeUser(user)) _exit(126);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    ShellRun r;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        r.out.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    int wstatus = 0;
    if (child > 0 && waitpid(child, &wstatus, 0) == child && WIFEXITED(wstatus)) r.status = WEXITSTATUS(wstatus);
    return r;
}

// Users the test (as root) runs the engine as.
constexpr uid_t kOtherUser = 65534;
constexpr uid_t kSecondUser = 65533;

// Whether both other users may search `dir` and every directory above it.
bool OtherUsersReach(const std::string& dir) {
    if (geteuid() != 0) return true;  // the test runs no other user
    for (const uid_t user : {kOtherUser, kSecondUser}) {
        const pid_t child = fork();
        if (child == 0) _exit(BecomeUser(user) && access(dir.c_str(), X_OK) == 0 ? 0 : 1);
        int wstatus = 0;
        if (child < 0 || waitpid(child, &wstatus, 0) != child || !WIFEXITED(wstatus) || WEXITSTATUS(wstatus) != 0) {
            return false;
        }
    }
    return true;
}

// Where the directories go that other users work in. A private TMPDIR (mode
// 0700, as a per-user one is set up) bars them: each run of theirs would fail
// to start while the test waited a minute for it. /tmp serves then; where
// neither does, the test stops at once and says why.
std::string ParentForOtherUsers() {
    const std::string tmp = fs::temp_directory_path().string();
    for (const std::string& parent : {tmp, std::string("/tmp")}) {
        if (OtherUsersReach(parent)) return parent;
    }
    throw std::runtime_error("users 65534 and 65533, whom this test runs the engine as, can enter neither TMPDIR ('" +
                             tmp + "') nor /tmp: set TMPDIR to a directory that every user may search (such as "
                             "one of mode 1777)");
}

// Points TMPDIR at `parent` until restore() (or its end), then puts back
// the TMPDIR there was.
class TemporaryDirectoryIn {
public:
    explicit TemporaryDirectoryIn(const std::string& parent) {
        if (const char* was = std::getenv("TMPDIR")) was_ = was;
        setenv("TMPDIR", parent.c_str(), 1);
    }
    ~TemporaryDirectoryIn() { restore(); }
    TemporaryDirectoryIn(const TemporaryDirectoryIn&) = delete;
    TemporaryDirectoryIn& operator=(const TemporaryDirectoryIn&) = delete;

    void restore() {
        if (restored_) return;
        restored_ = true;
        if (was_) {
            setenv("TMPDIR", was_->c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
    }

private:
    std::optional<std::string> was_;
    bool restored_ = false;
};

// A project directory (or one beside it) that the other users reach: the
// temporary directory is switched only while it is made.
class SharedDir : private TemporaryDirectoryIn, public ProjectDir {
public:
    SharedDir() : TemporaryDirectoryIn(ParentForOtherUsers()), ProjectDir() { restore(); }
};

// The build tree may lie where another user cannot reach (a checkout in a
// 0700 directory): other users run copies of the engine and the export.
class EnginesForEveryUser {
public:
    EnginesForEveryUser() {
        fs::copy_file(RIVAX_BINARY, engine());
        fs::copy_file(RIVAX_EXPORT_BINARY, exporter());
        for (const std::string& path : {engine(), exporter(), bin_.path()}) chmod(path.c_str(), 0755);
    }
    std::string engine() const { return bin_.file("rivax"); }
    std::string exporter() const { return bin_.file("rivax-export"); }

private:
    SharedDir bin_;
};

// The project and every file in it become `user`'s.
void GiveProject(const ProjectDir& dir, uid_t user) {
    for (const auto& e : fs::directory_iterator(dir.path())) ASSERT_EQ(lchown(e.path().c_str(), user, user), 0);
    ASSERT_EQ(chown(dir.path().c_str(), user, user), 0);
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

// The line of a stop; `wroteSome`: after the run had written files whole.
std::string StopLine(int sig, bool wroteSome = false) {
    return "Run stopped by signal " + std::to_string(sig) + "; the files being written are removed, " +
           (wroteSome ? "the files written whole are kept" : "the files as they were are kept");
}

// The names a "Files written by this run before it failed: ..." line gives,
// and how many more it counts; empty when `line` is no such line.
struct NamedFiles {
    std::vector<std::string> names;
    int more = 0;
};
NamedFiles FilesNamedIn(const std::string& line) {
    const std::string head = "Files written by this run before it failed: ";
    const std::string tail = "; any other output here is not this run's";
    NamedFiles named;
    if (line.compare(0, head.size(), head) != 0 || line.size() < head.size() + tail.size() ||
        line.compare(line.size() - tail.size(), tail.size(), tail) != 0) {
        return named;
    }
    std::string list = line.substr(head.size(), line.size() - head.size() - tail.size());
    const size_t andMore = list.find(" and ");
    if (andMore != std::string::npos) {
        named.more = std::stoi(list.substr(andMore + 5));
        list.resize(andMore);
    }
    for (size_t start = 0; start <= list.size();) {
        const size_t comma = list.find(", ", start);
        named.names.push_back(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 2;
    }
    return named;
}

// The line before the last one.
std::string LineBeforeLast(const std::string& text) {
    std::string t = text;
    while (!t.empty() && t.back() == '\n') t.pop_back();
    const size_t nl = t.rfind('\n');
    return nl == std::string::npos ? "" : LastLine(t.substr(0, nl));
}

struct StopCase {
    const char* name;
    int sig;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class StoppedWhileWriting : public ::testing::TestWithParam<StopCase> {};

// The run writes numbered results at every iteration, so the signal comes
// while a file is being written. The files it has written whole are named
// before its last line, as a failing end names them, and that line does not
// say that the files are as they were: an earlier run's numbered results
// beside them are not this run's.
TEST_P(StoppedWhileWriting, EndsMinusOneWithItsLineInTheLogAndOnOutputAndNoTemporaryFile) {
    const int sig = GetParam().sig;
    ProjectDir dir, outside;
    ASSERT_TRUE(WriteChannelProject(dir.path(), Channel(true, "P 10 1\n")));
    dir.write("result.0900", "an earlier run's\n");
    const pid_t child = StartEngine(dir, outside.file("out"));
    ASSERT_GE(child, 0);
    ASSERT_TRUE(WaitFor([&] { return dir.exists("result.0003"); }));
    ASSERT_EQ(kill(child, sig), 0);
    EXPECT_EQ(Reaped(child), kStoppedBySignalStatus);
    EXPECT_TRUE(TempFiles(dir).empty()) << TempFiles(dir)[0];
    const std::vector<std::string> log = dir.boogieLines();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log.back(), StopLine(sig, true)) << JoinLines(log);
    const std::string out = outside.read("out");
    EXPECT_EQ(LastLine(out), StopLine(sig, true) + " (exit status -1; see 'boogie')") << out;
    const std::string told = LineBeforeLast(out);
    EXPECT_EQ(log[log.size() - 2], told);
    const NamedFiles named = FilesNamedIn(told);
    ASSERT_GE(named.names.size(), 3u) << told;
    EXPECT_EQ(named.names[0], "result.0000") << told;
    EXPECT_EQ(std::set<std::string>(named.names.begin(), named.names.end()).size(), named.names.size()) << told;
    for (const std::string& name : named.names) {
        EXPECT_NE(name, "result.0900") << told;
        EXPECT_TRUE(dir.exists(name)) << name;
    }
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
    EXPECT_TRUE(HasLine(log, StopLine(SIGTERM, true))) << JoinLines(log);
    EXPECT_FALSE(HasLine(log, StopLine(SIGHUP, true))) << JoinLines(log);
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

// The run `run`, whose standard output is `out` in `outside`, was refused at
// once (a run let in would compute for minutes: it is cut short).
void ExpectRefused(pid_t run, const ProjectDir& outside, const std::string& out) {
    EXPECT_EQ(ReapedWithin(run, 30), kProjectBusyStatus) << outside.read(out);
    EXPECT_EQ(LastLine(outside.read(out)), "Error: another run of rivax is working in this directory: this run is "
                                           "refused and has written nothing (exit status -79)");
}

// The first run, still running, is stopped for good.
void EndStillRunning(pid_t first) {
    int wstatus = 0;
    EXPECT_EQ(waitpid(first, &wstatus, WNOHANG), 0) << "the running run was stopped";
    ASSERT_EQ(kill(first, SIGKILL), 0);
    EXPECT_EQ(Reaped(first), 1000 + SIGKILL);
}

// Where the lock file cannot be had (here a link) the directory's lock
// still turns the second run away, and the first run has nothing to warn of.
TEST(BusyProject, DirectoryRefusesASecondRunWhereTheLockFileCannotBeHad) {
    ProjectDir dir, outside;
    ASSERT_TRUE(WriteChannelProject(dir.path(), Channel(true)));
    fs::create_symlink(outside.file("elsewhere"), dir.file(kProjectLockFile));
    const pid_t first = StartEngine(dir, outside.file("first"));
    ASSERT_GE(first, 0);
    ASSERT_TRUE(WaitFor([&] { return dir.read("boogie").find("Iter: ") != std::string::npos; }));
    const std::string logBefore = dir.read("boogie");
    EXPECT_EQ(logBefore.find("Warning: the project's lock"), std::string::npos) << logBefore;

    const pid_t second = StartEngine(dir, outside.file("second"));
    ASSERT_GE(second, 0);
    ExpectRefused(second, outside, "second");
    ExpectLogWhole(logBefore, dir.read("boogie"));
    EXPECT_FALSE(fs::exists(outside.file("elsewhere")));
    EndStillRunning(first);
}

// Two users share a project, and the first one's umask (077) would make the
// lock file its own alone: the second user's run is refused all the same,
// whether it may lock the directory (it may read it) or only the file (it
// may write and search the directory but not read it).
TEST(BusyProject, SecondUsersRunIsRefusedWhateverTheFirstUsersUmask) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to run the engine as two other users";
    const EnginesForEveryUser bin;
    const struct {
        const char* row;
        mode_t mode;
    } rows[] = {{"a directory both users may read", 0777}, {"a directory only its owner may read", 0733}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        SharedDir dir, outside;
        ASSERT_TRUE(WriteChannelProject(dir.path(), Channel(true)));
        GiveProject(dir, kOtherUser);
        ASSERT_EQ(chmod(dir.path().c_str(), row.mode), 0);
        const pid_t first = StartEngine(dir, outside.file("first"), 0, kOtherUser, bin.engine().c_str(), 077);
        ASSERT_GE(first, 0);
        ASSERT_TRUE(WaitFor([&] { return dir.read("boogie").find("Iter: ") != std::string::npos; }));
        const std::string logBefore = dir.read("boogie");
        struct stat st;
        ASSERT_EQ(stat(dir.file(kProjectLockFile).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0644u) << std::oct << (st.st_mode & 0777);

        const pid_t second = StartEngine(dir, outside.file("second"), 0, kSecondUser, bin.engine().c_str());
        ASSERT_GE(second, 0);
        ExpectRefused(second, outside, "second");
        ExpectLogWhole(logBefore, dir.read("boogie"));
        EndStillRunning(first);
    }
}

// A project its user may write but not read (0300): the directory itself
// cannot be opened, and the second run must be refused all the same.
TEST(BusyProject, WriteOnlyProjectRefusesASecondRun) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to run the engine as another user (65534) in its own project";
    SharedDir dir, outside;
    ASSERT_TRUE(WriteChannelProject(dir.path(), Channel(true)));
    GiveProject(dir, kOtherUser);
    ASSERT_EQ(chmod(dir.path().c_str(), 0300), 0);
    const EnginesForEveryUser bin;
    const std::string engine = bin.engine();
    const pid_t first = StartEngine(dir, outside.file("first"), 0, kOtherUser, engine.c_str());
    ASSERT_GE(first, 0);
    ASSERT_TRUE(WaitFor([&] { return dir.read("boogie").find("Iter: ") != std::string::npos; }));
    const std::string logBefore = dir.read("boogie");

    const pid_t second = StartEngine(dir, outside.file("second"), 0, kOtherUser, engine.c_str());
    ASSERT_GE(second, 0);
    ExpectRefused(second, outside, "second");
    ExpectLogWhole(logBefore, dir.read("boogie"));
    EndStillRunning(first);
}

// A shell command started in `dir` as `user`, in a process group of its own
// (so that a queue and the command it runs can be stopped together), with
// its standard output and error in `out`.
pid_t StartShell(const ProjectDir& dir, const std::string& out, const std::string& command,
                 uid_t user = kSameUser) {
    const pid_t child = fork();
    if (child != 0) return child;
    setpgid(0, 0);
    const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0 || dup2(fd, STDERR_FILENO) < 0) _exit(4);
    if (chdir(dir.path().c_str()) != 0) _exit(3);
    if (!BecomeUser(user)) _exit(6);
    SetSanitizerEnvironment();
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(5);
}

// Stops the process group StartShell made, and reaps its leader.
void StopGroup(pid_t leader) {
    kill(-leader, SIGKILL);
    Reaped(leader);
}

// A user's own queue locks the project directory (`flock . rivax`, a common
// way to run one job after the other): the lock its run's parent holds is
// not another run, with or without the descriptor passed on to the run.
TEST(QueuedRun, AQueueThatLocksTheDirectoryRunsTheExample) {
    // The example once; the other forms of the queue on the small channel.
    for (const char* queue : {"flock .", "flock -o .", "flock -n ."}) {
        SCOPED_TRACE(queue);
        ProjectDir dir;
        if (queue == std::string("flock .")) {
            fs::copy(RIVAX_EXAMPLES "/channel", dir.path(), fs::copy_options::recursive);
        } else {
            ASSERT_TRUE(WriteChannelProject(dir.path(), Channel(false)));
        }
        const ShellRun r = RunShell("cd " + ShellQuoted(dir.path()) + " && " + SanitizerEnvironment() + queue +
                                    " timeout 120 '" RIVAX_BINARY "'");
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_TRUE(HasLine(dir.boogieLines(), "Solution converged")) << dir.read("boogie");
    }
}

// The queue's run holds the project all the same: a second run started
// beside it, of the same user or (as root) of another, is refused.
TEST(QueuedRun, ASecondRunBesideAQueuedRunIsRefused) {
    SharedDir dir, outside;
    ASSERT_TRUE(WriteChannelProject(dir.path(), Channel(true)));
    const bool root = geteuid() == 0;
    const EnginesForEveryUser bin;
    if (root) {
        GiveProject(dir, kOtherUser);
        ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    }
    const uid_t owner = root ? kOtherUser : kSameUser;
    const pid_t queue = StartShell(dir, outside.file("queue"), "exec flock . " + ShellQuoted(bin.engine()), owner);
    ASSERT_GE(queue, 0);
    ASSERT_TRUE(WaitFor([&] { return dir.read("boogie").find("Iter: ") != std::string::npos; }))
        << outside.read("queue");
    const std::string logBefore = dir.read("boogie");
    for (const uid_t second : {owner, root ? kSecondUser : kSameUser}) {
        const pid_t run = StartEngine(dir, outside.file("second"), 0, second, bin.engine().c_str());
        ASSERT_GE(run, 0);
        ExpectRefused(run, outside, "second");
    }
    ExpectLogWhole(logBefore, dir.read("boogie"));
    StopGroup(queue);
}

// A `rivax.lock` that is a hard link to a file outside the project (here
// 0600, with text in it) is not the project's own: the run and the exports
// put one of their own in its place and leave the file outside as it was,
// its mode with it.
TEST(HardLinkedLockFile, IsReplacedAndTheFileOutsideKeepsItsMode) {
    const struct {
        const char* row;
        std::string command;
        int status;
    } rows[] = {
        {"a run", SanitizerEnvironment() + "timeout 60 '" RIVAX_BINARY "'", 1},
        {"the STL export", SanitizerEnvironment() + "timeout 60 '" RIVAX_EXPORT_BINARY "' stl .", 0},
        {"the OpenFOAM export", SanitizerEnvironment() + "timeout 60 '" RIVAX_EXPORT_BINARY "' openfoam .", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        ProjectDir dir, outside;
        ASSERT_TRUE(WriteChannelProject(dir.path(), Channel(false)));
        fs::copy_file(RIVAX_EXAMPLES "/channel/weir,txt", dir.file("weir,txt"));
        outside.write("private", "kept as it was\n");
        ASSERT_EQ(chmod(outside.file("private").c_str(), 0600), 0);
        ASSERT_EQ(link(outside.file("private").c_str(), dir.file(kProjectLockFile).c_str()), 0);

        const ShellRun r = RunShell("cd " + ShellQuoted(dir.path()) + " && " + row.command);
        EXPECT_EQ(r.status, row.status) << r.out;
        struct stat kept, own;
        ASSERT_EQ(stat(outside.file("private").c_str(), &kept), 0);
        EXPECT_EQ(kept.st_mode & 07777, 0600u) << std::oct << (kept.st_mode & 07777);
        EXPECT_EQ(kept.st_nlink, 1u);
        EXPECT_EQ(outside.read("private"), "kept as it was\n");
        ASSERT_EQ(lstat(dir.file(kProjectLockFile).c_str(), &own), 0);
        EXPECT_TRUE(S_ISREG(own.st_mode));
        EXPECT_EQ(own.st_nlink, 1u);
        EXPECT_NE(own.st_ino, kept.st_ino);
        EXPECT_EQ(dir.read(kProjectLockFile), "");
        EXPECT_TRUE(TempFiles(dir).empty()) << TempFiles(dir)[0];
    }
}

// `sh -c` words that wait (two minutes at most) with the lock on `target`
// held, once `flag` exists.
std::string HoldLock(const std::string& target, const std::string& flag) {
    return "exec flock -n " + ShellQuoted(target) + " sh -c " + ShellQuoted("touch " + ShellQuoted(flag) + "; exec sleep 120");
}

// A user who may only read a project (0755, its owner's) cannot hold its
// owner's runs: the lock file opens to those who may write the project only,
// an earlier `rivax.lock` that every user could open is closed to readers by
// the owner's next run, and a reader's lock on the directory does not refuse
// a run that holds the lock file.
TEST(SharedProject, AReaderCannotHoldTheOwnersRuns) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to run the engine and a reader as two other users";
    const EnginesForEveryUser bin;
    SharedDir dir, outside;
    ASSERT_EQ(chmod(outside.path().c_str(), 0777), 0);
    ASSERT_TRUE(WriteChannelProject(dir.path(), Channel(false)));
    dir.write(kProjectLockFile, "");
    ASSERT_EQ(chmod(dir.file(kProjectLockFile).c_str(), 0644), 0);
    GiveProject(dir, kOtherUser);
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    const std::string run = "cd " + ShellQuoted(dir.path()) + " && " + SanitizerEnvironment() + "timeout 60 " +
                            ShellQuoted(bin.engine());

    const ShellRun first = RunShellAs(kOtherUser, run);
    EXPECT_EQ(first.status, 1) << first.out;
    struct stat st;
    ASSERT_EQ(stat(dir.file(kProjectLockFile).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << std::oct << (st.st_mode & 0777);

    const ShellRun onFile = RunShellAs(kSecondUser, "flock -n " + ShellQuoted(dir.file(kProjectLockFile)) + " true");
    EXPECT_NE(onFile.status, 0) << "the reader locked the lock file: " << onFile.out;

    const pid_t holder = StartShell(outside, outside.file("holder"), HoldLock(dir.path(), outside.file("held")),
                                    kSecondUser);
    ASSERT_GE(holder, 0);
    ASSERT_TRUE(WaitFor([&] { return outside.exists("held"); })) << outside.read("holder");
    const ShellRun second = RunShellAs(kOtherUser, run);
    EXPECT_EQ(second.status, 1) << second.out;
    EXPECT_TRUE(HasLine(dir.boogieLines(), "Solution converged")) << dir.read("boogie");
    StopGroup(holder);
}

// Two users who may both write a project (0777): a `rivax.lock` that the
// other user made theirs alone (0600) cannot be opened; held, it refuses the
// run all the same, free, it is replaced by one of the run's own.
TEST(SharedProject, ALockFileAnotherWriterClosedIsReplacedUnlessItIsHeld) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to run the engine as two other users";
    const EnginesForEveryUser bin;
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "held by the other user" : "free");
        SharedDir dir, outside;
        ASSERT_EQ(chmod(outside.path().c_str(), 0777), 0);
        ASSERT_TRUE(WriteChannelProject(dir.path(), Channel(false)));
        GiveProject(dir, kOtherUser);
        ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
        dir.write(kProjectLockFile, "");
        ASSERT_EQ(chown(dir.file(kProjectLockFile).c_str(), kSecondUser, kSecondUser), 0);
        ASSERT_EQ(chmod(dir.file(kProjectLockFile).c_str(), 0600), 0);
        pid_t holder = -1;
        if (held) {
            holder = StartShell(outside, outside.file("holder"),
                                HoldLock(dir.file(kProjectLockFile), outside.file("held")), kSecondUser);
            ASSERT_GE(holder, 0);
            ASSERT_TRUE(WaitFor([&] { return outside.exists("held"); })) << outside.read("holder");
        }
        const ShellRun r = RunShellAs(kOtherUser, "cd " + ShellQuoted(dir.path()) + " && " + SanitizerEnvironment() +
                                                      "timeout 60 " + ShellQuoted(bin.engine()));
        struct stat st;
        ASSERT_EQ(stat(dir.file(kProjectLockFile).c_str(), &st), 0);
        if (held) {
            EXPECT_EQ(r.status, 256 + kProjectBusyStatus) << r.out;
            EXPECT_EQ(st.st_uid, kSecondUser);
            StopGroup(holder);
        } else {
            EXPECT_EQ(r.status, 1) << r.out;
            EXPECT_EQ(st.st_uid, kOtherUser);
            EXPECT_EQ(st.st_mode & 0777, 0644u) << std::oct << (st.st_mode & 0777);
        }
        EXPECT_TRUE(TempFiles(dir).empty()) << TempFiles(dir)[0];
    }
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

    const ShellRun exported = RunShell(SanitizerEnvironment() + "timeout 30 '" RIVAX_EXPORT_BINARY "' " +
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

// Where neither lock can be had the run goes on, as it would on a file
// system without locks, and its log says that a second run would not be
// refused; the OpenFOAM export says so in its log and on standard error. The
// project is one its user may write but not read (0300), so that its
// directory cannot be locked either: root, who may read it all the same,
// runs the engine as another user.
TEST(ProjectLockUnavailable, RunAndExportGoOnAndSaySo) {
    const uid_t user = geteuid() == 0 ? kOtherUser : kSameUser;
    const EnginesForEveryUser bin;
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
        SharedDir dir;
        ASSERT_TRUE(WriteChannelProject(dir.path(), Channel(false)));
        row.make(dir);
        if (user != kSameUser) GiveProject(dir, user);
        ASSERT_EQ(chmod(dir.path().c_str(), 0300), 0);
        const std::string warning = std::string("Warning: the project's lock 'rivax.lock' cannot be taken (") + row.why +
                                    "): a second run started in this directory would not be refused, and the two "
                                    "would write over each other's files";
        const ShellRun r = RunShellAs(user, "cd " + ShellQuoted(dir.path()) + " && " + SanitizerEnvironment() +
                                                "timeout 30 " + ShellQuoted(bin.engine()));
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_TRUE(HasLine(dir.boogieLines(), "Solution converged")) << dir.read("boogie");
        EXPECT_TRUE(HasLine(dir.boogieLines(), warning)) << dir.read("boogie");
        EXPECT_FALSE(dir.exists("elsewhere"));

        const ShellRun exported = RunShellAs(user, SanitizerEnvironment() + "timeout 30 " +
                                                       ShellQuoted(bin.exporter()) + " openfoam " +
                                                       ShellQuoted(dir.path()));
        EXPECT_EQ(exported.status, 0) << exported.out;
        EXPECT_NE(exported.out.find(std::string("rivax-export: warning: the project's lock 'rivax.lock' cannot be "
                                                "taken (") + row.why + "): a run started now would not be refused\n"),
                  std::string::npos)
            << exported.out;
        EXPECT_TRUE(HasLine(dir.boogieLines(), warning)) << dir.read("boogie");
        // The directory is listed again so that it can be removed.
        ASSERT_EQ(chmod(dir.path().c_str(), 0700), 0);
    }
}

}  // namespace
