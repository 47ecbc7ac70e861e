// One run at a time in a project: two runs in one directory would write the
// same `boogie` and `result` over each other. `rivax-export`, which starts
// `boogie` afresh, takes the same lock.
#pragma once

// Status of a run refused because another run is working in its project.
inline constexpr int kProjectBusyStatus = -79;

// The file the lock is taken on, beside the lock on the project directory.
// Only those who may write the project may open it (its owner, and its group
// or every user where the directory lets them write), so that a user who may
// only read the project cannot hold its runs. The directory cannot be locked
// where its user may write but not read it (mode 0300); the file can be,
// wherever the run can write its results. It stays: removing it at the end
// would let a run that opened it just before lock a file that the next run
// no longer finds.
inline constexpr const char* kProjectLockFile = "rivax.lock";

enum class ProjectLock {
    kHeld,         // this process holds it until it ends
    kBusy,         // another process holds it
    kUnavailable,  // it cannot be had here; ProjectLockProblem says why
};

// Takes the project's lock for the life of the process: advisory locks on
// `rivax.lock` and on the directory, which the kernel drops when the process
// ends, however it ends (a run killed with -9 does not block the next). Busy
// when another process holds the lock file, or, where the file cannot be
// had, the directory; unavailable only when neither can be had. A lock file
// with another name (a hard link), or one this user cannot open, is replaced
// by one of the run's own, the file it was left as it was.
ProjectLock LockProject();

// Why the last LockProject could not lock, or an empty text.
const char* ProjectLockProblem();

// The warning of a run that goes on without the lock, into `boogie`: a
// file system without locks must not stop every run, but the user learns
// that a second run would not be refused. Nothing when the lock is held.
void LogProjectLockProblem();
