// A run stopped by SIGTERM, SIGINT or SIGHUP (a batch system's kill, Ctrl-C,
// a closed terminal) ends at once with status -1 and its line in `boogie` and
// on standard output, and takes with it the temporary files it was writing:
// a kill never leaves a full-size temporary file behind. A run ended by a
// library's own exit (the OpenMP runtime when a thread cannot be started)
// ends the same way, with status -77: never with the status of a normal end.
#pragma once

#include <signal.h>

// Takes the stop signals for the whole process, from the first of its own
// instructions to its exit, and ignores SIGPIPE: standard output carries
// progress, and a reader that goes away (`rivax | head`) must not end the
// run. Until the run has emptied `boogie` (or InstallStopSignals is called) a
// stop writes its line to standard output only: `boogie` may still be another
// run's, or an earlier run's.
void TakeStopSignalsEarly();

// Installs the handlers for the run, if they are not in place yet, and lets a
// stop write its line into `boogie` from now on; true when it installed them.
// RestoreStopSignals puts back what was there before (a test process runs
// the engine in-process).
bool InstallStopSignals();
void RestoreStopSignals();

// Held over the emptying of `boogie`: the stop signals wait until the log is
// this run's and a stop may write its line into it (StopsMayLog). A stop
// that came between the two would leave the log empty, the earlier run's
// lines gone and nothing said of this one.
class StopsHeldBack {
public:
    StopsHeldBack();
    ~StopsHeldBack();
    StopsHeldBack(const StopsHeldBack&) = delete;
    StopsHeldBack& operator=(const StopsHeldBack&) = delete;

private:
    sigset_t previous_;
};

// `boogie` is this run's now: a stop writes its line into it.
void StopsMayLog();

// The temporary files being written now, for the handler to remove. A name
// is entered before its file is created and left after it was renamed or
// removed, so the handler never misses one. Returns the slot, -1 when the
// table is full or the name too long (the file is then written unguarded).
int RegisterTempFile(const char* name);
void UnregisterTempFile(int slot);

// The line that names the files this run has written whole ("Files written
// by this run before it failed: ..."), without its line end, or an empty
// text for none. A stop shows it before its own line, in `boogie` and on
// standard output, as a failing end does, and its own line then no longer
// says that the files are as they were. Kept by the record of written
// outputs; lines longer than the handler's room are cut.
void SetWrittenFilesLine(const char* line);

// Status of a run stopped by a signal.
inline constexpr int kStoppedBySignalStatus = -1;
// Status of a run that a library ended with its own exit.
inline constexpr int kLibraryExitStatus = -77;

// Guards the process's exit: an exit that is not the engine's own end
// (EngineEnds) is taken for a library's, and turned into kLibraryExitStatus
// with its line in `boogie` and on standard output, the temporary files
// removed. For the process entry only.
void GuardProcessExit();
// The engine ends on its own: the exit that follows is let through.
void EngineEnds();

// The run is starting `threads` threads (0: none now): an exit on the way
// is the system refusing one of them, and its line says so.
void ExpectThreadStart(int threads);
