// The engine's command line. A run takes no arguments: it is the project in
// the current directory. Anything on the command line is a question (help,
// version) or a mistake, and neither may touch the directory: a directory
// named there is not the one the run would write its placeholder `control`
// and its `boogie` into.
#include <cstdio>
#include <cstring>

#include "app/run_driver.h"
#include "base/log.h"
#include "base/output_file.h"
#include "base/project_lock.h"
#include "base/stop_signals.h"

namespace {

// As rivax-export: a wrong command line is neither a normal end (0, 1) nor
// one of the engine's run statuses.
constexpr int kUsageStatus = 2;

constexpr char kUsage[] =
    "usage: rivax              run the project in the current directory\n"
    "       rivax -h, --help   show this text\n"
    "       rivax --version    show the version\n"
    "\n"
    "RIVAX computes the three-dimensional flow of water and sediment in rivers,\n"
    "reservoirs and intakes. It takes no arguments: it reads the project in the\n"
    "directory it is started in, `control` (the data sets; the letters of F 2\n"
    "name the tasks), the grid `unstruc` and the other inputs its tasks name\n"
    "(`koordina`, `geodata`, `timei`, `result`, ...), logs to `boogie` and\n"
    "writes its results (`result`, `bedres.t`, plot files) into the same\n"
    "directory. Progress goes to standard output. It ends with 1 after a\n"
    "normal run, 0 at the letter X and a negative status on an error;\n"
    "docs/exit-status.md lists them with their meanings.\n";

// A kill that comes while the process starts ends as any stop does: the
// signals are taken before the engine's own static initialisers run.
__attribute__((constructor(101))) void TakeStopSignalsAtLoad() {
    KeepStandardDescriptors();
    IgnoreFileSizeSignal();
    TakeStopSignalsEarly();
}

bool Is(const char* arg, const char* name) { return std::strcmp(arg, name) == 0; }

// A second run in a busy project is turned away before it writes anything:
// not its placeholder `control`, not a `boogie` over the running one's.
int RunProject() {
    if (LockProject() == ProjectLock::kBusy) {
        std::printf("Error: another run of rivax is working in this directory: this run is refused and "
                    "has written nothing (exit status %d)\n",
                    kProjectBusyStatus);
        return kProjectBusyStatus;
    }
    LogStartEarly();
    return RunEngine();
}

int Main(int argc, char** argv) {
    if (argc <= 1) return RunProject();
    if (argc == 2 && (Is(argv[1], "-h") || Is(argv[1], "--help"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && Is(argv[1], "--version")) {
        std::printf("rivax %s\n", RIVAX_VERSION);
        return 0;
    }
    // After a question the refused word is the one that follows it, not the
    // question the user spelled right.
    const bool question = Is(argv[1], "-h") || Is(argv[1], "--help") || Is(argv[1], "--version");
    const char* refused = question ? argv[2] : argv[1];
    std::fprintf(stderr, "rivax: unexpected argument '%s': the engine runs the project in the current directory\n",
                 refused);
    std::fputs(kUsage, stderr);
    return kUsageStatus;
}

}  // namespace

// The stop signals stay taken up to the process's last instruction, through
// the static destructors after `main`: a kill after the run's last line still
// ends -1 with its own. The exit guard is set up after every static
// initialiser, so that it runs before their destructors when a library
// ends the process from under the engine.
int main(int argc, char** argv) {
    TakeStopSignalsEarly();
    GuardProcessExit();
    const int status = Main(argc, argv);
    EngineEnds();
    return status;
}
