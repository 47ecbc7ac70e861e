// One run at a time in a project: two runs in one directory would write the
// same `boogie` and `result` over each other.
#pragma once

// Status of a run refused because another run is working in its project.
inline constexpr int kProjectBusyStatus = -79;

// Takes the project's lock for the life of the process: an advisory lock on
// the project directory itself, which the kernel drops when the process
// ends, however it ends (a run killed with -9 does not block the next), and
// which needs no file of its own. False only when another process holds it;
// where the directory cannot be locked at all (a file system without such
// locks) the run goes on unguarded, as it would have without the lock.
bool LockProject();
