// The last line of standard output of a failing run: the reason that the
// place where the run stopped gave, its status and where to look, for each
// way a run fails (a signal, a flow that ran out of iterations, memory that
// could not be had, a refused data set).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/run_driver.h"
#include "base/array_allocation.h"
#include "base/fatal.h"
#include "tests/drivers/shallow_water_flume.h"
#include "tests/physics/physics_channel.h"
#include "tests/support/project_dir.h"
#include "tests/support/small_channel.h"

namespace {

// The small channel under a free surface that starts level, its reference
// column at the outlet: the flow moves the surface, and a few hundred
// iterations take the residuals below the limit.
ChannelSpec FreeSurfaceChannel(const std::string& control) { return SmallChannel("F 91 9 2\n" + control); }

std::string LastLine(const std::string& out) {
    if (out.size() < 2) return out;
    return out.substr(out.rfind('\n', out.size() - 2) + 1);
}

// The built engine in `dir`, its standard output to a file; with `stopAfter`
// set, SIGTERM once the log holds that text (the run is under way).
EngineRun RunChild(const ProjectDir& dir, const std::string& stopAfter) {
    EngineRun r;
    const std::string outFile = dir.file("stdout.txt");
    const pid_t child = fork();
    if (child < 0) return r;
    if (child == 0) {
        if (chdir(dir.path().c_str()) != 0) _exit(3);
        const int fd = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) _exit(4);
        SetSanitizerEnvironment();
        execl(RIVAX_BINARY, RIVAX_BINARY, static_cast<char*>(nullptr));
        _exit(5);
    }
    if (!stopAfter.empty()) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (dir.read("boogie").find(stopAfter) == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        kill(child, SIGTERM);
    }
    int wstatus = 0;
    if (waitpid(child, &wstatus, 0) != child || !WIFEXITED(wstatus)) return r;
    r.status = static_cast<signed char>(WEXITSTATUS(wstatus));
    r.out = dir.read("stdout.txt");
    r.boogie = dir.boogieLines();
    return r;
}

// The engine in this process with no array larger than a few kilobytes.
EngineRun RunWithoutMemory(const ProjectDir& dir) {
    EngineRun r;
    const size_t limit = AllocationLimitBytes;
    AllocationLimitBytes = 4096;
    ::testing::internal::CaptureStdout();
    r.status = dir.runInProcess();
    r.out = ::testing::internal::GetCapturedStdout();
    AllocationLimitBytes = limit;
    r.boogie = dir.boogieLines();
    return r;
}

struct FailingEnd {
    const char* name;
    std::string control;    // added to the channel's `control`
    std::string stopAfter;  // SIGTERM once the log holds this
    bool inProcess;
    int status;
    // The last line of standard output begins and ends so; what the run
    // decides (a residual, a line number) stands between.
    std::string begins;
    std::string ends;
    std::string logged = "";  // a line that `boogie` holds whole, when the row names one
};

void PrintTo(const FailingEnd& row, std::ostream* os) { *os << row.name; }

const FailingEnd kFailingEnds[] = {
    // A surface that never settles keeps the run going however late the
    // signal comes on a loaded machine (a converging run could end first).
    {"StoppedBySignal", "F 36 9\nF 323 1\nF 105 1\nK 1 1000000\n", "Iter: 3,", false, -1,
     "Run stopped by signal 15; the files being written are removed, the files as they were are kept (exit status "
     "-1; see 'boogie')\n",
     "", "Run stopped by signal 15; the files being written are removed, the files as they were are kept"},
    // The level equation's surface moves at every update: the residuals fall
    // below the limit long before it settles.
    {"SurfaceNotSettled", "F 36 9\nF 323 1\nF 105 1\nK 1 450\n", "", false, kNotConvergedStatus,
     "Solution not converged after 450 iterations (K 1): largest residual ",
     " The residuals are below 0.001, but the free surface has not settled (exit status -76; see 'boogie')\n",
     "The residuals are below 0.001, but the free surface has not settled"},
    // Every update of the surface waits for the residuals to fall below
    // F 224, here lower than they come in 30 iterations.
    {"SurfaceNeverUpdated", "F 36 2\nF 105 1\nF 224 0.001\nK 1 30\n", "", false, kNotConvergedStatus,
     "Solution not converged after 30 iterations (K 1): largest residual ",
     " The free surface was never updated: each update waits for the largest residual to fall below F 224 (0.001), "
     "which it never did; a larger F 224 (such as F 224 1e6) lets the surface move (exit status -76; see "
     "'boogie')\n",
     "The free surface was never updated: each update waits for the largest residual to fall below F 224 (0.001), "
     "which it never did; a larger F 224 (such as F 224 1e6) lets the surface move"},
    {"AllocationFailed", "", "", true, -3, "Could not allocate enough memory (exit status -3; see 'boogie')\n", "",
     "Could not allocate enough memory"},
    {"RefusedDataSet", "F 24 99\n", "", false, kControlRefusedStatus, "Error: line ",
     " of control, 'F 24 99', is refused (exit status -70; see 'boogie')\n"},
};

class FailingEndLine : public ::testing::TestWithParam<FailingEnd> {};

TEST_P(FailingEndLine, SaysWhyWithItsStatus) {
    const FailingEnd& row = GetParam();
    ProjectDir dir;
    ASSERT_TRUE(WriteChannelProject(dir.path(), FreeSurfaceChannel(row.control)));
    const EngineRun r = row.inProcess ? RunWithoutMemory(dir) : RunChild(dir, row.stopAfter);
    EXPECT_EQ(r.status, row.status) << JoinLines(r.boogie);
    const std::string last = LastLine(r.out);
    const bool begins = last.rfind(row.begins, 0) == 0;
    const bool ends = last.size() >= row.begins.size() + row.ends.size() &&
                      last.compare(last.size() - row.ends.size(), row.ends.size(), row.ends) == 0;
    EXPECT_TRUE(begins && ends) << "last line: " << last << "standard output:\n" << r.out;
    if (!row.logged.empty()) {
        EXPECT_TRUE(HasLine(r.boogie, row.logged)) << JoinLines(r.boogie);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, FailingEndLine, ::testing::ValuesIn(kFailingEnds),
                         [](const auto& row) { return std::string(row.param.name); });

// A flow driver that fails lets the later letters run: the last line is
// still its message as `boogie` holds it, however much longer than the
// driver's status text.
struct DriverFailure {
    const char* name;
    ChannelSpec spec;
    int status;
    std::string opens;  // the log's message is the last line that starts so
    size_t lines;       // and the lines after it that it spans
};

void PrintTo(const DriverFailure& row, std::ostream* os) { *os << row.name; }

ChannelSpec WithControl(ChannelSpec spec, const std::string& control) {
    spec.extraControl += control;
    return spec;
}

// The log's message as the terminal shows it: its lines joined, each
// without its indent; empty when the log has none.
std::string LoggedMessage(const std::vector<std::string>& log, const std::string& opens, size_t lines) {
    for (size_t n = log.size(); n-- > 0;) {
        if (log[n].rfind(opens, 0) != 0) continue;
        std::string message;
        for (size_t k = n; k < n + lines && k < log.size(); ++k) {
            const size_t first = log[k].find_first_not_of(" \t");
            const size_t last = log[k].find_last_not_of(" \t");
            if (!message.empty()) message.push_back(' ');
            message.append(log[k], first, last - first + 1);
        }
        return message;
    }
    return {};
}

const DriverFailure kDriverFailures[] = {
    // A step of 0.5 s over 0.5 m cells of water 0.22 m deep: Courant 1.67.
    {"ShallowWaterCourant", Flume("F 311 1\nF 17 0.5\nK 1 10\n"), -1,
     "Error in computation of Shallow Water Equations: Courant number ", 1},
    // Water 5 mm deep drains a cell at the inflow within 700 steps.
    {"ShallowWaterDepth", Flume("F 311 1\nF 17 0.05\nK 1 1000\n", 0.0, 2, 0.005), -1,
     "Error in computation of Shallow Water Equations: depth ", 1},
    {"ShallowWaterWithoutF311", Flume(""), -72, "The F 311 data set has to be used", 2},
    // One iteration of the hydrostatic driver leaves the 3D field of this
    // channel 0.2 % of the inflow short.
    {"HydrostaticFieldOutOfBalance", WithControl(GeneratedPhysicsChannel(0.075), "F 68 1\nK 1 1\n"), -1,
     "Error in continuity of the 3D field: ", 1},
    // The channel's 120 cells and the 24 of the second level outgrow 130.
    {"GridLevelsOutgrowTheirArrays", SmallChannel("F 152 2\nK 1 1\nF 65 130 80000 50000 10000 1000\n"), -1,
     "Error: Unstructured arrays are too small. Increase cell numbers in the F 65 data set.", 2},
};

class DriverFailureLine : public ::testing::TestWithParam<DriverFailure> {};

TEST_P(DriverFailureLine, IsTheLoggedMessage) {
    const DriverFailure& row = GetParam();
    ProjectDir dir;
    ASSERT_TRUE(WriteChannelProject(dir.path(), row.spec));
    const EngineRun r = RunChild(dir, "");
    EXPECT_EQ(r.status, row.status) << JoinLines(r.boogie);
    const std::string message = LoggedMessage(r.boogie, row.opens, row.lines);
    ASSERT_FALSE(message.empty()) << JoinLines(r.boogie);
    EXPECT_EQ(LastLine(r.out),
              message + " (exit status " + std::to_string(row.status) + "; see 'boogie')\n")
        << "standard output:\n"
        << r.out;
}

INSTANTIATE_TEST_SUITE_P(Rows, DriverFailureLine, ::testing::ValuesIn(kDriverFailures),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
